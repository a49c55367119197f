// Color conversions, arithmetic, text and archive forms.
#include "core/Color.h"

#include "core/StringUtils.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace Halcyne {

// Scales, parses, prints and archives four-byte colours. Scaling takes each channel to a float and
// back through FloatToByte, which wraps instead of clamping; the compound operators do that work
// and the free ones call them on a copy. The text setter and the stream reader parse into locals
// first, so input they reject leaves the colour as it was.
uint8_t Color::FloatToByte(float f)
{
    // The product is taken in float, as the channel floats were made, so that every byte
    // survives the round trip through ByteToFloat.
    const float scaled = f * 255.0f;
    if (!std::isfinite(scaled))
        return 0;
    // fmod keeps the low eight bits of values far outside the int range without overflow.
    const double wrapped = std::fmod(std::trunc(static_cast<double>(scaled)), 256.0);
    // A truncated 382 leaves 126. fmod keeps the sign, so -255 reaches the mask still negative and
    // gives 1.
    return static_cast<uint8_t>(static_cast<int>(wrapped) & 0xFF);
}

namespace {

Color ColorFromScaledChannels(float r, float g, float b, uint8_t a)
{
    // This constructor sets the transparency to 0, so the caller's value has to be put back
    // afterwards.
    Color out(Color::FloatToByte(r), Color::FloatToByte(g), Color::FloatToByte(b));
    out.SetA(a);
    return out;
}

// The free operators clear the transparency byte that the compound ones keep.
Color ColorWithoutAlpha(Color c)
{
    c.SetA(uint8_t{0});
    return c;
}

} // namespace

Color& Color::operator*=(double x)
{
    return *this = ColorFromScaledChannels(static_cast<float>(GetRFloat() * x), static_cast<float>(GetGFloat() * x),
                               static_cast<float>(GetBFloat() * x), GetA());
}

Color& Color::operator*=(float x)
{
    return *this = ColorFromScaledChannels(GetRFloat() * x, GetGFloat() * x, GetBFloat() * x, GetA());
}

Color& Color::operator/=(double x)
{
    if (x == 0)
        return *this;
    return *this = ColorFromScaledChannels(static_cast<float>(GetRFloat() / x), static_cast<float>(GetGFloat() / x),
                               static_cast<float>(GetBFloat() / x), GetA());
}

Color& Color::operator/=(float x)
{
    if (x == 0)
        return *this;
    return *this = ColorFromScaledChannels(GetRFloat() / x, GetGFloat() / x, GetBFloat() / x, GetA());
}

Color operator*(const Color& c, double x) { return ColorWithoutAlpha(Color(c) *= x); }
Color operator*(const Color& c, float x) { return ColorWithoutAlpha(Color(c) *= x); }

// Zero is tested here as well, because /= would return the copy unchanged and ColorWithoutAlpha
// would then clear its transparency.
Color operator/(const Color& c, double x) { return x == 0 ? c : ColorWithoutAlpha(Color(c) /= x); }
Color operator/(const Color& c, float x) { return x == 0 ? c : ColorWithoutAlpha(Color(c) /= x); }

void Color::SetRGB(const std::string& text)
{
    if (text.empty())
        return;
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) {
        static constexpr struct {
            const char* name;
            Color (*make)();
        } kNamed[] = {{"black", &Color::Black}, {"red", &Color::Red},         {"green", &Color::Green},
                      {"yellow", &Color::Yellow}, {"blue", &Color::Blue},     {"magenta", &Color::Magenta},
                      {"cyan", &Color::Cyan},     {"white", &Color::White},   {"grey", &Color::Grey}};
        for (const auto& named : kNamed) {
            if (StringUtils::EqualsIgnoringCase(text, named.name)) {
                *this = named.make();
                return;
            }
        }
        return;
    }
    long values[3] = {0, 0, 0};
    std::string_view rest = text;
    for (long& v : values) {
        // The result is the number of characters to skip; 0 gives up with the colour untouched.
        // Text after the third number is ignored.
        const std::size_t used = ParseLong(rest, v);
        if (used == 0)
            return;
        rest.remove_prefix(used);
    }
    // Clamping comes before the narrowing to int: 300, -5 and 20 are stored as 255, 0 and 20.
    SetRGB(static_cast<int>(std::clamp(values[0], 0L, 255L)), static_cast<int>(std::clamp(values[1], 0L, 255L)),
           static_cast<int>(std::clamp(values[2], 0L, 255L)));
}

std::string Color::GetRGBString() const
{
    return FormatText("%d %d %d", GetR(), GetG(), GetB());
}

void Color::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << *this;
    else
        ar >> *this;
}

CArchive& operator<<(CArchive& ar, const Color& c)
{
    // GetRGB() is called by name because the implicit uint32_t conversion masks the transparency
    // off.
    return ar << c.GetRGB();
}

CArchive& operator>>(CArchive& ar, Color& c)
{
    uint32_t rgba = 0;
    ar >> rgba;
    c = rgba;
    return ar;
}

std::istream& operator>>(std::istream& is, Color& c)
{
    int r = 0, g = 0, b = 0, a = 0;
    // This setter keeps the low eight bits, so 256 is stored as 0, unlike the clamped text form.
    if (is >> r >> g >> b >> a)
        c.SetRGB(r, g, b, a);
    return is;
}

std::ostream& operator<<(std::ostream& os, const Color& c)
{
    // Inserting a number resets the stream's width to 0, so it is saved here and set again before
    // each later channel. A width of 4 pads every channel to four columns, with no separator
    // added.
    const std::streamsize w = os.width();
    const int channels[4] = {c.GetR(), c.GetG(), c.GetB(), c.GetA()};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (w < 1)
                os << ' ';
            else
                os.width(w);
        }
        os << channels[i];
    }
    return os;
}

} // namespace Halcyne
