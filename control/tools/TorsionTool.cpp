// The torsion tool: bond pick, side collection, the temporary dihedral monitor and the drag.
#include "control/tools/TorsionTool.h"

#include "commands/MoveCommands.h"
#include "control/settings/ViewerSettings.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/measure/DihedralMonitor.h"
#include "datamodel/measure/TorsionMonitor.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Bondable.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

using Halcyne::Bond;
using Halcyne::Bondable;
using Halcyne::ChemDoc;
using Halcyne::DihedralMonitor;
using Halcyne::Object;
using Halcyne::OIV;
using Halcyne::OrdCollection;
using Halcyne::Point3d;

namespace {

Object* ObjectInTree(const ChemDoc* doc, uint32_t oid)
{
    if (doc == nullptr || oid == 0 || doc->GetTreeRoot() == nullptr)
        return nullptr;
    return OIV(*doc->GetTreeRoot(), oid).GetObject(*doc->GetTreeRoot());
}

// Whether b can be reached from a through bonds without the bond a-b itself: the bond closes
// a ring, and turning one side about it would tear the ring.
bool BondInRing(Bondable* a, Bondable* b)
{
    // With a already marked as seen, the search cannot return through it and cross the bond from
    // that side. In a six-membered ring the other neighbours of a lead round to b; in an open
    // chain they run out and the result is false.
    std::unordered_set<const Bondable*> seen{a};
    std::vector<Bondable*> stack;
    for (int i = 0; i < a->GetNumAttached(); ++i) {
        Bondable* next = a->GetAttached(i);
        if (next != nullptr && next != b && seen.insert(next).second)
            stack.push_back(next);
    }
    while (!stack.empty()) {
        Bondable* atom = stack.back();
        stack.pop_back();
        for (int i = 0; i < atom->GetNumAttached(); ++i) {
            Bondable* next = atom->GetAttached(i);
            if (next == b)
                return true;
            if (next != nullptr && seen.insert(next).second)
                stack.push_back(next);
        }
    }
    return false;
}

std::unordered_set<const Object*> Members(const OrdCollection& collection)
{
    // A set makes the overlap test of the two sides a lookup per atom instead of a scan of the
    // whole other side.
    std::unordered_set<const Object*> members;
    for (int i = 0; i < collection.GetSize(); ++i)
        members.insert(collection.GetAt(i));
    return members;
}

} // namespace

TorsionTool::TorsionTool(MouseToolSite* site) : MouseTool(site) {}

Bond* TorsionTool::TakenBond() const
{
    // The bond is held by identifier and looked up each time, so one that leaves the tree during
    // the drag gives null rather than a dangling pointer.
    Object* object = ObjectInTree(Doc(), m_bondOid);
    return object != nullptr && object->IsA(Bond::classType) ? static_cast<Bond*>(object) : nullptr;
}

void TorsionTool::OnLButtonDown(unsigned flags, const CPoint& point)
{
    // The base call sets m_last to the press point, so the first torsion computed in StartTorsion
    // has an angle of 0.
    MouseTool::OnLButtonDown(flags, point);
    StartTorsion(flags, point);
    m_pControl->SetDragging(true);
    m_pControl->RequestUpdate(1);
}

void TorsionTool::StartTorsion(unsigned flags, const CPoint& point)
{
    ChemDoc* doc = Doc();
    if (doc == nullptr || doc->GetTreeRoot() == nullptr)
        return;
    Halcyne::OIDArray hits;
    m_pControl->PickInSquare(point.x, point.y, ProcessOptions::GetPickingTolerance(), hits);
    Bond* bond = nullptr;
    for (const uint32_t oid : hits) {
        Object* object = ObjectInTree(doc, oid);
        if (object == nullptr || !object->IsA(Bond::classType))
            continue;
        // The same bond may be reported more than once without harm; only a second, different bond
        // stops the search.
        if (bond != nullptr && bond != object)
            return; // two bonds under the pointer: ambiguous
        bond = static_cast<Bond*>(object);
    }
    if (bond == nullptr)
        return;
    // Stored before the checks below, so a press on a bond that cannot turn still counts as having
    // taken one, and its release does not select by click.
    m_bondOid = bond->GetOID();
    Bondable* a1 = bond->GetAtom1();
    Bondable* a2 = bond->GetAtom2();
    // A bond defines a torsion only when each of its atoms has a further bond.
    if (a1 == nullptr || a2 == nullptr || a1->GetNumBonds() < 2 || a2->GetNumBonds() < 2)
        return;
    for (int i = 0; i < a1->GetNumAttached(); ++i) {
        Bondable* shared = a1->GetAttached(i);
        if (shared != a2 && shared != nullptr && shared->GetAttachedPosition(a2) >= 0)
            return; // a bond in a three-membered ring
    }
    if (BondInRing(a1, a2))
        return;
    // Both collections are filled only after the ring checks, and ComputeTorsion reads them to
    // decide which side turns.
    m_side1.RemoveAll();
    m_side2.RemoveAll();
    CollectSide(m_side1, a1, a2);
    CollectSide(m_side2, a2, a1);
    const std::unordered_set<const Object*> side1 = Members(m_side1);
    for (int i = 0; i < m_side2.GetSize(); ++i) {
        // An atom on both sides could not both turn and stay, so the torsion is given up with the
        // two collections empty.
        if (side1.count(m_side2.GetAt(i)) != 0) {
            m_side1.RemoveAll();
            m_side2.RemoveAll();
            return;
        }
    }
    TorsionStep step;
    if (!ComputeTorsion(flags, point, step))
        return;
    CmdTorsion torsion(step.axis, step.origin, step.atoms, step.angle);
    // A turn by zero that is not merged: it opens the history entry into which the moves of this
    // drag merge.
    RunCommand(torsion, 0, 0);
    // A non-zero monitor identifier is what lets OnMouseMove turn the bond. After any earlier
    // return it stays 0 and the drag changes nothing.
    if (DihedralMonitor* monitor = FindOrCreateTorsionMonitor(doc->GetTreeRoot(), bond))
        m_monitorOid = monitor->GetOID();
}

int TorsionTool::CollectSide(OrdCollection& out, Bondable* start, Bondable* other)
{
    // The walk may not enter the far atom or its other neighbours. In a chain 1-2-3-4 with the
    // bond 2-3, starting at 2 fences off 3 and 4 and collects 2 and 1.
    std::unordered_set<const Bondable*> fence{other};
    for (int i = 0; i < other->GetNumAttached(); ++i) {
        if (other->GetAttached(i) != start)
            fence.insert(other->GetAttached(i));
    }
    std::unordered_set<const Bondable*> reached{start};
    std::vector<Bondable*> stack{start};
    int added = 0;
    while (!stack.empty()) {
        Bondable* atom = stack.back();
        stack.pop_back();
        out.Add(atom);
        ++added;
        for (int i = 0; i < atom->GetNumAttached(); ++i) {
            Bondable* next = atom->GetAttached(i);
            // Atoms are marked when pushed, not when popped, so each is added once even if several
            // paths lead to it.
            if (next != nullptr && fence.count(next) == 0 && reached.insert(next).second)
                stack.push_back(next);
        }
    }
    return added;
}

DihedralMonitor* TorsionTool::FindOrCreateTorsionMonitor(Object* parent, Bond* bond)
{
    std::vector<Object*> pending{parent};
    while (!pending.empty()) {
        Object* node = pending.back();
        pending.pop_back();
        // Children are pushed last to first, so they are popped in tree order and the first
        // matching monitor in that order is used.
        for (int i = node->GetNumChildren() - 1; i >= 0; --i)
            pending.push_back(node->GetChild(i));
        if (node == parent || !node->IsA(DihedralMonitor::classType) ||
            node->IsA(Halcyne::RotatableBondMonitor::classType))
            continue;
        auto* monitor = static_cast<DihedralMonitor*>(node);
        if (monitor->GetMeasuredBond() == bond) {
            // Remembered so that the end of the gesture removes only a monitor that the gesture
            // itself created.
            m_monitorExisted = true;
            return monitor;
        }
    }
    m_monitorExisted = false;
    OrdCollection holding;
    holding.Add(bond);
    return new DihedralMonitor(parent, holding);
}

bool TorsionTool::ComputeTorsion(unsigned flags, const CPoint& point, TorsionStep& step)
{
    Bond* bond = TakenBond();
    if (bond == nullptr) {
        // Losing the bond ends the gesture here. The caller must check the event count afterwards.
        m_eventCount = 0;
        m_pControl->SetDragging(false);
        ReleaseCapture();
        return false;
    }
    int width = 0;
    int height = 0;
    if (!ClientExtent(width, height))
        return false;
    const double m = std::min(width, height);
    // The larger of the two movements drives the turn, with left and down positive; a tie goes to
    // the horizontal one. From (100, 100) to (90, 104) d is 10.
    double d = m_last.x - point.x;
    if (std::abs(point.y - m_last.y) > std::abs(m_last.x - point.x))
        d = point.y - m_last.y;
    step.angle = d * kDegreesPerExtent / m;
    const Point3d p1 = bond->GetAtom1()->GetXYZ();
    const Point3d p2 = bond->GetAtom2()->GetXYZ();
    const int s1 = m_side1.GetSize();
    const int s2 = m_side2.GetSize();
    // The smaller side turns, and Shift picks the larger. With sizes 5 and 3 the second side
    // turns, or the first with Shift. Equal sizes give the second, or the first with Shift. Shift
    // is read at every step.
    const bool turnSecond = (flags & kMkShift) == 0 ? s2 <= s1 : s2 > s1;
    const OrdCollection& turning = turnSecond ? m_side2 : m_side1;
    // The axis points from the turning atom to the resting one. Reversing it with the side keeps
    // the same drag changing the dihedral in the same sense, whichever side turns.
    step.axis = turnSecond ? Point3d(p1 - p2) : Point3d(p2 - p1);
    step.origin = Point3d((p1.GetX() + p2.GetX()) / 2, (p1.GetY() + p2.GetY()) / 2, (p1.GetZ() + p2.GetZ()) / 2);
    step.atoms.clear();
    for (int i = 0; i < turning.GetSize(); ++i) {
        if (turning.GetAt(i) != nullptr)
            step.atoms.push_back(OIV(turning.GetAt(i)));
    }
    return !step.atoms.empty();
}

void TorsionTool::OnMouseMove(unsigned flags, const CPoint& point)
{
    if (m_eventCount == 0)
        return;
    if (m_monitorOid != 0 && ObjectInTree(Doc(), m_monitorOid) != nullptr) {
        TorsionStep step;
        if (ComputeTorsion(flags, point, step)) {
            CmdTorsion torsion(step.axis, step.origin, step.atoms, step.angle);
            RunCommand(torsion, 1, 0);
        }
        // Without this check the increment below would bring a gesture that ComputeTorsion has
        // just ended back to life.
        if (m_eventCount == 0)
            return;
    }
    m_last = point;
    ++m_eventCount;
}

bool TorsionTool::OnMouseWheel(unsigned flags, int delta, const CPoint& point)
{
    // While a drag holds the capture the wheel is left unhandled, so no zoom command runs between
    // the torsion steps that are to merge.
    if (m_pControl != nullptr && m_pControl->HasCapture())
        return false;
    return MouseTool::OnMouseWheel(flags, delta, point);
}

void TorsionTool::OnLButtonUp(unsigned flags, const CPoint& point)
{
    if (m_eventCount == 0)
        return;
    // Read before the base call, which clears the event count and overwrites the last point.
    const bool click = IsClick();
    MouseTool::OnLButtonUp(flags, point);
    if (click && TakenBond() == nullptr)
        ClickSelect(flags, m_down);
    Object* monitor = ObjectInTree(Doc(), m_monitorOid);
    // Ctrl held at the release keeps the monitor in the document. Reset then forgets its
    // identifier, so no later gesture removes it.
    if ((flags & kMkControl) != 0 && monitor != nullptr)
        monitor->UnSelect(false);
    else
        DropCreatedMonitor();
    Reset();
    m_pControl->SetDragging(false);
    m_pControl->RequestUpdate(1);
}

void TorsionTool::DropCreatedMonitor()
{
    Object* monitor = ObjectInTree(Doc(), m_monitorOid);
    // A monitor found in the tree at the press stays where it is.
    if (monitor != nullptr && !m_monitorExisted)
        Halcyne::RemoveNode(monitor);
}

void TorsionTool::Reset()
{
    // Must run after DropCreatedMonitor, which still needs the identifier and the flag cleared
    // here.
    m_monitorOid = 0;
    m_bondOid = 0;
    m_monitorExisted = false;
    m_side1.RemoveAll();
    m_side2.RemoveAll();
}

void TorsionTool::Cancel(bool releaseCapture)
{
    // Runs only for an active gesture. During a button release the count is already 0, so a
    // capture loss at that moment leaves the bond and monitor for OnLButtonUp to finish with.
    // Turns already made are not taken back here.
    if (m_eventCount > 0 && m_pControl != nullptr) {
        DropCreatedMonitor();
        Reset();
        m_pControl->RequestUpdate(1);
    }
    MouseTool::Cancel(releaseCapture);
}
