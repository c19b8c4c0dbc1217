// The bundled example: examples/network.xlsx imported with the default model examples/model.json.
#include "networkfixture.h"
#include "tools/host/modelfile.h"

namespace {

// Imports the example afresh for each test, so the test bodies only inspect the finished case. A
// failed ASSERT in SetUp makes GoogleTest skip the body, which therefore never looks at a
// half-built network.
class ExampleNetwork : public NetworkTest {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadModelFile(std::string(CORVEL_SOURCE_DIR) + "/examples/model.json", model_, &error))
            << error;
        std::string path = std::string(CORVEL_SOURCE_DIR) + "/examples/network.xlsx";
        ASSERT_EQ(importer_->OpenExcelFile(path.c_str()), 2);
        ASSERT_EQ(importer_->ReadExcelCase(nullptr, nullptr, text_), &case_);
    }
};

TEST_F(ExampleNetwork, TheFeedDividesJoinsRunsInSeriesAndEndsInAMixer) {
    EXPECT_EQ(Entries("Feed$Splitter1", "Outlets"), (Strings{"Feed$E-101AIn", "Feed$E-101BIn"}));
    // A mixer inside a stream is named after the exchanger it feeds, the one at the stream's end
    // after the stream, as in FeedMixer below.
    EXPECT_EQ(Entries("E-103Mixer", "Inlets"), (Strings{"Feed$E-101AOut", "Feed$E-101BOut"}));
    EXPECT_EQ(Entries("E-103Mixer", "Outlets"), Strings{"Feed$E-103In"});
    std::vector<double> split = Numbers("Feed$Splitter1", "Splits");
    ASSERT_EQ(split.size(), 2u);
    EXPECT_NEAR(split[0], 0.6, 1e-12);
    EXPECT_NEAR(split[1], 0.4, 1e-12);
    EXPECT_EQ(Text("E-103", "TubeSideProduct"), "Feed$E-104In");
    EXPECT_EQ(Entries("E-104Splitter", "Outlets"), (Strings{"Feed$H-101AIn", "Feed$H-101BIn"}));
    EXPECT_EQ(Numbers("E-104Splitter", "Splits"), (Doubles{0.5, 0.5}));
    EXPECT_EQ(Entries("FeedMixer", "Outlets"), Strings{"Feed$Out"});
    EXPECT_NEAR(Number("Feed$Out", "Temperature"), 380, 1e-9);
    // The stream's end blocks attach to the mixer's outlet and the splitter's inlet, not to single
    // exchangers.
    EXPECT_NE(Item("Feed$Out_ProductBlock"), nullptr);
    EXPECT_NE(Item("Feed$Splitter1In_FeederBlock"), nullptr);
}

TEST_F(ExampleNetwork, HotStreamsAreConvertedFromFahrenheitAndDutiesFromMegawatts) {
    // 260 C is 500 F: (500 - 32) / 1.8.
    EXPECT_NEAR(Number("Bottoms$E-101AIn", "Temperature"), 260, 1e-9);
    // 6 MW become 6000 kJ/s.
    EXPECT_NEAR(Number("E-101A", "Duty"), 6000, 1e-9);
    // Effluent passes E-104 before E-103, against the Feed's order, because hot streams run from
    // the highest inlet temperature down.
    EXPECT_EQ(Text("E-104", "ShellSideProduct"), "Effluent$E-103In");
    EXPECT_EQ(Text("E-103", "ShellSideProduct"), "Effluent$C-101In");
    EXPECT_EQ(Entries("OverheadMixer", "Inlets"), (Strings{"Overhead$AC-101AOut", "Overhead$AC-101BOut"}));
    EXPECT_NEAR(Number("Overhead$Out", "Temperature"), 50, 1e-9);
    EXPECT_EQ(Text("R-101", "ShellSideFeed"), "HP Steam");
    EXPECT_EQ(Text("C-101", "TubeSideFeed"), "Cooling Water");
    EXPECT_STREQ(text_, "Automatic");
}

}  // namespace
