// corvelimport: the command-line host. It loads the model, settings and registry, runs one
// import through the library and prints the case as a table or as JSON.

#include <cstdio>
#include <fstream>
#include <iostream>

#include "host.h"
#include "options.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/framework/casejson.h"
#include "platform/framework/exceptions.h"
#include "tableview.h"

namespace {
std::string Title(const ImportResult& r) {
    return r.source == "workbook" ? "Workbook " + r.file : "Case " + r.file + " (" + r.source + ")";
}

// Writes one import's view to `out`; the JSON view is streamed as it is made.
void WriteView(std::ostream& out, Host& host, const ImportResult& r, bool json) {
    if (json) {
        CaseJsonHeader header{r.source, r.file, r.hasText, r.text, r.failed};
        WriteCaseJson(host.TheCase(), header, out);
    } else {
        out << RenderCaseTable(host.TheCase(), Title(r), r.failed, r.text);
    }
}

int Run(const Options& options) {
    Host host;
    std::string error;
    if (!host.Prepare(options, &error)) {
        std::fprintf(stderr, "corvelimport: %s\n", error.c_str());
        return 1;
    }
    std::vector<Options> imports;
    if (options.command == Command::Example) {
        Options c = options, w = options;
        c.command = Command::Case;
        c.file = std::string(CORVEL_SOURCE_DIR) + "/examples/case.json";
        w.command = Command::Workbook;
        w.file = std::string(CORVEL_SOURCE_DIR) + "/examples/network.xlsx";
        imports = {c, w};
    } else {
        imports = {options};
    }
    std::ofstream file;
    if (!options.output.empty()) {
        file.open(options.output, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "corvelimport: cannot write %s\n", options.output.c_str());
            return 1;
        }
    }
    std::ostream& out = options.output.empty() ? std::cout : file;
    const bool list = options.json && imports.size() > 1;  // the example's two views as one JSON list
    bool ok = true;
    size_t shown = 0;
    if (list) out << "[\n";
    for (const Options& one : imports) {
        host.ResetCase();
        ImportResult r = RunImport(host, one);
        ok = ok && r.ok;
        if (!r.ok) continue;
        if (shown++ > 0) out << (list ? "," : "\n");
        WriteView(out, host, r, options.json);
    }
    if (list) out << "]\n";
    out.flush();
    if (!out) {
        std::fprintf(stderr, "corvelimport: cannot write %s\n",
                     options.output.empty() ? "the standard output" : options.output.c_str());
        return 1;
    }
    return ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<Options> options = ParseOptions(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "corvelimport: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (options->command == Command::Help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (options->command == Command::ProgramVersion) {
        std::printf("corvelimport %s\n", CORVELINT_VERSION);
        return 0;
    }
    try {
        return Run(*options);
    } catch (const COleDispatchException& e) {
        std::fprintf(stderr, "corvelimport: the data-extraction component failed: %s\n", e.what());
    } catch (const FrameworkError& e) {
        std::fprintf(stderr, "corvelimport: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvelimport: %s\n", e.what());
    }
    return 1;
}
