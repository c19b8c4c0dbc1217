// Classification of process streams and the feeder and product blocks, as a walk starts.
#include "tests/corvelint/streams_fixture.h"

namespace {

using Stream = FakeStreamData::Stream;

// A complete material stream that differs between tests only in its name; a test that needs
// another type overwrites classText afterwards.
Stream Material(const std::string& name) {
    return {name, "MATERIALSTREAM", 4, 500, 298.15, 500, 0.25, 18};
}

// The order is part of the check, because Stored lists the sub-values as they were added and the
// vectors are compared element by element.
TEST_F(StreamsTest, StoresTheEightConditionsInOrderWithTheDerivedValues) {
    fake->streams = {Material("S1")};
    PopulateStreams();

    EXPECT_EQ(Names(w->lstProcessStreams), std::vector<std::string>{"S1"});
    EXPECT_EQ(TextIn(w->dictStreamTypes, "S1"), "MATERIALSTREAM");
    EXPECT_EQ(TextIn(w->dictParents, "S1"), "<none>");
    // Mass enthalpy 500 over 1000, times the flow 4 and the molecular weight 18.
    const std::vector<std::pair<std::string, double>> expected = {
        {"Temperature", 298.15}, {"Pressure", 500}, {"VapourFraction", 0.25}, {"MolecularWeight", 18},
        {"MassFlow", 4},         {"HeatFlow", 2},   {"MassEnthalpy", 500},    {"MolarEnthalpy", 9}};
    // Compared without a tolerance, which holds because 0.5, 2 and 9 are exact in binary.
    EXPECT_EQ(Stored("S1"), expected);
    // One call for the name and one for the conditions; the derived values cost no further query.
    ASSERT_EQ(fake->calls.size(), 2u);
    EXPECT_EQ(fake->calls[1].dispid, extraction::kDispStreamConditions);
    EXPECT_EQ(fake->calls[1].text, "S1");
}

// The parent is everything before the last dot, so A.B.S2 belongs to A.B and not to A. The form
// with @ gives no parent entry.
TEST_F(StreamsTest, RecordsTheParentOnlyForDottedNames) {
    fake->streams = {Material("S1"), Material("HIER.S1"), Material("S1@HIER"), Material("A.B.S2")};
    // Both flowsheets must be selected, or the streams inside them would be listed but not typed.
    Select({"HIER", "A.B"});
    PopulateStreams();

    EXPECT_EQ(Names(w->lstProcessStreams), (std::vector<std::string>{"S1", "HIER.S1", "S1@HIER", "A.B.S2"}));
    for (const char* name : {"S1", "HIER.S1", "S1@HIER", "A.B.S2"}) {
        EXPECT_EQ(TextIn(w->dictStreamTypes, name), "MATERIALSTREAM") << name;
        // The properties are stored under the full name, so S1 and HIER.S1 do not share them.
        EXPECT_EQ(Stored(name).size(), 8u) << name;
    }
    EXPECT_EQ(TextIn(w->dictParents, "HIER.S1"), "HIER");
    EXPECT_EQ(TextIn(w->dictParents, "A.B.S2"), "A.B");
    EXPECT_EQ(TextIn(w->dictParents, "S1@HIER"), "<none>");
    EXPECT_EQ(TextIn(w->dictParents, "S1"), "<none>");
}

// An unselected stream is skipped without ending the walk. The selection also understands the form
// with @, although no parent is recorded for it: S4@HIER is left out just as HIER.S1 is. S2 names
// no flowsheet and is kept.
TEST_F(StreamsTest, StreamOfAnUnselectedFlowsheetIsListedButLaterStreamsAreStillTyped) {
    fake->streams = {Material("HIER.S1"), Material("S2"), Material("MAIN.S3"), Material("S4@HIER"),
                     Material("MAIN.S5")};
    Select({"MAIN"});
    PopulateStreams();

    EXPECT_EQ(Names(w->lstProcessStreams),
              (std::vector<std::string>{"HIER.S1", "S2", "MAIN.S3", "S4@HIER", "MAIN.S5"}));
    // Being in the list is therefore no proof of a type; a reader of lstProcessStreams must expect
    // names without one.
    for (const char* skipped : {"HIER.S1", "S4@HIER"}) {
        EXPECT_EQ(TextIn(w->dictStreamTypes, skipped), "<none>") << skipped;
        EXPECT_TRUE(Stored(skipped).empty()) << skipped;
    }
    for (const char* typed : {"S2", "MAIN.S3", "MAIN.S5"})
        EXPECT_EQ(TextIn(w->dictStreamTypes, typed), "MATERIALSTREAM") << typed;
    EXPECT_EQ(TextIn(w->dictParents, "MAIN.S5"), "MAIN");
    EXPECT_EQ(fake->CallsOf(extraction::kDispStreamConditions),
              3);  // the component is not asked about unselected streams
}

// The type is not checked against a list of known classes when it is stored.
TEST_F(StreamsTest, ClassTextIsStoredAsTheComponentGivesIt) {
    fake->streams = {Material("W1"), Material("Q1"), Material("X1")};
    fake->streams[0].classText = "PUREWATER";
    fake->streams[1].classText = "HEATSTREAM";
    fake->streams[2].classText = "";
    PopulateStreams();
    EXPECT_EQ(TextIn(w->dictStreamTypes, "W1"), "PUREWATER");
    EXPECT_EQ(TextIn(w->dictStreamTypes, "Q1"), "HEATSTREAM");
    EXPECT_EQ(TextIn(w->dictStreamTypes, "X1"), "");
}

// 150 two-byte characters: 300 bytes, cut to 254 so that no character is split.
const std::string kLongName = [] {
    // Two bytes per character put every boundary at an even offset: 254 bytes are 127 whole
    // characters, while a cut at 255 would split the next one.
    std::string s;
    for (int i = 0; i < 150; ++i) s += "\xC3\xA9";
    return s;
}();

// The cut name becomes the key throughout the wrapper: the list, the types and the properties have
// to agree on it, or the stream could not be found again.
TEST_F(StreamsTest, LongStreamNameIsCutAtACharacterBoundary) {
    fake->streams = {Material(kLongName)};
    PopulateStreams();

    const std::string cut = kLongName.substr(0, 254);
    EXPECT_EQ(Names(w->lstProcessStreams), std::vector<std::string>{cut});
    EXPECT_EQ(TextIn(w->dictStreamTypes, cut), "MATERIALSTREAM");
    EXPECT_EQ(Stored(cut).size(), 8u);
    EXPECT_EQ(fake->calls[1].text, kLongName);  // the component is asked with its own name

    CTValue v;
    // Asking with the cut name succeeds, and the answer is the cut name too, not the component's
    // longer one.
    EXPECT_EQ(Access::GetMaterialStreamAttribute(*w, cut.c_str(), "BriscaName", &v), 1);
    EXPECT_EQ(v.GetAsString(), cut);
}

// A long feed name is shortened in two ways: the stream's key is cut to 254 bytes, while the block
// name ends in a mark made from the whole name. Both ends of the connection must use these same
// shortened forms.
TEST_F(StreamsTest, LongFeedNameGivesABoundedBlockName) {
    const std::vector<CString> feeds = {CString(kLongName)};
    // The array is handed over as a bare pointer, so this count is what tells the wrapper how many
    // names to read.
    w->nFeeds = 1;
    Access::PopulateFeedStreamTolvanTypes(*w, InSlot(feeds));

    const std::string cutFeed = kLongName.substr(0, 254);
    // 12 + 234 bytes of the name and the mark of the whole ("~" and eight hex digits).
    ASSERT_EQ(Names(w->lstFeedObjects).size(), 1u);
    const std::string block = Names(w->lstFeedObjects)[0];
    // 12 + 234 + 9 = 255 bytes.
    EXPECT_EQ(block.size(), 255u);
    EXPECT_EQ(block.substr(0, 246), ("FeederBlock_" + kLongName).substr(0, 246));
    // Looks from offset 247 to the end, the eight places after the "~", and accepts lower-case hex
    // digits only.
    EXPECT_EQ(block.find_first_not_of("0123456789abcdef", 247), std::string::npos) << block;
    EXPECT_EQ(block[246], '~');
    // The stream's inlet is the shortened block, and the block's outlet below is the cut stream,
    // so the connection can be followed from either side.
    EXPECT_EQ(TextIn(w->dictInlets, cutFeed), block);
    CTValue v;
    EXPECT_EQ(Access::GetFeedAttribute(*w, block.c_str(), "Outlets", &v), 1);
    EXPECT_EQ(SubTexts(v), std::vector<std::string>{cutFeed});
}

// A feeder has only an outlet and a product block only an inlet. Each block also enters itself as
// the missing end of its stream, which is how S1 gets both connections here.
TEST_F(StreamsTest, FeederAndProductBlocksAreWiredToTheirStreams) {
    fake->streams = {Material("S1"), Material("HIER.P2"), Material("P3")};
    PopulateStreams();
    const std::vector<CString> feeds = {"S1"};
    const std::vector<CString> products = {"HIER.P2", "P3", "S1"};
    w->nFeeds = 1;
    w->nProducts = 3;
    Access::PopulateFeedStreamTolvanTypes(*w, InSlot(feeds));
    Access::PopulateProductStreamTolvanTypes(*w, InSlot(products));

    EXPECT_EQ(Names(w->lstFeedObjects), std::vector<std::string>{"FeederBlock_S1"});
    EXPECT_EQ(Names(w->lstProductObjects),
              (std::vector<std::string>{"ProductBlock_HIER.P2", "ProductBlock_P3", "ProductBlock_S1"}));
    EXPECT_EQ(TextIn(w->dictStreamTypes, "FeederBlock_S1"), "FEED");
    EXPECT_EQ(TextIn(w->dictStreamTypes, "ProductBlock_P3"), "PRODUCT");
    // The block takes its parent from the stream's dotted name, so it lies in the same flowsheet.
    EXPECT_EQ(TextIn(w->dictParents, "ProductBlock_HIER.P2"), "HIER");
    EXPECT_EQ(TextIn(w->dictParents, "ProductBlock_P3"), "<none>");

    struct Case {
        const char* block;
        const char* attribute;
        short status;
        std::string scalar;
        std::vector<std::string> subvalues;
    };
    const Case cases[] = {
        {"FeederBlock_S1", "Outlets", 1, "", {"S1"}},
        {"FeederBlock_S1", "Inlets", 0, "", {}},
        {"FeederBlock_S1", "MySubFlowsheet", 1, "Case (Main)", {}},
        {"ProductBlock_HIER.P2", "MySubFlowsheet", 1, "HIER", {}},
        {"ProductBlock_HIER.P2", "Inlets", 1, "", {"HIER.P2"}},
        {"ProductBlock_HIER.P2", "Outlets", 0, "", {}},
        {"ProductBlock_P3", "MySubFlowsheet", 1, "Case (Main)", {}},
        {"ProductBlock_S1", "Inlets", 1, "", {"S1"}},
        {"ProductBlock_S1", "MassFlow", 0, "", {}},
    };
    for (const Case& c : cases) {
        CTValue v;
        // The stored type picks the getter, so a block with a wrong type would be asked through
        // the wrong one and fail its cases.
        const std::string type = TextIn(w->dictStreamTypes, c.block);
        const short status = type == "FEED" ? Access::GetFeedAttribute(*w, c.block, c.attribute, &v)
                                            : Access::GetProductAttribute(*w, c.block, c.attribute, &v);
        EXPECT_EQ(status, c.status) << c.block << " " << c.attribute;
        EXPECT_EQ(v.GetAsString(), c.scalar) << c.block << " " << c.attribute;
        EXPECT_EQ(SubTexts(v), c.subvalues) << c.block << " " << c.attribute;
    }
    CTValue none;
    EXPECT_EQ(Access::GetFeedAttribute(*w, "FeederBlock_S1", nullptr, &none), 0);

    // S1 is both feed and product: the blocks are its connections, the component is not asked.
    CTValue in, out;
    // Goes through the dispatch with the type MATERIALSTREAM that the walk stored, so
    // PopulateStreams must have run before.
    EXPECT_EQ(w->GetAttribute("S1", "Inlets", 1, &in), 1);
    EXPECT_EQ(w->GetAttribute("S1", "Outlets", 1, &out), 1);
    EXPECT_EQ(SubTexts(in), std::vector<std::string>{"FeederBlock_S1"});
    EXPECT_EQ(SubTexts(out), std::vector<std::string>{"ProductBlock_S1"});
    EXPECT_EQ(fake->CallsOf(extraction::kDispInlets) + fake->CallsOf(extraction::kDispOutlets), 0);
}

// Either condition alone is enough: the feeds have a valid array but a count of 0, the products a
// count of 2 but no array. The null pointer must be noticed before the count is used to read
// names.
TEST_F(StreamsTest, NoFeedsOrAMissingArrayMakesNoBlocks) {
    const std::vector<CString> feeds = {"S1"};
    w->nFeeds = 0;
    Access::PopulateFeedStreamTolvanTypes(*w, InSlot(feeds));
    w->nProducts = 2;
    Access::PopulateProductStreamTolvanTypes(*w, nullptr);
    EXPECT_EQ(w->lstFeedObjects->Length(), 0);
    EXPECT_EQ(w->lstProductObjects->Length(), 0);
    // Nothing may be left half done either: without a block there must be no type entry.
    EXPECT_EQ(w->dictStreamTypes->Length(), 0);
}

}  // namespace
