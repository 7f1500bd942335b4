#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; exits non-zero when a build step or a test
# fails, and when no test ran at all.
#   MIRTA_SANITIZE=1  build with AddressSanitizer and UndefinedBehaviorSanitizer (in build-asan/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/packages.sh"
build="$top/build"
# The setup configures build/ without tests; say what this run needs whatever the cache holds.
options=(-DMIRTA_TESTS=ON -DMIRTA_BENCH=ON)
if [ "${MIRTA_SANITIZE:-0}" = 1 ]; then
    build="$top/build-asan"
    options=(-DMIRTA_TESTS=ON -DMIRTA_SANITIZE=ON -DMIRTA_BENCH=OFF)
fi
# A compiler cache, where the machine has one, makes a rebuild from a fresh checkout take minutes instead of half an
# hour; paths are hashed relative to the checkout so that another checkout of the same sources finds them.
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$top"
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
cmake --build "$build"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 120 --no-tests=error -j "$(nproc)"
