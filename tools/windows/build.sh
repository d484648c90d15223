#!/usr/bin/env bash
# The Windows build in one go (./quickstart.sh windows): the prefix (found or
# built), the cross build, the test suite under Wine, the installer and the
# portable .zip, the installer's own test under Wine and, where a Linux build
# of the same sources is there, the identity check of the example month.
#   tools/windows/build.sh [--no-tests]
# PELVANTI_WINDOWS_PREFIX: the prefix (default /opt/pelvanti-mingw64);
# PELVANTI_WINDOWS_BUILD_DIR: the build folder (default build-win).
set -euo pipefail

cd "$(dirname "$0")/../.."
run_tests=1
[[ ${1:-} == --no-tests ]] && run_tests=0
prefix=${PELVANTI_WINDOWS_PREFIX:-/opt/pelvanti-mingw64}
build=${PELVANTI_WINDOWS_BUILD_DIR:-build-win}
jobs=$(nproc)

say() { printf '\n== %s\n' "$*"; }
minutes() { printf '%d min %d s' $(($1 / 60)) $(($1 % 60)); }
start=$SECONDS

say "Windows prefix $prefix"
tools/windows/build-prefix.sh "$prefix"
prefix_time=$((SECONDS - start))

say "cross build in $build"
t=$SECONDS
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" -DPELVANTI_WINDOWS_PREFIX="$prefix" \
    -DPELVANTI_BUILD_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
nice cmake --build "$build" --parallel "$jobs"
build_time=$((SECONDS - t))

test_time=0
if ((run_tests)); then
    say "tests under Wine"
    t=$SECONDS
    "$build/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true # sets the Wine prefix up once
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
    test_time=$((SECONDS - t))
fi

say "installer and portable .zip"
t=$SECONDS
cmake --build "$build" --target windows_installer
package_time=$((SECONDS - t))

if ((run_tests)); then
    say "installer under Wine"
    tools/windows/test-installer.sh "$build"
    linux_cli=${PELVANTI_BUILD_DIR:-build}/src/cli/pelvanti-cli
    if [[ -x $linux_cli ]]; then
        say "identity check against the Linux build"
        tools/windows/compare-builds.sh "$linux_cli" "$build"
    else
        say "identity check skipped: no Linux build at $linux_cli (./quickstart.sh test makes one)"
    fi
fi

say "done in $(minutes $((SECONDS - start))): prefix $(minutes $prefix_time), build $(minutes $build_time)," \
    "tests $(minutes $test_time), installer $(minutes $package_time)"
ls -l "$build"/Pelvanti-*-setup.exe "$build"/Pelvanti-*-portable.zip
