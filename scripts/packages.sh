#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its benchmarks need; with --list only prints them.
set -euo pipefail
PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libsqlite3-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    python3-dbfread
    fonts-dejavu-core
)
if [ "${1:-}" = "--list" ]; then
    echo "${PACKAGES[@]}"
    exit 0
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${PACKAGES[@]}"
