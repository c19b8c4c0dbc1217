// Dispatch by table: the invoke-kind check and the lookup of a DISPID's handler.
#include "extractor/dispatchtable.h"

namespace extrabridge {

HRESULT CheckInvokeKind(WORD kind, WORD flags, const DISPPARAMS* params) {
    if (!(flags & kind)) return DISP_E_MEMBERNOTFOUND;
    const UINT named = params ? params->cNamedArgs : 0;
    if (kind == DISPATCH_PROPERTYPUT) {
        if (named != 1 || !params->rgdispidNamedArgs || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
        return S_OK;
    }
    return named == 0 ? S_OK : DISP_E_NONAMEDARGS;
}

}  // namespace extrabridge
