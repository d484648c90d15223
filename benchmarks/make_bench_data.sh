#!/bin/sh
# Writes the reading benchmark's sheets into benchmarks/data/ (not versioned):
#   large_90k.xlsx         500 persons, one month, shared string table
#   large_90k_inline.xlsx  the same rows with inline strings
#   large_498.xlsx         498 persons, about 90,000 rows, for bench_run's targets
#   large_5000.xlsx        5,000 persons, about 900,000 rows, for bench_run's memory
#   large_65k.xls          the first 65,000 rows as a legacy workbook, saved by LibreOffice
#
# usage: make_bench_data.sh [PATH/TO/make_large_sheet]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
tool=${1:-$here/../build/benchmarks/make_large_sheet}
data=$here/data
if [ ! -x "$tool" ]; then
    echo "make_large_sheet not found at $tool; build it first or pass its path" >&2
    exit 1
fi
mkdir -p "$data"

"$tool" "$data/large_90k.xlsx" --persons 500
"$tool" "$data/large_90k_inline.xlsx" --persons 500 --inline-strings
"$tool" "$data/large_498.xlsx" --persons 498
"$tool" "$data/large_5000.xlsx" --persons 5000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" "$work/large_65k.xlsx" --persons 500 --rows-limit 65000
soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to xls \
    --outdir "$work" "$work/large_65k.xlsx" >/dev/null
mv "$work/large_65k.xls" "$data/large_65k.xls"
ls -l "$data"
