// Import of a heat-exchanger network workbook at 100, 1,000 and 10,000 exchangers.
//
// BM_OpenWorkbook times the sheet reading alone (the package opened and its sheet read into the
// cell table); BM_ReadExcelCase times the translation alone (the workbook is opened once);
// BM_OpenAndRead times both. BM_OpenWorkbookPieces times the sheet reading at 10,000 and 100,000
// exchangers in one pass and as the reader chooses (in pieces at once, on a machine with cores to
// spare). The "per_exchanger" counter is the time per row.
// `workbook_bench --write-workbook N FILE` writes the benchmark workbook of N rows and exits.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "corvelint/excelbuild/excelbuild.h"
#include "network_workbook.h"
#include "platform/framework/case.h"
#include "platform/framework/model.h"
#include "platform/framework/tolvaninterface.h"
#include "platform/spreadsheet/xlsxreader.h"
#include "tools/host/modelfile.h"

namespace {

// A function-local static, so the map is built at the first call and the benchmarks and the
// cleanup in main share one table, keyed by row count.
std::map<long, std::string>& Files() {
    static std::map<long, std::string> files;
    return files;
}

// Writes the workbook of n rows at the first request and returns the stored path afterwards. The
// returned reference stays valid while other sizes are added, because std::map does not move its
// entries on insertion.
const std::string& Workbook(long n) {
    auto& files = Files();
    auto it = files.find(n);
    if (it != files.end()) return it->second;
    // The process id and the row count keep parallel runs and different sizes apart: process 4711
    // with n = 100 gives "corvel-bench-network-4711-100.xlsx".
    std::string path =
        (std::filesystem::temp_directory_path() /
         ("corvel-bench-network-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".xlsx"))
            .string();
    if (!WriteNetworkWorkbook(path, n)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return files.emplace(n, path).first->second;
}

Model& DefaultModel() {
    static Model model;
    // The static initializer runs the load once per process, and later calls get the same model.
    // The benchmarks call this ahead of their timed loops, so the load is not measured.
    static bool loaded = [] {
        std::string error;
        bool ok = LoadModelFile(std::string(CORVEL_SOURCE_DIR) + "/examples/model.json", model, &error);
        if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
        return ok;
    }();
    (void)loaded;
    return model;
}

void Count(benchmark::State& state, long n, Case& c) {
    state.counters["exchangers"] = static_cast<double>(n);
    state.counters["items"] = static_cast<double>(c.GetItemCount());
    // The rate multiplies n by the iterations and divides by the elapsed time; the inversion turns
    // that into seconds per row. Ten passes over 1,000 rows in 2 s give 5,000 rows per second,
    // shown as 0.0002 s.
    state.counters["per_exchanger"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadExcelCase(benchmark::State& state) {
    const long n = state.range(0);
    Case target(&DefaultModel());
    TolvanInterface host(&target);
    ExcelBuild importer;
    // The open stays outside the loop. After SkipWithError the loop below runs no pass, so a
    // workbook that did not open as a network is not timed.
    if (importer.OpenExcelFile(Workbook(n).c_str()) != 2) state.SkipWithError("not a network workbook");
    char text[256];
    for (auto _ : state) benchmark::DoNotOptimize(importer.ReadExcelCase(&target, &host, text));
    Count(state, n, target);
    // Cleared only after Count, which reads the number of items from the case.
    target.Clear(true);
}

void BM_OpenWorkbook(benchmark::State& state) {
    const long n = state.range(0);
    // Fetched before the loop so that writing the file is not part of the measured time.
    const std::string& path = Workbook(n);
    for (auto _ : state) {
        XlsxWorkbook workbook;
        if (!workbook.Open(path)) state.SkipWithError(workbook.Error().c_str());
        benchmark::DoNotOptimize(workbook.CellCount());
    }
    state.counters["per_exchanger"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The sheet read in one pass (pieces 1) and as the reader chooses (0: cut into pieces read at
// once when the sheet is large and the machine has cores to spare); "pieces" says how it was read.
void BM_OpenWorkbookPieces(benchmark::State& state) {
    const long n = state.range(0);
    const std::string& path = Workbook(n);
    ZipLimits limits;
    limits.sheetPieces = static_cast<std::uint32_t>(state.range(1));
    std::size_t pieces = 0;
    for (auto _ : state) {
        XlsxWorkbook workbook(limits);
        if (!workbook.Open(path)) state.SkipWithError(workbook.Error().c_str());
        pieces = workbook.SheetPieces();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["per_exchanger"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OpenAndRead(benchmark::State& state) {
    const long n = state.range(0);
    Case target(&DefaultModel());
    TolvanInterface host(&target);
    char text[256];
    for (auto _ : state) {
        // A fresh importer for every pass makes each one pay for the open; the case and the host
        // are reused.
        ExcelBuild importer;
        if (importer.OpenExcelFile(Workbook(n).c_str()) != 2) state.SkipWithError("not a network workbook");
        benchmark::DoNotOptimize(importer.ReadExcelCase(&target, &host, text));
    }
    Count(state, n, target);
    target.Clear(true);
}

BENCHMARK(BM_OpenWorkbook)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWorkbookPieces)
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadExcelCase)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndRead)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments, since it would report this option
    // as unrecognized.
    if (argc == 4 && std::strcmp(argv[1], "--write-workbook") == 0)
        return WriteNetworkWorkbook(argv[3], std::atol(argv[2])) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Holds just the sizes this run asked for, so a filtered run removes only what it wrote.
    for (const auto& entry : Files()) std::filesystem::remove(entry.second);
    return 0;
}
