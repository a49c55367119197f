// Words of the commands' text forms.
#include "commands/TextFormWords.h"

#include "core/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Halcyne::textform {

std::string NextWord(std::string& text)
{
    return StringUtils::Parse(text);
}

bool ReadReal(const std::string& word, double& value)
{
    double v = 0;
    if (!StringUtils::StringToReal(word.c_str(), v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool ReadClampedInt(const std::string& word, int low, int high, int& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-'))
        negative = word[i++] == '-';
    if (i == word.size())
        return false;
    // Digits beyond what any range needs only push the value further out.
    long long magnitude = 0;
    for (; i < word.size(); ++i) {
        const char c = word[i];
        if (c < '0' || c > '9')
            return false;
        if (magnitude < 1'000'000'000'000LL)
            magnitude = magnitude * 10 + (c - '0');
    }
    const long long v = negative ? -magnitude : magnitude;
    value = v < low ? low : v > high ? high : static_cast<int>(v);
    return true;
}

double LeadingReal(const std::string& text)
{
    // Shorten from the end until a prefix reads; numbers are short, so only the first few
    // dozen characters past the blanks are tried.
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n' ||
                                   text[start] == '\r' || text[start] == '\f' || text[start] == '\v'))
        ++start;
    constexpr std::size_t kLongestNumber = 64;
    const std::size_t longest = std::min(text.size() - start, kLongestNumber);
    for (std::size_t n = longest; n > 0; --n) {
        double v = 0;
        if (ReadReal(text.substr(start, n), v))
            return v;
    }
    return 0;
}

} // namespace Halcyne::textform
