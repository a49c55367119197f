// Small text routines for taking text apart: tokens consumed from the front of a string,
// quoted strings, numbers, points and truth values, tokens and lines read from a stream, and
// clean-up, and ASCII case folding. Whitespace is that of isspace in the C locale. Numbers are
// read with C-locale rules.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace Halcyne {

class Point3d;

struct StringUtils {
    // Tokens consumed from the front: each returns the token and leaves the rest in text.
    // Skips leading whitespace; the token runs to the next whitespace character, which is
    // consumed (further whitespace stays).
    static std::string Parse(std::string& text);
    // Trims leading whitespace, then takes everything before the first character of the set;
    // that character is consumed. Without one the whole text is the token.
    static std::string Parse(std::string& text, std::string_view delimiters);
    static std::string Parse(std::string& text, char delimiter);
    // A text opening with ", ' or ` gives the characters up to the same quote (or the end);
    // any other text gives an empty token and stays as it is.
    static std::string ParseQuotedString(std::string& text);
    // The next token read as a number prefix; 0.0 for an empty token or no number.
    static double ParseRealNumber(std::string& text, std::string_view delimiters);
    static double ParseRealNumber(std::string& text, char delimiter);
    // Three tokens (all consumed); (0, 0, 0) unless all three are numbers.
    static Point3d ParsePoint(std::string& text, std::string_view delimiters);
    static Point3d ParsePoint(std::string& text, char delimiter);

    // Whole-text conversions: false (value unchanged) for a null or empty text, no number,
    // anything after the number (spaces included) or a value out of the target's range.
    // Leading whitespace is accepted.
    static bool StringToReal(const char* text, double& value);
    static bool StringToReal(const char* text, float& value);
    static bool StringToInteger(const char* text, long& value);
    static bool StringToInteger(const char* text, int& value);
    static bool StringToInteger(const char* text, short& value);
    // Three whitespace-separated numbers; the point is unchanged on failure.
    static bool StringToPoint(const char* text, Point3d& point);
    // on/t/true/y/yes and f/false/n/no/off in any case.
    static bool StringToBoolean(const char* text, bool& value);

    // Reading from a stream. All skip leading whitespace (so empty lines are skipped).
    // A line without its line feed (and without a CR before it); empty at the end of the stream.
    static std::string ExtractLine(std::istream& in);
    // Up to the delimiter, which is consumed, or the end of the stream; any length.
    static std::string ExtractString(std::istream& in, char delimiter);
    // Up to the next whitespace character, which is consumed, or the end of the stream.
    static std::string ExtractString(std::istream& in);
    // Up to the first character of the set, which is left in the stream; an empty set means
    // the single space.
    static std::string ExtractString(std::istream& in, std::string_view delimiters);

    // Trims both ends and turns every inner run of whitespace into one space.
    static void CleanString(std::string& text);
    // Removes whitespace outside quotes; ' and " each switch their own quoting on and off.
    static void RemoveSpaces(std::string& text);

    // Case-insensitive comparison folds ASCII letters only; other bytes compare exactly.
    static char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
    static bool EqualsIgnoringCase(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (FoldAscii(a[i]) != FoldAscii(b[i]))
                return false;
        }
        return true;
    }
};

} // namespace Halcyne
