#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Safe to run again: packages already installed are skipped. Runs without a terminal.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libfreeimage-dev
  libpng-dev zlib1g-dev libdeflate-dev libjpeg-dev libjxr-dev libtiff-dev liblcms2-dev
  libarchive-dev libexiv2-dev
  libwebp-dev libavif-dev libjxl-dev
  libcairo2-dev libpango1.0-dev libfontconfig-dev
  fonts-liberation fonts-dejavu-core
  qt6-base-dev
  libgtest-dev
  desktop-file-utils appstream mandoc
  gettext
  xvfb
  imagemagick graphicsmagick python3-pil jq
  webp libavif-bin libjxl-tools
  libsixel-examples
)

# Other scripts of the project pass further packages to install the same way.
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]})) || exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q </dev/null
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
