#!/usr/bin/env bash
# The day's processing of two builds side by side: process_bench of each in alternating runs on the same day, the
# median processor seconds (user + system) of the processing alone and of the whole process, their ratio, and the
# marks digest of every run, which must be the same for both builds and every run.
#   bench/process_compare.sh BUILD_A BUILD_B [DOCUMENTS] [RUNS] [--collector]   (defaults: 100000, 5)
set -euo pipefail
a=$(cd "$1" && pwd)
b=$(cd "$2" && pwd)
documents=${3:-100000}
runs=${4:-5}
kind=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$1/bench/process_bench" "$documents" $kind > "$work/out" 2> /dev/null
    local processing digest
    processing=$(sed -n 's/^processed .* s wall, \([0-9.]*\) s processor.*/\1/p' "$work/out")
    digest=$(sed -n 's/.*marks digest \([0-9a-f]*\).*/\1/p' "$work/out")
    echo "$digest" >> "$work/digests"
    tail -1 "$work/time" | awk -v p="$processing" '{ printf "%.2f %.2f %d\n", p, $1 + $2, $3 }' >> "$work/$2"
}
median() { sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'; }

: > "$work/a"
: > "$work/b"
: > "$work/digests"
for _ in $(seq "$runs"); do
    run "$a" a
    run "$b" b
done
[ "$(sort -u "$work/digests" | wc -l)" = 1 ] || { echo "the marks differ:"; sort "$work/digests" | uniq -c; exit 1; }
awk -v n="$documents" -v kind="$([ -n "$kind" ] && echo collector || echo realistic)" -v ap="$(median "$work/a" 1)" -v at="$(median "$work/a" 2)" \
    -v am="$(median "$work/a" 3)" -v bp="$(median "$work/b" 1)" -v bt="$(median "$work/b" 2)" \
    -v bm="$(median "$work/b" 3)" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" \
    'BEGIN { printf "%d documents, %s day, load average %s\n  A: processing %.2f s CPU, whole process %.2f s CPU, peak %.1f MiB\n  B: processing %.2f s CPU, whole process %.2f s CPU, peak %.1f MiB\n  B/A: processing %.2f, whole process %.2f\n", n, kind, load, ap, at, am / 1024, bp, bt, bm / 1024, bp / ap, bt / at }'
echo "marks digest $(head -1 "$work/digests")"
