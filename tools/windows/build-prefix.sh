#!/usr/bin/env bash
# Builds the Windows prefix the program cross-compiles against: Qt 6.4.2
# (qtbase) and the libraries the program links (expat, libzip, libxlsxwriter,
# libical, libolecf), all for x86_64-w64-mingw32 from Debian 12's source
# packages, with Debian's MinGW-w64 compilers and Debian's own Qt as the host Qt.
#
#   tools/windows/build-prefix.sh [PREFIX]        (default /opt/pelvanti-mingw64)
#
# Qt alone takes about an hour on two cores. A prebuilt Qt made by the same
# recipe is unpacked instead when PELVANTI_QT_TARBALL (default
# ../shared/windows/qt6.4.2-mingw64-posix.tar.xz beside the work tree) is there
# and its checksum matches; PELVANTI_QT_FROM_SOURCE=1 builds it all the same.
# The whole prefix made by this recipe, PELVANTI_PREFIX_TARBALL (default
# ../shared/windows/pelvanti-mingw64-prefix.tar.xz), is unpacked instead of
# any build when its checksum matches and the prefix is /opt/pelvanti-mingw64.
# With PELVANTI_PREFIX_UNPACK_ONLY=1 nothing is built: exit code 3 says that
# the prefix is neither complete nor to be unpacked.
# Sources and build trees go to PELVANTI_PREFIX_WORK (default
# /var/tmp/pelvanti-mingw64-build). A prefix that is complete (its READY file
# names this recipe) is left as it is. Run as root, the Debian packages the
# build needs are installed first (and a deb-src line for bookworm added).
# Every step says how long it took; the times also go to PREFIX/READY.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
project=$(cd "$here/../.." && pwd)
prefix=${1:-${PELVANTI_WINDOWS_PREFIX:-/opt/pelvanti-mingw64}}
work=${PELVANTI_PREFIX_WORK:-/var/tmp/pelvanti-mingw64-build}
qt_tarball=${PELVANTI_QT_TARBALL:-$project/../shared/windows/qt6.4.2-mingw64-posix.tar.xz}
qt_sha256=7c4d22cee5c8d3ef3d6bab5f0d47a394f1856305ada13b918c4a9b6c09624b7c
toolchain=$project/cmake/toolchain-mingw64.cmake
jobs=${PELVANTI_JOBS:-$(nproc)}
# Names the recipe: a prefix made by another one is built anew.
recipe="pelvanti-mingw64 recipe 2: qtbase 6.4.2+dfsg-10, expat, libzip, libxlsxwriter, libical, libolecf, licences"
host=x86_64-w64-mingw32

log() { printf '[build-prefix %s] %s\n' "$(date -u +%H:%M:%S)" "$*"; }
declare -a times=()
timed() { # timed NAME COMMAND...: runs a step once; a rerun skips the steps done
    local name=$1 start=$SECONDS
    shift
    local stamp=$prefix/.built-${name// /-}
    if [[ -f $stamp ]]; then
        local earlier
        earlier=$(cat "$stamp")
        times+=("$name: $((earlier / 60)) min $((earlier % 60)) s (an earlier run)")
        log "$name: already in the prefix"
        return
    fi
    log "$name ..."
    "$@"
    local took=$((SECONDS - start))
    times+=("$name: $((took / 60)) min $((took % 60)) s")
    [[ $name == "Debian packages" ]] || echo "$took" >"$stamp"
    log "$name done in $((took / 60)) min $((took % 60)) s"
}

if [[ -f $prefix/READY ]] && grep -qxF "$recipe" "$prefix/READY"; then
    log "prefix $prefix is complete ($(sed -n 2p "$prefix/READY"))"
    exit 0
fi

total_start=$SECONDS

install_packages() {
    local packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
        libz-mingw-w64-dev cmake ninja-build make perl pkg-config dpkg-dev xz-utils
        qt6-base-dev qt6-base-dev-tools wine wine64 nsis zip)
    local missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    local sources=/etc/apt/sources.list.d/pelvanti-bookworm-src.sources
    local need_src=0
    grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src ' /etc/apt/sources.list || need_src=1
    if ((${#missing[@]} == 0 && need_src == 0)); then
        return
    fi
    if [[ $(id -u) -ne 0 ]]; then
        echo "missing packages: ${missing[*]}; run as root or install them" >&2
        ((need_src)) && echo "and add a deb-src line for bookworm main" >&2
        exit 1
    fi
    if ((need_src)); then
        cat >"$sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    fi
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    if ((${#missing[@]})); then
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
            --no-install-recommends "${missing[@]}"
    fi
}
timed "Debian packages" install_packages

# The whole prefix, prebuilt by this recipe: its pkg-config and CMake files
# name /opt/pelvanti-mingw64, so it serves there only. Unpacked beside the
# prefix and renamed, so an interrupted unpack never looks complete.
prefix_tarball=${PELVANTI_PREFIX_TARBALL:-$project/../shared/windows/pelvanti-mingw64-prefix.tar.xz}
prefix_sha256=badfe6c8663086def2cfd95e6d9905a2a3a461f8f36f1340bfbc56751edeb101
if [[ ${PELVANTI_QT_FROM_SOURCE:-0} != 1 && $prefix == /opt/pelvanti-mingw64 && -f $prefix_tarball ]]; then
    if echo "$prefix_sha256  $prefix_tarball" | sha256sum --check --status; then
        log "unpacking the prebuilt prefix $prefix_tarball"
        unpack=$(dirname "$prefix")/.pelvanti-mingw64-unpack
        rm -rf "$unpack" && mkdir -p "$unpack"
        tar -C "$unpack" -xJf "$prefix_tarball"
        if grep -qxF "$recipe" "$unpack/pelvanti-mingw64/READY"; then
            rm -rf "$prefix" && mv "$unpack/pelvanti-mingw64" "$prefix" && rm -rf "$unpack"
            took=$((SECONDS - total_start))
            log "prefix $prefix unpacked in $((took / 60)) min $((took % 60)) s ($(sed -n 2p "$prefix/READY"))"
            exit 0
        fi
        rm -rf "$unpack"
        log "$prefix_tarball was made by another recipe: building the prefix"
    else
        log "$prefix_tarball does not match its checksum: building the prefix"
    fi
fi

if [[ ${PELVANTI_PREFIX_UNPACK_ONLY:-0} == 1 ]]; then
    log "no complete prefix and no prebuilt one to unpack; PELVANTI_PREFIX_UNPACK_ONLY=1 builds none"
    exit 3
fi

mkdir -p "$work" "$prefix"
cd "$work"

# apt-get source NAME: the Debian source tree, unpacked into ./src-NAME
fetch_source() {
    local name=$1
    if [[ ! -d src-$name ]]; then
        rm -rf "dl-$name" && mkdir "dl-$name"
        (cd "dl-$name" && apt-get source -qq "$name" >/dev/null 2>&1 || true)
        local dir
        dir=$(find "dl-$name" -mindepth 1 -maxdepth 1 -type d | head -n1)
        if [[ -z $dir ]]; then
            # Some packages' Debian part does not unpack here: take the
            # original tarball alone.
            (cd "dl-$name" && apt-get source -qq --download-only "$name" >/dev/null 2>&1 || true)
            local orig
            orig=$(find "dl-$name" -maxdepth 1 -name '*.orig.tar.*' ! -name '*.asc' | head -n1)
            [[ -n $orig ]] || {
                echo "apt-get source $name gave no source" >&2
                exit 1
            }
            mkdir "dl-$name/orig" && tar -C "dl-$name/orig" -xf "$orig"
            dir=$(find "dl-$name/orig" -mindepth 1 -maxdepth 1 -type d | head -n1)
        fi
        mv "$dir" "src-$name"
    fi
}

cmake_build() { # cmake_build NAME SOURCE_DIR [cmake options...]
    local name=$1 source=$2
    shift 2
    rm -rf "build-$name"
    cmake -S "$source" -B "build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DPELVANTI_WINDOWS_PREFIX="$prefix" "$@" >"build-$name.log" 2>&1 ||
        { tail -n 40 "build-$name.log" >&2; return 1; }
    nice cmake --build "build-$name" --parallel "$jobs" >>"build-$name.log" 2>&1 ||
        { tail -n 40 "build-$name.log" >&2; return 1; }
    cmake --install "build-$name" --strip >>"build-$name.log" 2>&1
}

qt() {
    if [[ ${PELVANTI_QT_FROM_SOURCE:-0} != 1 && -f $qt_tarball ]]; then
        if echo "$qt_sha256  $qt_tarball" | sha256sum --check --status; then
            log "unpacking the prebuilt Qt $qt_tarball"
            tar -C "$prefix" --strip-components=1 -xJf "$qt_tarball"
            return
        fi
        log "$qt_tarball does not match its checksum: building Qt"
    fi
    fetch_source qt6-base
    local src=$work/src-qt6-base
    # Qt 6.4 without direct2d: Gui lacks the DirectWrite font engine that the
    # print engine and the platform plugin call.
    sed -i 's/^#if QT_CONFIG(directwrite)$/#if QT_CONFIG(directwrite) \&\& QT_CONFIG(direct2d)/' \
        "$src/src/printsupport/platform/windows/qprintengine_win.cpp"
    sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
        "$src/src/plugins/platforms/windows/qwindowsintegration.cpp"
    rm -rf build-qt && mkdir build-qt
    (cd build-qt && "$src/configure" -prefix "$prefix" -xplatform win32-g++ \
        -qt-host-path /usr -release -shared -nomake tests -nomake examples -no-opengl \
        -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre \
        -schannel -no-openssl -no-icu -no-dbus \
        -no-feature-sql -no-feature-direct2d -no-feature-tabletevent -no-feature-androiddeployqt \
        -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DHAVE_LD_VERSION_SCRIPT=OFF) >build-qt.log 2>&1 || { tail -n 40 build-qt.log >&2; return 1; }
    nice cmake --build build-qt --parallel "$jobs" >>build-qt.log 2>&1 || { tail -n 40 build-qt.log >&2; return 1; }
    cmake --install build-qt --strip >>build-qt.log 2>&1
}

expat() {
    fetch_source expat
    local src=$work/src-expat
    [[ -d $src/expat ]] && src=$src/expat
    # Debian's expat 2.5.0 defines XML_DTD empty in the CMake-made config
    # header, where the sources test it for 1.
    sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$src/expat_config.h.cmake"
    cmake_build expat "$src" -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
        -DEXPAT_BUILD_DOCS=OFF -DEXPAT_SHARED_LIBS=ON -DEXPAT_DTD=ON
}

libzip() {
    fetch_source libzip
    cmake_build libzip "$work/src-libzip" -DBUILD_SHARED_LIBS=ON -DENABLE_COMMONCRYPTO=OFF \
        -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=ON \
        -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

libxlsxwriter() {
    fetch_source libxlsxwriter
    cmake_build libxlsxwriter "$work/src-libxlsxwriter" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF \
        -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF
}

libical() {
    fetch_source libical3
    cmake_build libical "$work/src-libical3" -DSHARED_ONLY=ON -DICAL_GLIB=OFF -DICAL_BUILD_DOCS=OFF \
        -DGOBJECT_INTROSPECTION=OFF -DICAL_GLIB_VAPI=OFF -DLIBICAL_BUILD_TESTING=OFF -DWITH_CXX_BINDINGS=OFF \
        -DUSE_BUILTIN_TZDATA=ON -DCMAKE_DISABLE_FIND_PACKAGE_ICU=ON -DCMAKE_DISABLE_FIND_PACKAGE_BDB=ON
}

libolecf() {
    fetch_source libolecf
    local src=$work/src-libolecf
    # The sources include a few Windows headers with the capitals of the
    # Windows SDK; MinGW-w64 ships them in lower case.
    local fix=$work/libolecf-headers
    mkdir -p "$fix"
    local h
    for h in $(grep -rhoE '#include <[A-Za-z]+\.h>' "$src" --include='*.h' --include='*.c' |
        sed -E 's/#include <(.*)>/\1/' | sort -u); do
        local lower=${h,,}
        if [[ $h != "$lower" && -f /usr/$host/include/$lower && ! -e $fix/$h ]]; then
            printf '#include <%s>\n' "$lower" >"$fix/$h"
        fi
    done
    rm -rf build-libolecf && cp -a "$src" build-libolecf
    (cd build-libolecf &&
        CC=$host-gcc-posix CFLAGS="-O2 -I$fix" ./configure --host=$host --prefix="$prefix" \
            --enable-winapi --enable-shared --disable-static --disable-python --without-libfuse \
            --without-libintl-prefix --without-libiconv-prefix --disable-nls >../build-libolecf.log 2>&1 &&
        nice make -j"$jobs" >>../build-libolecf.log 2>&1 &&
        make install-strip >>../build-libolecf.log 2>&1) || { tail -n 40 build-libolecf.log >&2; return 1; }
    # Only the library is needed; its command-line tools are not shipped.
    rm -f "$prefix"/bin/olecf*.exe
}

# The licence texts of what the installer ships from the prefix, one folder
# per source package in PREFIX/share/licenses: Debian's copyright file (which
# names every author and licence of the source) and the upstream licence files.
licences() {
    local target=$prefix/share/licenses
    rm -rf "$target.part" && mkdir -p "$target.part/qt6-base"
    if [[ -f src-qt6-base/debian/copyright ]]; then
        cp src-qt6-base/debian/copyright "$target.part/qt6-base/copyright"
    else
        # Qt unpacked from the prebuilt tarball: the host's Qt comes from the
        # same Debian source package, whose copyright file it carries.
        local host_qt
        host_qt=$(dpkg-query -W -f='${Version}' libqt6core6)
        [[ $host_qt == 6.4.2+dfsg-10* ]] || {
            echo "the host's Qt is $host_qt, not 6.4.2+dfsg-10: no copyright file for the Windows Qt" >&2
            return 1
        }
        cp /usr/share/doc/libqt6core6/copyright "$target.part/qt6-base/copyright"
    fi
    local text
    for text in LGPL-3 GPL-2 GPL-3; do
        cp "/usr/share/common-licenses/$text" "$target.part/qt6-base/$text"
    done
    local name
    for name in expat libzip libxlsxwriter libical3 libolecf; do
        fetch_source "$name"
        mkdir -p "$target.part/$name"
        if [[ -f src-$name/debian/copyright ]]; then
            cp "src-$name/debian/copyright" "$target.part/$name/copyright"
        fi
        local dir=src-$name
        [[ $name == expat && -d $dir/expat ]] && dir=$dir/expat # Debian's expat sits one level down
        find "$dir" -maxdepth 1 -type f \( -iname 'copying*' -o -iname 'licen[cs]e*' \) \
            -exec cp -t "$target.part/$name" {} +
        [[ -n $(ls -A "$target.part/$name") ]] || {
            echo "no licence text found for $name" >&2
            return 1
        }
    done
    rm -rf "$target" && mv "$target.part" "$target"
}

timed "Qt 6.4.2" qt
timed expat expat
timed libzip libzip
timed libxlsxwriter libxlsxwriter
timed libical libical
timed libolecf libolecf
timed licences licences

total=$((SECONDS - total_start))
{
    echo "$recipe"
    echo "built $(date -u '+%Y-%m-%d %H:%M UTC') in $((total / 60)) min $((total % 60)) s"
    printf '%s\n' "${times[@]}"
} >"$prefix/READY.part"
mv "$prefix/READY.part" "$prefix/READY"
log "prefix $prefix ready in $((total / 60)) min $((total % 60)) s"
