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

# The licence texts of everything shipped beside our own programs: the
# prefix's libraries (collected when the prefix was built), the MinGW run time
# (libstdc++, libgcc, winpthreads), zlib and Qt's translations, each as its
# Debian package states it; an index says which file is which.
licences=$stage/licenses
[[ -d $prefix/share/licenses ]] || {
    echo "$prefix/share/licenses is missing: rerun tools/windows/build-prefix.sh" >&2
    exit 1
}
cp -r "$prefix/share/licenses" "$licences"
for package in gcc-mingw-w64-base mingw-w64-common libz-mingw-w64 qt6-translations-l10n; do
    mkdir -p "$licences/$package"
    cp "/usr/share/doc/$package/copyright" "$licences/$package/copyright"
done
shipped() { (cd "$stage" && find . -maxdepth 1 -iname "$1" -printf '%f\n' | sort | tr '\n' ' '); }
cat >"$licences/README.txt" <<INDEX
Pelvanti $version 随附的第三方组件及其许可证 / Third-party components shipped with Pelvanti and their licences

qt6-base/               Qt 6.4.2 (Debian qt6-base 6.4.2+dfsg-10), LGPL-3 (GPL-2/GPL-3 texts beside it):
                        $(shipped 'Qt6*.dll')plugins\\*
expat/                  Expat 2.5.0, MIT: $(shipped 'libexpat*.dll')
libzip/                 libzip 1.7.3, BSD-3-Clause: $(shipped 'libzip*.dll')
libxlsxwriter/          libxlsxwriter 1.1.4, BSD-2-Clause (bundled minizip: zlib; tmpfileplus: MPL-2.0):
                        $(shipped 'libxlsxwriter*.dll')
libical3/               libical 3.0.16, LGPL-2.1 or MPL-2.0: $(shipped 'libical*.dll')
libolecf/               libolecf 20181231, LGPL-3+: $(shipped 'libolecf*.dll')
gcc-mingw-w64-base/     GCC 12 run time, GPL-3 with the GCC Runtime Library Exception:
                        $(shipped 'libstdc++*.dll')$(shipped 'libgcc*.dll')
mingw-w64-common/       MinGW-w64 winpthreads, MIT and BSD: $(shipped 'libwinpthread*.dll')
libz-mingw-w64/         zlib, Zlib licence: $(shipped 'zlib*.dll')
qt6-translations-l10n/  Qt's Chinese translations, LGPL-3: translations\\*.qm

Their sources are Debian 12's source packages of these names and versions (apt-get source NAME);
tools/windows/build-prefix.sh in Pelvanti's sources builds them.
INDEX
sed -i 's/$/\r/' "$licences/README.txt"

# The uninstaller removes exactly the files it installed, then the folders
# left empty (never a folder the clerk chose with other files in it).
filelist=$build/stage/uninstall-files.nsh
{
    (cd "$stage" && find . -type f | sort) | sed 's|^\./||; s|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|'
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | sed 's|^\./||; s|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|'
} >"$filelist"

installer=$build/Pelvanti-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$installer" \
    -DFILELIST="$filelist" -DSHELL_NAMES="$build/shell_names.nsh" -DICON="$here/../../src/app/resources/pelvanti.ico" "$here/pelvanti.nsi"

portable=$build/Pelvanti-$version-portable.zip
rm -f "$portable"
(cd "$build/stage" && zip -q -r -9 "$portable" Pelvanti)

printf 'installer: %s (%s)\nportable:  %s (%s)\n' "$installer" "$(du -h "$installer" | cut -f1)" \
    "$portable" "$(du -h "$portable" | cut -f1)"
