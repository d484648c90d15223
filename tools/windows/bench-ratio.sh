#!/usr/bin/env bash
# The Windows build's speed against the Linux build's on the same sheets:
# `pelvanti-cli run` of a month of about 540, 5,400, 27,000 and 90,000 check-ins
# (PERSONS="3 30 150 500" persons), the
# Windows program under Wine, Wine's own start-up (the same program printing
# its usage) taken off. Prints each sheet's processor times (best of RUNS)
# and the ratio.
# A benchmark, not a test: quote the machine's load with its figures.
#   tools/windows/bench-ratio.sh [LINUX_BUILD [WINDOWS_BUILD]]   (default build, build-win)
# RUNS (default 5) runs per program and sheet.
set -euo pipefail

cd "$(dirname "$0")/../.."
linux=${1:-build}
windows=${2:-build-win}
runs=${RUNS:-5}
cli=$linux/src/cli/pelvanti-cli
wcli=$windows/src/cli/pelvanti-cli.exe
maker=$linux/benchmarks/make_large_sheet
for f in "$cli" "$wcli" "$maker" "$windows/wine-run.sh"; do
    [[ -e $f ]] || {
        echo "missing $f: build both first" >&2
        exit 1
    }
done

work=$(mktemp -d /tmp/pelvanti-bench-ratio.XXXXXX)
trap 'rm -rf "$work"' EXIT
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# The best of the runs' processor seconds (user and system, the program and
# the processes it waits for; less disturbed by a busy machine than elapsed
# time) of a command, its output dropped.
best() {
    local best_time=999999 i took
    for ((i = 0; i < runs; i++)); do
        took=$({
            TIMEFORMAT='%U %S'
            time "$@" >/dev/null 2>&1 || echo "failed: $*" >&2
        } 2>&1 | awk 'NF == 2 { print $1 + $2 }')
        [[ -n $took ]] || exit 1
        if (($(echo "$took < $best_time" | bc))); then best_time=$took; fi
    done
    echo "$best_time"
}

"$windows/wine-run.sh" "$wcli" --help >/dev/null 2>&1 || true # sets Wine up once
wine_start=$(best "$windows/wine-run.sh" "$wcli" --help)
printf 'Wine start-up (pelvanti-cli.exe --help): %.3f s of processor time; load: %s\n' "$wine_start" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %8s %10s %12s %7s\n' persons rows linux windows ratio
for persons in ${PERSONS:-3 30 150 500}; do
    sheet=$work/month_$persons.xlsx
    rows=$("$maker" "$sheet" --persons "$persons" | grep -oE '[0-9]+ data rows' | head -n1 | cut -d' ' -f1)
    data=$work/data_$persons
    lin=$(best "$cli" run "$sheet" --data-dir "$data-linux" --period sheet)
    win=$(best "$windows/wine-run.sh" "$wcli" run "$(winpath "$sheet")" --data-dir "$(winpath "$data-windows")" --period sheet)
    net=$(echo "$win - $wine_start" | bc)
    printf '%-8s %8s %9.3fs %11.3fs %7.2f\n' "$persons" "${rows:-?}" "$lin" "$net" "$(echo "$net / $lin" | bc -l)"
done
