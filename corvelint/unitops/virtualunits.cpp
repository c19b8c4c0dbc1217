// Attributes of the virtual mixers put in front of units with several inlets: the mixer takes
// its unit's simulator inlets and gives the virtual stream that feeds the unit.
#include <string>
#include <string_view>

#include "corvelint/corvelwrapper.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/ctcollection.h"
#include "platform/win32/utf8.h"

using namespace extraction;  // the component's queries by name

short CorvelWrapper::GetVirtualUnitOperationAttribute(const char* mixer, const char* attribute,
                                                      CTValue* value) {
    if (!attribute || !mixer) return 0;
    // The mixer's outlet stream S and S's unit V, "" when missing.
    char stream[kNameBufferSize], unit[kNameBufferSize];
    const short hasStream = CopyStoredText(dictOutlets, mixer, stream);
    CopyStoredText(dictOutlets, stream, unit);
    // The mixer belongs to its unit's flowsheet.
    std::string parent = GetParentName(*unit ? unit : mixer);
    if (!IsThisFlowSheetSelected(parent.data())) return 0;
    const std::string_view wanted = attribute;
    if (wanted == "MySubFlowsheet") {
        SetCTValue(value, ParentTextOf(mixer).c_str());
        return 1;
    }
    if (wanted == "Outlets") {
        if (!hasStream) return 0;
        SetCTSubvalue(value, stream);
        return 1;
    }
    if (wanted == "Inlets") {
        const int32_t n = pDataDriver->InvokeMethod<int32_t>(kDispInletCount, unit);
        for (int32_t k = 0; k < n; ++k) {
            int32_t unused = 0;
            SetCTSubvalue(value,
                          pDataDriver->InvokeMethod<std::string>(kDispInletName, unit, k, &unused).c_str());
        }
        return 1;
    }
    return 0;
}
