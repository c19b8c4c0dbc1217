// ExcelCOMWrapper: the spreadsheet automation object over workbook files on disk.
#include "platform/spreadsheet/excelcomwrapper.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/win32/utf8.h"

namespace {

// The error values that automation hands out for error cells: the spreadsheet's own error
// numbers in the facility that OLE Automation uses for them.
SCODE ErrorCode(std::string_view text) {
    // Texts are compared exactly, letter case included, and each name is listed once, so the loop
    // below needs no early exit.
    static constexpr std::pair<std::string_view, std::uint32_t> kErrors[] = {
        {"#NULL!", 2000}, {"#DIV/0!", 2007}, {"#VALUE!", 2015}, {"#REF!", 2023},
        {"#NAME?", 2029}, {"#NUM!", 2036},   {"#N/A", 2042},
    };
    // This start value stays when no name matches, so an unlisted text such as "#SPILL!" gives the
    // same code as "#VALUE!": 0x800A07DF.
    std::uint32_t number = 2015;  // an error text of another producer: a value error
    for (const auto& [name, code] : kErrors)
        if (name == text) number = code;
    // The numbers fit in the low 16 bits, so the OR leaves the facility bits intact: "#DIV/0!" is
    // 2007, or 0x7D7, and gives 0x800A07D7. The top bit makes the SCODE negative, as failure codes
    // are.
    return static_cast<SCODE>(0x800A0000u | number);
}

void StoreVariant(const CellView& cell, VARIANT* value) {
    // Initialising does not release what the variant held before, so a caller that reuses one
    // holding a string has to clear it first.
    VariantInit(value);
    switch (cell.kind) {
        case CellKind::Number:
            value->vt = VT_R8;
            value->dblVal = cell.number;
            break;
        case CellKind::Text:
            value->vt = VT_BSTR;
            // The string is a new allocation that passes to the caller with the variant; clearing
            // the variant frees it.
            value->bstrVal = BstrFromUtf8(cell.text);
            break;
        case CellKind::Boolean:
            value->vt = VT_BOOL;
            // VARIANT_TRUE is -1, not 1, so the cell's 1.0 cannot simply be converted.
            value->boolVal = cell.number != 0.0 ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case CellKind::Error:
            value->vt = VT_ERROR;
            value->scode = ErrorCode(cell.text);
            break;
        case CellKind::Empty:
            // VariantInit has already set VT_EMPTY, which is how a blank cell is handed out; the
            // read still succeeds.
            break;
    }
}

}  // namespace

ExcelCOMWrapper::ExcelCOMWrapper(short keepAlive) : m_keepAlive(keepAlive) {}

ExcelCOMWrapper::~ExcelCOMWrapper() = default;

short ExcelCOMWrapper::Open(char* path) {
    if (!path || !*path) {
        // A missing name also drops the workbook opened earlier, so later reads fail instead of
        // answering from the old file.
        m_workbook.Close();
        return Fail("no workbook file name was given");
    }
    if (!m_workbook.Open(path)) return Fail(m_workbook.Error());
    return Succeed();
}

short ExcelCOMWrapper::Close() {
    // Closing with nothing open also counts as success.
    m_workbook.Close();
    return Succeed();
}

short ExcelCOMWrapper::SetVisibility(short visible) {
    if (visible) return Fail("SetVisibility: there is no spreadsheet window to show on this machine");
    return Succeed();  // hidden is what a workbook read from a file already is
}

short ExcelCOMWrapper::ReadOnly(const char* operation) {
    return Fail(std::string(operation) + ": workbooks are read-only on this machine");
}

short ExcelCOMWrapper::CreateNewWorkbook() {
    return ReadOnly("CreateNewWorkbook");
}
short ExcelCOMWrapper::CreateNewSheet(char*) {
    return ReadOnly("CreateNewSheet");
}

// On failure the reason is already in LastError, so callers pass the empty result on and return 0
// without a message of their own.
std::optional<CellRef> ExcelCOMWrapper::CellOf(const char* cell) {
    if (!cell) {
        Fail("no cell name was given");
        return std::nullopt;
    }
    std::optional<CellRef> ref = ParseCellRef(static_cast<const char*>(cell));
    if (!ref) {
        std::string_view shown(cell);
        // The quoted name is limited so that a long argument cannot swell the message; the cut
        // length comes from the UTF-8 helper so that a character is not split.
        shown = shown.substr(0, Utf8CutLength(shown, kMaxNameBytes));
        std::string message;
        message.append("\"").append(shown).append("\" is not a cell name");
        Fail(std::move(message));
    }
    return ref;
}

std::optional<CellRef> ExcelCOMWrapper::CellOf(long row, long column) {
    // The range is checked while the numbers are still signed: after the cast below, row -1 would
    // be 4294967295.
    if (row < 1 || row > static_cast<long>(kMaxSheetRow) || column < 1 ||
        column > static_cast<long>(kMaxSheetColumn)) {
        Fail("row " + std::to_string(row) + ", column " + std::to_string(column) + " is outside the sheet");
        return std::nullopt;
    }
    return CellRef{static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column)};
}

bool ExcelCOMWrapper::ViewOf(const std::optional<CellRef>& ref, CellView& cell) {
    // No Fail here: CellOf has already recorded why there is no cell, and a second message would
    // overwrite it. A bad name is therefore reported ahead of a closed workbook.
    if (!ref) return false;
    if (!m_workbook.IsOpen()) {
        Fail("no workbook is open");
        return false;
    }
    // A text in the view is not owned by it, so callers copy it out before they return.
    cell = m_workbook.View(ref->row, ref->column);
    return true;
}

// The import reads every number by name and every text by position, so these two reads answer
// a cell that is there at once; every failure takes the general way, which says why.
short ExcelCOMWrapper::GetCellValue(char* cell, double* value) {
    if (cell && value && m_workbook.IsOpen()) {
        if (std::optional<CellRef> ref = ParseCellRef(static_cast<const char*>(cell))) {
            const CellView stored = m_workbook.View(ref->row, ref->column);
            // Only a stored number is answered here. A text such as "12.5" or a boolean falls
            // through to CellNumber below, which may still read it as a number.
            if (stored.kind == CellKind::Number) {
                *value = stored.number;
                return Succeed();
            }
        }
    }
    std::optional<CellRef> ref = CellOf(cell);
    CellView stored;
    if (!ViewOf(ref, stored)) return 0;
    std::optional<double> number = CellNumber(stored);
    if (!number) return Fail("the cell " + FormatCellRef(ref->row, ref->column) + " does not hold a number");
    // Checked last, so a null pointer with a text cell is reported as a cell without a number.
    if (!value) return Fail("no place for the number was given");
    *value = *number;
    return Succeed();
}

short ExcelCOMWrapper::GetCellValue(char* cell, W32String* text) {
    CellView stored;
    if (!ViewOf(CellOf(cell), stored)) return 0;
    if (!text) return Fail("no place for the text was given");
    CellTextScratch scratch;
    // A view has no terminating NUL, so it is copied into a string before its C form is passed on.
    // Unlike the char* reads, this one is not cut to 255 bytes.
    text->Set(std::string(CellTextView(stored, scratch)).c_str());
    return Succeed();
}

short ExcelCOMWrapper::ReadText(const std::optional<CellRef>& ref, char* text) {
    CellView stored;
    if (!ViewOf(ref, stored)) return 0;
    if (!text) return Fail("no place for the text was given");
    CellTextScratch scratch;
    CopyBounded(text, kCellTextBufferSize, CellTextView(stored, scratch));
    return Succeed();
}

short ExcelCOMWrapper::GetCellValue(long row, long column, char* text) {
    if (text && m_workbook.IsOpen() && row >= 1 && row <= static_cast<long>(kMaxSheetRow) && column >= 1 &&
        column <= static_cast<long>(kMaxSheetColumn)) {
        CellTextScratch scratch;
        const CellView stored =
            m_workbook.View(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column));
        // A text is taken directly, without CellTextView's replacement of a null pointer, which is
        // why the copy below has to skip an empty view.
        const std::string_view shown =
            stored.kind == CellKind::Text ? stored.text : CellTextView(stored, scratch);
        // Strictly less leaves room for the NUL: 255 bytes fit whole, 256 take the bounded copy.
        if (shown.size() < kCellTextBufferSize) {
            // It fits whole, so no cut is needed (CopyBounded would copy the same bytes).
            if (!shown.empty()) std::memcpy(text, shown.data(), shown.size());
            text[shown.size()] = '\0';
        } else {
            CopyBounded(text, kCellTextBufferSize, shown);
        }
        return Succeed();
    }
    // Reached only when a condition above failed; the checks are repeated here in order to record
    // which one.
    return ReadText(CellOf(row, column), text);
}

short ExcelCOMWrapper::GetCellValue(char* cell, char* text) {
    return ReadText(CellOf(cell), text);
}

short ExcelCOMWrapper::ReadVariant(const std::optional<CellRef>& ref, VARIANT* value) {
    CellView stored;
    if (!ViewOf(ref, stored)) return 0;
    if (!value) return Fail("no place for the value was given");
    StoreVariant(stored, value);
    return Succeed();
}

short ExcelCOMWrapper::GetCellValue(long row, long column, VARIANT* value) {
    return ReadVariant(CellOf(row, column), value);
}

short ExcelCOMWrapper::GetCellValue(char* cell, VARIANT* value) {
    return ReadVariant(CellOf(cell), value);
}

// The arguments are ignored in every write operation, so a bad cell name or a closed workbook
// gives the same read-only message.
short ExcelCOMWrapper::SetCellValue(long, long, const char*, short) {
    return ReadOnly("SetCellValue");
}
short ExcelCOMWrapper::SetCellValue(long, long, char*, short) {
    return ReadOnly("SetCellValue");
}
short ExcelCOMWrapper::SetCellValue(char*, const char*, short) {
    return ReadOnly("SetCellValue");
}
short ExcelCOMWrapper::SetCellValue(char*, char*, short) {
    return ReadOnly("SetCellValue");
}

// A formula reads as "=" and its text; a cell without one reads as its value's text, as the
// formula of a constant does in a spreadsheet.
short ExcelCOMWrapper::ReadFormula(const std::optional<CellRef>& ref, char* formula) {
    CellView stored;
    if (!ViewOf(ref, stored)) return 0;
    if (!formula) return Fail("no place for the formula was given");
    // Looked up only after ViewOf has confirmed a valid cell and an open workbook. Null means that
    // the cell has no formula.
    const CellFormula* own = m_workbook.Formula(*ref);
    if (own && own->shared)
        return Fail("the cell " + FormatCellRef(ref->row, ref->column) +
                    " repeats a formula written at another cell, which is not expanded here");
    std::string text;
    if (own) {
        text.reserve(own->text.size() + 1);
        // The stored text lacks the sign: "SUM(A1:A3)" is returned as "=SUM(A1:A3)", while a plain
        // 25 is returned as "25".
        text.push_back('=');
        text.append(own->text);
    } else {
        CellTextScratch scratch;
        // The assignment copies the characters, which is needed because scratch ends with this
        // block.
        text = CellTextView(stored, scratch);
    }
    // The "=" counts towards the 255 bytes, so at most 254 bytes of the formula itself are
    // returned.
    CopyBounded(formula, kCellTextBufferSize, text);
    return Succeed();
}

short ExcelCOMWrapper::GetCellFormula(long row, long column, char* formula) {
    return ReadFormula(CellOf(row, column), formula);
}

short ExcelCOMWrapper::GetCellFormula(char* cell, char* formula) {
    return ReadFormula(CellOf(cell), formula);
}

short ExcelCOMWrapper::SetCellFormula(long, long, char*) {
    return ReadOnly("SetCellFormula");
}
short ExcelCOMWrapper::SetCellFormula(char*, char*) {
    return ReadOnly("SetCellFormula");
}
short ExcelCOMWrapper::SetFontColor(char*, long) {
    return ReadOnly("SetFontColor");
}
short ExcelCOMWrapper::SetFontBold(char*, long) {
    return ReadOnly("SetFontBold");
}
short ExcelCOMWrapper::SetFontItalic(char*, long) {
    return ReadOnly("SetFontItalic");
}
short ExcelCOMWrapper::SetCellAlign(char*, long) {
    return ReadOnly("SetCellAlign");
}

short ExcelCOMWrapper::GetCellName(char* name, long row, long column) {
    // This is pure arithmetic and needs no open workbook. A valid cell has at least one letter and
    // one digit, so an empty result can only mean out of range. For (12, 27), column 27 gives "A",
    // then (27 - 1) / 26 = 1 gives another "A": "AA12".
    std::string text = FormatCellRef(row, column);
    if (text.empty())
        return Fail("row " + std::to_string(row) + ", column " + std::to_string(column) +
                    " is outside the sheet");
    if (!name) return Fail("no place for the cell name was given");
    CopyBounded(name, kCellTextBufferSize, text);
    return Succeed();
}

short ExcelCOMWrapper::SetCellStyle(long, long, long, long, long, long) {
    return ReadOnly("SetCellStyle");
}
short ExcelCOMWrapper::SetCellStyle(char*, long, long, long, long) {
    return ReadOnly("SetCellStyle");
}

short ExcelCOMWrapper::_set_bKeepAlive(short keepAlive) {
    m_keepAlive = keepAlive;
    return Succeed();
}

short ExcelCOMWrapper::OpenInExcel() {
    return Fail("OpenInExcel: there is no spreadsheet application on this machine");
}
