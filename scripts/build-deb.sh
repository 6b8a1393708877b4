#!/usr/bin/env bash
# Builds the Debian packages tolvane_<version>_<arch>.deb (the console) and
# tolvane-desktop_<version>_<arch>.deb (the desktop window), with their
# -dbgsym debug symbols, from the files of this source tree, then checks them
# with lintian. The packages land in build/deb/.
#
#   bash scripts/build-deb.sh            # without running the tests inside the build
#   bash scripts/build-deb.sh --check    # with them (DEB_BUILD_OPTIONS without nocheck)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

check=no
[ "${1:-}" = "--check" ] && check=yes

bash scripts/install-deps.sh debhelper dpkg-dev fakeroot lintian
version=$(dpkg-parsechangelog -S Version)
project=$(sed -n 's/^project(tolvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ "$version" != "$project" ]; then
  echo "debian/changelog names version $version, CMakeLists.txt $project" >&2
  exit 1
fi

# A copy of the tracked (and new, not ignored) files, so that nothing of a
# local build folder gets into the package.
out=$root/build/deb
work=$out/tolvane-$version
rm -rf "$out"
mkdir -p "$work"
if [ -d .git ] || [ -f .git ]; then
  git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$work" 2>/dev/null || \
    git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
      [ -e "$f" ] && cp --parents -t "$work" "$f"; done
else
  tar -C "$root" --exclude=./build --exclude='./build-*' -cf - . | tar -C "$work" -xf -
fi

options="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}"
[ $check = no ] && options="$options nocheck"
(cd "$work" && DEB_BUILD_OPTIONS="${options% }" dpkg-buildpackage -b -us -uc)

echo
echo "Built in $out:"
find "$out" -maxdepth 1 -name '*.deb' -printf '  %f\n' | sort
echo
echo "lintian:"
lintian --info --display-info --pedantic \
  "$out"/tolvane_"$version"_*.changes
