#!/usr/bin/env bash
# The installer under Wine, as a clerk's PC would take it: installs it silently
# (/S) into a Wine prefix of its own, checks the program folder, the shortcuts,
# the file type and the entry among the installed programs, runs the installed
# pelvanti-cli on the example sheet, starts the window once as a clerk does
# (it registers its file type and "open with" entries for the user), uninstalls
# silently and checks that nothing is left: no file of the program, no
# shortcut, no registry key of the machine's or the user's.
#   tools/windows/test-installer.sh BUILD_DIR
# Prints "N passed, N failed" last; exits non-zero on any failure.
set -uo pipefail

build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
installer=$build/Pelvanti-$version-setup.exe
[[ -f $installer ]] || {
    echo "no installer $installer: build the target windows_installer first" >&2
    exit 1
}

work=$(mktemp -d /tmp/pelvanti-installer-test.XXXXXX)
trap 'WINEPREFIX=$work/wine wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
# A prefix of its own, and none of the build's DLL folders on the search path:
# the installed program must bring everything it loads.
export PELVANTI_WINEPREFIX=$work/wine PELVANTI_WINE_BARE=1
export WINEPREFIX=$PELVANTI_WINEPREFIX
# A home of its own too: Wine links the user's desktop to the home folder,
# which other Wine runs on the machine share, and the desktop is checked.
export HOME=$work/home
mkdir -p "$HOME"
unset QT_PLUGIN_PATH WINEPATH
run() { "$build/wine-run.sh" "$@"; }

passed=0
failed=0
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@" >/dev/null 2>&1; then
        passed=$((passed + 1))
        echo "PASS  $what"
    else
        failed=$((failed + 1))
        echo "FAIL  $what"
    fi
}
reg_has() { run reg query "$1" ${2:+/v "$2"}; }
reg_lacks() { ! run reg query "$1"; }

run wineboot --init >/dev/null 2>&1
# Wine says Windows 7 unless told otherwise; the installer wants 10 or 11.
run winecfg -v win10 >/dev/null 2>&1
wineserver --wait
drive=$WINEPREFIX/drive_c
program_dir="$drive/Program Files/Pelvanti"
start_menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Pelvanti系统.lnk"
desktop="$drive/users/Public/Desktop/Pelvanti系统.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelvanti'
before=$work/before.txt
(cd "$drive" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -print | sort) >"$before"
# The user's classes as Wine keeps them (the values of a key, then its keys).
user_classes() { run reg query 'HKCU\Software\Classes' /s | tr -d '\r' | grep -v -e '^\s*$' -e 'Unable to find' | sort; }
user_classes >"$work/classes-before.txt"
user_desktop=$(WINEPREFIX=$WINEPREFIX winepath -u "$(run cmd /c echo %USERPROFILE% | tr -d '\r')\\Desktop" 2>/dev/null)

echo "installing $(basename "$installer") ($(du -h "$installer" | cut -f1))"
check "silent install exits 0" run "$installer" /S
wineserver --wait
check "program folder has pelvanti.exe" test -f "$program_dir/pelvanti.exe"
check "program folder has pelvanti-cli.exe" test -f "$program_dir/pelvanti-cli.exe"
check "program folder has the windows platform plugin" test -f "$program_dir/plugins/platforms/qwindows.dll"
check "Start menu entry Pelvanti系统" test -f "$start_menu"
check "desktop shortcut Pelvanti系统" test -f "$desktop"
check "listed among the installed programs" reg_has "$uninstall_key" DisplayName
check "uninstaller is registered" reg_has "$uninstall_key" UninstallString
check ".vrdq is a Pelvanti statistics file" reg_has 'HKLM\Software\Classes\.vrdq'
check ".vrdq opens in pelvanti.exe" reg_has 'HKLM\Software\Classes\movrelanfile\shell\qor\command'
check ".vrdq has the shell's default verb open" reg_has 'HKLM\Software\Classes\movrelanfile\shell\open\command'

# The installed command-line program on the example sheet, with nothing but
# its own folder to load from.
out=$work/out
mkdir -p "$out"
cli='C:\Program Files\Pelvanti\pelvanti-cli.exe'
sheet=$(run "$cli" template "Z:${out//\//\\}" 2>"$work/template.err" | tr -d '\r')
check "installed pelvanti-cli writes the example sheet" test -n "$sheet"
if [[ -n $sheet ]]; then
    run "$cli" run "$sheet" --data-dir "Z:${out//\//\\}\\data" --period sheet >"$work/run.out" 2>&1
    status=$?
    check "installed pelvanti-cli runs the example month" test $status -eq 0
    check "the run writes its record files" test -n "$(find "$out/data" -name '*出勤统计.dll' -print -quit)"
    tail -n 5 "$work/run.out"
fi

# The window once, as the clerk starts it after installing (offscreen: CI has
# no display), until its first settings load has written the data folder.
qt_prefix=$(sed -n 's/^PELVANTI_WINDOWS_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
QT_QPA_PLATFORM=offscreen QT_QPA_PLATFORM_PLUGIN_PATH="Z:${qt_prefix//\//\\}\\plugins\\platforms" \
    run 'C:\Program Files\Pelvanti\pelvanti.exe' >"$work/window.out" 2>&1 &
window=$!
for _ in $(seq 120); do
    [[ -n $(find "$drive/users" -name 'fasz.dll' -print -quit 2>/dev/null) ]] && break
    sleep 1
done
check "the window starts and loads its settings" test -n "$(find "$drive/users" -name 'fasz.dll' -print -quit)"
check "the window registers .vrdq for the clerk" reg_has 'HKCU\Software\Classes\movrelanfile\shell\open\command'
check "the window lists itself for spreadsheets" reg_has 'HKCU\Software\Classes\pelvanti.tremvox'
check "one desktop icon: the window adds none beside the installer's" \
    test -n "$user_desktop" -a ! -e "$user_desktop/Pelvanti系统.lnk"
run taskkill /f /im pelvanti.exe >/dev/null 2>&1
wait "$window" 2>/dev/null
wineserver --wait

check "silent uninstall exits 0" run "$program_dir/uninstall.exe" /S
# The uninstaller copies itself away and goes on from there: wait for it.
wineserver --wait
sleep 1
check "program folder removed" test ! -e "$program_dir"
check "Start menu entry removed" test ! -e "$start_menu"
check "desktop shortcut removed" test ! -e "$desktop"
check "no longer listed among the installed programs" reg_lacks "$uninstall_key"
check ".vrdq association removed" reg_lacks 'HKLM\Software\Classes\.vrdq'
check "file type removed" reg_lacks 'HKLM\Software\Classes\movrelanfile'
user_classes >"$work/classes-after.txt"
check "no key or value left among the user's classes" diff "$work/classes-before.txt" "$work/classes-after.txt"
diff "$work/classes-before.txt" "$work/classes-after.txt" | sed -n 's/^> /left behind: /p; s/^< /removed: /p' | head -n 20
after=$work/after.txt
# The clerk's data folder, which the window made, stays by design.
(cd "$drive" && find . -path ./windows -prune -o -path './users/*/Temp' -prune \
    -o -path './users/*/AppData/Roaming/pelvanti' -prune -o -print | sort) >"$after"
left=$(comm -13 "$before" "$after")
check "no file or folder left behind" test -z "$left"
[[ -n $left ]] && printf 'left behind: %s\n' $left

echo "installer: $passed passed, $failed failed"
((failed == 0))
