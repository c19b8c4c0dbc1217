// The heat contents of many process streams, worked out beside the caller's thread, are the
// ones worked out on the caller's thread alone.
#include <string>

#include "networkfixture.h"
#include "platform/framework/builders.h"

namespace {

// Every value of the case, in the case's order: names, texts, units and sub-values.
void Describe(const CTValue& v, std::string& out) {
    out += v.GetNameText() + "=" + v.GetAsString() + "[" + v.GetUnitsText() + "]{";
    for (long i = 0; i < v.ValueCount(); ++i) Describe(*v.GetSubvalueByIndex(i), out);
    out += "}";
}

std::string Everything(const Case& c) {
    std::string out;
    for (long i = 0; i < c.GetItemCount(); ++i) {
        const CTItem& item = *c.GetItemByIndex(i);
        out += std::string(item._get_szName()) + ":" + item._get_szClassName() + "\n";
        for (long v = 0; v < item.GetVariableCount(); ++v) {
            out += std::string("  ") + item.GetVariableName(v) + " ";
            Describe(*item.GetVariableByIndex(v), out);
            out += "\n";
        }
    }
    return out;
}

// Streams of every shape the heat walk knows (a splitter behind an exchanger with branches to the
// end, a splitter at the start, branches joining in a mixer, a "MIXER" end), on both sides.
NetworkSheet ManyStreams(int streams) {
    NetworkSheet sheet;
    for (int s = 0; s < streams; ++s) {
        const std::string w = "W" + std::to_string(s), n = std::to_string(s);
        sheet.Heat("E" + n + "a", w, 20, 60, 10 + s);
        sheet.Heat("E" + n + "b", w, 60, 80, 5, "E" + n + "d");
        sheet.Heat("E" + n + "c", w, 60, 90, 7, "E" + n + "d");
        sheet.Heat("E" + n + "d", w, 85, 100, 3);
        sheet.Heat("E" + n + "e", w, 100, 120, 4, "MIXER");
        sheet.Heat("E" + n + "f", w, 100, 130, 6, "MIXER");
        const std::string h = "H" + std::to_string(s);
        sheet.Cool("C" + n + "a", h, 300, 200, 20);
        sheet.Cool("C" + n + "b", h, 300, 250, 2 + s % 5);
        sheet.Cool("C" + n + "c", h, 200, 150, 9);
    }
    return sheet;
}

class BesideTest : public NetworkTest {
  protected:
    ~BesideTest() override { LimitBuilderThreads(0); }

    // The case imported with the caller's thread alone, then with the builders.
    std::pair<std::string, std::string> BothWays(const NetworkSheet& sheet) {
        LimitBuilderThreads(1);
        EXPECT_NE(Import(sheet), nullptr);
        std::string alone = Everything(case_);
        LimitBuilderThreads(0);
        EXPECT_NE(Import(sheet), nullptr);
        return {alone, Everything(case_)};
    }
};

TEST_F(BesideTest, ManyStreamsGetTheHeatContentsOfOneWalkAfterTheOther) {
    const auto [alone, beside] = BothWays(ManyStreams(60));
    EXPECT_EQ(beside, alone);
    // The walks did give heat contents: every splitter its splits, the last stream's end its heat.
    EXPECT_EQ(Numbers("E0aSplitter", "Splits").size(), 2u);
    EXPECT_EQ(Numbers("E59aSplitter", "Splits").size(), 2u);
    EXPECT_GT(Heat("W59$Out"), 0);
}

TEST_F(BesideTest, AnExchangerSendingItsOutletToAnotherStreamKeepsTheWalksInTurn) {
    // X0, the last exchanger of a long stream W0, sends its outlet to X1 of another stream: W0's
    // end and X1's inlet are one stream, which both walks give a heat content. One after the
    // other, X1's walk comes last and wins; side by side, W0's long walk would end last.
    NetworkSheet sheet = ManyStreams(60);
    for (int k = 0; k < 3000; ++k) sheet.Heat("S" + std::to_string(k), "W0", 200 + k, 201 + k, 1);
    sheet.Heat("X0", "W0", 9000, 9001, 1, "X1");
    sheet.Heat("X1", "Other", 60, 95, 2);
    const auto [alone, beside] = BothWays(sheet);
    EXPECT_EQ(beside, alone);
    EXPECT_EQ(Text("X0", "TubeSideProduct"), "Other$X1In");
}

TEST_F(BesideTest, RowsMadeBesideConnectInTheOrderOfOneRowAfterTheOther) {
    // Exchangers with a process stream on both sides: B's cold side is the second to name D, so its
    // row makes the mixer and connects B's cold outlet before its hot one, as a single pass does;
    // A's cold outlet is made only then, after its hot one. 300 rows: the rows are made beside.
    NetworkSheet sheet;
    for (int k = 0; k < 100; ++k) {
        const std::string n = std::to_string(k), c = "C" + n, h = "H" + n, d = "D" + n;
        sheet.Add({"A" + n, "", c, 20, 40, d, h, 200, 150, "", 10});
        sheet.Add({"B" + n, "", c, 25, 45, d, h, 190, 140, "", 12});
        sheet.Add({d, "", c, 45, 80, "", h, 150, 100, "", 30});
    }
    const auto [alone, beside] = BothWays(sheet);
    EXPECT_EQ(beside, alone);
    EXPECT_EQ(Entries("B7", "Outlets"), (Strings{"C7$B7Out", "H7$B7Out"}));
    EXPECT_EQ(Entries("A7", "Outlets"), (Strings{"H7$A7Out", "C7$A7Out"}));
    EXPECT_EQ(Entries("D7Mixer", "Inlets"), (Strings{"C7$A7Out", "C7$B7Out"}));
    EXPECT_EQ(Entries("C7$B7Out", "Inlets"), Strings{"B7"});
    EXPECT_EQ(Number("C7$B7Out", "Temperature"), 45);
}

}  // namespace
