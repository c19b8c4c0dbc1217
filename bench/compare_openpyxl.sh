#!/bin/sh
# Times the workbook import against openpyxl merely loading the same workbook, in one run, at
# 100, 1,000 and 10,000 exchangers. Each figure comes from /usr/bin/time -v: wall-clock time and
# peak resident memory.
#
# Usage: bench/compare_openpyxl.sh [BUILD_DIR]   (default: build; a Release build is meant)
# Needs: BUILD_DIR/bin/corvelimport and BUILD_DIR/bin/workbook_bench (it writes the workbooks),
#        /usr/bin/python3 with python3-openpyxl, /usr/bin/time.
set -eu

build=${1:-build}
import="$build/bin/corvelimport"
writer="$build/bin/workbook_bench"
python=/usr/bin/python3
for tool in "$import" "$writer" /usr/bin/time "$python"; do
    [ -x "$tool" ] || { echo "missing: $tool" >&2; exit 2; }
done
"$python" -c "import openpyxl" 2>/dev/null || { echo "missing: python3-openpyxl" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command under /usr/bin/time -v and prints "seconds peak-KiB".
measure() {
    log="$work/time.log"
    if ! /usr/bin/time -v -o "$log" "$@" > /dev/null 2> "$work/stderr.log"; then
        echo "failed: $*" >&2
        cat "$work/stderr.log" >&2
        exit 1
    fi
    awk -F': ' '
        /Elapsed \(wall clock\) time/ {
            n = split($2, p, ":"); s = 0
            for (i = 1; i <= n; i++) s = s * 60 + p[i]
            wall = s
        }
        /Maximum resident set size/ { rss = $2 }
        END { printf "%.3f %d", wall, rss }' "$log"
}

printf '%-11s %-12s %9s %14s %12s\n' exchangers tool seconds "us/exchanger" "peak KiB"
for n in 100 1000 10000; do
    file="$work/network-$n.xlsx"
    "$writer" --write-workbook "$n" "$file"
    set -- $(measure "$import" workbook "$file" --json --output /dev/null)
    printf '%-11s %-12s %9s %14.1f %12s\n' "$n" corvelimport "$1" "$(echo "$1 $n" | awk '{print $1 * 1e6 / $2}')" "$2"
    set -- $(measure "$python" -c 'import sys, openpyxl; openpyxl.load_workbook(sys.argv[1])' "$file")
    printf '%-11s %-12s %9s %14.1f %12s\n' "$n" openpyxl "$1" "$(echo "$1 $n" | awk '{print $1 * 1e6 / $2}')" "$2"
done
