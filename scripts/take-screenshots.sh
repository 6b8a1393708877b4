#!/usr/bin/env bash
# Screenshots of the desktop windows under Xvfb with a window manager, to look
# at the layouts with the desktop's own settings: the font at 9, 11 and 14
# points, a dark palette (the "darker" colour scheme) and a scale of 2. The
# desktop settings come through qt6ct, as on a user's desktop. Not part of the
# test run.
#
#   scripts/take-screenshots.sh [build folder] [output folder]
#
# Writes one folder of pictures per setting (9pt, 11pt, 14pt, dark, scale2),
# and one per language shown in docs/ (de, zh_CN).
set -euo pipefail

build=${1:-build}
out=${2:-$build/screenshots}

missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v openbox >/dev/null || missing+=(openbox)
[ -d /usr/share/qt6ct/colors ] || missing+=(qt6ct)
command -v convert >/dev/null || missing+=(imagemagick)
# The Chinese screenshots need a font with its characters.
fc-list :lang=zh | grep -q . || missing+=(fonts-wqy-microhei)
if ((${#missing[@]})); then
    if [ "$(id -u)" = 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
    else
        echo "take-screenshots: install ${missing[*]} first" >&2
        exit 1
    fi
fi

cmake --build "$build" --target tolvane_take_screenshots
work=$(mktemp -d)
server=""
manager=""
cleanup() {
    [ -n "$manager" ] && kill "$manager" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

samples="$work/Pictures/Holiday"
mkdir -p "$samples"
names=(beach-morning forest-path harbour-lights mountain-lake old-town snow-field)
for i in "${!names[@]}"; do
    convert -size 96x64 "plasma:fractal" -seed "$i" "$samples/${names[$i]}.png"
done

# shoot NAME POINTS COLOUR-SCHEME SCALE [LOCALE]
shoot() {
    local name=$1 points=$2 scheme=$3 scale=$4 locale=${5:-C.UTF-8}
    local config="$work/config-$name"
    mkdir -p "$config/qt6ct" "$out/$name"
    {
        echo "[Appearance]"
        echo "style=Fusion"
        echo "standard_dialogs=default"
        if [ "$scheme" = light ]; then
            echo "custom_palette=false"
        else
            echo "custom_palette=true"
            echo "color_scheme_path=/usr/share/qt6ct/colors/$scheme.conf"
        fi
        echo
        echo "[Fonts]"
        echo "general=\"DejaVu Sans,$points,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\""
        echo "fixed=\"DejaVu Sans Mono,$points,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\""
    } >"$config/qt6ct/qt6ct.conf"

    rm -f "$work/display"
    Xvfb -displayfd 5 -screen 0 1600x1200x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
    server=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    local display=":$(head -n1 "$work/display")"
    DISPLAY=$display openbox >/dev/null 2>&1 &
    manager=$!
    sleep 1
    DISPLAY=$display XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$work/data" LANGUAGE= LC_ALL= LANG="$locale" QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=qt6ct \
        QT_SCALE_FACTOR="$scale" "$build/tolvane_take_screenshots" "$out/$name" "$samples"/*.png
    kill "$manager" "$server"
    wait "$manager" "$server" 2>/dev/null || true
    manager=""
    server=""
    echo "take-screenshots: $out/$name"
}

shoot 9pt 9 light 1
shoot 11pt 11 light 1
shoot 14pt 14 light 1
shoot dark 11 darker 1
shoot scale2 9 light 2
shoot de 9 light 1 de_DE.UTF-8
shoot zh_CN 9 light 1 zh_CN.UTF-8
