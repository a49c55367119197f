// Rational: construction rules, arithmetic, sign-safe comparison, range checks, text and
// archive forms.
#include "core/Rational.h"
#include "core/tests/CoreTestHelpers.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Halcyne {
namespace {

using testing::Bytes;
using testing::LoadBytes;
using testing::StoreBytes;

// Compares the stored terms one by one. Rational's own == would not do, since it treats 0/-4 and
// 0/3 as equal and would hide how a value was simplified.
void ExpectFraction(const Rational& r, int n, int d)
{
    EXPECT_EQ(r.GetNumerator(), n);
    EXPECT_EQ(r.GetDenominator(), d);
}

TEST(Rational, ConstructionSimplifies)
{
    static_assert(sizeof(Rational) == 4);
    // A nonzero fraction is reduced and its sign moves to the numerator, so 4/-6 becomes -2/3.
    // When either term is zero both are kept as given, including the negative denominator of 0/-4.
    struct Case {
        int n, d, expectN, expectD;
    } const cases[] = {
        {4, -6, -2, 3}, {-4, -6, 2, 3}, {6, 6, 1, 1},  {5, -1, -5, 1}, {0, 5, 0, 5},
        {0, -4, 0, -4}, {3, 0, 3, 0},   {0, 0, 0, 0},  {-7, 1, -7, 1}, {-32768, 2, -16384, 1},
    };
    for (const Case& c : cases)
        ExpectFraction(Rational(c.n, c.d), c.expectN, c.expectD);
    ExpectFraction(Rational(), 0, 1);
    // A zero carries its sign in the denominator, so negating 0/-4 gives 0/4.
    ExpectFraction(-Rational(0, -4), 0, 4);
    ExpectFraction(+Rational(2, 4), 1, 2);
    const Rational half(1, 2);
    ExpectFraction(-half, -1, 2);
    ExpectFraction(half, 1, 2); // the operand is not changed

    // A zero denominator gives the largest finite double with the numerator's sign instead of
    // dividing; 0/0 counts as positive.
    EXPECT_EQ(Rational(3, 0).CalcValue(), DBL_MAX);
    EXPECT_EQ(Rational(-3, 0).CalcValue(), -DBL_MAX);
    EXPECT_EQ(Rational(0, 0).CalcValue(), DBL_MAX);
    EXPECT_EQ(static_cast<double>(Rational(-3, 4)), -0.75);
    EXPECT_TRUE(!Rational(0, 5));
    // 0/0 is not regarded as zero, although its numerator is.
    EXPECT_FALSE(!Rational(0, 0));
    EXPECT_EQ(Rational(-3).String(), "-3/1");
    EXPECT_EQ(Rational(0, 5).String(), "0/5");
}

TEST(Rational, Arithmetic)
{
    ExpectFraction(Rational(1, 2) + Rational(1, 3), 5, 6);
    // The numerator is 1*2 - 1*2 = 0 over 2*2 = 4, and a zero is not reduced further.
    ExpectFraction(Rational(1, 2) - Rational(1, 2), 0, 4);
    ExpectFraction(Rational(2, 3) * Rational(3, 4), 1, 2);
    ExpectFraction(Rational(2, 3) / Rational(4, 3), 1, 2);
    // Dividing by zero does not throw: multiplying crosswise gives 1*1 over 2*0, which is stored
    // as 1/0.
    ExpectFraction(Rational(1, 2) / Rational(0, 1), 1, 0);
    Rational r(1, 6);
    r += Rational(1, 3);
    ExpectFraction(r, 1, 2);
}

TEST(Rational, ResultsOutsideSixteenBitsAreReported)
{
    Rational big(30000, 1);
    // 60000 exceeds the 16-bit limit of 32767. The exception must come before anything is stored,
    // so that big still holds its old value afterwards.
    EXPECT_THROW(big += Rational(30000, 1), std::overflow_error);
    ExpectFraction(big, 30000, 1);
    EXPECT_THROW(Rational(1, 40000), std::overflow_error);
    // Negating -32768 needs 32768, one more than a signed 16-bit term can hold.
    EXPECT_THROW(-Rational(-32768, 1), std::overflow_error);
    Rational small(1, 30000);
    EXPECT_THROW(small *= Rational(1, 3), std::overflow_error);
    ExpectFraction(small, 1, 30000);
    // Large intermediate products that simplify back into range are fine.
    ExpectFraction(Rational(30000, 7) * Rational(7, 30000), 1, 1);
}

TEST(Rational, ZeroResultsWithWideDenominatorsAreZeroOverOne)
{
    // 182 * 182 = 33124 no longer fits in 16 bits, while 181 * 181 = 32761 would. A zero result
    // then falls back to 0/1 instead of raising an overflow, since its value does not depend on
    // the denominator.
    ExpectFraction(Rational(1, 182) - Rational(1, 182), 0, 1);
    ExpectFraction(Rational(0, 52) * Rational(-977, 1496), 0, 1);
    ExpectFraction(Rational(0, 300) / Rational(700, 1), 0, 1);
    ExpectFraction(Rational(-5, 311) + Rational(5, 311), 0, 1);
    ExpectFraction(Rational(0, -300) * Rational(1, 300), 0, 1);
    // Narrow ones keep the product denominator as before.
    ExpectFraction(Rational(1, 2) - Rational(1, 2), 0, 4);
    ExpectFraction(Rational(0, 5), 0, 5);
}

// Random operations (testdata/rational_reference.txt, written by make_rational_reference.py
// beside this file) agree with Python's fractions.Fraction; results that need more than
// 16 bits there raise std::overflow_error here and leave the operand unchanged.
TEST(Rational, AgreesWithPythonFractions)
{
    std::ifstream in(std::string(HALCYNE_TESTDATA) + "/rational_reference.txt");
    ASSERT_TRUE(in) << "reference file missing";
    std::string line;
    int cases = 0, overflows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // A line holds the left fraction, the operator, the right fraction and the result. The
        // result is read as text because X stands there for an overflow; otherwise its denominator
        // follows and is read later.
        std::istringstream fields(line);
        int an = 0, ad = 1, bn = 0, bd = 1;
        char op = 0;
        std::string result;
        fields >> an >> ad >> op >> bn >> bd >> result;
        ASSERT_FALSE(fields.fail()) << line;
        Rational r(an, ad);
        const Rational b(bn, bd);
        // Captures by reference so that the operation changes r itself and can be run inside
        // either exception check. Any operator other than +, - and * is taken as division.
        const auto apply = [&] {
            switch (op) {
            case '+': r += b; break;
            case '-': r -= b; break;
            case '*': r *= b; break;
            default: r /= b; break;
            }
        };
        ++cases;
        if (result == "X") {
            ++overflows;
            EXPECT_THROW(apply(), std::overflow_error) << line;
            // Compares with the numbers as read, so the left operand on an overflow line must
            // already be in simplified form in the file.
            ExpectFraction(r, an, ad);
            continue;
        }
        int rd = 0;
        fields >> rd;
        const int rn = std::stoi(result);
        ASSERT_NO_THROW(apply()) << line;
        if (rn == 0) {
            // A zero keeps its product denominator (with its sign) when that fits.
            EXPECT_EQ(r.GetNumerator(), 0) << line;
            // The exact denominator of a zero is left open because Fraction reduces every zero to
            // 0/1, whereas Rational may keep the product.
            EXPECT_NE(r.GetDenominator(), 0) << line;
        } else {
            EXPECT_EQ(r.GetNumerator(), rn) << line;
            EXPECT_EQ(r.GetDenominator(), rd) << line;
        }
    }
    // Catches a truncated reference file, which would otherwise pass with fewer cases. The number
    // must follow the file when it is regenerated, and the next check makes sure the overflow
    // branch was reached.
    EXPECT_EQ(cases, 40000);
    EXPECT_GT(overflows, 0);
}

TEST(Rational, ComparisonsNormaliseTheSign)
{
    EXPECT_TRUE(Rational(1, 2) == Rational(2, 4));
    // Fractions over zero are all equal in this comparison, even though CalcValue gives them
    // opposite signs.
    EXPECT_TRUE(Rational(5, 0) == Rational(-2, 0));
    // Plain cross-multiplication would ask whether 0*2 < 1*(-4), which is false. The negative
    // denominator has to be made positive first.
    EXPECT_TRUE(Rational(0, -4) < Rational(1, 2));
    EXPECT_TRUE(Rational(0, -4) == Rational(0, 3));
    EXPECT_TRUE(Rational(-1, 2) < Rational(0, -4));
    EXPECT_TRUE(Rational(1, 3) <= Rational(1, 2));
    EXPECT_TRUE(Rational(1, 2) <= Rational(2, 4));
    EXPECT_TRUE(Rational(1, 2) > Rational(1, 3));
    EXPECT_TRUE(Rational(1, 2) >= Rational(2, 4));
    EXPECT_TRUE(Rational(32767, 1) > Rational(-32768, 1));
    // The closest pair of unit fractions in range: the cross products are 32766 and 32767, so the
    // comparison has to be exact.
    EXPECT_TRUE(Rational(1, 32767) < Rational(1, 32766));
}

TEST(Rational, TextStreams)
{
    // 9/7 is the value r holds beforehand, so a failed read must leave it alone. The text
    // -32768/-1 is well formed, but its value 32768 does not fit; that sets the stream's fail
    // state and does not throw.
    struct Case {
        const char* text;
        bool ok;
        int n, d;
    } const cases[] = {
        {"3/4", true, 3, 4}, {"6 / 8", true, 3, 4}, {"3x4", false, 9, 7}, {"3", false, 9, 7},
        {"3/", false, 9, 7}, {"-32768/-1", false, 9, 7},
    };
    for (const Case& c : cases) {
        Rational r(9, 7);
        std::istringstream in(c.text);
        in >> r;
        EXPECT_EQ(!in.fail(), c.ok) << c.text;
        ExpectFraction(r, c.n, c.d);
    }
    std::istringstream rest("3x");
    Rational r;
    rest >> r;
    // The failed read left the stream in an error state, in which get would return end of file
    // whatever character comes next.
    rest.clear();
    EXPECT_EQ(rest.get(), 'x'); // put back

    std::ostringstream plain;
    plain << Rational(-1, 2);
    EXPECT_EQ(plain.str(), "-1/2");
    std::ostringstream wide;
    // A stream drops its width after one formatted output, so the operator has to apply it again
    // to the numerator, the slash and the denominator, each three wide here.
    wide.width(3);
    wide << Rational(1, 2);
    EXPECT_EQ(wide.str(), "  1  /  2");
}

TEST(Rational, ArchiveIsTwoShorts)
{
    const Bytes bytes = StoreBytes([](CArchive& ar) { ar << Rational(-1, 2); });
    // The numerator comes first, each term as a little-endian 16-bit value: -1 is FF FF and 2 is
    // 02 00. Loading simplifies again, so a stored 2/4 arrives as 1/2.
    EXPECT_EQ(bytes, (Bytes{0xFF, 0xFF, 0x02, 0x00}));
    Rational r;
    LoadBytes(Bytes{2, 0, 4, 0}, [&](CArchive& ar) { ar >> r; });
    ExpectFraction(r, 1, 2);
    // These bytes are -32768 and -1, whose value 32768 does not fit. Loading reports it as an
    // archive error, like the input below that ends one byte early, and r keeps its value both
    // times.
    EXPECT_THROW(LoadBytes(Bytes{0x00, 0x80, 0xFF, 0xFF}, [&](CArchive& ar) { ar >> r; }), CArchiveException);
    EXPECT_THROW(LoadBytes(Bytes{2, 0, 4}, [&](CArchive& ar) { ar >> r; }), CArchiveException);
    ExpectFraction(r, 1, 2);
}

} // namespace
} // namespace Halcyne
