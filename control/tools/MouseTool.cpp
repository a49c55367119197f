// The shared behaviour of the mouse tools: gesture bookkeeping, the click test, click selection
// and climbing by double-click, wheel and key commands, the control's pick operations.
#include "control/tools/MouseTool.h"

#include "commands/DeleteGroupCommands.h"
#include "commands/MoveCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/ViewCommands.h"
#include "control/settings/ViewerSettings.h"
#include "core/Color.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Command.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/OIV.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"

#include <cmath>
#include <unordered_set>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Object;
using Halcyne::OIDArray;
using Halcyne::OIV;
using Halcyne::Point3d;

namespace {

// Screen depths run -1..1; anything in front of this bound wins.
constexpr double kFrontmostBound = 1000.0;
// The wheel delta times this rate is the exponent of the zoom factor. A delta of 120 gives
// exp(0.12), about 1.127, and with the fine rate below exp(0.012), about 1.012.
constexpr double kWheelRate = 0.001;
constexpr double kFineWheelRate = 0.0001;
constexpr double kZoomKeyIn = 1.1;
constexpr double kFineZoomKeyIn = 1.05;
constexpr double kZoomKeyOut = 0.9;
constexpr double kFineZoomKeyOut = 0.95;
constexpr float kKeyTurn = 10.0f;
constexpr float kFineKeyTurn = 1.0f;
// Events after which a gesture is no click.
constexpr int kClickEventLimit = 4;

// The object of an identifier when it lies in the document's tree.
Object* Resolve(const ChemDoc& doc, uint32_t oid)
{
    // Identifier 0 stands for no object throughout the tools, so a pick that hit nothing resolves
    // to null here.
    if (oid == 0 || doc.GetTreeRoot() == nullptr)
        return nullptr;
    return OIV(*doc.GetTreeRoot(), oid).GetObject(*doc.GetTreeRoot());
}

} // namespace

// ---- pick operations

void MouseToolSite::PickInSquare(int x, int y, int tolerance, OIDArray& hits)
{
    // The square reaches tolerance pixels to each side of the point: (10, 20) with tolerance 3
    // gives 7, 17, 13, 23.
    const CRect rect(x - tolerance, y - tolerance, x + tolerance, y + tolerance);
    RenderPick(rect, hits);
}

// Works in two passes: the first finds which kind of object competes, the second compares the
// screen depths of that kind alone. The coordinates and tolerance take no part in the choice.
void MouseToolSite::ChooseFrontmost(const OIDArray& hits, int, int, int, uint32_t& chosen)
{
    // This is the answer until a nearer candidate replaces it, and it stays when no candidate can
    // be projected. Without hits it is 0, so the caller's old value never survives.
    chosen = hits.empty() ? 0 : hits.front();
    ChemDoc* doc = GetChemDoc();
    if (hits.size() < 2 || doc == nullptr)
        return;
    bool anyAtom = false;
    bool anyGeometric = false;
    for (const uint32_t oid : hits) {
        const Object* object = Resolve(*doc, oid);
        if (object == nullptr)
            continue;
        anyAtom = anyAtom || object->IsA(Halcyne::Atom::classType);
        anyGeometric = anyGeometric || object->IsA(Halcyne::Geometric::classType);
    }
    // Hits that are neither atoms nor Geometric objects keep the first one.
    if (!anyAtom && !anyGeometric)
        return;
    // One atom among the hits shuts out everything that is not an atom, even an object lying
    // nearer to the viewer.
    const unsigned competing = anyAtom ? Halcyne::Atom::classType : Halcyne::Geometric::classType;
    double nearest = kFrontmostBound;
    for (const uint32_t oid : hits) {
        const Object* object = Resolve(*doc, oid);
        if (object == nullptr || !object->IsA(competing))
            continue;
        // Works on a local point because ModelToScreen overwrites its argument with the screen
        // position.
        Point3d p = static_cast<const Halcyne::Geometric*>(object)->GetXYZ();
        if (!ModelToScreen(p))
            continue;
        // The smaller depth is the nearer one. The strict comparison leaves a tie with the earlier
        // hit.
        if (p.GetZ() < nearest) {
            nearest = p.GetZ();
            chosen = oid;
        }
    }
}

void MouseToolSite::PickNearest(int x, int y, int tolerance, uint32_t& chosen)
{
    OIDArray hits;
    PickInSquare(x, y, tolerance, hits);
    ChooseFrontmost(hits, x, y, tolerance, chosen);
}

void MouseToolSite::PickInLasso(const std::vector<CPoint>& points, OIDArray& hits)
{
    RenderPickLasso(GetClientRect(), points, hits);
}

void MouseToolSite::PickInBox(int left, int top, int right, int bottom, OIDArray& hits)
{
    // The first corner is repeated at the end to close the outline. A box pick is thus a lasso
    // pick with four edges and follows the same path through the renderer.
    const std::vector<CPoint> polygon = {CPoint(left, top), CPoint(right, top), CPoint(right, bottom),
                                         CPoint(left, bottom), CPoint(left, top)};
    PickInLasso(polygon, hits);
}

// ---- MouseTool

MouseTool::MouseTool(MouseToolSite* site) : m_pControl(site) {}

int MouseTool::GetCursor()
{
    // The low 16 bits of the command identifier serve as the cursor's resource number, so a tool
    // whose identifier has no matching cursor must override this.
    return GetCommandId() & 0xFFFF;
}

ChemDoc* MouseTool::Doc() const
{
    return m_pControl == nullptr ? nullptr : m_pControl->GetChemDoc();
}

void MouseTool::ReleaseCapture()
{
    if (m_pControl != nullptr && m_pControl->HasCapture())
        m_pControl->SetCapture(false);
}

void MouseTool::Cancel(bool releaseCapture)
{
    // A count of zero is what marks the gesture as over: later moves and the button release return
    // early on it. It is cleared even without a control.
    m_eventCount = 0;
    if (m_pControl == nullptr)
        return;
    m_pControl->SetDragging(false);
    if (releaseCapture)
        ReleaseCapture();
}

void MouseTool::Deactivate()
{
    Cancel(true);
}

void MouseTool::OnCaptureLost()
{
    // The capture is already gone here, so the gesture is ended without releasing it again.
    Cancel(false);
}

void MouseTool::OnMouseMove(unsigned, const CPoint& point)
{
    if (m_eventCount == 0)
        return;
    m_last = point;
    ++m_eventCount;
}

bool MouseTool::OnMouseWheel(unsigned flags, int delta, const CPoint&)
{
    ChemDoc* doc = Doc();
    if (doc == nullptr)
        return false;
    const double rate = (flags & kMkShift) != 0 ? kFineWheelRate : kWheelRate;
    // The exponential makes wheel steps multiply, so equal turns forward and back cancel out,
    // whatever the view size was at the start.
    CmdZoom zoom(static_cast<float>(doc->GetViewSize() * std::exp(delta * rate)));
    RunCommand(zoom, 1, 1);
    return true;
}

void MouseTool::OnLButtonDown(unsigned, const CPoint& point)
{
    // The press is the first event and a non-zero count marks the gesture as active. Both points
    // start equal, so a release without any move passes the distance test of IsClick.
    m_down = m_last = point;
    m_eventCount = 1;
    if (m_pControl != nullptr)
        m_pControl->SetCapture(true);
}

void MouseTool::OnLButtonUp(unsigned, const CPoint& point)
{
    if (m_eventCount == 0)
        return;
    m_last = point;
    // Cleared before the capture is released, so that a capture-lost call made during the release
    // finds no active gesture.
    m_eventCount = 0;
    ReleaseCapture();
}

void MouseTool::OnLButtonDblClk(unsigned flags, const CPoint&)
{
    // Builds on the click that came before: that click left the picked identifier and the earlier
    // selection which the climb reads.
    ClimbSelection(flags);
}

void MouseTool::OnRButtonDown(unsigned, const CPoint&)
{
    Cancel(true);
}

void MouseTool::OnRButtonUp(unsigned, const CPoint& point)
{
    // The gesture ends first, so the menu opens with no drag running and the mouse capture
    // released.
    Cancel(true);
    if (m_pControl != nullptr)
        m_pControl->ShowContextMenu(point);
}

void MouseTool::OnMButtonDown(unsigned, const CPoint&)
{
    Cancel(true);
}

bool MouseTool::CanRun(const ChemDoc* doc) const
{
    return doc != nullptr && doc->GetTreeRoot() != nullptr && doc->GetTreeRoot()->GetNumChildren() > 0;
}

Halcyne::Color MouseTool::BandColorFor(const Halcyne::Color& background)
{
    constexpr int kLight = 200;
    if (background.GetR() > kLight && background.GetG() > kLight)
        return Halcyne::Color(background.GetR(), background.GetG(), background.GetB());
    // Black gives (255, 255, 0). A channel of exactly 200 does not count as light and inverts to
    // 55. Blue is kept either way.
    return Halcyne::Color(background.GetR() ^ 0xFF, background.GetG() ^ 0xFF, background.GetB());
}

Halcyne::Color MouseTool::GetBandColor() const
{
    const ChemDoc* doc = Doc();
    return BandColorFor(doc == nullptr ? Halcyne::Color(0, 0, 0) : doc->GetBkColor());
}

bool MouseTool::RunCommand(Command& command, int merge, int redraw)
{
    ChemDoc* doc = Doc();
    if (doc == nullptr)
        return false;
    if (!CanRun(doc))
        return true;
    // Doc returned a document, which it can do only with a control, so the pointer needs no check
    // of its own.
    if (m_pControl->Execute(command, merge, redraw) == 0)
        return false;
    // With redraw 0 the repaint is requested here, with the hint the command holds after it ran.
    if (redraw == 0)
        m_pControl->RequestUpdate(static_cast<unsigned>(command.GetUpdateHint()));
    return true;
}

bool MouseTool::IsClick() const
{
    const int tolerance = ProcessOptions::GetPickingTolerance();
    // The press counts as one event, so at most two moves fit in a click. Call this before the
    // count is cleared, and note that it measures to the last recorded point, not to the release
    // point.
    return std::abs(m_last.x - m_down.x) <= tolerance && std::abs(m_last.y - m_down.y) <= tolerance &&
           m_eventCount < kClickEventLimit;
}

bool MouseTool::ClientExtent(int& width, int& height) const
{
    if (m_pControl == nullptr)
        return false;
    // A client rectangle starts at 0, 0, so right and bottom are the width and height. The
    // positive check lets callers divide by them.
    const CRect client = m_pControl->GetClientRect();
    width = client.right;
    height = client.bottom;
    return width > 0 && height > 0;
}

void MouseTool::ClickSelect(unsigned flags, const CPoint& point)
{
    // The identifier outlives the click, since ClimbSelection starts from it on a double-click.
    m_pickedOid = 0;
    if (m_pControl != nullptr)
        m_pControl->PickNearest(point.x, point.y, ProcessOptions::GetPickingTolerance(), m_pickedOid);
    SelectPicked(m_pickedOid, flags & kMkShift);
}

void MouseTool::SelectPicked(uint32_t oid, unsigned shift)
{
    ChemDoc* doc = Doc();
    if (doc == nullptr || doc->GetTreeRoot() == nullptr)
        return;
    OIV::Array picked;
    if (const Object* object = Resolve(*doc, oid))
        picked.push_back(OIV(object));
    // The snapshot must be taken before the select command runs; taken afterwards it would hold
    // the new selection, and ClimbSelection could not tell what was selected before the click.
    m_previousSelection.RemoveAll();
    doc->GetTreeRoot()->GetSelectionSet(m_previousSelection, Halcyne::TreeRoot::AllObjects);
    // An empty pick still runs the command while something is selected. Only when both are empty
    // is there nothing to change, and no command is run.
    if (picked.empty() && m_previousSelection.IsEmpty())
        return;
    CmdSelect select(picked, shift != 0 ? 1 : 0, 0);
    RunCommand(select, 0, 1);
}

void MouseTool::ClimbSelection(unsigned flags)
{
    ChemDoc* doc = Doc();
    if (doc == nullptr || doc->GetTreeRoot() == nullptr || !doc->GetTreeRoot()->IsAnySelected())
        return;
    Object* object = Resolve(*doc, m_pickedOid);
    if (object == nullptr)
        return;
    std::unordered_set<const Object*> previous;
    for (int i = 0; i < m_previousSelection.GetNumItems(); ++i)
        previous.insert(m_previousSelection.GetAt(i));
    const Object* root = doc->GetTreeRoot();
    // Goes up at least one level, then on past ancestors that were selected before the last click.
    // With A in B in C, and B selected before, a double-click on A reaches C; with neither
    // selected it reaches B. The root ends the climb.
    while (object != root && object->GetParent() != nullptr) {
        object = object->GetParent();
        if (object == root || previous.count(object) == 0)
            break;
    }
    OIV::Array reached;
    reached.push_back(OIV(object));
    CmdSelect select(reached, (flags & kMkShift) != 0 ? 1 : 0, 0);
    RunCommand(select, 0, 1);
}

void MouseTool::OnKeyDown(int key, int, unsigned)
{
    ChemDoc* doc = Doc();
    // A cheap range test: codes inside it that the switch does not name, such as Escape, fall
    // through to its default.
    if (key < VirtualKey::kBack || key > VirtualKey::kDelete || doc == nullptr)
        return;
    // The first press runs with merge 0 and starts a new history entry; the flag set afterwards
    // makes the repeats of a held key merge into it until OnKeyUp clears it.
    const auto turn = [this](float ax, float ay) {
        const float step = m_shiftDown != 0 ? kFineKeyTurn : kKeyTurn;
        if (m_ctrlDown != 0) {
            CmdRotateSelection rotate(ax * step, ay * step, 0, false);
            RunCommand(rotate, m_keyRepeat, 1);
        } else {
            CmdRotate rotate(ax * step, ay * step, 0, 0);
            RunCommand(rotate, m_keyRepeat, 1);
        }
        m_keyRepeat = 1;
    };
    const auto zoom = [this, doc](double factor) {
        CmdZoom command(static_cast<float>(doc->GetViewSize() * factor));
        RunCommand(command, 1, 1);
        m_keyRepeat = 1;
    };
    switch (key) {
    case VirtualKey::kBack:
    case VirtualKey::kDelete: {
        // One press deletes the selection once, as one step; nothing when nothing is selected.
        CmdDelete remove;
        // Suitability is tested first so that an unsuitable delete never reaches the command
        // processor.
        if (remove.IsSuitable(doc) && RunCommand(remove, 0, 0))
            m_pControl->RequestUpdate(0);
        break;
    }
    case VirtualKey::kShift: m_shiftDown = 1; break;
    case VirtualKey::kControl: m_ctrlDown = 1; break;
    // The factor multiplies the view size: 20 becomes 22, or 21 with Shift.
    case VirtualKey::kPageUp: zoom(m_shiftDown != 0 ? kFineZoomKeyIn : kZoomKeyIn); break;
    case VirtualKey::kPageDown: zoom(m_shiftDown != 0 ? kFineZoomKeyOut : kZoomKeyOut); break;
    // With Ctrl the selection turns the other way about y than the view does.
    case VirtualKey::kLeft: m_ctrlDown != 0 ? turn(0, -1) : turn(0, 1); break;
    case VirtualKey::kUp: turn(-1, 0); break;
    case VirtualKey::kRight: m_ctrlDown != 0 ? turn(0, 1) : turn(0, -1); break;
    case VirtualKey::kDown: turn(1, 0); break;
    default: break;
    }
}

void MouseTool::OnKeyUp(int key, int, unsigned)
{
    // Tested before the switch below clears the flag. Releasing another key, such as Shift, also
    // asks for an update but leaves the run of repeats open.
    if (m_keyRepeat != 0 && m_pControl != nullptr)
        m_pControl->RequestUpdate(0);
    switch (key) {
    case VirtualKey::kShift: m_shiftDown = 0; break;
    case VirtualKey::kControl: m_ctrlDown = 0; break;
    case VirtualKey::kPageUp:
    case VirtualKey::kPageDown:
    case VirtualKey::kLeft:
    case VirtualKey::kUp:
    case VirtualKey::kRight:
    case VirtualKey::kDown: m_keyRepeat = 0; break;
    default: break;
    }
}
