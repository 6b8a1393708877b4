#!/usr/bin/env bash
# Installs the converters the benchmark compares against (Debian packages),
# through the project's package script. They are for the benchmark only; the
# program itself never needs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh imagemagick graphicsmagick libvips-tools time webp libavif-bin libjxl-tools
