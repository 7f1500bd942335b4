#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer (in build-fuzz/)
# and runs each for SECONDS (default 60). The seeds in fuzz/seeds/ are read, never written: what the fuzzer finds
# new goes to a work folder. A crash, a hang, a leak or a sanitizer report leaves its input there, its path printed,
# and the script exits 1 (2 when it could not build).
#   scripts/fuzz.sh [SECONDS] [TARGET...]      targets: the folders of fuzz/seeds (all by default)
#   MIRTA_FUZZ_WORK=DIR   the work folder (default build-fuzz/work); corpora grow there from run to run
# Needs the Debian packages clang and libclang-rt-14-dev (libFuzzer's runtime and the sanitizers').
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
if [ $# -gt 0 ]; then
    targets=("$@")
else
    mapfile -t targets < <(cd "$top/fuzz/seeds" && ls -d */ | tr -d /)
fi
build="$top/build-fuzz"
work=${MIRTA_FUZZ_WORK:-$build/work}

if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is missing (Debian: clang libclang-rt-14-dev)" >&2
    exit 2
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DMIRTA_FUZZ=ON -DMIRTA_TESTS=OFF -DMIRTA_BENCH=OFF "${launcher[@]}" >/dev/null ||
    exit 2
nice cmake --build "$build" --target "${targets[@]/%/_fuzz}" || exit 2

# A UBSan report stops the run like a crash; the Qt and SQLite caches that live until exit are no leaks.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
status=0
for target in "${targets[@]}"; do
    corpus="$work/corpus/$target"
    findings="$work/findings/$target"
    mkdir -p "$corpus" "$findings"
    log="$work/$target.log"
    echo "== $target: ${seconds} s, log $log"
    if "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$top/fuzz/seeds/$target" >"$log" 2>&1; then
        grep -a -E '^stat::number_of_executed_units|^stat::new_units_added' "$log" | sed 's/^/   /' || true
    else
        status=1
        grep -a -E 'ERROR: |runtime error|invariant broken|Test unit written to|SUMMARY' "$log" | grep -a -v 'ERROR: Template' | head -8 | sed 's/^/   /'
        echo "   FINDING in $target: $(grep -a -o 'Test unit written to .*' "$log" | tail -1 | cut -d' ' -f5-)"
    fi
done
exit "$status"
