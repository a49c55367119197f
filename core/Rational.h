// Rational: an exact fraction of two 16-bit integers, kept in lowest terms with the sign on
// the numerator. A zero denominator marks an undefined value. Results that do not fit in
// 16 bits raise std::overflow_error and leave the value as it was.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

class CArchive;

namespace Halcyne {

class Rational {
public:
    Rational(int numerator = 0, int denominator = 1) { SetFraction(numerator, denominator); }

    int GetNumerator() const { return m_numerator; }
    int GetDenominator() const { return m_denominator; }
    void GetFraction(int16_t& numerator, int16_t& denominator) const { numerator = m_numerator; denominator = m_denominator; }
    void GetFraction(int& numerator, int& denominator) const { numerator = m_numerator; denominator = m_denominator; }
    void GetFraction(long& numerator, long& denominator) const { numerator = m_numerator; denominator = m_denominator; }

    // Stores as given when the denominator is 1 or 0 or the numerator is 0 (0/5 and 0/-4
    // stay; a zero over a denominator wider than 16 bits becomes 0/1); otherwise in lowest
    // terms with a positive denominator.
    Rational& SetFraction(int numerator, int denominator) { return SetFractionWide(numerator, denominator); }
    Rational& SetNumerator(int numerator) { return SetFraction(numerator, m_denominator); }
    Rational& SetDenominator(int denominator) { return SetFraction(m_numerator, denominator); }

    // numerator / denominator; +-DBL_MAX for a zero denominator (0/0 gives +DBL_MAX).
    double CalcValue() const;
    explicit operator double() const { return CalcValue(); }
    // "%d/%d" of numerator and denominator.
    std::string String() const;

    Rational& operator+=(const Rational& r);
    Rational& operator-=(const Rational& r);
    Rational& operator*=(const Rational& r);
    Rational& operator/=(const Rational& r);

    // Both leave the operand alone and return a new, simplified value.
    Rational operator+() const { return Rational(m_numerator, m_denominator); }
    Rational operator-() const;
    // True for a zero numerator over a non-zero denominator.
    bool operator!() const { return m_numerator == 0 && m_denominator != 0; }

private:
    Rational& SetFractionWide(int64_t numerator, int64_t denominator);

    int16_t m_numerator = 0;
    int16_t m_denominator = 1;
};

inline Rational operator+(const Rational& a, const Rational& b) { return Rational(a) += b; }
inline Rational operator-(const Rational& a, const Rational& b) { return Rational(a) -= b; }
inline Rational operator*(const Rational& a, const Rational& b) { return Rational(a) *= b; }
inline Rational operator/(const Rational& a, const Rational& b) { return Rational(a) /= b; }

// By cross multiplication after moving any sign of the denominator to the numerator; every
// n/0 equals every other m/0.
bool operator==(const Rational& a, const Rational& b);
bool operator<(const Rational& a, const Rational& b);
inline bool operator!=(const Rational& a, const Rational& b) { return !(a == b); }
inline bool operator<=(const Rational& a, const Rational& b) { return a < b || a == b; }
inline bool operator>(const Rational& a, const Rational& b) { return !(a <= b); }
inline bool operator>=(const Rational& a, const Rational& b) { return !(a < b); }

// Numerator and denominator as two 16-bit integers; read back through SetFraction.
CArchive& operator<<(CArchive& ar, const Rational& r);
CArchive& operator>>(CArchive& ar, Rational& r);
// "n/d"; with a field width each of the three parts takes that width.
std::ostream& operator<<(std::ostream& os, const Rational& r);
// Reads n, '/', d; on failure the stream fails and the value is unchanged.
std::istream& operator>>(std::istream& is, Rational& r);

} // namespace Halcyne
