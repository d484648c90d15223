#!/usr/bin/env bash
# Set-up, build and run in one step on a Debian 12 machine.
#   ./quickstart.sh example   build, then run the statistics on the bundled example sheet
#   ./quickstart.sh test      build, then run every test
#   ./quickstart.sh windows   the Windows build: prefix, cross build, tests under
#                             Wine, installer (tools/windows/build.sh), with the
#                             Linux pelvanti-cli for the identity check
# Missing Debian packages are installed when run as root.
set -euo pipefail

cd "$(dirname "$0")"
mode=${1:-}
case "$mode" in
example | test | windows) ;;
*)
    echo "usage: $0 example|test|windows" >&2
    exit 2
    ;;
esac

# Build tools and libraries, then what the programs need at run time: a CJK
# font (without one every label is boxes), Qt's own translations and xdg-open
# (which opens the sheet template and the export folder).
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libxlsxwriter-dev libzip-dev libexpat1-dev libgsf-1-dev
    libical-dev fonts-noto-cjk qt6-translations-l10n xdg-utils)
# The tests also open our workbooks with LibreOffice and read printed PDFs.
if [[ $mode == test ]]; then
    packages+=(libreoffice-calc poppler-utils python3)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    if [[ $(id -u) -ne 0 ]]; then
        echo "missing packages: ${missing[*]}" >&2
        echo "run as root, or: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=${PELVANTI_BUILD_DIR:-build}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
if [[ $mode == windows ]]; then
    # The Linux command-line tool is what the Windows one is compared with.
    cmake --build "$build" --parallel "$(nproc)" --target pelvanti-cli
    PELVANTI_BUILD_DIR=$build exec tools/windows/build.sh
fi
cmake --build "$build" --parallel "$(nproc)"

if [[ $mode == test ]]; then
    ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    sheet=$("$build/src/cli/pelvanti-cli" template "$work")
    echo "example sheet: $sheet"
    # The example sheet covers November 2026: the period and its weekend
    # days are taken from the sheet.
    "$build/src/cli/pelvanti-cli" run "$sheet" --data-dir "$work/data" --period sheet
fi
