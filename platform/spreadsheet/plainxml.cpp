// PlainXml: a strict pull scanner of plain XML that declines whatever is not plain.
#include "platform/spreadsheet/plainxml.h"

#include <array>
#include <cstring>
#include <utility>

using namespace plaintag;

namespace {

// Folds only A-Z, so other bytes must match exactly. It serves the declaration's encoding value:
// "utf-8" passes, "utf8" does not.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// A constructor cannot answer an event, so a refusal here sets at_ to npos and the first Next()
// answers Declined.
PlainXml::PlainXml(std::string_view xml, std::span<const std::string_view> open, bool beginsPart,
                   bool endsPart)
    : xml_(xml), pieceOpen_(open), endsPart_(endsPart) {
    // What the full parser reads in its own way is declined at once: a NUL (the end of its text),
    // a carriage return (a line end it rewrites), a character reference. (A piece begins with
    // "<", so no "&#" lies across two pieces.)
    if (open.size() > static_cast<std::size_t>(kMaxPlainDepth) || std::memchr(xml.data(), '\0', xml.size()) ||
        std::memchr(xml.data(), '\r', xml.size()) || xml.find("&#") != std::string_view::npos) {
        Decline();
        return;
    }
    // A later piece starts with its outer names already on the stack, so end tags match and
    // Depth() counts as in the whole part. With started_ set, a start tag met at depth 0 counts as
    // a second root.
    if (!beginsPart) {
        for (std::string_view name : open) open_[depth_++] = name;
        started_ = true;
        return;
    }
    // An optional declaration of the version, UTF-8 and standalone, then the root.
    constexpr std::string_view kDeclaration = "<?xml";
    if (xml.substr(0, kDeclaration.size()) != kDeclaration) return;
    std::size_t end = xml.find("?>");
    if (end == std::string_view::npos) {
        Decline();
        return;
    }
    // The declaration's pseudo-attributes, read as a tag's: "?" stands where ">" would.
    std::string declaration(xml.substr(kDeclaration.size(), end - kDeclaration.size()));
    // ReadPlainAttributes needs a closing ">" to succeed. The views in `pseudo` point into this
    // local copy, so none of them may be kept in a member.
    declaration.push_back('>');
    const char* p = declaration.data();
    PlainTag pseudo;
    // The blank test also turns away a longer target such as "xml-stylesheet", whose first five
    // bytes match kDeclaration as well.
    if (declaration.size() < 2 || !Is(declaration[0], kBlank) ||
        !ReadPlainAttributes(p, declaration.data() + declaration.size(), pseudo)) {
        Decline();
        return;
    }
    for (int i = 0; i < pseudo.attributeCount; ++i) {
        const std::string_view name = pseudo.attributeNames[i], value = pseudo.attributeValues[i];
        if ((name == "encoding" && !EqualsNoCase(value, "UTF-8")) ||
            (name != "version" && name != "encoding" && name != "standalone")) {
            Decline();
            return;
        }
    }
    at_ = end + 2;
}

// Depth alone is not enough: another child of the root may stand open at the same depth as the
// expected one, so the names are compared too, outermost first.
bool PlainXml::AtPieceEnd() const {
    if (static_cast<std::size_t>(depth_) != pieceOpen_.size()) return false;
    for (int i = 0; i < depth_; ++i)
        if (open_[i] != pieceOpen_[static_cast<std::size_t>(i)]) return false;
    return true;
}

// Reads with a local position, so at_ moves only once the tag is accepted.
PlainXml::Event PlainXml::ReadStartTag() {
    std::size_t at = at_;
    if (!ReadPlainStartTag(xml_, at, tag_)) return Decline();
    if (depth_ == 0 && started_) return Decline();  // a second root
    // Keeps the push below inside open_: at depth 63 the name goes into the last slot, 63, and at
    // depth 64 the tag is declined. Self-closing elements need a slot too.
    if (depth_ >= kMaxPlainDepth) return Decline();
    name_ = tag_.name;
    started_ = true;
    open_[depth_++] = name_;
    pendingEnd_ = tag_.selfClosing;
    at_ = at;
    return Event::Start;
}

// After an End, Depth() is that of the closed element's parent and Name() is the closed element.
// tag_ is untouched, so LocalName() and Attribute() still answer for the latest start tag.
PlainXml::Event PlainXml::ReadEndTag() {
    // Only the open element may close: its name, then blanks and ">".
    if (depth_ == 0) return Decline();
    const std::string_view open = open_[depth_ - 1];
    std::size_t at = at_;
    if (!ReadPlainEndTag(xml_, at, open)) return Decline();
    name_ = open;
    --depth_;
    at_ = at;
    return Event::End;
}

PlainXml::Event PlainXml::Next() {
    for (;;) {
        if (at_ == std::string_view::npos) return Event::Declined;
        // Comes before the end-of-text test: a self-closing root that ends the text must give its
        // End and bring depth_ to 0 before Done can be answered.
        if (pendingEnd_) {
            pendingEnd_ = false;
            name_ = open_[--depth_];
            return Event::End;
        }
        if (at_ >= xml_.size()) {
            if (!endsPart_) return AtPieceEnd() ? Event::Done : Decline();
            return depth_ == 0 && started_ ? Event::Done : Decline();
        }
        // "<!" and "<?" also go to ReadStartTag, which declines them because no name follows the
        // "<".
        if (xml_[at_] == '<') {
            if (at_ + 1 < xml_.size() && xml_[at_ + 1] == '/') return ReadEndTag();
            return ReadStartTag();
        }
        const void* found = std::memchr(xml_.data() + at_, '<', xml_.size() - at_);
        const std::size_t end = found ? static_cast<const char*>(found) - xml_.data() : xml_.size();
        text_ = xml_.substr(at_, end - at_);
        at_ = end;
        // Inside the root, runs of blanks are reported as Text too, so callers must expect them
        // between elements.
        if (depth_ > 0) return Event::Text;
        // Outside the root only blanks may stand.
        for (char c : text_)
            if (!Is(c, kBlank)) return Decline();
    }
}

// A text run reaches to the next "<", so at most one Text event can come before the End; a child
// element shows up as a Start and gives false. When `text` views `scratch`, it holds only until
// `scratch` is next changed.
bool PlainXml::LeafText(std::string& scratch, std::string_view& text) {
    text = std::string_view("", 0);
    if (SelfClosing()) return Next() == Event::End;
    Event event = Next();
    if (event == Event::Text) {
        const std::string_view raw = RawText();
        if (raw.find('&') == std::string_view::npos) {
            text = raw;
        } else {
            scratch.clear();
            if (!AppendPlainText(raw, scratch)) return false;
            text = scratch;
        }
        event = Next();
    }
    return event == Event::End;
}

// One pass that never rescans its output: "&amp;lt;" becomes "&lt;", not "<". On false, `out`
// keeps what was appended before the unknown reference.
bool AppendPlainText(std::string_view raw, std::string& out) {
    for (std::size_t at = 0; at < raw.size();) {
        const void* found = std::memchr(raw.data() + at, '&', raw.size() - at);
        const std::size_t amp = found ? static_cast<const char*>(found) - raw.data() : raw.size();
        out.append(raw.data() + at, amp - at);
        if (amp == raw.size()) break;
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
        bool known = false;
        // substr stops at the end of `raw`, so a cut-off reference such as "&am" simply matches no
        // entity.
        for (const auto& [entity, c] : kEntities)
            if (raw.substr(amp, entity.size()) == entity) {
                out.push_back(c);
                at = amp + entity.size();
                known = true;
                break;
            }
        if (!known) return false;
    }
    return true;
}
