// The stand-in of a running simulator: an automation object that holds an opened case file.
//
// "Open" (kDispSimulatorOpen, method, BSTR file -> BOOL) opens a case file: TRUE when the file can be
// read, FALSE with a "CaseFileError" report otherwise; its content is checked when the
// component extracts it. "FileName" (kDispSimulatorFileName, property get -> BSTR) gives the absolute path of
// the opened file, "" before one is opened. GetIDsOfNames knows both names (in any case). The
// component's root asks for the file through IDispatch only, so a simulator made by another
// copy of the component (the loadable module) serves as well as this one.
#pragma once

#include <string>

#include "platform/automation/unknwn.h"
#include "platform/extraction/contract.h"

namespace extrabridge {

class SimulatorObject final : public DispatchObject {
  public:
    static SimulatorObject* Create();  // one reference, the caller's

    HRESULT GetIDsOfNames(REFIID iid, char16_t** names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID dispid, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override;

    bool Open(const std::string& file);
    const std::string& FileName() const { return m_file; }

  private:
    SimulatorObject() = default;
    ~SimulatorObject() override = default;

    std::string m_file;
};

}  // namespace extrabridge
