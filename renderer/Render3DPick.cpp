// Pick-dot picking of CRender3D: every pickable object is reduced to its pick dots, which are
// projected to the window and tested against a lasso mask or a rectangle.
#include "renderer/Render.h"

#include "core/DisplayList3D.h"
#include "core/Matrix4x4.h"
#include "renderer/LassoMask.h"

#include <cmath>
#include <limits>

using Halcyne::DisplayList3D;
using Halcyne::OIDArray;
using Halcyne::Point3d;

// Feeds pick dots through one shared loop that takes the hit test as a callable, so the lasso and
// the rectangle pick differ in that test and in whether the result is emptied first. The loop asks
// for the two screen matrices once; if a renderer supplies none, each dot is projected by the
// virtual ModelToScreen calls instead. Hits are appended in a fixed order: 3-D dots, annotation
// dots, text boxes, callouts.
bool CRender3D::GetScreenMatrices(Halcyne::Matrix4x4&, Halcyne::Matrix4x4&) { return false; }

bool CRender3D::DotPixel(Point3d p, bool twoD, const Halcyne::Matrix4x4* full, CPoint& pixel)
{
    if (full) {
        p = twoD ? Point3d(p.GetX(), p.GetY(), 0) * *full : p * *full;
    } else if (!(twoD ? ModelToScreen2d(p) : ModelToScreen(p))) {
        return false;
    }
    const double x = p.GetX(), y = p.GetY();
    constexpr double kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
    // Must come before the casts, since converting a double that int cannot hold is undefined;
    // both limits themselves are refused.
    if (!std::isfinite(x) || !std::isfinite(y) || x <= kLow || x >= kHigh || y <= kLow || y >= kHigh)
        return false;
    // Truncates toward zero: 10.9 becomes pixel 10.
    pixel = CPoint(static_cast<int>(x), static_cast<int>(y));
    return true;
}

template <typename Inside>
void CRender3D::PickDots(const DisplayList3D& list, const Inside& inside, OIDArray& result)
{
    DisplayList3D::DotArray dots;
    CPoint pixel;
    Halcyne::Matrix4x4 full3d, full2d;
    const bool haveMatrices = GetScreenMatrices(full3d, full2d);
    const auto matrix = [&](bool twoD) -> const Halcyne::Matrix4x4* {
        return haveMatrices ? (twoD ? &full2d : &full3d) : nullptr;
    };
    for (const bool twoD : {false, true}) {
        if (twoD)
            list.GetPickDots2D(dots);
        else
            list.GetPickDots(dots);
        // Starts afresh for each kind, so an object hit by the last 3-D dot and the first 2-D dot
        // is listed twice.
        bool havePrevious = false;
        unsigned previous = 0;
        for (const auto& dot : dots) {
            if (!DotPixel(dot.GetCoord(), twoD, matrix(twoD), pixel) || !inside(pixel))
                continue;
            if (havePrevious && dot.GetID() == previous)
                continue;
            result.push_back(dot.GetID());
            // Misses leave this alone, so hit A, a miss, A, B, A give A, B, A.
            previous = dot.GetID();
            havePrevious = true;
        }
    }
    // The upper-right corner of every text box, then of every callout.
    const float scale = GetFontScale();
    auto testBox = [&](const Halcyne::TextBoxPrimitive& box) {
        if (DotPixel(Point3d(box.GetOrigin().GetX(), box.GetOrigin().GetY(), 0), true, matrix(true), pixel)) {
            // Added in double so that a large width cannot overflow: pixel 100 with width 80 and
            // scale 1.5 tests x 220.
            const double x = pixel.x + static_cast<double>(box.GetBoxWidth()) * scale;
            if (std::isfinite(x) && std::abs(x) < std::numeric_limits<int>::max() &&
                inside(CPoint(static_cast<int>(x), pixel.y)))
                result.push_back(box.GetID());
        }
    };
    for (int i = 0; i < list.GetNumTextBoxes(); ++i)
        testBox(list.GetTextBox(i));
    for (int i = 0; i < list.GetNumTextCallouts(); ++i)
        testBox(list.GetTextCallout(i));
}

int CRender3D::Pick(const DisplayList3D& list, const CRect& rect, const std::vector<CPoint>& lasso, OIDArray& result)
{
    const LassoMask mask(rect.Width(), rect.Height(), lasso);
    PickDots(list, [&](const CPoint& p) { return mask.IsInside(p.x, p.y); }, result);
    return static_cast<int>(result.size());
}

int CRender3D::Pick(const DisplayList3D& list, const CRect& rect, OIDArray& result)
{
    result.clear();
    PickDots(list, [&](const CPoint& p) { return rect.PtInRect(p); }, result);
    return static_cast<int>(result.size());
}
