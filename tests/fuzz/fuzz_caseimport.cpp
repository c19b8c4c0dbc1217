// Fuzz target: the whole case import through the library's real start path and the in-process
// component, with a flowsheet selection and a refresh. The input is the case file, the case
// JSON the refresh reads first (empty: no refresh) and the selected flowsheets one a line, the
// three separated by "\n=====\n". Counted objects must all be gone after each input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "corvelint/corvelbuild.h"
#include "corvelint/corvelwrapper.h"
#include "extractor/calllog.h"
#include "extractor/extrabridge.h"
#include "fuzzsupport.h"
#include "platform/automation/com.h"
#include "platform/framework/case.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/settings.h"
#include "platform/win32/environment.h"
#include "platform/win32/registry.h"
#include "tools/host/casejson.h"

namespace {

constexpr const char* kLibrary = "/virtual/vantor/xeq/extrabridge.dll";

// An installation of simulator version 38.0 whose component is the in-process one.
void InstallOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    fuzz::QuietSinks();
    std::string clsid = GuidToString(extrabridge::kRootClsid);
    std::string reg = "Windows Registry Editor Version 5.00\n\n";
    reg += "[HKEY_CLASSES_ROOT\\DATAEXTRACT.OLEINTERFACE.38.0\\CLSID]\n@=\"" + clsid + "\"\n\n";
    reg += "[HKEY_CLASSES_ROOT\\CLSID\\" + clsid + "\\InprocServer32]\n@=\"" + kLibrary + "\"\n\n";
    reg +=
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\CorvelTech\\Vantor\\38.0\\vntr]\n\"cortop\"=\"/virtual/vantor\"\n\n";
    reg +=
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\CorvelTech\\Pralux\\38.0\\vntr]\n\"cortop\"=\"/virtual/pralux\"\n\n";
    reg += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\CorvelTech\\Nerix\\38.0]\n\"NERIXTOP\"=\"/virtual/nerix\"\n";
    SetEnvironmentVariableA("CORVELINT_REGISTRY", fuzz::WriteScratchFile("installation.reg", reg).c_str());
    RegistryReload();
    CoRegisterInProcessLibrary(kLibrary, extrabridge::GetClassObject);
    extrabridge::SetCallLogEnabled(false);
    Settings::SetNumber("VantorVersion", 5);
}

void ReleaseStrings(CTList& list) {
    list.DestroyAll([](void* e, void*) { static_cast<CTString*>(e)->Release(); });
}

void Import(std::string_view caseText, std::string_view refresh, std::string_view selected) {
    std::string file = fuzz::WriteScratchFile("case.json", caseText);
    auto target = std::make_unique<Case>(&fuzz::DefaultModel());
    if (!refresh.empty()) {
        std::string error;
        if (!ReadCaseJsonText(std::string(refresh), "refresh.json", *target, &error)) return;
        target->SetCaseRefresh(true);
    }
    CTList selection;
    while (!selected.empty()) {
        size_t end = selected.find('\n');
        auto* name = new CTString(std::string(selected.substr(0, end)).c_str());
        name->AddRef();
        selection.Add(name);
        selected.remove_prefix(end == std::string_view::npos ? selected.size() : end + 1);
    }
    CorvelWrapper* wrapper = CreateObjectCorvelWrapper();
    CTList failed;
    if (wrapper->InitiateCorvelExtraction(file.c_str(), selection.Length() ? &selection : nullptr, false))
        TranslateCorvelCaseToTolvan(wrapper, target.get(), &fuzz::DefaultModel(), &failed);
    ReleaseObjectCorvelWrapper(wrapper);
    ReleaseStrings(failed);
    ReleaseStrings(selection);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InstallOnce();
    static const std::string path = GetEnvironmentString("PATH");
    long strings = CTString::LiveCount(), values = CTValue::LiveCount();
    LONG objects = ComObjectsAlive();
    std::vector<std::string_view> parts = fuzz::Parts(fuzz::Text(data, size), 3);
    Import(parts[0], parts[1], parts[2]);
    SetEnvironmentVariableA("PATH", path.c_str());  // each start puts the simulator's folders in front
    if (CTString::LiveCount() != strings || CTValue::LiveCount() != values || ComObjectsAlive() != objects)
        __builtin_trap();  // a counted object leaked or was released twice
    return 0;
}
