#!/usr/bin/env bash
# compare-outputs.sh OLD_TOLVANE NEW_TOLVANE INPUT... [-- EXTRA OPTIONS]
#
# Converts the inputs (files or folders) with two builds of the converter into
# every output format at every depth it offers, and lists each output whose
# bytes differ, or that only one build wrote. The outputs are kept in
# $COMPARE_DIR (default: a temporary folder, removed afterwards) for a closer
# look. Exit status 1 when anything differs.
set -uo pipefail

[ $# -ge 3 ] || { sed -n 2,9p "$0" >&2; exit 2; }
old=$(realpath "$1"); new=$(realpath "$2"); shift 2
inputs=(); extra=()
while [ $# -gt 0 ]; do
  if [ "$1" = -- ]; then shift; extra=("$@"); break; fi
  inputs+=("$(realpath "$1")"); shift
done

# Format and the depths it is written at (0: the automatic depth).
formats=(
  "bmp 0 1 4 8 16 24 32" "dds 0" "exr 0" "gif 0" "hdr 0" "ico 0 1 4 8 16 24 32"
  "j2k 0 8 24 32 48" "jng 0 24 32" "jp2 0 8 24 32 48" "jpg 0 8 24" "jxr 0 8 16 24 32 48"
  "pbm 0" "pcx 0" "pfm 0" "pgm 0" "png 0 1 4 8 24 32 48" "ppm 0 24 48" "psd 0"
  "tga 0 8 16 24 32" "tiff 0 1 4 8 24 32 48" "wbmp 0" "webp 0 24 32" "xpm 0"
  "avif 0 24 32" "jxl 0 24 32 48 64"
)

work=${COMPARE_DIR:-$(mktemp -d)}
[ -n "${COMPARE_DIR:-}" ] || trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

differences=0 compared=0
for row in "${formats[@]}"; do
  read -r format depths <<<"$row"
  for depth in $depths; do
    options=(-q -c "$format" "${extra[@]}")
    [ "$depth" = 0 ] || options+=("--${format}-bpp=$depth")
    for build in old new; do
      binary=$old; [ $build = new ] && binary=$new
      for input in "${inputs[@]}"; do
        out="$work/$build/$format-$depth/"
        mkdir -p "$out"
        "$binary" -i "$input" -o "$out" "${options[@]}" >/dev/null 2>&1
      done
    done
    while IFS= read -r name; do
      compared=$((compared + 1))
      a="$work/old/$format-$depth/$name" b="$work/new/$format-$depth/$name"
      if [ ! -e "$a" ] || [ ! -e "$b" ]; then
        echo "only one build wrote: $format-$depth/$name"; differences=$((differences + 1))
      elif ! cmp -s "$a" "$b"; then
        echo "differs: $format-$depth/$name ($(stat -c %s "$a") -> $(stat -c %s "$b") bytes)"
        differences=$((differences + 1))
      fi
    done < <( (cd "$work/old/$format-$depth" && find . -type f; cd "$work/new/$format-$depth" && find . -type f) | sort -u | sed 's|^\./||')
  done
done
echo "$compared outputs compared, $differences differ"
[ "$differences" -eq 0 ]
