// Variant: one value of a dispatch call or of a persisted property: nothing, a Boolean, a 32-bit
// integer, a float, a double, a UTF-8 string or a colour (0x00BBGGRR, red in the low byte).
#pragma once

#include <cstdint>
#include <string>

struct Variant {
    enum class Kind { Empty, Bool, Int32, Float, Double, String, Color };

    Kind kind = Kind::Empty;
    bool boolValue = false;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    double doubleValue = 0.0;
    uint32_t colorValue = 0;
    std::string text;

    static Variant FromBool(bool v)
    {
        Variant r;
        r.kind = Kind::Bool;
        r.boolValue = v;
        return r;
    }
    static Variant FromInt(int32_t v)
    {
        Variant r;
        r.kind = Kind::Int32;
        r.intValue = v;
        return r;
    }
    static Variant FromFloat(float v)
    {
        Variant r;
        r.kind = Kind::Float;
        r.floatValue = v;
        return r;
    }
    static Variant FromDouble(double v)
    {
        Variant r;
        r.kind = Kind::Double;
        r.doubleValue = v;
        return r;
    }
    static Variant FromString(std::string v)
    {
        Variant r;
        r.kind = Kind::String;
        r.text = std::move(v);
        return r;
    }
    static Variant FromColor(uint32_t v)
    {
        Variant r;
        r.kind = Kind::Color;
        r.colorValue = v;
        return r;
    }

    // Conversions as automation coerces numbers among themselves; false for a string or
    // nothing where a number is asked, and for a number where a string is asked.
    bool ToBool(bool& out) const;
    bool ToInt(int32_t& out) const;
    bool ToFloat(float& out) const;
    bool ToDouble(double& out) const;
    bool ToColor(uint32_t& out) const;
    bool ToString(std::string& out) const;

    bool operator==(const Variant& other) const;
};
