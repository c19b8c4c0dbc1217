// Multiple-inlet mixing: a unit fed by several streams gets a virtual mixer ("<unit>_Feed_Mixer")
// that receives them all and a virtual stream ("<unit>_Feed") from the mixer to the unit. The
// component mixes the inlets; the mixed stream's conditions and composition are stored for the
// virtual-stream getter, and the connections are rewired through the mixer.
#include <memory>
#include <string>
#include <vector>

#include "corvelint/corvelwrapper.h"
#include "corvelint/streams/missingvalue.h"
#include "corvelint/streams/streamtext.h"
#include "platform/automation/inproc.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/ctcollection.h"
#include "platform/win32/cstring.h"

using namespace extraction;  // the component's queries by name
using corvel_streams::BoundedName;
using corvel_streams::GeneratedName;
using corvel_streams::IsMissing;
using corvel_streams::kMissingMark;

namespace {

// What both mixing calls write.
struct Mixture {
    double temperature = kMissingMark, pressure = kMissingMark, vapourFraction = kMissingMark;
    double enthalpy = kMissingMark, flow = kMissingMark;
    int32_t count = 0;
    double compositionSlot = 0;  // receives the address of the component's fractions
};

}  // namespace

void CorvelWrapper::CheckForUnitOpMultipleInlets(const char* unitName) {
    const int32_t n = pDataDriver->InvokeMethod<int32_t>(kDispInletCount, unitName);
    if (n <= 1) return;
    const std::string unit = unitName;
    std::string mixer = GeneratedName(unit, "_Feed_Mixer");
    std::string feed = GeneratedName(unit, "_Feed");

    if (PopulateNewObjectsList(mixer.data())) {
        ++nNewObjects;
        PopulateDefDictionaries(mixer.c_str(), "VIRTUALMIXER", kGeneratedCategory,
                                unit.find('.') != std::string::npos ? GetParentName(unit).c_str() : nullptr);
    }
    if (PopulateNewObjectsList(feed.data())) {
        ++nNewObjects;
        PopulateDefDictionaries(feed.c_str(), "VIRTUALSTREAM", kGeneratedCategory,
                                feed.find('.') != std::string::npos ? GetParentName(feed).c_str() : nullptr);
    }
    StoreText(dictInlets, feed.c_str(), mixer.c_str());
    StoreText(dictOutlets, feed.c_str(), unitName);

    // The inlets' names as the component reads them (one CString each) and their conditions; an
    // inlet without a stored condition passes the missing-value mark in that slot.
    std::vector<std::unique_ptr<CString>> names;
    std::vector<CString*> namePointers;
    std::vector<double> temperatures(n, kMissingMark), pressures(n, kMissingMark), fractions(n, kMissingMark),
        flows(n, kMissingMark), weights(n, kMissingMark);
    names.reserve(n);
    for (int32_t k = 0; k < n; ++k) {
        int32_t unused = 0;
        const std::string inlet =
            BoundedName(pDataDriver->InvokeMethod<std::string>(kDispInletName, unitName, k, &unused));
        names.push_back(std::make_unique<CString>(inlet));
        namePointers.push_back(names.back().get());
        GetObjectProperty(inlet.c_str(), &temperatures[k], "Temperature", nullptr);
        GetObjectProperty(inlet.c_str(), &pressures[k], "Pressure", nullptr);
        GetObjectProperty(inlet.c_str(), &fractions[k], "VapourFraction", nullptr);
        GetObjectProperty(inlet.c_str(), &weights[k], "MolecularWeight", nullptr);
        flows[k] = pDataDriver->InvokeMethod<double>(kDispMassFlow, inlet);
        StoreText(dictOutlets, inlet.c_str(), mixer.c_str());
    }

    Mixture m;
    BSTR* namesRef = CStringPointersAsBstrRef(namePointers.data());
    int32_t status = pDataDriver->InvokeMethod<int32_t>(kDispMixByName, n, namesRef, &m.temperature,
                                                        &m.pressure, &m.vapourFraction, &m.enthalpy, &m.flow,
                                                        &m.count, &m.compositionSlot);
    if (status != 1) {
        m = Mixture{};
        status = pDataDriver->InvokeMethod<int32_t>(kDispMixFromConditions, n, namesRef, temperatures.data(),
                                                    pressures.data(), fractions.data(), flows.data(),
                                                    &m.temperature, &m.pressure, &m.vapourFraction,
                                                    &m.enthalpy, &m.flow, &m.count, &m.compositionSlot);
    }

    if (status != 0) {
        const char* v = feed.c_str();
        SetObjectProperty(v, &m.temperature, "Temperature", 0);
        SetObjectProperty(v, &m.pressure, "Pressure", 0);
        SetObjectProperty(v, &m.vapourFraction, "VapourFraction", 0);
        SetObjectProperty(v, &m.flow, "MassFlow", 0);
        // A product with a missing factor would be a number made from the mark: left out.
        if (!IsMissing(m.enthalpy) && !IsMissing(m.flow)) {
            double heatFlow = m.enthalpy * m.flow;
            SetObjectProperty(v, &heatFlow, "HeatFlow", 0);
        }
        // The component's enthalpy is per kg; per kmol it takes the mixture's molecular weight,
        // from the inlets' own weights and flows.
        double moles = 0, mass = 0;
        bool weightsKnown = !IsMissing(m.enthalpy);
        for (int32_t k = 0; k < n && weightsKnown; ++k) {
            weightsKnown = !IsMissing(flows[k]) && !IsMissing(weights[k]) && weights[k] > 0;
            if (weightsKnown) moles += flows[k] / weights[k], mass += flows[k];
        }
        if (weightsKnown && moles > 0) {
            double molarEnthalpy = m.enthalpy * (mass / moles);
            SetObjectProperty(v, &molarEnthalpy, "MolarEnthalpy", 0);
        }
        const double* delivered = GetDoubleArrayFromR8Slot(m.compositionSlot);
        if (m.count > 0 && delivered) {
            std::vector<double> normalised(delivered, delivered + m.count);
            double sum = 0;
            for (double x : normalised) sum += x;
            if (sum != 0)
                for (double& x : normalised) x /= sum;
            SetObjectProperty(v, normalised.data(), "CompMolarFraction", m.count);
        }
    }

    StoreText(dictOutlets, mixer.c_str(), feed.c_str());
    StoreText(dictInlets, unitName, feed.c_str());
}
