// WrongKindHint: a file's kind by its magic bytes, against the command it was given to.
#include "filekind.h"

#include <fstream>

namespace {
enum class Kind { Other, Zip, OldWorkbook, Json };

Kind KindOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    const std::string bytes(head, static_cast<size_t>(in.gcount()));
    if (bytes.rfind("PK\x03\x04", 0) == 0) return Kind::Zip;
    // The compound-document signature of the binary workbook format (.xls).
    if (bytes == std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return Kind::OldWorkbook;
    size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && bytes[first] == '{') return Kind::Json;
    return Kind::Other;
}

// The name as a shell word, for a command the user can copy.
std::string Word(const std::string& name) {
    if (!name.empty() &&
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./-+") ==
            std::string::npos)
        return name;
    std::string quoted = "'";
    for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
}  // namespace

std::string WrongKindHint(const std::string& path, const std::string& shown, const std::string& command) {
    Kind kind = KindOf(path);
    if (command == "workbook") {
        if (kind == Kind::OldWorkbook)
            return " (" + shown + " is a binary workbook of the older format, .xls: save it as .xlsx)";
        if (kind == Kind::Json)
            return " (" + shown + " looks like a case file: corvelimport case " + Word(shown) + ")";
        return "";
    }
    if (kind == Kind::Zip || kind == Kind::OldWorkbook)
        return " (" + shown + " looks like a workbook: corvelimport workbook " + Word(shown) + ")";
    return "";
}
