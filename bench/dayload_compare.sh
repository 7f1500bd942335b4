#!/usr/bin/env bash
# The day load (`mirta-tool day FILE`, no rules) beside `sqlite3 .import` of the same documents: the rows the load
# stored, as CSV, imported into a table of the same definition and indexes. Alternating runs, each from the same
# empty database; prints the median processor seconds (user + system) and wall seconds of each, and their ratio.
#   bench/dayload_compare.sh [BUILD_DIR] [DOCUMENTS] [RUNS]   (defaults: build, 100000, 3)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
documents=${2:-100000}
runs=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/make_import_folder" "$work/folder" 0
"$build/bench/dayload_bench" --write "$work/day.dbf" "$documents"
"$build/mirta-tool" import "$work/folder/operations.dbf" --workdir "$work/folder" > /dev/null
cp "$work/folder/mirta.db" "$work/empty.db"

load() {
    cp "$work/empty.db" "$work/folder/mirta.db"
    rm -f "$work/folder/mirta.db-wal" "$work/folder/mirta.db-shm"
    ln -f "$work/day.dbf" "$work/folder/load.dbf" # the load deletes its file
    /usr/bin/time -f "%U %S %e" -o "$work/time" "$build/mirta-tool" day "$work/folder/load.dbf" \
        --workdir "$work/folder" > /dev/null 2> "$work/stderr"
    tail -1 "$work/time" | awk '{ printf "%.2f %.2f\n", $1 + $2, $3 }' >> "$work/ours"
}
# The peer's input: the documents exactly as the load stored them.
load
sqlite3 -csv "$work/folder/mirta.db" "SELECT * FROM opers_dbt ORDER BY ID" > "$work/day.csv"
sqlite3 "$work/folder/mirta.db" ".schema opers_dbt" | sqlite3 "$work/peer-empty.db"
stored=$(sqlite3 "$work/folder/mirta.db" "SELECT * FROM opers_dbt ORDER BY ID" | md5sum)
cat "$work/day.dbf" "$work/day.csv" > /dev/null
peer() {
    cp "$work/peer-empty.db" "$work/peer.db"
    rm -f "$work/peer.db-journal"
    /usr/bin/time -f "%U %S %e" -o "$work/time" sqlite3 "$work/peer.db" ".import --csv $work/day.csv opers_dbt"
    tail -1 "$work/time" | awk '{ printf "%.2f %.2f\n", $1 + $2, $3 }' >> "$work/peer"
}
median() { sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'; }

: > "$work/ours"
: > "$work/peer"
for _ in $(seq "$runs"); do
    load
    peer
done
[ "$(sqlite3 "$work/peer.db" "SELECT * FROM opers_dbt ORDER BY ID" | md5sum)" = "$stored" ] \
    && [ "$(sqlite3 "$work/folder/mirta.db" "SELECT * FROM opers_dbt ORDER BY ID" | md5sum)" = "$stored" ] \
    || { echo "the two databases differ"; exit 1; }
awk -v n="$documents" -v oc="$(median "$work/ours" 1)" -v ow="$(median "$work/ours" 2)" \
    -v pc="$(median "$work/peer" 1)" -v pw="$(median "$work/peer" 2)" \
    'BEGIN { printf "day load %d documents: ours %.2f s CPU (%.2f s wall), sqlite3 .import %.2f s CPU (%.2f s wall), ratio %.2f CPU, %.2f wall\n", n, oc, ow, pc, pw, oc / pc, ow / pw }'
