#!/usr/bin/env bash
# folder-import.sh [COUNT] [RUNS]
#
# Times the desktop's Add Input Folder on a folder of COUNT (default 5,000)
# small PNG files, RUNS times (default 7) in one process, on the offscreen
# window system, and prints the median and the range of:
#   rows   milliseconds until the last file is a row of the list
#   whole  milliseconds until the command returns (its dialog stays 0.7 s)
#   stall  the longest the window's event loop went without answering
# BUILD names the build folder (default build/ beside this folder); the
# harness (bench/ImportBench.cpp) is built there first.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
count=${1:-5000}
runs=${2:-7}
build=${BUILD:-$here/../build}
cmake --build "$build" --target tolvane_import_bench >/dev/null

dir=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-import.XXXXXX")
trap 'rm -rf "$dir"' EXIT

python3 - "$dir" "$count" <<'PY'
import os, struct, sys, zlib
dir, count = sys.argv[1], int(sys.argv[2])
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
for n in range(count):
    rows = b"".join(b"\0" + bytes([n % 256, (n >> 8) % 256, 200]) * 4 for _ in range(3))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 3, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    with open(os.path.join(dir, "f%06d.png" % n), "wb") as f:
        f.write(png)
PY

echo "files: $count, runs: $runs, load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/tolvane_import_bench" "$dir" "$runs" | python3 -c '
import statistics, sys
runs = [list(map(int, line.split())) for line in sys.stdin]
for i, name in enumerate(["rows", "whole", "stall"]):
    values = [r[i] for r in runs]
    print("%-6s median %6d ms   (%d..%d)" % (name, statistics.median(values), min(values), max(values)))
'
