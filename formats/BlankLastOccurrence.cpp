// BlankLastOccurrence: from the end of the text backwards.
#include "formats/BlankLastOccurrence.h"

#include <cstring>

namespace Halcyne {

char* BlankLastOccurrence(char* text, char c)
{
    if (text == nullptr || c == '\0')
        return nullptr;
    char* found = std::strrchr(text, c);
    if (found != nullptr)
        *found = ' ';
    return found;
}

bool BlankLastOccurrence(std::string& text, char c)
{
    const std::size_t at = text.rfind(c);
    if (at == std::string::npos)
        return false;
    text[at] = ' ';
    return true;
}

} // namespace Halcyne
