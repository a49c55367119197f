// String utilities: token parsing, whole-text conversions, stream extraction and clean-up.
#include "core/StringUtils.h"

#include "core/Point3d.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Halcyne::StringUtils;

TEST(StringUtils, ParseAtWhitespaceConsumesOneSeparator)
{
    // Blanks before a token are skipped, but only one is removed after it: taking "12" leaves "
    // 34" with one of its two blanks.
    std::string text = "  12  34";
    EXPECT_EQ(StringUtils::Parse(text), "12");
    EXPECT_EQ(text, " 34");
    EXPECT_EQ(StringUtils::Parse(text), "34");
    EXPECT_EQ(text, "");
    // Parsing an exhausted text is allowed and gives an empty token, so a loop needs another way
    // to tell an empty token from the end.
    EXPECT_EQ(StringUtils::Parse(text), "");
    EXPECT_EQ(text, "");
}

TEST(StringUtils, ParseWithDelimiters)
{
    struct Case {
        const char* text;
        const char* delimiters;
        const char* token;
        const char* rest;
    };
    // Leading blanks are dropped, yet a blank before the delimiter stays in the token, as in "a ".
    // Any one character of the delimiter set ends the token and is consumed; later delimiters
    // remain in the rest.
    const Case cases[] = {
        {"a ,b", ",", "a ", "b"},
        {"abc", ",", "abc", ""},
        {"  x;y,z", ",;", "x", "y,z"},
        {"a,", ",", "a", ""},
        {"", ",", "", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(StringUtils::Parse(text, std::string_view(c.delimiters)), c.token) << c.text;
        // Parse shortens the text it is given, so the remainder is checked along with the token.
        EXPECT_EQ(text, c.rest) << c.text;
    }
    std::string text = "a ,b";
    EXPECT_EQ(StringUtils::Parse(text, ','), "a ");
    EXPECT_EQ(text, "b");
}

TEST(StringUtils, ParseQuotedString)
{
    struct Case {
        const char* text;
        const char* token;
        const char* rest;
    };
    // The quote must be the very first character: with a leading blank nothing is taken. Only the
    // same kind of quote closes the string, so "it's" survives inside double quotes, and an
    // unclosed string runs to the end of the text.
    const Case cases[] = {
        {"'ab c' rest", "ab c", " rest"},
        {"\"abc", "abc", ""},
        {" 'x'", "", " 'x'"},
        {"`q`", "q", ""},
        {"\"it's\" x", "it's", " x"},
        {"", "", ""},
        {"plain", "", "plain"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(StringUtils::ParseQuotedString(text), c.token) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(StringUtils, ParseRealNumberReadsAPrefix)
{
    // Three calls take the three fields in turn: "2.5x" counts as 2.5 for its leading number, the
    // blank field as 0, and "7" as 7. The bad characters are consumed with their field and cannot
    // spill into the next one.
    std::string text = "2.5x, ,7";
    EXPECT_EQ(StringUtils::ParseRealNumber(text, ','), 2.5);
    EXPECT_EQ(StringUtils::ParseRealNumber(text, ','), 0.0);
    EXPECT_EQ(StringUtils::ParseRealNumber(text, std::string_view(",")), 7.0);
    EXPECT_EQ(text, "");
}

TEST(StringUtils, Points)
{
    using Halcyne::Point3d;
    std::string text = "1,2,x;rest";
    Point3d p = StringUtils::ParsePoint(text, std::string_view(",;"));
    // The third token is not a number, so the 1 and 2 already read are dropped as well.
    EXPECT_EQ(p.GetX(), 0);
    EXPECT_EQ(p.GetZ(), 0);
    EXPECT_EQ(text, "rest"); // all three tokens consumed
    text = "1.5, -2 ,3e1";
    p = StringUtils::ParsePoint(text, ',');
    EXPECT_EQ(p.GetX(), 0); // "-2 " is not a whole number, so no coordinate is kept
    text = "1.5,-2,3e1";
    p = StringUtils::ParsePoint(text, ',');
    EXPECT_EQ(p.GetX(), 1.5);
    EXPECT_EQ(p.GetY(), -2);
    EXPECT_EQ(p.GetZ(), 30);

    // Starts with values that differ from the text, so each coordinate checked must really have
    // been written.
    Point3d q(7, 8, 9);
    EXPECT_TRUE(StringUtils::StringToPoint(" 1  2\t3", q));
    EXPECT_EQ(q.GetY(), 2);
    EXPECT_EQ(q.GetZ(), 3);
    // Too few numbers, or anything that is not a number, must leave the caller's point unchanged.
    // ParsePoint gives zeros in such a case.
    for (const char* bad : {"1 2", "1 2 x", "", "a b c"}) {
        Point3d kept(7, 8, 9);
        EXPECT_FALSE(StringUtils::StringToPoint(bad, kept)) << bad;
        EXPECT_EQ(kept.GetX(), 7) << bad;
    }
}

TEST(StringUtils, StringToReal)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Blanks are accepted before the number but not after it. 1e999 is too large and 1e-999 too
    // small for a double, so both are refused; 0e-999 is exactly zero and passes.
    const Case cases[] = {
        {" 2.5", true, 2.5}, {"2.5 ", false, 0}, {"2.5x", false, 0}, {"", false, 0},
        {"-1e3", true, -1000}, {"1e999", false, 0}, {"1e-999", false, 0}, {"0e-999", true, 0},
        {"abc", false, 0},
    };
    for (const Case& c : cases) {
        // 42 is none of the expected values, so it shows whether a refused text left the target
        // alone.
        double v = 42;
        EXPECT_EQ(StringUtils::StringToReal(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 42) << c.text;
    }
    double d = 42;
    EXPECT_FALSE(StringUtils::StringToReal(nullptr, d));
    float f = 1;
    EXPECT_TRUE(StringUtils::StringToReal("0.25", f));
    EXPECT_EQ(f, 0.25f);
    // 1e300 fits a double but not a float: the range that counts is the target's, and f keeps its
    // earlier 0.25.
    EXPECT_FALSE(StringUtils::StringToReal("1e300", f));
    EXPECT_EQ(f, 0.25f);
}

TEST(StringUtils, StringToIntegerChecksTheTargetRange)
{
    struct Case {
        const char* text;
        bool asLong, asInt, asShort;
    };
    // The last four rows sit at the limits: 32767 is the largest short, 32768 and -32769 are one
    // step outside, and 2147483648 is one above the largest int. That last row expects long to be
    // wider than 32 bits.
    const Case cases[] = {
        {"12", true, true, true},
        {" -7", true, true, true},
        {"12.0", false, false, false},
        {"12 ", false, false, false},
        {"", false, false, false},
        {"99999999999999999999", false, false, false},
        {"32767", true, true, true},
        {"32768", true, true, false},
        {"-32769", true, true, false},
        {"2147483648", true, false, false},
    };
    for (const Case& c : cases) {
        long l = 5;
        int i = 5;
        short s = 5;
        EXPECT_EQ(StringUtils::StringToInteger(c.text, l), c.asLong) << c.text;
        EXPECT_EQ(StringUtils::StringToInteger(c.text, i), c.asInt) << c.text;
        EXPECT_EQ(StringUtils::StringToInteger(c.text, s), c.asShort) << c.text;
        // A text that does not fit must not be stored cut down to the smaller type; the 5 from
        // before stays.
        if (!c.asShort) {
            EXPECT_EQ(s, 5) << c.text;
        }
        if (!c.asInt) {
            EXPECT_EQ(i, 5) << c.text;
        }
    }
    short s = 0;
    // The lowest short is accepted although its positive counterpart, 32768, is out of range.
    ASSERT_TRUE(StringUtils::StringToInteger("-32768", s));
    EXPECT_EQ(s, -32768);
}

TEST(StringUtils, StringToBoolean)
{
    struct Case {
        const char* text;
        bool ok;
        bool value;
    };
    // Words and their single letters count in any case. Digits are not booleans here, and a
    // trailing blank spoils a match.
    const Case cases[] = {
        {"YES", true, true}, {"Off", true, false}, {"t", true, true}, {"on", true, true},
        {"F", true, false}, {"no", true, false}, {"1", false, false}, {"0", false, false},
        {"", false, false}, {"yes ", false, false},
    };
    for (const Case& c : cases) {
        // Starting from the opposite value proves that a success writes the result and a failure
        // does not.
        bool v = !c.value;
        EXPECT_EQ(StringUtils::StringToBoolean(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : !c.value) << c.text;
    }
}

TEST(StringUtils, ExtractLineSkipsBlankLinesAndKeepsLongLines)
{
    // Long enough to show up a reader that cuts lines at a fixed buffer size.
    const std::string longLine(20000, 'x');
    // Blank lines are passed over, leading blanks and the carriage return are stripped, and the
    // last line counts without a newline. After that an empty string signals the end, which cannot
    // be mistaken for a blank line.
    std::istringstream in("\n\n  first line\r\nsecond\n" + longLine + "\nlast");
    EXPECT_EQ(StringUtils::ExtractLine(in), "first line");
    EXPECT_EQ(StringUtils::ExtractLine(in), "second");
    EXPECT_EQ(StringUtils::ExtractLine(in), longLine);
    EXPECT_EQ(StringUtils::ExtractLine(in), "last");
    EXPECT_EQ(StringUtils::ExtractLine(in), "");
}

TEST(StringUtils, ExtractTokens)
{
    std::istringstream words("  alpha\tbeta\n");
    EXPECT_EQ(StringUtils::ExtractString(words), "alpha");
    EXPECT_EQ(StringUtils::ExtractString(words), "beta");
    EXPECT_EQ(StringUtils::ExtractString(words), "");

    const std::string longToken(20000, 'y');
    std::istringstream big(longToken + " z");
    EXPECT_EQ(StringUtils::ExtractString(big), longToken);
    EXPECT_EQ(StringUtils::ExtractString(big), "z");

    std::istringstream set(" a=b;c");
    EXPECT_EQ(StringUtils::ExtractString(set, std::string_view("=;")), "a");
    // The character is taken here by hand so that the next extraction starts at "b".
    EXPECT_EQ(set.get(), '='); // the delimiter stays in the stream
    EXPECT_EQ(StringUtils::ExtractString(set, std::string_view("=;")), "b");

    // An empty delimiter set falls back to splitting at whitespace.
    std::istringstream spaceDefault("ab cd");
    EXPECT_EQ(StringUtils::ExtractString(spaceDefault, std::string_view()), "ab");

    // With a single delimiter character the comma is consumed, unlike with a set, so the calls can
    // follow each other directly. Blanks before each field are skipped.
    std::istringstream fields(" a, b,c");
    EXPECT_EQ(StringUtils::ExtractString(fields, ','), "a");
    EXPECT_EQ(StringUtils::ExtractString(fields, ','), "b");
    EXPECT_EQ(StringUtils::ExtractString(fields, ','), "c");
}

TEST(StringUtils, CleanUp)
{
    // Both ends are trimmed and the inner run of blank, tab and blank shrinks to a single space.
    std::string text = "  a \t b  ";
    StringUtils::CleanString(text);
    EXPECT_EQ(text, "a b");
    text = "\t";
    StringUtils::CleanString(text);
    EXPECT_EQ(text, "");

    // Blanks around the equals sign go, while the one between the quotes is part of the value and
    // stays.
    text = "a = 'b c'";
    StringUtils::RemoveSpaces(text);
    EXPECT_EQ(text, "a='b c'");
    // Each quote kind keeps its own state: the apostrophe leaves single quoting on.
    text = "x = \"it's a\" y";
    StringUtils::RemoveSpaces(text);
    // The blank before y lies outside the double quotes but is kept, because single quoting is
    // still on there.
    EXPECT_EQ(text, "x=\"it's a\" y");
}

TEST(StringUtils, CaseFoldingTouchesAsciiLettersOnly)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // The last rows pair characters that are 0x20 apart, just as upper and lower case letters are:
    // "[" with "{" and "@" with "`". Folding by that bit without checking for a letter would make
    // them equal. The bytes 0xC4 and 0xE4 are outside ASCII and stay distinct.
    const Case cases[] = {
        {"Grey", "gREY", true}, {"", "", true},       {"ab", "abc", false},
        {"[", "{", false},      {"\xC4", "\xE4", false}, {"@", "`", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringUtils::EqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " " << c.b;
    EXPECT_EQ(StringUtils::FoldAscii('Z'), 'z');
    EXPECT_EQ(StringUtils::FoldAscii('z'), 'z');
}

} // namespace
