// Attributes of distillation columns and of the blocks their decomposition generates
// (condensers, reboilers, pump-arounds, decanters; a simulator decanter answers here too):
// connections, the owning flowsheet, the liquid product and the duty. Duties reach the host
// per 1000.
#include <string>
#include <string_view>
#include <vector>

#include "corvelint/corvelwrapper.h"
#include "corvelint/streams/streamtext.h"
#include "corvelint/unitops/columnqueries.h"
#include "platform/automation/inproc.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"
#include "platform/win32/utf8.h"

using namespace corvel_columns;
using corvel_streams::BoundedName;

int32_t CorvelWrapper::ColumnSectionOf(const char* name, const char* column) {
    if (const int32_t* section = m_columnSections.Find(name ? name : "")) return *section;
    const int32_t sections =
        nMultiSectionColumns ? pDataDriver->InvokeMethod<int32_t>(kDispSectionCount, column) : 1;
    return sections - 1;
}

short CorvelWrapper::GetStagedUnitOperationAttribute(const char* column, const char* attribute,
                                                     CTValue* value) {
    std::string u = column ? column : "";
    // The column's own name is tested: a column is a flowsheet of its own.
    if (!attribute || !IsThisFlowSheetSelected(u.data())) return 0;
    const std::string_view wanted = attribute;
    if (wanted == "MySubFlowsheet") {
        SetCTValue(value, u.c_str());
        return 1;
    }
    if (wanted != "Outlets" && wanted != "Inlets") return 0;
    const bool outlets = wanted == "Outlets";
    const int32_t sections =
        nMultiSectionColumns ? pDataDriver->InvokeMethod<int32_t>(kDispSectionCount, u) : 1;
    for (int32_t s = 0; s < sections; ++s) {
        BSTR slot = nullptr;
        const int32_t count = pDataDriver->InvokeMethod<int32_t>(
            outlets ? kDispSectionOutlets : kDispSectionInlets, u, s, &slot);
        const CString* names = TakeStringArrayFromBstrSlot(&slot);
        for (int32_t i = 0; names && i < count; ++i)
            SetCTSubvalue(value, ReportedName(names[i].GetString(), u.c_str()).c_str());
    }
    char stored[kNameBufferSize];
    if (CopyStoredText(outlets ? dictOutlets : dictInlets, u.c_str(), stored))
        SetCTSubvalue(value, ReportedName(stored, u.c_str()).c_str());
    return 1;
}

short CorvelWrapper::GetNewUnitOperationAttribute(const char* block, const char* attribute, CTValue* value) {
    const std::string n = block ? block : "";
    std::string parentName = GetParentName(n);
    if (!attribute || !IsThisFlowSheetSelected(parentName.data())) return 0;
    const std::string parent = ParentTextOf(n.c_str());
    const std::string_view wanted = attribute;
    char text[kNameBufferSize];
    if (wanted == "MySubFlowsheet") {
        SetCTValue(value, parent.c_str());
        return 1;
    }
    // The energy streams joined to the block on the given side (the inlet dictionary: those that
    // leave it), each reported like the block's other connections.
    auto energyOn = [&](CTDictionary* side) {
        const std::vector<std::string> joined = EnergyStreamsOn(n.c_str(), side);
        for (const std::string& e : joined) SetCTSubvalue(value, ReportedName(e, parent.c_str()).c_str());
        return !joined.empty();
    };
    if (wanted == "Outlets") {
        short status = 0;
        if (CopyStoredText(dictOutlets, n.c_str(), text)) {
            SetCTSubvalue(value, ReportedName(text, parent.c_str()).c_str());
            status = 1;
        } else {
            // A block the decomposition did not connect: the component's outlets that carry flow.
            const int32_t count = pDataDriver->InvokeMethod<int32_t>(kDispOutletCount, n);
            for (int32_t i = 0; i < count; ++i) {
                int32_t unused = 0;
                const std::string s =
                    BoundedName(pDataDriver->InvokeMethod<std::string>(kDispOutletName, n, i, &unused));
                if (IsUsablePositive(StoredNumberOr(s.c_str(), "MassFlow", 0.0))) {
                    status = 1;
                    SetCTSubvalue(value, ReportedName(s, n.c_str()).c_str());
                }
            }
        }
        if (energyOn(dictInlets)) status = 1;
        return status;
    }
    if (wanted == "Inlets") {
        short status = CopyStoredText(dictInlets, n.c_str(), text);
        if (status) {
            SetCTSubvalue(value, ReportedName(text, parent.c_str()).c_str());
        } else if (dictUnitOpTypes->FindKeyString(n.c_str(), nullptr)) {
            // A simulator decanter answers here too; without a mixed feed its inlets are the
            // component's, never dropped.
            const int32_t count = pDataDriver->InvokeMethod<int32_t>(kDispInletCount, n);
            for (int32_t i = 0; i < count; ++i) {
                int32_t unused = 0;
                const std::string s =
                    BoundedName(pDataDriver->InvokeMethod<std::string>(kDispInletName, n, i, &unused));
                SetCTSubvalue(value, ReportedName(s, n.c_str()).c_str());
            }
            status = 1;
        }
        energyOn(dictOutlets);
        return status;
    }
    if (wanted == "LiquidProduct") {
        if (CopyStoredText(dictOutlets, n.c_str(), text)) {
            SetCTValue(value, ReportedName(text, parent.c_str()).c_str());
            return 1;
        }
        std::string last;
        const int32_t count = pDataDriver->InvokeMethod<int32_t>(kDispOutletCount, n);
        for (int32_t i = 0; i < count; ++i) {
            int32_t unused = 0;
            last = pDataDriver->InvokeMethod<std::string>(kDispOutletName, n, i, &unused);
        }
        SetCTValue(value, BoundedName(last).c_str());
        return 1;
    }
    if (wanted == "Duty") {
        // A pump-around has no duty of its own: it is the duty of the stage it sits on.
        double duty = StoredNumberOr(n.c_str(), "Duty", kMissingMark);
        if (!FindStoredProperty(n.c_str(), "Duty")) {
            int stage = -1;
            GetNewObjectStageIndex(n.c_str(), &stage);
            duty = pDataDriver->InvokeMethod<double>(
                kDispStageDuty, parent, ColumnSectionOf(n.c_str(), parent.c_str()), int32_t{stage});
        }
        // A duty the component does not have is no value, not a huge number.
        if (IsMissing(duty)) return 0;
        SetCTValue(value, duty / 1000);
        return 1;
    }
    if (wanted == "PropertyTable") return GetNewUnitOpPropertyTable(n.c_str(), parent.c_str(), value);
    return 0;
}
