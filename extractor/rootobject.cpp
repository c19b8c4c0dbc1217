// The component's root object: set-up, extraction from a file, a flowsheet or a running simulator.
#include "extractor/rootobject.h"

#include "extractor/caseloader.h"
#include "platform/framework/errormsg.h"

namespace extrabridge {

RootObject* RootObject::Create() {
    return new RootObject();
}

// The dispatch id picks a handler from RootCalls(), which works back through this object's public
// methods. The exception and argument outputs are not filled here.
HRESULT RootObject::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO*, UINT*) {
    return InvokeFromTable(Target::Root, RootCalls(), *this, dispid, flags, params, result);
}

void RootObject::SetFiles(std::string searchPath, std::string fileName) {
    m_searchPath = std::move(searchPath);
    m_fileName = std::move(fileName);
}

// An empty caseFile still sets m_attached, so the next Extract() fails with `reason` instead of
// falling back to the file of SetFiles(). Only Close() clears the flag.
void RootObject::Attach(std::string caseFile, std::string reason) {
    m_attached = true;
    m_attachedFile = std::move(caseFile);
    m_attachReason = std::move(reason);
}

// Replacing m_data also drops an earlier extraction's results, so Data() never serves an old case
// after a failure.
void RootObject::Fail(const std::string& argument) {
    ErrorMsg(kMsgCaseFileError, argument.c_str());
    m_data.Reset(DataObject::Create(nullptr));
}

bool RootObject::Extract(const std::vector<std::string>* flowsheets) {
    // Once attached, the running simulator's case is extracted, whatever file 127 named.
    const std::string& file = m_attached ? m_attachedFile : m_fileName;
    if (file.empty()) {
        Fail(m_attached ? "(running simulator): " + m_attachReason : "(no file): no case file was named");
        return false;
    }
    CaseLoadResult loaded = LoadCaseFile(file);
    if (!loaded.data) {
        Fail(loaded.error);
        return false;
    }
    if (flowsheets)
        for (const std::string& name : *flowsheets)
            if (!loaded.data->HasFlowsheet(name)) {
                // Not a fault of the file: the message names the flowsheet and lists the case's.
                std::string known;
                for (const std::string& f : loaded.data->flowsheets) known += (known.empty() ? "" : ", ") + f;
                // For name X, file c.json and flowsheets A and B this reads: "X" (c.json has the
                // flowsheets A, B).
                std::string argument = "\"" + name + "\" (" + file + " has " +
                                       (known.empty() ? "no sub-flowsheet" : "the flowsheets " + known) + ")";
                ErrorMsg(kMsgUnknownFlowsheet, argument.c_str());
                m_data.Reset(DataObject::Create(nullptr));
                return false;
            }
    // The move empties loaded.data, so every check on the case has to come before it.
    m_data.Reset(DataObject::Create(std::move(loaded.data)));
    return true;
}

DataObject* RootObject::Data() {
    if (!m_data) m_data.Reset(DataObject::Create(nullptr));
    return m_data.Get();
}

// The PRO/II version and folder survive. With the file and the attachment forgotten, Extract()
// fails until SetFiles() or Attach() names a case again.
void RootObject::Close() {
    m_searchPath.clear();
    m_fileName.clear();
    m_attached = false;
    m_attachedFile.clear();
    m_attachReason.clear();
    m_data.Reset();
}

}  // namespace extrabridge
