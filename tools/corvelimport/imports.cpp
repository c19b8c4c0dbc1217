// The four imports of corvelimport, each through the library's exported entry points.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "corvelint/corvelbuild.h"
#include "corvelint/corvelwrapper.h"
#include "corvelint/excelbuild/excelbuild.h"
#include "failurereason.h"
#include "filekind.h"
#include "host.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/builders.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctref.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/settings.h"
#include "platform/spreadsheet/excelwrapper.h"
#include "platform/win32/registry.h"
#include "platform/win32/w32string.h"
#include "progress.h"
#include "report.h"
#include "startfailure.h"
#include "tools/host/casejson.h"
#include "workbooknotes.h"

namespace {
namespace fs = std::filesystem;
using extraction::kSimulatorVersionCount;
using extraction::kSimulatorVersions;

// "0 to 5, or 32.0, 34.0, ...": what --version and the setting "VantorVersion" accept.
std::string KnownVersions() {
    std::string list = "0 to " + std::to_string(kSimulatorVersionCount - 1) + ", or ";
    for (int i = 0; i < kSimulatorVersionCount; ++i)
        list += (i ? ", " : "") + std::string(kSimulatorVersions[i]);
    return list;
}

// The setting index of a version given as "38.0" or as "5"; -1 when it is neither.
int VersionIndex(const std::string& v) {
    for (int i = 0; i < kSimulatorVersionCount; ++i)
        if (v == kSimulatorVersions[i] || v == std::to_string(i)) return i;
    return -1;
}

// The setting "VantorVersion" as the library reads it, an index: a version text in the
// settings file ("38.0") becomes its index. A value that is neither is "not a known version";
// no value at all is "not configured" (the library would read a missing setting as 0, the
// oldest version, which is a guess, not a choice the user made).
bool CheckVersionSetting(const Host& host) {
    const std::string where = host.SettingsFile().empty() ? "" : " in " + host.SettingsFile();
    if (!Settings::Has("VantorVersion")) {
        ReportError("no simulator version is configured: set \"VantorVersion\"" + where +
                    " or give --version V (known: " + KnownVersions() + ")");
        return false;
    }
    std::string given = GetConfigString("VantorVersion", 0);
    int index = VersionIndex(given);
    if (index < 0) {
        ReportError("the setting \"VantorVersion\"" + where + " is " + given +
                    ", not a known version (known: " + KnownVersions() + ")");
        return false;
    }
    Settings::SetNumber("VantorVersion", index);
    return true;
}

// The caller's selection list of CTStrings; released when the import is over.
class Selection {
  public:
    explicit Selection(const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            m_list.Add(CTRef<CTString>::Make(n.c_str()).Hand());
        }
    }
    ~Selection() {
        m_list.DestroyAll([](void* e, void*) { static_cast<CTString*>(e)->Release(); });
    }
    CTList* Get() { return m_list.Length() ? &m_list : nullptr; }

  private:
    CTList m_list;
};

std::vector<std::string> Names(CTList& list) {
    std::vector<std::string> out;
    for (long i = 0; i < list.Length(); ++i)
        out.push_back(static_cast<CTString*>(list.RetrieveIDX(i))->GetString());
    list.DestroyAll([](void* e, void*) { static_cast<CTString*>(e)->Release(); });
    return out;
}

// The library's reasons for a refusal, to follow the host's words on one line: without the
// library's own spelling of the file (the line starts with the file as the user gave it; the
// component may name it by its absolute path).
std::string ReasonsAbout(const std::string& file) {
    std::string reason = TakeReasons();
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    for (const std::string& spelling : {file, ec ? file : absolute.lexically_normal().string()}) {
        if (spelling.empty()) continue;
        const std::string named = spelling + ": ";
        size_t at = reason.compare(0, named.size(), named) == 0 ? 0 : reason.find(": " + named);
        if (at == std::string::npos) continue;
        reason.erase(at == 0 ? 0 : at + 2, named.size());
        break;
    }
    return reason;
}

// "FILE: what failed: the library's reason", or without the reason when it gave none.
std::string Refusal(const std::string& file, const std::string& shown, const std::string& failed) {
    const std::string reason = ReasonsAbout(file);
    return shown + ": " + failed + (reason.empty() ? "" : ": " + reason);
}

struct WrapperRelease {
    void operator()(CorvelWrapper* w) const { ReleaseObjectCorvelWrapper(w); }
};

ImportResult SimulatorImport(Host& host, const Options& o, const std::string& shown) {
    ImportResult r;
    r.source = o.command == Command::Case ? "case" : o.command == Command::Attach ? "attach" : "proii";
    r.file = shown;
    std::string error;
    if (!host.PrepareRegistry(&error)) {
        ReportError(error);
        return r;
    }
    if (o.command == Command::Case && !o.version.empty()) {
        int index = VersionIndex(o.version);
        if (index < 0) {
            ReportError("unknown simulator version \"" + o.version + "\" (known: " + KnownVersions() + ")");
            return r;
        }
        Settings::SetNumber("VantorVersion", index);
    } else if (o.command == Command::Case && !CheckVersionSetting(host)) {
        return r;
    }
    // The version text the start looks for: the setting's (case), the caller's (attach).
    std::string version;
    if (o.command == Command::Case) {
        version = kSimulatorVersions[static_cast<int>(GetConfigData("VantorVersion", 0))];
    } else if (o.command == Command::Attach) {
        int index = VersionIndex(o.version);
        version = index >= 0 ? kSimulatorVersions[index] : o.version;
    }
    std::unique_ptr<CorvelWrapper, WrapperRelease> wrapper(CreateObjectCorvelWrapper());
    Selection selection(o.flowsheets);
    short started = 0;
    // A refresh of a case file reads the view it refreshes on a thread of its own while the
    // component loads the file on this one (where its objects belong): the reader touches only
    // the case and the component nothing of it. Alone, the view comes first, and a view that
    // cannot be read stops before the start.
    const bool beside = o.command == Command::Case && !o.refreshFrom.empty() && BuilderThreads() > 1;
    if (!o.refreshFrom.empty()) {
        bool read = true;
        auto readView = [&] { read = ReadCaseJson(o.refreshFrom, host.TheCase(), &error); };
        if (beside)
            BuildBesideCaller(readView, [&] {
                started = wrapper->InitiateCorvelExtraction(o.file.c_str(), selection.Get(), false);
            });
        else
            readView();
        if (!read) {
            ReportError(error);
            return r;
        }
        host.TheCase().SetCaseRefresh(true);
    }
    COleDispatchDriver simulator;
    if (beside) {
        // Started beside the view.
    } else if (o.command == Command::Case) {
        started = wrapper->InitiateCorvelExtraction(o.file.c_str(), selection.Get(), false);
    } else if (o.command == Command::Attach) {
        HRESULT hr = S_OK;
        const std::string progId = "Vantor.Simulation." + version;
        if (!simulator.CreateDispatch(progId.c_str(), &hr)) {
            ExplainRegisteredClass(host.RegistryFile(), progId,
                                   "the running simulator of version " + version);
            const std::string reason = ReasonsAbout(o.file);
            ReportError("no running simulator of version " + version + " can be reached (" + HResultText(hr) +
                        ")" + (reason.empty() ? "" : ": " + reason));
            return r;
        }
        if (!simulator.InvokeMethod<bool>(extraction::kDispSimulatorOpen, o.file.c_str())) {
            ReportError(Refusal(o.file, shown, "the simulator could not open the file") +
                        WrongKindHint(o.file, shown, "attach"));
            return r;
        }
        started = wrapper->InitiateCorvelDovaExtraction(simulator.m_lpDispatch, version.c_str(),
                                                        selection.Get(), false);
    } else {
        started = wrapper->InitiateProIIExtraction(o.file.c_str());
    }
    if (!started) {
        if (o.command == Command::ProII)
            ExplainRegisteredClass(host.RegistryFile(), extraction::kProIIProgId,
                                   "the PRO/II data-extraction component");
        else
            ExplainSimulatorStart(host.RegistryFile(), version);
        ReportError(Refusal(o.file, shown, "the extraction did not start") +
                    WrongKindHint(o.file, shown, r.source));
        return r;
    }
    CTList failed;
    // The walk adds one item per object; the wrapper's counts grow to the total as it learns them.
    ProgressLine progress(!o.quiet, "objects");
    size_t added = 0;
    // Without a progress line (not a terminal, or quiet) the case is not watched at all.
    if (progress.Enabled())
        host.TheCase().SetAddObserver([&](const CTItem&) {
            const CorvelWrapper& w = *wrapper;
            size_t total = static_cast<size_t>(w.nFeeds) + w.nProducts + w.nStreams + w.nUtilityStreams +
                           w.nUnitOps + w.nNewObjects;
            ++added;
            progress.Update(added, std::max(total, added));
        });
    short walked =
        o.command == Command::ProII
            ? TranslateProIICaseToTolvan(wrapper.get(), &host.TheCase(), &host.TheModel(), &failed)
            : TranslateCorvelCaseToTolvan(wrapper.get(), &host.TheCase(), &host.TheModel(), &failed);
    host.TheCase().SetAddObserver(nullptr);
    progress.Clear();
    r.failed = Names(failed);
    const char* fate =
        o.command == Command::ProII ? "kept with the values read before the failure" : "left out of the case";
    const char* suffix = o.command == Command::ProII ? "TalkToProII" : "TalkToCorvel";
    for (const std::string& f : r.failed)
        ReportNote("failed: " + f + " (" + FailureReason(*wrapper, host.TheModel(), f, suffix) + "; " + fate +
                   ")");
    if (!walked) {
        ReportError(shown + " holds no process stream: nothing was imported");
        return r;
    }
    r.ok = true;
    return r;
}

ImportResult WorkbookImport(Host& host, const Options& o, const std::string& shown) {
    ImportResult r;
    r.source = "workbook";
    r.file = shown;
    ExcelBuild build;
    short kind = build.OpenExcelFile(o.file.c_str());
    if (kind == 0) {
        // The reader's own reason: not found, not a zip archive, a missing part, bad XML, a limit.
        std::string why = build.GetExcelWrapper()->LastError();
        ReportError(shown + ": cannot be read as a workbook" + (why.empty() ? "" : ": " + why) +
                    WrongKindHint(o.file, shown, "workbook"));
        return r;
    }
    if (kind != 2) {
        W32String a1;
        char cellName[] = "A1";
        std::string holds = build.GetExcelWrapper()->GetCellValue(cellName, &a1) ? a1.ToUtf8() : "";
        ReportError(shown + " is not a heat-exchanger network workbook: cell A1 holds \"" + holds +
                    "\", not \"Heat Exchanger\"");
        return r;
    }
    char text[256] = "";
    ProgressLine progress(!o.quiet, "rows");
    size_t rows = progress.Enabled() ? ExchangerRowCount(*build.GetExcelWrapper()) : 0, done = 0;
    if (progress.Enabled())
        host.TheCase().SetAddObserver([&](const CTItem& item) {
            // One exchanger item per row.
            if (std::strncmp(item._get_szClassName(), "ht", 2) == 0) progress.Update(++done, rows);
        });
    Case* imported = build.ReadExcelCase(&host.TheCase(), &host.Interface(), text);
    host.TheCase().SetAddObserver(nullptr);
    progress.Clear();
    if (!imported) {
        // With a first exchanger row, the import refused the workbook and has said why.
        const std::string reason = ReasonsAbout(o.file);
        if (!reason.empty()) {
            ReportError(shown + ": " + reason);
            return r;
        }
        W32String a3;
        char firstRow[] = "A3";
        const std::string first = build.GetExcelWrapper()->GetCellValue(firstRow, &a3) ? a3.ToUtf8() : "";
        const bool listed = !first.empty() && first != "\"\"" && first != "<empty>";
        ReportError(shown +
                    (listed
                         ? " was not imported"
                         : " lists no exchanger: row 3 (the first exchanger row) has no name in column A"));
        return r;
    }
    r.hasText = true;
    r.text = text;
    r.ok = true;
    // What the import took on trust, after the result: the first cells and how many more (not
    // even looked for with --quiet, which would not show them).
    constexpr size_t kShownNotes = 20;
    std::vector<std::string> notes;
    if (!o.quiet) notes = WorkbookNotes(*build.GetExcelWrapper());
    for (size_t i = 0; i < notes.size() && i < kShownNotes; ++i) ReportNote(shown + ": " + notes[i]);
    if (notes.size() > kShownNotes)
        ReportNote(shown + ": and " + std::to_string(notes.size() - kShownNotes) + " more cells like these");
    return r;
}
}  // namespace

ImportResult RunImport(Host& host, const Options& options, const std::string& shownFile) {
    // A folder is not a file to read: say so, instead of the reader's less direct reason.
    std::error_code ec;
    for (const std::string* path : {&options.file, &options.refreshFrom})
        if (!path->empty() && std::filesystem::is_directory(*path, ec)) {
            ImportResult r;
            ReportError((path == &options.file ? shownFile : *path) + ": is a folder, not " +
                        (path == &options.refreshFrom           ? "a case JSON file"
                         : options.command == Command::Workbook ? "a workbook"
                                                                : "a case file"));
            return r;
        }
    ReasonHold hold;
    return options.command == Command::Workbook ? WorkbookImport(host, options, shownFile)
                                                : SimulatorImport(host, options, shownFile);
}
