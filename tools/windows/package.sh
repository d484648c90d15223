#!/usr/bin/env bash
# Packs a Windows build: lays out the program folder (both programs, the DLLs
# they load, Qt's plugins and Chinese translations), then builds the installer
# Pelvanti-<version>-setup.exe with NSIS and the portable
# Pelvanti-<version>-portable.zip, both into the build folder.
#   tools/windows/package.sh BUILD_DIR
# The Windows prefix is read from the build's CMake cache.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
cache=$build/CMakeCache.txt
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
prefix=$(cache_value PELVANTI_WINDOWS_PREFIX)
version=$(cache_value CMAKE_PROJECT_VERSION)
[[ -n $prefix && -n $version ]] || {
    echo "$build is no Windows build (no PELVANTI_WINDOWS_PREFIX in its cache)" >&2
    exit 1
}
objdump=x86_64-w64-mingw32-objdump
search_dirs=("$prefix/bin" /usr/x86_64-w64-mingw32/bin /usr/x86_64-w64-mingw32/lib
    /usr/lib/gcc/x86_64-w64-mingw32/12-posix)

stage=$build/stage/Pelvanti
rm -rf "$build/stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null

# Qt's plugins the programs load: the window system, the native look, the
# picture formats of photos and TLS for photos fetched over https.
for plugin in platforms/qwindows styles/qwindowsvistastyle imageformats/qgif imageformats/qico \
    imageformats/qjpeg tls/qschannelbackend tls/qcertonlybackend; do
    mkdir -p "$stage/plugins/$(dirname "$plugin")"
    cp "$prefix/plugins/$plugin.dll" "$stage/plugins/$plugin.dll"
done
# Qt's own texts (dialog buttons, the print dialog) in Chinese.
mkdir -p "$stage/translations"
for qm in qtbase_zh_CN.qm qt_zh_CN.qm; do
    [[ -f /usr/share/qt6/translations/$qm ]] && cp "/usr/share/qt6/translations/$qm" "$stage/translations/"
done
printf '[Paths]\nPrefix = .\nPlugins = plugins\nTranslations = translations\n' >"$stage/qt.conf"

# Every DLL a program, plugin or DLL of the folder imports, found in the
# prefix or the MinGW run time (Windows' own DLLs are found in none of them).
declare -A seen=()
queue=()
while IFS= read -r -d '' f; do queue+=("$f"); done < <(find "$stage" -iname '*.exe' -print0 -o -iname '*.dll' -print0)
while ((${#queue[@]})); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r dll; do
        key=${dll,,}
        [[ -n ${seen[$key]:-} ]] && continue
        seen[$key]=1
        for dir in "${search_dirs[@]}"; do
            if [[ -f $dir/$dll ]]; then
                if [[ ! -f $stage/$dll ]]; then
                    cp "$dir/$dll" "$stage/$dll"
                    # The MinGW run time comes unstripped.
                    x86_64-w64-mingw32-strip --strip-unneeded "$stage/$dll" 2>/dev/null || true
                    queue+=("$stage/$dll")
                fi
                break
            fi
        done
    done < <("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# The uninstaller removes exactly the files it installed, then the folders
# left empty (never a folder the clerk chose with other files in it).
filelist=$build/stage/uninstall-files.nsh
{
    (cd "$stage" && find . -type f | sort) | sed 's|^\./||; s|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|'
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | sed 's|^\./||; s|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|'
} >"$filelist"

installer=$build/Pelvanti-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$installer" \
    -DFILELIST="$filelist" -DICON="$here/../../src/app/resources/pelvanti.ico" "$here/pelvanti.nsi"

portable=$build/Pelvanti-$version-portable.zip
rm -f "$portable"
(cd "$build/stage" && zip -q -r -9 "$portable" Pelvanti)

printf 'installer: %s (%s)\nportable:  %s (%s)\n' "$installer" "$(du -h "$installer" | cut -f1)" \
    "$portable" "$(du -h "$portable" | cut -f1)"
