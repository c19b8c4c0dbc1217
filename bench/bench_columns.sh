#!/usr/bin/env bash
# Times `corvelimport case` on plants of 10, 100 and 1,000 distillation columns of 200 stages and
# 10 pump-arounds each (bench/make_column_case.py): the best wall time of several runs (20, 10 and
# 3), the time per column as measured and net of the start of the program (the best import of a
# case of one stream), the same for the processor time (user + system, the steadier figure on a
# shared machine), and the peak memory of one run under /usr/bin/time -v. Needs a built default
# preset.
#
#   bash bench/bench_columns.sh [COLUMN COUNTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=build/bin/corvelimport
[ -x "$exe" ] || { echo "build first: cmake --preset default && cmake --build --preset default" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$exe" "$work" "$@" <<'PY'
import json, os, resource, subprocess, sys, time
exe, work, counts = sys.argv[1], sys.argv[2], [int(c) for c in sys.argv[3:]] or [10, 100, 1000]

def cpu_of_children():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime

def best(path, runs):  # the best wall time and the best processor time of `runs` imports
    b, bc = float("inf"), float("inf")
    for _ in range(runs):
        c = cpu_of_children()
        t = time.perf_counter()
        subprocess.run([exe, "case", path, "--json", "--output", "/dev/null"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        b = min(b, time.perf_counter() - t)
        bc = min(bc, cpu_of_children() - c)
    return b, bc

def peak_mb(path):
    r = subprocess.run(["/usr/bin/time", "-v", exe, "case", path, "--json", "--output", "/dev/null"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    kb = [l.split(": ")[1] for l in r.stderr.splitlines() if "Maximum resident set size" in l][0]
    return int(kb) / 1024

empty = os.path.join(work, "empty.json")
with open(empty, "w") as f:
    json.dump({"format": 1, "streams": [{"name": "S", "class": "MATERIALSTREAM", "temperature": 300.0,
                                         "pressure": 1e5, "massFlow": 1.0}]}, f)
start, start_cpu = best(empty, 20)
print(f"start of the program: {start * 1e3:.1f} ms, {start_cpu * 1e3:.1f} ms of processor time")
print(f"{'columns':>8} {'wall s':>9} {'ms/column':>10} {'net ms/column':>14} {'cpu ms/column':>14} "
      f"{'net cpu ms/column':>18} {'peak MB':>8}")
for n in counts:
    path = os.path.join(work, f"columns{n}.json")
    subprocess.run([sys.executable, "bench/make_column_case.py", str(n), path], check=True)
    wall, cpu = best(path, 20 if n <= 10 else 10 if n <= 100 else 3)
    print(f"{n:8} {wall:9.3f} {wall / n * 1e3:10.3f} {(wall - start) / n * 1e3:14.3f} {cpu / n * 1e3:14.3f} "
          f"{(cpu - start_cpu) / n * 1e3:18.3f} {peak_mb(path):8.1f}")
PY
