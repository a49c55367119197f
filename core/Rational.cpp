// Rational arithmetic, comparison and input/output.
#include "core/Rational.h"

#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/NumberText.h"

#include <cfloat>
#include <istream>
#include <numeric>
#include <ostream>
#include <stdexcept>

namespace Halcyne {

namespace {

// Computes with 16-bit fractions by widening both operands to 64 bits, forming the plain cross
// products and handing them to SetFractionWide, which reduces, checks the range and stores.
// Arithmetic, negation and both kinds of input store through that one function, so they share its
// normal form and its overflow error. Comparisons skip the reduction and cross-multiply instead.
// The two readers turn the overflow error into the failure their own stream type reports.
bool FitsInt16(int64_t v)
{
    return v >= INT16_MIN && v <= INT16_MAX;
}

// The sign moved to the numerator, in 64 bits so that no product overflows.
struct WideFraction {
    int64_t n, d;
};

// A negative denominator would reverse the result of a cross-multiplied "less than". Stored values
// have one only with a zero numerator: 0/-4 becomes 0/4 here.
WideFraction SignOnNumerator(const Rational& r)
{
    const int64_t n = r.GetNumerator(), d = r.GetDenominator();
    return d < 0 ? WideFraction{-n, -d} : WideFraction{n, d};
}

} // namespace

Rational& Rational::SetFractionWide(int64_t numerator, int64_t denominator)
{
    int64_t n = numerator, d = denominator;
    // These cases skip the gcd, which would turn 0/5 into 0/1.
    if (d == 1 || d == 0 || n == 0) {
        // Stored as given.
    } else if (d == -1) {
        n = -n;
        d = 1;
    } else {
        // The gcd is taken on magnitudes and the sign put back afterwards: 6/-4 has g = 2 and
        // becomes -3/2.
        const bool negative = (n < 0) != (d < 0);
        const int64_t an = n < 0 ? -n : n;
        const int64_t ad = d < 0 ? -d : d;
        const int64_t g = std::gcd(an, ad);
        n = negative ? -(an / g) : an / g;
        d = ad / g;
    }
    // A zero result of arithmetic keeps its product denominator, which can be wider than
    // 16 bits (1/182 - 1/182): the value is plainly 0, so it is stored as 0/1.
    if (n == 0 && !FitsInt16(d))
        d = 1;
    // The check comes after the reduction, so large products may still fit, and before the members
    // are written, so a throw leaves the old value.
    if (!FitsInt16(n) || !FitsInt16(d))
        throw std::overflow_error("Rational: " + std::to_string(numerator) + "/" + std::to_string(denominator) +
                                  " does not fit in 16 bits");
    m_numerator = static_cast<int16_t>(n);
    m_denominator = static_cast<int16_t>(d);
    return *this;
}

double Rational::CalcValue() const
{
    if (m_denominator == 0)
        return m_numerator < 0 ? -DBL_MAX : DBL_MAX;
    return static_cast<double>(m_numerator) / m_denominator;
}

std::string Rational::String() const
{
    return FormatText("%d%c%d", GetNumerator(), '/', GetDenominator());
}

Rational& Rational::operator+=(const Rational& r)
{
    // The operands are copied out first, so r may be this same object. Two products of up to 2^30
    // can add up to 2^31, too much for 32 bits. 1/2 + 1/3 gives (2*1 + 3*1)/(2*3) = 5/6.
    const int64_t p = m_numerator, q = m_denominator, rn = r.m_numerator, s = r.m_denominator;
    return SetFractionWide(q * rn + s * p, q * s);
}

Rational& Rational::operator-=(const Rational& r)
{
    const int64_t p = m_numerator, q = m_denominator, rn = r.m_numerator, s = r.m_denominator;
    return SetFractionWide(s * p - q * rn, q * s);
}

Rational& Rational::operator*=(const Rational& r)
{
    const int64_t p = m_numerator, q = m_denominator, rn = r.m_numerator, s = r.m_denominator;
    return SetFractionWide(p * rn, q * s);
}

Rational& Rational::operator/=(const Rational& r)
{
    // Dividing by a zero value does not trap: 1/2 over 0/3 gives 3/0, the undefined mark. A
    // negative rn puts the sign in the denominator, and SetFractionWide moves it.
    const int64_t p = m_numerator, q = m_denominator, rn = r.m_numerator, s = r.m_denominator;
    return SetFractionWide(p * s, rn * q);
}

Rational Rational::operator-() const
{
    Rational result;
    // A negative denominator is negated in place of the numerator, so 0/-4 gives 0/4. Negating
    // -32768/1 throws, as 32768 does not fit.
    if (m_denominator < 0)
        result.SetFractionWide(int64_t{m_numerator}, -int64_t{m_denominator});
    else
        result.SetFractionWide(-int64_t{m_numerator}, int64_t{m_denominator});
    return result;
}

bool operator==(const Rational& a, const Rational& b)
{
    const WideFraction x = SignOnNumerator(a), y = SignOnNumerator(b);
    return y.d * x.n == x.d * y.n;
}

bool operator<(const Rational& a, const Rational& b)
{
    const WideFraction x = SignOnNumerator(a), y = SignOnNumerator(b);
    // For 1/3 < 1/2 this compares 2*1 with 3*1. Both denominators are non-negative by now, so the
    // direction holds.
    return y.d * x.n < x.d * y.n;
}

CArchive& operator<<(CArchive& ar, const Rational& r)
{
    return ar << static_cast<int16_t>(r.GetNumerator()) << static_cast<int16_t>(r.GetDenominator());
}

CArchive& operator>>(CArchive& ar, Rational& r)
{
    int16_t n = 0, d = 1;
    ar >> n >> d;
    // Two valid 16-bit numbers can still overflow once the sign moves: -32768/-1 would become
    // 32768/1. Such data is reported as an archive error.
    try {
        r.SetFraction(n, d);
    } catch (const std::overflow_error&) {
        AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
    }
    return ar;
}

std::ostream& operator<<(std::ostream& os, const Rational& r)
{
    const std::streamsize w = os.width();
    if (w < 1)
        return os << r.GetNumerator() << '/' << r.GetDenominator();
    os << r.GetNumerator();
    // Formatted output resets the width to 0, so it is set again before each part: width 3 prints
    // 1/2 as "  1  /  2".
    os.width(w);
    os << '/';
    os.width(w);
    return os << r.GetDenominator();
}

std::istream& operator>>(std::istream& is, Rational& r)
{
    short n = 0, d = 0;
    char slash = 0;
    if (!(is >> n) || !(is >> slash))
        return is;
    if (slash != '/') {
        // The character goes back before failbit is set, because a stream that has already failed
        // takes nothing back.
        is.putback(slash);
        is.setstate(is.rdbuf() != nullptr ? std::ios::failbit : std::ios::failbit | std::ios::badbit);
        return is;
    }
    if (!(is >> d))
        return is;
    try {
        r.SetFraction(n, d);
    } catch (const std::overflow_error&) {
        is.setstate(std::ios::failbit);
    }
    return is;
}

} // namespace Halcyne
