// The parser of the registry editor's text format.
#include "platform/win32/regparse.h"

#include <array>
#include <cstring>

#include "platform/win32/fileerror.h"
#include "platform/win32/plaintext.h"
#include "platform/win32/utf8.h"

namespace {

// Turns registry editor text into a RegKeyTree. ParseRegistryText splits the text into lines,
// joins continued hex lists and passes each resulting line to Parser, which remembers the current
// section and stores decoded values in it. The helpers report problems by throwing through Fail;
// ParseRegistryText catches the error, adds the line number and empties the tree, so a caller gets
// the whole file or nothing. Names and paths are lower-cased here by the same functions the
// registry lookups use, and both sides must keep to that one form.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kClassesUnderMachine = "hkey_local_machine\\software\\classes";
constexpr std::string_view kClassesRoot = "hkey_classes_root";

// A problem of the line being read; its place is added where the error leaves the parser.
[[noreturn]] void Fail(std::string what) {
    throw FileError{"", std::move(what), ""};
}

// `prefix` must be given in lower case, since only `s` is lowered before comparing.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && RegLowerAscii(s.substr(0, prefix.size())) == prefix;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at s[0] with \\ and \" escapes; returns it and removes it from s.
std::string TakeQuoted(std::string_view& s) {
    if (s.empty() || s.front() != '"') Fail("expected '\"'");
    std::string out;
    size_t i = 1;
    for (; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\') {
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
                Fail("a '\\' in a quoted text must be written '\\\\'");
            // Steps onto the escaped character, so that an escaped quote is appended below and
            // never tested by the loop as the closing one.
            ++i;
        }
        out += s[i];
    }
    if (i >= s.size()) Fail("unterminated quoted text");
    // i stands on the closing quote: for "a"=1 it is 2, three characters go and =1 is left for the
    // caller.
    s.remove_prefix(i + 1);
    return out;
}

// The NUL is part of the stored data and counts in its size: "ab" takes 3 bytes.
std::vector<uint8_t> TextData(std::string_view text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

std::vector<uint8_t> ParseHexBytes(std::string_view list) {
    std::vector<uint8_t> bytes;
    list = TrimBlanks(list);
    // An empty list is a valid value of no bytes; without this return the loop would refuse it as
    // an empty item.
    if (list.empty()) return bytes;
    size_t start = 0;
    while (true) {
        size_t comma = list.find(',', start);
        std::string_view item =
            TrimBlanks(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
        // Exactly two digits are required, so a doubled or trailing comma fails as an empty item.
        if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0)
            Fail("bad hex byte '" + std::string(item) + "'");
        // For example "1f" gives 1 * 16 + 15 = 31.
        bytes.push_back(static_cast<uint8_t>(HexDigit(item[0]) * 16 + HexDigit(item[1])));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return bytes;
}

// UTF-16LE bytes (as hex(2) and hex(7) hold them) to UTF-8.
std::string Utf8FromUtf16Bytes(const std::vector<uint8_t>& bytes) {
    // Also keeps the loop below, which reads bytes in pairs, inside the vector.
    if (bytes.size() % 2) Fail("UTF-16 text with an odd number of bytes");
    std::u16string text;
    for (size_t i = 0; i < bytes.size(); i += 2)
        text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return Utf16ToUtf8(text);
}

// hex(2) and hex(7) hold UTF-16LE texts; the 8-bit reader gets them as UTF-8.
RegValue HexValue(DWORD type, std::vector<uint8_t> bytes) {
    RegValue value{type, std::move(bytes)};
    if (type == 2 || type == 7) {
        std::string text = Utf8FromUtf16Bytes(value.data);
        value.data.assign(text.begin(), text.end());
        // Data written without a terminator gets one: hex(2):41,00 becomes 'A' and NUL, and an
        // empty list becomes a single NUL.
        if (value.data.empty() || value.data.back() != 0) value.data.push_back(0);
    }
    return value;
}

RegValue ParseData(std::string_view s) {
    s = TrimBlanks(s);
    if (!s.empty() && s.front() == '"') {
        std::string text = TakeQuoted(s);
        if (!TrimBlanks(s).empty()) Fail("text after the quoted value");
        return {1, TextData(text)};
    }
    if (StartsWithNoCase(s, "dword:")) {
        std::string_view digits = s.substr(6);
        // Eight hex digits are 32 bits, so the limit keeps v from overflowing.
        if (digits.empty() || digits.size() > 8) Fail("dword: needs 1 to 8 hex digits");
        uint32_t v = 0;
        for (char c : digits) {
            if (HexDigit(c) < 0) Fail("bad dword digit");
            v = v * 16 + static_cast<uint32_t>(HexDigit(c));
        }
        // Lowest byte first whatever the host's byte order: dword:00000102 is stored as 02 01 00
        // 00.
        return {4, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}};
    }
    if (StartsWithNoCase(s, "hex:")) return HexValue(3, ParseHexBytes(s.substr(4)));
    if (StartsWithNoCase(s, "hex(")) {
        size_t close = s.find("):");
        // The digits start at index 4, so close == 4 means there are none and close > 12 means
        // more than eight, which would overflow `type`. For "hex(2):" close is 5.
        if (close == std::string_view::npos || close == 4 || close > 12) Fail("bad hex(N): type");
        uint32_t type = 0;
        for (char c : s.substr(4, close - 4)) {
            if (HexDigit(c) < 0) Fail("bad hex(N): type");
            type = type * 16 + static_cast<uint32_t>(HexDigit(c));
        }
        return HexValue(type, ParseHexBytes(s.substr(close + 2)));
    }
    Fail("unknown value data '" + std::string(s.substr(0, 40)) + "'");
}

// Keeps the section between lines. Before the first section m_current is null and m_skipping
// false; a [key] line sets m_current, and a [-key] line leaves it null with m_skipping true. The
// tree must outlive the parser.
class Parser {
  public:
    explicit Parser(RegKeyTree* keys) : m_keys(keys) {}

    void Line(std::string_view line) {
        line = TrimBlanks(line);
        if (line.empty() || line.front() == ';') return;
        if (line.front() == '[') return Section(line);
        if (!m_current && !m_skipping) Fail("a value before the first [key]");
        Value(line);
    }

  private:
    void Section(std::string_view line) {
        if (line.back() != ']') Fail("a [key] line must end with ']'");
        std::string_view path = line.substr(1, line.size() - 2);
        bool remove = !path.empty() && path.front() == '-';
        if (remove) path.remove_prefix(1);
        std::optional<std::string> canonical = RegCanonicalPath(path);
        if (!canonical) Fail("bad key path '" + std::string(path) + "'");
        // Dropped before a removal, so values that follow a [-key] line cannot land in the section
        // before it.
        m_current = nullptr;
        m_skipping = remove;
        if (remove) return m_keys->Remove(*canonical);
        if (canonical->compare(0, kClassesRoot.size(), kClassesRoot) == 0)
            m_keys->Add("hkey_local_machine\\software");  // the classes are also under HKLM\SOFTWARE\Classes
        m_current = &m_keys->Add(*canonical);
    }

    void Value(std::string_view line) {
        std::string name;
        // '@' leaves the name empty, which is the map key of the default value.
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else {
            name = TakeQuoted(line);
        }
        line = TrimBlanks(line);
        if (line.empty() || line.front() != '=') Fail("expected '=' after the value name");
        line.remove_prefix(1);
        // A bare - deletes the value. A quoted "-" still has its quotes here, so it goes on to
        // ParseData as text.
        if (TrimBlanks(line) == "-") {
            if (m_current) m_current->values.erase(RegLowerAscii(name));
            return;
        }
        // Parsed even when the section is skipped, so a malformed value below a [-key] line still
        // fails the file.
        RegValue value = ParseData(line);
        // A repeated name replaces the earlier value, type included.
        if (m_current) m_current->values[RegLowerAscii(name)] = std::move(value);
    }

    RegKeyTree* m_keys;
    RegKeyData* m_current = nullptr;
    bool m_skipping = false;  // inside a [-key] section: its values are ignored
};

}  // namespace

RegKeyTree::RegKeyTree() {
    // Node 0 must exist from the start, as Lookup and Add begin their walk there.
    m_nodes.emplace_back();
}

size_t RegKeyTree::Lookup(std::string_view path) const {
    size_t node = 0;
    // After the last component start becomes path.size() + 1, which ends the loop: for "a\b" it
    // runs 0, 2, 4. An empty path is looked up as one empty component.
    for (size_t start = 0; start <= path.size();) {
        size_t cut = path.find('\\', start);
        if (cut == std::string_view::npos) cut = path.size();
        const auto& children = m_nodes[node].children;
        auto child = children.find(std::string(path.substr(start, cut - start)));
        if (child == children.end()) return std::string_view::npos;
        node = child->second;
        start = cut + 1;
    }
    return node;
}

const RegKeyData* RegKeyTree::Find(std::string_view path) const {
    size_t node = Lookup(path);
    return node == std::string_view::npos ? nullptr : &m_nodes[node].data;
}

RegKeyData& RegKeyTree::Add(std::string_view path) {
    size_t node = 0;
    for (size_t start = 0; start <= path.size();) {
        size_t cut = path.find('\\', start);
        if (cut == std::string_view::npos) cut = path.size();
        // m_nodes.size() is the index the next emplace_back will fill. When the child already
        // exists, try_emplace leaves its index unchanged and no node is added.
        auto [child, made] =
            m_nodes[node].children.try_emplace(std::string(path.substr(start, cut - start)), m_nodes.size());
        // Growing the deque at its end does not move existing nodes, so `child`, which points into
        // one node's map, can still be read on the next line.
        if (made) m_nodes.emplace_back();
        node = child->second;
        start = cut + 1;
    }
    return m_nodes[node].data;
}

void RegKeyTree::Remove(std::string_view path) {
    size_t cut = path.rfind('\\');
    // A path without '\' is a root, whose parent is node 0.
    size_t parent = cut == std::string_view::npos ? 0 : Lookup(path.substr(0, cut));
    if (parent == std::string_view::npos) return;
    auto& siblings = m_nodes[parent].children;
    auto found = siblings.find(std::string(cut == std::string_view::npos ? path : path.substr(cut + 1)));
    if (found == siblings.end()) return;
    // Without recursion, so that a deep tree cannot exhaust the stack. The emptied nodes stay
    // in place; a file can only make as many as it has name components.
    std::vector<size_t> pending{found->second};
    // The index was copied into `pending` first, because erasing invalidates `found`.
    siblings.erase(found);
    while (!pending.empty()) {
        Node& node = m_nodes[pending.back()];
        pending.pop_back();
        for (const auto& [name, child] : node.children) pending.push_back(child);
        // Emptied only after its children are queued, since this drops the child map along with
        // the values.
        node = Node{};
    }
}

void RegKeyTree::Clear() {
    // Every reference and pointer to a key ends here, and node 0 has to be made again.
    m_nodes.clear();
    m_nodes.emplace_back();
}

// Changes only A to Z, whatever the locale, so the bytes of a multi-byte UTF-8 character pass
// through and non-ASCII letters keep their case.
std::string RegLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<std::string> RegCanonicalPath(std::string_view fullPath) {
    static constexpr std::array<std::string_view, 5> kRoots = {
        "hkey_local_machine", "hkey_classes_root", "hkey_current_user", "hkey_users", "hkey_current_config"};
    std::string path = RegLowerAscii(fullPath);
    if (path.empty() || path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos)
        return std::nullopt;
    // `root` is a view into `path`, so it must be used before `path` is replaced below.
    std::string_view root = std::string_view(path).substr(0, path.find('\\'));
    bool known = false;
    for (std::string_view r : kRoots) known = known || r == root;
    if (!known) return std::nullopt;
    // The character after the prefix is checked so that only whole components match:
    // ...\software\classes\.txt becomes hkey_classes_root\.txt, while ...\software\classesx stays
    // as it is.
    if (path.compare(0, kClassesUnderMachine.size(), kClassesUnderMachine) == 0 &&
        (path.size() == kClassesUnderMachine.size() || path[kClassesUnderMachine.size()] == '\\'))
        path = std::string(kClassesRoot) + path.substr(kClassesUnderMachine.size());
    return path;
}

bool ParseRegistryText(std::string_view text, RegKeyTree* keys, std::string* error) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Parser parser(keys);
    size_t lineNo = 0;
    size_t pos = 0;
    std::string logical;  // a hex list continued over lines ending in '\'
    size_t logicalStart = 0;
    try {
        // With <= an empty text still yields one line and so fails the header check; pos =
        // text.size() + 1 marks the end.
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            std::string_view line = text.substr(pos, end == std::string_view::npos ? end : end - pos);
            pos = end == std::string_view::npos ? text.size() + 1 : end + 1;
            ++lineNo;
            if (lineNo == 1) {
                if (TrimBlanks(line) != kHeader)
                    Fail("the first line must be \"" + std::string(kHeader) + "\"");
                continue;
            }
            std::string_view trimmed = TrimBlanks(line);
            bool continues = !trimmed.empty() && trimmed.back() == '\\';
            if (continues) trimmed.remove_suffix(1);
            // Once a list is open, the next line is joined to it whatever it holds: "hex:01,\"
            // followed by "  02" gives "hex:01,02".
            if (!logical.empty()) {
                logical.append(trimmed);
                if (continues) continue;
                // `logical` is cleared only after Line returns, so an error thrown here is
                // reported at logicalStart, where the list began.
                parser.Line(logical);
                logical.clear();
                continue;
            }
            // Only hex data continues over lines; another line that ends in '\' goes to the parser
            // whole.
            if (continues && trimmed.find("=hex") != std::string_view::npos) {
                logicalStart = lineNo;
                logical.assign(trimmed);
                continue;
            }
            parser.Line(line);
        }
        if (!logical.empty()) Fail("a continued hex list never ends");
    } catch (const FileError& e) {
        *error = FileError{"line " + std::to_string(logical.empty() ? lineNo : logicalStart), e.what, ""}
                     .Message();
        // Sections read before the error are dropped too.
        keys->Clear();
        return false;
    }
    return true;
}
