// The four imports of corvelimport, each through the library's exported entry points.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corvelint/corvelbuild.h"
#include "corvelint/corvelwrapper.h"
#include "corvelint/excelbuild/excelbuild.h"
#include "host.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/framework/casejson.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/settings.h"
#include "platform/spreadsheet/excelwrapper.h"
#include "platform/win32/w32string.h"

namespace {
const char* const kVersions[] = {"32.0", "34.0", "35.0", "36.0", "37.0", "38.0"};

void Report(const std::string& line) { std::fprintf(stderr, "corvelimport: %s\n", line.c_str()); }

// The setting index of a version given as "38.0" or as "5"; -1 when it is neither.
int VersionIndex(const std::string& v) {
    for (int i = 0; i < 6; ++i)
        if (v == kVersions[i] || v == std::to_string(i)) return i;
    return -1;
}

// The caller's selection list of CTStrings; released when the import is over.
class Selection {
public:
    explicit Selection(const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            CTString* s = new CTString(n.c_str());
            s->AddRef();
            m_list.Add(s);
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
    for (long i = 0; i < list.Length(); ++i) out.push_back(static_cast<CTString*>(list.RetrieveIDX(i))->GetString());
    list.DestroyAll([](void* e, void*) { static_cast<CTString*>(e)->Release(); });
    return out;
}

struct WrapperRelease {
    void operator()(CorvelWrapper* w) const { ReleaseObjectCorvelWrapper(w); }
};

ImportResult SimulatorImport(Host& host, const Options& o) {
    ImportResult r;
    r.source = o.command == Command::Case ? "case" : o.command == Command::Attach ? "attach" : "proii";
    r.file = o.file;
    if (o.command == Command::Case && !o.version.empty()) {
        int index = VersionIndex(o.version);
        if (index < 0) {
            Report("unknown simulator version \"" + o.version + "\" (known: 32.0, 34.0, 35.0, 36.0, 37.0, 38.0)");
            return r;
        }
        Settings::SetNumber("VantorVersion", index);
    }
    if (!o.refreshFrom.empty()) {
        std::string error;
        if (!ReadCaseJson(o.refreshFrom, host.TheCase(), &error)) {
            Report(error);
            return r;
        }
        host.TheCase().SetCaseRefresh(true);
    }
    std::unique_ptr<CorvelWrapper, WrapperRelease> wrapper(CreateObjectCorvelWrapper());
    Selection selection(o.flowsheets);
    short started = 0;
    COleDispatchDriver simulator;
    if (o.command == Command::Case) {
        started = wrapper->InitiateCorvelExtraction(o.file.c_str(), selection.Get(), false);
    } else if (o.command == Command::Attach) {
        int index = VersionIndex(o.version);
        std::string version = index >= 0 ? kVersions[index] : o.version;
        HRESULT hr = S_OK;
        if (!simulator.CreateDispatch(("Vantor.Simulation." + version).c_str(), &hr)) {
            Report("no running simulator of version " + version + " can be reached (" + HResultText(hr) + ")");
            return r;
        }
        if (!simulator.InvokeMethod<bool>(1, o.file.c_str())) {
            Report("the simulator could not open " + o.file);
            return r;
        }
        started = wrapper->InitiateCorvelDovaExtraction(simulator.m_lpDispatch, version.c_str(), selection.Get(), false);
    } else {
        started = wrapper->InitiateProIIExtraction(o.file.c_str());
    }
    if (!started) {
        Report("the extraction of " + o.file + " did not start");
        return r;
    }
    CTList failed;
    short walked = o.command == Command::ProII
                       ? TranslateProIICaseToTolvan(wrapper.get(), &host.TheCase(), &host.TheModel(), &failed)
                       : TranslateCorvelCaseToTolvan(wrapper.get(), &host.TheCase(), &host.TheModel(), &failed);
    r.failed = Names(failed);
    const char* fate = o.command == Command::ProII ? "kept with the values read before the failure"
                                                   : "left out of the case";
    for (const std::string& f : r.failed) Report("failed: " + f + " (its values are unusable; " + fate + ")");
    if (!walked) {
        Report(o.file + " holds no process stream: nothing was imported");
        return r;
    }
    r.ok = true;
    return r;
}

ImportResult WorkbookImport(Host& host, const Options& o) {
    ImportResult r;
    r.source = "workbook";
    r.file = o.file;
    ExcelBuild build;
    short kind = build.OpenExcelFile(o.file.c_str());
    if (kind != 2) {
        W32String a1;
        char cellName[] = "A1";
        if (!build.GetExcelWrapper()->GetCellValue(cellName, &a1)) {
            std::string why = build.GetExcelWrapper()->LastError();
            Report(o.file + " cannot be read as a workbook" + (why.empty() ? "" : ": " + why));
        } else {
            Report(o.file + " is not a heat-exchanger network workbook: cell A1 holds \"" + a1.ToUtf8() +
                   "\", not \"Heat Exchanger\"");
        }
        return r;
    }
    char text[256] = "";
    if (!build.ReadExcelCase(&host.TheCase(), &host.Interface(), text)) {
        Report(o.file + " lists no exchanger: row 3 (the first exchanger row) has no name in column A");
        return r;
    }
    r.hasText = true;
    r.text = text;
    r.ok = true;
    return r;
}
}  // namespace

ImportResult RunImport(Host& host, const Options& options) {
    return options.command == Command::Workbook ? WorkbookImport(host, options) : SimulatorImport(host, options);
}
