// Broken and malicious workbook files: each fails to open with a reason, none crashes or hangs.
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <iterator>

#include "platform/spreadsheet/excelcomwrapper.h"
#include "platform/spreadsheet/xlsxreader.h"
#include "platform/spreadsheet/xmlpart.h"
#include "testworkbooks.h"

TEST(HostileFiles, EachFailsToOpenWithItsReason) {
    struct Case {
        const char* file;
        const char* reason;  // a part of the error text
    };
    const Case cases[] = {
        {"does_not_exist.xlsx", "cannot open"},
        {"hostile_not_a_zip.xlsx", "is not a workbook file"},
        {"hostile_truncated.xlsx", "is not a workbook file"},
        {"hostile_no_workbook.xlsx", "has no workbook part \"xl/workbook.xml\""},
        {"hostile_no_sheet.xlsx", "lists no sheet"},
        {"hostile_missing_sheet_part.xlsx",
         "\"xl/worksheets/sheet1.xml\" of the sheet \"Sheet1\" is missing"},
        {"hostile_bad_xml.xlsx", "is not well-formed XML"},
        {"hostile_column_out_of_range.xlsx", "the cell reference \"XFE1\" is not valid"},
        {"hostile_row_out_of_range.xlsx", "the cell reference \"A1048577\" is not valid"},
        {"hostile_malformed_ref.xlsx", "the cell reference \"1A\" is not valid"},
        {"hostile_bad_row_number.xlsx", "the row number \"-3\" is not valid"},
        {"hostile_bad_number.xlsx", "the number \"12abc\" of the cell A1 is not valid"},
        {"hostile_sst_out_of_range.xlsx",
         "the shared-string index \"2\" of the cell A1 is not in the table of 2 strings"},
        {"hostile_sst_huge.xlsx", "the shared-string index \"99999999999999999999999999\""},
        {"hostile_sst_negative.xlsx", "the shared-string index \"-1\""},
        {"hostile_long_ref.xlsx", "the cell reference \"AAAAAAAA"},
        {"hostile_deep.xlsx", "nested deeper than 128 levels"},
        {"hostile_bomb.xlsx", "is larger than 67108864 bytes uncompressed"},
        // Counted before the parse: the sheet never closes, so a parse first would say so.
        {"hostile_many_rows.xlsx", "the sheet lists more than 250000 rows (the most this reader takes)"},
        {"hostile_lying_size.xlsx",
         "\"xl/worksheets/sheet1.xml\" is damaged: its size does not match its header"},
    };
    for (const Case& c : cases) {
        XlsxWorkbook workbook;
        EXPECT_FALSE(workbook.Open(Fixture(c.file))) << c.file;
        EXPECT_NE(workbook.Error().find(c.reason), std::string::npos) << c.file << ": " << workbook.Error();
        EXPECT_FALSE(workbook.IsOpen()) << c.file;
        EXPECT_LT(workbook.Error().size(), 300u) << c.file;  // a message, not a copy of the file
    }
}

TEST(HostileFiles, LimitsCountTheBytesOfEveryPartRead) {
    ScratchFolder folder;
    std::string path = folder.File("big.xlsx");
    // About 600 KB of sheet XML that compresses well.
    ASSERT_TRUE(WriteXlsx(path, [](lxw_workbook* workbook) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        for (lxw_row_t row = 0; row < 4000; ++row)
            for (lxw_col_t column = 0; column < 5; ++column)
                if (column == 0 && row < 30)  // 30 shared strings
                    worksheet_write_string(sheet, row, column, ("text " + std::to_string(row)).c_str(),
                                           nullptr);
                else
                    worksheet_write_number(sheet, row, column, 1.0, nullptr);
    }));
    XlsxWorkbook unlimited;
    ASSERT_TRUE(unlimited.Open(path)) << unlimited.Error();
    EXPECT_EQ(unlimited.CellCount(), 20000u);

    XlsxWorkbook partCapped(ZipLimits{100 * 1024, 64ull << 20});
    EXPECT_FALSE(partCapped.Open(path));
    EXPECT_NE(partCapped.Error().find("is larger than 102400 bytes"), std::string::npos)
        << partCapped.Error();

    XlsxWorkbook totalCapped(ZipLimits{64ull << 20, 100 * 1024});
    EXPECT_FALSE(totalCapped.Open(path));
    EXPECT_NE(totalCapped.Error().find("the workbook is larger than 102400 bytes"), std::string::npos)
        << totalCapped.Error();

    // The rows and cells a sheet lists and the strings of the table are limited as well: exactly
    // at a limit still reads.
    const struct {
        ZipLimits limits;
        const char* reason;
    } counted[] = {
        {ZipLimits{64ull << 20, 128ull << 20, 4000, 20000}, nullptr},
        {ZipLimits{64ull << 20, 128ull << 20, 3999, 20000}, "the sheet lists more than 3999 rows"},
        {ZipLimits{64ull << 20, 128ull << 20, 4000, 19999}, "the sheet lists more than 19999 cells"},
        {ZipLimits{64ull << 20, 128ull << 20, 4000, 20000, 30}, nullptr},
        {ZipLimits{64ull << 20, 128ull << 20, 4000, 20000, 29},
         "the shared-string table lists more than 29 strings (the most this reader takes) in the part "
         "\"xl/sharedStrings.xml\""},
    };
    for (const auto& c : counted) {
        XlsxWorkbook workbook(c.limits);
        EXPECT_EQ(workbook.Open(path), c.reason == nullptr) << workbook.Error();
        if (c.reason) {
            EXPECT_NE(workbook.Error().find(c.reason), std::string::npos) << workbook.Error();
        }
    }
}

TEST(HostileFiles, AFailedOpenLeavesNoWorkbookBehind) {
    ExcelCOMWrapper excel(1);
    std::string good = Fixture("crafted_rich.xlsx");
    std::string bad = Fixture("hostile_bad_xml.xlsx");
    char a1[] = "A1";
    W32String text;
    ASSERT_EQ(excel.Open(good.data()), 1);
    ASSERT_EQ(excel.GetCellValue(a1, &text), 1);
    EXPECT_EQ(excel.Open(bad.data()), 0);
    EXPECT_NE(excel.LastError().find("not well-formed"), std::string::npos);
    // Reading on would mistake the old workbook's cells for the new one's.
    EXPECT_EQ(excel.GetCellValue(a1, &text), 0);
    EXPECT_EQ(excel.LastError(), "no workbook is open");
    EXPECT_EQ(excel.Open(nullptr), 0);
    EXPECT_EQ(excel.LastError(), "no workbook file name was given");
}

// A name is a C string further on, so a text holding U+0000 would be cut short and merge with
// another name ("E1_x0000_hidden" would become "E1"): the file is refused, naming the cell.
TEST(HostileFiles, TextsHoldingNulAreRefused) {
    ScratchFolder folder;
    struct Case {
        const char* text;
        bool formulaResult;  // the cached text of a formula rather than a shared string
        const char* reason;  // "" when the file opens
    } cases[] = {
        {"E1_x0000_hidden", false, "the cell B3 holds a text with the character U+0000"},
        {"E1_x0000_hidden", true, "the cell B3 holds a text with the character U+0000"},
        {"E1_x005F_x0000_", false, ""},  // an escaped underscore: the text "_x0000_", no NUL
    };
    for (const Case& c : cases) {
        std::string path = folder.File("nul.xlsx");
        ASSERT_TRUE(WriteXlsx(path, [&](lxw_workbook* workbook) {
            lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
            if (c.formulaResult)
                worksheet_write_formula_str(sheet, 2, 1, "=\"x\"", nullptr, c.text);
            else
                worksheet_write_string(sheet, 2, 1, c.text, nullptr);
        }));
        XlsxWorkbook workbook;
        EXPECT_EQ(workbook.Open(path), *c.reason == 0) << c.text;
        EXPECT_NE(workbook.Error().find(c.reason), std::string::npos) << c.text << ": " << workbook.Error();
    }
    // The same character as an XML character reference, which XML itself does not allow.
    for (std::string xml : {"<t>E1&#0;hidden</t>", "<t a=\"&#x0000;\"/>"}) {
        pugi::xml_document document;
        std::string error;
        EXPECT_FALSE(ParseXmlPart(xml, "xl/sharedStrings.xml", document, error)) << xml;
        EXPECT_NE(error.find("a reference to the character U+0000 at byte"), std::string::npos) << error;
    }
    std::string fine = "<t>&#10;&#x30;&#;&#x;</t>";
    pugi::xml_document document;
    std::string error;
    EXPECT_TRUE(ParseXmlPart(fine, "p", document, error)) << error;  // other references are no U+0000
}

// A part the XML parser refuses is named with what is wrong, in our words, and the byte where the
// parser stopped (the workbook's own message turns that byte into a line and a column).
TEST(HostileFiles, MalformedPartsSayWhatIsWrongAndWhere) {
    struct Case {
        std::string xml;
        const char* says;
    };
    const Case cases[] = {
        {"<a><b></a>", "is not well-formed XML (an end tag that does not match its start tag at byte 8)"},
        {"<a><!-- open", "(a broken comment at byte 11)"},
        {"<a x=1/>", "(a broken attribute at byte 5)"},
        {"<a><b</a>", "(a broken start tag at byte 6)"},
        {"", "(no root element"},
    };
    for (Case c : cases) {
        pugi::xml_document document;
        std::string error;
        EXPECT_FALSE(ParseXmlPart(c.xml, "xl/worksheets/sheet1.xml", document, error)) << c.xml;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.xml << ": " << error;
    }
}

// A file that says UTF-8 but holds bytes of another encoding: each bad sequence reads as U+FFFD,
// and the text is the same whichever way the cell is read (by name or position, as 8-bit or
// 16-bit text).
TEST(HostileFiles, TextsInAnotherEncodingReadTheSameEveryWay) {
    ScratchFolder folder;
    const struct {
        const char* written;
        const char* read;
    } cases[] = {
        {"caf\xE9", "caf\xEF\xBF\xBD"},        // Latin-1
        {"caf\xC3\xA9", "caf\xC3\xA9"},        // valid UTF-8 stays as it is
        {"\xF0\x9F\x98 x", "\xEF\xBF\xBD x"},  // a character cut short
        {"a\xC0\xAF"
         "b",
         "a\xEF\xBF\xBD\xEF\xBF\xBD"
         "b"},  // an overlong form
    };
    for (const auto& c : cases) {
        std::string path = folder.File("encoding.xlsx");
        ASSERT_TRUE(WriteXlsx(path, [&](lxw_workbook* workbook) {
            lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
            worksheet_write_string(sheet, 0, 0, c.written, nullptr);
        }));
        ExcelCOMWrapper excel(1);
        ASSERT_EQ(excel.Open(path.data()), 1) << excel.LastError();
        char a1[] = "A1";
        char byName[256] = "", byPosition[256] = "";
        W32String wide;
        ASSERT_EQ(excel.GetCellValue(a1, byName), 1);
        ASSERT_EQ(excel.GetCellValue(1, 1, byPosition), 1);
        ASSERT_EQ(excel.GetCellValue(a1, &wide), 1);
        EXPECT_STREQ(byName, c.read) << c.written;
        EXPECT_STREQ(byPosition, c.read) << c.written;
        EXPECT_EQ(wide.ToUtf8(), c.read) << c.written;
    }
}

// A deflated part whose bytes were damaged after it was written: the inflation fails or its CRC
// does not match, and the part is refused with the reason the archive library gives.
TEST(HostileFiles, ADamagedDeflatedPartIsRefused) {
    ScratchFolder folder;
    std::string path = folder.File("damaged.xlsx");
    ASSERT_TRUE(WriteXlsx(path, [](lxw_workbook* workbook) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        for (lxw_row_t row = 0; row < 200; ++row) worksheet_write_number(sheet, row, 0, row * 1.5, nullptr);
    }));
    const std::string part = "xl/worksheets/sheet1.xml";
    std::uint64_t compressed = 0;
    {
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
        ASSERT_NE(archive, nullptr);
        zip_stat_t stat;
        ASSERT_EQ(zip_stat(archive, part.c_str(), 0, &stat), 0);
        ASSERT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
        compressed = stat.comp_size;
        zip_discard(archive);
    }
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The part's data follows its local header: 30 bytes, its name and its extra field.
    std::size_t at = bytes.find(std::string("PK\x03\x04", 4));
    while (at != std::string::npos && bytes.compare(at + 30, part.size(), part) != 0)
        at = bytes.find(std::string("PK\x03\x04", 4), at + 4);
    ASSERT_NE(at, std::string::npos);
    const std::size_t extra =
        static_cast<unsigned char>(bytes[at + 28]) | static_cast<unsigned char>(bytes[at + 29]) << 8;
    const std::size_t data = at + 30 + part.size() + extra;
    bytes[data + compressed / 2] = static_cast<char>(bytes[data + compressed / 2] ^ 0x5A);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    XlsxWorkbook workbook;
    EXPECT_FALSE(workbook.Open(path));
    EXPECT_NE(workbook.Error().find("the part \"xl/worksheets/sheet1.xml\""), std::string::npos)
        << workbook.Error();
    EXPECT_LT(workbook.Error().size(), 300u);
}
