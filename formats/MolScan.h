// Field readers of the MDL, mol2 and grid readers: the scanf conversions "%d", "%3d", "%f" and
// "%s" on a string_view that they consume, atoi, and columns cut from a line where everything
// past the line's end reads as blanks. Numbers follow C-locale rules; an integer that does not
// fit an int is no number.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/TextArchiveParser.h"
#include "platform/NumberText.h"

namespace Halcyne::molscan {

constexpr std::size_t kAnyWidth = static_cast<std::size_t>(-1);

inline bool IsSpaceChar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline void SkipSpaces(std::string_view& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpaceChar(text[i]))
        ++i;
    text.remove_prefix(i);
}

inline bool IsBlankText(std::string_view text)
{
    SkipSpaces(text);
    return text.empty();
}

inline bool StartsWith(std::string_view line, std::string_view start)
{
    return line.substr(0, start.size()) == start;
}

// The line from a 0-based offset on; empty past its end.
inline std::string_view From(std::string_view line, std::size_t offset)
{
    return offset < line.size() ? line.substr(offset) : std::string_view();
}

// Characters [offset, offset + length) as far as the line reaches.
inline std::string_view Cut(std::string_view line, std::size_t offset, std::size_t length)
{
    return From(line, offset).substr(0, length);
}

// "%d", or "%<width>d": blanks skipped, then at most width characters of sign and digits.
inline bool ScanInt(std::string_view& text, int& value, std::size_t width = kAnyWidth)
{
    SkipSpaces(text);
    const std::string_view field = text.substr(0, width);
    std::size_t i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    int64_t magnitude = 0;
    const char* first = field.data() + i;
    const auto [end, ec] = std::from_chars(first, field.data() + field.size(), magnitude);
    if (end == first || ec != std::errc() || magnitude > INT32_MAX)
        return false;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

// "%f": a real as strtof reads it; values beyond float are infinite, tiny ones zero. The
// value may be infinite or NaN: callers refuse what they cannot hold.
inline bool ScanFloat(std::string_view& text, float& value)
{
    SkipSpaces(text);
    std::size_t start = 0;
    if (!text.empty() && text[0] == '+' && (text.size() < 2 || text[1] != '-'))
        start = 1;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    float parsed = 0;
    auto [end, ec] = std::from_chars(first, last, parsed, std::chars_format::general);
    if (end == first)
        return false;
    if (ec == std::errc::result_out_of_range) {
        // strtod tells overflow (infinite) from underflow (zero).
        double wide = 0;
        ParseDouble(std::string_view(first, static_cast<std::size_t>(end - first)), wide);
        parsed = std::fabs(wide) < 1 ? 0.0f : (wide < 0 ? -INFINITY : INFINITY);
    }
    value = parsed;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

// "%lf": as ScanFloat, in double.
inline bool ScanDouble(std::string_view& text, double& value)
{
    SkipSpaces(text);
    std::size_t start = 0;
    if (!text.empty() && text[0] == '+' && (text.size() < 2 || text[1] != '-'))
        start = 1;
    const char* first = text.data() + start;
    double parsed = 0;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), parsed, std::chars_format::general);
    if (end == first)
        return false;
    if (ec == std::errc::result_out_of_range)
        ParseDouble(std::string_view(first, static_cast<std::size_t>(end - first)), parsed);
    value = parsed;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

// "%s", or "%<width>s": the next run of non-blank characters, at most width of them.
inline bool ScanWord(std::string_view& text, std::string_view& word, std::size_t width = kAnyWidth)
{
    SkipSpaces(text);
    std::size_t i = 0;
    while (i < text.size() && i < width && !IsSpaceChar(text[i]))
        ++i;
    if (i == 0)
        return false;
    word = text.substr(0, i);
    text.remove_prefix(i);
    return true;
}

// atoi: the leading integer, 0 when there is none or it does not fit.
inline int Atoi(std::string_view text)
{
    int value = 0;
    return ScanInt(text, value) ? value : 0;
}

// Lines of at most a fixed number of characters, as a reader with a fixed line buffer sees
// them: a longer line comes as several pieces, and a line that fills the buffer exactly is one.
class LineReader {
public:
    LineReader(CTextArchiveParser& parser, std::size_t limit) : m_parser(parser), m_limit(limit) {}

    // The next piece; false at the end of the text.
    bool Next(std::string_view& piece)
    {
        if (m_offset >= m_line.size()) {
            if (!m_parser.ReadString(m_line))
                return false;
            m_offset = 0;
        }
        piece = std::string_view(m_line).substr(m_offset, m_limit);
        m_offset += piece.size();
        return true;
    }

private:
    CTextArchiveParser& m_parser;
    std::size_t m_limit;
    std::string m_line;
    std::size_t m_offset = 0;
};

} // namespace Halcyne::molscan
