// Text routines shared by every reader: tokens, quoted strings, numbers, points and truth values
// taken from the front of a string or a stream, with C-locale rules and ASCII case folding.
#include "core/StringUtils.h"

#include "core/Point3d.h"
#include "platform/NumberText.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>

namespace Halcyne {

namespace {

// Takes text apart in two ways: the Parse overloads cut tokens off the front of a string, and the
// Extract methods read them from a stream, both skipping leading whitespace as defined here. The
// StringTo conversions accept a text only as a whole and write their output only on success.
// ParsePoint and StringToPoint join the two: they cut three tokens, then convert each with
// StringToReal, which relies on IsRangeError to refuse overflow and underflow.
bool IsTextSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strtod reports a range error when the value overflows or underflows; the shared number
// helper gives only the value, so tell the cases apart from the value and the text read.
bool IsRangeError(std::string_view number, double value)
{
    // Infinity is accepted only when the text spells it: "-Infinity" contains "inf" and passes,
    // "1e999" is a range error.
    if (std::isinf(value)) {
        for (std::size_t i = 0; i + 3 <= number.size(); ++i) {
            if (StringUtils::EqualsIgnoringCase(number.substr(i, 3), "inf"))
                return false;
        }
        return true;
    }
    // A non-zero value below DBL_MIN has underflowed, as with 1e-310. NaN also takes this branch
    // and passes, since its comparison is false.
    if (value != 0.0)
        return std::fabs(value) < DBL_MIN;
    // Zero: a range error when the mantissa had a non-zero digit.
    std::size_t i = 0;
    while (i < number.size() && (IsTextSpace(number[i]) || number[i] == '+' || number[i] == '-'))
        ++i;
    // The prefix decides what a letter means: in 0xe the e is a digit, in 0e5 it opens the
    // exponent.
    const bool hex = i + 1 < number.size() && number[i] == '0' && StringUtils::FoldAscii(number[i + 1]) == 'x';
    if (hex)
        i += 2;
    for (; i < number.size(); ++i) {
        const char c = StringUtils::FoldAscii(number[i]);
        if (hex ? c == 'p' : c == 'e')
            break;
        // Digits after the exponent mark are not reached, so "0e5" is a true zero while "1e-400"
        // has underflowed.
        if ((c >= '1' && c <= '9') || (hex && c >= 'a' && c <= 'f'))
            return true;
    }
    return false;
}

} // namespace

// For "ab  cd" this returns "ab" and leaves " cd"; the next call skips that space. Whitespace
// alone gives an empty token and an empty rest.
std::string StringUtils::Parse(std::string& text)
{
    std::size_t start = 0;
    while (start < text.size() && IsTextSpace(text[start]))
        ++start;
    std::size_t end = start;
    while (end < text.size() && !IsTextSpace(text[end]))
        ++end;
    std::string token = text.substr(start, end - start);
    // Only the one whitespace character after the token is consumed.
    text.erase(0, end < text.size() ? end + 1 : text.size());
    return token;
}

std::string StringUtils::Parse(std::string& text, std::string_view delimiters)
{
    std::size_t start = 0;
    while (start < text.size() && IsTextSpace(text[start]))
        ++start;
    // Trimming comes before the search, so a space at the front cannot act as a delimiter, whereas
    // ",b" split at a comma gives an empty token and leaves "b".
    text.erase(0, start);
    const std::size_t at = text.find_first_of(delimiters);
    if (at == std::string::npos) {
        std::string token;
        token.swap(text);
        return token;
    }
    std::string token = text.substr(0, at);
    text.erase(0, at + 1);
    return token;
}

std::string StringUtils::Parse(std::string& text, char delimiter)
{
    return Parse(text, std::string_view(&delimiter, 1));
}

// Only the kind of quote that opened the text closes it, so an apostrophe inside double quotes is
// kept. Leading whitespace is not skipped. An empty pair of quotes also returns an empty token,
// but is consumed.
std::string StringUtils::ParseQuotedString(std::string& text)
{
    if (text.empty() || (text[0] != '"' && text[0] != '\'' && text[0] != '`'))
        return {};
    const std::size_t close = text.find(text[0], 1);
    if (close == std::string::npos) {
        std::string token = text.substr(1);
        text.clear();
        return token;
    }
    std::string token = text.substr(1, close - 1);
    text.erase(0, close + 1);
    return token;
}

double StringUtils::ParseRealNumber(std::string& text, std::string_view delimiters)
{
    // Trailing characters are tolerated here, unlike in StringToReal: "12px,7" split at a comma
    // gives 12 and leaves "7".
    double value = 0.0;
    ParseDouble(Parse(text, delimiters), value);
    return value;
}

double StringUtils::ParseRealNumber(std::string& text, char delimiter)
{
    return ParseRealNumber(text, std::string_view(&delimiter, 1));
}

Point3d StringUtils::ParsePoint(std::string& text, std::string_view delimiters)
{
    // All three tokens are consumed, whatever they hold.
    const std::string x = Parse(text, delimiters);
    const std::string y = Parse(text, delimiters);
    const std::string z = Parse(text, delimiters);
    double vx = 0;
    double vy = 0;
    double vz = 0;
    // Spaces before a delimiter stay in the token and make StringToReal fail: split at commas, "1
    // ,2,3" gives the origin but "1, 2,3" gives (1, 2, 3).
    if (StringToReal(x.c_str(), vx) && StringToReal(y.c_str(), vy) && StringToReal(z.c_str(), vz))
        return Point3d(vx, vy, vz);
    return Point3d();
}

Point3d StringUtils::ParsePoint(std::string& text, char delimiter)
{
    return ParsePoint(text, std::string_view(&delimiter, 1));
}

bool StringUtils::StringToReal(const char* text, double& value)
{
    if (text == nullptr || *text == '\0')
        return false;
    const std::string_view whole(text);
    double v = 0.0;
    const std::size_t used = ParseDouble(whole, v);
    if (used == 0 || used != whole.size() || IsRangeError(whole, v))
        return false;
    value = v;
    return true;
}

bool StringUtils::StringToReal(const char* text, float& value)
{
    // Only finite values are tested against the range: "1e39" is refused, while a spelled-out
    // "inf" becomes a float infinity.
    double v = 0.0;
    // A finite value beyond float's range is out of range, not infinity.
    if (!StringToReal(text, v) || (std::isfinite(v) && std::fabs(v) > FLT_MAX))
        return false;
    value = static_cast<float>(v);
    return true;
}

bool StringUtils::StringToInteger(const char* text, long& value)
{
    if (text == nullptr || *text == '\0')
        return false;
    const std::string_view whole(text);
    long v = 0;
    bool overflow = false;
    const std::size_t used = ParseLong(whole, v, 10, &overflow);
    if (used == 0 || used != whole.size() || overflow)
        return false;
    value = v;
    return true;
}

namespace {

// Reads a long and keeps it only when it fits the narrower type.
template <typename Narrow>
bool StringToNarrowInteger(const char* text, Narrow& value)
{
    long v = 0;
    // StringToInteger has already refused what a long cannot hold; the limits catch the rest, such
    // as 40000 for a 16-bit short.
    if (!StringUtils::StringToInteger(text, v) || v < std::numeric_limits<Narrow>::min() ||
        v > std::numeric_limits<Narrow>::max())
        return false;
    value = static_cast<Narrow>(v);
    return true;
}

} // namespace

bool StringUtils::StringToInteger(const char* text, int& value)
{
    return StringToNarrowInteger(text, value);
}

bool StringUtils::StringToInteger(const char* text, short& value)
{
    return StringToNarrowInteger(text, value);
}

bool StringUtils::StringToPoint(const char* text, Point3d& point)
{
    if (text == nullptr)
        return false;
    // Parse erases what it reads, so it works on a copy.
    std::string rest = text;
    const std::string x = Parse(rest);
    const std::string y = Parse(rest);
    const std::string z = Parse(rest);
    double vx = 0;
    double vy = 0;
    double vz = 0;
    if (!StringToReal(x.c_str(), vx) || !StringToReal(y.c_str(), vy) || !StringToReal(z.c_str(), vz))
        return false;
    point = Point3d(vx, vy, vz);
    return true;
}

bool StringUtils::StringToBoolean(const char* text, bool& value)
{
    if (text == nullptr)
        return false;
    // Whole words only: "tr" or " yes" matches neither list and leaves value alone.
    const std::string_view word(text);
    for (const char* yes : {"on", "t", "true", "y", "yes"}) {
        if (EqualsIgnoringCase(word, yes)) {
            value = true;
            return true;
        }
    }
    for (const char* no : {"f", "false", "n", "no", "off"}) {
        if (EqualsIgnoringCase(word, no)) {
            value = false;
            return true;
        }
    }
    return false;
}

namespace {

void SkipStreamSpace(std::istream& in)
{
    while (true) {
        const auto c = in.peek();
        if (c == std::istream::traits_type::eof() || !IsTextSpace(static_cast<char>(c)))
            return;
        in.get();
    }
}

} // namespace

std::string StringUtils::ExtractLine(std::istream& in)
{
    return ExtractString(in, '\n');
}

std::string StringUtils::ExtractString(std::istream& in, char delimiter)
{
    SkipStreamSpace(in);
    std::string token;
    if (!in)
        return token;
    // At the end of the stream getline stores nothing and sets failbit, which tells the end from
    // an empty token.
    std::getline(in, token, delimiter);
    // Lines may end in CR LF.
    if (delimiter == '\n' && !token.empty() && token.back() == '\r')
        token.pop_back();
    return token;
}

std::string StringUtils::ExtractString(std::istream& in)
{
    SkipStreamSpace(in);
    std::string token;
    char c = 0;
    // When the stream ends before any whitespace, get fails and the stream tests false although
    // the token may hold text, so callers have to look at the token too.
    while (in.get(c) && !IsTextSpace(c))
        token += c;
    return token;
}

std::string StringUtils::ExtractString(std::istream& in, std::string_view delimiters)
{
    if (delimiters.empty())
        delimiters = " ";
    SkipStreamSpace(in);
    std::string token;
    while (true) {
        // The delimiter is only peeked at. Unless it is whitespace, the caller has to read past
        // it, or the next call stops there with an empty token.
        const auto c = in.peek();
        if (c == std::istream::traits_type::eof() || delimiters.find(static_cast<char>(c)) != std::string_view::npos)
            break;
        token += static_cast<char>(in.get());
    }
    return token;
}

void StringUtils::CleanString(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (const char c : text) {
        if (IsTextSpace(c)) {
            // The space is written only once another character follows, so "  a \t b " becomes "a
            // b" with nothing at either end.
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
            out += ' ';
        pendingSpace = false;
        out += c;
    }
    text.swap(out);
}

void StringUtils::RemoveSpaces(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool inDouble = false;
    bool inSingle = false;
    for (const char c : text) {
        // The quotes themselves are kept: a "b c" d becomes a"b c"d. After an unclosed quote all
        // whitespace stays.
        if (c == '"')
            inDouble = !inDouble;
        else if (c == '\'')
            inSingle = !inSingle;
        if (IsTextSpace(c) && !inDouble && !inSingle)
            continue;
        out += c;
    }
    text.swap(out);
}

} // namespace Halcyne
