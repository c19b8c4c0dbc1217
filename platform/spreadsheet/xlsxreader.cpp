// A workbook file read into memory: the cells of its active sheet.
#include "platform/spreadsheet/xlsxreader.h"

#include <charconv>
#include <vector>

#include "platform/spreadsheet/packagerels.h"
#include "platform/spreadsheet/stringitems.h"
#include "platform/spreadsheet/xmlpart.h"

namespace {

// Loads one sheet of a workbook package in a chain where each step needs the one before. The
// package's root relationships lead to the workbook part, whose own relationships and XML lead to
// the sheet's part, and the shared strings are read before the cells that index them. The package
// is open only during the load; the sheet's name and cell table outlive it.
struct SheetEntry {
    std::string name;
    std::string relationshipId;
};

// The whole attribute must parse: "2" gives 2, while "2x", "-1", an overflowing number or a
// missing attribute gives 0. The result is not checked against the number of sheets here.
std::size_t ActiveTab(pugi::xml_node workbook) {
    pugi::xml_node view = ChildByLocalName(ChildByLocalName(workbook, "bookViews"), "workbookView");
    std::string_view text = view.attribute("activeTab").value();
    std::size_t tab = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), tab);
    return ec == std::errc{} && end == text.data() + text.size() ? tab : 0;
}

// Document order is kept because the active tab is a zero-based index into this list.
std::vector<SheetEntry> SheetEntries(pugi::xml_node workbook) {
    std::vector<SheetEntry> entries;
    for (pugi::xml_node sheet : ChildByLocalName(workbook, "sheets").children())
        if (sheet.type() == pugi::node_element && LocalName(sheet.name()) == "sheet")
            entries.push_back({sheet.attribute("name").value(), AttributeByLocalName(sheet, "id").value()});
    return entries;
}

}  // namespace

XlsxWorkbook::XlsxWorkbook(ZipLimits limits) : limits_(limits) {}

bool XlsxWorkbook::Fail(std::string message) {
    error_ = std::move(message);
    return false;
}

void XlsxWorkbook::Close() {
    open_ = false;
    sheetName_.clear();
    cells_ = {};
}

bool XlsxWorkbook::Open(const std::string& path) {
    Close();
    // Cleared here rather than in Close, which runs again after a failed load and must leave the
    // reason readable.
    error_.clear();
    if (!Load(path)) {
        // A load can fail after the sheet name is set, so the partial state is dropped.
        Close();
        return false;
    }
    open_ = true;
    return true;
}

bool XlsxWorkbook::Load(const std::string& path) {
    ZipPackage package(limits_);
    if (!package.Open(path)) return Fail(package.Error());

    PackageRelationships rootRels;
    if (!rootRels.Read(package, "", error_)) return false;
    const PackageRelationship* main = rootRels.FirstOfType("officeDocument");
    std::string workbookPart = main && !main->target.empty() ? main->target : "xl/workbook.xml";
    if (!package.HasPart(workbookPart))
        return Fail("\"" + path + "\" has no workbook part \"" + workbookPart + "\"");

    PackageRelationships workbookRels;
    if (!workbookRels.Read(package, workbookPart, error_)) return false;
    std::string sheetPart;
    if (!LocateSheet(package, workbookPart, workbookRels, sheetPart)) return false;

    std::vector<std::string> sharedStrings;
    const PackageRelationship* strings = workbookRels.FirstOfType("sharedStrings");
    // A workbook without this part goes on with an empty table, so only a cell that refers to a
    // shared string then fails.
    if (strings && !strings->target.empty() &&
        !ReadSharedStrings(package, strings->target, limits_.maxSharedStrings, sharedStrings, error_))
        return false;
    return ReadWorksheet(package, sheetPart, sharedStrings, limits_, cells_, error_);
}

bool XlsxWorkbook::LocateSheet(ZipPackage& package, const std::string& workbookPart,
                               const PackageRelationships& rels, std::string& sheetPart) {
    std::string bytes;
    pugi::xml_document document;
    if (!ReadXmlPart(package, workbookPart, bytes, document, error_)) return false;
    pugi::xml_node workbook = document.document_element();
    std::vector<SheetEntry> sheets = SheetEntries(workbook);
    if (sheets.empty()) return Fail("the workbook part \"" + workbookPart + "\" lists no sheet");
    std::size_t tab = ActiveTab(workbook);
    // With three sheets, tab 2 picks the third and tab 7 falls back to the first.
    const SheetEntry& entry = sheets[tab < sheets.size() ? tab : 0];

    const PackageRelationship* relationship = rels.ById(entry.relationshipId);
    if (!relationship || relationship->target.empty())
        return Fail("the sheet \"" + entry.name + "\" has no part in the workbook");
    // A chart sheet, for example, can be the active tab but has no cell table to read.
    if (relationship->type != "worksheet")
        return Fail("the active sheet \"" + entry.name + "\" is not a worksheet");
    if (!package.HasPart(relationship->target))
        return Fail("the part \"" + relationship->target + "\" of the sheet \"" + entry.name +
                    "\" is missing");
    sheetName_ = entry.name;
    sheetPart = relationship->target;
    return true;
}
