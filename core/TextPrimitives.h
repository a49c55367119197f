// Screen-facing kinds placed in 3-D: texts, 3-D texts and 2-D rectangles of a size in pixels.
#pragma once

#include "core/Color.h"
#include "core/Font.h"
#include "core/GraphicsPrimitive.h"
#include "core/Point3d.h"

#include <string>

namespace Halcyne {

class TextPrimitive : public UnlitPrimitive {
public:
    TextPrimitive() = default;
    TextPrimitive(const char* text, const Color& color, const Font& font, unsigned id)
        : UnlitPrimitive(id), m_text(text ? text : ""), m_color(color), m_font(font)
    {
    }

    const char* GetText() const { return m_text.c_str(); }
    void SetText(const char* text) { m_text = text ? text : ""; }
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    const Font& GetFont() const { return m_font; }
    void SetFont(const Font& font) { m_font = font; }

    // u32 ID; u32 colour (all four bytes); string text; the face and u32 size (Font::LoadFace).
    void Serialize(CArchive& ar);

protected:
    void Store(CArchive& ar);
    void Load(CArchive& ar);

private:
    std::string m_text;
    Color m_color;
    Font m_font = Font::DefaultFont();
};

class Text3DPrimitive : public TextPrimitive {
public:
    Text3DPrimitive() = default;
    Text3DPrimitive(const char* text, const Point3d& position, double zOffset, const Color& color, const Font& font,
                    unsigned id)
        : TextPrimitive(text, color, font, id), m_position(position), m_zOffset(zOffset)
    {
    }
    Text3DPrimitive(const char* text, const Point3d& position, const Color& color, unsigned id)
        : Text3DPrimitive(text, position, 0.0, color, Font::DefaultFont(), id)
    {
    }

    const Point3d& GetPosition() const { return m_position; }
    void SetPosition(const Point3d& position) { m_position = position; }
    double GetZOffset() const { return m_zOffset; }
    void SetZOffset(double zOffset) { m_zOffset = zOffset; }
    // True: drawn as flat screen text at the position's x and y.
    bool GetIsAnnotation() const { return m_isAnnotation; }
    void SetIsAnnotation(bool isAnnotation) { m_isAnnotation = isAnnotation; }

    // The text; point position; f64 z offset; u32 is annotation.
    void Serialize(CArchive& ar);

private:
    void Load(CArchive& ar);

    Point3d m_position;
    double m_zOffset = 0;
    bool m_isAnnotation = false;
};

// A rectangle of a size in pixels centred on a 3-D point. It has no archive form.
class Rect2DPrimitive : public UnlitPrimitive {
public:
    Rect2DPrimitive() = default;
    Rect2DPrimitive(const Point3d& coord, const Color& color, int width, int height, unsigned id)
        : UnlitPrimitive(id), m_coord(coord), m_color(color), m_width(width), m_height(height)
    {
    }

    const Point3d& GetCoord() const { return m_coord; }
    void SetCoord(const Point3d& coord) { m_coord = coord; }
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    int GetHeight() const { return m_height; }
    void SetHeight(int height) { m_height = height; }

private:
    Point3d m_coord;
    Color m_color;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

} // namespace Halcyne
