#!/usr/bin/env bash
# Retakes the README's screenshots in docs/ from the real desktop program under
# Xvfb, driven with xdotool the way a clerk clicks through it:
#   settings_format.png, settings_times.png, settings_pay.png   the settings page's three tabs
#   import_dialog.png                                          Qt's file dialog of "导入签到表", in Chinese
#   grid_after_import.png                                      the grid after importing the example sheet
#   calendar_view.png                                          the month calendar ("月历") with a clicked day
#   exceptions_view.png                                        the month's exceptions ("异常") with a clicked row
#   roster_view.png                                            the roster ("人员名单") kept in the data folder
# The program runs with the C.UTF-8 locale of a fresh machine: what is Chinese
# in the pictures is Chinese whatever the machine's language.
#
#   tools/take_screenshots.sh [BUILD_DIR] [OUT_DIR]     (defaults: build, docs)
#
# Needs xvfb, openbox, xdotool and imagemagick besides what the quick start
# installs; missing ones are installed when run as root. Look at every picture
# before committing it: a box the program showed on the way is kept as
# unexpected_N.png in OUT_DIR.
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs}
app=$build/src/app/pelvanti
cli=$build/src/cli/pelvanti-cli
if [[ ! -x $app || ! -x $cli ]]; then
    echo "build first: $app and $cli are missing" >&2
    exit 1
fi
mkdir -p "$out"

missing=()
for tool in Xvfb:xvfb openbox:openbox xdotool:xdotool import:imagemagick; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool##*:}")
done
if ((${#missing[@]})); then
    if [[ $(id -u) -ne 0 ]]; then
        echo "missing packages: ${missing[*]}" >&2
        exit 1
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do
    display=$((display + 1))
done
export DISPLAY=:$display
work=$(mktemp -d)
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$DISPLAY" -screen 0 1400x875x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# The example sheet (November 2026) alone in its folder, and a data folder
# whose scheme has November's period and weekends, as a clerk sets them.
# The program registers itself for the user at every start: a home of its own
# keeps that out of the real one.
home=$work/home/clerk
mkdir -p "$home/签到表"
sheet=$("$cli" template "$home/签到表")
"$cli" run "$sheet" --data-dir "$work/data" --format tsv >/dev/null 2>&1 || true
scheme=$(find "$work/data" -maxdepth 1 -name '????????????????????????????????.dll' | head -1)
fields=$(head -c 187 "$scheme")
fields=${fields:0:138}11011130${fields:146} # 签月1 签日1 签月2 签日2
lists=$(tail -c +188 "$scheme")             # "jr:" holidays "zm:" weekends "tx:" … "tx1:" …
holidays=${lists#jr:}
holidays=${holidays%%zm:*}
weekends=$'11-01,11-07,\r\n11-08,11-14,\r\n11-15,11-21,\r\n11-22,11-28,\r\n11-29,'
printf '%s' "${fields}jr:${holidays}zm:${weekends}tx:${lists#*tx:}" >"$scheme"

# Started in the sheet's folder, where Qt's file dialog opens.
app=$(realpath "$app")
(cd "$home/签到表" && unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME && HOME=$home LANG=C.UTF-8 LC_ALL='' LANGUAGE='' exec "$app" --data-dir "$work/data" >/dev/null 2>&1) &
pids+=($!)

main=""
for _ in $(seq 50); do
    main=$(xdotool search --onlyvisible --name 'Pelvanti.*v3' 2>/dev/null | head -1 || true)
    [[ -n $main ]] && break
    sleep 0.2
done
if [[ -z $main ]]; then
    echo "the window did not appear" >&2
    exit 1
fi

boxes=0
# Presses Enter on the box standing over the window ($1: what it should say,
# or "unexpected", whose picture is kept).
dismiss() {
    sleep 0.8
    local active
    active=$(xdotool getactivewindow)
    if [[ $active == "$main" ]]; then
        echo "no box where one was expected: $1" >&2
        return
    fi
    if [[ $1 == unexpected ]]; then
        boxes=$((boxes + 1))
        import -frame -window "$active" "$out/unexpected_$boxes.png"
        echo "a box: $(xdotool getwindowname "$active") (kept as $out/unexpected_$boxes.png)" >&2
    fi
    xdotool key Return # to the focused box (events sent to a window are ignored)
    sleep 0.5
}
# Any further box the program shows.
dismiss_others() {
    sleep 0.5
    while [[ $(xdotool getactivewindow) != "$main" ]]; do
        dismiss unexpected
    done
}
click() { # x y in the window's own coordinates
    xdotool mousemove --window "$main" "$1" "$2" click 1
    sleep 0.8
}

# The settings are loaded 6 s after start; the settings page stays up.
sleep 12
dismiss_others
sleep 1
click 55 76
import -window "$main" "$out/settings_format.png"
click 161 76
import -window "$main" "$out/settings_times.png"
click 269 76
import -window "$main" "$out/settings_pay.png"

# "考勤设置" leaves the settings page: the grid, maximised, and the zoom hint.
click 100 42
dismiss "Ctrl键+鼠标滚轮 可调节表格显示大小。"
dismiss_others
sleep 1

# "导入签到表": Qt's file dialog, with the sheet chosen in it.
click 300 42
sleep 1
dialog=$(xdotool getactivewindow)
xdotool mousemove --window "$dialog" 170 72 click 1
sleep 0.8
import -frame -window "$dialog" "$out/import_dialog.png"
xdotool key Return
sleep 4
dismiss "签到数据导入成功！"
dismiss_others
xdotool mousemove 700 870 # the pointer off the table
sleep 1
import -window root "$out/grid_after_import.png"

# "月历" at the end of the status line, then the first person's 5th of November
# (late in the afternoon) in the details pop-up.
read -r width height < <(xdotool getwindowgeometry --shell "$main" | awk -F= '/WIDTH/{w=$2} /HEIGHT/{h=$2} END{print w, h}')
click $((width - 45)) $((height - 16))
sleep 1
click 298 150
xdotool mousemove 700 870
sleep 1
import -window root "$out/calendar_view.png"

# "异常" just left of "月历": the open exceptions of the month. The sixth row
# (李芳's absent 18th) is settled with "请假" (事假): the sheet runs again and
# the approval shows in the table below; then the first late arrival with its
# photos in the details pop-up.
click $((width - 130)) $((height - 16))
sleep 1
click 300 248
click 1194 79
sleep 2
dismiss_others
click 300 128
xdotool mousemove 700 870
sleep 1
import -window root "$out/exceptions_view.png"

# "人员名单" left of "异常": the roster the clerk imported (kept in the data
# folder by the command-line tool here; the view reads it when shown).
printf '%s\r\n' '工号,姓名,部门,入职日期,离职日期' '0001,李芳,生产部,2026-11-16,' '0002,王建国,生产部,2019-04-01,2026-11-10' \
    '0003,赵敏,生产部,2021-08-15,' '0004,陈晓东,生产部,2022-02-01,' '0005,周新,生产部,2026-11-20,' \
    '0101,刘洋,销售部,2020-06-01,' '0102,孙丽华,销售部,2023-09-01,' '0201,钱多,财务部,2018-03-01,' >"$work/花名册.csv"
"$cli" roster import "$work/花名册.csv" --data-dir "$work/data" >/dev/null
click $((width - 225)) $((height - 16))
sleep 1
click 300 128
xdotool mousemove 700 870
sleep 1
import -window root "$out/roster_view.png"
echo "screenshots written to $out"
