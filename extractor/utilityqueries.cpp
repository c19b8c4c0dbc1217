// The utility-stream queries: count, names (counting from 0) and the utility table of kDispUtilityData.
#include "extractor/dataobject.h"

namespace extrabridge {

using namespace extraction;

namespace {

HRESULT UtilityCount(const DataObject& data, const DispCall& call) {
    return AnswerCount(data.Case().utilities, call);
}

HRESULT UtilityName(const DataObject& data, const DispCall& call) {
    return AnswerNameAt(data.Case().utilities, 0, call);
}

// Arguments, first one first: 0 name; 1 mode; 2 coefficient; 3 viscosity; 4 conductivity;
// 5 density; 6 inlet temperature; 7 unused R8; 8 inlet state; 9 unused I4; 10 outlet
// temperature; 11 unused R8; 12 outlet state; 13 unused I4; 14 cost index; 15 enthalpy
// change; 16 minimum approach. The unused slots answer the missing value (R8) and 0 (I4).
HRESULT UtilityTable(const DataObject& data, const DispCall& call) {
    const UtilityData* found = data.Case().FindUtility(call.Text(0));
    const UtilityData none;
    const UtilityData& u = found ? *found : none;
    call.OutText(1, u.mode);
    call.OutR8(2, u.heatTransferCoefficient);
    call.OutR8(3, u.viscosity);
    call.OutR8(4, u.thermalConductivity);
    call.OutR8(5, u.density);
    call.OutR8(6, u.inletTemperature);
    call.OutR8(7, kMissingValue);
    call.OutR8(8, u.inletState);
    call.OutI4(9, 0);
    call.OutR8(10, u.outletTemperature);
    call.OutR8(11, kMissingValue);
    call.OutR8(12, u.outletState);
    call.OutI4(13, 0);
    call.OutR8(14, u.costIndex);
    call.OutR8(15, u.enthalpyChange);
    call.OutR8(16, u.dtMin);
    call.ReturnBool(found != nullptr);
    return S_OK;
}

}  // namespace

void AddUtilityQueries(DataTable& t) {
    constexpr VARTYPE r8 = VT_R8 | VT_BYREF, i4 = VT_I4 | VT_BYREF;
    t[kDispUtilityCount] = {DISPATCH_METHOD, {}, UtilityCount};
    t[kDispUtilityName] = {DISPATCH_METHOD, {VT_I4}, UtilityName};
    t[kDispUtilityData] = {
        DISPATCH_METHOD,
        {VT_BSTR, VT_BSTR | VT_BYREF, r8, r8, r8, r8, r8, r8, r8, i4, r8, r8, r8, i4, r8, r8, r8},
        UtilityTable};
}

}  // namespace extrabridge
