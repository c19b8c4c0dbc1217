// The stand-in of a running simulator: an automation object holding an opened case file.
#include "extractor/simulator.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "extractor/dispatchtable.h"
#include "platform/framework/errormsg.h"

namespace extrabridge {
namespace {

// A file that cannot be opened is an answer of FALSE, not a failed call: the HRESULT stays S_OK.
HRESULT OpenCall(SimulatorObject& sim, const DispCall& call) {
    call.ReturnBool(sim.Open(call.Text(0)));
    return S_OK;
}

HRESULT FileNameCall(SimulatorObject& sim, const DispCall& call) {
    call.ReturnText(sim.FileName());
    return S_OK;
}

const DispatchTable<SimulatorObject>& Table() {
    static const DispatchTable<SimulatorObject> table = {
        {extraction::kDispSimulatorOpen, {DISPATCH_METHOD, {VT_BSTR}, OpenCall}},
        {extraction::kDispSimulatorFileName, {DISPATCH_PROPERTYGET, {}, FileNameCall}},
    };
    return table;
}

// Folds ASCII letters only; any other character must match exactly. The loop stops at the shorter
// name's end, so the final test is what refuses "OpenX" or "Ope" for "Open".
bool SameNameIgnoringCase(const char16_t* name, const char* known) {
    for (; *name && *known; ++name, ++known) {
        char16_t a = *name, b = static_cast<unsigned char>(*known);
        if (a >= u'a' && a <= u'z') a -= u'a' - u'A';
        if (b >= u'a' && b <= u'z') b -= u'a' - u'A';
        if (a != b) return false;
    }
    return *name == 0 && *known == 0;
}

}  // namespace

SimulatorObject* SimulatorObject::Create() {
    return new SimulatorObject();
}

HRESULT SimulatorObject::GetIDsOfNames(REFIID, char16_t** names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    HRESULT hr = S_OK;
    // Filled before any name is looked at, so each id is defined on the early return below as
    // well.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (!names[0]) return DISP_E_UNKNOWNNAME;
    if (SameNameIgnoringCase(names[0], "Open"))
        ids[0] = extraction::kDispSimulatorOpen;
    else if (SameNameIgnoringCase(names[0], "FileName"))
        ids[0] = extraction::kDispSimulatorFileName;
    else
        hr = DISP_E_UNKNOWNNAME;
    // The id found for the member stays in ids[0] despite the error: "Open" with one argument name
    // gives its id, then DISPID_UNKNOWN.
    if (count > 1) hr = DISP_E_UNKNOWNNAME;  // neither member has named arguments
    return hr;
}

HRESULT SimulatorObject::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO*, UINT*) {
    return InvokeFromTable(Target::Simulator, Table(), *this, dispid, flags, params, result);
}

// On failure m_file is left alone, so FileName() goes on giving the file opened before.
bool SimulatorObject::Open(const std::string& file) {
    std::error_code ec;
    // Folders are tested first because on some platforms a file stream opens a folder without an
    // error.
    const bool folder = !file.empty() && std::filesystem::is_directory(file, ec);
    std::ifstream in;
    if (!file.empty() && !folder) in.open(file, std::ios::binary);
    if (file.empty() || folder || !in) {
        // Taken before the strings below are built, since library calls in between may overwrite
        // errno.
        const int error = errno;
        std::string why = file.empty() ? "no file was named"
                          : folder     ? "it is a folder"
                                       : std::strerror(error);
        ErrorMsg(kMsgCaseFileError,
                 ((file.empty() ? "(no file)" : file) + ": cannot be opened: " + why).c_str());
        return false;
    }
    std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    // An absolute path keeps its meaning if the working directory changes later. Normalising is
    // textual: /a/b/../c.json becomes /a/c.json. If no absolute path can be made, the name is kept
    // as given.
    m_file = ec ? file : absolute.lexically_normal().string();
    return true;
}

}  // namespace extrabridge
