#!/usr/bin/env python3
"""Times every import against its floor and its peers in one interleaved run, and prints the table.

Each round runs every program once, size after size, so that a busy machine slows all of them
alike; a ratio is taken within each round and the table shows the median of the rounds. Every
figure is a whole process under /usr/bin/time -v: wall-clock seconds and peak resident memory.

    bench/compare.py [--build DIR] [--sizes 10000 100000] [--rounds 3] [--no-peers]
                     [--peer-sizes 10000 100000] [--work DIR]

The programs compared, for N objects (exchanger rows of a workbook, process streams of a case):
- floor_sheet: inflates and parses the sheet with libzip and pugixml and visits every cell;
- workbook: `corvelimport workbook F --json --output /dev/null`;
- openpyxl (bare load), openpyxl read-only iteration and xlsx2csv, when installed (peers);
- floor_json: a bare nlohmann-json DOM parse of the case file;
- case: `corvelimport case F --json --output /dev/null`;
- refresh: the same with `--refresh` of the case's own view with a duplicate of every tenth stream;
- python json.load of the case file (peer).
Needs a built default preset (the floor programs, corvelimport and workbook_bench, which writes the
workbooks), python3 and /usr/bin/time.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PYTHON = sys.executable or "python3"
# The peers run on the system interpreter, where the Debian packages (python3-openpyxl) live.
PEER_PYTHON = "/usr/bin/python3"


def measure(command):
    """Runs a command under /usr/bin/time -v; answers (seconds, peak KiB). The seconds are the
    whole process's wall-clock time as this script measures it (time's own figure has only two
    decimals, too coarse for a floor of a few hundredths)."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".time") as log:
        start = time.perf_counter()
        result = subprocess.run(["/usr/bin/time", "-v", "-o", log.name] + command,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        wall = time.perf_counter() - start
        if result.returncode != 0:
            sys.exit(f"failed ({result.returncode}): {' '.join(command)}\n{result.stderr}")
        peak = None
        for line in log.read().splitlines():
            line = line.strip()
            if line.startswith("Maximum resident set size"):
                peak = int(line.rsplit(": ", 1)[1])
        return wall, peak


def count_items(path):
    with open(path) as f:
        return len(json.load(f)["items"])


def prepare(build, work, n):
    """Writes the inputs for size n; answers the item counts of the two imports."""
    exe = os.path.join(build, "bin", "corvelimport")
    book = os.path.join(work, f"network{n}.xlsx")
    subprocess.run([os.path.join(build, "bin", "workbook_bench"), "--write-workbook", str(n), book], check=True)
    case = os.path.join(work, f"case{n}.json")
    subprocess.run([PYTHON, os.path.join(ROOT, "bench", "make_case.py"), str(n), case], check=True)
    view = os.path.join(work, f"view{n}.json")
    subprocess.run([exe, "case", case, "--json", "--output", view], check=True)
    dup = os.path.join(work, f"dup{n}.json")
    subprocess.run([PYTHON, os.path.join(ROOT, "bench", "add_duplicates.py"), view, dup, "10"], check=True)
    book_view = os.path.join(work, f"bookview{n}.json")
    subprocess.run([exe, "workbook", book, "--json", "--output", book_view], check=True)
    return {"workbook": count_items(book_view), "case": count_items(view), "refresh": count_items(view)}


def programs(build, work, n, peers):
    exe = os.path.join(build, "bin", "corvelimport")
    book = os.path.join(work, f"network{n}.xlsx")
    case = os.path.join(work, f"case{n}.json")
    dup = os.path.join(work, f"dup{n}.json")
    jobs = [
        ("floor_sheet", [os.path.join(build, "bin", "floor_sheet"), book]),
        ("workbook", [exe, "workbook", book, "--json", "--output", "/dev/null"]),
        ("floor_json", [os.path.join(build, "bin", "floor_json"), case]),
        ("case", [exe, "case", case, "--json", "--output", "/dev/null"]),
        ("refresh", [exe, "case", case, "--refresh", dup, "--json", "--output", "/dev/null"]),
    ]
    if peers:
        have_openpyxl = subprocess.run([PEER_PYTHON, "-c", "import openpyxl"], capture_output=True).returncode == 0
        if have_openpyxl:
            jobs.append(("openpyxl", [PEER_PYTHON, "-c", "import sys, openpyxl; openpyxl.load_workbook(sys.argv[1])",
                                      book]))
            jobs.append(("openpyxl_ro", [PEER_PYTHON, "-c",
                                         "import sys, openpyxl\n"
                                         "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                                         "for row in wb.active.iter_rows(values_only=True): pass", book]))
        if shutil.which("xlsx2csv"):
            jobs.append(("xlsx2csv", ["sh", "-c", 'xlsx2csv "$0" > /dev/null', book]))
        jobs.append(("json.load", [PEER_PYTHON, "-c", "import json, sys; json.load(open(sys.argv[1]))", case]))
    return jobs


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--sizes", type=int, nargs="+", default=[10000, 100000])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--no-peers", action="store_true", help="time the imports and floors only")
    parser.add_argument("--peer-sizes", type=int, nargs="+", help="sizes at which the peers run (default: all)")
    parser.add_argument("--work", help="folder for the inputs (default: a temporary one)")
    args = parser.parse_args()

    work = args.work or tempfile.mkdtemp(prefix="corvel-bench-")
    os.makedirs(work, exist_ok=True)
    try:
        items = {n: prepare(args.build, work, n) for n in args.sizes}
        jobs = {n: programs(args.build, work, n, not args.no_peers and (not args.peer_sizes or n in args.peer_sizes))
                for n in args.sizes}
        times = {(n, name): [] for n in args.sizes for name, _ in jobs[n]}
        peaks = {(n, name): 0 for n in args.sizes for name, _ in jobs[n]}
        for r in range(args.rounds):
            for n in args.sizes:
                for name, command in jobs[n]:
                    wall, peak = measure(command)
                    times[(n, name)].append(wall)
                    peaks[(n, name)] = max(peaks[(n, name)], peak)
            print(f"round {r + 1} of {args.rounds} done", file=sys.stderr)
        report(args, items, jobs, times, peaks)
    finally:
        if not args.work:
            shutil.rmtree(work, ignore_errors=True)


def report(args, items, jobs, times, peaks):
    def ratio(n, a, b):
        """Median over the rounds of a's time over b's time in the same round."""
        if (n, a) not in times or (n, b) not in times:
            return None
        return statistics.median(x / y for x, y in zip(times[(n, a)], times[(n, b)]) if y > 0)

    print(f"{os.cpu_count()} cores, {args.rounds} interleaved rounds, medians\n")
    print("| N | program | seconds | us per object | peak MiB | peak bytes per case item |")
    print("|---|---|---|---|---|---|")
    for n in args.sizes:
        for name, _ in jobs[n]:
            t = statistics.median(times[(n, name)])
            peak = peaks[(n, name)]
            per_item = f"{peak * 1024 / items[n][name]:.0f}" if name in items[n] else ""
            print(f"| {n} | {name} | {t:.3f} | {t / n * 1e6:.1f} | {peak / 1024:.1f} | {per_item} |")

    print("\n| target | N | measured | goal | holds |")
    print("|---|---|---|---|---|")

    def row(label, n, value, goal, holds):
        if value is not None:
            print(f"| {label} | {n} | {value:.2f} | {goal} | {'yes' if holds(value) else 'no'} |")

    for n in args.sizes:
        row("workbook / floor_sheet", n, ratio(n, "workbook", "floor_sheet"), "<= 2", lambda v: v <= 2)
        row("openpyxl / workbook", n, ratio(n, "openpyxl", "workbook"), ">= 15", lambda v: v >= 15)
        row("xlsx2csv / workbook", n, ratio(n, "xlsx2csv", "workbook"), "> 1", lambda v: v > 1)
        row("case / floor_json", n, ratio(n, "case", "floor_json"), "<= 2", lambda v: v <= 2)
        row("refresh / case", n, ratio(n, "refresh", "case"), "<= 1.3", lambda v: v <= 1.3)
        row("json.load / case", n, ratio(n, "json.load", "case"), "(peer)", lambda v: True)
    if len(args.sizes) >= 2:
        small, large = min(args.sizes), max(args.sizes)
        for name in ("workbook", "case", "refresh"):
            per = [statistics.median(times[(n, name)]) / n for n in (small, large)]
            row(f"{name}: time per object at {large} / at {small}", large, per[1] / per[0], "<= 1.2",
                lambda v: v <= 1.2)
        for name in ("workbook", "case", "refresh"):
            row(f"{name}: peak bytes per case item", large, peaks[(large, name)] * 1024 / items[large][name],
                "< 2048", lambda v: v < 2048)


if __name__ == "__main__":
    main()
