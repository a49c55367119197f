// BlankLastOccurrence: the delimiter removal of attribute lines in the parenthesised text
// formats. Closing quotes and brackets are found from the line's end and blanked, so that the
// value between them reads as plain blank-separated words.
#pragma once

#include <string>

namespace Halcyne {

// Replaces the last c of the zero-terminated text with a blank and returns its position; null,
// and nothing changed, when c does not occur (or the text is null).
char* BlankLastOccurrence(char* text, char c);
// The same on a string; whether c occurred.
bool BlankLastOccurrence(std::string& text, char c);

} // namespace Halcyne
