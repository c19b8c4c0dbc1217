// The column readers' fixture: a wrapper whose data driver is the in-process component's data
// object over a case written by the test, helpers that build column sections, and a check
// after every test that nothing leaked.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corvelint/corvelwrapper.h"
#include "extractor/calllog.h"
#include "extractor/caseloader.h"
#include "extractor/dataobject.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"
#include "tests/corvelint/flowsheetselection.h"
#include "tests/corvelint/livecounts.h"
#include "tests/corvelint/wrapper_test_access.h"

// One stage of a section: "{...}" text of its fields.
inline std::string Stage(double temperature, const std::string& more = "") {
    std::string s = "{\"temperature\": " + std::to_string(temperature) + ", \"pressure\": 200000";
    if (!more.empty()) s += ", " + more;
    return s + "}";
}

// A section of `count` stages at 350 + 2 K per stage, with the given stage texts in place of
// the plain ones (position from 1) and further section fields.
inline std::string Section(int count, const std::vector<std::pair<int, std::string>>& stages,
                           const std::string& more = "") {
    std::string s = "{\"stages\": [";
    for (int i = 1; i <= count; ++i) {
        std::string st = Stage(350 + 2 * i);
        for (const auto& [position, text] : stages)
            if (position == i) st = text;
        s += (i > 1 ? ", " : "") + st;
    }
    s += "]";
    if (!more.empty()) s += ", " + more;
    return s + "}";
}

class ColumnsTest : public ::testing::Test {
  protected:
    using Access = CorvelWrapperTestAccess;

    void SetUp() override {
        live.Take();
        extrabridge::ClearCallLog();
        extrabridge::ClearOverrides();
    }

    void TearDown() override {
        w.reset();
        extrabridge::ClearOverrides();
        selection.Clear();
        live.ExpectUnchanged();
    }

    // A wrapper over a case of the given streams and units (JSON array contents), with the case's
    // process streams classified as the walk does.
    void Load(const std::string& units, const std::string& streams = "") {
        const std::string text =
            R"({"format": 1, "components": ["A", "B"], "flowsheets": ["HIER", "C1", "HIER.C1"],
            "streams": [)" +
            streams + "], \"units\": [" + units + "]}";
        extrabridge::CaseLoadResult loaded = extrabridge::ParseCaseText(text, "case.json");
        ASSERT_TRUE(loaded.data) << loaded.error;
        w = std::make_unique<CorvelWrapper>();
        w->pDataDriver =
            std::make_unique<COleDispatchDriver>(extrabridge::DataObject::Create(loaded.data), TRUE);
        w->nStreams = w->pDataDriver->InvokeMethod<int32_t>(extraction::kDispStreamCount);
        if (w->nStreams > 0) Access::PopulateStreamsTolvanTypes(*w);
    }

    // Loads one column unit and decomposes it.
    void Decompose(const std::string& column, const std::string& sections, const std::string& streams = "",
                   const std::string& numbering = "") {
        Load("{\"name\": \"" + column + "\", \"type\": \"DISTILL\", \"column\": {" + numbering +
                 "\"sections\": [" + sections + "]}}",
             streams);
        if (w) Access::AddNecessaryColumnUnitOpsAndStreams(*w, column.c_str());
    }

    // Borrowed by the wrapper as a caller's selection list.
    void Select(const std::vector<std::string>& flowsheets) {
        selection.Add(flowsheets);
        w->lstSelectedFlowsheets = &selection.list;
    }

    std::vector<std::string> NewObjects() const {
        std::vector<std::string> out;
        for (long i = 0; i < w->lstNewObjects->Length(); ++i)
            out.push_back(static_cast<CTString*>(w->lstNewObjects->RetrieveIDX(i))->str());
        return out;
    }
    // The text stored under `key`, or "<none>".
    static std::string TextIn(const CTDictionary* dict, const std::string& key) {
        auto* s = static_cast<CTString*>(dict->FindKeyString(key.c_str(), nullptr));
        return s ? s->str() : "<none>";
    }
    int StageIndexOf(const std::string& name) const {
        int stage = -1;
        Access::GetNewObjectStageIndex(*w, name.c_str(), &stage);
        return stage;
    }
    // The stored number (the last of its name), or -1 when there is none.
    double Stored(const std::string& name, const char* property) const {
        const CTValue* v = Access::FindStoredProperty(*w, name.c_str(), property);
        return v ? v->GetAsDouble() : -1;
    }

    std::unique_ptr<CorvelWrapper> w;

  private:
    FlowsheetSelection selection;
    LiveCounts live;
};
