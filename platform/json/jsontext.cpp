// The JSON reader of every loader: a scan for what the library would take badly, the library's
// parse, and its failures turned into a place and our own message.
#include "platform/json/jsontext.h"

#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/json/jsonsyntax.h"

namespace {

// Finds the first bracket that opens level kMaxJsonNesting + 1, or the first "\u0000" escape
// inside a text. Brackets inside texts do not count.
std::optional<JsonTextProblem> ScanText(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                if (text.substr(i + 1, 5) == "u0000")
                    return JsonTextProblem{
                        JsonLineAndColumn(text, i),
                        "a text holds the character U+0000 (\\u0000), which no name or text "
                        "may hold"};
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonNesting)
                return JsonTextProblem{
                    JsonLineAndColumn(text, i),
                    "values are nested more than " + std::to_string(kMaxJsonNesting) + " levels deep"};
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

// A pass that builds nothing and only records where the parse stops, for failures that the
// library reports without a place (a number out of range).
class Locator : public nlohmann::json_sax<nlohmann::json> {
  public:
    size_t offset = 0;
    std::string token;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception&) override {
        token = lastToken;
        offset = position >= lastToken.size() ? position - lastToken.size() : 0;  // the token's start
        return false;
    }
};

// In a text the parse took: the second time a key is written in one object, which the library
// would take silently with its last value (an earlier member, a whole list of items, would be
// lost without a word). Keys compare as texts, after their escapes.
std::optional<JsonTextProblem> FindKeyWrittenTwice(std::string_view text) {
    struct Open {
        bool object;
        bool expectKey;
        std::unordered_set<std::string_view> keys;
    };
    std::vector<Open> open;
    std::deque<std::string> unescaped;  // keys written with escapes, as texts
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const size_t start = i;
            bool escaped = false;
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') escaped = true, ++i;
            if (open.empty() || !open.back().object || !open.back().expectKey) continue;
            open.back().expectKey = false;
            std::string_view key = text.substr(start + 1, i - start - 1);
            if (escaped)
                key = unescaped.emplace_back(
                    nlohmann::json::parse(text.substr(start, i - start + 1)).get<std::string>());
            if (!open.back().keys.insert(key).second)
                return JsonTextProblem{
                    JsonLineAndColumn(text, start),
                    "the key \"" + JsonShownPiece(key, false) + "\" is written twice in one object"};
        } else if (c == '{' || c == '[') {
            open.push_back({c == '{', c == '{', {}});
        } else if ((c == '}' || c == ']') && !open.empty()) {
            open.pop_back();
        } else if (c == ',' && !open.empty() && open.back().object) {
            open.back().expectKey = true;
        }
    }
    return std::nullopt;
}

template <class Json>
bool Parse(std::string_view text, Json& doc, JsonTextProblem& problem) {
    if (std::optional<JsonTextProblem> found = ScanText(text)) {
        problem = std::move(*found);
        return false;
    }
    try {
        doc = Json::parse(text.begin(), text.end());
        if (std::optional<JsonTextProblem> twice = FindKeyWrittenTwice(text)) {
            problem = std::move(*twice);
            return false;
        }
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte counts from 1 and points just past the offending character.
        const size_t stop = e.byte > 0 ? e.byte - 1 : 0;
        problem = {JsonLineAndColumn(text, stop), JsonSyntaxProblem(text, stop)};
    } catch (const nlohmann::json::out_of_range&) {
        Locator locator;
        nlohmann::json::sax_parse(text.begin(), text.end(), &locator);
        problem = {JsonLineAndColumn(text, locator.offset), "the number " +
                                                                JsonShownPiece(locator.token, false) +
                                                                " is too large for a floating-point number"};
    } catch (const nlohmann::json::exception&) {
        problem = {"line 1, column 1", "the text cannot be read as JSON"};
    }
    return false;
}

}  // namespace

bool ParseJsonText(std::string_view text, nlohmann::json& doc, JsonTextProblem& problem) {
    return Parse(text, doc, problem);
}
bool ParseJsonText(std::string_view text, nlohmann::ordered_json& doc, JsonTextProblem& problem) {
    return Parse(text, doc, problem);
}

std::string JsonLineAndColumn(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n')
            ++line, column = 1;
        else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;  // count characters, not bytes
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

bool JsonIntegerIn(const nlohmann::ordered_json& v, int64_t min, int64_t max, int64_t* out) {
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (max < 0 || u > static_cast<uint64_t>(max) || static_cast<int64_t>(u) < min) return false;
        *out = static_cast<int64_t>(u);
        return true;
    }
    if (!v.is_number_integer()) return false;
    int64_t i = v.get<int64_t>();
    if (i < min || i > max) return false;
    *out = i;
    return true;
}
