// Numbers as text, the one way the framework reads and writes them.
#pragma once

#include <string>

// True when `text`, less leading and trailing blanks, is wholly a decimal number
// (ParseDecimalNumber of platform/win32/plaintext.h); the number goes to `number`.
bool ParseWholeNumber(const char* text, double* number);

// ShortestNumberText, the shortest decimal text of a double, is platform/win32/plaintext.h's.

// The same text written at `first` (at least 32 bytes of room): the characters std::to_chars
// writes for `number` (finite), found without its general search for whole numbers below 2^53,
// which views and tables hold by the million. Answers the end of the text.
char* WriteShortestNumber(char* first, double number);
