// Color: red, green, blue and a transparency byte (0 opaque), held as one 32-bit value with
// red in the low byte. Channel arithmetic keeps the low eight bits; nothing is clamped.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

class CArchive;

namespace Halcyne {

class Color {
public:
    constexpr Color() : m_c{0, 0, 0, 0} {}
    constexpr Color(int r, int g, int b) : m_c{Low(r), Low(g), Low(b), 0} {}
    constexpr Color(int r, int g, int b, int a) : m_c{Low(r), Low(g), Low(b), Low(a)} {}
    Color(float r, float g, float b) : m_c{FloatToByte(r), FloatToByte(g), FloatToByte(b), 0} {}
    Color(float r, float g, float b, float a) : m_c{FloatToByte(r), FloatToByte(g), FloatToByte(b), FloatToByte(a)} {}
    explicit constexpr Color(uint32_t rgba)
        : m_c{static_cast<uint8_t>(rgba), static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba >> 16),
              static_cast<uint8_t>(rgba >> 24)} {}
    Color& operator=(uint32_t rgba) { return *this = Color(rgba); }

    uint8_t GetR() const { return m_c[0]; }
    uint8_t GetG() const { return m_c[1]; }
    uint8_t GetB() const { return m_c[2]; }
    uint8_t GetA() const { return m_c[3]; }
    float GetRFloat() const { return ByteToFloat(m_c[0]); }
    float GetGFloat() const { return ByteToFloat(m_c[1]); }
    float GetBFloat() const { return ByteToFloat(m_c[2]); }
    float GetAFloat() const { return ByteToFloat(m_c[3]); }

    constexpr uint32_t GetRGB() const
    {
        return uint32_t{m_c[0]} | uint32_t{m_c[1]} << 8 | uint32_t{m_c[2]} << 16 | uint32_t{m_c[3]} << 24;
    }
    void GetRGB(uint32_t& rgba) const { rgba = GetRGB(); }
    void GetRGB(uint8_t& r, uint8_t& g, uint8_t& b) const { r = m_c[0]; g = m_c[1]; b = m_c[2]; }
    void GetRGB(uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) const { GetRGB(r, g, b); a = m_c[3]; }
    void GetRGB(int& r, int& g, int& b) const { r = m_c[0]; g = m_c[1]; b = m_c[2]; }
    void GetRGB(int& r, int& g, int& b, int& a) const { GetRGB(r, g, b); a = m_c[3]; }
    void GetRGB(float& r, float& g, float& b) const { r = GetRFloat(); g = GetGFloat(); b = GetBFloat(); }
    void GetRGB(float& r, float& g, float& b, float& a) const { GetRGB(r, g, b); a = GetAFloat(); }

    void SetR(uint8_t r) { m_c[0] = r; }
    void SetG(uint8_t g) { m_c[1] = g; }
    void SetB(uint8_t b) { m_c[2] = b; }
    void SetA(uint8_t a) { m_c[3] = a; }
    void SetR(float r) { m_c[0] = FloatToByte(r); }
    void SetG(float g) { m_c[1] = FloatToByte(g); }
    void SetB(float b) { m_c[2] = FloatToByte(b); }
    void SetA(float a) { m_c[3] = FloatToByte(a); }
    void SetRGB(uint32_t rgba) { *this = Color(rgba); }
    // The three-channel forms keep the transparency.
    void SetRGB(int r, int g, int b) { m_c[0] = Low(r); m_c[1] = Low(g); m_c[2] = Low(b); }
    void SetRGB(int r, int g, int b, int a) { SetRGB(r, g, b); m_c[3] = Low(a); }
    void SetRGB(uint8_t r, uint8_t g, uint8_t b) { m_c[0] = r; m_c[1] = g; m_c[2] = b; }
    void SetRGB(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { SetRGB(r, g, b); m_c[3] = a; }
    void SetRGB(float r, float g, float b) { SetR(r); SetG(g); SetB(b); }
    void SetRGB(float r, float g, float b, float a) { SetRGB(r, g, b); SetA(a); }
    // A colour name (black, red, green, yellow, blue, magenta, cyan, white, grey; any case),
    // which clears the transparency, or three integers clamped to 0..255, which keep it.
    // Anything else changes nothing.
    void SetRGB(const std::string& text);
    // "%d %d %d" of red, green, blue.
    std::string GetRGBString() const;

    operator const unsigned char*() const { return m_c; }
    // Red, green and blue without the transparency.
    operator uint32_t() const { return GetRGB() & 0x00FFFFFFu; }

    // Float of a byte: byte * 0.003921569f. Byte of a float: trunc(f * 255), low eight bits.
    static float ByteToFloat(uint8_t byte) { return static_cast<float>(byte) * 0.003921569f; }
    static uint8_t FloatToByte(float f);

    // Scale red, green and blue (low eight bits kept); the transparency is untouched.
    Color& operator*=(double x);
    Color& operator*=(float x);
    // Nothing changes when x is zero.
    Color& operator/=(double x);
    Color& operator/=(float x);

    void Serialize(CArchive& ar);

    static constexpr Color Black() { return Color(0, 0, 0); }
    static constexpr Color Red() { return Color(255, 0, 0); }
    static constexpr Color Green() { return Color(0, 255, 0); }
    static constexpr Color Yellow() { return Color(255, 255, 0); }
    static constexpr Color Selected() { return Color(255, 255, 0); }
    static constexpr Color Blue() { return Color(0, 0, 255); }
    static constexpr Color Magenta() { return Color(255, 0, 255); }
    static constexpr Color Cyan() { return Color(0, 255, 255); }
    static constexpr Color White() { return Color(255, 255, 255); }
    static constexpr Color Grey() { return Color(127, 127, 127); }
    static constexpr Color ReadOnly() { return Color(230, 230, 230); }
    static constexpr Color Hidden() { return Color(135, 135, 135); }

private:
    static constexpr uint8_t Low(int v) { return static_cast<uint8_t>(v & 0xFF); }

    uint8_t m_c[4];
};

inline bool operator==(const Color& a, const Color& b) { return a.GetRGB() == b.GetRGB(); }
inline bool operator!=(const Color& a, const Color& b) { return !(a == b); }

// Scaled red, green and blue with transparency 0.
Color operator*(const Color& c, double x);
Color operator*(const Color& c, float x);
// As *, but a plain copy (transparency kept) when x is zero.
Color operator/(const Color& c, double x);
Color operator/(const Color& c, float x);

// One unsigned 32-bit value.
CArchive& operator<<(CArchive& ar, const Color& c);
CArchive& operator>>(CArchive& ar, Color& c);
// Four integers r g b a; the colour changes only when all four were read.
std::istream& operator>>(std::istream& is, Color& c);
std::ostream& operator<<(std::ostream& os, const Color& c);

} // namespace Halcyne
