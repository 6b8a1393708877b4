#!/usr/bin/env bash
# Runs the built program on each bad input once and prints what happened,
# its peak memory and its time, as a table. The inputs are made here:
# PNG bombs, PngSuite's corrupt files, and cut and bit-flipped copies of the
# sample pictures; for the other input formats, headers declaring huge
# pictures and cut and bit-flipped copies of a sample in each format.
#
#   tests/reliability/measure-bad-inputs.sh [BUILD-FOLDER]      (default: build)
#   GIANT=1 tests/reliability/measure-bad-inputs.sh             (also four giant pictures at once)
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

# The other input formats: hostile headers, and damaged copies of a sample
# written in each format.
for format in jpg tif bmp gif; do convert assets/samples/sunset.png "$work/sample.$format"; done
cwebp -quiet assets/samples/sunset.png -o "$work/sample.webp"
avifenc -s 10 assets/samples/sunset.png "$work/sample.avif" >/dev/null
cjxl assets/samples/sunset.png "$work/sample.jxl" >/dev/null 2>&1
python3 - "$work/in" "$work" <<'PY'
import os, random, struct, sys
out, samples = sys.argv[1], sys.argv[2]
def write(name, data):
    open(os.path.join(out, name), 'wb').write(data)
def tiff(width, height, rows, strips, data):
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, 8), (259, 3, 1, 8), (262, 3, 1, 2),
               (273, 4, strips, 142), (277, 3, 1, 3), (278, 4, 1, rows), (279, 4, strips, 146), (284, 3, 1, 1)]
    ifd = struct.pack('<H', len(entries)) + b''.join(struct.pack('<HHII', *e) for e in entries) + struct.pack('<I', 0)
    return b'II*\0' + struct.pack('<I', 8) + ifd + struct.pack('<II', 150, data) + bytes(data)
write('60000x60000-declared.tif', tiff(60000, 60000, 60000, 1, 200))
write('huge-strip-count.tif', tiff(100, 100, 1, 1 << 30, 200))
write('huge-logical-screen.gif', b'GIF89a' + struct.pack('<HH', 65535, 65535) + b'\0\0\0,\0\0\0\0' +
      struct.pack('<HH', 1, 1) + b'\0\x02\x02\x4c\x01\0;')
write('60000x60000-declared.jpg', b'\xff\xd8\xff\xc0\0\x11\x08' + struct.pack('>HH', 60000, 60000) +
      b'\x03\x01\x22\0\x02\x11\x01\x03\x11\x01\xff\xd9')
write('60000x60000-declared.bmp', b'BM' + struct.pack('<IHHIIiiHHIIiiII', 54, 0, 0, 54, 40, 60000, 60000, 1, 24,
                                                        0, 0, 0, 0, 0, 0))
vp8x = b'VP8X' + struct.pack('<I', 10) + bytes(4) + (16383).to_bytes(3, 'little') * 2
write('16384x16384-declared.webp', b'RIFF' + struct.pack('<I', 4 + len(vp8x)) + b'WEBP' + vp8x)
random.seed(26)
for extension in ('jpg', 'tif', 'bmp', 'gif', 'webp', 'avif', 'jxl'):
    data = open(os.path.join(samples, 'sample.' + extension), 'rb').read()
    for share in (0.1, 0.5, 0.99):
        write(f'sample-cut-at-{int(share * 100)}pc.{extension}', data[:int(len(data) * share)])
    for flips in (1, 8, 64):
        damaged = bytearray(data)
        for _ in range(flips):
            at = random.randrange(len(damaged))
            damaged[at] ^= 1 << random.randrange(8)
        write(f'sample-{flips}-bits-flipped.{extension}', bytes(damaged))
PY

echo "| input | bytes | result | peak memory | time |"
echo "|---|---:|---|---:|---:|"
for input in "$work"/in/*; do
  name=$(basename "$input")
  rm -rf "$work/out" && mkdir -p "$work/out"
  lines=$(cd "$work/run" && XDG_RUNTIME_DIR="$work/run" /usr/bin/time -f '%M %e' -o "$work/time" \
    "$binary" -i "$input" -o "$work/out" -c bmp --input-formats=all --debug 2>&1 | tr -d '\r' || true)
  read -r kib seconds < <(tail -n 1 "$work/time")
  if grep -q '^\[OK\]' <<<"$lines"; then result=converted
  elif grep -q '^\[ERROR\]' <<<"$lines"; then result="failed, $(ls "$work/out" | wc -l) files left"
  else result="not taken: $(tail -n 1 <<<"$lines")"; fi
  printf '| %s | %s | %s | %d MB | %s s |\n' "$name" "$(stat -c %s "$input")" "$result" $((kib / 1024)) "$seconds"
done

# Watermark pictures declaring huge sizes in a few bytes, and a 200 MB
# watermark text from a profile: each must be refused before any file.
python3 - "$work/wm" <<'PY'
import os, struct, sys, zlib
out = sys.argv[1]; os.makedirs(out, exist_ok=True)
def write(name, data): open(os.path.join(out, name), 'wb').write(data)
def bmp(side): return b'BM' + struct.pack('<IHHIIiiHHIIiiII', 54, 0, 0, 54, 40, side, side, 1, 24, 0, 0, 0, 0, 0, 0)
for side in (16384, 30000, 65535): write(f'bmp-{side}.bmp', bmp(side))
for side in (16000, 65535):
    write(f'jpeg-{side}.jpg', b'\xff\xd8\xff\xc0\0\x11\x08' + struct.pack('>HH', side, side) +
          b'\x03\x01\x22\0\x02\x11\x01\x03\x11\x01\xff\xd9')
def chunk(kind, d): return struct.pack('>I', len(d)) + kind + d + struct.pack('>I', zlib.crc32(kind + d) & 0xffffffff)
write('png-16384.png', b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 16384, 16384, 8, 6, 0, 0, 0)) +
      chunk(b'IDAT', zlib.compress(b'\0' * 16)) + chunk(b'IEND', b''))
with open(os.path.join(out, 'text.ini'), 'w') as f:
    f.write('[CLI]\n--wm-text = ' + 'A' * (200 << 20) + '\n')
PY
echo
sample=$(realpath assets/samples/sunset.png)
echo "| watermark bomb | result | peak memory | time |"
echo "|---|---|---:|---:|"
for bomb in "$work"/wm/*; do
  case $bomb in *.ini) args=(--profile="$bomb") ;; *) args=(--wm-image="$bomb") ;; esac
  rm -rf "$work/out" && mkdir -p "$work/out"
  lines=$(cd "$work/run" && XDG_RUNTIME_DIR="$work/run" /usr/bin/time -f '%M %e' -o "$work/time" \
    "$binary" -i "$sample" -o "$work/out" -c bmp "${args[@]}" 2>&1 | tr -d '\r' | cut -c1-140 || true)
  read -r kib seconds < <(tail -n 1 "$work/time")
  printf '| %s | %s | %d MB | %s s |\n' "$(basename "$bomb")" "$(grep -m1 '^Error' <<<"$lines" || tail -n 1 <<<"$lines")" $((kib / 1024)) "$seconds"
done

# Four 16384 x 16384 RGBA 16-bit pictures at once under the default memory
# budget (about 30 s and several GB): only with GIANT=1.
if [ "${GIANT:-0}" = 1 ]; then
  mkdir -p "$work/giant"
  python3 - "$work/giant" <<'PY'
import os, struct, sys, zlib
side = 16384
z = zlib.compressobj(9)
row = b'\0' + bytes(side * 8)
data = b''.join(z.compress(row) for _ in range(side)) + z.flush()
def chunk(kind, d): return struct.pack('>I', len(d)) + kind + d + struct.pack('>I', zlib.crc32(kind + d) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 16, 6, 0, 0, 0)) + \
      chunk(b'IDAT', data) + chunk(b'IEND', b'')
for i in range(4): open(os.path.join(sys.argv[1], f'{i}.png'), 'wb').write(png)
PY
  rm -rf "$work/out" && mkdir -p "$work/out"
  (cd "$work/run" && XDG_RUNTIME_DIR="$work/run" /usr/bin/time -f '%M %e' -o "$work/time" \
    "$binary" -i "$work/giant" -o "$work/out" -c png >/dev/null 2>&1 || true)
  read -r kib seconds < <(tail -n 1 "$work/time")
  echo
  echo "Four 16384 x 16384 16-bit pictures: $(ls "$work/out" | wc -l) of 4 converted, peak $((kib / 1024)) MB, $seconds s"
fi
