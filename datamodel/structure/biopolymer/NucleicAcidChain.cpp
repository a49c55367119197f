// NucleicAcidChain: DNA and RNA strands, their colour schemes and their schematic drawing.
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"

#include <cmath>

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/SolidPrimitives.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/biopolymer/ChainGeometry.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "platform/Archive.h"

namespace Halcyne {

// Draws a nucleotide strand in one of several styles and colours its nucleotides by scheme.
// NormalDisplay and FastDisplay both go to DisplayStyle, which picks a backbone drawing and, where
// the style has one, a base drawing. Tube and arrow share the path from CollectBackbonePath, while
// ladder and rings walk the nucleotide children and look their atoms up by name. No geometry is
// cached here: a drawing call reads the current atoms, selection and colours. The scheme name and
// tube radius are the chain's own state.
HALCYNE_IMPLEMENT_CLASS(NucleicAcidChain, Chain)

namespace {

constexpr double kRungRadius = 0.5;
constexpr double kSlabThickness = 0.3;
constexpr double kLinkRadius = 0.3;
constexpr double kTubeTangentScale = 2.6;

// Style set by each piece (rows) from each current style (columns 0 to 6, then any other);
// -1 leaves the style alone.
constexpr int kStyleAfterPiece[6][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {3, 3, -1, -1, 1, 2, 3, -1},
    {6, 4, 5, 6, -1, -1, -1, -1},
    {-1, 3, 3, -1, 6, 6, -1, -1},
    {1, 1, 1, 1, -1, 4, 4, -1},
    {2, 2, -1, 2, 5, -1, 5, -1},
};

// Sides of the tube and spline points per interval for the display quality.
int TubeTessellation(int quality)
{
    // An unknown quality gets the same 12 as quality 1. The caller uses the one number both for
    // the sides and for the points per interval.
    switch (quality) {
    case 0: return 6;
    case 1: return 12;
    case 2: return 16;
    case 3: return 22;
    default: return 12;
    }
}

// The positions of the atoms, or false when one is missing.
bool RingPoints(std::initializer_list<const Atom3d*> atoms, Point3d::Array& points)
{
    // Callers reuse one array for several rings, so the previous ring's points must go first.
    points.clear();
    for (const Atom3d* atom : atoms) {
        // On failure the array may hold the points gathered so far, so it must not be drawn after
        // a false result.
        if (atom == nullptr)
            return false;
        points.push_back(atom->GetXYZ());
    }
    return true;
}

}  // namespace

NucleicAcidChain::NucleicAcidChain() = default;

NucleicAcidChain::NucleicAcidChain(Object* parent) : Chain(parent) {}

NucleicAcidChain::NucleicAcidChain(const NucleicAcidChain& other)
    : Chain(other), m_colorScheme(other.m_colorScheme), m_tubeRadius(other.m_tubeRadius)
{
}

std::unique_ptr<Base> NucleicAcidChain::ShallowCopy() const
{
    return std::unique_ptr<Base>(new NucleicAcidChain(*this));
}

void NucleicAcidChain::Serialize(CArchive& ar)
{
    Chain::Serialize(ar);
    // Only the scheme name goes into this stream; the tube radius is carried by kProperties.
    // Schema 0 and 1 hold no name, and reading one there would consume data that follows.
    if (ar.IsStoring()) {
        ar << m_colorScheme;
    } else if (static_cast<int>(ar.GetObjectSchema()) > 1) {
        ar >> m_colorScheme;
    }
}

// The nucleotides' colours are stored with them; the scheme is not applied again. The radius
// is taken as stored, zero included, unless it is no number.
const PropertyList<NucleicAcidChain> NucleicAcidChain::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&NucleicAcidChain::m_colorScheme>("NucleicAcid Color Scheme"),
    prop::Field<&NucleicAcidChain::m_tubeRadius, float, prop::IsFiniteValue>("NA Tube Radius"),
}};

void NucleicAcidChain::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Chain::GetSetObjectProperties(archive); });
}

std::string NucleicAcidChain::GetColorScheme() const { return m_colorScheme; }

int NucleicAcidChain::GetColorSchemes(std::vector<std::string>& schemes) const
{
    schemes.push_back("Residue");
    schemes.push_back("Base Type");
    // The class prototype serves to ask for the schemes a nucleotide offers, so a chain without
    // children lists them too.
    if (const auto* prototype = static_cast<const NucleicAcid*>(NucleicAcid::classInstance))
        prototype->GetColorSchemes(schemes);
    // Names are appended and the full size is returned, so entries the caller already had in the
    // vector are counted.
    return static_cast<int>(schemes.size());
}

void NucleicAcidChain::SetColorScheme(const std::string& name)
{
    // The name is kept before the test for empty, so an empty name clears the stored scheme and
    // leaves the colours alone.
    m_colorScheme = name;
    if (name.empty())
        return;
    const bool byResidue = EqualsNoCase(name, "Residue");
    const bool byBase = EqualsNoCase(name, "Base Type");
    // This must come before the loop, because the last branch there copies the chain's colour,
    // read by GetColor, to the nucleotides.
    if (!byResidue && !byBase)
        Object::SetColorScheme(name);
    // Nucleotides are coloured directly, not through their own SetColorScheme. Under "Base Type" a
    // residue that is neither purine nor pyrimidine turns white.
    ChildIterator children(this, NucleicAcid::classType);
    while (Object* child = children.GetNext()) {
        auto* nucleotide = static_cast<NucleicAcid*>(child);
        if (byResidue)
            nucleotide->SetDefaultColor();
        else if (byBase)
            nucleotide->SetColor(nucleotide->IsPurine()      ? Color::Red()
                                 : nucleotide->IsPyrimidine() ? Color::Blue()
                                                              : Color::White());
        else
            nucleotide->SetColor(GetColor());
    }
}

void NucleicAcidChain::SetTubeRadius(float radius)
{
    if (radius > 0)  // false for NaN too
        m_tubeRadius = radius;
}

void NucleicAcidChain::SpecifyDisplayStylePiece(int piece)
{
    // A number that is no piece resets to the arrow with ladder; it also keeps the row index below
    // within the table.
    if (piece < 0 || piece > 5) {
        SetDisplayStyle(ArrowLadder);
        return;
    }
    const int style = GetDisplayStyle();
    // Styles outside 0 to 6 share column 7, where only PieceOff causes a change. Example:
    // TubeBackbone (2) from ArrowRings (2) reads row 2, column 2 and gives 5, TubeRings, so the
    // rings stay. NoBases (3) from TubeLadder (4) gives 6, Tubes.
    const int column = style >= 0 && style <= 6 ? style : 7;
    const int next = kStyleAfterPiece[piece][column];
    if (next >= 0)
        SetDisplayStyle(next);
}

void NucleicAcidChain::NormalDisplay(DisplayList3D& list) { DisplayStyle(list, NormalRepresentation); }

void NucleicAcidChain::FastDisplay(DisplayList3D& list) { DisplayStyle(list, FastRepresentation); }

void NucleicAcidChain::DisplayStyle(DisplayList3D& list, RepresentationType representation)
{
    switch (GetDisplayStyle()) {
    case ArrowRings:
        DisplayDNAArrows(list, representation);
        DisplayNARings(list, representation);
        break;
    case Arrows:
        DisplayDNAArrows(list, representation);
        break;
    case TubeLadder:
        DisplayDNATubes(list, representation);
        DisplayLadderTube(list, representation);
        break;
    case TubeRings:
        DisplayDNATubes(list, representation);
        DisplayNARings(list, representation);
        break;
    case Tubes:
        DisplayDNATubes(list, representation);
        break;
    // ArrowLadder has no case of its own; it is drawn here, as is a style number outside the enum.
    default:
        DisplayDNAArrows(list, representation);
        DisplayLadderTube(list, representation);
        break;
    }
}

void NucleicAcidChain::DisplayLadderTube(DisplayList3D& list, RepresentationType representation)
{
    ChildIterator children(this, NucleicAcid::classType);
    while (Object* child = children.GetNext()) {
        const auto* nucleotide = static_cast<const NucleicAcid*>(child);
        const Atom3d* c3 = nucleotide->GetC3Prime();
        if (c3 == nullptr)
            continue;
        // The rung ends at the base's pairing edge: N1 of a purine and N3 of a pyrimidine face
        // each other in a Watson-Crick pair. A residue of neither kind is treated like a
        // pyrimidine.
        const Atom3d* base = nucleotide->IsPurine() ? nucleotide->GetN1() : nucleotide->GetN3();
        if (base == nullptr)
            continue;
        const Color color = nucleotide->IsSelected() ? Color::Selected() : nucleotide->GetColor();
        const uint32_t id = nucleotide->GetOID();
        if (representation == NormalRepresentation) {
            list.Add(CylinderPrimitive(base->GetXYZ(), color, c3->GetXYZ(), color, kRungRadius, id));
            // The sphere has the rung's radius and rounds off its free end; the other end lies on
            // the backbone path at C3'.
            list.Add(SpherePrimitive(base->GetXYZ(), kRungRadius, color, id));
        } else {
            list.Add(LinePrimitive(base->GetXYZ(), color, c3->GetXYZ(), color, 1, id));
        }
    }
}

void NucleicAcidChain::DisplayNARings(DisplayList3D& list, RepresentationType)
{
    Point3d::Array ring;
    ChildIterator children(this, NucleicAcid::classType);
    while (Object* child = children.GetNext()) {
        const auto* n = static_cast<const NucleicAcid*>(child);
        // The same condition as in CollectBackbonePath: a nucleotide that gives the backbone no
        // point gets no rings either.
        if (n->GetC3Prime() == nullptr)
            continue;
        const bool selected = n->IsSelected();
        const Color baseColor = selected ? Color::Selected() : n->GetColor();
        // The sugar takes the chain's colour and the base the nucleotide's, unless selection
        // overrides both.
        const Color sugarColor = selected ? Color::Selected() : GetColor();
        const uint32_t id = n->GetOID();
        // Each piece needs every one of its atoms; the first missing atom ends this nucleotide.
        if (!RingPoints({n->GetN1(), n->GetC2(), n->GetN3(), n->GetC4(), n->GetC5(), n->GetC6()}, ring))
            continue;
        DisplayRingSlab(ring, 6, kSlabThickness, baseColor, id, list);
        if (!RingPoints({n->GetC1Prime(), n->GetC2Prime(), n->GetC3Prime(), n->GetC4Prime(), n->GetO4Prime()}, ring))
            continue;
        // The sugar slab carries the chain's identifier, while the base slabs and the connector
        // carry the nucleotide's.
        DisplayRingSlab(ring, 5, kSlabThickness, sugarColor, GetOID(), list);
        if (n->IsPurine()) {
            // The purine's second ring shares the C4 to C5 edge with the six-membered ring.
            if (!RingPoints({n->GetC4(), n->GetC5(), n->GetN7(), n->GetC8(), n->GetN9()}, ring))
                continue;
            DisplayRingSlab(ring, 5, kSlabThickness, baseColor, id, list);
        }
        const Atom3d* c1 = n->GetC1Prime();
        // The connector follows the bond between sugar and base, which starts at N9 in purines and
        // at N1 in the common pyrimidines.
        const Atom3d* link = n->IsPurine() ? n->GetN9() : n->GetN1();
        if (c1 != nullptr && link != nullptr)
            DisplayConnector(link->GetXYZ(), sugarColor, c1->GetXYZ(), sugarColor, kLinkRadius, id, list);
    }
}

NucleicAcidChain::BackbonePath NucleicAcidChain::CollectBackbonePath() const
{
    BackbonePath path;
    ChildIterator children(this, NucleicAcid::classType);
    while (Object* child = children.GetNext()) {
        const auto* nucleotide = static_cast<const NucleicAcid*>(child);
        // The three arrays grow together, so index i means the same nucleotide in each. A
        // nucleotide without C3' is left out and its neighbours become adjacent: three nucleotides
        // with the middle one incomplete give two points.
        if (const Atom3d* c3 = nucleotide->GetC3Prime()) {
            path.points.push_back(c3->GetXYZ());
            path.colors.push_back(nucleotide->IsSelected() ? Color::Selected() : Color::White());
            path.ids.push_back(nucleotide->GetOID());
        }
    }
    return path;
}

void NucleicAcidChain::DisplayDNATubes(DisplayList3D& list, RepresentationType)
{
    BackbonePath path = CollectBackbonePath();
    const int k = static_cast<int>(path.points.size());
    // One point has no direction, so a curve needs at least two.
    if (k < 2)
        return;
    // The list's render mode decides here, not the representation argument. In a mode other than
    // Normal and Fast no tube is drawn.
    if (list.GetRenderMode() == DisplayList3D::Normal) {
        const int q = TubeTessellation(GetDisplayQuality());
        DisplaySplineTube(path.points, path.colors, k, nullptr, nullptr, q, q, GetTubeRadius(), kTubeTangentScale, 0,
                          GetOID(), path.ids, list);
    } else if (list.GetRenderMode() == DisplayList3D::Fast) {
        // A segment takes colour and identifier from its starting nucleotide. Four points give
        // three lines, for i from 0 to 2.
        for (int i = 0; i + 1 < k; ++i)
            list.Add(LinePrimitive(path.points[i], path.points[i + 1], path.colors[i], 3, path.ids[i]));
    }
}

void NucleicAcidChain::DisplayDNAArrows(DisplayList3D& list, RepresentationType)
{
    BackbonePath path = CollectBackbonePath();
    const int k = static_cast<int>(path.points.size());
    if (k < 2)
        return;
    DisplayMultiColorArrow(path.points, k, 6.0, 2.2, 1.1, 0.4, 5, 0, path.colors, GetOID(), path.ids, list);
}

}  // namespace Halcyne
