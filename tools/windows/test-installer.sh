#!/usr/bin/env bash
# The installer under Wine, as a clerk's PC would take it: installs it silently
# (/S) into a Wine prefix of its own, checks the program folder, the shortcuts,
# the file type and the entry among the installed programs, runs the installed
# pelvanti-cli on the example sheet, uninstalls silently and checks that
# nothing is left: no file of the program, no shortcut, no registry key.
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
after=$work/after.txt
(cd "$drive" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -print | sort) >"$after"
left=$(comm -13 "$before" "$after")
check "no file or folder left behind" test -z "$left"
[[ -n $left ]] && printf 'left behind: %s\n' $left

echo "installer: $passed passed, $failed failed"
((failed == 0))
