// The cells of one worksheet, read from its part into a compact table sorted by position.
//
// Each cell takes 16 bytes: its row, column and kind, and its number or where its text lies in
// the table's one text arena (shared strings are stored there once, and every cell that uses
// one points at it). Numbers are parsed once, while the sheet is read. Cells are kept sorted by
// row and column, with where each row starts, so a lookup by (row, column) is an index and a
// step or two within its row.
//
// A cell whose reference is malformed or outside the sheet, a shared-string index that the table
// does not have, a number that is not a number or a cell type the format does not define makes
// the whole sheet an error: a workbook that lies about one cell is not trusted for the others.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/spreadsheet/cellref.h"
#include "platform/spreadsheet/cellvalue.h"
#include "platform/spreadsheet/zippackage.h"

struct CellFormula {
    std::string text;     // without the leading "="; "" for a cell that shares another's formula
    bool shared = false;  // the cell repeats a formula written at another cell
};

// One cell of the table.
struct SheetCell {
    union {
        double number;  // a Number; 1 or 0 for a Boolean
        struct {
            std::uint32_t offset, length;  // a Text's or an Error's bytes in the arena
        } text;
    };
    std::uint32_t row;
    std::uint16_t column;
    CellKind kind;

    std::uint64_t Key() const { return CellRef{row, column}.Key(); }
};
static_assert(sizeof(SheetCell) == 16);

// Makes room for cells without setting them: a table sized at once is first written where it is
// filled (by the threads that fill it), not zeroed beforehand.
template <class T>
struct UnsetAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(at)) U;
        else
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

class WorksheetCells {
  public:
    // The cell at (row, column), or null when the sheet does not list it. Inline: the import
    // asks for a cell for every value it reads.
    const SheetCell* Find(std::uint32_t row, std::uint32_t column) const {
        if (rowStarts_.empty()) return Search(cells_.data(), cells_.data() + cells_.size(), row, column);
        if (row + 1 >= rowStarts_.size()) return nullptr;
        const SheetCell* first = cells_.data() + rowStarts_[row];
        const SheetCell* last = cells_.data() + rowStarts_[row + 1];
        if (first == last || column < first->column) return nullptr;
        // A row's cells mostly stand side by side, so a cell lies at most as far from the row's
        // first cell as its column from the first column: a few steps back from there find it.
        std::size_t at = column - first->column;
        if (at >= static_cast<std::size_t>(last - first)) at = static_cast<std::size_t>(last - first) - 1;
        for (int step = 0; step < 8; ++step, --at) {
            if (first[at].column == column) return first + at;
            if (first[at].column < column || at == 0) return nullptr;
        }
        return Search(first, first + at + 1, row, column);
    }

    // What a cell holds, its text a view into the arena.
    CellView View(const SheetCell& cell) const {
        if (cell.kind == CellKind::Text || cell.kind == CellKind::Error)
            return {cell.kind, 0.0, std::string_view(texts_.data() + cell.text.offset, cell.text.length)};
        return {cell.kind, cell.number, {}};
    }

    // The formula of a cell, or null when it has none.
    const CellFormula* Formula(const CellRef& ref) const;

    // The cells that the sheet lists (styled blanks included), each cell once.
    std::size_t Count() const { return cells_.size(); }

    // How many pieces the sheet's text was read in at once (1: in one pass). The cells are the
    // same either way; this says only how they were read.
    std::size_t Pieces() const { return pieces_; }

  private:
    friend class SheetTableWriter;

    // The cell by binary search of [first, last).
    static const SheetCell* Search(const SheetCell* first, const SheetCell* last, std::uint32_t row,
                                   std::uint32_t column);

    // By (row, column), ascending, one entry per cell (the last one written, when a producer
    // wrote a cell twice). Cells that a sheet lists without a value are kept as empty cells.
    std::vector<SheetCell, UnsetAllocator<SheetCell>> cells_;
    std::string texts_;
    std::unordered_map<std::uint64_t, CellFormula> formulas_;
    // Where each row's cells start in `cells_`, from row 0 to one past the last row, so that a
    // lookup searches one row only. Left empty for a sheet whose rows lie far apart (more rows
    // than four times its cells), which is searched whole.
    std::vector<std::uint32_t> rowStarts_;
    std::size_t pieces_ = 1;
};

// A sheet that lists more rows or cells than `limits` allows is an error too. The shared strings
// that the sheet's cells use are copied into the table's arena.
//
// A large sheet's text may be cut into pieces that threads of their own read at once (see
// `ZipLimits::sheetPieces`); they touch nothing but their piece and the read-only inputs, and
// are joined before this returns. The table, or the error and its message, is the same as a
// reading in one pass gives: anything unusual in any piece sends the sheet down that pass.
bool ReadWorksheet(ZipPackage& package, const std::string& partName,
                   const std::vector<std::string>& sharedStrings, const ZipLimits& limits,
                   WorksheetCells& cells, std::string& error);
