// Destinations: exchangers in series, several outlets joined in a mixer in front of an exchanger,
// and the "MIXER" end of a process stream.
#include "networkfixture.h"

namespace {

TEST_F(NetworkTest, ADestinationConnectsTheOutletToTheNamedExchangersInlet) {
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 100, "E2");
    sheet.Heat("E2", "W", 60, 90, 50);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Text("E1", "TubeSideProduct"), "W$E2In");
    EXPECT_EQ(Entries("E1", "Outlets"), Strings{"W$E2In"});
    EXPECT_EQ(Entries("W$E2In", "Inlets"), Strings{"E1"});
    EXPECT_EQ(Item("W$E1Out"), nullptr);
    EXPECT_TRUE(NamesOfClass("ppTee").empty());
    EXPECT_EQ(NamesOfClass("ppFeedOrProductBlock"), (Strings{"W$E1In_FeederBlock", "W$E2Out_ProductBlock"}));
}

TEST_F(NetworkTest, SeveralExchangersNamingOneDestinationJoinInAMixer) {
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 10, "E2");
    sheet.Heat("E3", "W", 20, 40, 15, "E2");
    sheet.Heat("E2", "W", 45, 90, 5);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Entries("E2Mixer", "Inlets"), (Strings{"W$E1Out", "W$E3Out"}));
    EXPECT_EQ(Entries("E2Mixer", "Outlets"), Strings{"W$E2In"});
    EXPECT_EQ(Entries("W$E2In", "Inlets"), Strings{"E2Mixer"});
    EXPECT_EQ(Text("E1", "TubeSideProduct"), "W$E1Out");
    EXPECT_EQ(Text("E3", "TubeSideProduct"), "W$E3Out");
    EXPECT_EQ(Entries("W$E1Out", "Outlets"), Strings{"E2Mixer"});
    EXPECT_EQ(Entries("W$E3Out", "Inlets"), Strings{"E3"});
    EXPECT_EQ(Number("W$E1Out", "Temperature"), 60);
    EXPECT_EQ(Number("W$E3Out", "Temperature"), 40);
}

// Both sides: the hot side reads H, I, K, L and uses the shell-side variables.
struct SideCase {
    const char* label;
    bool hot;
};

class MixerEnd : public NetworkTest, public ::testing::WithParamInterface<SideCase> {
  protected:
    void AddRow(NetworkSheet& s, const std::string& name, double in, double out, double duty) {
        if (GetParam().hot)
            s.Cool(name, "W", in, out, duty, "MIXER");
        else
            s.Heat(name, "W", in, out, duty, "MIXER");
    }
    const char* Product() const { return GetParam().hot ? "ShellSideProduct" : "TubeSideProduct"; }
};

TEST_P(MixerEnd, BranchesEndingInMIXERJoinAtTheStreamsEnd) {
    NetworkSheet sheet;
    const double in = GetParam().hot ? 150 : 20;
    AddRow(sheet, "E1", in, 60, 30);
    AddRow(sheet, "E2", in, 40, 10);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Text("E1", Product()), "W$E1Out");
    EXPECT_EQ(Text("E2", Product()), "W$E2Out");
    EXPECT_EQ(Entries("WMixer", "Inlets"), (Strings{"W$E1Out", "W$E2Out"}));
    EXPECT_EQ(Entries("WMixer", "Outlets"), Strings{"W$Out"});
    EXPECT_EQ(Entries("W$Out", "Outlets"), Strings{"W$Out_ProductBlock"});
    EXPECT_EQ(Entries("W$Out_ProductBlock", "Inlets"), Strings{"W$Out"});
    EXPECT_EQ(Number("W$E1Out", "Temperature"), 60);
    EXPECT_EQ(Number("W$E2Out", "Temperature"), 40);
    // The branches start at a common splitter; their shares of the 40 added are 30 and 10.
    EXPECT_EQ(Entries("W$Splitter1", "Outlets"), (Strings{"W$E1In", "W$E2In"}));
    EXPECT_EQ(Numbers("W$Splitter1", "Splits"), (Doubles{0.75, 0.25}));
    EXPECT_DOUBLE_EQ(Number("W$Out", "Temperature"), 55);
    EXPECT_EQ(Var("W$Out", "Temperature")->GetUnits(), std::string("C"));
    EXPECT_EQ(Heat("W$Out"), 80);
    // One product block only: the mixer's.
    EXPECT_EQ(NamesOfClass("ppFeedOrProductBlock"),
              (Strings{"W$Out_ProductBlock", "W$Splitter1In_FeederBlock"}));
}

TEST_P(MixerEnd, AThirdMIXERExchangerOnlyAddsItsOutlet) {
    NetworkSheet sheet;
    const double in = GetParam().hot ? 150 : 20;
    AddRow(sheet, "E1", in, 60, 30);
    AddRow(sheet, "E2", in, 40, 10);
    AddRow(sheet, "E3", in, 50, 10);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Entries("WMixer", "Inlets"), (Strings{"W$E1Out", "W$E2Out", "W$E3Out"}));
    EXPECT_EQ(NamesOfClass("ppMixer"), Strings{"WMixer"});
    EXPECT_EQ(Entries("W$E3Out", "Outlets"), Strings{"WMixer"});
    EXPECT_EQ(Numbers("W$Splitter1", "Splits"), (Doubles{0.6, 0.2, 0.2}));
    EXPECT_DOUBLE_EQ(Number("W$Out", "Temperature"), 0.6 * 60 + 0.2 * 40 + 0.2 * 50);
}

INSTANTIATE_TEST_SUITE_P(Sides, MixerEnd, ::testing::Values(SideCase{"cold", false}, SideCase{"hot", true}),
                         [](const auto& test) { return std::string(test.param.label); });

TEST_F(NetworkTest, ASingleMIXERExchangerStaysUnconnectedOnThatSide) {
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 30, "MIXER");
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Text("E1", "TubeSideProduct"), "");
    EXPECT_EQ(Item("WMixer"), nullptr);
    // No outlet was settled, so there is no product block to name.
    EXPECT_EQ(NamesOfClass("ppFeedOrProductBlock"), Strings{"W$E1In_FeederBlock"});
}

TEST_F(NetworkTest, AMIXEREndWithoutASplitterLeavesTheJoinedTemperatureUnset) {
    // Different inlet temperatures: no splitter, so no fractions to weigh the branches with.
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 30, "MIXER");
    sheet.Heat("E2", "W", 30, 40, 10, "MIXER");
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_TRUE(NamesOfClass("ppTee").empty());
    EXPECT_FALSE(Var("W$Out", "Temperature")->HasValue());
    EXPECT_EQ(Heat("W$Out"), 80);
}

TEST_F(NetworkTest, TheHotSideMixerTakesTheFirstExchangersHotOutletTemperature) {
    NetworkSheet sheet;
    sheet.Add({"E1", "", "C1", 20, 30, "", "H", 150, 90, "E2", 10});
    sheet.Add({"E3", "", "C2", 20, 30, "", "H", 140, 95, "E2", 10});
    sheet.Cool("E2", "H", 92, 60, 5);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Number("H$E1Out", "Temperature"), 90);
    EXPECT_EQ(Number("H$E3Out", "Temperature"), 95);
    EXPECT_EQ(Text("E1", "ShellSideProduct"), "H$E1Out");
    EXPECT_EQ(Entries("E2Mixer", "Outlets"), Strings{"H$E2In"});
    EXPECT_EQ(Text("E1", "TubeSideProduct"), "C1$E1Out");
}

TEST_F(NetworkTest, AnUnknownDestinationIsRecordedButConnectsNothing) {
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 10, "E9");
    sheet.Heat("E2", "V", 20, 60, 10, "E8");
    sheet.Heat("E3", "V", 30, 70, 10, "E8");
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Text("E1", "TubeSideProduct"), "");
    EXPECT_TRUE(Entries("E8Mixer", "Outlets").empty());
    EXPECT_EQ(Entries("E8Mixer", "Inlets"), (Strings{"V$E2Out", "V$E3Out"}));
    // The completion step finds no stream for a heater's utility text.
    EXPECT_EQ(Entries("E1", "Inlets"), Strings{"W$E1In"});
}

TEST_F(NetworkTest, MixersOnBothSidesOfOneExchangerHaveNamesOfTheirOwn) {
    NetworkSheet sheet;
    sheet.Heat("A1", "W", 20, 60, 10, "X");
    sheet.Heat("A2", "W", 20, 40, 10, "X");
    sheet.Cool("B1", "H", 200, 160, 10, "X");
    sheet.Cool("B2", "H", 200, 150, 10, "X");
    sheet.Add({"X", "", "W", 45, 90, "", "H", 150, 100, "", 10});
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(NamesOfClass("ppMixer"), (Strings{"XMixer", "XMixerHot"}));
    EXPECT_EQ(Entries("XMixer", "Inlets"), (Strings{"W$A1Out", "W$A2Out"}));
    EXPECT_EQ(Entries("XMixer", "Outlets"), Strings{"W$XIn"});
    EXPECT_EQ(Entries("XMixerHot", "Inlets"), (Strings{"H$B1Out", "H$B2Out"}));
    EXPECT_EQ(Entries("XMixerHot", "Outlets"), Strings{"H$XIn"});
    EXPECT_EQ(Entries("H$XIn", "Inlets"), Strings{"XMixerHot"});
    EXPECT_EQ(Entries("H$B2Out", "Outlets"), Strings{"XMixerHot"});
}

TEST_F(NetworkTest, AMixerOrSplitterNeverTakesTheNameOfAnExchanger) {
    // XMixer is made at row 4, before the row of the exchanger named XMixer; E1Splitter behind
    // E1 would share its name with the exchanger of the last row.
    NetworkSheet sheet;
    sheet.Heat("A1", "W", 20, 60, 10, "X");
    sheet.Heat("A2", "W", 20, 40, 10, "X");
    sheet.Heat("X", "W", 45, 90, 10);
    sheet.Heat("XMixer", "V", 20, 30, 5);
    sheet.Heat("E1", "U", 20, 60, 5);
    sheet.Heat("E2", "U", 60, 70, 5);
    sheet.Heat("E3", "U", 60, 80, 5);
    sheet.Heat("E1Splitter", "T", 20, 30, 5);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(NamesOfClass("ppMixer"), Strings{"XMixerCold"});
    EXPECT_EQ(Entries("XMixerCold", "Outlets"), Strings{"W$XIn"});
    EXPECT_EQ(NamesOfClass("ppTee"), (Strings{"W$Splitter1", "E1SplitterCold"}));
    EXPECT_EQ(Entries("E1SplitterCold", "Outlets"), (Strings{"U$E2In", "U$E3In"}));
    EXPECT_STREQ(Item("XMixer")->_get_szClassName(), "htHeater");
    EXPECT_EQ(SharedNames(), Strings{});
}

TEST_F(NetworkTest, AnExchangerNamedLikeAProcessStreamIsNeverThatStreamsMixerEnd) {
    // Exchanger W heats V while stream W ends in its MIXER: W's mixer feeds W$Out alone.
    NetworkSheet sheet;
    sheet.Heat("A1", "W", 20, 60, 10, "MIXER");
    sheet.Heat("A2", "W", 20, 40, 10, "MIXER");
    sheet.Heat("W", "V", 20, 40, 10);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Entries("WMixer", "Outlets"), Strings{"W$Out"});
    EXPECT_EQ(Entries("V$WIn", "Inlets"), Strings{"V$WIn_FeederBlock"});

    // E1 and E2 of stream U send their outlets to the exchanger U of the same stream: a mixer in
    // front of U, not the end of stream U, which ends behind U in a product block.
    NetworkSheet named;
    named.Heat("E1", "U", 20, 60, 10, "U");
    named.Heat("E2", "U", 20, 50, 10, "U");
    named.Heat("U", "U", 55, 90, 10);
    ASSERT_NE(Import(named), nullptr);
    EXPECT_EQ(Entries("UMixer", "Inlets"), (Strings{"U$E1Out", "U$E2Out"}));
    EXPECT_EQ(Entries("UMixer", "Outlets"), Strings{"U$UIn"});
    EXPECT_EQ(Item("U$Out"), nullptr);
    EXPECT_EQ(Entries("U$UOut", "Outlets"), Strings{"U$UOut_ProductBlock"});
    // The branches join in front of U: their fractions are weighted by the temperature rises.
    EXPECT_EQ(Numbers("U$Splitter1", "Splits").size(), 2u);
    EXPECT_EQ(Heat("U$UOut"), Heat("U$UIn") + 10);
}

TEST_F(NetworkTest, AUtilityTextNamedLikeAStreamIsNeverConnected) {
    // The cooler X's C cell and the heater Y's H cell are utility texts that happen to read like
    // E1's inlet stream; the exchangers that name X or Y on those sides are joined to nothing.
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 10);
    sheet.Heat("F", "V", 20, 60, 10, "X");
    sheet.Add({"X", "cooler", "W$E1In", {}, {}, "", "H", 150, 90, "", 10});
    sheet.Cool("G1", "U", 150, 90, 10, "Y");
    sheet.Cool("G2", "U", 150, 80, 10, "Y");
    sheet.Add({"Y", "heater", "T", 20, 60, "", "W$E1In", {}, {}, "", 10});
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Entries("W$E1In", "Inlets"), Strings{"W$E1In_FeederBlock"});
    EXPECT_EQ(Entries("F", "Outlets"), Strings{});
    EXPECT_EQ(Entries("YMixer", "Outlets"), Strings{});
}

}  // namespace
