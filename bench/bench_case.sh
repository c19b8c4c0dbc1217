#!/usr/bin/env bash
# Times `corvelimport case` on synthetic cases of 1,000, 10,000 and 100,000 process streams, a
# fresh import and a refresh of a case that holds a duplicate of every tenth stream, with
# /usr/bin/time -v (wall time; processor time, user + system, the steadier figure on a shared
# machine; peak memory); then cases of as many unit operations (bench/make_unit_case.py: every
# fifth unit with two inlets, every tenth a two-sided exchanger), imported fresh. The unit cases'
# JSON (about 24 KB a unit, 2.4 GB at 100,000 units, nothing reads it afterwards) goes to
# /dev/null: written to a file, its last gigabytes wait on the kernel's write-back of dirty pages,
# which times the disk rather than the import. Needs a built default preset (build/).
#
#   bash bench/bench_case.sh [SIZES...]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build/bin/corvelimport
[ -x "$exe" ] || { echo "build first: cmake --preset default && cmake --build --preset default" >&2; exit 1; }
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {  # label, streams, command...
  local label=$1 n=$2
  shift 2
  /usr/bin/time -v "$@" 2>"$work/time" >/dev/null || { cat "$work/time" >&2; exit 1; }
  local wall peak cpu
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time")
  peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
  cpu=$(awk -F': ' '/User time \(seconds\)|System time \(seconds\)/ {s += $2} END {print s}' "$work/time")
  python3 - "$label" "$n" "$wall" "$peak" "$cpu" <<'PY'
import sys
label, n, wall, peak, cpu = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), float(sys.argv[5])
parts = [float(p) for p in wall.split(":")]
seconds = sum(p * 60 ** i for i, p in enumerate(reversed(parts)))
kind = "units" if label == "units" else "streams"
print(f"{label:8} {n:>7} {kind:7}  {seconds:8.2f} s  {seconds / n * 1e6:7.1f} us/{kind[:-1]:6}  "
      f"{cpu / n * 1e6:7.1f} cpu us/{kind[:-1]:6}  {peak / 1024:8.1f} MB peak")
PY
}

for n in "${sizes[@]}"; do
  python3 bench/make_case.py "$n" "$work/case$n.json"
  measure import "$n" "$exe" case "$work/case$n.json" --json --output "$work/out$n.json"
  python3 bench/add_duplicates.py "$work/out$n.json" "$work/dup$n.json" 10
  measure refresh "$n" "$exe" case "$work/case$n.json" --refresh "$work/dup$n.json" --json --output /dev/null
done

for n in "${sizes[@]}"; do
  python3 bench/make_unit_case.py "$n" "$work/units$n.json"
  measure units "$n" "$exe" case "$work/units$n.json" --json --output /dev/null
done
