// The pinned printf forms of the host's number texts and the C-locale number reading.
#include "host/engine/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using namespace Lodrix;

namespace {

// Pins the exact text the number formatters give, and how much of a text the number readers
// accept. Fixed-point texts are compared character by character, first alone and then in columns
// with a width. The readers come in two kinds: those that take a leading number and report how
// many characters they used, and one that wants the whole text to be a finite number. One test
// changes the locale of the whole process and puts it back at its end.
struct FixedCase {
    double value;
    int decimals;
    const char* text;
};

TEST(NumberTextTest, FixedTextHasAtMost17SignificantDigitsThenZeros)
{
    // 5.4307 and 0.1 must print as they were written, without the digits of their nearest binary
    // value. 123456789.123456789 has used its 17 digits after eight decimals, so eight zeros
    // follow. Rounding may carry, as 9.99999999 gives 10.0000000, and a negative value that rounds
    // to zero keeps its sign.
    const FixedCase cases[] = {
        {5.4307, 16, "5.4307000000000000"},  // glibc: 5.4306999999999999
        {0.1, 20, "0.10000000000000000000"},
        {1.0 / 3.0, 16, "0.3333333333333333"},
        {2.0 / 3.0, 16, "0.6666666666666666"},
        {123456789.123456789, 16, "123456789.1234567900000000"},
        {1e20, 2, "100000000000000000000.00"},
        {5.43, 6, "5.430000"},
        {90.0, 6, "90.000000"},
        {-0.25, 7, "-0.2500000"},
        {0.75, 7, "0.7500000"},
        {0.0, 7, "0.0000000"},
        {-0.0, 7, "-0.0000000"},
        {1e-20, 7, "0.0000000"},
        {-1e-20, 7, "-0.0000000"},
        {9.99999999, 7, "10.0000000"},
        {0.8660254037844386, 7, "0.8660254"},
        {1.0 / 256.0, 7, "0.0039063"},  // an exact half rounds away from zero (glibc: ...62)
        {-1.0 / 256.0, 7, "-0.0039063"},
        {2.5, 0, "3"},
        {1.23456789e-5, 7, "0.0000123"},
    };
    for (const FixedCase& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
}

TEST(NumberTextTest, NonFiniteValuesHaveWords)
{
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 7), "nan");
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 7), "inf");
    EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 7), "-inf");
}

TEST(NumberTextTest, FieldWidthsPadAndNeverCut)
{
    // "5.4300000" has 9 characters, so three blanks fill the width of 12.
    EXPECT_EQ(FormatFixed(5.43, 12, 7), "   5.4300000");
    EXPECT_EQ(FormatFixedLeft(5.43, 10, 6), "5.430000  ");
    // A value that fills its field gets one blank on its neighbour's side.
    EXPECT_EQ(FormatFixedLeft(123.5, 10, 6), "123.500000 ");
    // Rounded to six decimals this is "119.564645", exactly 10 characters, so the extra blank
    // makes the text 11 long.
    EXPECT_EQ(FormatFixedLeft(119.5646449, 10, 6), "119.564645 ");
    EXPECT_EQ(FormatFixed(-99.5, 12, 7), " -99.5000000");
    // "-154.1000000" fills all 12 places and gets a blank in front, while "-99.5000000" above has
    // 11 characters and is only padded.
    EXPECT_EQ(FormatFixed(-154.1, 12, 7), " -154.1000000");
    EXPECT_EQ(FormatFixed(1000.0, 12, 7), " 1000.0000000");
    EXPECT_EQ(TextColumnLeft("5.43", 10), "5.43      ");
    EXPECT_EQ(TextColumnLeft("119.564645", 10), "119.564645 ");
    // Plain padding adds no separating blank when the text is too long, unlike the column function
    // above.
    EXPECT_EQ(PadRight("LongAtomName", 8), "LongAtomName");
    EXPECT_EQ(PadLeft("C", 6), "     C");
}

TEST(NumberTextTest, ReadingIgnoresTheProcessLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = previous != nullptr ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may not exist; the reading must not care
    std::size_t used = 0;
    // Reading stops at the bracket, and the two leading blanks count as used: 2 + 6 = 8.
    EXPECT_EQ(ParseLeadingDouble("  5.4307(2)", &used), 5.4307);
    EXPECT_EQ(used, 8u);
    EXPECT_EQ(FormatFixed(5.5, 1), "5.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberTextTest, LeadingNumbersAsTheCLibraryReadsThem)
{
    // Starts at 99 so that the 0 expected below must have been written by the reader.
    std::size_t used = 99;
    EXPECT_EQ(ParseLeadingDouble("water", &used), 0.0);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(ParseLeadingDouble("-1.5e2x"), -150.0);
    EXPECT_EQ(ParseLeadingInteger(" +12 atoms", &used), 12);
    EXPECT_EQ(used, 4u);
    EXPECT_EQ(ParseLeadingInteger("-76.5"), -76);
    EXPECT_EQ(ParseLeadingInteger("C 0 0 0", &used), 0);
    EXPECT_EQ(used, 0u);
    // A value too large for the type stops at its maximum instead of wrapping round.
    EXPECT_EQ(ParseLeadingInteger("99999999999999999999999"), std::numeric_limits<long long>::max());

    double v = 0.0;
    // Blanks around the number are accepted, but anything left over refuses the text, so "1/2"
    // does not pass as 1.
    EXPECT_TRUE(ParseFiniteNumber(" 0.5 ", v));
    EXPECT_EQ(v, 0.5);
    EXPECT_FALSE(ParseFiniteNumber("1/2", v));
    EXPECT_FALSE(ParseFiniteNumber("nan", v));
    EXPECT_FALSE(ParseFiniteNumber("inf", v));
    EXPECT_FALSE(ParseFiniteNumber("", v));
}

}  // namespace
