// Interned texts: one stored copy of each distinct text, shared by everyone who interns it.
//
// The framework's values repeat a few texts millions of times (units, sub-value names, class and
// variable names); each is stored once and referred to by its address, so two interned texts are
// equal exactly when their addresses are. Interned texts live as long as the process. Only texts
// of the case's vocabulary belong here, never free data: the pool grows with the number of
// distinct texts, which a file can raise only in proportion to its own size. Like every framework
// object, the pool belongs to the caller's thread.
#pragma once

#include <string>
#include <string_view>

// The stored copy of `text`.
const std::string* InternText(std::string_view text);

// The stored empty text (the same address as InternText("")).
const std::string* EmptyInternedText();
