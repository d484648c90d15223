#!/usr/bin/env bash
# The identity check of the two builds: the example month through the Linux
# pelvanti-cli and through the Windows one under Wine, each into a data folder
# of its own, must give the same bytes: the run's JSON, every file of the data
# folder (record files, statistics file, scheme) and the export folder's files,
# the workbooks compared part by part (their creation stamp, docProps/core.xml's
# dates, aside). Two differences are no fault and are evened out first: the
# Windows console's line ends (CRLF) in the printed JSON, and the scheme file's
# name, drawn at random by every new data folder (the scheme list names it).
#   tools/windows/compare-builds.sh LINUX_PELVANTI_CLI WINDOWS_BUILD_DIR
# Prints "N passed, N failed" last; exits non-zero on any difference.
set -uo pipefail

linux_cli=$(realpath "${1:?usage: $0 LINUX_PELVANTI_CLI WINDOWS_BUILD_DIR}")
build=$(cd "${2:?usage: $0 LINUX_PELVANTI_CLI WINDOWS_BUILD_DIR}" && pwd)
windows_cli=$build/src/cli/pelvanti-cli.exe
work=$(mktemp -d /tmp/pelvanti-compare.XXXXXX)
trap 'rm -rf "$work"' EXIT
win() { "$build/wine-run.sh" "$windows_cli" "$@"; }
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

passed=0
failed=0
same() { # same DESCRIPTION FILE_A FILE_B
    if cmp -s "$2" "$3"; then
        passed=$((passed + 1))
        echo "SAME  $1"
    else
        failed=$((failed + 1))
        echo "DIFF  $1"
        cmp "$2" "$3" | head -n 3
    fi
}

# One example sheet for both.
mkdir -p "$work/sheet"
sheet=$("$linux_cli" template "$work/sheet")
[[ -f $sheet ]] || {
    echo "the Linux build wrote no example sheet" >&2
    exit 1
}

for side in linux windows; do
    mkdir -p "$work/$side/export"
    if [[ $side == linux ]]; then
        "$linux_cli" run "$sheet" --data-dir "$work/$side/data" --period sheet --format json >"$work/$side/run.json"
        "$linux_cli" export "$sheet" --data-dir "$work/$side/export-data" --period sheet --to "$work/$side/export" \
            >"$work/$side/export.out"
    else
        win run "$(winpath "$sheet")" --data-dir "$(winpath "$work/$side/data")" --period sheet --format json \
            >"$work/$side/run.json"
        win export "$(winpath "$sheet")" --data-dir "$(winpath "$work/$side/export-data")" --period sheet \
            --to "$(winpath "$work/$side/export")" >"$work/$side/export.out"
    fi
done

sed -i 's/\r$//' "$work/windows/run.json"
same "run JSON" "$work/linux/run.json" "$work/windows/run.json"

# The scheme file under one name on both sides, in the scheme list too.
for side in linux windows; do
    for tree in data export-data; do
        dir=$work/$side/$tree
        n=0
        for f in $(cd "$dir" && find . -maxdepth 1 -regextype posix-extended -regex '\./[0-9a-f]{32}\.dll' | sort); do
            id=$(basename "$f" .dll)
            n=$((n + 1))
            mv "$dir/$id.dll" "$dir/scheme$n.dll"
            LC_ALL=C sed -i "s/$id\.dll/scheme$n.dll/g" "$dir/fasz.dll"
        done
    done
done

# Every file of the data folders and the export folder, by relative name.
for tree in data export-data export; do
    list() { (cd "$work/$1/$tree" && find . -type f | LC_ALL=C sort); }
    same "$tree: the same files" <(list linux) <(list windows)
    while IFS= read -r f; do
        a=$work/linux/$tree/$f
        b=$work/windows/$tree/$f
        [[ -f $b ]] || continue
        case $f in
        *.xlsx)
            # The parts of the workbook, the stamps of its creation aside.
            for side in linux windows; do
                mkdir -p "$work/$side/unzipped/$f"
                unzip -q -o "$work/$side/$tree/$f" -d "$work/$side/unzipped/$f"
                core=$work/$side/unzipped/$f/docProps/core.xml
                [[ -f $core ]] && sed -i -E 's#<dcterms:(created|modified)[^>]*>[^<]*</dcterms:(created|modified)>##g' "$core"
            done
            same "$tree/$f (parts)" <(cd "$work/linux/unzipped/$f" && find . -type f | LC_ALL=C sort | xargs sha256sum) \
                <(cd "$work/windows/unzipped/$f" && find . -type f | LC_ALL=C sort | xargs sha256sum)
            ;;
        *) same "$tree/$f" "$a" "$b" ;;
        esac
    done < <(list linux)
done

echo "identity: $passed passed, $failed failed"
((failed == 0))
