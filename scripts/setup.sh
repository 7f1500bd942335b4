#!/usr/bin/env bash
# Installs what is needed, builds the program, prepares the working folder and starts Mirta in it.
#   MIRTA_HOME  the working folder (default: ~/Mirta); it also holds the database unless Mirta.ini says otherwise
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
home=${MIRTA_HOME:-$HOME/Mirta}

"$top/scripts/packages.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRTA_TESTS=OFF -DMIRTA_BENCH=OFF
cmake --build "$top/build" --target mirta numtext

mkdir -p "$home"
install -m 755 "$top/build/mirta" "$home/mirta"
# mirta does not start without numtext beside it.
install -m 755 "$top/build/libnumtext.so" "$home/libnumtext.so"
# Reference data and settings: an officer's own copies are never overwritten.
for file in "$top"/data/*; do
    name=$(basename "$file")
    [ "$name" = README.md ] && continue
    [ -e "$home/$name" ] || cp "$file" "$home/$name"
done

cd "$home"
exec ./mirta
