// What the commands' text forms share: words taken off the front of a text, read as finite
// numbers ("nan", "inf" and anything else unreadable give 0), and keywords compared without
// regard to ASCII case.
#pragma once

#include <string>

namespace Halcyne::cmdtext {

// The next word of the text (consumed), read as a finite real; 0 when it does not read.
double NextReal(std::string& text);
// The same, reduced with fmod by 360 when it reads.
double NextAngle(std::string& text);
bool EqualsNoCase(const std::string& a, const std::string& b);

} // namespace Halcyne::cmdtext
