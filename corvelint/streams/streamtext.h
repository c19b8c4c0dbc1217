// Text handling shared by the stream readers: names bounded like every name buffer of the walk,
// and BSTR out-parameters that are freed exactly once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/automation/oleauto.h"
#include "platform/win32/utf8.h"

namespace corvel_streams {

// The mark that a cut name carries in place of what was cut: "~" and eight hex digits of a hash
// of the whole text. Names the walk builds ("Condenser@<column>", "<unit>_Feed_Mixer") can pass
// 255 bytes; cut plainly, two of them that share their first 240 bytes would become one name and
// the two objects would merge.
inline constexpr size_t kCutMarkBytes = 9;

inline std::string CutMark(std::string_view whole) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : whole) hash = (hash ^ c) * 16777619u;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string mark = "~";
    for (int shift = 28; shift >= 0; shift -= 4) mark.push_back(kHex[(hash >> shift) & 0xF]);
    return mark;
}

// A name as the component delivered it, as the wrapper keeps it: at most 255 bytes, cut at a
// character boundary, so that the name the walk hands out (through a 256-byte buffer) is the key
// the stream was stored under.
inline std::string BoundedName(std::string_view name) {
    return std::string(name.substr(0, Utf8CutLength(name, kMaxNameBytes)));
}

// A name the walk builds from others ("Condenser@<column>", "FeederBlock_<feed>"): at most 255
// bytes; a longer one is cut at a character boundary and ends in the mark of its whole text.
inline std::string MarkedName(std::string_view name) {
    if (name.size() <= kMaxNameBytes) return std::string(name);
    return std::string(name.substr(0, Utf8CutLength(name, kMaxNameBytes - kCutMarkBytes))) + CutMark(name);
}

// The name of an object generated for `base`: `base` followed by `suffix`, within 255 bytes.
// When the two do not fit, `base` is cut (at a character boundary) and marked, so that the suffix
// stays whole (a cut suffix could make the name equal to `base` or to a sibling's name) and two
// long bases stay apart.
inline std::string GeneratedName(std::string_view base, std::string_view suffix) {
    if (suffix.size() + kCutMarkBytes >= kMaxNameBytes)
        return MarkedName(std::string(base) + std::string(suffix));
    if (base.size() + suffix.size() <= kMaxNameBytes) return std::string(base) + std::string(suffix);
    return std::string(base.substr(0, Utf8CutLength(base, kMaxNameBytes - kCutMarkBytes - suffix.size()))) +
           CutMark(base) + std::string(suffix);
}

// A BSTR out-parameter: starts empty, is passed by reference (the component replaces its
// content) and is freed once when it goes out of scope, also when a call throws.
class BstrOut {
  public:
    BstrOut() = default;
    BstrOut(const BstrOut&) = delete;
    BstrOut& operator=(const BstrOut&) = delete;
    ~BstrOut() { SysFreeString(m_bstr); }
    BSTR* Ref() { return &m_bstr; }
    std::string Text() const { return Utf8FromBstr(m_bstr); }
    bool IsNull() const { return m_bstr == nullptr; }

  private:
    BSTR m_bstr = nullptr;
};

}  // namespace corvel_streams
