#!/usr/bin/env bash
# The README's picture of the Windows build: pelvanti.exe under Wine with Qt's
# real Windows platform plugin (not offscreen), on an Xvfb display with
# openbox, the window alone taken with ImageMagick's import.
#   tools/windows/take-wine-screenshot.sh [BUILD_DIR] [OUT_FILE]
#                                         (defaults: build-win, docs/windows_wine.png)
set -euo pipefail

cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build-win}")
out=$(realpath -m "${2:-docs/windows_wine.png}")
app=$build/src/app/pelvanti.exe
[[ -f $app ]] || {
    echo "build first: $app is missing" >&2
    exit 1
}
for tool in Xvfb:xvfb openbox:openbox import:imagemagick xdotool:xdotool; do
    command -v "${tool%%:*}" >/dev/null || {
        echo "missing: ${tool##*:}" >&2
        exit 1
    }
done

display=120
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do
    display=$((display + 1))
done
export DISPLAY=:$display
work=$(mktemp -d)
export PELVANTI_WINEPREFIX=$work/wine # a prefix of its own: the program registers itself at start
pids=()
cleanup() {
    WINEPREFIX=$PELVANTI_WINEPREFIX wineserver -k 2>/dev/null || true
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
openbox >/dev/null 2>&1 &
pids+=($!)
"$build/wine-run.sh" wineboot --init >/dev/null 2>&1 || true
# Wine draws the title bar itself, with faces that have no Chinese; Windows
# falls back to one that has. The host's CJK face stands in for them here.
for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI"; do
    "$build/wine-run.sh" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
        /d 'Noto Sans CJK SC' /f >/dev/null 2>&1 || true
done
WINEPREFIX=$PELVANTI_WINEPREFIX wineserver --wait

unset QT_QPA_PLATFORM
"$build/wine-run.sh" "$app" --data-dir "Z:${work//\//\\}\\data" >/dev/null 2>&1 &
pids+=($!)
window=""
for _ in $(seq 120); do
    window=$(xdotool search --onlyvisible --name 'Pelvanti' 2>/dev/null | head -1 || true)
    [[ -n $window ]] && break
    sleep 1
done
[[ -n $window ]] || {
    echo "the window did not appear" >&2
    exit 1
}
# The settings are loaded a few seconds after start.
sleep 15
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "wrote $out"
