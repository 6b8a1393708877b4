#!/usr/bin/env bash
# corpus.sh [OUTDIR]
#
# Builds the benchmark inputs outside the repository: the PNG photo corpus
# (made by the shared make-corpus.sh) in OUTDIR/photos, 2,000 and 8,000 small
# PNG tiles cut from it in OUTDIR/small and OUTDIR/small8k, and the medium tier
# alone in OUTDIR/medium.
# OUTDIR defaults to bench-corpus beside the repository. The corpus script is
# looked for at shared/bench/ beside the repository unless MAKE_CORPUS names
# it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
parent=$(dirname "$repo")
out=${1:-$parent/bench-corpus}
make_corpus=${MAKE_CORPUS:-$parent/shared/bench/make-corpus.sh}
[ -x "$make_corpus" ] || [ -f "$make_corpus" ] || { echo "no corpus script at $make_corpus (set MAKE_CORPUS)" >&2; exit 1; }
case "$(cd "$(dirname "$out")" 2>/dev/null && pwd)/" in
  "$repo"/*) echo "the corpus belongs outside the repository" >&2; exit 1 ;;
esac

mkdir -p "$out"
out=$(cd "$out" && pwd)
if [ ! -f "$out/photos/MANIFEST.tsv" ]; then
  bash "$make_corpus" "$out/photos"
fi
if [ "$(find "$out/small" -name '*.png' 2>/dev/null | wc -l)" -ne 2000 ]; then
  "$here/build-tools.sh" "$out/tools" >/dev/null
  rm -rf "$out/small"
  "$out/tools/freeimage-loop" --make-small 2000 "$out/photos" "$out/small" >/dev/null
fi
# 8,000 tiles of the same kind, for what a file's own costs come to at scale.
if [ "$(find "$out/small8k" -name '*.png' 2>/dev/null | wc -l)" -ne 8000 ]; then
  "$here/build-tools.sh" "$out/tools" >/dev/null
  rm -rf "$out/small8k"
  "$out/tools/freeimage-loop" --make-small 8000 "$out/photos" "$out/small8k" >/dev/null
fi
# The medium tier (about 2 MP each) on its own, as links to the photos.
if [ "$(find "$out/medium" -name 'M-*.png' 2>/dev/null | wc -l)" -ne "$(find "$out/photos" -name 'M-*.png' | wc -l)" ]; then
  rm -rf "$out/medium"
  mkdir -p "$out/medium"
  ln "$out"/photos/M-*.png "$out/medium/"
fi
echo "$out"
