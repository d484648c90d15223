#!/bin/sh
# Fails on a QLatin1String, QLatin1StringView or QLatin1Char (or a "..."_L1
# literal) that holds non-ASCII text. Such a literal reads the UTF-8 bytes of
# the source as Latin-1 characters, so a comparison with the Chinese text it
# seems to hold never matches. Chinese text belongs in QStringLiteral.
#
#   check_latin1_literals.sh [--expect N] PATH...
#
# PATH is a file (searched whatever its name) or a folder (its .cpp and .h
# files are searched). Without
# --expect any literal found fails the check; with it, exactly N must be
# found (to show the check on a planted fixture).
set -u
expect=
if [ "${1:-}" = "--expect" ]; then
    expect=$2
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--expect N] PATH..." >&2
    exit 2
fi

body='(?:[^"\\\n]|\\.)*'
char="(?:[^'\\\\\\n]|\\\\.)*"
pattern="QLatin1(?:StringView|String|Char)\\s*[({]\\s*(?:\"${body}[\\x80-\\xff]${body}\"|'${char}[\\x80-\\xff]${char}')|\"${body}[\\x80-\\xff]${body}\"_L1\\b"

hits=
for path in "$@"; do
    if [ -d "$path" ]; then
        found=$(LC_ALL=C grep -rnP --include='*.cpp' --include='*.h' "$pattern" "$path")
    else
        found=$(LC_ALL=C grep -HnP "$pattern" "$path")
    fi
    if [ $? -gt 1 ]; then
        echo "$0: cannot search $path" >&2
        exit 2
    fi
    [ -n "$found" ] && hits="${hits:+$hits
}$found"
done
count=0
[ -n "$hits" ] && count=$(printf '%s\n' "$hits" | wc -l)

if [ -n "$expect" ]; then
    printf '%s\n' "$hits"
    if [ "$count" -ne "$expect" ]; then
        echo "expected $expect non-ASCII Latin-1 literals, found $count" >&2
        exit 1
    fi
    exit 0
fi
if [ "$count" -gt 0 ]; then
    printf '%s\n' "$hits"
    echo "$count Latin-1 literal(s) hold non-ASCII text: use QStringLiteral" >&2
    exit 1
fi
exit 0
