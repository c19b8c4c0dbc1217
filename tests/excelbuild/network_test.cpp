// Network completion: exchanger order along a stream, splitters behind an exchanger and at a
// stream's start, and the feeder and product blocks.
#include "networkfixture.h"

namespace {

TEST_F(NetworkTest, ExchangersEnteringAtAnEarlierOutletTemperatureHangOnASplitterBehindIt) {
    NetworkSheet sheet;
    sheet.Heat("E3", "W", 60, 90, 5);
    sheet.Heat("E1", "W", 20, 60, 10);
    sheet.Heat("E2", "W", 60, 80, 5);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Entries("E1Splitter", "Inlets"), Strings{"W$E1Out"});
    EXPECT_EQ(Entries("W$E1Out", "Outlets"), Strings{"E1Splitter"});
    // E3 and E2 share a key: they keep their row order.
    EXPECT_EQ(Entries("E1Splitter", "Outlets"), (Strings{"W$E3In", "W$E2In"}));
    EXPECT_EQ(Entries("W$E2In", "Inlets"), Strings{"E1Splitter"});
    EXPECT_EQ(Entries("W$E3In", "Inlets"), Strings{"E1Splitter"});
    EXPECT_EQ(NamesOfClass("ppTee"), Strings{"E1Splitter"});
    EXPECT_EQ(NamesOfClass("ppFeedOrProductBlock"), (Strings{"W$E1In_FeederBlock", "W$E2Out_ProductBlock"}));
}

TEST_F(NetworkTest, ParallelExchangersAtTheStreamStartShareOneSplitter) {
    NetworkSheet sheet;
    sheet.Heat("E2", "W", 25, 50, 10);
    sheet.Heat("E3", "W", 25, 45, 10);
    sheet.Heat("E0", "W", 15, 40, 10);
    sheet.Heat("E4", "W", 80, 100, 10);
    sheet.Heat("E5", "W", 80, 95, 10);
    ASSERT_NE(Import(sheet), nullptr);
    // E0 enters lowest and stands alone; E2 and E3 enter together at 25, and so do E4 and E5.
    EXPECT_EQ(Entries("W$Splitter1", "Outlets"), (Strings{"W$E2In", "W$E3In"}));
    EXPECT_EQ(Entries("W$Splitter1", "Inlets"), Strings{"W$Splitter1In"});
    EXPECT_EQ(Number("W$Splitter1In", "Temperature"), 25);
    EXPECT_EQ(Var("W$Splitter1In", "Temperature")->GetUnits(), std::string("C"));
    EXPECT_EQ(Entries("W$Splitter1In", "Outlets"), Strings{"W$Splitter1"});
    EXPECT_EQ(Entries("W$E3In", "Inlets"), Strings{"W$Splitter1"});
    // The splitter's number rose with each pairing, so the next one is number 2 here...
    EXPECT_EQ(Entries("W$Splitter2", "Outlets"), (Strings{"W$E4In", "W$E5In"}));
    EXPECT_EQ(Number("W$Splitter2In", "Temperature"), 80);
    // ...and the stream's feeder block feeds the first exchanger, E0.
    EXPECT_NE(Item("W$E0In_FeederBlock"), nullptr);
    EXPECT_EQ(Item("W$Splitter1In_FeederBlock"), nullptr);
}

TEST_F(NetworkTest, AThirdParallelExchangerJoinsTheSplitterAndRaisesItsNumber) {
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 25, 50, 10);
    sheet.Heat("E2", "W", 25, 45, 10);
    sheet.Heat("E3", "W", 25, 40, 10);
    sheet.Heat("E4", "W", 80, 100, 10);
    sheet.Heat("E5", "W", 80, 95, 10);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Entries("W$Splitter1", "Outlets"), (Strings{"W$E1In", "W$E2In", "W$E3In"}));
    EXPECT_EQ(Entries("W$E3In", "Inlets"), Strings{"W$Splitter1"});
    EXPECT_EQ(Item("W$Splitter2"), nullptr);
    EXPECT_EQ(Entries("W$Splitter3", "Outlets"), (Strings{"W$E4In", "W$E5In"}));
    EXPECT_EQ(Entries("W$Splitter1In", "Inlets"), Strings{"W$Splitter1In_FeederBlock"});
    EXPECT_EQ(Entries("W$Splitter1In_FeederBlock", "Outlets"), Strings{"W$Splitter1In"});
}

TEST_F(NetworkTest, TheHotSideRunsFromTheHighestInletDown) {
    NetworkSheet sheet;
    sheet.Cool("E2", "H", 120, 80, 10);
    sheet.Cool("E1", "H", 180, 120, 10);
    sheet.Cool("E3", "H", 120, 90, 10);
    sheet.Cool("E4", "G", 150, 100, 10);
    sheet.Cool("E5", "G", 150, 110, 10);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Entries("E1Splitter", "Outlets"), (Strings{"H$E2In", "H$E3In"}));
    EXPECT_EQ(Entries("G$Splitter1", "Outlets"), (Strings{"G$E4In", "G$E5In"}));
    EXPECT_EQ(Number("G$Splitter1In", "Temperature"), 150);
    EXPECT_EQ(NamesOfClass("ppFeedOrProductBlock"),
              (Strings{"H$E1In_FeederBlock", "H$E3Out_ProductBlock", "G$Splitter1In_FeederBlock",
                       "G$E5Out_ProductBlock"}));
}

TEST_F(NetworkTest, TemperaturesMatchOnlyWhenCloserThanAThousandth) {
    struct {
        double outlet, inlet;
        bool matched;
    } cases[] = {{0.0, 0.001, false},
                 {0.0, 0.0009, true},
                 {60.0, 60.0011, false},
                 {60.0, 59.9991, true},
                 // The decimals in the cells decide, not their binary approximations.
                 {60.0, 60.001, false},
                 {20.0, 20.001, false},
                 {60.001, 60.0, false},
                 {20.0, 20.0009, true},
                 {60.0, 60.0009, true},
                 {399.999, 400.0, false},
                 {399.9991, 400.0, true},
                 // Below 0.001 by the last of many decimals, across zero, far from zero.
                 {20.0, 20.000999999999, true},
                 {-0.0005, 0.0004, true},
                 {-0.0005, 0.0005, false},
                 {1e9, 1000000000.0009, true},
                 {1e9, 1000000000.001, false}};
    for (const auto& c : cases) {
        NetworkSheet sheet;
        sheet.Heat("E1", "W", c.outlet - 10, c.outlet, 10);
        sheet.Heat("E2", "W", c.inlet, c.inlet + 20, 10);
        ASSERT_NE(Import(sheet), nullptr);
        EXPECT_EQ(Item("E1Splitter") != nullptr, c.matched) << c.outlet << " " << c.inlet;
        if (c.matched) {
            EXPECT_EQ(Entries("E1Splitter", "Outlets"), Strings{"W$E2In"});
        }
    }
    // The same rule for two exchangers at the start of a stream.
    for (const auto& c : cases) {
        NetworkSheet sheet;
        sheet.Heat("E1", "W", c.outlet, c.outlet + 50, 10);
        sheet.Heat("E2", "W", c.inlet, c.inlet + 40, 10);
        ASSERT_NE(Import(sheet), nullptr);
        EXPECT_EQ(Item("W$Splitter1") != nullptr, c.matched) << c.outlet << " " << c.inlet;
    }
}

TEST_F(NetworkTest, ExchangersNamedByADestinationKeepTheirConnections) {
    // E2 follows E1 by destination; E3 enters at E2's outlet temperature and hangs behind it.
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 10, "E2");
    sheet.Heat("E2", "W", 60, 80, 10);
    sheet.Heat("E3", "W", 80, 90, 10);
    sheet.Heat("E4", "W", 80, 95, 10);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Item("E1Splitter"), nullptr);
    EXPECT_EQ(Entries("E2Splitter", "Outlets"), (Strings{"W$E3In", "W$E4In"}));
    EXPECT_EQ(Entries("W$E2In", "Inlets"), Strings{"E1"});
}

TEST_F(NetworkTest, AStreamWhoseEndsHaveNoVariablesGetsNoBlocks) {
    // A heater class without tube-side stream variables: its stream has no ends to close.
    model_.AddClass({"htHeater",
                     {{"MySubFlowsheet", ""},
                      {"Duty", ""},
                      {"Inlets", ""},
                      {"Outlets", ""},
                      {"ShellSideFeed", ""},
                      {"PropertyTable", ""}}});
    NetworkSheet sheet;
    sheet.Add({"E1", "", "V", 20, 60, "", "H", 150, 90, "", 10});
    sheet.Heat("E2", "W", 20, 60, 10);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(NamesOfClass("ppFeedOrProductBlock"), (Strings{"V$E1In_FeederBlock", "V$E1Out_ProductBlock",
                                                             "H$E1In_FeederBlock", "H$E1Out_ProductBlock"}));
    EXPECT_EQ(Entries("V$E1Out", "Outlets"), Strings{"V$E1Out_ProductBlock"});
}

TEST_F(NetworkTest, SplittersOnBothSidesOfOneExchangerHaveNamesOfTheirOwn) {
    // X heats W from 20 to 60 and cools H from 200 to 150; the streams divide behind it on both.
    NetworkSheet sheet;
    sheet.Add({"X", "", "W", 20, 60, "", "H", 200, 150, "", 10});
    sheet.Heat("Y1", "W", 60, 80, 5);
    sheet.Heat("Y2", "W", 60, 90, 5);
    sheet.Cool("Z1", "H", 150, 120, 5);
    sheet.Cool("Z2", "H", 150, 110, 5);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(NamesOfClass("ppTee"), (Strings{"XSplitter", "XSplitterHot"}));
    EXPECT_EQ(Entries("XSplitter", "Outlets"), (Strings{"W$Y1In", "W$Y2In"}));
    EXPECT_EQ(Entries("XSplitterHot", "Inlets"), Strings{"H$XOut"});
    EXPECT_EQ(Entries("XSplitterHot", "Outlets"), (Strings{"H$Z1In", "H$Z2In"}));
    EXPECT_EQ(Entries("H$Z1In", "Inlets"), Strings{"XSplitterHot"});
    EXPECT_EQ(Numbers("XSplitterHot", "Splits").size(), 2u);
    EXPECT_EQ(SharedNames(), Strings{});
}

TEST_F(NetworkTest, AStreamNamedWithADollarKeepsItsWholeNameInEverythingBuiltFromIt) {
    NetworkSheet sheet;
    sheet.Heat("E1", "A$B", 20, 60, 10, "MIXER");
    sheet.Heat("E2", "A$B", 20, 40, 30, "MIXER");
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(NamesOfClass("ppTee"), Strings{"A$B$Splitter1"});
    EXPECT_EQ(NamesOfClass("ppMixer"), Strings{"A$BMixer"});
    EXPECT_EQ(NamesOfClass("ppFeedOrProductBlock"),
              (Strings{"A$B$Out_ProductBlock", "A$B$Splitter1In_FeederBlock"}));
    // The stream ends in its mixer: the branches get their fractions and the joined temperature.
    EXPECT_EQ(Numbers("A$B$Splitter1", "Splits"), (Doubles{0.25, 0.75}));
    EXPECT_DOUBLE_EQ(Number("A$B$Out", "Temperature"), 45);
    EXPECT_EQ(Heat("A$B$Out"), 80);
}

}  // namespace
