// Text handling shared by the stream readers: names bounded like every name buffer of the walk,
// and BSTR out-parameters that are freed exactly once.
#pragma once

#include <string>
#include <string_view>

#include "platform/automation/oleauto.h"
#include "platform/win32/utf8.h"

namespace corvel_streams {

// A name as the wrapper keeps it: at most 255 bytes, cut at a character boundary, so that the
// name the walk hands out (through a 256-byte buffer) is the key the stream was stored under.
inline std::string BoundedName(std::string_view name) {
    return std::string(name.substr(0, Utf8CutLength(name, kMaxNameBytes)));
}

// The name of an object generated for `base`: `base` followed by `suffix`, within 255 bytes.
// When the two do not fit, `base` is cut (at a character boundary) so that the suffix stays
// whole: a cut suffix could make the name equal to `base` or to a sibling's name.
inline std::string GeneratedName(std::string_view base, std::string_view suffix) {
    if (suffix.size() >= kMaxNameBytes) return BoundedName(suffix);
    return std::string(base.substr(0, Utf8CutLength(base, kMaxNameBytes - suffix.size()))) +
           std::string(suffix);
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
