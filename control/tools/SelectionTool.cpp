// The select tool: click selection, moving the selection, box and lasso bands.
#include "control/tools/SelectionTool.h"

#include "commands/MoveCommands.h"
#include "commands/SelectionCommands.h"
#include "control/settings/ViewerSettings.h"
#include "core/Point2d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/surface/TextAnnotation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

using Halcyne::ChemDoc;
using Halcyne::Object;
using Halcyne::OIV;
using Halcyne::Point2d;
using Halcyne::Point3d;

namespace {

// Any other value of the select mode gives the box.
constexpr int kLassoSelectMode = 1;
constexpr int kEscapeCode = 27;

CRect NormalizedRect(const CPoint& a, const CPoint& b)
{
    // A drag up or to the left has its corners swapped: from (30, 40) to (10, 20) must become 10,
    // 20, 30, 40 before widths are read or the box is picked.
    CRect r(a.x, a.y, b.x, b.y);
    r.NormalizeRect();
    return r;
}

// Keeps each identifier once, where first met. A box or lasso reports an object once per pick
// dot inside it (a bond at both ends, an atom with its bonds), and each reference made from
// them costs a walk of the tree, while selecting an object twice changes nothing.
void KeepFirstOfEachOid(Halcyne::OIDArray& oids)
{
    uint32_t highest = 0;
    for (const uint32_t oid : oids)
        highest = std::max(highest, oid);
    // Kept identifiers are written back into the same array. The write position never passes the
    // read position, so no unread identifier is overwritten.
    auto out = oids.begin();
    // Identifiers are handed out in order, so a bit per identifier is usually the small table.
    constexpr std::size_t kWordBits = 64;
    // One word covers 64 identifiers: a highest identifier of 130 needs 3 words, and 130 itself is
    // bit 2 of the last one.
    const std::size_t words = highest / kWordBits + 1;
    // Keeps the table in proportion to the input. Ten hits allow 1064 words, which reach
    // identifiers up to 68095; beyond that the hash set gives the same result in the same order.
    if (words <= 4 * oids.size() + 1024) {
        std::vector<uint64_t> seen(words);
        for (const uint32_t oid : oids) {
            uint64_t& word = seen[oid / kWordBits];
            const uint64_t bit = uint64_t{1} << (oid % kWordBits);
            if ((word & bit) == 0) {
                word |= bit;
                *out++ = oid;
            }
        }
    } else {
        std::unordered_set<uint32_t> seen;
        seen.reserve(oids.size());
        for (const uint32_t oid : oids) {
            if (seen.insert(oid).second)
                *out++ = oid;
        }
    }
    oids.erase(out, oids.end());
}

} // namespace

SelectionTool::SelectionTool(MouseToolSite* site) : MouseTool(site) {}

BandFeedback SelectionTool::GetBandFeedback() const
{
    BandFeedback feedback;
    feedback.box = m_band;
    // The points are copied only while the lasso is shown, since the array keeps them after the
    // lasso is hidden.
    if (m_lassoShown)
        feedback.lasso = m_lassoPoints;
    feedback.lassoShown = m_lassoShown;
    feedback.lassoClosed = m_lassoClosed;
    return feedback;
}

void SelectionTool::Cancel(bool releaseCapture)
{
    // Must come before the base call, which clears the event count tested here.
    if (m_eventCount > 0 && m_pControl != nullptr) {
        m_band = CRect(0, 0, 0, 0);
        m_lassoShown = false;
        m_pControl->FeedbackChanged();
        m_pControl->RequestUpdate(0);
    }
    MouseTool::Cancel(releaseCapture);
    if (m_pControl != nullptr)
        m_pControl->ShowCursor(0);
}

void SelectionTool::OnLButtonDown(unsigned flags, const CPoint& point)
{
    MouseTool::OnLButtonDown(flags, point);
    m_moving = 0;
    m_resizing = 0;
    m_lassoMode = ProcessOptions::GetSelectMode() == kLassoSelectMode;
    if (m_lassoMode) {
        // The press point stays at the front of the array; the release appends it again to close
        // the polygon.
        m_lassoPoints.assign(1, point);
        m_lassoShown = false;
        m_lassoClosed = false;
    } else {
        m_band = CRect(0, 0, 0, 0);
    }
    m_hits.clear();
    m_hitRefs.clear();
    const int tolerance = ProcessOptions::GetPickingTolerance();
    // These hits serve twice: now to find out whether a selected object was pressed, and at the
    // release to choose what a click selects.
    m_pControl->PickInSquare(point.x, point.y, tolerance, m_hits);

    ChemDoc* doc = Doc();
    if (doc == nullptr || doc->GetTreeRoot() == nullptr)
        return;
    const Halcyne::TreeRoot& root = *doc->GetTreeRoot();
    Object* selected = nullptr;
    // The first selected hit turns the drag into a move of the selection. If none is selected,
    // m_moving stays 0 and the drag draws a band.
    for (const uint32_t oid : m_hits) {
        Object* object = OIV(root, oid).GetObject(root);
        if (object != nullptr && object->IsSelected()) {
            selected = object;
            break;
        }
    }
    if (selected == nullptr)
        return;
    m_moving = 1;
    if (selected->IsA(Halcyne::TextBoxAnnotation::classType)) {
        const auto* box = static_cast<const Halcyne::TextBoxAnnotation*>(selected);
        const float scale = m_pControl->GetFontScale();
        const Point2d at = box->GetXY();
        Point3d anchor(at.GetX(), at.GetY(), 0);
        // A scale that is not positive and finite would give a width change without bound.
        if (std::isfinite(scale) && scale > 0 && m_pControl->ModelToScreen2d(anchor)) {
            // The box width times the font scale is its width in pixels. With the anchor at x 100,
            // a width of 50 and a scale of 2, the handle lies at x 200, level with the anchor.
            const double edgeX = anchor.GetX() + box->GetBoxWidth() * scale;
            const double dx = point.x - edgeX;
            const double dy = point.y - anchor.GetY();
            if (std::sqrt(dx * dx + dy * dy) <= tolerance)
                m_resizing = 1;
        }
    }
    m_pControl->ShowCursor(kMoveCursor);
    m_pControl->SetDragging(true);
}

void SelectionTool::OnMouseMove(unsigned, const CPoint& point)
{
    if (m_eventCount == 0)
        return;
    const CPoint last = m_last;
    if (m_moving != 0) {
        Point3d shift;
        Point2d shift2d;
        bool valid = true;
        if (m_resizing != 0) {
            // Pixels are divided by the font scale to get back to box units, so 12 pixels at scale
            // 2 widen the box by 6. Screen y runs downwards, hence the reversed difference.
            shift2d = Point2d((point.x - last.x) / m_pControl->GetFontScale(), last.y - point.y);
        } else {
            // The model origin is projected, shifted by the mouse step in pixels and projected
            // back at the same depth. Having started at 0, 0, 0, the resulting point is itself the
            // translation.
            Point3d origin(0, 0, 0);
            valid = m_pControl->ModelToScreen(origin);
            Point3d moved(origin.GetX() + (point.x - last.x), origin.GetY() + (point.y - last.y), origin.GetZ());
            valid = valid && m_pControl->ScreenToModel(moved);
            shift = moved;
            Point3d p(point.x, point.y, 0);
            Point3d l(last.x, last.y, 0);
            valid = valid && m_pControl->ScreenToModel2d(p) && m_pControl->ScreenToModel2d(l);
            // Taking the difference of two converted points cancels any fixed offset between
            // screen and 2D coordinates.
            shift2d = Point2d(p.GetX() - l.GetX(), p.GetY() - l.GetY());
        }
        if (valid) {
            CmdTranslateSelection move(shift);
            move.Set2DTranslation(shift2d, Point2d(point.x, point.y), m_resizing != 0);
            // Each command holds only the step since the last event, and merging joins the steps
            // of the drag into one history entry.
            RunCommand(move, 1, 0);
        }
    } else if (m_lassoMode) {
        m_lassoPoints.push_back(point);
        DrawLasso(1);
    } else {
        DrawBand(point);
    }
    m_last = point;
    ++m_eventCount;
}

void SelectionTool::OnLButtonUp(unsigned flags, const CPoint& point)
{
    if (m_eventCount == 0)
        return;
    m_pControl->SetDragging(false);
    const unsigned shift = flags & kMkShift;
    ChemDoc* doc = Doc();
    // Tested first, so a click on an already selected object selects it anew although the press
    // had set up a move. The event count and last point must still be untouched here.
    if (IsClick()) {
        m_pControl->ChooseFrontmost(m_hits, point.x, point.y, ProcessOptions::GetPickingTolerance(), m_pickedOid);
        SelectPicked(m_pickedOid, shift);
        // With a single event no move came in, so no band can have been drawn.
        if (m_eventCount > 1)
            EraseCurrentBand();
    } else if (m_moving != 0) {
        // The move commands have already shifted the selection; only a final update is left to ask
        // for.
        m_pControl->RequestUpdate(1);
    } else {
        if (m_lassoMode) {
            m_lassoPoints.push_back(point);
            m_lassoPoints.push_back(m_lassoPoints.front());
            DrawLasso(2);
            m_hits.clear();
            m_pControl->PickInLasso(m_lassoPoints, m_hits);
            // The call with 2 left the polygon shown, so this toggle hides it.
            DrawLasso(0);
        } else {
            if (point != m_last)
                DrawBand(point);
            CRect box = NormalizedRect(m_down, point);
            m_last = point;
            // A straight horizontal or vertical drag encloses no area, so the box grows on all
            // sides: 10, 20, 10, 60 with tolerance 3 becomes 7, 17, 13, 63.
            if (box.Width() == 0 || box.Height() == 0) {
                const int tolerance = ProcessOptions::GetPickingTolerance();
                box = CRect(box.left - tolerance, box.top - tolerance, box.right + tolerance, box.bottom + tolerance);
            }
            m_hits.clear();
            m_pControl->PickInBox(box.left, box.top, box.right, box.bottom, m_hits);
            EraseBand();
        }
        m_hitRefs.clear();
        if (doc != nullptr && doc->GetTreeRoot() != nullptr) {
            KeepFirstOfEachOid(m_hits);
            m_hitRefs.AddObjects(*doc->GetTreeRoot(), m_hits);
            // An empty band still runs the command while something is selected; with nothing
            // selected either, no history entry is made.
            if (!m_hitRefs.empty() || doc->GetTreeRoot()->IsAnySelected()) {
                CmdSelect select(std::move(m_hitRefs), shift != 0 ? 1 : 0, 1);
                // A moved-from array has no guaranteed content, so it is emptied explicitly.
                m_hitRefs.clear();
                RunCommand(select, 0, 0);
            }
        }
    }
    m_eventCount = 0;
    ReleaseCapture();
    m_pControl->ShowCursor(0);
}

void SelectionTool::OnRButtonDown(unsigned flags, const CPoint& point)
{
    if (m_eventCount > 0) {
        m_pControl->SetDragging(false);
        // Steps of a move that have already run are not taken back here; only a band is removed.
        // The base call below then reaches this class's Cancel with the count already 0.
        if (m_moving == 0 && m_eventCount > 1)
            EraseCurrentBand();
        m_eventCount = 0;
        ReleaseCapture();
        m_pControl->ShowCursor(0);
    }
    MouseTool::OnRButtonDown(flags, point);
}

void SelectionTool::OnChar(int code, int, unsigned)
{
    // Escape ends a band drag only. While the selection is being moved it is ignored and the move
    // goes on.
    if (code != kEscapeCode || m_eventCount == 0 || m_moving != 0)
        return;
    EraseCurrentBand();
    m_eventCount = 0;
    m_pControl->SetDragging(false);
    ReleaseCapture();
}

void SelectionTool::EraseCurrentBand()
{
    if (m_lassoMode) {
        // Hiding works by toggling, so without this check a hidden lasso would appear.
        if (m_lassoShown)
            DrawLasso(0);
    } else {
        EraseBand();
    }
}

void SelectionTool::DrawBand(const CPoint& to)
{
    EraseBand();
    m_band = NormalizedRect(m_down, to);
    // A flat band is stored as the zero rectangle, so the window gets either a box with an area or
    // none.
    if (m_band.IsRectEmpty())
        m_band = CRect(0, 0, 0, 0);
    m_pControl->FeedbackChanged();
}

void SelectionTool::EraseBand()
{
    // Nothing shown means no repaint is requested.
    if (m_band.IsRectEmpty())
        return;
    m_band = CRect(0, 0, 0, 0);
    m_pControl->FeedbackChanged();
}

void SelectionTool::DrawLasso(int n)
{
    if (m_lassoPoints.empty())
        return;
    // The window paints the polygon over the frame, so drawing it is showing it: n 0 toggles
    // what exclusive-or drawing would toggle, 1 and 2 leave it shown, 2 with solid closing edges.
    if (n == 0)
        m_lassoShown = !m_lassoShown;
    else
        m_lassoShown = true;
    m_lassoClosed = n == 2;
    m_pControl->FeedbackChanged();
}
