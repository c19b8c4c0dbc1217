// What is wrong where a parse of JSON text stopped, said in our own words.
//
// The JSON library finds the place where a text stops being JSON; these functions say what
// stands there: what the grammar expected and what the text holds instead ("expected ':' after
// the key, found the number 5"), or what is wrong inside the text, number or word found there
// ("the text "10\xff holds bytes that are not well-formed UTF-8"). The library's own wording
// never reaches a message. A piece of the file that a message quotes is cut to 64 characters
// and shows every byte that is neither well-formed UTF-8 nor printable as "\xHH", so a hostile
// file can make a message neither as long as itself nor a broken text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The problem of a parse of `text` that stopped at byte `stop` (0-based: the last byte the parse
// read; text.size() when the text ended too early). Everything before the token at `stop` must
// be JSON as far as it goes, as it is where the library stopped. Takes time linear in `stop`.
std::string JsonSyntaxProblem(std::string_view text, size_t stop);

// `piece` as a message quotes it: at most 64 characters (its start, or its end when `keepEnd`,
// where a parse stopped), "..." for the rest, and "\xHH" for each byte that is no well-formed
// UTF-8 character or is a control character.
std::string JsonShownPiece(std::string_view piece, bool keepEnd);
