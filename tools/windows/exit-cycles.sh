#!/usr/bin/env bash
# Export and close, as a clerk does it, over and over: pelvanti.exe of the
# Windows build under Wine with its real windows (Qt's Windows platform
# plugin on an Xvfb display with openbox, driven by xdotool), a Chinese Wine
# prefix (code page 936). Each cycle starts the program on a check-in sheet,
# leaves the settings page (which imports it), exports through the real
# folder chooser, the department selection window and the "导出考勤表成功！"
# box, lets the shell open the export folder in Wine's file manager, then
# closes the window and confirms. The program must be gone within
# EXIT_WAIT seconds (default 20) of that; one still there is counted, its
# threads written to OUT/left-N.txt (Linux tasks, gdb's stacks, winedbg's
# thread list) and it is killed.
#
#   tools/windows/exit-cycles.sh [BUILD_DIR] [CYCLES]   (defaults: build-win, 10)
#
# CLOSE_AT chooses when the window is closed: "done" (default: after the
# success box, with the file manager opening), "explorer" (as soon as the
# file manager's window shows), "export" (while the export is still writing;
# the program refuses then, so the close is repeated until it takes).
# OUT (default a new folder under /tmp) keeps the logs; WINEDEBUG is passed on.
# Wine runs with LANG=zh_CN.UTF-8, which gives its programs code page 936
# (GetACP) and needs that locale (localedef -i zh_CN -f UTF-8 zh_CN.UTF-8);
# the Wine prefix is WINE_PREFIX (default /tmp/pelvanti-exit-wine).
set -euo pipefail

cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build-win}")
cycles=${2:-10}
close_at=${CLOSE_AT:-done}
exit_wait=${EXIT_WAIT:-20}
app=$build/src/app/pelvanti.exe
cli=$build/src/cli/pelvanti-cli.exe
for f in "$app" "$cli" "$build/wine-run.sh"; do
    [[ -f $f ]] || {
        echo "build first: $f is missing" >&2
        exit 1
    }
done
for tool in Xvfb:xvfb openbox:openbox xdotool:xdotool wmctrl:wmctrl gdb:gdb; do
    command -v "${tool%%:*}" >/dev/null || {
        echo "missing: ${tool##*:}" >&2
        exit 1
    }
done

out=${OUT:-$(mktemp -d /tmp/pelvanti-exit-cycles.XXXXXX)}
mkdir -p "$out"
export LANG=zh_CN.UTF-8
export PELVANTI_WINEPREFIX=${WINE_PREFIX:-/tmp/pelvanti-exit-wine}
export WINEPREFIX=$PELVANTI_WINEPREFIX
unset QT_QPA_PLATFORM
winpath() { printf 'Z:%s' "${1//\//\\}"; }

display=70
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do
    display=$((display + 1))
done
export DISPLAY=:$display
pids=()
cleanup() {
    wineserver -k 2>/dev/null || true
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
}
trap cleanup EXIT
Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
openbox >/dev/null 2>&1 &
pids+=($!)

if [[ ! -f $WINEPREFIX/system.reg ]]; then
    "$build/wine-run.sh" wineboot --init >/dev/null 2>&1 || true
    # Wine draws the title bars with faces that have no Chinese.
    for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI"; do
        "$build/wine-run.sh" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
            /d 'Noto Sans CJK SC' /f >/dev/null 2>&1 || true
    done
fi

# The month: the template sheet (November 2026), the data folder's settings
# for that month written by a first start whose settings page is filled in.
sheets=$out/sheets
data=$out/data
export_to=$out/export
mkdir -p "$sheets" "$export_to"
"$build/wine-run.sh" "$cli" template "$(winpath "$sheets")" >/dev/null
sheet=$(find "$sheets" -name '*.xls' | head -n1)

log() { printf '[%s] %s\n' "$(date -u +%H:%M:%S)" "$*" | tee -a "$out/cycles.log"; }
# window NAME [SECONDS]: the id of a visible window of exactly that title (0: look once)
window() {
    local name=$1 wait=${2:-60} i id
    for ((i = 0; i <= wait * 4; i++)); do
        id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | tail -n1 || true)
        [[ -n $id ]] && {
            echo "$id"
            return 0
        }
        sleep 0.25
    done
    return 1
}
# answer NAME: presses Enter in the box of that title (its default button)
answer() {
    local id
    id=$(window "$1" "${2:-60}") || {
        log "no box \"$1\" (the screen: $out/no-box-$SECONDS.png)"
        import -window root "$out/no-box-$SECONDS.png" 2>/dev/null || true
        return 1
    }
    # Another program's window (the file manager starting) may take the
    # focus in between: pressed again until the box is gone.
    local try
    for ((try = 0; try < 20; try++)); do
        xdotool windowactivate --sync "$id" 2>/dev/null || true
        sleep 0.3
        xdotool key Return
        sleep 0.5
        xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -qx "$id" || return 0
    done
    log "the box \"$1\" stays"
}
click() { # click WINDOW X Y (inside the window)
    xdotool mousemove --window "$1" "$2" "$3" sleep 0.1 click 1
}
set_field() { # set_field WINDOW X Y TEXT
    xdotool mousemove --window "$1" "$2" "$3" click --repeat 3 1
    sleep 0.2
    xdotool key ctrl+a type "$4"
}
# The program's own process (not wine-run.sh, whose command line names it too)
running() { pgrep -f "^[^ ]*pelvanti\.exe --data-dir $(winpath "$data" | sed 's/\\/\\\\/g')" || true; }
main_title='Pelvanti系统v3.6'

start_program() {
    WINEDEBUG=${WINEDEBUG:--all} "$build/wine-run.sh" "$app" --data-dir "$(winpath "$data")" \
        "$(winpath "$sheet")" >"$out/program-$1.log" 2>&1 &
    window "$main_title" 60
}

# First start: the month's period and weekends on the settings page.
if [[ ! -f $data/fasz.dll ]]; then
    w=$(start_program 0)
    sleep 8
    box=$(window '设置错误' 5) && xdotool windowactivate --sync "$box" key Return
    click "$w" 165 102 # 时间及节日设置
    sleep 1
    set_field "$w" 512 486 11
    set_field "$w" 560 486 01
    set_field "$w" 512 517 11
    set_field "$w" 560 517 30
    set_field "$w" 700 486 11
    click "$w" 841 549 # 按月份填入周末
    box=$(window '注意' 5) && xdotool windowactivate --sync "$box" key Return # replaces the weekends there
    sleep 1
    click "$w" 103 67 # 考勤设置: leaves the settings page, which imports the sheet
    answer '提示' 30 || true
    answer '成功' 60
    sleep 0.5
    wmctrl -i -c "$w"
    answer '关闭软件' 10 || true
    for ((i = 0; i < 40 && $(running | wc -l) > 0; i++)); do sleep 0.5; done
fi

left=0
for ((cycle = 1; cycle <= cycles; cycle++)); do
    rm -rf "${export_to:?}"/*
    w=$(start_program "$cycle") || {
        log "cycle $cycle: no window"
        exit 1
    }
    sleep 8 # the settings load
    click "$w" 103 67 # 考勤设置: leaves the settings page, which imports the sheet
    answer '提示' 30 || true
    answer '成功' 60
    sleep 0.5
    click "$w" 504 67 # 导出考勤表
    chooser=$(window '选择文件夹' 30)
    sleep 1
    xdotool windowactivate --sync "$chooser" 2>/dev/null || true
    xdotool type --delay 20 "$(winpath "$export_to")"
    xdotool key Return
    departments=$(window 'Pelvanti系统 v3.6' 30)
    sleep 0.5
    # From the list: Tab to 全选, tick it, Tab to 确定, press it.
    xdotool windowactivate --sync "$departments" 2>/dev/null || true
    xdotool key --delay 150 Tab space Tab space
    closing() {
        xdotool windowactivate --sync "$w" 2>/dev/null || true
        wmctrl -i -c "$w"
    }
    case $close_at in
    export)
        # The close is refused while the export runs: repeated until it is asked.
        for ((i = 0; i < 200; i++)); do
            closing
            window '关闭软件' 0 >/dev/null && break
            box=$(window '成功' 0) && xdotool windowactivate --sync "$box" key Return
        done
        ;;
    explorer)
        answer '成功' 120
        window '2026年11月考勤统计' 60 >/dev/null || log "cycle $cycle: no file manager"
        closing
        ;;
    *)
        answer '成功' 120
        sleep 1
        closing
        ;;
    esac
    answer '关闭软件' 30
    closed=$(date +%s.%N)
    for ((i = 0; i < exit_wait * 4 && $(running | wc -l) > 0; i++)); do sleep 0.25; done
    pid=$(running | head -n1)
    if [[ -n $pid ]]; then
        left=$((left + 1))
        report=$out/left-$cycle.txt
        log "cycle $cycle: pelvanti.exe (pid $pid) still running $exit_wait s after the close"
        import -window root "$out/left-$cycle.png" 2>/dev/null || true
        {
            echo "== tasks"
            for t in /proc/"$pid"/task/*; do echo "$(basename "$t") $(cat "$t"/comm) $(cat "$t"/wchan)"; done
            echo "== gdb"
            timeout 60 gdb -p "$pid" -batch -ex 'thread apply all bt 20' 2>&1 | grep -v '^\[New' || true
            echo "== the Windows stack of the main thread (tools/windows/pe-stack.sh)"
            tools/windows/pe-stack.sh "$pid" 2>&1 || true
            echo "== winedbg"
            printf 'info process\ninfo thread\nquit\n' | timeout 60 winedbg 2>&1 || true
        } >"$report"
        kill "$pid" 2>/dev/null || true
        sleep 1
    else
        log "cycle $cycle: ended $(printf '%.1f' "$(echo "$(date +%s.%N) - $closed" | bc)") s after the close"
    fi
    # The file manager windows the exports opened.
    for id in $(xdotool search --name '^2026年11月考勤统计$' 2>/dev/null || true); do wmctrl -i -c "$id" || true; done
    [[ -d $data/2026年11月考勤统计 ]] && log "cycle $cycle: the run folder is still there"
done
log "$left of $cycles cycles left pelvanti.exe running (logs in $out)"
((left == 0))
