// Rotate, translate and zoom drags.
#include "control/tools/DragTools.h"

#include "commands/MoveCommands.h"
#include "commands/ViewCommands.h"
#include "control/settings/ViewerSettings.h"
#include "core/Point2d.h"
#include "datamodel/object/ChemDoc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using Halcyne::ChemDoc;
using Halcyne::Point2d;
using Halcyne::Point3d;

namespace {

// The move count at which a drag runs its first command.
constexpr int kFirstDragEvent = 3;
// A drag across the track surface's extent turns by this many degrees.
constexpr double kTrackSurfaceDegrees = 200.0;
// No twist closer than this to the centre, where the angle is meaningless.
constexpr double kTwistDeadRadius = 10.0;
// The ball fills 80 percent of half the shorter side: a client of 800 by 600 gives a radius of 300
// * 0.8 = 240 pixels.
constexpr double kTrackBallRadiusFactor = 0.8;
// Degrees per track-ball radius of travel.
constexpr double kTrackBallDegrees = 90.0;
// Below this length the cross product of two lifted points gives no usable direction, and dividing
// by it could blow up.
constexpr double kMinAxisLength = 0.0001;

// A point of the track ball lifted onto its sphere; outside the circle it stays in the rim's plane.
Point3d Lift(double x, double y, double radius)
{
    const double r2 = radius * radius;
    // Capping at the squared radius keeps the root's argument from going negative. With radius
    // 100, x 60 lifts to z 80, while x 150 gets z 0 and keeps its x.
    const double d2 = std::min(x * x + y * y, r2);
    return Point3d(x, y, std::sqrt(r2 - d2));
}

} // namespace

// ---- RotateTool

RotateTool::RotateTool(MouseToolSite* site) : MouseTool(site) {}

// Both halvings are integer divisions, so 801 by 601 gives the centre (400, 300) and the radius
// 240.
void RotateTool::ComputeTrackGeometry(int width, int height, CPoint& centre, int& radius)
{
    centre = CPoint(width / 2, height / 2);
    radius = static_cast<int>((std::min(width, height) / 2) * kTrackBallRadiusFactor);
}

// Turns the step from last to p into angles, not the whole drag. A true result may still hold
// three zero angles.
bool RotateTool::ComputeRotation(int mode, const CPoint& centre, int radius, const CPoint& p, const CPoint& last,
                                 unsigned flags, RotationAngles& angles)
{
    angles = RotationAngles();
    if (mode == kTrackSurface && (flags & kMkShift) == 0) {
        // Twice the smaller centre coordinate is about the shorter client side. At 800 by 600, m
        // is 600 and a step of 30 pixels down gives ax = 30 * 200 / 600 = 10 degrees; 30 to the
        // right give ay = -10.
        const double m = 2.0 * std::min(centre.x, centre.y);
        if (m <= 0)
            return false;
        angles.ax = (p.y - last.y) * kTrackSurfaceDegrees / m;
        angles.ay = (last.x - p.x) * kTrackSurfaceDegrees / m;
        return true;
    }
    if (mode == kTrackSurface) {
        const double px = p.x - centre.x, py = p.y - centre.y;
        const double lx = last.x - centre.x, ly = last.y - centre.y;
        const double pl = std::hypot(px, py), ll = std::hypot(lx, ly);
        // Returns true with zero angles, so the caller still runs a command. If the drag's first
        // step falls in the dead zone, the later steps thus still have an entry to join.
        if (pl < kTwistDeadRadius || ll < kTwistDeadRadius)
            return true;
        // Rounding can push the quotient just past 1, for which acos would return NaN.
        const double cosine = std::clamp((px * lx + py * ly) / (pl * ll), -1.0, 1.0);
        angles.az = std::acos(cosine) * 180.0 / std::numbers::pi;
        // acos gives no direction, so the sign of the cross product supplies it. From (100, 0) to
        // (0, 100) off the centre, clockwise on screen, the product is -10000 and az becomes -90.
        if (px * ly - py * lx < 0)
            angles.az = -angles.az;
        return true;
    }
    if (mode != kTrackBall || radius <= 0)
        return false;
    const Point3d a = Lift(last.x - centre.x, last.y - centre.y, radius);
    const Point3d b = Lift(p.x - centre.x, p.y - centre.y, radius);
    // The axis is the cross product of the two lifted points, at right angles to both. Outside the
    // circle both have z 0, so only nz remains and the drag twists about the view direction.
    double nx = a.GetY() * b.GetZ() - a.GetZ() * b.GetY();
    double ny = a.GetZ() * b.GetX() - a.GetX() * b.GetZ();
    double nz = a.GetX() * b.GetY() - a.GetY() * b.GetX();
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Points that coincide, or lie on one ray outside the circle, give almost no axis. The
    // components then stay near zero and so does the rotation.
    if (length > kMinAxisLength) {
        nx /= length;
        ny /= length;
        nz /= length;
    }
    // The angle follows the pointer's distance on screen, not the arc on the ball: 24 pixels at
    // radius 240 make 9 degrees. The minus sign matches the track surface, where a drag to the
    // right also gives a negative ay.
    const double angle = -kTrackBallDegrees * std::hypot(p.x - last.x, p.y - last.y) / radius;
    angles.ax = angle * nx;
    angles.ay = angle * ny;
    angles.az = angle * nz;
    return true;
}

void RotateTool::OnLButtonDown(unsigned flags, const CPoint& point)
{
    MouseTool::OnLButtonDown(flags, point);
    const CRect client = m_pControl->GetClientRect();
    // Centre and radius are fixed at the press, so the whole drag uses one geometry. The client
    // rectangle starts at (0, 0), hence right and bottom are its width and height.
    ComputeTrackGeometry(client.right, client.bottom, m_centre, m_radius);
    if (ProcessOptions::GetRotateMode() == kTrackBall)
        m_pControl->SetTrackBallRadius(m_radius);
}

void RotateTool::OnMouseMove(unsigned flags, const CPoint& point)
{
    // A count of 0 means no gesture is running, so plain pointer movement is ignored.
    if (m_eventCount == 0)
        return;
    if (m_eventCount >= kFirstDragEvent) {
        if (m_eventCount == kFirstDragEvent)
            m_pControl->SetDragging(true);
        // The first command opens a history entry with merge 0 and the later ones join it with 1,
        // so the drag is undone as one step.
        const int merge = m_eventCount > kFirstDragEvent ? 1 : 0;
        const int mode = ProcessOptions::GetRotateMode();
        RotationAngles angles;
        if (ComputeRotation(mode, m_centre, m_radius, point, m_last, flags, angles)) {
            // Ctrl turns the selection instead of the view. Only the track surface flips ay for
            // it; track-ball angles pass unchanged.
            if ((flags & kMkControl) != 0) {
                if (mode == kTrackSurface)
                    angles.ay = -angles.ay;
                CmdRotateSelection rotate(static_cast<float>(angles.ax), static_cast<float>(angles.ay),
                                          static_cast<float>(angles.az), false);
                RunCommand(rotate, merge, 0);
            } else {
                CmdRotate rotate(static_cast<float>(angles.ax), static_cast<float>(angles.ay),
                                 static_cast<float>(angles.az), 0);
                RunCommand(rotate, merge, 0);
            }
        }
    }
    // Updated during the skipped moves too, so the first command covers only its own step and the
    // view does not jump.
    m_last = point;
    ++m_eventCount;
}

void RotateTool::OnLButtonUp(unsigned flags, const CPoint& point)
{
    if (m_eventCount == 0)
        return;
    // Tested before the base handler runs, while the gesture's state is still as the drag left it.
    const bool click = IsClick();
    MouseTool::OnLButtonUp(flags, point);
    if (click)
        ClickSelect(flags, point);
    if (ProcessOptions::GetRotateMode() == kTrackBall)
        m_pControl->SetTrackBallRadius(0);
    m_pControl->SetDragging(false);
    m_pControl->RequestUpdate(2);
}

void RotateTool::Cancel(bool releaseCapture)
{
    // The count is checked before the base Cancel runs, so a cancel without a gesture requests no
    // update from here.
    if (m_eventCount > 0 && m_pControl != nullptr) {
        if (ProcessOptions::GetRotateMode() == kTrackBall)
            m_pControl->SetTrackBallRadius(0);
        m_pControl->RequestUpdate(2);
    }
    MouseTool::Cancel(releaseCapture);
}

// ---- TranslateTool

TranslateTool::TranslateTool(MouseToolSite* site) : MouseTool(site) {}

void TranslateTool::OnMouseMove(unsigned flags, const CPoint& point)
{
    if (m_eventCount == 0)
        return;
    int width = 0;
    int height = 0;
    ChemDoc* doc = Doc();
    // The sums below divide by a client side, so the extent must be available. A skipped step
    // still moves m_last on.
    if (m_eventCount >= kFirstDragEvent && doc != nullptr && ClientExtent(width, height)) {
        if (m_eventCount == kFirstDragEvent)
            m_pControl->SetDragging(true);
        const int merge = m_eventCount > kFirstDragEvent ? 1 : 0;
        const double dx = point.x - m_last.x;
        const double dy = point.y - m_last.y;
        const double size = doc->GetViewSize();
        if ((flags & kMkControl) == 0) {
            // The view size is spread over the shorter side: with size 20 and 600 pixels, a 30
            // pixel step moves by 1. Screen y grows downwards, hence the minus on dy. Shift turns
            // horizontal travel into depth.
            const double m = std::min(width, height);
            CmdTranslate move = (flags & kMkShift) != 0
                                    ? CmdTranslate(0, 0, static_cast<float>(dx * size / m))
                                    : CmdTranslate(static_cast<float>(dx * size / m), static_cast<float>(-dy * size / m), 0);
            RunCommand(move, merge, 0);
        } else {
            const double m = 2.0 * std::max(width, height);
            // The model origin is projected, shifted in screen space and converted back. As it
            // started at zero, the resulting point is itself the displacement in model space,
            // whatever the view's rotation.
            Point3d origin(0, 0, 0);
            bool valid = m_pControl->ModelToScreen(origin);
            // With Shift it is the vertical travel that changes depth, unlike the view's case
            // above. At 800 by 600, m is 1600, so with size 20 a step of 16 pixels adds 0.2 to z.
            if ((flags & kMkShift) != 0)
                origin.SetZ(origin.GetZ() + dy * size / m);
            else
                origin = Point3d(origin.GetX() + dx, origin.GetY() + dy, origin.GetZ());
            valid = valid && m_pControl->ScreenToModel(origin);
            if (valid) {
                CmdTranslateSelection move(origin);
                // The same step goes along in pixels, with y pointing up, together with the
                // pointer position it started from.
                move.Set2DTranslation(Point2d(dx, -dy), Point2d(m_last.x, m_last.y), false);
                RunCommand(move, merge, 0);
            }
        }
    }
    m_last = point;
    ++m_eventCount;
}

void TranslateTool::OnLButtonUp(unsigned flags, const CPoint& point)
{
    if (m_eventCount == 0)
        return;
    const bool click = IsClick();
    MouseTool::OnLButtonUp(flags, point);
    if (click)
        ClickSelect(flags, point);
    m_pControl->SetDragging(false);
    m_pControl->RequestUpdate(2);
}

void TranslateTool::Cancel(bool releaseCapture)
{
    if (m_eventCount > 0 && m_pControl != nullptr)
        m_pControl->RequestUpdate(2);
    MouseTool::Cancel(releaseCapture);
}

// ---- ZoomTool

ZoomTool::ZoomTool(MouseToolSite* site) : MouseTool(site) {}

// The flags are unnamed because modifiers do not affect zooming.
void ZoomTool::OnMouseMove(unsigned, const CPoint& point)
{
    if (m_eventCount == 0)
        return;
    int width = 0;
    int height = 0;
    ChemDoc* doc = Doc();
    if (m_eventCount >= kFirstDragEvent && doc != nullptr && ClientExtent(width, height)) {
        if (m_eventCount == kFirstDragEvent)
            m_pControl->SetDragging(true);
        const double m = std::min(width, height);
        // Steps multiply, so many small moves end at the same size as one long one, and the size
        // cannot change sign. Dragging down the full shorter side multiplies it by e to the 1.5,
        // about 4.48; dragging up divides by the same.
        const double size = doc->GetViewSize() * std::exp((point.y - m_last.y) * m_zoomRate / m);
        CmdZoom zoom(static_cast<float>(size));
        RunCommand(zoom, 1, 0);
    }
    m_last = point;
    ++m_eventCount;
}

void ZoomTool::OnLButtonUp(unsigned flags, const CPoint& point)
{
    if (m_eventCount == 0)
        return;
    const bool click = IsClick();
    MouseTool::OnLButtonUp(flags, point);
    // A click selects at the press position, whereas the rotate and translate tools use the
    // release point.
    if (click)
        ClickSelect(flags, m_down);
    m_pControl->SetDragging(false);
    m_pControl->RequestUpdate(2);
}

void ZoomTool::Cancel(bool releaseCapture)
{
    if (m_eventCount > 0 && m_pControl != nullptr)
        m_pControl->RequestUpdate(2);
    MouseTool::Cancel(releaseCapture);
}
