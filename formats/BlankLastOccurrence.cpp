// BlankLastOccurrence: from the end of the text backwards.
#include "formats/BlankLastOccurrence.h"

#include <cstring>
#include <string.h> // memrchr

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
    // memrchr: every attribute line is searched from its end twice or more.
    void* found = text.empty() ? nullptr : memrchr(text.data(), static_cast<unsigned char>(c), text.size());
    if (found == nullptr)
        return false;
    *static_cast<char*>(found) = ' ';
    return true;
}

} // namespace Halcyne
