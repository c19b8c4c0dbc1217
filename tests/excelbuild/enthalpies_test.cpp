// Heat contents along each process stream and the split fractions of the branches.
#include "networkfixture.h"

namespace {

TEST_F(NetworkTest, HeatContentRunsFromTheTotalDutyThroughExchangersInSeries) {
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 100, "E2");
    sheet.Heat("E2", "W", 60, 90, 50);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Heat("W$E1In"), 150);
    EXPECT_EQ(Number("W$E1In", "MolarEnthalpy"), 150);
    EXPECT_EQ(Var("W$E1In", "MolarEnthalpy")->GetUnits(), std::string("kJ*kgmole^-1"));
    EXPECT_EQ(Var("W$E1In", "HeatFlow")->GetUnits(), std::string("kJ*s^-1"));
    EXPECT_EQ(Table("E1", "W$E1In", "prpMassEnthalpy"), (Doubles{150, 250}));
    EXPECT_EQ(Heat("W$E2In"), 250);
    EXPECT_EQ(Table("E2", "W$E2In", "prpMassEnthalpy"), (Doubles{250, 300}));
    EXPECT_EQ(Heat("W$E2Out"), 300);
}

TEST_F(NetworkTest, TheHotSideAddsEachDutyToo) {
    NetworkSheet sheet;
    sheet.Cool("E2", "H", 120, 80, 50);
    sheet.Cool("E1", "H", 180, 120, 100, "E2");
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Table("E1", "H$E1In", "prpMassEnthalpy"), (Doubles{150, 250}));
    EXPECT_EQ(Table("E2", "H$E2In", "prpMassEnthalpy"), (Doubles{250, 300}));
    EXPECT_EQ(Heat("H$E2Out"), 300);
}

// E1 and E2 split from the stream's start at 20, reach 60 and 40 with duties 10 and 15 and join
// in front of E3, which the joined stream enters at 45.
NetworkSheet JoinInFrontOfE3() {
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 10, "E3");
    sheet.Heat("E2", "W", 20, 40, 15, "E3");
    sheet.Heat("E3", "W", 45, 80, 5);
    return sheet;
}

TEST_F(NetworkTest, BranchesJoiningInFrontOfAnExchangerGetDutyAndTemperatureWeightedFractions) {
    ASSERT_NE(Import(JoinInFrontOfE3()), nullptr);
    std::vector<double> splits = Numbers("W$Splitter1", "Splits");
    ASSERT_EQ(splits.size(), 2u);
    EXPECT_DOUBLE_EQ(splits[0], 0.25);
    EXPECT_DOUBLE_EQ(splits[1], 0.75);
    EXPECT_EQ(Heat("W$Splitter1In"), 30);
    EXPECT_EQ(Heat("W$E1In"), 30);
    EXPECT_EQ(Heat("W$E2In"), 30);
    EXPECT_EQ(Heat("W$E1Out"), 40);
    EXPECT_EQ(Heat("W$E2Out"), 45);
    EXPECT_EQ(Table("E2", "W$E2In", "prpMassEnthalpy"), (Doubles{30, 45}));
    // Behind the mixer the stream carries every branch's duty.
    EXPECT_EQ(Heat("W$E3In"), 55);
    EXPECT_EQ(Table("E3", "W$E3In", "prpMassEnthalpy"), (Doubles{55, 60}));
    EXPECT_EQ(Heat("W$E3Out"), 60);
}

TEST_F(NetworkTest, ABranchWithoutTemperatureRiseKeepsItsDutyShare) {
    // Behind E0 at 20 the stream divides; E1 leaves at the splitter's own temperature.
    NetworkSheet sheet;
    sheet.Heat("E0", "W", 10, 20, 5);
    sheet.Heat("E1", "W", 20, 20, 10, "E3");
    sheet.Heat("E2", "W", 20, 40, 15, "E3");
    sheet.Heat("E3", "W", 45, 80, 5);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Entries("E0Splitter", "Outlets"), (Strings{"W$E1In", "W$E2In"}));
    std::vector<double> splits = Numbers("E0Splitter", "Splits");
    ASSERT_EQ(splits.size(), 2u);
    EXPECT_DOUBLE_EQ(splits[0], 0.4);
    EXPECT_DOUBLE_EQ(splits[1], 0.75);
}

TEST_F(NetworkTest, BranchesWithoutDutyShareEqually) {
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 0, "MIXER");
    sheet.Heat("E2", "W", 20, 40, 0, "MIXER");
    sheet.Heat("E3", "W", 20, 50, 0, "MIXER");
    sheet.Heat("E4", "V", 20, 50, 10);
    ASSERT_NE(Import(sheet), nullptr);
    std::vector<double> splits = Numbers("W$Splitter1", "Splits");
    ASSERT_EQ(splits.size(), 3u);
    for (double s : splits) EXPECT_DOUBLE_EQ(s, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(Number("W$Out", "Temperature"), 50);
}

TEST_F(NetworkTest, AStreamStartSplitterAfterAnEarlierGroupStartsAtTheRunningHeatContent) {
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 10);
    sheet.Heat("E2", "W", 60, 80, 5);
    sheet.Heat("E3", "W", 60, 90, 5);
    sheet.Heat("E4", "W", 100, 120, 5);
    sheet.Heat("E5", "W", 100, 130, 5);
    ASSERT_NE(Import(sheet), nullptr);
    ASSERT_NE(Item("E1Splitter"), nullptr);
    ASSERT_NE(Item("W$Splitter1"), nullptr);
    EXPECT_EQ(Heat("W$E1Out"), 40);
    EXPECT_EQ(Heat("W$E2In"), 40);
    EXPECT_EQ(Heat("W$E3Out"), 45);
    EXPECT_EQ(Heat("W$Splitter1In"), 50);
    EXPECT_EQ(Heat("W$E4In"), 50);
    EXPECT_EQ(Heat("W$E5In"), 50);
    EXPECT_EQ(Table("E5", "W$E5In", "prpMassEnthalpy"), (Doubles{50, 55}));
    // The group is still open at the stream's end: E5's outlet keeps its branch's heat content.
    EXPECT_EQ(Heat("W$E5Out"), 55);
}

TEST_F(NetworkTest, AnExchangerInSeriesWithinABranchIsFedAtTheBranchsHeatContent) {
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 50, 10, "E2");
    sheet.Heat("E3", "W", 20, 45, 10, "MIXER");
    sheet.Heat("E2", "W", 50, 70, 5, "MIXER");
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Entries("W$Splitter1", "Outlets"), (Strings{"W$E1In", "W$E3In"}));
    EXPECT_EQ(Text("E1", "TubeSideProduct"), "W$E2In");
    EXPECT_EQ(Heat("W$E1In"), 25);
    EXPECT_EQ(Heat("W$E2In"), 35);
    EXPECT_EQ(Table("E2", "W$E2In", "prpMassEnthalpy"), (Doubles{35, 40}));
    EXPECT_EQ(Heat("W$E3Out"), 35);
    // The branch of E1 and E2 carries 15 of the 25 added, E3's branch 10.
    std::vector<double> splits = Numbers("W$Splitter1", "Splits");
    ASSERT_EQ(splits.size(), 2u);
    EXPECT_DOUBLE_EQ(splits[0], 0.6);
    EXPECT_DOUBLE_EQ(splits[1], 0.4);
    EXPECT_EQ(Heat("W$Out"), 50);
}

TEST_F(NetworkTest, MoreBranchStartsThanSplitterOutletsStayInBounds) {
    // E4 follows the two branches of E1Splitter without being one of them.
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 10);
    sheet.Heat("E2", "W", 60, 80, 5, "MIXER");
    sheet.Heat("E3", "W", 60, 90, 5, "MIXER");
    sheet.Heat("E4", "W", 95, 99, 20);
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_EQ(Entries("E1Splitter", "Outlets"), (Strings{"W$E2In", "W$E3In"}));
    // E4 counts as a third branch from the splitter's heat content.
    EXPECT_EQ(Table("E4", "W$E4In", "prpMassEnthalpy"), (Doubles{50, 70}));
    EXPECT_EQ(Heat("W$E4Out"), 70);
    // The splitter keeps one fraction per outlet: 5 each of the 30 added since it.
    std::vector<double> splits = Numbers("E1Splitter", "Splits");
    ASSERT_EQ(splits.size(), 2u);
    EXPECT_DOUBLE_EQ(splits[0], 1.0 / 6.0);
    EXPECT_DOUBLE_EQ(splits[1], 1.0 / 6.0);
    EXPECT_EQ(Heat("W$Out"), 80);
}

}  // namespace

namespace {

// A chain of three exchangers in one branch behind a splitter at the stream's start, beside a
// branch of one exchanger; both branches end in the stream's "MIXER". The hot side mirrors it.
NetworkSheet ChainInABranch(bool hot) {
    NetworkSheet sheet;
    auto row = [&](const char* name, double in, double out, double duty, const char* destination) {
        if (hot)
            sheet.Cool(name, "W", 220 - in, 220 - out, duty, destination);
        else
            sheet.Heat(name, "W", in, out, duty, destination);
    };
    row("E1", 20, 40, 10, "E2");
    row("E2", 40, 60, 10, "E3");
    row("E3", 60, 80, 10, "MIXER");
    row("B1", 20, 50, 5, "MIXER");
    return sheet;
}

TEST_F(NetworkTest, EveryExchangerOfAChainInABranchIsFedAtItsBranchsHeatContent) {
    for (bool hot : {false, true}) {
        ASSERT_NE(Import(ChainInABranch(hot)), nullptr) << hot;
        EXPECT_EQ(Entries("W$Splitter1", "Outlets"), (Strings{"W$E1In", "W$B1In"})) << hot;
        // From 35 the chain adds 10 at each exchanger; B1's branch adds 5 beside it.
        EXPECT_EQ(Heat("W$E1In"), 35) << hot;
        EXPECT_EQ(Heat("W$E2In"), 45) << hot;
        EXPECT_EQ(Heat("W$E3In"), 55) << hot;
        EXPECT_EQ(Table("E3", "W$E3In", "prpMassEnthalpy"), (Doubles{55, 65})) << hot;
        EXPECT_EQ(Heat("W$E3Out"), 65) << hot;
        EXPECT_EQ(Heat("W$B1Out"), 40) << hot;
        std::vector<double> splits = Numbers("W$Splitter1", "Splits");
        ASSERT_EQ(splits.size(), 2u) << hot;
        EXPECT_DOUBLE_EQ(splits[0], 30.0 / 35.0) << hot;
        EXPECT_DOUBLE_EQ(splits[1], 5.0 / 35.0) << hot;
        EXPECT_EQ(Heat("W$Out"), 70) << hot;
    }
}

TEST_F(NetworkTest, InterleavedBranchesKeepEachExchangerInItsOwnBranch) {
    // Sorted by inlet temperature the branches alternate: A1, B1, A2, B2, A3.
    NetworkSheet sheet;
    sheet.Heat("A1", "W", 20, 30, 30, "A2");
    sheet.Heat("B1", "W", 20, 35, 2, "B2");
    sheet.Heat("A2", "W", 30, 40, 20, "A3");
    sheet.Heat("B2", "W", 35, 45, 1, "MIXER");
    sheet.Heat("A3", "W", 40, 50, 20, "MIXER");
    ASSERT_NE(Import(sheet), nullptr);
    // Branch A carries 70 of the 73 added since the splitter, branch B 3.
    std::vector<double> splits = Numbers("W$Splitter1", "Splits");
    ASSERT_EQ(splits.size(), 2u);
    EXPECT_DOUBLE_EQ(splits[0], 70.0 / 73.0);
    EXPECT_DOUBLE_EQ(splits[1], 3.0 / 73.0);
    EXPECT_EQ(Table("A3", "W$A3In", "prpMassEnthalpy"), (Doubles{123, 143}));
    EXPECT_EQ(Heat("W$B2Out"), 76);
}

TEST_F(NetworkTest, BranchesThatNeverJoinKeepTheirHeatAndGetTheirShares) {
    // W divides behind E1 and its branches run to the stream's end; V has two groups in a row,
    // the second still open at the end.
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 10);
    sheet.Heat("E2", "W", 60, 80, 5);
    sheet.Heat("E3", "W", 60, 90, 7);
    sheet.Heat("F1", "V", 20, 60, 10);
    sheet.Heat("F2", "V", 60, 80, 5);
    sheet.Heat("F3", "V", 60, 90, 5);
    sheet.Heat("F4", "V", 100, 120, 4);
    sheet.Heat("F5", "V", 100, 130, 6);
    ASSERT_NE(Import(sheet), nullptr);
    // Total duty 52: W's splitter opens at 62, its branches end at 67 and 69.
    EXPECT_EQ(Heat("W$E2Out"), 67);
    EXPECT_EQ(Heat("W$E3Out"), 69);
    EXPECT_EQ(Numbers("E1Splitter", "Splits"), (Doubles{5.0 / 12.0, 7.0 / 12.0}));
    // V: the first group ends where the second splitter opens, the second at the stream's end.
    EXPECT_EQ(Numbers("F1Splitter", "Splits"), (Doubles{0.5, 0.5}));
    EXPECT_EQ(Numbers("V$Splitter1", "Splits"), (Doubles{0.4, 0.6}));
    EXPECT_EQ(Heat("V$F4Out"), 76);
    EXPECT_EQ(Heat("V$F5Out"), 78);
}

}  // namespace
