// PlainXml: a strict pull scanner of plain XML, for reading a large part without building a tree.
//
// It takes only the plain form that spreadsheet producers write: an optional UTF-8 declaration,
// elements with quoted attributes (plaintag.h), text with the five named entities, nothing before or after
// the root but blanks. Anything else (a byte-order mark, another encoding, a comment, CDATA, a
// processing instruction, a document type, a character reference, a carriage return, a NUL, a
// name outside [A-Za-z0-9_:.-], a tag it cannot close, an element nested deeper than
// kMaxPlainDepth, a mismatched end tag) makes it answer `Declined`: the caller then reads the
// part with the full parser (xmlpart.h), which accepts more and says where and why a part is
// refused. Whatever PlainXml accepts, that parser accepts too and reads the same way.
//
// A large part may be read in pieces, cut just before start tags whose parents are the same
// open elements: each piece is scanned on its own, by the same rules, as the whole part would be
// over the same bytes, provided the part is open just so where each piece begins.
//
// It never allocates and never reads outside the text it was given; views it answers point into
// that text, which must outlive them.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/spreadsheet/plaintag.h"

inline constexpr int kMaxPlainDepth = 64;

class PlainXml {
  public:
    enum class Event { Start, End, Text, Done, Declined };

    explicit PlainXml(std::string_view xml) : PlainXml(xml, {}, true, true) {}

    // One piece of a part cut where the elements named `open` (outermost first, prefixes
    // included) stand open. The piece that begins the part reads its declaration and opens them
    // itself; a later one starts inside them. The piece that ends the part is Done as the whole
    // part is; an earlier one is Done where its text ends with exactly those elements open, and
    // declines anywhere else. `open` must outlive the scanner.
    PlainXml(std::string_view piece, std::span<const std::string_view> open, bool beginsPart, bool endsPart);

    // The next event. After Start, Name() and Attribute() describe the element and SelfClosing()
    // says whether an End follows at once; after Text, RawText() is the text up to the next tag.
    Event Next();

    std::string_view Name() const { return name_; }
    // The name without its namespace prefix.
    std::string_view LocalName() const { return tag_.localName; }
    bool SelfClosing() const { return tag_.selfClosing; }
    // The elements open around the current event (the root is at depth 1).
    int Depth() const { return depth_; }
    // The raw value of the start tag's attribute `name` (matched whole, prefix included). False
    // when the tag has none; `value` is then empty.
    bool Attribute(std::string_view name, std::string_view& value) const {
        return tag_.Attribute(name, value);
    }
    // The text as it stands in the file, entities not yet replaced.
    std::string_view RawText() const { return text_; }

    // After the Start of an element that should hold only text: that text with its entities
    // replaced, read up to and with the element's End. False when it holds an element or an
    // unknown entity (the caller then declines the part). `text` views the part's own bytes, or
    // `scratch` when entities had to be replaced.
    bool LeafText(std::string& scratch, std::string_view& text);

    // For a reader that takes over an element's content: after a Start that is not
    // self-closing, the text from just past its start tag to the end of the part.
    std::string_view Rest() const { return xml_.substr(at_); }
    // That reader hands back: the first `bytes` of Rest() held the element's content and its
    // end tag, which it read by the same rules. The next event follows them; the element's End
    // is not reported.
    void SkipElement(std::size_t bytes) {
        at_ += bytes;
        --depth_;
    }

  private:
    Event Decline() {
        at_ = std::string_view::npos;
        return Event::Declined;
    }
    Event ReadStartTag();
    Event ReadEndTag();
    // Whether the elements open are those a piece that ends before the part does must end in.
    bool AtPieceEnd() const;

    std::string_view xml_;
    std::span<const std::string_view> pieceOpen_;
    bool endsPart_ = true;
    std::size_t at_ = 0;
    bool started_ = false;     // the root element was seen
    bool pendingEnd_ = false;  // a self-closing tag owes its End
    int depth_ = 0;
    std::string_view name_, text_;
    PlainTag tag_;
    // The names of the open elements, for matching end tags.
    std::string_view open_[kMaxPlainDepth];
};

// Appends the text with its five named entities replaced; false when it holds any other
// reference (or a lone "&"), which the caller declines.
bool AppendPlainText(std::string_view raw, std::string& out);
