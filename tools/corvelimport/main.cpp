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
std::string View(Host& host, const ImportResult& r, bool json) {
    if (json) {
        CaseJsonHeader header{r.source, r.file, r.hasText, r.text, r.failed};
        return WriteCaseJson(host.TheCase(), header);
    }
    std::string title = r.source == "workbook" ? "Workbook " + r.file : "Case " + r.file + " (" + r.source + ")";
    return RenderCaseTable(host.TheCase(), title, r.failed, r.text);
}

bool Emit(const std::string& text, const std::string& output) {
    if (output.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0;
    }
    std::ofstream out(output, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "corvelimport: cannot write %s\n", output.c_str());
        return false;
    }
    return true;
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
    std::string text;
    bool ok = true;
    for (size_t k = 0; k < imports.size(); ++k) {
        host.ResetCase();
        ImportResult r = RunImport(host, imports[k]);
        ok = ok && r.ok;
        if (!r.ok) continue;
        if (options.json && imports.size() > 1) text += k == 0 ? "[\n" : ",\n";
        std::string view = View(host, r, options.json);
        if (options.json && imports.size() > 1) view.pop_back();  // the newline goes after the list
        text += view;
        if (!options.json && k + 1 < imports.size()) text += "\n";
    }
    if (options.json && imports.size() > 1 && !text.empty()) text += "\n]\n";
    if (!Emit(text, options.output)) return 1;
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
