#!/usr/bin/env bash
# Builds everything and runs every test; exits non-zero when a build step or a test fails.
#   MIRTA_SANITIZE=1  build with AddressSanitizer and UndefinedBehaviorSanitizer (in build-asan/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
extra=()
if [ "${MIRTA_SANITIZE:-0}" = 1 ]; then
    build="$top/build-asan"
    extra=(-DMIRTA_SANITIZE=ON -DMIRTA_BENCH=OFF)
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}"
cmake --build "$build"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 120
