// ColorArray: a growable array of colours with a name ("Undefined" until set).
#pragma once

#include "core/Color.h"

#include <string>
#include <vector>

class CArchive;

namespace Halcyne {

class ColorArray : public std::vector<Color> {
public:
    ColorArray() = default;
    explicit ColorArray(std::string name) : m_name(std::move(name)) {}

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    // The element count, each colour as its 32-bit value, then the name.
    void Serialize(CArchive& ar);

private:
    std::string m_name = "Undefined";
};

CArchive& operator<<(CArchive& ar, const ColorArray& colors);
CArchive& operator>>(CArchive& ar, ColorArray& colors);

} // namespace Halcyne
