// The cuts of a large worksheet's text before the start tags of its rows.
#include "platform/spreadsheet/sheetcuts.h"

#include <algorithm>
#include <string>

#include "platform/spreadsheet/plainxml.h"

bool CutSheet(std::string_view xml, std::size_t headBytes, std::size_t pieces, SheetCuts& cuts) {
    cuts.starts.assign(1, 0);
    // The part read as its scanner reads it up to the first row of the first <sheetData>: the
    // names of the elements open there and of the row, and where the rows begin. Only the head
    // of the part is given to the scanner, which checks the bytes it is given before it begins.
    const std::string_view head = xml.substr(0, headBytes);
    PlainXml scanner(head, {}, true, head.size() == xml.size());
    std::size_t rowsBegin = 0;
    std::string_view rowName;
    while (rowName.empty()) {
        const PlainXml::Event event = scanner.Next();
        if (event == PlainXml::Event::Declined || event == PlainXml::Event::Done) return false;
        if (event == PlainXml::Event::End && rowsBegin != 0 && scanner.Depth() < 2) return false;
        if (event != PlainXml::Event::Start) continue;
        const int depth = scanner.Depth();
        if (depth == 1) {
            cuts.open[0] = scanner.Name();
        } else if (depth == 2 && rowsBegin == 0 && scanner.LocalName() == "sheetData") {
            if (scanner.SelfClosing()) return false;
            cuts.open[1] = scanner.Name();
            rowsBegin = head.size() - scanner.Rest().size();
        } else if (depth == 3 && rowsBegin != 0) {
            if (scanner.LocalName() != "row") return false;
            rowName = scanner.Name();
        }
    }
    // Each cut at the first row start tag at or after its share of the rest of the part.
    const std::string tag = "<" + std::string(rowName);
    const std::size_t rest = xml.size() - rowsBegin;
    for (std::size_t piece = 1; piece < pieces; ++piece) {
        std::size_t at = std::max(rowsBegin + rest / pieces * piece, cuts.starts.back() + 1);
        for (;; ++at) {
            at = xml.find(tag, at);
            if (at == std::string_view::npos || at + tag.size() >= xml.size()) return cuts.starts.size() > 1;
            const char next = xml[at + tag.size()];
            if (next == ' ' || next == '\t' || next == '\n' || next == '>' || next == '/') break;
        }
        cuts.starts.push_back(at);
    }
    return cuts.starts.size() > 1;
}
