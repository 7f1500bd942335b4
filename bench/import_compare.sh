#!/usr/bin/env bash
# `mirta-tool import` beside its peer (bench/import_peer.py: Debian's dbfread, then SQLite executemany in one
# transaction) on the same operation file, with the control and without, in alternating runs; each run starts from
# the same empty database. Prints the median processor seconds (user + system) and wall seconds of each, and the
# ratio of the medians.
#   bench/import_compare.sh [BUILD_DIR] [RECORDS] [RUNS]   (defaults: build, 10000, 5)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
records=${2:-10000}
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/make_import_folder" "$work/folder" "$records"
"$build/bench/make_import_folder" "$work/none" 0
# The database the program makes on its first start, without messages: every run begins with a copy of it.
"$build/mirta-tool" import "$work/none/operations.dbf" --workdir "$work/folder" > /dev/null
cp "$work/folder/mirta.db" "$work/empty.db"
cat "$work/folder/operations.dbf" > /dev/null # the page cache warm for both alike

# Appends "cpu wall" of one run of the command to the file named first.
timed() {
    local into=$1; shift
    /usr/bin/time -f "%U %S %e" -o "$work/time" "$@" > /dev/null 2> "$work/stderr" || true
    tail -1 "$work/time" | awk '{ printf "%.2f %.2f\n", $1 + $2, $3 }' >> "$into"
}
ours() {
    cp "$work/empty.db" "$work/folder/mirta.db"
    rm -f "$work/folder/mirta.db-wal" "$work/folder/mirta.db-shm"
    timed "$1" "$build/mirta-tool" import "$work/folder/operations.dbf" --workdir "$work/folder" "${@:2}"
}
peer() {
    rm -f "$work/peer.db"*
    timed "$1" /usr/bin/python3 "$top/bench/import_peer.py" "$work/folder/operations.dbf" "$work/peer.db"
}
median() { sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'; }

for control in "" --no-control; do
    : > "$work/ours"
    : > "$work/peer"
    for _ in $(seq "$runs"); do
        ours "$work/ours" $control
        peer "$work/peer"
    done
    messages=$(sqlite3 "$work/folder/mirta.db" "SELECT COUNT(*) FROM mirta_dbt")
    rows=$(sqlite3 "$work/peer.db" "SELECT COUNT(*) FROM records")
    [ "$messages" = "$records" ] && [ "$rows" = "$records" ] || { echo "incomplete: $messages messages, $rows rows"; exit 1; }
    awk -v label="import ${control:-with the control}" -v n="$records" \
        -v oc="$(median "$work/ours" 1)" -v ow="$(median "$work/ours" 2)" \
        -v pc="$(median "$work/peer" 1)" -v pw="$(median "$work/peer" 2)" \
        'BEGIN { printf "%-32s %6d records: ours %.2f s CPU (%.2f s wall), peer %.2f s CPU (%.2f s wall), ratio %.2f CPU, %.2f wall\n", label, n, oc, ow, pc, pw, oc / pc, ow / pw }'
done
