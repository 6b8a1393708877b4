#!/usr/bin/env bash
# Runs the built program on each bad input once and prints what happened,
# its peak memory and its time, as a table. The inputs are made here:
# PNG bombs, PngSuite's corrupt files, and cut and bit-flipped copies of the
# sample pictures.
#
#   tests/reliability/measure-bad-inputs.sh [BUILD-FOLDER]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
binary=$(realpath "${1:-build}/tolvane")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/run"

python3 - "$work/in" assets/samples <<'PY'
import os, random, struct, sys, zlib
out, samples = sys.argv[1], sys.argv[2]
def chunk(kind, data, length=None):
    return struct.pack('>I', len(data) if length is None else length) + kind + data + \
        struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
def png(width, height, depth, colour, extra=(), data=None):
    header = chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, colour, 0, 0, 0))
    return b'\x89PNG\r\n\x1a\n' + header + b''.join(extra) + chunk(b'IDAT', data) + chunk(b'IEND', b'')
def zeros(count):
    z = zlib.compressobj(9)
    block = bytes(1 << 20)
    parts = [z.compress(block) for _ in range(count >> 20)]
    return b''.join(parts) + z.compress(bytes(count & ((1 << 20) - 1))) + z.flush()
tiny = zeros(4)
def write(name, data):
    open(os.path.join(out, name), 'wb').write(data)
write('text-chunk-declaring-2GB.png',
      png(1, 1, 8, 2, [chunk(b'tEXt', b'Comment\0' + b'A' * 700, 0x7FFFFFF0)], tiny))
write('ztxt-inflating-200MB.png',
      png(1, 1, 8, 2, [chunk(b'zTXt', b'Comment\0\0' + zeros(200 << 20))], tiny))
write('iccp-inflating-64MB.png',
      png(1, 1, 8, 2, [chunk(b'iCCP', b'icc\0\0' + zeros(64 << 20))], tiny))
write('5000-text-chunks.png', png(1, 1, 8, 2, [chunk(b'tEXt', b'k\0v')] * 5000, tiny))
write('30000x30000-rgba-declared-few-data.png', png(30000, 30000, 8, 6, data=tiny))
write('16000x16000-declared-few-data.png', png(16000, 16000, 8, 6, data=tiny))
write('zero-width.png', png(0, 10, 8, 2, data=tiny))
write('empty.png', b'')
write('jpeg-named-png.png', b'\xff\xd8\xff\xe0\0\x10JFIF\0' + bytes(100))
random.seed(7)
for name in ('sunset.png', 'badge.png'):
    data = open(os.path.join(samples, name), 'rb').read()
    stem = name[:-4]
    for share in (0.1, 0.5, 0.99):
        write(f'{stem}-cut-at-{int(share * 100)}pc.png', data[:int(len(data) * share)])
    write(f'{stem}-without-end-chunk.png', data[:-12])
    for flips in (1, 8, 64):
        damaged = bytearray(data)
        for _ in range(flips):
            at = random.randrange(8, len(damaged))
            damaged[at] ^= 1 << random.randrange(8)
        write(f'{stem}-{flips}-bits-flipped.png', bytes(damaged))
PY
suite=/usr/share/doc/libsixel-examples/examples/images/pngsuite/corrupted
[ -d "$suite" ] && cp "$suite"/x*.png "$work/in/"
# The 30000 x 30000 bomb with its full 3.5 MB of image data.
python3 - "$work/in/30000x30000-rgba-full-data.png" <<'PY'
import struct, sys, zlib
w = h = 30000
z = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_RLE)
row = bytes(1 + w * 4)
data = b''.join(z.compress(row) for _ in range(h)) + z.flush()
def chunk(kind, d): return struct.pack('>I', len(d)) + kind + d + struct.pack('>I', zlib.crc32(kind + d) & 0xffffffff)
open(sys.argv[1], 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
                              chunk(b'IDAT', data) + chunk(b'IEND', b''))
PY

echo "| input | bytes | result | peak memory | time |"
echo "|---|---:|---|---:|---:|"
for input in "$work"/in/*.png; do
  name=$(basename "$input")
  rm -rf "$work/out" && mkdir -p "$work/out"
  lines=$(cd "$work/run" && XDG_RUNTIME_DIR="$work/run" /usr/bin/time -f '%M %e' -o "$work/time" \
    "$binary" -i "$input" -o "$work/out" -c bmp --debug 2>&1 | tr -d '\r' || true)
  read -r kib seconds <"$work/time"
  if grep -q '^\[OK\]' <<<"$lines"; then result=converted
  elif grep -q '^\[ERROR\]' <<<"$lines"; then result="failed, $(ls "$work/out" | wc -l) files left"
  else result="not taken: $(tail -n 1 <<<"$lines")"; fi
  printf '| %s | %s | %s | %d MB | %s s |\n' "$name" "$(stat -c %s "$input")" "$result" $((kib / 1024)) "$seconds"
done
