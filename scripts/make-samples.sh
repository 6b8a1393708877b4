#!/usr/bin/env bash
# Redraws the sample pictures in assets/samples/ (they are kept in the
# repository; run this only to change them).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
g++ -std=c++20 -O2 -Wall -Wextra -o build/make-samples scripts/make-samples.cpp $(pkg-config --cflags --libs cairo)
rm -rf assets/samples
./build/make-samples assets/samples
du -sh assets/samples
