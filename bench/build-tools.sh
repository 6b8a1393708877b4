#!/usr/bin/env bash
# build-tools.sh DIR: compiles the bare FreeImage loop into DIR.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$1"
if [ ! -x "$1/freeimage-loop" ] || [ "$here/freeimage-loop.cpp" -nt "$1/freeimage-loop" ]; then
  g++ -O2 -std=c++20 -o "$1/freeimage-loop" "$here/freeimage-loop.cpp" -lfreeimage -lpthread
fi
echo "$1/freeimage-loop"
