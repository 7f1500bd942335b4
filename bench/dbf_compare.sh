#!/usr/bin/env bash
# The DBF reader and writer beside `cat` and Debian's dbfread on the same 10,000-record exchange file.
#   bench/dbf_compare.sh [BUILD_DIR]   (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/exchange.dbf

"$build/bench/make_exchange_dbf" "$file" 10000
size=$(stat -c %s "$file")
echo "file: $((size / 1000000)) MB ($size bytes), 10,000 records of 244 fields"
cat "$file" > /dev/null # warm the page cache for everyone alike

# seconds and peak memory of a command, run three times; the best time counts.
measure() {
    local label=$1; shift
    local best="" rss=0
    for _ in 1 2 3; do
        /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null
        read -r seconds kb < "$work/time"
        if [ -z "$best" ] || awk "BEGIN { exit !($seconds < $best) }"; then best=$seconds; fi
        rss=$kb
    done
    awk -v l="$label" -v s="$best" -v b="$size" -v k="$rss" \
        'BEGIN { printf "%-34s %8.3f s  %9.1f MB/s  peak %7.1f MiB\n", l, s, (s > 0 ? b / s / 1e6 : 0), k / 1024 }'
}

measure "cat FILE > /dev/null" cat "$file"
measure "dbfread (/usr/bin/python3), all" /usr/bin/python3 -c '
import sys
from dbfread import DBF
for record in DBF(sys.argv[1]):
    pass
' "$file"

echo
echo "Ours (Google Benchmark: bytes_per_second is MB/s of the file; MaxRssMiB is the process peak):"
MIRTA_DBF_BENCH_FILE=$file "$build/bench/dbf_bench" --benchmark_filter=BM_ReadAllFields
echo
"$build/bench/dbf_bench" --benchmark_filter=BM_WriteFile
echo
echo "Peak memory of our reader on a file ten times smaller (memory must not follow the file's size):"
"$build/bench/make_exchange_dbf" "$work/small.dbf" 1000
MIRTA_DBF_BENCH_FILE=$work/small.dbf "$build/bench/dbf_bench" --benchmark_filter=BM_ReadAllFields 2>/dev/null | grep BM_
