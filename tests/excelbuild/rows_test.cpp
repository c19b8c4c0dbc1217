// The workbook's classification, the row loop and what every imported item carries.
#include <cstring>

#include "networkfixture.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/errormsg.h"
#include "platform/framework/exceptions.h"

namespace {

// OpenExcelFile answers a code for the text of cell A1: 2 for "Heat Exchanger", 3 for "Name", 1
// for the other texts tried here and for an empty cell, and 0 when the file does not exist. The
// comparison is exact, so "Heat exchanger" with a small e gives 1.
TEST_F(NetworkTest, FirstCellClassifiesTheWorkbook) {
    struct Case1 {
        std::optional<std::string> a1;
        short expected;
    } cases[] = {
        {"Heat Exchanger", 2}, {"Name", 3}, {"Heat exchanger", 1}, {"Streams", 1}, {std::nullopt, 1}};
    for (const auto& c : cases) {
        NetworkSheet sheet;
        // A fresh sheet opens with code 2, as the next test shows, so the empty case has to clear
        // A1 itself; left alone, the default text would be classified instead.
        if (c.a1)
            sheet.Set("A1", *c.a1);
        else
            sheet.Clear("A1");
        std::string path = File("kind.xlsx");
        ASSERT_TRUE(sheet.Write(path));
        EXPECT_EQ(ExcelBuild().OpenExcelFile(path.c_str()), c.expected) << c.a1.value_or("<empty>");
    }
    EXPECT_EQ(ExcelBuild().OpenExcelFile(File("missing.xlsx").c_str()), 0);
}

TEST_F(NetworkTest, APathLongerThanANameBufferIsOpenedAsGiven) {
    std::filesystem::path deep = folder_;
    // Eight folders of 40 letters with their separators add 8 * 41 = 328 characters to the
    // fixture's folder, so the path passes 300 wherever that folder lies.
    for (int i = 0; i < 8; ++i) deep /= std::string(40, char('a' + i));
    std::filesystem::create_directories(deep);
    std::string path = (deep / "network.xlsx").string();
    ASSERT_GT(path.size(), 300u);
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 100);
    ASSERT_TRUE(sheet.Write(path));
    EXPECT_EQ(importer_->OpenExcelFile(path.c_str()), 2);
    EXPECT_NE(importer_->ReadExcelCase(nullptr, nullptr, text_), nullptr);
}

// The row's type picks the class and the sides that carry a process stream. A heater has one on
// the tube side, a cooler one on the shell side; a blank type or one like "condenser" gives a
// plain exchanger with one on both. Stream items are named <stream>$<exchanger>In and Out, so "W"
// through E1 becomes W$E1In and W$E1Out.
TEST_F(NetworkTest, HeatersCoolersAndExchangersGetStreamsOnTheirProcessSides) {
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 100);
    sheet.Cool("E2", "H1", 150, 90, 80);
    sheet.Add({"E3", "", "W2", 30, 70, "", "H2", 200, 120, "", 50});
    sheet.Add({"E4", "condenser", "W3", 30, 70, "", "H3", 200, 120, "", 50});
    ASSERT_EQ(Import(sheet), &case_);

    EXPECT_EQ(Item("E1")->_get_szClassName(), std::string("htHeater"));
    EXPECT_EQ(Text("E1", "TubeSideFeed"), "W$E1In");
    EXPECT_EQ(Text("E1", "TubeSideProduct"), "W$E1Out");
    EXPECT_EQ(Text("E1", "ShellSideFeed"), "LP Steam");
    // The utility is kept as feed text alone: no item stands behind "LP Steam", and the product
    // text on that side stays empty.
    EXPECT_EQ(Item("LP Steam"), nullptr);
    EXPECT_EQ(Text("E1", "ShellSideProduct"), "");
    EXPECT_EQ(Entries("W$E1In", "Outlets"), Strings{"E1"});
    EXPECT_EQ(Entries("E1", "Inlets"), Strings{"W$E1In"});
    EXPECT_EQ(Entries("E1", "Outlets"), Strings{"W$E1Out"});
    EXPECT_EQ(Number("W$E1In", "Temperature"), 20);
    EXPECT_EQ(Var("W$E1In", "Temperature")->GetUnits(), std::string("C"));
    EXPECT_EQ(Number("W$E1Out", "Temperature"), 60);
    // The exchanger keeps its temperatures in a table found by the inlet stream's name, inlet
    // first: 20 in, 60 out.
    EXPECT_EQ(Table("E1", "W$E1In", "prpTemperature"), (Doubles{20, 60}));
    EXPECT_EQ(Number("E1", "Duty"), 100);
    EXPECT_EQ(Var("E1", "Duty")->GetUnits(), std::string("kJ*s^-1"));

    EXPECT_EQ(Item("E2")->_get_szClassName(), std::string("htCooler"));
    EXPECT_EQ(Text("E2", "TubeSideFeed"), "CW");
    EXPECT_EQ(Text("E2", "ShellSideFeed"), "H1$E2In");
    EXPECT_EQ(Text("E2", "ShellSideProduct"), "H1$E2Out");
    EXPECT_EQ(Table("E2", "H1$E2In", "prpTemperature"), (Doubles{150, 90}));

    for (const char* e : {"E3", "E4"}) {
        EXPECT_EQ(Item(e)->_get_szClassName(), std::string("htHeatExchanger")) << e;
        EXPECT_EQ(Entries(e, "Inlets").size(), 2u) << e;
        EXPECT_EQ(Entries(e, "Outlets").size(), 2u) << e;
    }
    EXPECT_EQ(Text("E4", "ShellSideProduct"), "H3$E4Out");
    EXPECT_EQ(Number("H3$E4Out", "Temperature"), 120);

    for (const std::string& s : NamesOfClass("ppMaterialStream")) {
        EXPECT_EQ(Numbers(s, "CompMolarFraction"), Doubles{1.0}) << s;
        EXPECT_EQ(Text(s, "BriscaName"), s);
    }
    for (const std::string& n : Names()) EXPECT_EQ(Text(n, "MySubFlowsheet"), "Case (Main)") << n;
    EXPECT_STREQ(text_, "Automatic");
}

// A missing S2, a pair of quotes and the text "<empty>" count as no text and yield "Automatic";
// "Grid 2" passes through. A text of 300 characters comes back as its first 255.
TEST_F(NetworkTest, TheS2TextIsHandedBackAsItStands) {
    struct {
        std::optional<std::string> s2;
        const char* expected;
    } cases[] = {{std::nullopt, "Automatic"},
                 {"\"\"", "Automatic"},
                 {"<empty>", "Automatic"},
                 {"Grid 2", "Grid 2"},
                 {std::string(300, 'x'), nullptr}};
    for (const auto& c : cases) {
        NetworkSheet sheet;
        sheet.Heat("E1", "W", 20, 60, 100);
        if (c.s2) sheet.Set("S2", *c.s2);
        ASSERT_NE(Import(sheet), nullptr);
        if (c.expected)
            EXPECT_STREQ(text_, c.expected);
        else
            EXPECT_EQ(std::string(text_), std::string(255, 'x'));
    }
}

TEST_F(NetworkTest, TheTableStartsInRowThreeAndEndsAtTheFirstEmptyName) {
    NetworkSheet none;
    // SkipRow leaves row 3 blank, so E9 lands in row 4. The loop stops at row 3: no case is
    // returned, nothing is created and text_ keeps the value it had before.
    none.SkipRow();
    none.Heat("E9", "W", 20, 60, 100);
    EXPECT_EQ(Import(none), nullptr);
    EXPECT_EQ(case_.GetItemCount(), 0);
    EXPECT_STREQ(text_, "unchanged");

    // Two spellings of an empty name are tried in row 4. E1 in row 3 is imported; E3 in row 5 lies
    // past the end of the table and must not appear.
    for (const char* empty : {"\"\"", "<empty>"}) {
        NetworkSheet sheet;
        sheet.Heat("E1", "W", 20, 60, 100);
        sheet.Heat(empty, "W", 60, 70, 100);
        sheet.Heat("E3", "W", 70, 80, 100);
        ASSERT_NE(Import(sheet), nullptr);
        EXPECT_EQ(NamesOfClass("htHeater"), Strings{"E1"}) << empty;
    }
}

TEST_F(NetworkTest, ANumberThatCannotBeReadKeepsThePreviousRowsValue) {
    NetworkSheet sheet;
    sheet.Heat("E1", "W1", 20, 60, 100);
    sheet.Heat("E2", "W2", 30, 70, 0);
    // Row 4 is E2. Column M holds the duty and D the tube inlet temperature, so the two texts
    // replace the 0 and the 30 that Heat wrote.
    sheet.Set("M4", "a lot");
    sheet.Set("D4", "cold");
    ASSERT_NE(Import(sheet), nullptr);
    // E2 takes the duty of 100 and the inlet temperature of 20 from row 3, while its readable
    // outlet temperature stays 70. The carried-over duty is not added again: the total is 100 and
    // not 200.
    EXPECT_EQ(Number("E2", "Duty"), 100);
    EXPECT_EQ(ExcelBuildTestAccess::TotalDuty(*importer_), 100);
    EXPECT_EQ(Number("W2$E2In", "Temperature"), 20);
    EXPECT_EQ(Number("W2$E2Out", "Temperature"), 70);
    // The heat content starts at the total duty, which the second row did not raise.
    EXPECT_EQ(Heat("W2$E2In"), 100);
}

TEST_F(NetworkTest, RowTwoUnitsAreConvertedToCelsiusAndKilowatts) {
    NetworkSheet sheet;
    sheet.Set("D2", "F"), sheet.Set("F2", "K"), sheet.Set("I2", "F"), sheet.Set("K2", "furlongs");
    sheet.Set("M2", "MW");
    // With the units set above, 212 F and 373.15 K are both 100 C, 392 F is 200 C, and 1.5 MW is
    // 1500 kW.
    sheet.Add({"E1", "", "W", 212, 373.15, "", "H", 392, 95, "", 1.5});
    ASSERT_NE(Import(sheet), nullptr);
    EXPECT_NEAR(Number("W$E1In", "Temperature"), 100, 1e-9);
    EXPECT_NEAR(Number("W$E1Out", "Temperature"), 100, 1e-9);
    EXPECT_NEAR(Number("H$E1In", "Temperature"), 200, 1e-9);
    EXPECT_EQ(Number("H$E1Out", "Temperature"), 95);  // an unknown unit converts nothing
    EXPECT_NEAR(Number("E1", "Duty"), 1500, 1e-9);
    EXPECT_NEAR(ExcelBuildTestAccess::TotalDuty(*importer_), 1500, 1e-9);
}

// A spreadsheet object that cannot read the B cells of some rows, as a broken cell would.
class UnreadableTypes : public ExcelCOMWrapper {
  public:
    UnreadableTypes() : ExcelCOMWrapper(1) {}
    using ExcelCOMWrapper::GetCellValue;
    // Returning 0 reports the cell as unreadable and leaves text as it was; column 2 is B. An
    // override hides the base's other functions of the same name, so the using declaration above
    // keeps them callable through this type.
    short GetCellValue(long row, long column, char* text) override {
        if (column == 2 && (row == 3 || row == 4)) return 0;
        return ExcelCOMWrapper::GetCellValue(row, column, text);
    }
};

TEST_F(NetworkTest, AnUnreadableTypeIsAnOrdinaryExchangerAndTheRowsGoOn) {
    ExcelBuildTestAccess::ReplaceWrapper(*importer_, new UnreadableTypes);
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 100);
    sheet.Add({"E2", "cooler", "W2", 20, 60, "", "H", 150, 90, "", 50});
    sheet.Heat("E3", "W3", 20, 60, 10);
    ASSERT_NE(Import(sheet), nullptr);
    // The sheet marks E1 as a heater and E2 as a cooler, yet both become plain exchangers: an
    // unreadable type gives the same class as a blank one and does not end the loop. E3, whose
    // type can be read, is a heater.
    EXPECT_EQ(Item("E1")->_get_szClassName(), std::string("htHeatExchanger"));
    EXPECT_EQ(Item("E2")->_get_szClassName(), std::string("htHeatExchanger"));
    EXPECT_EQ(Item("E3")->_get_szClassName(), std::string("htHeater"));
    EXPECT_EQ(Text("E2", "TubeSideFeed"), "W2$E2In");
    // The network was completed: blocks exist and the text was handed back.
    EXPECT_NE(Item("W3$E3In_FeederBlock"), nullptr);
    EXPECT_STREQ(text_, "Automatic");
}

// A workbook the import refuses: no case, the case emptied, one message naming the cells.
class RefusedWorkbookTest : public NetworkTest {
  protected:
    // The lambda captures this, so the sink must not outlive the fixture; the one it replaces is
    // kept for the destructor to put back.
    RefusedWorkbookTest() {
        previous_ = SetMessageSink([this](const FrameworkMessage& m) { messages_.push_back(m); });
    }
    ~RefusedWorkbookTest() override { SetMessageSink(previous_); }
    // The one message of a refused import.
    std::string Refusal(const NetworkSheet& sheet) {
        messages_.clear();
        EXPECT_EQ(Import(sheet), nullptr);
        EXPECT_EQ(case_.GetItemCount(), 0);
        EXPECT_EQ(messages_.size(), 1u);
        // EXPECT_EQ does not stop the function, and ASSERT_EQ cannot be used in one that returns a
        // value, so an empty list is caught here before messages_[0] is read.
        if (messages_.empty()) return "";
        EXPECT_EQ(messages_[0].key, "WorkbookError");
        return messages_[0].text;
    }
    std::vector<FrameworkMessage> messages_;
    MessageSink previous_;
};

// The table starts in row 3, so the third exchanger added is in row 5. Duplicates need not be
// neighbours, and E2 sharing the stream W with E1 is no clash.
TEST_F(RefusedWorkbookTest, TwoExchangerRowsOfOneNameRefuseTheWorkbook) {
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 10);
    sheet.Heat("E2", "W", 60, 80, 10);
    sheet.Heat("E1", "V", 20, 60, 10);
    const std::string text = Refusal(sheet);
    EXPECT_NE(text.find("rows 3 and 5 both name the exchanger \"E1\" (cells A3 and A5)"), std::string::npos)
        << text;
}

// Names are joined with "$" and not escaped, so different pairs can meet: stream A$B at exchanger
// C and stream A at exchanger B$C both give A$B$CIn. The message names the cells behind both
// items, column C for a heater's stream and H for a cooler's.
TEST_F(RefusedWorkbookTest, TwoObjectsThatWouldShareAnItemNameRefuseTheWorkbookNamingBothRows) {
    struct Clash {
        std::vector<HxRow> rows;
        std::string refusal;  // empty: the workbook imports, every item with a name of its own
    } clashes[] = {
        // A "$" in a stream name and one in an exchanger name build the same inlet and outlet.
        {{{"C", "heater", "A$B", 20, 60, "", "LP Steam", {}, {}, "", 10},
          {"B$C", "heater", "A", 20, 60, "", "LP Steam", {}, {}, "", 10}},
         "rows 3 and 4 both make an item named \"A$B$CIn\" (the inlet stream of cells A3 and C3, the inlet "
         "stream of cells A4 and C4)"},
        // An exchanger named like a stream built from another row, after it or before it.
        {{{"E1", "heater", "W", 20, 60, "", "LP Steam", {}, {}, "", 10},
          {"W$E1In", "heater", "V", 20, 60, "", "LP Steam", {}, {}, "", 10}},
         "rows 3 and 4 both make an item named \"W$E1In\" (the inlet stream of cells A3 and C3, the "
         "exchanger "
         "of cell A4)"},
        {{{"W$E1Out", "heater", "V", 20, 60, "", "LP Steam", {}, {}, "", 10},
          {"E1", "cooler", "CW", {}, {}, "", "W", 150, 90, "", 10}},
         "rows 3 and 4 both make an item named \"W$E1Out\" (the exchanger of cell A3, the outlet stream of "
         "cells A4 and H4)"},
        // ... or like a block, which the import makes once the rows are read.
        {{{"E1", "heater", "W", 20, 60, "", "LP Steam", {}, {}, "", 10},
          {"W$E1In_FeederBlock", "heater", "V", 20, 60, "", "LP Steam", {}, {}, "", 10}},
         "rows 3 and 4 both make an item named \"W$E1In_FeederBlock\" (the feeder block of cells A3 and C3, "
         "the exchanger of cell A4)"},
        // An exchanger "Splitter1" has the inlet W$Splitter1In that W's splitter at its start would
        // give its own inlet: the splitter takes its side, as a splitter whose name is taken does.
        {{{"E1", "heater", "W", 20, 60, "", "LP Steam", {}, {}, "", 10},
          {"E2", "heater", "W", 20, 40, "", "LP Steam", {}, {}, "", 10},
          {"Splitter1", "heater", "W", 70, 80, "", "LP Steam", {}, {}, "", 5}},
         ""},
    };
    for (const Clash& c : clashes) {
        NetworkSheet sheet;
        for (const HxRow& r : c.rows) sheet.Add(r);
        if (!c.refusal.empty()) {
            const std::string text = Refusal(sheet);
            EXPECT_NE(text.find(c.refusal + "; a case holds one item of a name"), std::string::npos) << text;
            continue;
        }
        ASSERT_NE(Import(sheet), nullptr);
        EXPECT_EQ(SharedNames(), Strings{});
        // E1 and E2 both take W at 20, so one splitter feeds them. Named W$Splitter1, it would
        // need the inlet W$Splitter1In, which the exchanger Splitter1 already has from its own
        // row, so the tee becomes W$Splitter1Cold with the inlet W$Splitter1ColdIn.
        EXPECT_EQ(NamesOfClass("ppTee"), Strings{"W$Splitter1Cold"});
        EXPECT_EQ(Entries("W$Splitter1Cold", "Inlets"), Strings{"W$Splitter1ColdIn"});
        EXPECT_EQ(Entries("W$Splitter1Cold", "Outlets"), (Strings{"W$E1In", "W$E2In"}));
        EXPECT_EQ(Entries("W$Splitter1ColdIn", "Inlets"), Strings{"W$Splitter1ColdIn_FeederBlock"});
        EXPECT_EQ(Entries("W$Splitter1In", "Outlets"), Strings{"Splitter1"});
    }
    // The importer refuses nothing of a workbook without a clash afterwards.
    NetworkSheet plain;
    plain.Heat("E1", "W", 20, 60, 10);
    ASSERT_NE(Import(plain), nullptr);
    // One heater makes five items in this order: the exchanger, its two streams, then the feeder
    // and product blocks. Leftovers of the refused workbooks would show as extra names.
    EXPECT_EQ(Names(), (Strings{"E1", "W$E1In", "W$E1Out", "W$E1In_FeederBlock", "W$E1Out_ProductBlock"}));
}

// The limit of 255 bytes includes what the import adds to a name. A stream of 200 and an exchanger
// of 40 make 200 + 1 + 40 + 16 = 257 with "$" and "Out_ProductBlock". An exchanger of 220 on
// stream W would reach just 238 that way, so its refusal comes from the longer splitter or mixer
// name.
TEST_F(RefusedWorkbookTest, NamesThatWouldBeCutOrMergedRefuseTheWorkbookNamingTheCell) {
    std::string e;
    for (int i = 0; i < 127; ++i) e += "\xC3\xA9";  // é, two bytes each: 254 bytes
    const std::string s200(200, 's'), x40(40, 'x');
    struct Case {
        HxRow row;
        std::string cell;
    } cases[] = {
        // A stream name that the cell's 256-byte read already cuts.
        {{"E1", "heater", e + "\xC3\xA9\xC3\xA9", 20, 60, "", "LP Steam", {}, {}, "", 10}, "cell C3"},
        // Fits alone, but not with the exchanger's name: "<stream>$<exchanger>Out_ProductBlock".
        {{x40, "heater", s200, 20, 60, "", "LP Steam", {}, {}, "", 10}, "cells A3 and C3"},
        {{x40, "cooler", "CW", {}, {}, "", s200, 150, 90, "", 10}, "cells A3 and H3"},
        // An exchanger name or a destination too long for its splitter or mixer name.
        {{std::string(220, 'x'), "heater", "W", 20, 60, "", "LP Steam", {}, {}, "", 10}, "cell A3"},
        {{"E1", "heater", "W", 20, 60, std::string(220, 'd'), "LP Steam", {}, {}, "", 10}, "cell G3"},
    };
    for (const Case& c : cases) {
        NetworkSheet sheet;
        sheet.Add(c.row);
        const std::string text = Refusal(sheet);
        EXPECT_NE(text.find(c.cell + ":"), std::string::npos) << c.cell << ": " << text;
        EXPECT_NE(text.find("255 bytes"), std::string::npos) << text;
    }
    // One process stream on both sides of an exchanger would give its two inlets one name.
    NetworkSheet both;
    both.Add({"X", "", "W", 20, 60, "", "W", 150, 90, "", 10});
    const std::string same = Refusal(both);
    EXPECT_NE(same.find("cells C3 and H3 name the same process stream \"W\""), std::string::npos) << same;
    // What fits is imported, whatever the other side's text: a heater's H cell names no stream.
    NetworkSheet fits;
    // 255 - 40 - 17 leaves 198 bytes for the stream; 17 is the "$" plus "Out_ProductBlock", so the
    // longest name is exactly 255. The 250 bytes in H add nothing to it.
    fits.Add(
        {x40, "heater", std::string(255 - 40 - 17, 's'), 20, 60, "", std::string(250, 'h'), {}, {}, "", 10});
    ASSERT_NE(Import(fits), nullptr);
    for (const std::string& n : Names()) EXPECT_LE(n.size(), 255u);
}

TEST_F(NetworkTest, AMissingModelIsReportedAndNothingIsRead) {
    Case orphan(nullptr);
    TolvanInterface host(&orphan);
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 100);
    std::string path = File("orphan.xlsx");
    ASSERT_TRUE(sheet.Write(path));
    importer_->OpenExcelFile(path.c_str());
    try {
        importer_->ReadExcelCase(nullptr, &host, text_);
        FAIL() << "no error";
    } catch (const FrameworkError& e) {
        EXPECT_EQ(e.Source(), "excelbuild");
        EXPECT_EQ(e.Line(), 150);
        EXPECT_EQ(e.Name(), "pmdlThe");
    }
    // A given case is filled with the model of the host's default case.
    Case target(nullptr);
    // The workbook opened above is read without opening it again, so the failed attempt has to
    // leave the importer usable.
    EXPECT_EQ(importer_->ReadExcelCase(&target, nullptr, text_), &target);
    EXPECT_EQ(target.FindByName("E1")->_get_szClassName(), std::string("htHeater"));
    target.Clear(true);
}

// The member initialisers read the counters when an object is created, so LiveCounts() is a
// snapshot of that moment, and the defaulted comparison covers the five counts together.
struct LiveCounts {
    long items = CTItem::LiveCount(), values = CTValue::LiveCount(), strings = CTString::LiveCount(),
         lists = CTList::LiveCount(), dictionaries = CTDictionary::LiveCount();
    bool operator==(const LiveCounts&) const = default;
};

TEST_F(NetworkTest, AWholeImportLeavesNothingAliveOnceTheCaseIsCleared) {
    NetworkSheet sheet;
    sheet.Heat("E1", "W", 20, 60, 30, "MIXER");
    sheet.Heat("E2", "W", 20, 40, 10, "MIXER");
    // E3 and E4 join ahead of E5: 10 over 40 degrees and 15 over 20 degrees weigh 0.25 and 0.75,
    // so the mix is 0.25 * 60 + 0.75 * 40 = 45, the temperature at which E5 starts.
    sheet.Heat("E3", "V", 20, 60, 10, "E5");
    sheet.Heat("E4", "V", 20, 40, 15, "E5");
    sheet.Heat("E5", "V", 45, 80, 5);
    sheet.Heat("E6", "V", 80, 90, 5);
    sheet.Heat("E7", "V", 80, 95, 5);
    sheet.Cool("E8", "H", 150, 90, 8);
    std::string path = File("leak.xlsx");
    ASSERT_TRUE(sheet.Write(path));
    // The fixture's importer goes before the baseline is taken, so that objects it holds do not
    // enter the counts.
    importer_.reset();
    const LiveCounts before;
    {
        ExcelBuild importer;
        ASSERT_EQ(importer.OpenExcelFile(path.c_str()), 2);
        ASSERT_NE(importer.ReadExcelCase(&case_, &host_, text_), nullptr);
        ASSERT_NE(importer.ReadExcelCase(&case_, &host_, text_), nullptr);  // a second translation
        // Two translations ran, so streams left in the importer's table by the first would make
        // its count larger than the case's.
        EXPECT_EQ(ExcelBuildTestAccess::StreamCount(importer),
                  static_cast<long>(NamesOfClass("ppMaterialStream").size()));
        EXPECT_GT(CTItem::LiveCount(), before.items);
        case_.Clear(true);
    }
    EXPECT_EQ(LiveCounts(), before);
}

// In the first workbook E1 feeds E2. Read alone afterwards, E2 has no supplier, so its inlet must
// come from a feeder block; an entry left over from E1 would show in the names or the inlets.
TEST_F(NetworkTest, ASecondTranslationStartsFromEmptyTables) {
    NetworkSheet first;
    first.Heat("E1", "W", 20, 60, 10, "E2");
    first.Heat("E2", "W", 60, 80, 10);
    ASSERT_NE(Import(first), nullptr);
    NetworkSheet second;
    second.Heat("E2", "W", 60, 80, 10);
    ASSERT_NE(Import(second), nullptr);
    EXPECT_EQ(Names(), (Strings{"E2", "W$E2In", "W$E2Out", "W$E2In_FeederBlock", "W$E2Out_ProductBlock"}));
    EXPECT_EQ(Entries("W$E2In", "Inlets"), Strings{"W$E2In_FeederBlock"});
}

// The match needs the whole name in the same case: "W$E1in" differs in one letter and "W$E1" is a
// mere beginning, and both answer 0.
TEST_F(NetworkTest, StreamLookupCallbackMatchesTheExactName) {
    CTItem item("W$E1In");
    EXPECT_EQ(ExcelBuildTestAccess::FindsStream(&item, "W$E1In"), 1);
    EXPECT_EQ(ExcelBuildTestAccess::FindsStream(&item, "W$E1in"), 0);
    EXPECT_EQ(ExcelBuildTestAccess::FindsStream(&item, "W$E1"), 0);
}

}  // namespace
