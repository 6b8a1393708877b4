#!/usr/bin/env bash
# Installs what is needed, builds the program (Release, without the tests)
# and converts the sample pictures (assets/samples/, with a subfolder) to
# JPEG in build/samples-jpg/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTOLVANE_BUILD_TESTS=OFF
cmake --build build -j"$(nproc)" --target tolvane
out="$PWD/build/samples-jpg"
rm -rf "$out"
mkdir -p "$out"
./build/tolvane -i "$PWD/assets/samples" -o "$out" -c jpg
echo
echo "Written to $out:"
(cd "$out" && find . -type f | sort | sed 's|^\./|  |')
