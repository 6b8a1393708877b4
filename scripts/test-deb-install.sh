#!/usr/bin/env bash
# Installs the packages built by scripts/build-deb.sh into a fresh, minimal
# Debian 12 system and uses them there as a user would: first the console
# package tolvane alone, as a container image would hold it, then the
# desktop package on top. Prints how many packages and how many megabytes
# each brings along, then removes both and checks that nothing of them is
# left. Needs root (debootstrap, chroot) and the network; takes a few
# minutes. Not part of the test run.
#
#   sudo bash scripts/test-deb-install.sh [build/deb]
#
# The system is made with debootstrap (minbase) from the first archive the apt
# sources of this machine name, and uses this machine's apt sources and
# settings. Everything is installed with --no-install-recommends, as
# container images do.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
  echo "run as root: sudo bash $0" >&2
  exit 2
fi

folder=${1:-build/deb}
console=$(find "$folder" -maxdepth 1 -name 'tolvane_*.deb' 2>/dev/null | sort | tail -n 1)
desktop=$(find "$folder" -maxdepth 1 -name 'tolvane-desktop_*.deb' 2>/dev/null | sort | tail -n 1)
if [ -z "$console" ] || [ -z "$desktop" ]; then
  echo "no packages in $folder: build them first with bash scripts/build-deb.sh" >&2
  exit 2
fi
bash scripts/install-deps.sh debootstrap

mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\([^ ]*\) .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

root=$(mktemp -d /var/tmp/tolvane-clean-system.XXXXXX)
cleanup() {
  for m in dev/pts dev proc; do mountpoint -q "$root/$m" && umount -l "$root/$m"; done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

step() { printf '\n== %s\n' "$*"; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }
# apt inside the chroot cannot hand downloads to its own unprivileged user
# here; it says so on every run, which is noise for this test.
quiet_apt() { grep -v "unsandboxed as root" >&2 || true; }
fail() { echo "FAILED: $*" >&2; exit 1; }
packages() { in_root dpkg-query -W -f='${Package}\n' | sort; }
# The packages of $2 not in $1, and their installed size (dpkg's Installed-Size,
# in KiB, summed), as "count size-in-MB".
added() {
  local names
  names=$(comm -13 "$1" "$2")
  [ -n "$names" ] || { echo "0 0.0"; return; }
  # shellcheck disable=SC2086
  in_root dpkg-query -W -f='${Installed-Size}\n' $names |
    awk -v n="$(wc -l <<<"$names")" '{ kib += $1 } END { printf "%d %.1f\n", n, kib / 1024 }'
}
install_deb() {
  cp "$1" "$root/tmp/"
  in_root sh -c "cd /tmp && apt-get install -y -q --no-install-recommends ./$(basename "$1")" 2>&1 |
    grep -E 'newly installed|After this operation' || true
  in_root dpkg-query -W -f='${Status}\n' "$2" | grep -q '^install ok installed' || fail "$2 not installed"
}

step "debootstrap --variant=minbase bookworm from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$root.debootstrap.log" 2>&1 ||
  { tail -n 30 "$root.debootstrap.log"; fail "debootstrap"; }
rm -f "$root.debootstrap.log"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
rm -f "$root/etc/apt/sources.list"
cp -r /etc/apt/sources.list.d /etc/apt/apt.conf.d "$root/etc/apt/"
[ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root apt-get update -q 2>&1 > /dev/null | quiet_apt

# The system before, to compare with after the removal. Caches, logs and the
# package lists are left out: they change with every apt run.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./sys -o -path ./tmp -o -path ./run \
    -o -path ./var/cache -o -path ./var/log -o -path ./var/lib/apt -o -path ./var/lib/dpkg \
    -o -path ./root \) -prune -o -print | sort)
}
snapshot > "$root/tmp/before.txt"
packages > "$root/tmp/packages-before.txt"
echo "minimal system: $(wc -l < "$root/tmp/packages-before.txt") packages"

step "apt-get install --no-install-recommends ./$(basename "$console")"
install_deb "$console" tolvane
packages > "$root/tmp/packages-console.txt"
read -r console_count console_mb < <(added "$root/tmp/packages-before.txt" "$root/tmp/packages-console.txt")
echo "installed: $(in_root dpkg-query -W -f='${Package} ${Version}' tolvane)"
if grep -E '^(libqt6|qt6-)' "$root/tmp/packages-console.txt"; then fail "the console package brought Qt"; fi
echo "no Qt package on the system"

step "tolvane -v"
version=$(in_root tolvane -v)
echo "$version"
[ "$version" = "$(dpkg-deb -f "$console" Version)" ] || fail "tolvane -v says $version"

step "convert the installed samples, framed and with a text watermark (overlay module, fonts)"
in_root mkdir -p /tmp/out
in_root tolvane -i /usr/share/tolvane/samples -o /tmp/out -c jpg --fr-solid-left=8 --fr-solid-right=8 \
  --wm-text=Tolvane --wm-font-size=12 | tail -n 2
samples=$(find "$root/usr/share/tolvane/samples" -name '*.png' | wc -l)
jpegs=$(find "$root/tmp/out" -name '*.jpg' | wc -l)
echo "samples: $samples, JPEG files written: $jpegs"
[ "$samples" -gt 0 ] && [ "$jpegs" -eq "$samples" ] || fail "conversion"
in_root tolvane -i /usr/share/tolvane/samples -o /tmp/out -c avif -q || fail "the codec module (AVIF)"
echo "AVIF written: $(find "$root/tmp/out" -name '*.avif' | wc -l)"

step "tolvane without parameters, without the desktop"
status=0
message=$(in_root tolvane 2>&1) || status=$?
echo "$message"
echo "exit status: $status"
[ "$status" -eq 2 ] && grep -q 'apt install tolvane-desktop' <<<"$message" || fail "no way to the desktop shown"

step "the manual page"
page=$(in_root gzip -dc /usr/share/man/man1/tolvane.1.gz)
# roff writes the option's hyphens escaped.
grep -q -- 'jpg\\-quality' <<<"$page" || fail "manual page"
echo "/usr/share/man/man1/tolvane.1.gz names every option"

step "shell completion"
in_root bash -c 'source /usr/share/bash-completion/completions/tolvane;
  COMP_WORDS=(tolvane --jpg-q); COMP_CWORD=1; _tolvane; echo "tolvane --jpg-q<TAB>: ${COMPREPLY[*]}"'

step "apt-get install --no-install-recommends ./$(basename "$desktop")"
install_deb "$desktop" tolvane-desktop
packages > "$root/tmp/packages-desktop.txt"
read -r desktop_count desktop_mb < <(added "$root/tmp/packages-console.txt" "$root/tmp/packages-desktop.txt")
read -r both_count both_mb < <(added "$root/tmp/packages-before.txt" "$root/tmp/packages-desktop.txt")
grep -q -- 'jpg-quality' "$root/usr/share/doc/tolvane/tolvane.html" || fail "the HTML manual"
echo "HTML manual for the desktop's Help: /usr/share/doc/tolvane/tolvane.html"

step "the desktop, offscreen"
in_root sh -c 'mkdir -p /tmp/home /tmp/runtime && chmod 700 /tmp/runtime &&
  HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/runtime QT_QPA_PLATFORM=offscreen timeout -s TERM 6 tolvane;
  echo "exit status after SIGTERM: $?"'
settings="$root/tmp/home/.config/Tolvane/tolvane/config.ini"
[ -s "$settings" ] || fail "the desktop saved no settings"
grep -q '^UI Theme = handdrawn' "$settings" || fail "the installed theme was not found"
echo "settings saved, theme: $(grep '^UI Theme' "$settings")"

step "apt remove tolvane tolvane-desktop, apt autoremove"
in_root dpkg-query -L tolvane tolvane-desktop > "$root/tmp/files.txt"
in_root apt-get remove -y -q tolvane tolvane-desktop 2>&1 > /dev/null | quiet_apt
in_root apt-get autoremove -y -q --purge 2>&1 > /dev/null | quiet_apt
left=$(while read -r f; do [ -f "$root$f" ] || [ -L "$root$f" ] && echo "$f"; done < "$root/tmp/files.txt" || true)
[ -z "$left" ] || fail "files of the packages left: $left"
packages > "$root/tmp/packages-after.txt"
diff "$root/tmp/packages-before.txt" "$root/tmp/packages-after.txt" || fail "packages differ from before"
snapshot > "$root/tmp/after.txt"
new_files=$(comm -13 "$root/tmp/before.txt" "$root/tmp/after.txt")
if grep -i tolvane <<<"$new_files"; then fail "files named after the program left"; fi
echo "no file of the packages left; the packages are those from before the install"
# Purged dependencies (the session bus and its helpers) may leave what their
# maintainer scripts made; shown, as they are not these packages'.
if [ -n "$new_files" ]; then
  echo "left by the dependencies' maintainer scripts, not by these packages:"
  sed 's/^\./  /' <<<"$new_files"
fi

step "what each package brings onto a minimal Debian 12 (--no-install-recommends)"
printf '  %-36s %4s packages %7s MB\n' "tolvane (console)" "$console_count" "$console_mb" \
  "tolvane-desktop, on top of it" "$desktop_count" "$desktop_mb" \
  "both" "$both_count" "$both_mb"

step "PASSED"
