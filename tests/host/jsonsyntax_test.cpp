// The message of a JSON syntax error: the place where the parse stopped, what the grammar wanted
// there and what the text holds instead, or what is wrong inside the text, number or word found.
#include "platform/json/jsonsyntax.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "platform/json/jsontext.h"

namespace {

// "line L, column C: what", or "" when the text is taken.
std::string Refusal(const std::string& text) {
    // The parsed document is thrown away, as these tests look only at the refusal. An accepted
    // text gives "", so a table row whose text is wrongly taken fails with an empty message
    // against its expected one.
    nlohmann::json doc;
    JsonTextProblem problem;
    // Problem is read only when the parse returns false. Joining place and reason with ": " lets
    // one string comparison check both halves of a refusal.
    return ParseJsonText(text, doc, problem) ? "" : problem.place + ": " + problem.what;
}

// Both members own their strings because some rows are built at run time, such as the one that
// joins a literal with 100 repeated letters.
struct Refused {
    std::string text;
    std::string message;
};

// What is wanted depends on the point reached in the grammar. Right after '[' or '{' the closing
// bracket is still offered, but after a comma it is not: "[1,]" wants a value only, and
// "{\"a\":1,}" a key only.
TEST(JsonSyntaxTest, SaysWhatTheGrammarWantedAndWhatItFound) {
    // Lines and columns count from 1. A complete token is placed at its last character: in "[1
    // true]" the word fills columns 4 to 7 and the message says 7. The end of the file is placed
    // one past the last character, so "[1" gives column 3. The byte-order mark takes one column,
    // which moves the ']' of "[1,]" from 4 to 5.
    const Refused cases[] = {
        {"", "line 1, column 1: expected a value, found the end of the file"},
        {"{", "line 1, column 2: expected a key or '}', found the end of the file"},
        {"[1", "line 1, column 3: expected ',' or ']', found the end of the file"},
        {"{\"a\":", "line 1, column 6: expected a value, found the end of the file"},
        {"[1,]", "line 1, column 4: expected a value, found ']'"},
        {"{\"a\":1,}", "line 1, column 8: expected a key, found '}'"},
        {"{1: 2}", "line 1, column 2: expected a key or '}', found the number 1"},
        {"{\"a\" 1}", "line 1, column 6: expected ':' after the key, found the number 1"},
        {"{\"S1\" \"S2\"}", "line 1, column 10: expected ':' after the key, found the text \"S2\""},
        {"{\"a\"]", "line 1, column 5: expected ':' after the key, found ']'"},
        {"{\"a\":1 \"b\":2}", "line 1, column 10: expected ',' or '}', found the text \"b\""},
        {"[1}", "line 1, column 3: expected ',' or ']', found '}'"},
        {"[01]", "line 1, column 3: expected ',' or ']', found the number 1"},  // no leading zero
        {"[1 true]", "line 1, column 7: expected ',' or ']', found true"},
        {"{\"a\":1}}", "line 1, column 8: expected the end of the file, found '}'"},
        {"{} {}", "line 1, column 4: expected the end of the file, found '{'"},
        // The place counts lines and characters; the grammar is followed across them.
        {"{\"k\": \"v\"\n,\n\"q\"\n 7}", "line 4, column 2: expected ':' after the key, found the number 7"},
        {"\xef\xbb\xbf[1,]", "line 1, column 5: expected a value, found ']'"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // text tells which row failed.
    for (const Refused& c : cases) EXPECT_EQ(Refusal(c.text), c.message) << c.text;
}

// A word that starts like a literal is placed where its spelling breaks, so "[tru]" gives column
// 5, the ']'. One that cannot start a literal is placed at its first letter, as True is at column
// 7. In "[truex]" the literal is already complete, so only the x is reported, as something found
// where a comma or bracket was due.
TEST(JsonSyntaxTest, NamesWordsAndCharactersThatAreNoJson) {
    // A well-formed character outside ASCII is shown as it is, while a control character or a
    // stray byte is shown as \x and two hex digits, which keeps the message itself printable.
    const Refused cases[] = {
        {"[tru]", "line 1, column 5: expected a value or ']', found the word tru"},
        {"{\"x\": True}", "line 1, column 7: expected a value, found the word True"},
        {"[NaN]", "line 1, column 2: expected a value or ']', found the word NaN"},
        {"[truex]", "line 1, column 6: expected ',' or ']', found the word x"},
        {"[1] x", "line 1, column 5: expected the end of the file, found the word x"},
        {"['a']", "line 1, column 2: expected a value or ']', found the character '"},
        {"[+1]", "line 1, column 2: expected a value or ']', found the character +"},
        {"[1.5.3]", "line 1, column 5: expected ',' or ']', found the character ."},
        {"[\xc3\xa9]", "line 1, column 2: expected a value or ']', found the character \xc3\xa9"},
        {"[\xff]", "line 1, column 2: expected a value or ']', found the character \\xff"},
        {"[\x01]", "line 1, column 2: expected a value or ']', found the character \\x01"},
        {"\xef\xbb", "line 1, column 2: the file starts with a broken byte-order mark (it must be EF BB BF)"},
    };
    for (const Refused& c : cases) EXPECT_EQ(Refusal(c.text), c.message) << c.text;
}

// The column is that of the character standing where a digit was needed, and the number is quoted
// only up to there. In "[-x]" that is column 3, with "-" quoted and the x left out; in "[2E-" it
// is column 5, the end of the file.
TEST(JsonSyntaxTest, SaysWhatANumberLacks) {
    const Refused cases[] = {
        {"[-]", "line 1, column 3: the number - has no digit after its minus sign"},
        {"[-x]", "line 1, column 3: the number - has no digit after its minus sign"},
        {"[1.]", "line 1, column 4: the number 1. has no digit after its decimal point"},
        {"[1e]", "line 1, column 4: the number 1e has no digit in its exponent"},
        {"[2E-", "line 1, column 5: the number 2E- has no digit in its exponent"},
    };
    for (const Refused& c : cases) EXPECT_EQ(Refusal(c.text), c.message) << c.text;
}

// The quotation runs from the opening quote to the place where the parse stopped, so it shows a
// closing quote only if the parse had reached one.
TEST(JsonSyntaxTest, SaysWhatIsWrongInsideAText) {
    const Refused cases[] = {
        {"[\"abc", "line 1, column 6: the file ends inside the text \"abc"},
        {"[\"abc\\", "line 1, column 7: the file ends inside the text \"abc\\"},
        {"[\"a\nb\"]",
         "line 1, column 4: the text \"a holds the control character U+000A, which a text must write as an "
         "escape (\\u000A)"},
        {"[\"\\x\"]", "line 1, column 4: the text \"\\x holds the escape \\x, which JSON does not know"},
        {"[\"\\u12\"]", "line 1, column 7: the text \"\\u12\" holds \\u without four hex digits after it"},
        {"[\"\\udc00\"]",
         "line 1, column 8: the text \"\\udc00 holds the second half of a surrogate pair (\\udc00) without "
         "its "
         "first half"},
        {"[\"\\ud800x\"]",
         "line 1, column 9: the text \"\\ud800x holds the first half of a surrogate pair (\\ud800) without "
         "its "
         "second half"},
        {"[\"\\ud800\\n\"]",
         "line 1, column 10: the text \"\\ud800\\n holds the first half of a surrogate pair (\\ud800) "
         "without its "
         "second half"},
        {"[\"\\ud800\\u0041\"]",
         "line 1, column 14: the text \"\\ud800\\u0041 holds the first half of a surrogate pair (\\ud800) "
         "without its second half"},
        {"[\"\\u00e9\\ud83d\"]",
         "line 1, column 15: the text \"\\u00e9\\ud83d\" holds the first half of a surrogate pair (\\ud83d) "
         "without its second half"},
        {"[\"\\ud800\\u12x\"]",
         "line 1, column 13: the text \"\\ud800\\u12x holds \\u without four hex digits after it"},
        {"[\"\xc0\xaf\"]", "line 1, column 3: the text \"\\xc0 holds bytes that are not well-formed UTF-8"},
        {"[\"\xe2\x82\"]",
         "line 1, column 4: the text \"\\xe2\\x82\" holds bytes that are not well-formed UTF-8"},
        // A long text is quoted by its last 64 characters, where the parse stopped.
        {"\"" + std::string(100, 'y') + "\\q\"", "line 1, column 103: the text ..." + std::string(62, 'y') +
                                                     "\\q holds the escape \\q, which JSON does not know"},
    };
    for (const Refused& c : cases) EXPECT_EQ(Refusal(c.text), c.message) << c.text;
}

// Texts broken at random places: each refusal says what is wrong in our words, never falls back
// to saying nothing in particular (which would mean the walk lost the grammar the library
// followed), and never passes on the library's wording.
TEST(JsonSyntaxTest, EveryBrokenTextGetsAParticularMessage) {
    // The seeds are valid JSON and cover between them the literals, number forms, escapes, a
    // surrogate pair, raw UTF-8 of two, three and four bytes and the byte-order mark, so that a
    // small edit can break any of these.
    const std::string seeds[] = {
        R"({"a": [1, -2, 3.5, -0, 0.25e-3, 1E+2, true, false, null, "x\n\u00e9\ud83d\ude00"], "b": {"c": "d"}})",
        "[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"]",
        "\xef\xbb\xbf{\"k\" : 12}",
    };
    // The alphabet mixes the grammar's own characters with control characters and bytes that start
    // or continue UTF-8 sequences. It must hold no zero byte, since the string is built from a
    // literal and would end there.
    const std::string alphabet =
        "{}[]:,\"\\u0123456789abcdefE.+-tfnrlx \n\x01\x80\xbf\xc3\xe2\xed\xef\xf0\xf4\xff";
    // The fixed seed makes every run try the same texts, as the standard prescribes the sequence
    // mt19937 yields. Adding or reordering draws in the loop changes all later texts.
    std::mt19937 random(7);
    int refused = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string text = seeds[n % 3];
        for (int edit = 0; edit < 2; ++edit) {
            // The text cannot be empty here, which the modulo needs: the seeds are not empty, and
            // an edit either overwrites a character or inserts one. The cut that can empty the
            // text comes after both edits.
            const size_t at = random() % text.size();
            const char c = alphabet[random() % alphabet.size()];
            if (random() % 2)
                text[at] = c;
            else
                text.insert(text.begin() + at, c);
        }
        // Every fourth text is also cut short, down to nothing at the extreme. As 3 and 4 share no
        // factor, each seed takes its turn at being cut.
        if (n % 4 == 0) text.resize(random() % text.size());
        const std::string message = Refusal(text);
        // Some edits leave valid JSON, for example one digit replaced by another; there is no
        // message to check then.
        if (message.empty()) continue;
        ++refused;
        EXPECT_EQ(message.find("not JSON from here on"), std::string::npos) << text;
        for (const char* libraryWord : {"syntax error", "last read", "json.exception", "invalid literal"})
            EXPECT_EQ(message.find(libraryWord), std::string::npos) << text;
    }
    // More than half of the 20000 texts must have been refused. Without this bound the loop would
    // pass even if hardly any message had been looked at.
    EXPECT_GT(refused, 10000);
}

// The flag chooses which end survives the limit of 64 characters: false keeps the beginning and
// puts the dots after it, true keeps the end and puts them before it.
TEST(JsonSyntaxTest, ShownPiecesAreBoundedAndPrintable) {
    EXPECT_EQ(JsonShownPiece("S1", false), "S1");
    EXPECT_EQ(JsonShownPiece("a\nb\xff\xc3\xa9", false), "a\\x0ab\\xff\xc3\xa9");
    EXPECT_EQ(JsonShownPiece(std::string(70, 'x'), false), std::string(64, 'x') + "...");
    EXPECT_EQ(JsonShownPiece(std::string(70, 'x') + "\xc3\xa9", true),
              "..." + std::string(63, 'x') + "\xc3\xa9");
    // A long piece is read only near the end it keeps; the characters shown are whole.
    std::string euros, last64;
    // Each euro sign has three bytes, so this piece is 300 bytes but 100 characters; a limit
    // counted in bytes would show far fewer than 64 signs.
    for (int i = 0; i < 100; ++i) euros += "\xe2\x82\xac";
    for (int i = 0; i < 64; ++i) last64 += "\xe2\x82\xac";
    EXPECT_EQ(JsonShownPiece(euros, true), "..." + last64);
    // The z takes one of the 64 places, so the first euro sign, three bytes, drops out and 63
    // remain.
    EXPECT_EQ(JsonShownPiece(euros + "z", true), "..." + last64.substr(3) + "z");
    EXPECT_EQ(JsonShownPiece("\x80\x80\x80\x80" + std::string(300, 'y'), true), "..." + std::string(64, 'y'));
    // A stray byte counts as one character of the limit although it is shown as four: 60 letters
    // and 4 bytes make 64.
    EXPECT_EQ(JsonShownPiece(std::string(300, 'y') + "\x80\x80\x80\x80", true),
              "..." + std::string(60, 'y') + "\\x80\\x80\\x80\\x80");
}

}  // namespace
