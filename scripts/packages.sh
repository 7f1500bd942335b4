#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its benchmarks need, when any of them is missing.
#   --list     only print the list
#   --missing  only print the ones not installed
set -euo pipefail
PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    libsqlite3-dev libxlsxwriter-dev zlib1g-dev libctemplate-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    python3-dbfread python3-openpyxl poppler-utils
    fonts-dejavu-core
    arj
    strace
)
missing() {
    local package
    for package in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^ii' || echo "$package"
    done
}
case "${1:-}" in
    --list) echo "${PACKAGES[@]}"; exit 0 ;;
    --missing) missing; exit 0 ;;
esac
mapfile -t absent < <(missing)
[ "${#absent[@]}" -eq 0 ] && exit 0
echo "Installing: ${absent[*]}" >&2
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${absent[@]}"
