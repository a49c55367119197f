// Drawing of the 2-D annotation kinds: segments, polylines, rectangles, ellipses, triangles,
// text strings, word-wrapped text boxes and callouts with their leader to the nearest corner.
// Everything is in view-centred pixels, so shapes keep their pixel size when the view zooms.
#include "renderer/RenderGL.h"

#include "renderer/GLColor.h"

#include "core/AnnotationPrimitives.h"
#include "core/TextPrimitives.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

using Halcyne::Color;
using Halcyne::Matrix4x4;
using Halcyne::Point2d;
using Halcyne::Point3d;

namespace {
constexpr int kEllipsePoints = 50;
constexpr int kHandleSize = 5;
// Must agree with the cases of MakeStipple: its default branch draws index 5 and anything above,
// so a larger count without a new case only repeats the last pattern.
constexpr int kStipplePatterns = 6;

using StippleMask = std::array<GLubyte, 128>;

// The 32 × 32 polygon stipples: stripes of 2, 4 and 8 rows, then checkerboards of 1, 2 and 4
// pixels; each starts with its set rows.
StippleMask MakeStipple(int index)
{
    StippleMask mask{};
    for (int row = 0; row < 32; ++row) {
        GLubyte byte = 0;
        // Integer division groups the rows into bands. With index 1, rows 0 to 3 give 0 and are
        // set, rows 4 to 7 give 1 and are clear, and row 8 is set again.
        switch (index) {
        case 0: byte = (row / 2) % 2 == 0 ? 0xFF : 0x00; break;
        case 1: byte = (row / 4) % 2 == 0 ? 0xFF : 0x00; break;
        case 2: byte = (row / 8) % 2 == 0 ? 0xFF : 0x00; break;
        case 3: byte = row % 2 == 0 ? 0xAA : 0x55; break;
        case 4: byte = (row / 2) % 2 == 0 ? 0xCC : 0x33; break;
        default: byte = (row / 4) % 2 == 0 ? 0xF0 : 0x0F; break;
        }
        // A row is 32 bits, so the 8-pixel pattern is repeated in four bytes; row 31 fills bytes
        // 124 to 127, the end of the mask.
        for (int b = 0; b < 4; ++b)
            mask[static_cast<std::size_t>(4 * row + b)] = byte;
    }
    return mask;
}

const StippleMask* Stipple(unsigned index)
{
    // Built once, on the first call, and kept for the whole run, so the returned pointers stay
    // valid.
    static const std::array<StippleMask, kStipplePatterns> patterns = [] {
        std::array<StippleMask, kStipplePatterns> a{};
        for (int i = 0; i < kStipplePatterns; ++i)
            a[static_cast<std::size_t>(i)] = MakeStipple(i);
        return a;
    }();
    return index < kStipplePatterns ? &patterns[index] : nullptr;
}

void Vertex(const Point2d& p) { glVertex3d(p.GetX(), p.GetY(), 0); }
// The cast keeps bytes above 127 from reaching std::isspace as negative values, which is undefined
// behaviour. A line feed counts as space too.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
} // namespace

// Works in two steps: full2d takes the point, with z 0, to window pixels, then ScreenToWindow
// moves it into the view-centred system the vertices are given in.
Point2d CRenderGL::Map2d(const Point2d& p, const Matrix4x4& full2d) const
{
    return m_projection.ScreenToWindow(ProjectionGL::ModelToScreen(Point3d(p.GetX(), p.GetY(), 0), full2d));
}

// Corners must already be in view-centred pixels and, because the fill is a GL_POLYGON, form a
// convex outline in drawing order. The loop closes itself, so the first corner is not repeated.
void CRenderGL::FillAndOutline(const Halcyne::UnlitShapePrimitive& p, const std::vector<Point2d>& corners)
{
    glLoadName(p.GetID());
    if (p.GetIsFilled()) {
        // An index beyond the table fills plain.
        const StippleMask* stipple = p.GetIsStippled() ? Stipple(p.GetStipplePattern()) : nullptr;
        if (stipple) {
            // The mask rows are 4 bytes with no padding; a larger alignment left over from another
            // upload would make OpenGL read them at the wrong stride.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glPolygonStipple(stipple->data());
            glEnable(GL_POLYGON_STIPPLE);
        }
        PlainColor(p.GetBackgroundColor());
        glBegin(GL_POLYGON);
        for (const Point2d& c : corners)
            Vertex(c);
        glEnd();
        // Stippling is global state and would otherwise carry over into later polygons.
        if (stipple)
            glDisable(GL_POLYGON_STIPPLE);
    }
    // Comes after the fill so that the fill cannot paint over the inner half of the line.
    if (p.GetIsOutlined()) {
        PlainColor(p.GetForegroundColor());
        glLineWidth(static_cast<float>(p.GetOutlineWidth()));
        glBegin(GL_LINE_LOOP);
        for (const Point2d& c : corners)
            Vertex(c);
        glEnd();
    }
}

void CRenderGL::LineSegment(const Halcyne::LineSegmentPrimitive& p, const Matrix4x4& full2d)
{
    glLoadName(p.GetID());
    const auto& points = p.GetPoints();
    // With fewer than two points there is no segment and nothing is drawn; points after the second
    // are ignored.
    if (points.size() < 2)
        return;
    PlainColor(p.GetColor());
    glLineWidth(static_cast<float>(p.GetWidth()));
    glBegin(GL_LINES);
    Vertex(Map2d(points[0], full2d));
    Vertex(Map2d(points[1], full2d));
    glEnd();
}

void CRenderGL::LineSegment(const Halcyne::LineSegmentPrimitive& p)
{
    glLoadName(p.GetID());
    const auto& points = p.GetPoints();
    if (points.size() < 2)
        return;
    PlainColor(p.GetColor());
    glLineWidth(static_cast<float>(p.GetWidth()));
    glBegin(GL_LINES);
    Vertex(points[0]);
    Vertex(points[1]);
    glEnd();
}

void CRenderGL::Polyline(const Halcyne::PolylinePrimitive& p, const Matrix4x4& full2d)
{
    glLoadName(p.GetID());
    PlainColor(p.GetColor());
    glLineWidth(static_cast<float>(p.GetWidth()));
    // The strip stays open, and an empty list or a single point draws nothing.
    glBegin(GL_LINE_STRIP);
    for (const Point2d& q : p.GetPoints())
        Vertex(Map2d(q, full2d));
    glEnd();
}

void CRenderGL::Rectangle(const Halcyne::RectanglePrimitive& p, const Matrix4x4& full2d)
{
    const Point2d c = Map2d(p.GetOrigin(), full2d);
    const double w = p.GetSize().GetX(), h = p.GetSize().GetY();
    // Only the origin is mapped; the size is added afterwards as plain pixels. An origin mapped to
    // (10, 20) with size 30 by 40 gives (10, 20), (40, 20), (40, 60) and (10, 60).
    FillAndOutline(p, {c, Point2d(c.GetX() + w, c.GetY()), Point2d(c.GetX() + w, c.GetY() + h),
                       Point2d(c.GetX(), c.GetY() + h)});
}

void CRenderGL::Ellipse(const Halcyne::EllipsePrimitive& p, const Matrix4x4& full2d)
{
    const Point2d c = Map2d(p.GetOrigin(), full2d);
    // The origin is the centre and the size holds the half axes, so 30 by 20 draws an ellipse 60
    // pixels wide and 40 high.
    const double a = p.GetSize().GetX(), b = p.GetSize().GetY();
    std::vector<Point2d> points;
    points.reserve(kEllipsePoints);
    for (int k = 0; k < kEllipsePoints; ++k) {
        // Steps of 7.2 degrees: k = 49 ends at 352.8, and the closed outline supplies the last
        // side back to k = 0.
        const double t = k * 2 * std::numbers::pi / kEllipsePoints;
        points.emplace_back(c.GetX() + a * std::cos(t), c.GetY() + b * std::sin(t));
    }
    FillAndOutline(p, points);
}

void CRenderGL::TriangleShape(const Halcyne::TriangleShapePrimitive& p, const Matrix4x4& full2d)
{
    // All three corners go through full2d, so the triangle's size follows that mapping, unlike a
    // rectangle or ellipse, where only the origin does.
    FillAndOutline(p, {Map2d(p.GetPoint1(), full2d), Map2d(p.GetPoint2(), full2d), Map2d(p.GetPoint3(), full2d)});
}

void CRenderGL::TextString(const Halcyne::TextStringPrimitive& p, const Matrix4x4& full2d, const Matrix4x4&)
{
    const Halcyne::Font& font = p.GetFont();
    // Called for its side effect, so it has to come before the ascent and the string rectangle are
    // asked for.
    GetBitmapDisplayList(font); // makes the font
    const Point2d o = Map2d(p.GetOrigin(), full2d);
    // The origin marks the top of the text and y points up, so the baseline lies one ascent lower:
    // origin y 100 with ascent 12 puts it at 88.
    const Point2d baseline(o.GetX(), o.GetY() - GetFontAscent(font));
    const char* text = p.GetTextString().c_str();
    if (p.GetIsFilled() || p.GetIsOutlined()) {
        Point2d lowerLeft, upperRight;
        float scale = 0;
        GetStringRectangle(font, text, lowerLeft, upperRight, scale);
        // The string rectangle is relative to the baseline start, hence the shift.
        const Point2d ll(baseline.GetX() + lowerLeft.GetX(), baseline.GetY() + lowerLeft.GetY());
        const Point2d ur(baseline.GetX() + upperRight.GetX(), baseline.GetY() + upperRight.GetY());
        // The rectangle is never stippled.
        glLoadName(p.GetID());
        if (p.GetIsFilled()) {
            PlainColor(p.GetBackgroundColor());
            glRectd(ll.GetX(), ll.GetY(), ur.GetX(), ur.GetY());
        }
        if (p.GetIsOutlined()) {
            PlainColor(p.GetForegroundColor());
            glLineWidth(static_cast<float>(p.GetOutlineWidth()));
            glBegin(GL_LINE_LOOP);
            Vertex(ll);
            Vertex(Point2d(ur.GetX(), ll.GetY()));
            Vertex(ur);
            Vertex(Point2d(ll.GetX(), ur.GetY()));
            glEnd();
        }
    }
    Text2D(text, static_cast<float>(baseline.GetX()), static_cast<float>(baseline.GetY()), font,
           p.GetForegroundColor(), p.GetID());
}

// Works word by word with (x, y) as the pen on the current baseline, relative to the top-left
// corner, so y is negative. Measuring and drawing share this one path, which keeps a background
// measured first in step with the text drawn later.
void CRenderGL::Text2DBox(const TextBoxLayout& layout, Point2d& lowerLeft, Point2d& upperRight)
{
    const Halcyne::Font& font = *layout.font;
    const std::string text = layout.text ? layout.text : "";
    // Null or empty text still reports a box one line high and the full width, and returns before
    // any attribute is pushed.
    if (text.empty()) {
        lowerLeft = Point2d(0, -GetFontHeight(font));
        upperRight = Point2d(layout.boxWidth, 0);
        return;
    }
    if (layout.draw) {
        // Saves the list base, current colour and raster position; the pop after the loop runs
        // under the same condition, so the stack stays balanced.
        glPushAttrib(GL_LIST_BIT | GL_CURRENT_BIT);
        glListBase(layout.listBase);
        PlainColor(layout.color);
    }
    const double ascent = GetFontAscent(font), lineHeight = GetFontHeight(font);
    double y = -ascent, x = 0;
    lowerLeft = Point2d(0, -ascent);
    upperRight = Point2d(0, 0);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && !IsSpace(text[end]))
            ++end;
        std::string word = text.substr(at, end - at);
        at = end;
        int feeds = 0;
        // Feeds count only directly after the word. Otherwise one blank is added, which is
        // measured and drawn with the word and stands for the whole run of spaces skipped below.
        if (at < text.size() && text[at] == '\n') {
            while (at < text.size() && text[at] == '\n') {
                ++feeds;
                ++at;
            }
        } else {
            word += ' ';
        }
        Point2d ll, ur;
        float scale = 0;
        GetStringRectangle(font, word.c_str(), ll, ur, scale);
        const double width = ur.GetX();
        // With boxWidth 100, x 70 and a word 40 wide, 110 exceeds the box and the word moves to
        // the next line whole; words are never split.
        if (x + width > layout.boxWidth) {
            x = 0;
            y -= lineHeight;
        }
        // Without lists or a usable scale the word is not drawn, yet the pen still advances, so
        // the reported extent is the same.
        if (layout.draw && layout.listBase != 0 && scale > 0 && std::isfinite(scale)) {
            glPushMatrix();
            glTranslated(layout.origin.GetX() + x, layout.origin.GetY() + y, 0);
            glScalef(scale, scale, scale);
            // Bitmap glyphs start at the raster position, which the translation above places; the
            // polygon glyphs used for picking follow the matrix alone.
            if (!m_picking)
                glRasterPos3f(0, 0, 0);
            glCallLists(static_cast<GLsizei>(word.size()), GL_UNSIGNED_BYTE, word.data());
            glPopMatrix();
        }
        while (at < text.size() && IsSpace(text[at]))
            ++at;
        x += width;
        upperRight.SetX(std::max(upperRight.GetX(), x));
        // Recorded before the feeds move y, so feeds at the end of the text add no height.
        lowerLeft.SetY(std::min(lowerLeft.GetY(), y));
        if (feeds > 0) {
            x = 0;
            // With ascent 12, line height 15 and descent 3, "ab\n\ncd" puts ab at -12 and cd at
            // -12 - 30 = -42, and the lower edge ends at -45.
            y -= feeds * lineHeight;
        }
    }
    if (layout.draw)
        glPopAttrib();
    lowerLeft.SetY(lowerLeft.GetY() - GetFontDescent(font));
}

void CRenderGL::TextBox(const Halcyne::TextBoxPrimitive& p, Point2d& lowerLeft, Point2d& upperRight,
                        const Matrix4x4& full2d, const Matrix4x4&)
{
    GetBitmapDisplayList(p.GetFont()); // the metrics need the font made
    const Point2d o = Map2d(p.GetOrigin(), full2d);
    const double B = static_cast<double>(p.GetBoxWidth()) * m_fontScale;
    TextBoxLayout layout;
    layout.origin = o;
    layout.text = p.GetTextString().c_str();
    layout.font = &p.GetFont();
    layout.color = p.GetForegroundColor();
    layout.boxWidth = B;
    if (p.GetIsFilled() || p.GetIsOutlined()) {
        glPushMatrix();
        glLoadName(p.GetID());
        glTranslated(o.GetX(), o.GetY(), 0);
        Point2d ll, ur;
        // A first pass without drawing finds the text's height, since the background must be
        // painted before the text that lies on it.
        TextBoxLayout measure = layout;
        measure.origin = Point2d(0, 0);
        Text2DBox(measure, ll, ur);
        // The pass reports the widest line; the background and outline span the whole box width
        // instead.
        ur.SetX(B);
        if (p.GetIsFilled()) {
            PlainColor(p.GetBackgroundColor());
            glRectd(ll.GetX(), ll.GetY(), ur.GetX(), ur.GetY());
        }
        if (p.GetIsOutlined()) {
            PlainColor(p.GetForegroundColor());
            glLineWidth(static_cast<float>(p.GetOutlineWidth()));
            glBegin(GL_LINE_LOOP);
            Vertex(ll);
            Vertex(Point2d(ur.GetX(), ll.GetY()));
            Vertex(ur);
            Vertex(Point2d(ll.GetX(), ur.GetY()));
            glEnd();
        }
        // Sits inside the fill-or-outline branch, so a box with neither shows no handle. The
        // handle goes to the top-right corner, in the translated system.
        if (p.GetShowHandles())
            Rect2D(Halcyne::Rect2DPrimitive(Point3d(ur.GetX(), ur.GetY(), 0), p.GetForegroundColor(), kHandleSize,
                                            kHandleSize, p.GetID()));
        // Popped before the text is drawn, because the layout already carries the origin and would
        // otherwise be shifted twice.
        glPopMatrix();
    }
    glLoadName(p.GetID());
    // Bitmaps produce no hits of their own in selection mode, so picking draws the glyphs as
    // polygons.
    layout.listBase = m_picking ? GetPolygonDisplayList(p.GetFont()) : GetBitmapDisplayList(p.GetFont());
    layout.draw = true;
    Text2DBox(layout, lowerLeft, upperRight);
}

void CRenderGL::TextCallout(const Halcyne::TextCalloutPrimitive& p, const Matrix4x4& full2d, const Matrix4x4& inverse2d)
{
    Point2d lowerLeft, upperRight;
    TextBox(p, lowerLeft, upperRight, full2d, inverse2d);
    // TextBox reports the widest line here, but the leader must meet the corner of the full box,
    // so the scaled width is put back.
    upperRight.SetX(static_cast<double>(p.GetBoxWidth()) * m_fontScale);
    const Point2d ll(std::min(lowerLeft.GetX(), upperRight.GetX()), std::min(lowerLeft.GetY(), upperRight.GetY()));
    const Point2d ur(std::max(lowerLeft.GetX(), upperRight.GetX()), std::max(lowerLeft.GetY(), upperRight.GetY()));
    const Point2d o = Map2d(p.GetOrigin(), full2d);
    // Counter-clockwise from the lower left. The test below relies on index 0 being the minimum
    // and index 2 the maximum, which the min and max above ensure.
    const std::array<Point2d, 4> corners = {
        Point2d(o.GetX() + ll.GetX(), o.GetY() + ll.GetY()), Point2d(o.GetX() + ur.GetX(), o.GetY() + ll.GetY()),
        Point2d(o.GetX() + ur.GetX(), o.GetY() + ur.GetY()), Point2d(o.GetX() + ll.GetX(), o.GetY() + ur.GetY())};
    // The location is already in window pixels, so it skips full2d.
    const Point2d t = m_projection.ScreenToWindow(p.GetLocation2d());
    // A target inside the box or on its edge needs no leader.
    if (corners[0].GetX() <= t.GetX() && t.GetX() <= corners[2].GetX() && corners[0].GetY() <= t.GetY() &&
        t.GetY() <= corners[2].GetY())
        return;
    std::size_t nearest = 0;
    double best = HUGE_VAL;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const double d = std::hypot(corners[i].GetX() - t.GetX(), corners[i].GetY() - t.GetY());
        // For a box from (0, 0) to (100, 40) and a target at (130, 50), the upper right wins at
        // about 31.6 against 58.3 for the lower right. On a tie the earlier corner stays.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // Both ends are already view-centred, hence the overload without a matrix. The callout's own
    // ID makes a hit on the leader select the callout.
    LineSegment(Halcyne::LineSegmentPrimitive(t, corners[nearest], p.GetForegroundColor(), p.GetOutlineWidth(),
                                              p.GetID()));
}
