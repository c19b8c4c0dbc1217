#!/usr/bin/env bash
# Times the property tables of a plant: `corvelimport case --json` on the unit plants of
# bench/make_unit_case.py (1,000 to 10,000 units), once with curves of 50 points and once with
# curves of 2, with /usr/bin/time -v. The difference between the two runs is what the table
# points cost; it is given per table point (sides x 48 extra points), in time and in peak
# memory, and should stay flat as the plant grows. The processor time (user + system) is given
# beside the wall-clock time: on a shared machine it is the steadier of the two. Needs a built
# default preset (build/). With --instructions each import also runs under valgrind's callgrind
# and the user-space instructions per table point are given: a count that does not depend on
# what else the machine runs (the 10,000-unit plant then takes some minutes).
#
#   bash bench/bench_tables.sh [--instructions] [SIZES...]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build/bin/corvelimport
[ -x "$exe" ] || { echo "build first: cmake --preset default && cmake --build --preset default" >&2; exit 1; }
instructions=0
if [ "${1:-}" = "--instructions" ]; then
  instructions=1
  shift
  command -v valgrind >/dev/null || { echo "--instructions needs valgrind" >&2; exit 1; }
fi
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 3000 10000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # points, case file, output file -> "wall-seconds cpu-seconds peak-kB"
  /usr/bin/time -v "$exe" case "$2" --json --output "$3" 2>"$work/time" >/dev/null || { cat "$work/time" >&2; exit 1; }
  python3 - "$work/time" <<'PY'
import sys
text = open(sys.argv[1]).read()
wall = next(l.split(": ", 1)[1] for l in text.splitlines() if "Elapsed (wall clock)" in l)
peak = next(int(l.split(": ", 1)[1]) for l in text.splitlines() if "Maximum resident set size" in l)
cpu = sum(float(l.split(": ", 1)[1]) for l in text.splitlines()
          if "User time (seconds)" in l or "System time (seconds)" in l)
seconds = sum(float(p) * 60 ** i for i, p in enumerate(reversed(wall.split(":"))))
print(seconds, cpu, peak)
PY
}

count() {  # case file, output file -> instructions executed in user space
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$exe" case "$1" --json --output "$2" \
    2>"$work/callgrind" >/dev/null || { cat "$work/callgrind" >&2; exit 1; }
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind"
}

format='%7s %6s %9s %9s %9s %9s %12s %12s %12s'
heading=(units sides "s (50)" "s (2)" "MB (50)" "MB (2)" "us/point" "cpu us/point" "bytes/point")
[ $instructions = 0 ] || { format+=' %12s'; heading+=("instr/point"); }
printf "$format\n" "${heading[@]}"
for n in "${sizes[@]}"; do
  for points in 2 50; do
    python3 - "$n" "$points" "$work/case$points.json" <<'PY'
import json, sys
sys.path.insert(0, "bench")
import make_unit_case
case = make_unit_case.make(int(sys.argv[1]))
case["curvePoints"] = int(sys.argv[2])
json.dump(case, open(sys.argv[3], "w"))
PY
  done
  read -r t2 c2 m2 < <(run 2 "$work/case2.json" "$work/out2.json")
  read -r t50 c50 m50 < <(run 50 "$work/case50.json" "$work/out50.json")
  i2=0 i50=0
  if [ $instructions = 1 ]; then
    i2=$(count "$work/case2.json" "$work/out2.json")
    i50=$(count "$work/case50.json" "$work/out50.json")
  fi
  python3 - "$n" "$work/out50.json" "$t2" "$c2" "$m2" "$t50" "$c50" "$m50" "$i2" "$i50" <<'PY'
import json, sys
n, out = int(sys.argv[1]), sys.argv[2]
t2, c2, m2 = float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
t50, c50, m50 = float(sys.argv[6]), float(sys.argv[7]), int(sys.argv[8])
i2, i50 = int(sys.argv[9]), int(sys.argv[10])
sides = 0
for item in json.load(open(out))["items"]:
    table = item.get("variables", {}).get("PropertyTable", {})
    sides += len(table.get("subvalues", []))
extra = sides * 48
print(f"{n:7} {sides:6} {t50:9.2f} {t2:9.2f} {m50 / 1024:9.1f} {m2 / 1024:9.1f} "
      f"{(t50 - t2) / extra * 1e6:12.3f} {(c50 - c2) / extra * 1e6:12.3f} {(m50 - m2) * 1024 / extra:12.1f}"
      + (f" {(i50 - i2) / extra:12.0f}" if i50 else ""))
PY
done
