// Bond drawing: lines in the line styles and in fast display, cylinders in the stick styles,
// extra lines or cylinders for multiple and aromatic bonds on the side of the bond's rings and
// substituents, each half in the colour of its end.
#include "datamodel/structure/molecule/Bond.h"

#include "core/Color.h"
#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/SolidPrimitives.h"
#include "core/TextPrimitives.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bondable.h"

#include <algorithm>

namespace Halcyne {

namespace {

// Bonds of an atom that are aromatic or partial double.
int AromaticBondCount(const Bondable* atom)
{
    // The bond being drawn is itself in its end's list, so it is part of the count. Each
    // comparison adds 0 or 1.
    int count = 0;
    for (int i = 0; i < atom->GetNumBonds(); ++i) {
        const Bond::BondType type = atom->GetBond(i)->GetType();
        count += type == Bond::Aromatic || type == Bond::PartialDouble;
    }
    return count;
}

// Three aromatic bonds at each end, this bond included: the central bond of naphthalene passes,
// while its other bonds have at least one end with only two and fail. Callers then draw the extra
// line on both sides, since neither ring has a better claim to it.
bool SharedByFusedAromaticRings(const Bondable* a1, const Bondable* a2)
{
    return AromaticBondCount(a1) == 3 && AromaticBondCount(a2) == 3;
}

// The plain cross product: a neighbour on the bond's line gives the zero offset, and the
// extra lines then lie on the bond.
Point3d PlainCross(const Point3d& a, const Point3d& b)
{
    return Point3d(a.GetY() * b.GetZ() - a.GetZ() * b.GetY(), a.GetZ() * b.GetX() - a.GetX() * b.GetZ(),
                   a.GetX() * b.GetY() - a.GetY() * b.GetX());
}

// An end need not be an Atom, so the cast is guarded by the class test; other ends give a radius
// of 0.
float StickRadiusOf(const Bondable* end)
{
    return end->IsA(Atom::classType) ? static_cast<const Atom*>(end)->GetStickRadius() : 0.0f;
}

} // namespace

int Bond::GetDisplayStyle() const
{
    if (!m_atom1 || !m_atom2)
        return 0;
    const int s1 = m_atom1->GetDisplayStyle();
    const int s2 = m_atom2->GetDisplayStyle();
    // Style 6 is tested first because the minimum would lose it: ends 6 and 2 give 6, ends 9 and 2
    // give 2, and ends 3 and 0 give 0, which leaves the bond undrawn.
    if (s1 == 6 || s2 == 6)
        return 6;
    return std::min(s1, s2);
}

// Only the first end is asked for a radius, as in the stick drawing; styles drawn purely as lines,
// 1 and 6, fall to the default and report 0.
float Bond::GetDisplaySize() const
{
    if (!m_atom1 || !m_atom1->IsA(Atom::classType))
        return 0.0f;
    const Atom* atom = static_cast<const Atom*>(m_atom1);
    switch (GetDisplayStyle()) {
    case 2: case 3: case 7: case 8: case 9: case 10:
        return atom->GetStickRadius();
    case 4:
        return atom->GetCPKScale() * atom->GetVDWRadius();
    default:
        return 0.0f;
    }
}

// The flag passed on is withoutOrder: true draws one plain line or cylinder whatever the bond
// type. Styles 9 and 10 repeat the stick forms at 0.6 of the radius; styles not listed draw
// nothing.
void Bond::NormalDisplay(DisplayList3D& list)
{
    switch (GetDisplayStyle()) {
    case 1: DisplayLine(list, false); break;
    case 2: case 3: DisplayStick(list, false, 1.0f); break;
    case 4: case 6: DisplayLine(list, true); break;
    case 7: case 8: DisplayStick(list, true, 1.0f); break;
    case 9: DisplayStick(list, false, 0.6f); break;
    case 10: DisplayStick(list, true, 0.6f); break;
    default: break;
    }
}

// Skipping the order also skips the neighbour search behind the offsets, so each bond costs just
// two line halves.
void Bond::FastDisplay(DisplayList3D& list)
{
    if (GetDisplayStyle() != 0)
        DisplayLine(list, true);
}

// Callers check both ends for null first, as they are dereferenced here. False means nothing is
// left to draw.
bool Bond::GetClippedPoints(Point3d& p1, Point3d& pm, Point3d& p2) const
{
    p1 = m_atom1->GetXYZ();
    p2 = m_atom2->GetXYZ();
    // Taken before clipping moves an end, so pm stays the true middle. A clipped end collapses
    // onto it and its half gets zero length, while the other half keeps its place and colour.
    pm = MidPoint(p1, p2);
    const bool clipped1 = m_atom1->IsClipped();
    const bool clipped2 = m_atom2->IsClipped();
    if (clipped1 && clipped2)
        return false;
    if (clipped1)
        p1 = pm;
    else if (clipped2)
        p2 = pm;
    return true;
}

void Bond::DisplayLine(DisplayList3D& list, bool withoutOrder)
{
    if (!m_atom1 || !m_atom2)
        return;
    Point3d p1, pm, p2;
    if (!GetClippedPoints(p1, pm, p2))
        return;
    const Color c1 = m_atom1->GetColor();
    const Color c2 = m_atom2->GetColor();
    // Lines show selection by this marker and keep their colours. It is added before the type is
    // looked at, so a selected bond of a type that gets no lines still shows it.
    if (IsSelected())
        list.Add(Rect2DPrimitive(pm, Color::Selected(), 5, 5, 0));
    if (withoutOrder || m_type == Single) {
        DisplayBondLine(list, p1, pm, p2, c1, c2, false);
        return;
    }
    // Ionic, Quadruple, Pi and the dative types are drawn only when the order is left out.
    if (m_type < Single || m_type > Triple)
        return;
    const Point3d offset = GetBondOffset(p1, p2);
    const bool dashed = m_type == PartialDouble || m_type == Aromatic;
    if (m_type == Double || m_type == PartialDouble || m_type == Aromatic) {
        if (IsInRing()) {
            // The offset points away from the chosen neighbour, so the negative factor puts the
            // second line on the neighbour's side, inside the ring, while the first stays on the
            // bond axis.
            const Point3d d = offset * -0.2;
            DisplayBondLine(list, p1, pm, p2, c1, c2, false);
            DisplayBondLine(list, p1 + d, pm + d, p2 + d, c1, c2, dashed);
            if (SharedByFusedAromaticRings(m_atom1, m_atom2))
                DisplayBondLine(list, p1 - d, pm - d, p2 - d, c1, c2, dashed);
        } else {
            // Outside a ring the pair straddles the axis at 0.1 to each side, 0.2 apart; for
            // partial types the dashed line is the one away from the neighbour.
            const Point3d d = offset * -0.1;
            DisplayBondLine(list, p1 + d, pm + d, p2 + d, c1, c2, false);
            DisplayBondLine(list, p1 - d, pm - d, p2 - d, c1, c2, dashed);
        }
        return;
    }
    const Point3d d = offset * -0.2;
    DisplayBondLine(list, p1, pm, p2, c1, c2, false);
    DisplayBondLine(list, p1 + d, pm + d, p2 + d, c1, c2, false);
    DisplayBondLine(list, p1 - d, pm - d, p2 - d, c1, c2, false);
}

void Bond::DisplayBondLine(DisplayList3D& list, const Point3d& a, const Point3d& m, const Point3d& b,
                           const Color& ca, const Color& cb, bool dashed) const
{
    // Solid halves carry the identifiers of the bond and of their own end; dashed lines carry
    // none. With equal colours one dashed line spans both halves and m is not needed.
    if (!dashed) {
        list.Add(LinePrimitive(a, m, ca, 1, m_atom1->GetOID(), GetOID()));
        list.Add(LinePrimitive(m, b, cb, 1, GetOID(), m_atom2->GetOID()));
    } else if (ca == cb) {
        list.Add(DashedLinePrimitive(a, b, ca, 1, 4, true, 0));
    } else {
        list.Add(DashedLinePrimitive(a, m, ca, 1, 2, true, 0));
        list.Add(DashedLinePrimitive(m, b, cb, 1, 2, true, 0));
    }
}

void Bond::StickColors(Color& c1, Color& c2) const
{
    c1 = m_atom1->GetColor();
    c2 = m_atom2->GetColor();
    // Selecting the bond highlights both halves; otherwise a selected end highlights just its own.
    if (IsSelected()) {
        c1 = c2 = Color::Selected();
        return;
    }
    if (m_atom1->IsSelected())
        c1 = Color::Selected();
    if (m_atom2->IsSelected())
        c2 = Color::Selected();
}

void Bond::DisplayStick(DisplayList3D& list, bool withoutOrder, float scale)
{
    if (!m_atom1 || !m_atom2)
        return;
    const float r = StickRadiusOf(m_atom1) * scale;
    Color c1, c2;
    StickColors(c1, c2);
    Point3d p1, pm, p2;
    if (!GetClippedPoints(p1, pm, p2))
        return;
    if (withoutOrder || m_type == Single) {
        DisplayBondStick(list, p1, p2, c1, c2, r);
        return;
    }
    if (m_type < Single || m_type > Triple)
        return;
    if (m_type == PartialDouble || m_type == Aromatic) {
        DisplayBondAromatic(list, scale);
        return;
    }
    const Point3d offset = GetBondOffset(p1, p2);
    if (m_type == Double) {
        // Sizes scale with r and keep the pair within a single stick's outline: centres at 0.5r
        // with radius 0.4r reach 0.9r and leave a gap of 0.2r between them.
        const Point3d d = offset * (0.5 * r);
        DisplayBondStick(list, p1 + d, p2 + d, c1, c2, 0.4f * r);
        DisplayBondStick(list, p1 - d, p2 - d, c1, c2, 0.4f * r);
        return;
    }
    // Three cylinders of radius 0.3r with centres 0.6r apart just touch, and again reach 0.9r.
    const Point3d d = offset * (0.6 * r);
    DisplayBondStick(list, p1, p2, c1, c2, 0.3f * r);
    DisplayBondStick(list, p1 + d, p2 + d, c1, c2, 0.3f * r);
    DisplayBondStick(list, p1 - d, p2 - d, c1, c2, 0.3f * r);
}

void Bond::DisplayBondStick(DisplayList3D& list, const Point3d& a, const Point3d& b, const Color& ca,
                            const Color& cb, float radius) const
{
    list.Add(CylinderPrimitive(a, ca, b, cb, radius, GetOID(), m_atom1->GetOID(), m_atom2->GetOID()));
}

void Bond::DisplayBondAromatic(DisplayList3D& list, float scale) const
{
    const float r = StickRadiusOf(m_atom1) * scale;
    const Point3d p1 = m_atom1->GetXYZ();
    const Point3d p2 = m_atom2->GetXYZ();
    Color c1, c2;
    StickColors(c1, c2);
    DisplayBondStick(list, p1, p2, c1, c2, r);

    // At 1.8r with radius 0.2r the dashes run from 1.6r to 2r, clear of the main cylinder. The
    // sign picks the neighbour's side in a ring and the opposite side elsewhere.
    const Point3d d = GetBondOffset(p1, p2) * ((IsInRing() ? -1.8 : 1.8) * r);
    const Point3d v = p2 - p1;
    const float dashRadius = 0.2f * r;
    const unsigned id = GetOID();
    // One dash per half, each 0.15 of the bond length and symmetric about the middle, in the
    // colour of its end. All three identifiers are the bond's.
    const auto dashes = [&](const Point3d& side) {
        list.Add(CylinderPrimitive(p1 + v * 0.25 + side, c1, p1 + v * 0.4 + side, c1, dashRadius, id, id, id));
        list.Add(CylinderPrimitive(p1 + v * 0.6 + side, c2, p1 + v * 0.75 + side, c2, dashRadius, id, id, id));
    };
    dashes(d);
    if (SharedByFusedAromaticRings(m_atom1, m_atom2))
        dashes(-d);
}

Point3d Bond::GetBondOffset(const Point3d& a, const Point3d& b) const
{
    const Bondable* neighbor = FindBestNeighbor(m_atom1, m_atom2);
    if (!neighbor)
        return Point3d::origin;
    // Crossing u twice leaves the unit vector perpendicular to the bond, in the neighbour's plane,
    // pointing away from it: with a at the origin, b at (1,0,0) and the neighbour at (0,1,0), e is
    // (0,0,1) and the result (0,-1,0). Only the neighbour's perpendicular part counts, so an end
    // moved to the middle by clipping gives the same offset.
    const Point3d u = b - a;
    const Point3d w = neighbor->GetXYZ() - a;
    const Point3d e = Normalize(PlainCross(u, w));
    return Normalize(PlainCross(u, e));
}

const Bondable* Bond::FindBestNeighbor(const Bondable* a1, const Bondable* a2) const
{
    const int n1 = a1->GetNumBonds();
    const int n2 = a2->GetNumBonds();

    const Bondable* c1 = a1->GetAttached(0);
    if (c1 == a2) {
        c1 = n1 >= 2 ? a1->GetAttached(1) : a2->GetAttached(0);
        if (c1 == a2 && n2 >= 2)
            c1 = a2->GetAttached(1);
    }
    const Bondable* c2 = a2->GetAttached(0);
    if (c2 == a1) {
        c2 = n2 >= 2 ? a2->GetAttached(1) : a1->GetAttached(0);
        if (c2 == a1 && n1 >= 2)
            c2 = a1->GetAttached(1);
    }

    // Outside a ring, a neighbour with further bonds is preferred to a terminal one, so the extra
    // line follows the chain rather than, say, a hydrogen.
    if (!IsInRing()) {
        if (c1->GetNumBonds() > 1)
            return c1;
        if (c2->GetNumBonds() > 1)
            return c2;
        if (n1 > 2)
            return a1->GetAttached(2);
        if (n2 > 2)
            return a2->GetAttached(2);
        return c1;
    }

    const bool aromatic = m_type == PartialDouble || m_type == Aromatic;
    // Collects at most two atoms reached from an end by other ring bonds; for an aromatic bond
    // those ring bonds must be aromatic or partial double too. Relies on GetBond(i) and
    // GetAttached(i) describing the same entry.
    const auto ringNeighbors = [&](const Bondable* end, const Bondable* out[2]) {
        int taken = 0;
        for (int i = 0; i < end->GetNumBonds() && taken < 2; ++i) {
            const Bond* bond = end->GetBond(i);
            if (bond == this || !bond->IsInRing())
                continue;
            if (aromatic && bond->GetType() != PartialDouble && bond->GetType() != Aromatic)
                continue;
            out[taken++] = end->GetAttached(i);
        }
        return taken;
    };
    const Bondable* r1[2] = {nullptr, nullptr};
    const Bondable* r2[2] = {nullptr, nullptr};
    const int k1 = ringNeighbors(a1, r1);
    const int k2 = ringNeighbors(a2, r2);
    // Squared distances suffice for a comparison; a tie keeps x.
    const auto nearer = [](const Bondable* to, const Bondable* x, const Bondable* y) {
        const Point3d p = to->GetXYZ();
        return Distance2(y->GetXYZ(), p) < Distance2(x->GetXYZ(), p) ? y : x;
    };
    if (k1 == 1 && k2 == 1)
        return r1[0];
    // The end with two candidates lies in two rings, and the right one is nearer the other end's
    // single ring neighbour. In naphthalene, for a bond from a fusion atom to an outer one, the
    // squared distances are 3 and 7 in units of the side, so the atom of the same ring wins.
    if (k1 == 1 && k2 == 2)
        return nearer(r1[0], r2[0], r2[1]);
    if (k1 == 2 && k2 == 1)
        return nearer(r2[0], r1[0], r1[1]);
    return c1;
}

} // namespace Halcyne
