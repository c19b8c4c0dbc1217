#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs each one over its seed corpus and then for a time box. A crash, a sanitizer report, a leak,
# an input slower than the timeout or one that needs more memory than the limit fails the run;
# the input that did it is kept in build-fuzz/artifacts/.
#
#   tests/fuzz/run.sh                 every target, 7 s each (what CI runs)
#   tests/fuzz/run.sh 600             every target, 10 minutes each
#   tests/fuzz/run.sh 600 registry    one target
#
# New inputs that a run finds go to build-fuzz/found/<target>/, never into the kept corpus;
# docs/fuzzing.md says how to keep one.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-7}"
shift || true
all=(caseloader caseimport casejson model settings registry workbook workbook_xml sheet_paths sheet_pieces)
targets=("${all[@]}")
[ $# -gt 0 ] && targets=("$@")
jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"

bash scripts/install-deps.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "${targets[@]/#/fuzz_}" >/dev/null

dictionary() {
    case "$1" in
        registry) echo tests/fuzz/dict/reg.dict ;;
        workbook|workbook_xml|sheet_paths|sheet_pieces) echo tests/fuzz/dict/xml.dict ;;
        *) echo tests/fuzz/dict/json.dict ;;
    esac
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build-fuzz/artifacts
failed=0
passed=0
for t in "${targets[@]}"; do
    found="build-fuzz/found/$t"
    mkdir -p "$found"
    log="build-fuzz/fuzz_$t.log"
    echo "== fuzz_$t: corpus, then ${seconds} s"
    if build-fuzz/bin/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -malloc_limit_mb=1024 -dict="$(dictionary "$t")" -artifact_prefix="build-fuzz/artifacts/$t-" \
        -print_final_stats=1 "$found" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
        grep -E "stat::number_of_executed_units|INITED|DONE" "$log" | tr '\n' ' '
        echo
        passed=$((passed + 1))
    else
        echo "fuzz_$t FAILED:"
        grep -v "^#" "$log" | tail -40
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
