// CTString: the framework's reference-counted UTF-8 text and its name-building helpers.
#include "platform/framework/ctstring.h"

#include <cstring>

#include "platform/framework/blockpool.h"
#include "platform/framework/livecount.h"

// Keeps the text in a std::string and counts objects as they come and go: each constructor reports
// to LiveObjects and the destructor reports back, while assignment changes only the text. A null
// pointer given to a constructor, an assignment or a comparison reads as empty text. Storage for
// the objects goes through PooledObjects in the class's own new and delete.
CTString::CTString() {
    LiveObjects<CTString>::Made();
}
CTString::CTString(const char* text) : m_text(text ? text : "") {
    LiveObjects<CTString>::Made();
}
CTString::CTString(std::string_view text) : m_text(text) {
    LiveObjects<CTString>::Made();
}
CTString::CTString(const CTString& other) : Createable(other), m_text(other.m_text) {
    LiveObjects<CTString>::Made();
}
CTString& CTString::operator=(const CTString& other) {
    m_text = other.m_text;
    return *this;
}
CTString& CTString::operator=(const char* text) {
    m_text = text ? text : "";
    return *this;
}
CTString::~CTString() {
    LiveObjects<CTString>::Gone();
}

long CTString::LiveCount() {
    return LiveObjects<CTString>::Now();
}

int CTString::StrCmp2(const char* other) const {
    return std::strcmp(m_text.c_str(), other ? other : "");
}

// A start equal to the length is allowed and can match only an empty sub. The position counts from
// the beginning of the text, not from start, and is left untouched when the result is false.
bool CTString::ContainsSubString(const char* sub, long* position, long start) const {
    if (!sub || start < 0 || static_cast<size_t>(start) > m_text.size()) return false;
    size_t at = m_text.find(sub, static_cast<size_t>(start));
    if (at == std::string::npos) return false;
    if (position) *position = static_cast<long>(at);
    return true;
}

bool CTString::TerminateAfterSubString(const char* sub) {
    // An empty sub would be found at byte 0 and cut the whole text away, so it is refused.
    if (!sub || !*sub) return false;
    size_t at = m_text.find(sub);
    if (at == std::string::npos) return false;
    // For "W$E1In" and "$" the match is at 1, so 1 + 1 = 2 bytes stay.
    m_text.resize(at + std::strlen(sub));
    return true;
}

int CTString::ReplaceSubString(const char* from, const char* to) {
    // An empty from would match without moving pos forward, and the loop would never end.
    if (!from || !*from) return 0;
    std::string_view f(from), t(to ? to : "");
    std::string out;
    int count = 0;
    size_t pos = 0;
    // The search goes on behind each match in the unchanged text, so inserted text is not searched
    // again: "aa" to "a" turns "aaaa" into "aa" and returns 2. Because m_text changes only after
    // the loop, from and to may point into it.
    for (size_t at; (at = m_text.find(f, pos)) != std::string::npos; pos = at + f.size(), ++count) {
        out.append(m_text, pos, at - pos);
        out.append(t);
    }
    if (count == 0) return 0;
    out.append(m_text, pos, std::string::npos);
    m_text = std::move(out);
    return count;
}

CTString& CTString::operator+=(int number) {
    m_text += std::to_string(number);
    return *this;
}
CTString& CTString::operator+=(const char* text) {
    if (text) m_text += text;
    return *this;
}

bool operator==(const CTString& a, const char* b) {
    return a.StrCmp2(b) == 0;
}

void* CTString::operator new(size_t size) {
    return PooledObjects<CTString>::Allocate(size);
}

void CTString::operator delete(void* p, size_t size) {
    PooledObjects<CTString>::Free(p, size);
}
