// The 2-D annotation kinds, in window coordinates: line segments and polylines, and the shapes
// (rectangles, ellipses, triangles, text strings, text boxes and callouts) with their outline,
// fill and stipple settings. Their Serialize (and SetPoints of the lines) are overridden.
#pragma once

#include "core/Color.h"
#include "core/Font.h"
#include "core/GraphicsPrimitive.h"
#include "core/Point2d.h"
#include "core/Point3d.h"

#include <string>

namespace Halcyne {

// Holds the settings of flat annotations and their archive form, without any drawing. There are
// two families: lines, which own a list of points, and shapes, which own an origin with outline,
// fill and stipple settings and are extended step by step up to the callout. Setters mostly just
// replace one value and leave related ones alone, so keeping them in agreement is up to the
// caller. Serialize is the virtual way in for both directions; the Store and Load helpers behind
// it are not virtual, and derived shapes put the base fields first and append their own.
class UnlitLinePrimitive : public UnlitPrimitive {
public:
    UnlitLinePrimitive() = default;
    explicit UnlitLinePrimitive(unsigned id) : UnlitPrimitive(id) {}
    // The list of points stays empty until SetPoints or a load fills it.
    UnlitLinePrimitive(const Color& color, int width, unsigned id) : UnlitPrimitive(id), m_color(color), m_width(width)
    {
    }
    UnlitLinePrimitive(const Point2d::Array& points, const Color& color, int width, unsigned id)
        : UnlitPrimitive(id), m_points(points), m_color(color), m_width(width)
    {
    }
    // Declaring the destructor would otherwise suppress the implicit moves, and a moved line would
    // copy its points.
    UnlitLinePrimitive(const UnlitLinePrimitive&) = default;
    UnlitLinePrimitive(UnlitLinePrimitive&&) = default;
    UnlitLinePrimitive& operator=(const UnlitLinePrimitive&) = default;
    UnlitLinePrimitive& operator=(UnlitLinePrimitive&&) = default;
    virtual ~UnlitLinePrimitive() = default;

    const Point2d::Array& GetPoints() const { return m_points; }
    // Virtual so that a segment can cut the list to two points; code holding a base reference must
    // not assume that all the points it passed are kept.
    virtual void SetPoints(const Point2d::Array& points);
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width; }

    // u32 ID; the points (count, two f64 each); u32 colour; i32 width.
    virtual void Serialize(CArchive& ar);

protected:
    // Not virtual: a call runs the version of the class it is made through. They are protected so
    // that callers use Serialize, which picks the direction.
    void Store(CArchive& ar);
    void Load(CArchive& ar);

    // Protected, not private, because the segment fills and trims the list directly.
    Point2d::Array m_points;
    Color m_color = Color::White();
    int32_t m_width = 1;
};

// Exactly two points.
class LineSegmentPrimitive : public UnlitLinePrimitive {
public:
    // Starts without points: GetPoints is empty until two or more are set or a line is loaded.
    LineSegmentPrimitive() = default;
    LineSegmentPrimitive(const Color& color, int width, unsigned id) : UnlitLinePrimitive(color, width, id) {}
    LineSegmentPrimitive(const Point2d& p1, const Point2d& p2, const Color& color, int width, unsigned id);

    // Keeps the first two points; fewer than two leave the segment as it was.
    void SetPoints(const Point2d::Array& points) override;
};

// Adds neither fields nor overrides: it keeps the full list, whatever its length, and is archived
// just as the base line is.
class PolylinePrimitive : public UnlitLinePrimitive {
public:
    PolylinePrimitive() = default;
    PolylinePrimitive(const Color& color, int width, unsigned id) : UnlitLinePrimitive(color, width, id) {}
    PolylinePrimitive(const Point2d::Array& points, const Color& color, int width, unsigned id)
        : UnlitLinePrimitive(points, color, width, id)
    {
    }
};

// Common base of the closed shapes and the texts. The flags are independent of the values they
// govern: switching the fill or outline off keeps its colour and width, which are there again when
// it is switched back on.
class UnlitShapePrimitive : public UnlitPrimitive {
public:
    // Handed to the renderer (0 to 5); the core library knows only the default.
    enum StipplePattern : uint32_t { DefaultStipple = 4 };

    UnlitShapePrimitive() = default;
    explicit UnlitShapePrimitive(unsigned id) : UnlitPrimitive(id) {}
    // Stippling is not among the arguments: a new shape starts unstippled with the default
    // pattern, and the setters change that.
    UnlitShapePrimitive(const Point2d& origin, bool outlined, const Color& foreground, int outlineWidth, bool filled,
                        const Color& background, unsigned id)
        : UnlitPrimitive(id), m_origin(origin), m_isOutlined(outlined), m_foreground(foreground),
          m_outlineWidth(outlineWidth), m_isFilled(filled), m_background(background)
    {
    }
    // Spelled out for the same reason as in the line class: the declared destructor would leave
    // the class without implicit moves.
    UnlitShapePrimitive(const UnlitShapePrimitive&) = default;
    UnlitShapePrimitive(UnlitShapePrimitive&&) = default;
    UnlitShapePrimitive& operator=(const UnlitShapePrimitive&) = default;
    UnlitShapePrimitive& operator=(UnlitShapePrimitive&&) = default;
    virtual ~UnlitShapePrimitive() = default;

    const Point2d& GetOrigin() const { return m_origin; }
    void SetOrigin(const Point2d& origin) { m_origin = origin; }
    bool GetIsOutlined() const { return m_isOutlined; }
    void SetIsOutlined(bool outlined) { m_isOutlined = outlined; }
    const Color& GetForegroundColor() const { return m_foreground; }
    void SetForegroundColor(const Color& color) { m_foreground = color; }
    int GetOutlineWidth() const { return m_outlineWidth; }
    void SetOutlineWidth(int width) { m_outlineWidth = width; }
    bool GetIsFilled() const { return m_isFilled; }
    void SetIsFilled(bool filled) { m_isFilled = filled; }
    const Color& GetBackgroundColor() const { return m_background; }
    void SetBackgroundColor(const Color& color) { m_background = color; }
    bool GetIsStippled() const { return m_isStippled; }
    void SetIsStippled(bool stippled) { m_isStippled = stippled; }
    StipplePattern GetStipplePattern() const { return m_stipplePattern; }
    // Only records the pattern. It does not turn stippling on; SetIsStippled does that.
    void SetStipplePattern(StipplePattern pattern) { m_stipplePattern = pattern; }

    // u32 ID; 2-D origin; u32 foreground; u32 background; u32 outlined; i32 outline width;
    // u32 filled; u32 stippled; u32 stipple pattern.
    virtual void Serialize(CArchive& ar);

protected:
    // Derived shapes call these first, since the fields below are private to this class.
    void Store(CArchive& ar);
    void Load(CArchive& ar);

private:
    // Derived classes reach these fields through the accessors, so a check added to a setter would
    // hold for them too, though not for Load.
    Point2d m_origin;
    // The defaults give a white outline of width 1 and no fill.
    bool m_isOutlined = true;
    Color m_foreground = Color::White();
    int32_t m_outlineWidth = 1;
    bool m_isFilled = false;
    Color m_background = Color::White();
    bool m_isStippled = false;
    StipplePattern m_stipplePattern = DefaultStipple;
};

// The origin is a corner; the size is the width and height.
class RectanglePrimitive : public UnlitShapePrimitive {
public:
    RectanglePrimitive() = default;
    // The size comes before the origin, and both are Point2d, so swapped arguments would compile
    // without a warning.
    RectanglePrimitive(const Point2d& size, const Point2d& origin, bool outlined, const Color& foreground,
                       int outlineWidth, bool filled, const Color& background, unsigned id)
        : UnlitShapePrimitive(origin, outlined, foreground, outlineWidth, filled, background, id), m_size(size)
    {
    }
    // Leaves the size at the Point2d default; set it with SetSize.
    RectanglePrimitive(const Point2d& origin, bool outlined, const Color& foreground, int outlineWidth, bool filled,
                       const Color& background, unsigned id)
        : UnlitShapePrimitive(origin, outlined, foreground, outlineWidth, filled, background, id)
    {
    }

    const Point2d& GetSize() const { return m_size; }
    // The meaning depends on the class. With origin (100, 100) and size (30, 20), a rectangle is
    // 30 wide and 20 high from that corner, while an ellipse reaches from 70 to 130 across and
    // from 80 to 120 down.
    void SetSize(const Point2d& size) { m_size = size; }

    // The shape; 2-D size.
    void Serialize(CArchive& ar) override;

protected:
    // Protected because the ellipse archives itself with them.
    void Store(CArchive& ar);
    void Load(CArchive& ar);

private:
    Point2d m_size;
};

// The origin is the centre; the size holds the two semi-axes.
class EllipsePrimitive : public RectanglePrimitive {
public:
    using RectanglePrimitive::RectanglePrimitive;
    // Overridden although there are no new fields, so that loading works on an EllipsePrimitive,
    // not on a plain rectangle.
    void Serialize(CArchive& ar) override;
};

// Keeps three corners besides the shape's origin. The constructor sets the origin and point 1 to
// the same place, but they are separate values: moving a triangle means setting all three points
// and the origin.
class TriangleShapePrimitive : public UnlitShapePrimitive {
public:
    TriangleShapePrimitive() = default;
    // The origin is point 1.
    TriangleShapePrimitive(const Point2d& p1, const Point2d& p2, const Point2d& p3, bool outlined,
                           const Color& foreground, int outlineWidth, bool filled, const Color& background,
                           unsigned id)
        : UnlitShapePrimitive(p1, outlined, foreground, outlineWidth, filled, background, id), m_point1(p1),
          m_point2(p2), m_point3(p3)
    {
    }

    const Point2d& GetPoint1() const { return m_point1; }
    // Leaves the origin where it was.
    void SetPoint1(const Point2d& p) { m_point1 = p; }
    const Point2d& GetPoint2() const { return m_point2; }
    void SetPoint2(const Point2d& p) { m_point2 = p; }
    const Point2d& GetPoint3() const { return m_point3; }
    void SetPoint3(const Point2d& p) { m_point3 = p; }

    // The shape; three 2-D points.
    void Serialize(CArchive& ar) override;

private:
    // Private, as no class here derives from the triangle; one with fields of its own would need
    // access to it.
    void Load(CArchive& ar);

    Point2d m_point1;
    Point2d m_point2;
    Point2d m_point3;
};

// A shape that carries text, its font and an editing cursor. The text box and the callout build on
// it, so a field added to its archive form shifts everything they store after it.
class TextStringPrimitive : public UnlitShapePrimitive {
public:
    TextStringPrimitive() = default;
    explicit TextStringPrimitive(unsigned id) : UnlitShapePrimitive(id) {}
    TextStringPrimitive(const std::string& text, const Font& font, const Point2d& origin, bool outlined,
                        const Color& foreground, int outlineWidth, bool filled, const Color& background, unsigned id)
        : UnlitShapePrimitive(origin, outlined, foreground, outlineWidth, filled, background, id), m_text(text),
          m_font(font)
    {
    }
    // For a text to be filled in later: it starts empty, in the default font.
    TextStringPrimitive(const Point2d& origin, bool outlined, const Color& foreground, int outlineWidth, bool filled,
                        const Color& background, unsigned id)
        : UnlitShapePrimitive(origin, outlined, foreground, outlineWidth, filled, background, id)
    {
    }

    const std::string& GetTextString() const { return m_text; }
    // Does not touch the cursor position, so a caller who shortens the text has to move the cursor
    // as well.
    void SetTextString(const std::string& text) { m_text = text; }
    const Font& GetFont() const { return m_font; }
    void SetFont(const Font& font) { m_font = font; }
    int GetCursorPosition() const { return m_cursorPosition; }
    // Taken as it is, with no comparison with the length of the text.
    void SetCursorPosition(int position) { m_cursorPosition = position; }
    bool GetShowCursor() const { return m_showCursor; }
    void SetShowCursor(bool show) { m_showCursor = show; }

    // The shape; string text; the face and u32 size (Font::LoadFace); i32 cursor position;
    // u32 show cursor (loaded as true only for 1).
    void Serialize(CArchive& ar) override;

protected:
    void Store(CArchive& ar);
    void Load(CArchive& ar);

private:
    std::string m_text;
    Font m_font = Font::DefaultFont();
    int32_t m_cursorPosition = 0;
    // Hidden unless asked for; none of the constructors takes this flag or the cursor position.
    bool m_showCursor = false;
};

// A text string with a width and a switch for its handles. Only the width is kept, so a height has
// to be worked out from the text and font elsewhere.
class TextBoxPrimitive : public TextStringPrimitive {
public:
    TextBoxPrimitive() = default;
    explicit TextBoxPrimitive(unsigned id) : TextStringPrimitive(id) {}
    // The box's own two values come first, then the text string's arguments in their usual order.
    TextBoxPrimitive(float boxWidth, bool showHandles, const std::string& text, const Font& font,
                     const Point2d& origin, bool outlined, const Color& foreground, int outlineWidth, bool filled,
                     const Color& background, unsigned id)
        : TextStringPrimitive(text, font, origin, outlined, foreground, outlineWidth, filled, background, id),
          m_boxWidth(boxWidth), m_showHandles(showHandles)
    {
    }
    // Without the first two arguments the width is 0 and the handles are hidden.
    TextBoxPrimitive(const std::string& text, const Font& font, const Point2d& origin, bool outlined,
                     const Color& foreground, int outlineWidth, bool filled, const Color& background, unsigned id)
        : TextStringPrimitive(text, font, origin, outlined, foreground, outlineWidth, filled, background, id)
    {
    }

    // Pixels at font scale 1.
    float GetBoxWidth() const { return m_boxWidth; }
    void SetBoxWidth(float width) { m_boxWidth = width; }
    bool GetShowHandles() const { return m_showHandles; }
    void SetShowHandles(bool show) { m_showHandles = show; }

    // The text string; f32 box width; u32 show handles (loaded as true only for 1).
    void Serialize(CArchive& ar) override;

protected:
    // They hide the text string's versions and call them first, and the callout does the same with
    // these.
    void Store(CArchive& ar);
    void Load(CArchive& ar);

private:
    float m_boxWidth = 0;
    bool m_showHandles = false;
};

// A text box tied to a point in space. The 3-D location is what the caller sets; the 2-D one is a
// result kept beside it, good only for the view in which it was worked out.
class TextCalloutPrimitive : public TextBoxPrimitive {
public:
    TextCalloutPrimitive() = default;
    explicit TextCalloutPrimitive(unsigned id) : TextBoxPrimitive(id) {}
    // Sets the 3-D location only; the window position keeps its default until SetLocation2d is
    // called.
    TextCalloutPrimitive(const Point3d& location, float boxWidth, bool showHandles, const std::string& text,
                         const Font& font, const Point2d& origin, bool outlined, const Color& foreground,
                         int outlineWidth, bool filled, const Color& background, unsigned id)
        : TextBoxPrimitive(boxWidth, showHandles, text, font, origin, outlined, foreground, outlineWidth, filled,
                           background, id),
          m_location(location)
    {
    }
    TextCalloutPrimitive(float boxWidth, bool showHandles, const std::string& text, const Font& font,
                         const Point2d& origin, bool outlined, const Color& foreground, int outlineWidth, bool filled,
                         const Color& background, unsigned id)
        : TextBoxPrimitive(boxWidth, showHandles, text, font, origin, outlined, foreground, outlineWidth, filled,
                           background, id)
    {
    }

    // The 3-D point the callout refers to.
    const Point3d& GetLocation() const { return m_location; }
    // The stored window position is not recomputed here and goes on describing the old location
    // until it is next set.
    void SetLocation(const Point3d& location) { m_location = location; }
    // Where that point lies in the window; set by the renderer during a frame.
    const Point2d& GetLocation2d() const { return m_location2d; }
    void SetLocation2d(const Point2d& location) { m_location2d = location; }

    // The text box; point location; 2-D point location.
    void Serialize(CArchive& ar) override;

private:
    // There is no matching Store: Serialize writes the text box part and then adds the two
    // locations itself.
    void Load(CArchive& ar);

    Point3d m_location;
    // Archived along with the location, so a loaded callout has the window position from the time
    // it was stored.
    Point2d m_location2d;
};

} // namespace Halcyne
