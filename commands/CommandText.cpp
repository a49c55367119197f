// Text forms of the commands.
#include "commands/CommandText.h"

#include "core/StringUtils.h"

#include <cmath>

namespace Halcyne::cmdtext {

// Reads numbers from the front of a string the caller keeps passing in, so successive calls walk
// through its words, and compares keywords without depending on the locale.
double NextReal(std::string& text)
{
    const std::string word = StringUtils::Parse(text);
    double value = 0;
    if (!StringUtils::StringToReal(word.c_str(), value) || !std::isfinite(value))
        return 0;
    return value;
}

double NextAngle(std::string& text)
{
    // fmod keeps the sign: 450 becomes 90 and -450 becomes -90.
    return std::fmod(NextReal(text), 360.0);
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace Halcyne::cmdtext
