#!/usr/bin/env bash
# Runs every libFuzzer harness of a PELVANTI_FUZZ build for a while, each on a
# fresh corpus seeded from the test fixtures and the regression files.
#   fuzz/run_smoke.sh [BUILD_DIR] [SECONDS_PER_HARNESS]
# Defaults: build-fuzz, 30 s. Findings are kept under BUILD_DIR/fuzz-runs/;
# the exit status is non-zero when any harness found a crash, leak, hang or
# out-of-memory. Longer runs by hand: the same with e.g. 600 seconds.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-fuzz}" && pwd)
seconds=${2:-30}
runs=${PELVANTI_FUZZ_RUNS_DIR:-$build/fuzz-runs}
tool="$build/fuzz/fuzz_seed_tool"
data="$root/tests/data"

harnesses=()
for h in fuzz_xlsx_sheet fuzz_xls_sheet fuzz_scheme_settings fuzz_scheme_list fuzz_statistics_file fuzz_department_records; do
    [[ -x "$build/fuzz/$h" ]] && harnesses+=("$h")
done
if ((${#harnesses[@]} == 0)); then
    echo "no harnesses in $build/fuzz: build the target 'fuzzers' of a PELVANTI_FUZZ build first" >&2
    exit 2
fi

rm -rf "$runs"
mkdir -p "$runs"
# Leaks inside Debian's libraries that the program cannot avoid; see the file.
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# seed HARNESS: fills $runs/HARNESS/corpus
seed() {
    local h=$1 corpus="$runs/$1/corpus" f
    mkdir -p "$corpus" "$runs/$h/artifacts"
    case $h in
    fuzz_xlsx_sheet)
        for f in "$data"/sheets/*.xlsx; do
            cp "$f" "$corpus/"
            "$tool" xlsx-parts "$f" "$corpus/$(basename "$f" .xlsx).parts" || true
        done
        ;;
    fuzz_xls_sheet)
        for f in "$data"/sheets/*.xls; do
            cp "$f" "$corpus/"
            "$tool" xls-stream "$f" "$corpus/$(basename "$f" .xls).stream" || true
        done
        ;;
    fuzz_scheme_settings)
        "$tool" schemes "$data/rules" "$corpus" "$runs/scheme-list-seeds" >/dev/null
        ;;
    fuzz_scheme_list)
        "$tool" schemes "$data/rules" "$runs/scheme-settings-seeds" "$corpus" >/dev/null
        ;;
    fuzz_statistics_file)
        "$tool" statistics-files "$data/rules" "$corpus"
        find "$data" -name '*.vrdq' -exec cp {} "$corpus/" \;
        ;;
    fuzz_department_records)
        "$tool" records "$data/rules" "$corpus"
        ;;
    esac
    if [[ -d "$data/regressions/$h" ]]; then
        find "$data/regressions/$h" -type f ! -name '*.md' -exec cp {} "$corpus/" \;
    fi
    # Every harness gets at least one input.
    [[ -n "$(ls -A "$corpus")" ]] || printf 'x' >"$corpus/empty-seed"
}

failed=()
for h in "${harnesses[@]}"; do
    seed "$h"
    echo "== $h: $(ls "$runs/$h/corpus" | wc -l) seeds, ${seconds}s"
    # -rss_limit_mb and -timeout turn out-of-memory and hangs into findings;
    # the leak check is on by default. libgsf and glib have no frame pointers:
    # the slow unwinder lets lsan.supp name the libgsf leak precisely.
    asan=${ASAN_OPTIONS:-}
    [[ $h == fuzz_xls_sheet ]] && asan="fast_unwind_on_malloc=0${asan:+:$asan}"
    if ASAN_OPTIONS=$asan nice -n 19 "$build/fuzz/$h" "$runs/$h/corpus" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$runs/$h/artifacts/" \
        >"$runs/$h/log" 2>&1; then
        grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$runs/$h/log" | tr '\n' ' '
        echo
    else
        echo "!! $h failed; see $runs/$h/log and $runs/$h/artifacts/"
        grep -E 'ERROR|SUMMARY|Test unit written' "$runs/$h/log" | head -5 || true
        failed+=("$h")
    fi
done

if ((${#failed[@]})); then
    echo "harnesses with findings: ${failed[*]}" >&2
    exit 1
fi
echo "no findings in ${#harnesses[@]} harnesses"
