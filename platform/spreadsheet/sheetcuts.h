// Where the text of a large worksheet is cut so that its pieces can be scanned at once.
//
// The cuts lie just before start tags named as the first row of the sheet's first <sheetData>
// is, found by their bytes alone, so a cut is a guess: the scanner of each piece (plainxml.h)
// checks that the piece before a cut ends with exactly the root and that <sheetData> open, and
// a cut that lies anywhere else (inside a row, in a comment, after the rows) makes that piece
// decline. Nothing here is trusted without that check.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct SheetCuts {
    // The root element and the <sheetData> that hold the rows, as the part writes them; they
    // view the part's text.
    std::string_view open[2];
    // Where each piece begins, ascending; the first piece begins the part at 0, the last ends it.
    std::vector<std::size_t> starts;
};

// Cuts `xml` into at most `pieces` pieces of about the same size. False when it offers no cut:
// the part is not plain up to its first row, its first row does not start within `headBytes`,
// its <sheetData> holds no row, or no row starts after the first piece.
bool CutSheet(std::string_view xml, std::size_t headBytes, std::size_t pieces, SheetCuts& cuts);
