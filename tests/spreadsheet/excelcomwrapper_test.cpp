// The automation wrapper's contract: slot order, statuses, bounded buffers, variants, and the
// operations that this read-only stand-in refuses.
#include "platform/spreadsheet/excelcomwrapper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "testworkbooks.h"

namespace {

// The vtable slot of a virtual member function under the Itanium C++ ABI, which stores a
// pointer to a virtual member as 1 + the slot's byte offset.
template <typename Member>
std::ptrdiff_t SlotOf(Member member) {
    // A pointer to a virtual member is larger than one word here, so only its first word is
    // copied. Memcpy is used because no cast turns a member pointer into an integer.
    std::ptrdiff_t raw = 0;
    static_assert(sizeof(member) >= sizeof(raw));
    std::memcpy(&raw, &member, sizeof raw);
    // With eight-byte pointers a stored 17 gives (17 - 1) / 8 = slot 2.
    return (raw - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// Open takes a writable char*, so the path is held in a string whose data() can be passed. The
// helper returns a value, which rules out ASSERT: a failed open is recorded, but the calling test
// goes on.
std::string OpenedFixture(ExcelCOMWrapper& excel, const char* name) {
    std::string path = Fixture(name);
    EXPECT_EQ(excel.Open(path.data()), 1) << excel.LastError();
    return path;
}

}  // namespace

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
// A caller compiled against this interface reaches a method by its position in the table, so
// adding, removing or reordering a virtual function would make such a caller run another method.
// Overloads need the cast to choose which one is meant.
TEST(ExcelWrapperInterface, VirtualOperationsKeepTheirSlotOrder) {
    using W = ExcelWrapper;
    // Slots 0 and 1 are the two destructor entries of the ABI.
    EXPECT_EQ(SlotOf(&W::Open), 2);
    EXPECT_EQ(SlotOf(&W::Close), 3);
    EXPECT_EQ(SlotOf(&W::SetVisibility), 4);
    EXPECT_EQ(SlotOf(&W::CreateNewWorkbook), 5);
    EXPECT_EQ(SlotOf(&W::CreateNewSheet), 6);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(char*, double*)>(&W::GetCellValue)), 7);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(char*, W32String*)>(&W::GetCellValue)), 8);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(long, long, char*)>(&W::GetCellValue)), 9);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(char*, char*)>(&W::GetCellValue)), 10);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(long, long, VARIANT*)>(&W::GetCellValue)), 11);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(char*, VARIANT*)>(&W::GetCellValue)), 12);
    // The const char* and char* forms are separate overloads with slots of their own; merging them
    // would shift everything after.
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(long, long, const char*, short)>(&W::SetCellValue)), 13);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(long, long, char*, short)>(&W::SetCellValue)), 14);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(char*, const char*, short)>(&W::SetCellValue)), 15);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(char*, char*, short)>(&W::SetCellValue)), 16);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(long, long, char*)>(&W::GetCellFormula)), 17);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(char*, char*)>(&W::GetCellFormula)), 18);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(long, long, char*)>(&W::SetCellFormula)), 19);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(char*, char*)>(&W::SetCellFormula)), 20);
    EXPECT_EQ(SlotOf(&W::SetFontColor), 21);
    EXPECT_EQ(SlotOf(&W::SetFontBold), 22);
    EXPECT_EQ(SlotOf(&W::SetFontItalic), 23);
    EXPECT_EQ(SlotOf(&W::SetCellAlign), 24);
    EXPECT_EQ(SlotOf(&W::GetCellName), 25);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(long, long, long, long, long, long)>(&W::SetCellStyle)), 26);
    EXPECT_EQ(SlotOf(static_cast<short (W::*)(char*, long, long, long, long)>(&W::SetCellStyle)), 27);
    EXPECT_EQ(SlotOf(&W::_set_bKeepAlive), 28);
    EXPECT_EQ(SlotOf(&W::OpenInExcel), 29);
}
#endif

// Each refusal must both return 0 and name the refused operation in LastError, and the workbook
// must still be readable afterwards.
TEST(ExcelCOMWrapper, WritesAndWindowsAreRefusedWithAReason) {
    ExcelCOMWrapper excel(1);
    OpenedFixture(excel, "crafted_rich.xlsx");
    char cell[] = "A1", text[] = "x", sheet[] = "New";
    // A name recurs for each overload of the same operation. The casts and the L suffixes pick the
    // exact overload, and the closures hold references to the locals above, so they must not
    // outlive this test.
    const std::pair<const char*, std::function<short()>> refused[] = {
        {"CreateNewWorkbook", [&] { return excel.CreateNewWorkbook(); }},
        {"CreateNewSheet", [&] { return excel.CreateNewSheet(sheet); }},
        {"SetCellValue", [&] { return excel.SetCellValue(1L, 1L, static_cast<const char*>("x"), short{0}); }},
        {"SetCellValue", [&] { return excel.SetCellValue(1L, 1L, text, short{0}); }},
        {"SetCellValue", [&] { return excel.SetCellValue(cell, static_cast<const char*>("x"), short{0}); }},
        {"SetCellValue", [&] { return excel.SetCellValue(cell, text, short{0}); }},
        {"SetCellFormula", [&] { return excel.SetCellFormula(1L, 1L, text); }},
        {"SetCellFormula", [&] { return excel.SetCellFormula(cell, text); }},
        {"SetFontColor", [&] { return excel.SetFontColor(cell, 255L); }},
        {"SetFontBold", [&] { return excel.SetFontBold(cell, 1L); }},
        {"SetFontItalic", [&] { return excel.SetFontItalic(cell, 1L); }},
        {"SetCellAlign", [&] { return excel.SetCellAlign(cell, 1L); }},
        {"SetCellStyle", [&] { return excel.SetCellStyle(1L, 1L, 0L, 1L, 0L, 1L); }},
        {"SetCellStyle", [&] { return excel.SetCellStyle(cell, 0L, 1L, 0L, 1L); }},
        {"OpenInExcel", [&] { return excel.OpenInExcel(); }},
        {"SetVisibility", [&] { return excel.SetVisibility(1); }},
    };
    // The call has to come before LastError is read, since it is the call that sets the message.
    for (const auto& [name, call] : refused) {
        EXPECT_EQ(call(), 0) << name;
        EXPECT_NE(excel.LastError().find(name), std::string::npos) << excel.LastError();
    }
    // Hiding is accepted while showing was refused as the last entry of the list. The success also
    // clears the message that refusal left.
    EXPECT_EQ(excel.SetVisibility(0), 1);
    EXPECT_EQ(excel.LastError(), "");
    // Nothing refused disturbed the open workbook.
    W32String value;
    ASSERT_EQ(excel.GetCellValue(cell, &value), 1);
    EXPECT_EQ(value.ToUtf8(), "Crude");
}

TEST(ExcelCOMWrapper, KeepAliveFlagIsKept) {
    ExcelCOMWrapper excel(1);
    EXPECT_EQ(excel.KeepAlive(), 1);
    // The setter returns 1 although the new flag is 0, so its result must not be taken for the
    // value just set.
    EXPECT_EQ(excel._set_bKeepAlive(0), 1);
    EXPECT_EQ(excel.KeepAlive(), 0);
}

// A missing workbook is reported through the status and LastError, whichever form of the read is
// used.
TEST(ExcelCOMWrapper, ReadsAnswerZeroWithoutAWorkbook) {
    ExcelCOMWrapper excel(1);
    char cell[] = "A1", buffer[kCellTextBufferSize];
    W32String text;
    double number = 0;
    VARIANT value;
    // A VARIANT is a plain struct without a constructor; this gives it the type VT_EMPTY before a
    // call that is expected to fail.
    VariantInit(&value);
    EXPECT_EQ(excel.GetCellValue(cell, &text), 0);
    EXPECT_EQ(excel.GetCellValue(cell, &number), 0);
    EXPECT_EQ(excel.GetCellValue(cell, buffer), 0);
    EXPECT_EQ(excel.GetCellValue(1L, 1L, &value), 0);
    EXPECT_EQ(excel.GetCellFormula(cell, buffer), 0);
    EXPECT_EQ(excel.LastError(), "no workbook is open");
    OpenedFixture(excel, "crafted_rich.xlsx");
    // After Close the wrapper must answer as if nothing had been opened, not from cells it read
    // earlier.
    EXPECT_EQ(excel.Close(), 1);
    EXPECT_EQ(excel.GetCellValue(cell, &text), 0);
}

// The char* forms cut a long text to fit the buffer and still report success, so a caller cannot
// tell from the status that text was lost.
TEST(ExcelCOMWrapper, TextBuffersAreBoundedAtACharacterBoundary) {
    ScratchFolder folder;
    std::string path = folder.File("long.xlsx");
    std::string longText;
    for (int i = 0; i < 300; ++i) longText += "\xc3\xa9";  // 600 bytes of two-byte characters
    // The writer library counts rows and columns from 0, so 0, 0 is the cell that the wrapper
    // calls A1 or 1, 1.
    ASSERT_TRUE(WriteXlsx(path, [&](lxw_workbook* workbook) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        worksheet_write_string(sheet, 0, 0, longText.c_str(), nullptr);
    }));
    ExcelCOMWrapper excel(1);
    ASSERT_EQ(excel.Open(path.data()), 1) << excel.LastError();

    // The 16 extra bytes lie beyond the size the wrapper may use. Filled with '#', they show any
    // write past the bound.
    char buffer[kCellTextBufferSize + 16];
    std::memset(buffer, '#', sizeof buffer);
    char cell[] = "A1";
    ASSERT_EQ(excel.GetCellValue(cell, buffer), 1);
    // 254 bytes are 127 whole characters of two bytes each.
    EXPECT_EQ(std::strlen(buffer), 254u);  // 255 would split a character
    EXPECT_EQ(std::string(buffer), longText.substr(0, 254));
    for (std::size_t i = kCellTextBufferSize; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#');

    // The buffer is filled afresh so that the row and column form is tested against untouched
    // guard bytes.
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(excel.GetCellValue(1L, 1L, buffer), 1);
    EXPECT_EQ(std::strlen(buffer), 254u);
    // A cell without a formula gives its text here, under the same bound. The guard check below
    // covers this call and the one before it.
    ASSERT_EQ(excel.GetCellFormula(1L, 1L, buffer), 1);
    EXPECT_EQ(std::strlen(buffer), 254u);
    for (std::size_t i = kCellTextBufferSize; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#');

    W32String whole;  // the W32String form is not bounded
    ASSERT_EQ(excel.GetCellValue(cell, &whole), 1);
    EXPECT_EQ(whole.ToUtf8(), longText);
}

// Positions are given as row, then column, both counted from 1: 3, 2 is B3 and 7, 16384 is XFD7.
TEST(ExcelCOMWrapper, RowColumnFormsAndCellNames) {
    ExcelCOMWrapper excel(1);
    OpenedFixture(excel, "crafted_rich.xlsx");
    char buffer[kCellTextBufferSize];
    ASSERT_EQ(excel.GetCellValue(3L, 2L, buffer), 1);
    EXPECT_STREQ(buffer, "6");
    ASSERT_EQ(excel.GetCellValue(7L, 16384L, buffer), 1);
    EXPECT_STREQ(buffer, "7");
    // Zero is refused and not taken as the first row, and column 16385 is one past the last.
    EXPECT_EQ(excel.GetCellValue(0L, 1L, buffer), 0);
    EXPECT_EQ(excel.GetCellValue(1L, 16385L, buffer), 0);
    EXPECT_NE(excel.LastError().find("outside the sheet"), std::string::npos);
    ASSERT_EQ(excel.GetCellFormula(3L, 1L, buffer), 1);
    EXPECT_STREQ(buffer, "=\"E\"&\"1\"");

    ASSERT_EQ(excel.GetCellName(buffer, 12L, 27L), 1);
    EXPECT_STREQ(buffer, "AA12");
    EXPECT_EQ(excel.GetCellName(buffer, 1048577L, 1L), 0);
    // A null buffer or a null cell name gives status 0 instead of being followed.
    EXPECT_EQ(excel.GetCellName(nullptr, 1L, 1L), 0);
    char bad[] = "B3:C4";
    EXPECT_EQ(excel.GetCellValue(bad, buffer), 0);
    EXPECT_EQ(excel.LastError(), "\"B3:C4\" is not a cell name");
    EXPECT_EQ(excel.GetCellValue(static_cast<char*>(nullptr), buffer), 0);
}

TEST(ExcelCOMWrapper, VariantsCarryTheCellsType) {
    ExcelCOMWrapper excel(1);
    OpenedFixture(excel, "crafted_rich.xlsx");
    struct Case {
        // The name is stored as an array because GetCellValue takes a writable char*; for the same
        // reason the table and the loop variable are not const.
        char cell[8];
        VARTYPE vt;
    };
    // C3 and B4 are the true and the false cell. E3 and Z99 hold no value, yet reading them
    // succeeds with VT_EMPTY, so an empty cell is told apart from a failed read by the status.
    Case cases[] = {{"B3", VT_R8},    {"A1", VT_BSTR},  {"C3", VT_BOOL},  {"B4", VT_BOOL},
                    {"D3", VT_ERROR}, {"E3", VT_EMPTY}, {"Z99", VT_EMPTY}};
    for (Case& c : cases) {
        // The VARIANT starts uninitialised, so its type may be looked at only after the call has
        // succeeded.
        VARIANT value;
        ASSERT_EQ(excel.GetCellValue(c.cell, &value), 1) << c.cell;
        EXPECT_EQ(value.vt, c.vt) << c.cell;
        if (c.vt == VT_R8) {
            EXPECT_EQ(value.dblVal, 6.0);
        } else if (c.vt == VT_BSTR) {
            EXPECT_EQ(Utf8FromBstr(value.bstrVal), "Crude");
        } else if (c.vt == VT_BOOL) {
            // VARIANT_TRUE is -1, not 1, so the constants are compared rather than a C++ bool.
            EXPECT_EQ(value.boolVal, c.cell[0] == 'C' ? VARIANT_TRUE : VARIANT_FALSE);
        } else if (c.vt == VT_ERROR) {
            // The scode is a signed 32-bit number, negative for this value, hence the cast before
            // comparing it with the unsigned constant.
            EXPECT_EQ(static_cast<std::uint32_t>(value.scode), 0x800A07D7u);  // #DIV/0!
        }
        // The caller owns what the VARIANT holds: for a VT_BSTR this frees the string, so it must
        // come after the last use of bstrVal.
        VariantClear(&value);
    }
    VARIANT byPosition;
    ASSERT_EQ(excel.GetCellValue(2L, 2L, &byPosition), 1);
    ASSERT_EQ(byPosition.vt, VT_BSTR);
    EXPECT_EQ(Utf8FromBstr(byPosition.bstrVal), "rich inline");
    VariantClear(&byPosition);
}
