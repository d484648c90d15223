#!/bin/sh
# Writes the reading benchmark's sheets into benchmarks/data/ (not versioned):
#   large_90k.xlsx         500 persons, one month, shared string table
#   large_90k_inline.xlsx  the same rows with inline strings
#   large_498.xlsx         498 persons, about 90,000 rows, for bench_run's targets
#   large_5000.xlsx        5,000 persons, about 900,000 rows, for bench_run's memory
#   large_65k.xls          the first 65,000 rows as a legacy workbook, saved by LibreOffice
#   large_20000_1..4.xlsx  20,000 persons (about 3.6 million rows) as four files of 5,000
#   large_1000.xlsx        1,000 persons (about 180,000 rows) as one sheet
#   large_1000_1..3.xls    the same rows as three legacy workbooks (65,533 data rows each at most)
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

# Months too large for one sheet, in parts as an attendance service exports them.
"$tool" "$data/large_20000.xlsx" --persons 20000 --split --persons-per-file 5000
"$tool" "$data/large_1000.xlsx" --persons 1000
"$tool" "$work/large_1000.xlsx" --persons 1000 --split --rows-per-file 65533
for part in "$work"/large_1000_*.xlsx; do
    soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to xls \
        --outdir "$data" "$part" >/dev/null
done
ls -l "$data"
