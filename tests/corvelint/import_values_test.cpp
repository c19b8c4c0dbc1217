// What a simulator import puts into the case, through the real component and the default model:
// values the case does not have stay empty, energy streams carry their duty, and a flowsheet the
// user did not select brings nothing into the case.
#include <cmath>
#include <string>
#include <vector>

#include "corvelint/corvelbuild.h"
#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/model.h"
#include "tools/host/modelfile.h"
#include "wrapper_fixture.h"

namespace {

class ImportValuesTest : public PipelineTest {
  protected:
    void SetUp() override {
        PipelineTest::SetUp();
        std::string error;
        ASSERT_TRUE(LoadModelFile(CORVEL_SOURCE_DIR "/examples/model.json", model, &error)) << error;
        target = std::make_unique<Case>(&model);
    }
    void TearDown() override {
        target.reset();
        PipelineTest::TearDown();
    }

    // Imports the case text with an optional flowsheet selection; the failed names.
    std::vector<std::string> Import(const char* caseText, const std::vector<std::string>& flowsheets = {}) {
        return ImportFile(WriteCase(caseText), flowsheets);
    }
    std::vector<std::string> ImportFile(const std::string& file,
                                        const std::vector<std::string>& flowsheets = {}) {
        FlowsheetSelection selection(flowsheets);
        CorvelWrapper* w = CreateObjectCorvelWrapper();
        EXPECT_EQ(
            w->InitiateCorvelExtraction(file.c_str(), flowsheets.empty() ? nullptr : &selection.list, false),
            1);
        CTList failed;
        EXPECT_EQ(TranslateCorvelCaseToTolvan(w, target.get(), &model, &failed), 1);
        ReleaseObjectCorvelWrapper(w);
        return TakeNames(failed);
    }

    CTValue* Var(const char* item, const char* variable) const {
        CTItem* i = target->FindByName(item);
        return i ? i->GetVariable(variable) : nullptr;
    }
    // The number a variable holds, or the text "no value" / "no item".
    std::string Shown(const char* item, const char* variable) const {
        CTValue* v = Var(item, variable);
        if (!v) return "no item";
        if (!v->HasValue()) return "no value";
        return v->GetAsString();
    }
    std::vector<std::string> ItemNames() const {
        std::vector<std::string> out;
        for (long i = 0; i < target->GetItemCount(); ++i)
            out.push_back(target->GetItemByIndex(i)->_get_szName());
        return out;
    }

    Model model;
    std::unique_ptr<Case> target;
};

// S1 lacks its mass enthalpy, S2 its pressure and molecular weight, W1 (pure water) its
// enthalpy and molecular weight; Q1 is a heat stream with a duty, Q2 one without.
const char* kMissingValues = R"({
  "format": 1,
  "components": ["Water"],
  "streams": [
    {"name": "S1", "class": "MATERIALSTREAM", "temperature": 298.15, "pressure": 500000.0,
     "vapourFraction": 0.0, "molecularWeight": 18.0, "massFlow": 4.0, "composition": [1.0]},
    {"name": "S2", "class": "MATERIALSTREAM", "temperature": 350.0, "vapourFraction": 0.5,
     "massFlow": 2.0, "massEnthalpy": 500.0, "composition": [1.0]},
    {"name": "W1", "class": "PUREWATER", "temperature": 373.15, "pressure": 101325.0, "massFlow": 3.0},
    {"name": "Q1", "class": "HEATSTREAM", "duty": 1.5e6},
    {"name": "Q2", "class": "WORKSTREAM"}
  ]
})";

TEST_F(ImportValuesTest, AValueTheCaseDoesNotHaveStaysEmptyAndEveryValueDerivedFromIt) {
    EXPECT_TRUE(Import(kMissingValues).empty());
    struct Expected {
        const char* item;
        const char* variable;
        std::string shown;
    };
    const Expected cases[] = {
        // No mass enthalpy: no heat flow and no molar enthalpy either; the rest as delivered.
        {"S1", "MassEnthalpy", "no value"},
        {"S1", "HeatFlow", "no value"},
        {"S1", "MolarEnthalpy", "no value"},
        {"S1", "Temperature", "25"},
        {"S1", "Pressure", "500"},
        {"S1", "MassFlow", "4"},
        // No pressure and no molecular weight: the heat flow still follows from enthalpy and flow.
        {"S2", "Pressure", "no value"},
        {"S2", "MolecularWeight", "no value"},
        {"S2", "MolarEnthalpy", "no value"},
        {"S2", "HeatFlow", "1"},
        {"S2", "MassEnthalpy", "0.5"},
        // Pure water asks the component for enthalpy and molecular weight.
        {"W1", "HeatFlow", "no value"},
        {"W1", "MolarEnthalpy", "no value"},
        {"W1", "MolecularWeight", "no value"},
        {"W1", "MassFlow", "3"},
        {"W1", "Pressure", "101.325"},
        // A heat stream's duty of 1.5e6 W is its heat flow in kJ/s; without one it has none.
        {"Q1", "HeatFlow", "1500"},
        {"Q2", "HeatFlow", "no value"},
    };
    for (const Expected& c : cases)
        EXPECT_EQ(Shown(c.item, c.variable), c.shown) << c.item << " " << c.variable;
    ASSERT_NE(target->FindByName("Q1"), nullptr);
    EXPECT_STREQ(target->FindByName("Q1")->_get_szClassName(), "ppEnergyStream");
}

TEST_F(ImportValuesTest, AMissingFlowOrTemperatureStillMakesTheStreamFail) {
    const char* text = R"({"format": 1, "components": ["Water"], "streams": [
      {"name": "S1", "class": "MATERIALSTREAM", "temperature": 298.15, "massFlow": 4.0, "composition": [1.0]},
      {"name": "NOFLOW", "class": "MATERIALSTREAM", "temperature": 298.15, "composition": [1.0]},
      {"name": "NOTEMP", "class": "MATERIALSTREAM", "massFlow": 1.0, "composition": [1.0]},
      {"name": "WNOFLOW", "class": "PUREWATER", "temperature": 298.15}]})";
    EXPECT_EQ(Import(text), (std::vector<std::string>{"NOFLOW", "NOTEMP", "WNOFLOW"}));
    EXPECT_EQ(ItemNames(), std::vector<std::string>{"S1"});
}

// HIER is selected, SUB is not: SUB's streams, its feed and product and its unit stay out.
const char* kTwoFlowsheets = R"({
  "format": 1,
  "components": ["Water"],
  "flowsheets": ["HIER", "SUB"],
  "units": [{"name": "E-100", "type": "HX2SIDE"}, {"name": "SUB.P-1", "type": "PUMP"},
            {"name": "HIER.P-2", "type": "PUMP"}],
  "streams": [
    {"name": "SUB.S1", "class": "MATERIALSTREAM", "temperature": 298.15, "massFlow": 4.0, "composition": [1.0]},
    {"name": "S2", "class": "MATERIALSTREAM", "temperature": 298.15, "massFlow": 4.0, "composition": [1.0]},
    {"name": "S3@SUB", "class": "MATERIALSTREAM", "temperature": 298.15, "massFlow": 4.0, "composition": [1.0]},
    {"name": "HIER.S4", "class": "MATERIALSTREAM", "temperature": 298.15, "massFlow": 4.0, "composition": [1.0]}
  ],
  "feeds": ["SUB.S1", "S2"],
  "products": ["S3@SUB", "HIER.S4"]
})";

TEST_F(ImportValuesTest, AFlowsheetThatIsNotSelectedBringsNoItemAndNoBlock) {
    EXPECT_TRUE(Import(kTwoFlowsheets, {"HIER"}).empty());
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"E-100", "HIER.P-2", "FeederBlock_S2",
                                                     "ProductBlock_HIER.S4", "S2", "HIER.S4"}));
    EXPECT_EQ(Var("S2", "Inlets")->GetSubvalueByIndex(0)->GetAsString(), "FeederBlock_S2");
    // With no selection every flowsheet counts.
    target = std::make_unique<Case>(&model);
    EXPECT_TRUE(Import(kTwoFlowsheets).empty());
    EXPECT_EQ(ItemNames(),
              (std::vector<std::string>{"E-100", "SUB.P-1", "HIER.P-2", "FeederBlock_SUB.S1",
                                        "FeederBlock_S2", "ProductBlock_S3@SUB", "ProductBlock_HIER.S4",
                                        "SUB.S1", "S2", "S3@SUB", "HIER.S4"}));
}

// Every number of a value and its sub-values that only a missing-value mark can have become (1e35,
// or 1e32 once divided by 1000).
void CollectMarks(const CTValue* v, const std::string& where, std::vector<std::string>* out) {
    if (v->IsNumber() && std::fabs(v->GetAsDouble()) >= 1e30) out->push_back(where + " " + v->GetAsString());
    for (long i = 0; i < v->GetSubvalueCount(); ++i)
        CollectMarks(v->GetSubvalueByIndex(i), where + "/" + std::to_string(i), out);
}

TEST_F(ImportValuesTest, TheExamplesHeatStreamCarriesItsDutyAndNoNumberIsAMissingMark) {
    ImportFile(CORVEL_SOURCE_DIR "/examples/case.json");
    std::vector<std::string> marks;
    for (long i = 0; i < target->GetItemCount(); ++i) {
        const CTItem* item = target->GetItemByIndex(i);
        for (long k = 0; k < item->GetVariableCount(); ++k)
            CollectMarks(item->GetVariableByIndex(k),
                         std::string(item->_get_szName()) + " " + item->GetVariableName(k), &marks);
    }
    EXPECT_EQ(marks, std::vector<std::string>{});
    // Q-100 carries the 2.4 MW that heater H-100 takes in.
    EXPECT_EQ(Shown("Q-100", "HeatFlow"), "2400");
}

}  // namespace
