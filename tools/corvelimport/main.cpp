// corvelimport: the command-line host. It loads the model, settings and registry, runs one
// import through the library and prints the case as a table or as JSON, or writes it as CSV.

#include <malloc.h>
#include <pthread.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <new>

#include "csvview.h"
#include "host.h"
#include "locations.h"
#include "options.h"
#include "outputfile.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/sanitized.h"
#include "report.h"
#include "tableview.h"
#include "tools/host/casejson.h"

namespace {
namespace fs = std::filesystem;

std::string Title(const ImportResult& r) {
    return r.source == "workbook" ? "Workbook " + r.file : "Case " + r.file + " (" + r.source + ")";
}

// Writes one import's view to `out`; the JSON view is streamed as it is made.
void WriteView(std::ostream& out, Host& host, const ImportResult& r, const Options& options) {
    if (options.json) {
        CaseJsonHeader header{r.source, r.file, r.hasText, r.text, r.failed};
        WriteCaseJson(host.TheCase(), header, out, options.pretty ? kPrettyJsonIndent : kCompactJson);
    } else {
        out << RenderCaseTable(host.TheCase(), Title(r), r.failed, r.text);
    }
}

// The input among `inputs` that `path` names (the same file, by any spelling), or nullptr.
const std::string* SameAsInput(const std::string& path, const std::vector<std::string>& inputs) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return nullptr;
    for (const std::string& input : inputs)
        if (fs::equivalent(path, input, ec)) return &input;
    return nullptr;
}

// The CSV files of the case just imported, written into `folder`. Each file replaces an earlier
// one only when complete; a file that is one of the inputs is refused.
int WriteCsv(const Case& c, const fs::path& folder, const std::vector<std::string>& inputs) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        ReportError(folder.string() + ": cannot be made a folder for the CSV files" +
                    (ec ? ": " + ec.message() : std::string(" (a file of that name exists)")));
        return 1;
    }
    std::map<std::string, std::string> files = CaseCsvFiles(c);
    for (const auto& [name, text] : files) {
        std::string path = (folder / name).string();
        if (const std::string* input = SameAsInput(path, inputs)) {
            ReportError(path + ": the CSV file would overwrite the input " + *input);
            return 2;
        }
    }
    for (const auto& [name, text] : files) {
        OutputFile file;
        std::string error;
        if (!file.Open((folder / name).string(), &error) || !(file.Stream() << text) ||
            !file.Commit(&error)) {
            ReportError(error);
            return 1;
        }
    }
    return 0;
}

// The host, and with it the case, stays until the process ends: the system takes back the memory
// of a case of millions of objects at once, where releasing them one by one would cost a tenth
// of the import. A sanitized build releases it, so that its leak check sees every object go.
#ifndef CORVEL_SANITIZED
Host* g_keptHost = nullptr;  // still reachable at the end, not lost
#endif
struct KeepUntilExit {
    void operator()(Host* host) const {
#ifdef CORVEL_SANITIZED
        delete host;
#else
        g_keptHost = host;
#endif
    }
};

int Run(const Options& options) {
    std::vector<std::string> inputs = Host::InputFiles(options);
    // "-o -" is the standard output, as with other tools.
    const bool toFile = !options.output.empty() && options.output != "-";
    if (!options.csvDir.empty()) {
        std::error_code ec;
        if (fs::exists(options.csvDir, ec) && !fs::is_directory(options.csvDir, ec)) {
            ReportError(options.csvDir + ": is a file, not a folder (--csv names the folder to write into)");
            return 2;
        }
    }
    if (toFile) {
        std::error_code ec;
        if (fs::is_directory(options.output, ec)) {
            ReportError(options.output + ": is a folder, not a file (--output names the file to write)");
            return 2;
        }
        if (const std::string* input = SameAsInput(options.output, inputs)) {
            ReportError(options.output + ": --output names an input of this command (" + *input + ")");
            return 2;
        }
    }
    std::unique_ptr<Host, KeepUntilExit> held(new Host);
    Host& host = *held;
    std::string error;
    if (!host.Prepare(options, &error)) {
        ReportError(error);
        return 1;
    }
    struct Import {
        Options options;
        std::string shown;  // the file as the user reads it
        std::string csvFolder;
    };
    std::vector<Import> imports;
    if (options.command == Command::Example) {
        Options c = options, w = options;
        c.command = Command::Case;
        c.file = ExampleFile("case.json");
        w.command = Command::Workbook;
        w.file = ExampleFile("network.xlsx");
        std::string csv = options.csvDir.empty() ? "" : (fs::path(options.csvDir) / "");
        imports = {{c, ShownPath(c.file), csv.empty() ? "" : csv + "case"},
                   {w, ShownPath(w.file), csv.empty() ? "" : csv + "workbook"}};
    } else {
        imports = {{options, options.file, options.csvDir}};
    }

    // The view goes to standard output, or to --output once everything has succeeded. With
    // --csv alone the CSV files are the output.
    const bool view = options.csvDir.empty() || options.json || !options.output.empty();
    std::unique_ptr<OutputFile> file;
    if (view && toFile) {
        file = std::make_unique<OutputFile>();
        if (!file->Open(options.output, &error)) {
            ReportError(error);
            return 1;
        }
    }
    std::ostream& out = file ? file->Stream() : std::cout;
    const bool list = options.json && imports.size() > 1;  // the example's two views as one JSON list
    int status = 0;
    size_t shown = 0;
    if (view && list) out << "[\n";
    for (const Import& one : imports) {
        host.ResetCase();
        ImportResult r = RunImport(host, one.options, one.shown);
        if (!r.ok) {
            status = 1;
            continue;
        }
        if (view) {
            if (shown++ > 0) out << (list ? "," : "\n");
            WriteView(out, host, r, options);
        }
        if (!one.csvFolder.empty()) {
            int csv = WriteCsv(host.TheCase(), one.csvFolder, inputs);
            if (csv) status = std::max(status, csv);
        }
    }
    if (view && list) out << "]\n";
    if (file) {
        if (status != 0) return status;  // the earlier file stays as it was
        if (!file->Commit(&error)) {
            ReportError(error);
            return 1;
        }
        return 0;
    }
    out.flush();
    if (view && !out) {
        ReportError("cannot write the standard output");
        return 1;
    }
    return status;
}
}  // namespace

int main(int argc, char** argv) {
    // Each thread of an import (the builders, the sheet's pieces, the writer) allocates from a
    // heap of its own, which the allocator grows a few pages at a time; every growth changes the
    // address space and so stops the page faults of all the other threads. A thread's heap now
    // starts with, and grows by, 32 MiB of address space (memory only as it is used).
    mallopt(M_TOP_PAD, 32 << 20);
    // The import's threads come and go by the dozen (builders, the sheet's pieces, the writer),
    // and the system keeps the stacks of ended threads for the next ones only up to a few tens of
    // megabytes: with the usual 8 MiB a stack, most are unmapped when their thread ends (a pause
    // of the whole process each) and mapped anew for the next. Their work nests no deeper than
    // the files' own limits (64 levels of JSON, 128 of XML), for which 1 MiB is ample.
    pthread_attr_t threads;
    if (pthread_attr_init(&threads) == 0) {
        if (pthread_attr_setstacksize(&threads, std::size_t{1} << 20) == 0)
            pthread_setattr_default_np(&threads);
        pthread_attr_destroy(&threads);
    }
    std::string error;
    Command named = Command::Example;
    std::optional<Options> options = ParseOptions(argc, argv, &error, &named);
    if (!options) {
        ReportError(error);
        std::string word = named == Command::Example ? "" : CommandWord(named) + " ";
        ReportError("usage: " + Synopsis(named) + " (corvelimport " + word + "--help tells more)");
        return 2;
    }
    if (options->command == Command::Help) {
        std::cout << HelpText(options->helpFor);
        return 0;
    }
    if (options->command == Command::ProgramVersion) {
        std::cout << "corvelimport " << CORVELINT_VERSION << "\n";
        return 0;
    }
    SetVerbosity(options->quiet     ? Verbosity::Quiet
                 : options->verbose ? Verbosity::Verbose
                                    : Verbosity::Normal);
    try {
        return Run(*options);
    } catch (const COleDispatchException& e) {
        ReportError(std::string("the data-extraction component failed: ") + e.what());
    } catch (const FrameworkError& e) {
        ReportError(e.what());
    } catch (const std::bad_alloc&) {
        ReportError("the import needs more memory than this machine gave it");
    } catch (const std::exception&) {
        // The text of a standard-library or third-party exception speaks of the code, not of the
        // user's files; every error the user can mend is reported with its own message before this.
        ReportError("the import stopped on an internal error");
    }
    return 1;
}
