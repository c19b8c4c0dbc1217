// Energy streams of unit operations: a unit's own energy streams are taken over from the
// simulation, and a duty-bearing unit without any gets one invented for it ("<unit>_heat"). Each
// becomes a generated object typed for the energy-stream getter, with its heat flow stored and
// the connection entries that tie it to its unit and utility.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "corvelint/corvelwrapper.h"
#include "corvelint/streams/missingvalue.h"
#include "corvelint/streams/streamtext.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/ctcollection.h"

using namespace extraction;  // the component's queries by name
using corvel_streams::BoundedName;
using corvel_streams::GeneratedName;
using corvel_streams::IsMissing;

bool CorvelWrapper::RegisterEnergyStream(const std::string& stream, const char* unitName, const char* type,
                                         double heatFlow, bool plugFlow) {
    std::string listed = stream;
    if (!PopulateNewObjectsList(listed.data())) return false;
    StoreText(dictNewObjectTypes, stream.c_str(), type);
    // The stream lies in its unit's flowsheet: the unit's own parent entry (a column's block
    // belongs to its column), else the flowsheet a dotted name gives.
    const std::string unit = unitName;
    char parent[kNameBufferSize];
    if (CopyStoredText(dictParents, unitName, parent))
        StoreText(dictParents, stream.c_str(), parent);
    else if (unit.find('.') != std::string::npos)
        StoreText(dictParents, stream.c_str(), GetParentName(unit).c_str());
    ++nNewObjects;
    SetObjectProperty(stream.c_str(), &heatFlow, "HeatFlow", 0);
    if (plugFlow) {
        double reversed = -heatFlow;
        SetObjectProperty(stream.c_str(), &reversed, "HeatFlow", 0);
    }
    return true;
}

void CorvelWrapper::AddUnitOpEnergyStream(const char* unitName) {
    const int32_t count = pDataDriver->InvokeMethod<int32_t>(kDispEnergyCount, unitName);
    const bool plugFlow = pDataDriver->InvokeMethod<std::string>(kDispUnitType, unitName) == "PFR";
    for (int32_t i = 0; i < count; ++i) {
        const std::string delivered = pDataDriver->InvokeMethod<std::string>(kDispEnergyName, unitName, i);
        double x = pDataDriver->InvokeMethod<double>(kDispEnergyDuty, unitName, delivered);
        // A stream without a duty carries nothing: no object, no heat flow, no connection.
        if (x == 0 || IsMissing(x)) continue;
        const std::string utility = pDataDriver->InvokeMethod<std::string>(kDispUnitUtility, unitName);
        const std::string type = pDataDriver->InvokeMethod<std::string>(kDispEnergyType, unitName, delivered);
        if (pDataDriver->InvokeMethod<int32_t>(kDispEnergySign, unitName, delivered) != 1) x = -x;
        // An energy stream named like its unit would make two items of one name.
        const std::string stream =
            delivered == unitName ? GeneratedName(unitName, "HEAT") : BoundedName(delivered);

        // An energy stream that the case already holds as a stream of its own is that item: it
        // is not listed a second time, but it takes the unit's heat flow and connections.
        if (dictStreamTypes->FindKeyString(stream.c_str(), nullptr)) {
            SetObjectProperty(stream.c_str(), &x, "HeatFlow", 0);
        } else {
            RegisterEnergyStream(stream, unitName, type.c_str(), x, plugFlow);
        }
        if (pDataDriver->InvokeMethod<bool>(kDispHeatEnters, unitName) ||
            pDataDriver->InvokeMethod<bool>(kDispWorkEnters, unitName)) {
            StoreEnergyStream(unitName, stream.c_str());
            StoreText(dictOutlets, stream.c_str(), unitName);
            StoreText(dictUtilityNames, stream.c_str(), utility.c_str());
        }
        if (pDataDriver->InvokeMethod<bool>(kDispHeatLeaves, unitName) ||
            pDataDriver->InvokeMethod<bool>(kDispWorkLeaves, unitName)) {
            StoreEnergyStream(unitName, stream.c_str());
            StoreText(dictInlets, stream.c_str(), unitName);
            StoreText(dictUtilityNames, stream.c_str(), utility.c_str());
        }
    }
}

void CorvelWrapper::AddVirtualUnitOpEnergyStream(const char* unitName, const char* utilityName) {
    double x = 0;
    GetObjectProperty(unitName, &x, "Duty", nullptr);
    const bool plugFlow = pDataDriver->InvokeMethod<std::string>(kDispUnitType, unitName) == "PFR";
    const std::string stream = GeneratedName(unitName, "_heat");
    if (!RegisterEnergyStream(stream, unitName, "HEATSTREAM", x, plugFlow)) return;
    StoreEnergyStream(unitName, stream.c_str());
    StoreText(dictOutlets, stream.c_str(), unitName);
    if (utilityName) StoreText(dictUtilityNames, stream.c_str(), utilityName);
}

void CorvelWrapper::StoreEnergyStream(const char* unit, const char* stream) {
    if (!unit || !stream) return;
    StoreText(dictEnergyStreams, unit, stream);
    std::vector<std::string>& streams = m_energyStreamsOf.FindOrAdd(unit, {});
    if (std::find(streams.begin(), streams.end(), stream) == streams.end()) streams.emplace_back(stream);
}

std::vector<std::string> CorvelWrapper::EnergyStreamsOn(const char* unit, CTDictionary* side) const {
    std::vector<std::string> joined;
    const std::vector<std::string>* streams = m_energyStreamsOf.Find(unit ? unit : "");
    if (!streams) return joined;
    char connected[kNameBufferSize];
    for (const std::string& stream : *streams)
        if (CopyStoredText(side, stream.c_str(), connected) && std::string_view(connected) == unit)
            joined.push_back(stream);
    return joined;
}
