// Variant conversions.
#include "control/core/Variant.h"

#include <cmath>
#include <limits>

namespace {

// The value of a numeric variant as a double; false for a string or nothing.
bool NumberOf(const Variant& v, double& out)
{
    // A double holds every value of these kinds exactly, so nothing is lost before the caller
    // rounds or narrows.
    switch (v.kind) {
    case Variant::Kind::Bool:
        out = v.boolValue ? 1.0 : 0.0;
        return true;
    case Variant::Kind::Int32:
        out = v.intValue;
        return true;
    case Variant::Kind::Float:
        out = v.floatValue;
        return true;
    case Variant::Kind::Double:
        out = v.doubleValue;
        return true;
    case Variant::Kind::Color:
        out = v.colorValue;
        return true;
    default:
        return false;
    }
}

} // namespace

bool Variant::ToBool(bool& out) const
{
    double d = 0.0;
    if (!NumberOf(*this, d) || std::isnan(d))
        return false;
    out = d != 0.0;
    return true;
}

bool Variant::ToInt(int32_t& out) const
{
    // The bits are kept as they are. By way of a double, 0x80000005 would be refused as too large;
    // here it becomes -2147483643.
    if (kind == Kind::Color) {
        out = static_cast<int32_t>(colorValue);
        return true;
    }
    double d = 0.0;
    // NaN must be stopped here, since both range comparisons below would be false for it and let
    // it through.
    if (!NumberOf(*this, d) || !std::isfinite(d))
        return false;
    // Automation rounds halves to even; out of range is a type mismatch.
    const double r = std::nearbyint(d);
    // The range is tested after rounding and before the cast, which is undefined outside it:
    // 2147483647.4 passes as 2147483647, while 2147483647.5 rounds to 2147483648 and fails.
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(r);
    return true;
}

bool Variant::ToFloat(float& out) const
{
    double d = 0.0;
    if (!NumberOf(*this, d))
        return false;
    out = static_cast<float>(d);
    return true;
}

bool Variant::ToDouble(double& out) const
{
    return NumberOf(*this, out);
}

bool Variant::ToColor(uint32_t& out) const
{
    if (kind == Kind::Color) {
        out = colorValue;
        return true;
    }
    int32_t i = 0;
    // Other numbers follow ToInt's rounding and range, and a negative one keeps its bit pattern:
    // -1 gives 0xFFFFFFFF.
    if (!ToInt(i))
        return false;
    out = static_cast<uint32_t>(i);
    return true;
}

bool Variant::ToString(std::string& out) const
{
    if (kind != Kind::String)
        return false;
    out = text;
    return true;
}

bool Variant::operator==(const Variant& other) const
{
    // No conversion takes place: an Int32 1 differs from a Double 1.0. A NaN differs even from
    // itself.
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::Empty:
        return true;
    case Kind::Bool:
        return boolValue == other.boolValue;
    case Kind::Int32:
        return intValue == other.intValue;
    case Kind::Float:
        return floatValue == other.floatValue;
    case Kind::Double:
        return doubleValue == other.doubleValue;
    case Kind::String:
        return text == other.text;
    case Kind::Color:
        return colorValue == other.colorValue;
    }
    return false;
}
