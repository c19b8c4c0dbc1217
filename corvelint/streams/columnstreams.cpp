// Attributes of the streams a column's decomposition generates: what every generated stream
// answers from its stored values and connections (generatedstreams.cpp), and the composition at
// the stream's stage, asked of the component.
#include <string>
#include <string_view>

#include "corvelint/corvelwrapper.h"
#include "corvelint/unitops/columnqueries.h"
#include "platform/automation/inproc.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctvalue.h"
#include "platform/win32/utf8.h"

using namespace corvel_columns;

short CorvelWrapper::GetNewStreamAttribute(const char* name, const char* attribute, CTValue* value) {
    if (!attribute || !name) return 0;
    std::string owner = GetParentName(name);
    if (!IsThisFlowSheetSelected(owner.data())) return 0;
    short status = 0;
    if (AnswerGeneratedStream(name, attribute, value, &status)) return status;
    if (std::string_view(attribute) != "CompMolarFraction") return 0;

    // The composition at the stream's stage, in its own section of the column.
    const std::string column = ParentTextOf(name);
    const int32_t section = ColumnSectionOf(name, column.c_str()) + 1;
    int stage = -1;
    GetNewObjectStageIndex(name, &stage);
    const int32_t number =
        pDataDriver->InvokeMethod<int32_t>(kDispStageNumber, column, section - 1, int32_t{stage});
    char phase[kNameBufferSize], pumpAround[kNameBufferSize];
    GetNewObjectPhase(name, phase);
    GetNewObjectPumpAroundID(name, pumpAround);
    int32_t count = 0;
    double slot = 0.0;
    const int32_t result = pDataDriver->InvokeMethod<int32_t>(kDispStageComposition, column, section, number,
                                                              phase, int32_t{-1}, pumpAround, &count, &slot);
    if (const double* fractions = GetDoubleArrayFromR8Slot(slot))
        for (int32_t i = 0; i < count; ++i) SetCTSubvalue(value, fractions[i], nullptr);
    return static_cast<short>(result);
}
