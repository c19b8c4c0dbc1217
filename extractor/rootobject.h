// The root object of the data-extraction component.
//
// It remembers the search path and case file (kDispSetUp), attaches to a running simulator
// (130), keeps the PRO/II settings (133, 134), extracts the case file (128, 165, 132), hands
// out the data object (129) and closes (111). An extraction that cannot load or check the case
// file answers FALSE and reports "CaseFileError" through the framework's message sink. The data
// object handed out before any successful extraction, or after a failed one, serves an empty
// case, so that a caller that asks for it after a failure gets counts of 0, not an error.
#pragma once

#include <string>
#include <vector>

#include "extractor/dataobject.h"
#include "platform/automation/comref.h"
#include "platform/automation/unknwn.h"

namespace extrabridge {

class RootObject final : public DispatchObject {
  public:
    static RootObject* Create();  // one reference, the caller's

    HRESULT Invoke(DISPID dispid, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override;

    // ---- state and steps used by the handlers (rootcalls.cpp) ----
    void SetFiles(std::string searchPath, std::string fileName);
    // Attaches to the case file of a running simulator; "" detaches with `reason` kept for the
    // report of the next extraction.
    void Attach(std::string caseFile, std::string reason);
    void SetProIIVersion(std::string version) { m_proiiVersion = std::move(version); }
    void SetProIISystemFolder(std::string folder) { m_proiiFolder = std::move(folder); }

    // Loads and checks the case file; true on success. `flowsheets` must all be in the case.
    bool Extract(const std::vector<std::string>* flowsheets = nullptr);
    // The data object, created empty when there is none yet; the caller gets no reference.
    DataObject* Data();
    void Close();

  private:
    RootObject() = default;
    ~RootObject() override = default;
    void Fail(const std::string& argument);

    std::string m_searchPath;
    std::string m_fileName;
    bool m_attached = false;
    std::string m_attachedFile;
    std::string m_attachReason;
    std::string m_proiiVersion;
    std::string m_proiiFolder;
    ComRef<DataObject> m_data;
};

using RootTable = DispatchTable<RootObject>;
const RootTable& RootCalls();

}  // namespace extrabridge
