// Process streams: when a walk starts, every process stream of the case is listed once and,
// when its flowsheet is selected, classified (its class text), given its parent and its eight
// condition values in the object-property store, from which the stream getters answer later.
#include <iterator>
#include <string>

#include "corvelint/corvelwrapper.h"
#include "corvelint/streams/missingvalue.h"
#include "corvelint/streams/streamtext.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"

namespace {
using namespace extraction;

using corvel_streams::BoundedName;
using corvel_streams::BstrOut;
using corvel_streams::DerivedPerThousand;

struct StreamConditions {
    double massFlow = 0.0;
    double massEnthalpy = 0.0;
    double temperature = 0.0;
    double pressure = 0.0;
    double vapourFraction = 0.0;
    double molecularWeight = 0.0;
};

}  // namespace

void CorvelWrapper::PopulateStreamsTolvanTypes() {
    BstrOut classText, unused1, unused2;
    for (int32_t i = 1; i <= nStreams; ++i) {
        const std::string delivered = pDataDriver->InvokeMethod<std::string>(kDispStreamName, i);
        const std::string name = BoundedName(delivered);
        PopulateStreamsList(name.c_str());

        std::string parent = GetParentName(name);
        // A stream of an unselected flowsheet stays listed but untyped; the streams after it may
        // belong to selected flowsheets, so the loop goes on.
        if (!IsThisFlowSheetSelected(parent.data())) continue;

        // The component is asked with the name it gave, so that a cut name still finds its stream.
        StreamConditions c;
        pDataDriver->InvokeMethod<void>(kDispStreamConditions, delivered, classText.Ref(), unused1.Ref(),
                                        unused2.Ref(), &c.massFlow, &c.massEnthalpy, &c.temperature,
                                        &c.pressure, &c.vapourFraction, &c.molecularWeight);

        // The derived values divide the mass enthalpy by 1000 first, then multiply; a missing
        // input makes them missing too.
        double stored[] = {c.temperature,    c.pressure,
                           c.vapourFraction, c.molecularWeight,
                           c.massFlow,       DerivedPerThousand(c.massEnthalpy, c.massFlow),
                           c.massEnthalpy,   DerivedPerThousand(c.massEnthalpy, c.molecularWeight)};
        static const char* const kProperties[] = {"Temperature",     "Pressure",     "VapourFraction",
                                                  "MolecularWeight", "MassFlow",     "HeatFlow",
                                                  "MassEnthalpy",    "MolarEnthalpy"};
        for (size_t k = 0; k < std::size(stored); ++k)
            SetObjectProperty(name.c_str(), &stored[k], kProperties[k], 0);

        StoreText(dictStreamTypes, name.c_str(), classText.Text().c_str());
        if (name.find('.') != std::string::npos) StoreText(dictParents, name.c_str(), parent.c_str());
    }
}
