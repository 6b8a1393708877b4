#!/usr/bin/env bash
# million.sh [COUNT] [TOLVANE]
#
# Huge inputs on one machine. Makes COUNT (default 1,000,000) tiny PNG files on
# tmpfs (hard links of one file, 1,000 to a folder), then times whole runs
# and reports their largest resident set:
#   list    a list file naming every file, gathered, the last file converted
#           (--shard=COUNT-1/COUNT: everything up to the first conversion,
#           with the run's structures for the whole set built)
#   tree    the same for the folder tree
#   convert CONVERT of the files gathered only (the last one converted), then
#           all converted with all processors: the difference of the resident
#           sets over CONVERT is what converting adds per file
# CONVERT defaults to 20,000; TOLVANE to build/tolvane beside this folder.
# Needs COUNT x ~250 bytes of tmpfs for the names and a few hundred MB of
# memory.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
count=${1:-1000000}
convert=${CONVERT:-20000}
tolvane=${2:-$here/../build/tolvane}
[ -x "$tolvane" ] || { echo "no program at $tolvane" >&2; exit 1; }
tolvane=$(cd "$(dirname "$tolvane")" && pwd)/$(basename "$tolvane")

dir=$(mktemp -d /dev/shm/tolvane-million.XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/out"

python3 - "$dir" "$count" "$convert" <<'EOF'
import os, struct, sys, zlib
dir, count, convert = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 3, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(b"".join(b"\0" + bytes([40 * y, 90, 200]) * 4 for y in range(3))))
       + chunk(b"IEND", b""))
source = os.path.join(dir, "source.png")
with open(source, "wb") as f:
    f.write(png)
with open(os.path.join(dir, "list.txt"), "w") as lst, open(os.path.join(dir, "list-convert.txt"), "w") as l20:
    for n in range(count):
        folder = os.path.join(dir, "in", "folder%04d" % (n // 1000))
        if n % 1000 == 0:
            os.makedirs(folder)
        path = os.path.join(folder, "picture-%07d.png" % n)
        os.link(source, path)
        line = path + "\n"
        lst.write(line)
        if n < convert: l20.write(line)
EOF

measure() {
  local label=$1; shift
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o "$dir/rss" "$tolvane" -q "$@" >/dev/null 2>"$dir/err" || true
  end=$(date +%s.%N)
  printf '%-26s %8.2f s  %8.1f MB\n' "$label" "$(echo "$end - $start" | bc)" "$(echo "$(cat "$dir/rss") / 1024" | bc -l)"
  grep -v '^$' "$dir/err" | head -3 >&2 || true
}

echo "$count files on tmpfs; $(nproc) processors; load $(cut -d' ' -f1-3 /proc/loadavg)"
last="--shard=$((count - 1))/$count"
measure "list of $count" -i "$dir/list.txt" -o "$dir/out" -c bmp "$last"
measure "tree of $count" -i "$dir/in" -o "$dir/out" -c bmp "$last"
if [ "$count" -ge 20000 ]; then
  measure "gather $convert" -i "$dir/list-convert.txt" -o "$dir/out" -c bmp --shard=$((convert - 1))/$convert
  gathered=$(cat "$dir/rss")
  rm -rf "$dir/out"; mkdir "$dir/out"
  measure "convert $convert" -i "$dir/list-convert.txt" -o "$dir/out" -c bmp
  converted=$(cat "$dir/rss")
  echo "converting adds $(( (converted - gathered) * 1024 / convert )) bytes a file"
fi
