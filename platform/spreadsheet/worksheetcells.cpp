// One worksheet's cells read from its part into a table sorted by position.
#include "platform/spreadsheet/worksheetcells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/spreadsheet/plainxml.h"
#include "platform/spreadsheet/sheetcuts.h"
#include "platform/spreadsheet/stringitems.h"
#include "platform/spreadsheet/xmlpart.h"
#include "platform/spreadsheet/zippackage.h"
#include "platform/win32/freshmemory.h"
#include "platform/win32/plaintext.h"

namespace {

// What a <c> element says, whichever reader found it: its "r" and "t" attributes, the text of
// its last <v> and <f>, and the text of its last <is>.
struct CellFields {
    bool hasReference = false;
    std::string_view reference;
    std::string_view type;
    bool hasValue = false;
    std::string_view value;
    bool hasFormula = false;
    std::string_view formula;
    bool formulaShared = false;  // the formula's "t" is "shared"
    bool hasInline = false;
    std::string_view inlineText;
};

// The fields of a cell of the parsed tree, gathered in one pass over its attributes and children.
struct TreeCell {
    CellFields fields;
    std::string inlineText;

    explicit TreeCell(pugi::xml_node c) {
        for (pugi::xml_attribute attribute : c.attributes()) {
            std::string_view name = attribute.name();
            if (name == "r") {
                fields.hasReference = true;
                fields.reference = attribute.value();
            } else if (name == "t") {
                fields.type = attribute.value();
            }
        }
        pugi::xml_node inlineString;
        for (pugi::xml_node child : c.children()) {
            if (child.type() != pugi::node_element) continue;
            std::string_view name = LocalName(child.name());
            if (name == "v") {
                fields.hasValue = true;
                fields.value = child.text().get();
            } else if (name == "f") {
                fields.hasFormula = true;
                fields.formula = child.text().get();
                fields.formulaShared = std::string_view(child.attribute("t").value()) == "shared";
            } else if (name == "is") {
                inlineString = child;
            }
        }
        if (inlineString && fields.type == "inlineStr") {
            inlineText = StringItemText(inlineString);
            fields.hasInline = true;
            fields.inlineText = inlineText;
        }
    }
};

// Whether `text` holds the byte `c`: a loop for the short texts of most cells, memchr for the rest.
bool HoldsByte(std::string_view text, char c) {
    if (text.size() > 32) return std::memchr(text.data(), c, text.size()) != nullptr;
    for (char b : text)
        if (b == c) return true;
    return false;
}

// Whether every byte of `text` is ASCII and none is NUL: such a text needs no further check.
bool PlainAscii(std::string_view text) {
    for (char b : text)
        if (static_cast<unsigned char>(b) - 1u >= 0x7Fu) return false;
    return true;
}

// A shared string not yet copied into the arena.
constexpr std::uint32_t kNotCopied = UINT32_MAX;
// The length that marks, in the table of a piece of a sheet, a Text cell whose text is the
// shared string numbered by its offset (no text is so long: the arena takes less).
constexpr std::uint32_t kSharedMark = UINT32_MAX;

}  // namespace

// Fills a table: cells in file order, texts into the arena, then sorted and indexed once.
//
// The writer of a piece of a sheet (read at once with the other pieces) copies no shared string:
// its table marks the cells that use one (kSharedMark), and the writer of the whole table copies
// the strings in as it joins the pieces, in file order, so that no piece writes what another
// reads.
class SheetTableWriter {
  public:
    SheetTableWriter(WorksheetCells& table, const std::vector<std::string>& sharedStrings, bool piece = false)
        : table_(table),
          sharedStrings_(sharedStrings),
          sharedSpans_(piece ? 0 : sharedStrings.size(), {kNotCopied, 0}),
          piece_(piece) {}

    // Empties the table for a second reading of the sheet.
    void Clear() {
        table_ = {};
        std::fill(sharedSpans_.begin(), sharedSpans_.end(),
                  std::pair<std::uint32_t, std::uint32_t>{kNotCopied, 0});
    }
    // Room for what a part of `bytes` may hold, reserved but not yet touched, so that the table
    // is not copied as it grows (capacity never used costs address space, not memory).
    void Reserve(std::size_t bytes) { table_.cells_.reserve(bytes / 24); }
    // The same for a piece, and room for its texts, which seldom take a sixteenth of its bytes.
    void ReservePiece(std::size_t bytes) {
        Reserve(bytes);
        table_.texts_.reserve(bytes / 16);
    }
    std::size_t Count() const { return table_.cells_.size(); }
    std::size_t SharedCount() const { return sharedStrings_.size(); }

    // Where the next text starts; a text is the arena's bytes from there to its end.
    std::size_t TextStart() const { return table_.texts_.size(); }
    std::string& Texts() { return table_.texts_; }
    std::string_view TextFrom(std::size_t start) const {
        return std::string_view(table_.texts_).substr(start);
    }
    // Forgets a text begun at `start`.
    void DropText(std::size_t start) { table_.texts_.resize(start); }

    // The arena span of a shared string (copied in, made valid UTF-8, on its first use), and in
    // `text` the string, which holds U+0000 exactly when its copy does. A piece's writer answers
    // the string's index and kSharedMark instead, and `text` views the string as the table has it.
    std::pair<std::uint32_t, std::uint32_t> SharedString(std::size_t index, std::string_view& text) {
        if (piece_) {
            if (sharedSeen_.empty()) sharedSeen_.resize(sharedStrings_.size());
            if (!sharedSeen_[index]) {
                sharedSeen_[index] = true;
                sharedUsed_.push_back(static_cast<std::uint32_t>(index));
            }
            text = sharedStrings_[index];
            return {static_cast<std::uint32_t>(index), kSharedMark};
        }
        auto& span = sharedSpans_[index];
        if (span.first == kNotCopied) {
            std::string copy = sharedStrings_[index];
            MakeValidUtf8(copy);
            span = {static_cast<std::uint32_t>(table_.texts_.size()),
                    static_cast<std::uint32_t>(copy.size())};
            table_.texts_.append(copy);
        }
        text = std::string_view(table_.texts_).substr(span.first, span.second);
        return span;
    }

    void Add(const SheetCell& cell) { table_.cells_.push_back(cell); }
    // Forgets the cells added after the first `count` (their texts stay in the arena, unused).
    void DropCells(std::size_t count) { table_.cells_.resize(count); }
    void AddFormula(std::uint64_t key, CellFormula formula) {
        table_.formulas_.insert_or_assign(key, std::move(formula));
    }

    // A piece's writer: the shared strings its cells use, each once, in the order of first use.
    std::vector<std::uint32_t> TakeSharedUsed() { return std::move(sharedUsed_); }

    // The tables that piece writers wrote (`pieces`, in file order, with the shared strings each
    // uses), joined into this empty table as though its writer had read their cells itself:
    // their texts, the shared strings on first use, then the cells, which threads of their own
    // copy and point at the joined arena. The pieces are emptied. False when the arena would
    // grow beyond what it takes; the table is then to be cleared.
    bool Join(std::vector<WorksheetCells>& pieces, const std::vector<std::vector<std::uint32_t>>& sharedUsed);

    void Finish();

  private:
    WorksheetCells& table_;
    const std::vector<std::string>& sharedStrings_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sharedSpans_;
    bool piece_;
    std::vector<bool> sharedSeen_;           // a piece's writer: by index, whether a cell used it
    std::vector<std::uint32_t> sharedUsed_;  // and the strings used, in the order of first use
};

namespace {

// The number of a numeric cell, as ParseDecimalNumber reads it. Most cells hold a plain decimal
// of a few digits ("20", "118.5", "-0.25"): up to 15 significant digits and 22 decimals the
// digits and the power of ten are both exact doubles, so one division is correctly rounded and
// gives the very double that the general parse gives. Anything else takes the general parse.
std::optional<double> ParseSheetNumber(std::string_view text) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* at = text.data();
    const char* const end = at + text.size();
    const bool negative = at != end && *at == '-';
    if (negative) ++at;
    if (at == end || static_cast<unsigned char>(*at) - unsigned{'0'} > 9) return ParseDecimalNumber(text);
    std::uint64_t digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (; at != end; ++at) {
        const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
        if (digit <= 9) {
            digits = digits * 10 + digit;
            ++count;
            decimals += point;
        } else if (*at == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (at != end || count == 0 || count > 15 || (point && decimals == 0)) return ParseDecimalNumber(text);
    const double number = static_cast<double>(digits) / kPowers[decimals];
    return negative ? -number : number;
}

// The arena takes offsets of 32 bits; the part limits keep a real sheet far below.
constexpr std::size_t kMostTextBytes = UINT32_MAX;

struct SheetReader {
    const std::string& partName;
    SheetTableWriter& table;
    const ZipLimits& limits;
    std::string& error;
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    std::uint64_t rowsRead = 0;
    // A piece of a sheet read with others at once takes no row without a number, whose number
    // follows from rows that another piece reads.
    bool numberedRowsOnly = false;

    bool Fail(const std::string& what) {
        error = what + " in the part \"" + partName + "\"";
        return false;
    }

    // A <row>, with its "r" attribute when it has one; its cells follow.
    bool StartRow(bool hasNumber, std::string_view number);
    bool ReadCell(const CellFields& cell);
    bool Position(const CellFields& cell, CellRef& ref);
    bool Value(const CellFields& cell, const CellRef& ref, SheetCell& stored);
    void Formula(const CellFields& cell, const CellRef& ref);
};

std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    std::uint64_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

bool SheetReader::StartRow(bool hasNumber, std::string_view number) {
    if (!hasNumber && numberedRowsOnly) return Fail("a row without a number");
    if (++rowsRead > limits.maxSheetRows)
        return Fail("the sheet lists more than " + std::to_string(limits.maxSheetRows) +
                    " rows (the most this reader takes)");
    if (hasNumber) {
        std::optional<std::uint64_t> parsed = ParseUnsigned(number);
        if (!parsed || *parsed < 1 || *parsed > kMaxSheetRow)
            return Fail("the row number " + Quoted(number) + " is not valid");
        row = static_cast<std::uint32_t>(*parsed);
    } else {
        ++row;  // rows without a number follow the previous one
        if (row > kMaxSheetRow) return Fail("a row lies below the last row of a sheet");
    }
    column = 0;
    return true;
}

bool SheetReader::Position(const CellFields& cell, CellRef& ref) {
    if (cell.hasReference) {
        std::optional<CellRef> parsed = ParseCellRef(cell.reference);
        if (!parsed) return Fail("the cell reference " + Quoted(cell.reference) + " is not valid");
        ref = *parsed;
    } else {
        // Cells without a reference follow the previous cell of their row.
        if (row == 0 || column >= kMaxSheetColumn) return Fail("a cell without a reference");
        ref = CellRef{row, column + 1};
    }
    row = ref.row;
    column = ref.column;
    return true;
}

bool SheetReader::ReadCell(const CellFields& cell) {
    if (table.Count() >= limits.maxSheetCells)
        return Fail("the sheet lists more than " + std::to_string(limits.maxSheetCells) +
                    " cells (the most this reader takes)");
    CellRef ref;
    if (!Position(cell, ref)) return false;
    SheetCell stored;
    stored.number = 0.0;
    stored.row = ref.row;
    stored.column = static_cast<std::uint16_t>(ref.column);
    stored.kind = CellKind::Empty;
    const std::size_t start = table.TextStart();
    if (!Value(cell, ref, stored)) return false;
    const bool ownText =
        stored.kind == CellKind::Error || (stored.kind == CellKind::Text && stored.text.offset == kNotCopied);
    if (ownText) {
        // A text of this cell alone, written at the arena's end: made valid UTF-8 there.
        const std::string_view text = table.TextFrom(start);
        if (!PlainAscii(text) && !IsValidUtf8(text)) {
            std::string valid(text);
            MakeValidUtf8(valid);
            table.DropText(start);
            table.Texts().append(valid);
        }
        stored.text = {static_cast<std::uint32_t>(start),
                       static_cast<std::uint32_t>(table.TextStart() - start)};
    }
    if (table.TextStart() >= kMostTextBytes)
        return Fail("the texts of the sheet are larger than this reader takes");
    Formula(cell, ref);
    table.Add(stored);
    return true;
}

// Appends the decoded text of a Text cell to the arena (marking it as the cell's own) and refuses
// one that holds U+0000.
bool SheetReader::Value(const CellFields& cell, const CellRef& ref, SheetCell& stored) {
    std::string_view type = cell.type;
    auto where = [&ref] { return " of the cell " + FormatCellRef(ref.row, ref.column); };
    // A name is a C string further on: "E1_x0000_x" would be cut to "E1" and merge with it.
    auto ownText = [&](std::size_t start) {
        const std::string_view text = table.TextFrom(start);
        if (!PlainAscii(text) && HoldsByte(text, '\0'))
            return Fail("the cell " + FormatCellRef(ref.row, ref.column) +
                        " holds a text with the character U+0000 (written _x0000_)");
        stored.kind = CellKind::Text;
        stored.text = {kNotCopied, 0};
        return true;
    };
    const std::size_t start = table.TextStart();
    if (type == "inlineStr") {
        if (!cell.hasInline) return true;
        table.Texts().append(cell.inlineText);
        return ownText(start);
    }
    if (!cell.hasValue) return true;  // no value: an empty cell (a formula not yet calculated, say)
    std::string_view text = cell.value;
    if (type.empty() || type == "n") {
        if (text.empty()) return true;
        std::optional<double> number = ParseSheetNumber(text);
        if (!number) return Fail("the number " + Quoted(text) + where() + " is not valid");
        stored.kind = CellKind::Number;
        stored.number = *number;
    } else if (type == "s") {
        std::optional<std::uint64_t> index = ParseUnsigned(text);
        if (!index || *index >= table.SharedCount())
            return Fail("the shared-string index " + Quoted(text) + where() + " is not in the table of " +
                        std::to_string(table.SharedCount()) + " strings");
        std::string_view shared;
        const auto [offset, length] = table.SharedString(static_cast<std::size_t>(*index), shared);
        if (HoldsByte(shared, '\0'))
            return Fail("the cell " + FormatCellRef(ref.row, ref.column) +
                        " holds a text with the character U+0000 (written _x0000_)");
        stored.kind = CellKind::Text;
        stored.text = {offset, length};
    } else if (type == "str" || type == "d") {
        AppendDecodedText(table.Texts(), text);
        return ownText(start);
    } else if (type == "b") {
        bool isTrue = text == "1" || text == "true";
        if (!isTrue && text != "0" && text != "false")
            return Fail("the boolean " + Quoted(text) + where() + " is not valid");
        stored.kind = CellKind::Boolean;
        stored.number = isTrue ? 1.0 : 0.0;
    } else if (type == "e") {
        table.Texts().append(text);
        stored.kind = CellKind::Error;
    } else {
        return Fail("the cell type " + Quoted(type) + where() + " is not known");
    }
    return true;
}

void SheetReader::Formula(const CellFields& cell, const CellRef& ref) {
    if (!cell.hasFormula) return;
    CellFormula formula{std::string(cell.formula), cell.formulaShared};
    // The cell that writes a shared formula out is its own formula; the others only point to it.
    if (formula.shared && !formula.text.empty()) formula.shared = false;
    table.AddFormula(ref.Key(), std::move(formula));
}

// Producers write cells in row order, so sorting is rarely needed; when it is, a stable sort
// keeps the cells written twice in file order, and the last of each key wins.
template <class Cells>
void SortByPosition(Cells& cells) {
    auto before = [](const SheetCell& a, const SheetCell& b) { return a.Key() < b.Key(); };
    auto same = [](const SheetCell& a, const SheetCell& b) { return a.Key() == b.Key(); };
    if (std::adjacent_find(cells.begin(), cells.end(), [](const SheetCell& a, const SheetCell& b) {
            return a.Key() >= b.Key();
        }) == cells.end())
        return;
    std::stable_sort(cells.begin(), cells.end(), before);
    std::reverse(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end(), same), cells.end());
    std::reverse(cells.begin(), cells.end());
}

// Runs task(0) to task(count - 1) at once: the first on the calling thread, each other on a
// thread of its own, or on the calling thread when no thread can be started. Every thread is
// joined before it returns. The tasks must not throw.
template <class Task>
void RunAtOnce(std::size_t count, const Task& task) {
    std::size_t started = 1;
    {
        std::vector<std::jthread> threads;
        try {
            threads.reserve(count - 1);
            for (; started < count; ++started) threads.emplace_back([&task, started] { task(started); });
        } catch (...) {
            // The tasks left without a thread run below.
        }
        task(0);
    }  // every thread joined
    for (std::size_t i = started; i < count; ++i) task(i);
}

}  // namespace

bool SheetTableWriter::Join(std::vector<WorksheetCells>& pieces,
                            const std::vector<std::vector<std::uint32_t>>& sharedUsed) {
    std::string& texts = table_.texts_;
    std::vector<std::size_t> textBases, cellBases;
    std::size_t textBytes = 0, cellCount = 0;
    for (const WorksheetCells& piece : pieces) {
        textBases.push_back(textBytes);
        cellBases.push_back(cellCount);
        textBytes += piece.texts_.size();
        cellCount += piece.cells_.size();
    }
    if (textBytes >= kMostTextBytes) return false;
    texts.reserve(textBytes);
    for (WorksheetCells& piece : pieces) {
        texts.append(piece.texts_);
        piece.texts_ = {};
    }
    for (const std::vector<std::uint32_t>& used : sharedUsed) {
        std::string_view unused;
        for (std::uint32_t index : used) SharedString(index, unused);
        if (texts.size() >= kMostTextBytes) return false;
    }
    // Sized at once, so that the table is never copied to fit, and left unset for the threads
    // to fill; the spans of the shared strings are only read from here on.
    auto& cells = table_.cells_;
    cells.resize(cellCount);
    RunAtOnce(pieces.size(), [&](std::size_t i) noexcept {
        auto& from = pieces[i].cells_;
        const auto base = static_cast<std::uint32_t>(textBases[i]);
        SheetCell* to = cells.data() + cellBases[i];
        for (SheetCell cell : from) {
            if (cell.kind == CellKind::Text && cell.text.length == kSharedMark) {
                const auto [offset, length] = sharedSpans_[cell.text.offset];
                cell.text = {offset, length};
            } else if (cell.kind == CellKind::Text || cell.kind == CellKind::Error) {
                cell.text.offset += base;
            }
            *to++ = cell;
        }
        from.clear();
        from.shrink_to_fit();
    });
    // A formula written again in a later piece is the last one written.
    for (WorksheetCells& piece : pieces) {
        if (table_.formulas_.empty())
            table_.formulas_ = std::move(piece.formulas_);
        else
            for (auto& [key, formula] : piece.formulas_)
                table_.formulas_.insert_or_assign(key, std::move(formula));
        piece.formulas_ = {};
    }
    table_.pieces_ = pieces.size();
    return true;
}

void SheetTableWriter::Finish() {
    auto& cells = table_.cells_;
    SortByPosition(cells);
    cells.shrink_to_fit();
    table_.texts_.shrink_to_fit();
    std::vector<std::uint32_t>& rowStarts = table_.rowStarts_;
    rowStarts.clear();
    const std::uint32_t lastRow = cells.empty() ? 0 : cells.back().row;
    if (lastRow > 4 * cells.size() + 1024) return;
    rowStarts.assign(static_cast<std::size_t>(lastRow) + 2, static_cast<std::uint32_t>(cells.size()));
    for (std::size_t i = cells.size(); i-- > 0;) rowStarts[cells[i].row] = static_cast<std::uint32_t>(i);
    // A row without cells starts where the next row does.
    for (std::size_t row = lastRow + 1; row-- > 0;)
        rowStarts[row] = std::min(rowStarts[row], rowStarts[row + 1]);
}

const SheetCell* WorksheetCells::Search(const SheetCell* first, const SheetCell* last, std::uint32_t row,
                                        std::uint32_t column) {
    const std::uint64_t key = CellRef{row, column}.Key();
    const SheetCell* found = std::lower_bound(
        first, last, key, [](const SheetCell& cell, std::uint64_t k) { return cell.Key() < k; });
    return found != last && found->Key() == key ? found : nullptr;
}

const CellFormula* WorksheetCells::Formula(const CellRef& ref) const {
    auto found = formulas_.find(ref.Key());
    return found == formulas_.end() ? nullptr : &found->second;
}

namespace {

// How the content of a row read by ReadPlainRow ended.
enum class RowRead { Read, Other, Failed };

// The content of a <row> read straight from its text, from just past its start tag (where `text`
// begins) through its end tag, by the same rules as the generic loop below: the fast way for the
// forms that producers write, cells that hold <v> or an <is> of <t> texts, and text between the
// tags (which is no value). Read: `used` bytes held the row. Other: the row holds anything else
// (a formula, rich text, an entity, another element, a tag that is not plain), which the caller
// reads with the generic loop. Failed: a cell or the cell limit failed, as in the generic loop.
RowRead ReadPlainRow(std::string_view text, std::string_view rowName, SheetReader& reader,
                     const ZipLimits& limits, std::uint64_t& cellTags, std::string& inlineText,
                     std::size_t& used) {
    const std::size_t size = text.size();
    std::size_t at = 0;
    PlainTag tag;
    // To the next tag's "<"; the text before it is not a value.
    auto nextTag = [&] {
        if (at < size && text[at] == '<') return true;  // tags mostly follow each other
        const void* found = std::memchr(text.data() + at, '<', size - at);
        if (found) at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        return found != nullptr;
    };
    auto atEndTag = [&] { return at + 1 < size && text[at + 1] == '/'; };
    // The text of the leaf element just opened, through its end tag.
    auto leaf = [&](std::string_view& value) {
        value = std::string_view("", 0);
        if (tag.selfClosing) return true;
        const std::string_view name = tag.name;
        const std::size_t start = at;
        if (!nextTag()) return false;
        value = text.substr(start, at - start);
        return !HoldsByte(value, '&') && ReadPlainEndTag(text, at, name);
    };
    CellFields cell;
    for (;;) {
        if (!nextTag()) return RowRead::Other;
        if (atEndTag()) {
            if (!ReadPlainEndTag(text, at, rowName)) return RowRead::Other;
            used = at;
            return RowRead::Read;
        }
        if (!ReadPlainStartTag(text, at, tag) || tag.localName != "c") return RowRead::Other;
        if (++cellTags > limits.maxSheetCells) return RowRead::Failed;
        cell = CellFields();
        cell.hasReference = tag.Attribute("r", cell.reference);
        tag.Attribute("t", cell.type);
        inlineText.clear();
        for (const std::string_view cellName = tag.name; !tag.selfClosing;) {
            if (!nextTag()) return RowRead::Other;
            if (atEndTag()) {
                if (!ReadPlainEndTag(text, at, cellName)) return RowRead::Other;
                break;
            }
            if (!ReadPlainStartTag(text, at, tag)) return RowRead::Other;
            if (tag.localName == "v") {
                // The last <v> and <is> of a cell count.
                if (!leaf(cell.value)) return RowRead::Other;
                cell.hasValue = true;
            } else if (tag.localName == "is") {
                inlineText.clear();
                cell.hasInline = true;
                for (const std::string_view itemName = tag.name; !tag.selfClosing;) {
                    if (!nextTag()) return RowRead::Other;
                    if (atEndTag()) {
                        if (!ReadPlainEndTag(text, at, itemName)) return RowRead::Other;
                        break;
                    }
                    std::string_view piece;
                    if (!ReadPlainStartTag(text, at, tag) || tag.localName != "t" || !leaf(piece))
                        return RowRead::Other;
                    AppendDecodedText(inlineText, piece);
                }
                tag.selfClosing = false;  // the cell itself goes on
            } else {
                return RowRead::Other;
            }
        }
        cell.inlineText = inlineText;
        if (!reader.ReadCell(cell)) return RowRead::Failed;
    }
}

// The elements named "row" and "c" that a scan met, wherever they stand.
struct TagCounts {
    std::uint64_t rows = 0, cells = 0;
};

// The sheet read straight from its text with PlainXml, without a tree. False when the scanner
// declines the part or any cell or limit fails: the caller then reads the part with the full
// parser, which reports the exact reason in the same order as it always has.
//
// `xml` scans the whole part or a piece of it (plainxml.h) cut before a row of the first
// <sheetData>: a piece after the first begins inside that <sheetData> (`beginsInRows`), and one
// before the last must end there (`endsInRows`).
bool ReadPlainSheet(PlainXml& xml, bool beginsInRows, bool endsInRows, SheetReader& reader,
                    const ZipLimits& limits, TagCounts& counts) {
    // Depths of the scanner (the root is 1) at which each element of interest opens.
    enum : int { kRoot = 1, kSheetData, kRow, kCell, kCellPart, kRun, kRunText };
    // Every element named "row" or "c" counts against the limits, wherever it stands, as the
    // count on the raw text before a tree is built does.
    std::uint64_t& rowTags = counts.rows;
    std::uint64_t& cellTags = counts.cells;
    bool sheetDataSeen = beginsInRows, inSheetData = beginsInRows, inRow = false, inCell = false;
    bool inInline = false;
    bool inRun = false, runHasText = false;
    CellFields cell;
    std::string value, formula, inlineText, scratch;
    std::string_view text;
    for (;;) {
        const PlainXml::Event event = xml.Next();
        if (event == PlainXml::Event::Declined) return false;
        if (event == PlainXml::Event::Done) return inSheetData || !endsInRows;
        if (event == PlainXml::Event::Text) continue;
        const int depth = xml.Depth();
        if (event == PlainXml::Event::End) {
            // `depth` is the depth of the closed element's parent.
            if (depth < kRun) inRun = false;
            if (depth < kCellPart) inInline = false;
            if (inCell && depth < kCell) {
                inCell = false;
                cell.inlineText = inlineText;
                if (!reader.ReadCell(cell)) return false;
            }
            if (depth < kRow) inRow = false;
            if (depth < kSheetData) inSheetData = false;
            continue;
        }
        const std::string_view name = xml.LocalName();
        if (name == "row" && ++rowTags > limits.maxSheetRows) return false;
        if (name == "c" && ++cellTags > limits.maxSheetCells) return false;
        if (depth == kRoot) {
            if (name != "worksheet") return false;
        } else if (depth == kSheetData) {
            // The first <sheetData> holds the cells.
            if (name == "sheetData" && !sheetDataSeen) inSheetData = sheetDataSeen = true;
        } else if (depth == kRow && inSheetData && name == "row") {
            std::string_view number;
            const bool numbered = xml.Attribute("r", number);
            if (!reader.StartRow(numbered, number)) return false;
            inRow = true;
            if (!xml.SelfClosing()) {
                const std::size_t cellsBefore = reader.table.Count();
                const std::uint64_t tagsBefore = cellTags;
                const std::uint32_t rowBefore = reader.row, columnBefore = reader.column;
                std::size_t used = 0;
                const RowRead read =
                    ReadPlainRow(xml.Rest(), xml.Name(), reader, limits, cellTags, inlineText, used);
                if (read == RowRead::Failed) return false;
                if (read == RowRead::Read) {
                    xml.SkipElement(used);
                    inRow = false;
                } else {
                    // The generic loop reads the row again from its start.
                    reader.table.DropCells(cellsBefore);
                    reader.row = rowBefore;
                    reader.column = columnBefore;
                    cellTags = tagsBefore;
                }
            }
        } else if (depth == kCell && inRow && name == "c") {
            cell = CellFields();
            cell.hasReference = xml.Attribute("r", cell.reference);
            xml.Attribute("t", cell.type);
            inlineText.clear();
            inCell = true;
        } else if (depth == kCellPart && inCell) {
            // The last <v>, <f> and <is> of a cell count.
            if (name == "v") {
                if (!xml.LeafText(value, cell.value)) return false;
                cell.hasValue = true;
            } else if (name == "f") {
                std::string_view kind;
                cell.formulaShared = xml.Attribute("t", kind) && kind == "shared";
                if (!xml.LeafText(formula, cell.formula)) return false;
                cell.hasFormula = true;
            } else if (name == "is") {
                inlineText.clear();
                cell.hasInline = inInline = true;
            }
        } else if (depth == kRun && inInline) {
            if (name == "t") {
                if (!xml.LeafText(scratch, text)) return false;
                AppendDecodedText(inlineText, text);
            } else if (name == "r") {
                inRun = true;
                runHasText = false;
            }
        } else if (depth == kRunText && inRun && name == "t" && !runHasText) {
            // A run's text is its first <t>.
            if (!xml.LeafText(scratch, text)) return false;
            AppendDecodedText(inlineText, text);
            runHasText = true;
        }
    }
}

// A sheet's text below this is read in one pass: cutting it would save less than it costs.
constexpr std::size_t kLeastCutBytes = 1u << 20;
// Nor is it cut into pieces smaller than this, or into more pieces than this.
constexpr std::size_t kLeastPieceBytes = 256u << 10;
constexpr std::size_t kMostPieces = 8;

// The pieces a sheet's text of `bytes` is cut into; 1 reads it in one pass.
std::size_t PiecesFor(std::size_t bytes, const ZipLimits& limits) {
    if (limits.sheetPieces != 0) return std::min<std::size_t>(limits.sheetPieces, kMostPieces);
    const unsigned cores = std::thread::hardware_concurrency();
    if (bytes < kLeastCutBytes || cores < 3) return 1;
    return std::min<std::size_t>({kMostPieces, cores - 1, bytes / kLeastPieceBytes});
}

// The most of a sheet's text read to find where its rows begin, before its cuts are made.
constexpr std::size_t kMostHeadBytes = 1u << 20;

// The sheet read in pieces at once, each by its own reader into its own table on a thread of its
// own (the first on the calling thread), the tables then joined in file order. Each piece is read
// by the same rules as the whole text would be over its bytes, so when every piece reads
// plainly, the table is the one that a reading in one pass gives. False when the sheet is not
// read so (a small sheet, no cut) or any piece does anything but read plainly (it fails, is
// declined, throws, holds a row without a number) or the pieces together pass a limit; `table`
// is then empty, and the caller reads the sheet in one pass, which gives today's table or says
// why not.
bool ReadInPieces(std::string_view xml, const std::string& partName,
                  const std::vector<std::string>& sharedStrings, const ZipLimits& limits,
                  SheetTableWriter& table) {
    const std::size_t wanted = PiecesFor(xml.size(), limits);
    SheetCuts cuts;
    // A piece's table names a shared string by an index of 32 bits.
    if (wanted < 2 || sharedStrings.size() >= kSharedMark || !CutSheet(xml, kMostHeadBytes, wanted, cuts))
        return false;
    const std::size_t count = cuts.starts.size();
    std::vector<WorksheetCells> tables(count);
    std::vector<std::vector<std::uint32_t>> sharedUsed(count);
    std::vector<TagCounts> counts(count);
    std::unique_ptr<bool[]> read(new bool[count]());
    auto pieceEnd = [&](std::size_t i) { return i + 1 < count ? cuts.starts[i + 1] : xml.size(); };
    // The room each piece is read into is taken here, so that the memory the tables need comes
    // from the calling thread's heap and goes back to it, not to heaps the threads keep.
    for (std::size_t i = 0; i < count; ++i)
        SheetTableWriter(tables[i], sharedStrings, true).ReservePiece(pieceEnd(i) - cuts.starts[i]);
    // Touches nothing but its piece and what all pieces only read. The piece is read into
    // objects of this thread's own, which share no cache line with another piece's, and handed
    // over once read.
    RunAtOnce(count, [&](std::size_t i) noexcept {
        try {
            const std::size_t begin = cuts.starts[i], end = pieceEnd(i);
            WorksheetCells cells = std::move(tables[i]);
            TagCounts tags;
            SheetTableWriter writer(cells, sharedStrings, true);
            std::string error;
            SheetReader reader{partName, writer, limits, error};
            reader.numberedRowsOnly = true;
            PlainXml scanner(xml.substr(begin, end - begin), cuts.open, i == 0, i + 1 == count);
            if (!ReadPlainSheet(scanner, i > 0, i + 1 < count, reader, limits, tags)) return;
            sharedUsed[i] = writer.TakeSharedUsed();
            tables[i] = std::move(cells);
            counts[i] = tags;
            read[i] = true;
        } catch (...) {
            // The piece stays unread.
        }
    });
    TagCounts total;
    for (std::size_t i = 0; i < count; ++i) {
        if (!read[i]) return false;
        total.rows += counts[i].rows;
        total.cells += counts[i].cells;
    }
    if (total.rows > limits.maxSheetRows || total.cells > limits.maxSheetCells) return false;
    if (table.Join(tables, sharedUsed)) return true;
    table.Clear();
    return false;
}

}  // namespace

bool ReadWorksheet(ZipPackage& package, const std::string& partName,
                   const std::vector<std::string>& sharedStrings, const ZipLimits& limits,
                   WorksheetCells& cells, std::string& error) {
    SheetTableWriter table(cells, sharedStrings);
    table.Clear();
    std::string bytes;
    if (!package.ReadPart(partName, bytes)) {
        error = package.Error();
        return false;
    }
    if (ReadInPieces(bytes, partName, sharedStrings, limits, table)) {
        table.Finish();
        ReleaseBeside(bytes);  // tens of megabytes for a large sheet
        return true;
    }
    {
        table.Reserve(bytes.size());
        SheetReader reader{partName, table, limits, error};
        PlainXml scanner(bytes);
        TagCounts counts;
        if (ReadPlainSheet(scanner, false, false, reader, limits, counts)) {
            table.Finish();
            return true;
        }
    }
    // Not plain, or refused: the full parser reads the part again from its bytes, and says why.
    table.Clear();
    error.clear();
    pugi::xml_document document;
    // The limits are checked on the raw text first: a sheet of a million empty rows compresses to
    // a few kilobytes, and its tree alone would take hundreds of megabytes.
    auto listsTooMany = [&](std::string_view xml, std::string& why) {
        if (CountElementsNamed(xml, "row", limits.maxSheetRows) > limits.maxSheetRows)
            why = "the sheet lists more than " + std::to_string(limits.maxSheetRows) + " rows";
        else if (CountElementsNamed(xml, "c", limits.maxSheetCells) > limits.maxSheetCells)
            why = "the sheet lists more than " + std::to_string(limits.maxSheetCells) + " cells";
        else
            return true;
        why += " (the most this reader takes) in the part \"" + partName + "\"";
        return false;
    };
    if (!ParseReadXmlPart(package, partName, bytes, document, error, listsTooMany)) return false;
    pugi::xml_node root = document.document_element();
    if (LocalName(root.name()) != "worksheet") {
        error = "the part \"" + partName + "\" is not a worksheet";
        return false;
    }
    table.Reserve(bytes.size());
    SheetReader reader{partName, table, limits, error};
    for (pugi::xml_node rowNode : ChildByLocalName(root, "sheetData").children()) {
        if (rowNode.type() != pugi::node_element || LocalName(rowNode.name()) != "row") continue;
        pugi::xml_attribute number = rowNode.attribute("r");
        if (!reader.StartRow(static_cast<bool>(number), number.value())) return false;
        for (pugi::xml_node cellNode : rowNode.children())
            if (cellNode.type() == pugi::node_element && LocalName(cellNode.name()) == "c")
                if (!reader.ReadCell(TreeCell(cellNode).fields)) return false;
    }
    table.Finish();
    return true;
}
