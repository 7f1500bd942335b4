#!/usr/bin/env bash
# The register's print of 10,000 messages to PDF beside Debian's wkhtmltopdf on the same rows as HTML.
#   bench/print_compare.sh [BUILD_DIR] [RUNS] [MESSAGES]   (defaults: build, 5, 10000)
# Needs the targets mirta-tool, numtext and make_register_folder of BUILD_DIR. The peer is no dependency of the
# project and stays out of scripts/packages.sh: install it by hand on the machine that measures
# (`apt-get install wkhtmltopdf`, Debian 12 has 0.12.6).
#
# make_register_folder writes the working folder: the database of the messages, their IDs, and reestr.html, the
# register template filled with the same rows as the print fills it. The two commands then run in turn, ours first,
# RUNS times each; every run's processor seconds (user + system), wall seconds and peak memory are printed, then
# the medians and the ratio of ours to the peer's. On a shared machine the processor time and the ratio are what
# count.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
runs=${2:-5}
messages=${3:-10000}
peer=$(command -v wkhtmltopdf) || {
    echo "wkhtmltopdf is not installed (apt-get install wkhtmltopdf)" >&2
    exit 2
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/make_register_folder" "$work" "$messages"
ids=$(cat "$work/ids.txt")
ours=("$build/mirta-tool" print reestr --workdir "$work" --pdf "$work/ours.pdf" --ids "$ids")
# The page as the print lays it out: A4 landscape, margins 12 mm and 15 mm on the left.
theirs=("$peer" -q -O Landscape -s A4 -T 12mm -B 12mm -L 15mm -R 12mm "$work/reestr.html" "$work/peer.pdf")

# One run: "cpu wall peak_kb" appended to the file.
measure() {
    local file=$1
    shift
    /usr/bin/time -f "%U %S %e %M" -o "$work/time" "$@" > /dev/null 2> "$work/stderr" || {
        cat "$work/stderr" >&2
        exit 1
    }
    awk '{ printf "%.2f %.2f %d\n", $1 + $2, $3, $4 }' "$work/time" >> "$file"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

"${ours[@]}" > /dev/null 2>&1 # warm the page cache and the font cache for both alike
"${theirs[@]}" > /dev/null 2>&1
: > "$work/ours.txt"
: > "$work/theirs.txt"
for run in $(seq "$runs"); do
    measure "$work/ours.txt" "${ours[@]}"
    measure "$work/theirs.txt" "${theirs[@]}"
    echo "run $run: ours $(tail -1 "$work/ours.txt")   wkhtmltopdf $(tail -1 "$work/theirs.txt")   (cpu s, wall s, peak KB)"
done

echo "pages: ours $(pdfinfo "$work/ours.pdf" 2> /dev/null | awk '/^Pages:/ { print $2 }')," \
    "wkhtmltopdf $(pdfinfo "$work/peer.pdf" 2> /dev/null | awk '/^Pages:/ { print $2 }')"
for column in 1 2 3; do
    name=$(echo "cpu_s wall_s peak_MiB" | cut -d' ' -f"$column")
    a=$(cut -d' ' -f"$column" "$work/ours.txt" | median)
    b=$(cut -d' ' -f"$column" "$work/theirs.txt" | median)
    if [ "$column" = 3 ]; then
        a=$(awk -v v="$a" 'BEGIN { printf "%.1f", v / 1024 }')
        b=$(awk -v v="$b" 'BEGIN { printf "%.1f", v / 1024 }')
    fi
    awk -v n="$name" -v a="$a" -v b="$b" \
        'BEGIN { printf "median %-9s ours %8s   wkhtmltopdf %8s   ratio %.2f\n", n, a, b, (b > 0 ? a / b : 0) }'
done
