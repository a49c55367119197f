// AminoAcid: environment, colour schemes, backbone look-ups and persistence.
#include "datamodel/structure/biopolymer/AminoAcid.h"

#include "core/ColorMap.h"
#include "core/DisplayList3D.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/BackboneHydrogenBonds.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(AminoAcid, Residue)

namespace {

// Texts of the property "Secondary", by environment.
const char* const kSecondaryTexts[] = {"Coil", "Helix", "Sheet", "Turn"};

// Takes a plain integer so that raw archive values can be tested before they become an enumerator.
// It also guards the index into kSecondaryTexts.
bool IsAminoAcidEnvironment(int32_t value) { return value >= Protein::Coil && value <= Protein::Turn; }

// Built on first use and shared by all residues afterwards. Red stands at -4.5, white in the
// middle and blue at 4.5.
const ColorMap& HydrophobicityMap()
{
    static const ColorMap kMap = [] {
        ColorMap m(13);
        m.SetBeginEnd(-4.5, 4.5);
        m.Ramp(Color::Red(), Color::White(), Color::Blue(), true);
        return m;
    }();
    return kMap;
}

// Runs the opposite way to the hydrophobicity map: blue at 0, through white, to red at 14.
const ColorMap& PKaMap()
{
    static const ColorMap kMap = [] {
        ColorMap m(17);
        m.SetBeginEnd(0, 14);
        m.Ramp(Color::Blue(), Color::White(), Color::Red(), true);
        return m;
    }();
    return kMap;
}

// Coil has no case of its own and takes the white of the default.
Color EnvironmentColor(AminoAcid::SecondaryStructure environment)
{
    switch (environment) {
    case AminoAcid::Helix: return Color::Red();
    case AminoAcid::Sheet: return Color::Cyan();
    case AminoAcid::Turn: return Color::Green();
    default: return Color::White();
    }
}

} // namespace

AminoAcid::AminoAcid() = default;

AminoAcid::AminoAcid(Object* parent) : Residue(parent) {}

// The colour scheme is copied: a checkpoint of a drawn chain must give back the residues'
// schemes, as saving and loading does.
AminoAcid::AminoAcid(const AminoAcid& other)
    : Residue(other), m_environment(other.m_environment), m_colorScheme(other.m_colorScheme)
{
}

AminoAcid::~AminoAcid() = default;

std::unique_ptr<Base> AminoAcid::ShallowCopy() const
{
    return std::unique_ptr<Base>(new AminoAcid(*this));
}

void AminoAcid::SetEnvironment(SecondaryStructure environment)
{
    m_environment = environment;
    // Sent after the value is stored, so a listener that asks back gets the new environment.
    // Reading from an archive sets the member directly and does not pass through here.
    Geometric::DoNotify(Object::classType, Object::UserPropertySet);
}

// The search is limited to Atom3d children, which is what makes the cast valid. The result is null
// if no such atom exists, so callers must check.
Atom3d* AminoAcid::FindAtom(const char* name) const
{
    return static_cast<Atom3d*>(FindChild(name, Atom3d::classType));
}

namespace {

// The backbone's atom names.
constexpr const char* kCAlpha = "CA";
constexpr const char* kNitrogen = "N";
constexpr const char* kCarbon = "C";
constexpr const char* kOxygen = "O";
constexpr const char* kAmideHydrogen = "HN";
constexpr const char* kOtherAmideHydrogen = "H";

} // namespace

Atom3d* AminoAcid::GetCAlpha() const { return FindAtom(kCAlpha); }
Atom3d* AminoAcid::GetCBeta() const { return FindAtom("CB"); }
Atom3d* AminoAcid::GetAmideOxygen() const { return FindAtom(kOxygen); }
Atom3d* AminoAcid::GetAmideNitrogen() const { return FindAtom(kNitrogen); }
Atom3d* AminoAcid::GetAmideCarbon() const { return FindAtom(kCarbon); }

// Two names are in use for this atom; "HN" wins if both are present.
Atom3d* AminoAcid::GetAmideHydrogen() const
{
    Atom3d* h = FindAtom(kAmideHydrogen);
    return h != nullptr ? h : FindAtom(kOtherAmideHydrogen);
}

// Covers the four heavy atoms only: neither hydrogen name nor "CB" counts as backbone.
bool AminoAcid::IsBackboneName(std::string_view name)
{
    return name == kCAlpha || name == kNitrogen || name == kCarbon || name == kOxygen;
}

// Gathers all backbone atoms in one pass over the children, where the single getters would each
// search anew.
AminoAcid::BackboneAtoms AminoAcid::FindBackboneAtoms() const
{
    BackboneAtoms atoms;
    const Atom3d* otherHydrogen = nullptr;
    for (int i = 0; i < GetNumChildren(); ++i) {
        Object* child = GetChild(i);
        if (child == nullptr || !child->IsA(Atom3d::classType))
            continue;
        // Storage for a label that has to be composed. It must outlive the view below, which may
        // point into it.
        std::string formed;
        const std::string_view label = static_cast<const Atom3d*>(child)->GetLabelText(formed);
        const Atom3d** slot = label == kCAlpha               ? &atoms.cAlpha
                              : label == kNitrogen           ? &atoms.nitrogen
                              : label == kCarbon             ? &atoms.carbon
                              : label == kOxygen             ? &atoms.oxygen
                              : label == kAmideHydrogen      ? &atoms.hydrogen
                              : label == kOtherAmideHydrogen ? &otherHydrogen
                                                             : nullptr;
        // The first atom of a name is kept and later duplicates are ignored.
        if (slot != nullptr && *slot == nullptr)
            *slot = static_cast<const Atom3d*>(child);
    }
    // Decided after the loop, so "HN" is preferred whatever the order of the children.
    if (atoms.hydrogen == nullptr)
        atoms.hydrogen = otherHydrogen;
    return atoms;
}

bool AminoAcid::GetAmideHydrogenPosition(Point3d& position) const
{
    return AmideHydrogenPosition(GetAmideHydrogen(), GetAmideNitrogen(), position);
}

// Uses the real hydrogen if there is one and otherwise computes a place from the nitrogen and its
// first two neighbours. On false the position is left unchanged.
bool AminoAcid::AmideHydrogenPosition(const Atom3d* h, const Atom3d* n, Point3d& position)
{
    if (h != nullptr) {
        position = h->GetXYZ();
        return true;
    }
    // Two neighbours are needed to fix the direction, so a nitrogen with a single bond gives no
    // position.
    if (n == nullptr || n->GetNumBonds() < 2)
        return false;
    const Bondable* a = n->GetAttached(0);
    const Bondable* b = n->GetAttached(1);
    if (a == nullptr || b == nullptr)
        return false;
    position = Protein::PlaceAmideHydrogen(n->GetXYZ(), a->GetXYZ(), b->GetXYZ());
    return true;
}

// Colour schemes

int AminoAcid::GetColorSchemes(std::vector<std::string>& schemes) const
{
    // Schemes are appended to what the caller passed in, and the returned count covers the whole
    // list, earlier entries included.
    for (const char* scheme : {"Residue", "Hydrophobicity", "pKa", "CAlpha"})
        schemes.emplace_back(scheme);
    GetParentColorSchemes(schemes);
    return static_cast<int>(schemes.size());
}

void AminoAcid::SetColorScheme(const std::string& name)
{
    // The name is recorded first, whichever branch follows. An empty name clears the scheme but
    // leaves the present color.
    m_colorScheme.Assign(name);
    if (name.empty())
        return;
    const Color current = GetColor();
    if (EqualsNoCase(name, "Secondary Type")) {
        // The chain's structure is computed on demand, and this must come before m_environment is
        // read for the color below. A chain already marked as having structure is not computed
        // again.
        auto* chain = static_cast<AminoAcidChain*>(FindAncestor(FilterType(AminoAcidChain::classType)));
        if (chain != nullptr && !chain->HasSecondaryStructure())
            chain->CalcSecondaryStructure();
        SetColor(EnvironmentColor(m_environment));
    } else if (EqualsNoCase(name, "Hydrophobicity")) {
        SetColor(HydrophobicityMap().ColorAtValue(GetHydrophobicity()));
    } else if (EqualsNoCase(name, "Residue")) {
        SetColor(GetResidueColor());
    } else if (EqualsNoCase(name, "pKa")) {
        const float pKa = GetResiduepKa();
        // A pKa of 0 stands for no value and gives white; the map would otherwise paint it in the
        // full blue of its lower end.
        SetColor(pKa == 0.0f ? Color::White() : PKaMap().ColorAtValue(pKa));
    } else if (EqualsNoCase(name, "CAlpha")) {
        const Atom3d* ca = GetCAlpha();
        // Without an alpha carbon the residue keeps the color it had.
        SetColor(ca != nullptr ? ca->GetColor() : current);
    } else if (!EqualsNoCase(name, "Custom")) {
        Object::SetColorScheme(name);
    }
}

// Properties as text

namespace {

// An environment outside the four gives empty text instead of reading past the table.
std::string SecondaryText(const AminoAcid& residue)
{
    const Protein::SecondaryStructure e = residue.GetEnvironment();
    return IsAminoAcidEnvironment(e) ? kSecondaryTexts[e] : std::string();
}

// A named environment also marks the chain as having secondary structure.
bool SetSecondary(AminoAcid& residue, const std::string& value)
{
    // The texts are indexed by the enumerator, not by loop position, so the order of this list
    // does not matter. Unknown text answers false and changes nothing.
    for (const Protein::SecondaryStructure e : {Protein::Coil, Protein::Sheet, Protein::Helix, Protein::Turn}) {
        if (!EqualsNoCase(value, kSecondaryTexts[e]))
            continue;
        residue.SetEnvironment(e);
        // Marking the chain protects the value just set: choosing "Secondary Type" later would
        // otherwise make the chain recompute its structure.
        AncestorIterator chains(&residue, AminoAcidChain::classType);
        if (auto* chain = static_cast<AminoAcidChain*>(chains.GetNext()))
            chain->SetHasSecondaryStructure(true);
        return true;
    }
    return false;
}

// Adds the permitted texts to the value, so an editor can offer a choice. They must match
// kSecondaryTexts, because SetSecondary accepts nothing else.
ObjectProperty DescribeSecondary(const AminoAcid& residue)
{
    ObjectProperty property("Secondary", SecondaryText(residue), 3, ObjectProperty::Choice);
    property.SetAllValues({"Coil", "Sheet", "Helix", "Turn"});
    return property;
}

// One row serves reading, writing, describing and listing, so a further shown property needs only
// a row here.
const ShownPropertyList<AminoAcid> kAminoAcidShown{
    {"Secondary", SecondaryText, SetSecondary, 3, DescribeSecondary},
};

} // namespace

// The table answers for its own names; the lambda hands the others to Residue. The setter and the
// description below work the same way.
std::string AminoAcid::GetPropertyAsString(const std::string& name) const
{
    return kAminoAcidShown.Text(*this, name, [&] { return Residue::GetPropertyAsString(name); });
}

bool AminoAcid::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kAminoAcidShown.Set(*this, name, value, [&] { return Residue::SetPropertyFromString(name, value); });
}

ObjectProperty AminoAcid::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kAminoAcidShown.Describe(*this, name, [&] { return Residue::GetPropertyAsObjectProperty(name); });
}

int AminoAcid::GetProperties(ObjectPropertyArray& properties) const
{
    // The base class goes first, so its properties precede those of the table in the list.
    Residue::GetProperties(properties);
    return kAminoAcidShown.List(*this, properties);
}

// Geometry and drawing

Point3d AminoAcid::GetAnnotationXYZ() const
{
    // Any child named "CA" will do here, not just an Atom3d; failing that, the first child is the
    // anchor. The fixed offset keeps the annotation from sitting right on top of it.
    const Object* anchor = FindChild("CA");
    if (anchor == nullptr && GetNumChildren() > 0)
        anchor = GetChild(0);
    Point3d p;
    if (anchor != nullptr && anchor->IsA(Geometric::classType))
        p = static_cast<const Geometric*>(anchor)->GetAnnotationXYZ();
    return Point3d(p.GetX() + 0.5, p.GetY() + 0.3, p.GetZ());
}

// Adds two dots at opposite corners of the box around all geometric descendants, so the list spans
// the residue's full extent. Atoms at (1, 5, 0) and (3, 2, 4) give the corners (1, 2, 0) and (3,
// 5, 4).
void AminoAcid::DisplayExtents(DisplayList3D& list)
{
    if (!IsActive() || !IsVisible() || IsClipped() || GetDisplayStyle() == 0)
        return;
    // The limits start reversed, so the first point sets both of them.
    Point3d lower = Point3d::maximum;
    Point3d upper = Point3d::minimum;
    bool found = false;
    DescendentIterator geometric(this, Geometric::classType);
    while (Object* o = geometric.GetNext()) {
        const Point3d p = static_cast<Geometric*>(o)->GetXYZ();
        lower.Minimum(p);
        upper.Maximum(p);
        found = true;
    }
    // With no point found the limits are still the reversed extremes and must not reach the list.
    if (!found)
        return;
    list.Add(DotPrimitive(upper, Color(0, 0, 0, 0), 0, GetOID()));
    list.Add(DotPrimitive(lower, Color(0, 0, 0, 0), 0, GetOID()));
}

// Persistence

// An environment outside the four is damage: the residue stays as it is.
const PropertyList<AminoAcid> AminoAcid::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&AminoAcid::m_environment, int32_t, IsAminoAcidEnvironment>("AminoAcid Secondary Structure"),
    prop::Value("AminoAcid Color Scheme", [](const AminoAcid& a) { return a.m_colorScheme.Str(); },
                [](AminoAcid& a, const std::string& scheme) { a.m_colorScheme.Assign(scheme); }),
}};

void AminoAcid::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Residue::GetSetObjectProperties(archive); });
}

// The base part comes first, then environment and scheme. Storing and loading must keep this same
// order, since the fields carry no names here.
void AminoAcid::Serialize(CArchive& ar)
{
    Residue::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<uint32_t>(m_environment) << m_colorScheme.Str();
        return;
    }
    uint32_t environment = 0;
    ar >> environment;
    // Checked before the assignment, so a bad value never reaches m_environment. A stored
    // 0xFFFFFFFF turns into -1 and is refused.
    if (!IsAminoAcidEnvironment(static_cast<int32_t>(environment)))
        AfxThrowArchiveException(CArchiveException::generic);
    m_environment = static_cast<SecondaryStructure>(environment);
    // Schema 1 has no scheme field; reading one there would consume bytes that belong to whatever
    // follows.
    if (ar.GetObjectSchema() > 1) {
        std::string scheme;
        ar >> scheme;
        // Assigns the name alone. Going through SetColorScheme would recolor the residue and could
        // start a structure calculation while the chain is still loading.
        m_colorScheme.Assign(scheme);
    }
}

} // namespace Halcyne
