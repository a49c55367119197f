// NucleicAcid: named access to the atoms of a nucleotide.
#include "datamodel/structure/biopolymer/NucleicAcid.h"

#include "datamodel/object/PropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "platform/Archive.h"

namespace Halcyne {

// Looks up a nucleotide's atoms by label among its children on each call, so the named getters
// follow edits to the atom list and return null for an absent atom. The purine and pyrimidine
// tests rest on the residue type from Residue. The colour-scheme name is the class's only own
// state; it is copied, archived and exposed as a property alongside what Residue handles.
HALCYNE_IMPLEMENT_CLASS(NucleicAcid, Residue)

NucleicAcid::NucleicAcid() = default;

NucleicAcid::NucleicAcid(Object* parent) : Residue(parent) {}

NucleicAcid::NucleicAcid(const NucleicAcid& other) : Residue(other), m_colorScheme(other.m_colorScheme) {}

std::unique_ptr<Base> NucleicAcid::ShallowCopy() const { return std::unique_ptr<Base>(new NucleicAcid(*this)); }

void NucleicAcid::Serialize(CArchive& ar)
{
    Residue::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_colorScheme;
    } else {
        // Documents of object schema 0 and 1 end after the residue.
        const int schema = static_cast<int>(ar.GetObjectSchema());
        // With schema 0 or 1 nothing more is read, and the scheme name keeps the value it had
        // before loading.
        if (schema > 1)
            ar >> m_colorScheme;
    }
}

// The colours are stored with the objects; the scheme is not applied again.
const PropertyList<NucleicAcid> NucleicAcid::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&NucleicAcid::m_colorScheme>("NucleicAcid Color Scheme"),
}};

void NucleicAcid::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Residue::GetSetObjectProperties(archive); });
}

int NucleicAcid::GetColorSchemes(std::vector<std::string>& schemes) const { return GetParentColorSchemes(schemes); }

void NucleicAcid::SetColorScheme(const std::string& name)
{
    m_colorScheme = name;
    // An empty name is still stored, which clears the scheme, but the present colours stay.
    if (!name.empty())
        Object::SetColorScheme(name);
}

Point3d NucleicAcid::GetAnnotationXYZ() const
{
    Point3d at;
    // Without a phosphorus atom, as at a strand's start, the first child stands in if it is a
    // Geometric. With neither, the offsets are added to a default-constructed point.
    if (const Atom3d* p = GetP())
        at = p->GetAnnotationXYZ();
    else if (GetNumChildren() > 0)
        if (const auto* first = dynamic_cast<const Geometric*>(GetChild(0)))
            at = first->GetAnnotationXYZ();
    return Point3d(at.GetX() + 0.5, at.GetY() + 0.3, at.GetZ());
}

bool NucleicAcid::IsPurine() const
{
    const auto type = GetType();
    return type == ResidueStuff::Ade || type == ResidueStuff::Gua;
}

bool NucleicAcid::IsPyrimidine() const
{
    const auto type = GetType();
    return type == ResidueStuff::Thy || type == ResidueStuff::Cyt || type == ResidueStuff::Urd;
}

Atom3d* NucleicAcid::FindAtom(const char* label) const
{
    // The cast is unchecked; it relies on the Atom3d::classType filter passed to FindChild.
    return static_cast<Atom3d*>(FindChild(std::string(label), Atom3d::classType));
}

Atom3d* NucleicAcid::FindSugarAtom(const char* prime, const char* star, const char* p) const
{
    // Files differ in how they spell sugar atoms. For an atom labelled C1* the lookup of C1'
    // misses and the second one returns it; if the third misses too, the result is null.
    if (Atom3d* atom = FindAtom(prime))
        return atom;
    if (Atom3d* atom = FindAtom(star))
        return atom;
    return FindAtom(p);
}

Atom3d* NucleicAcid::GetC1Prime() const { return FindSugarAtom("C1'", "C1*", "C1P"); }
Atom3d* NucleicAcid::GetC2Prime() const { return FindSugarAtom("C2'", "C2*", "C2P"); }
Atom3d* NucleicAcid::GetC3Prime() const { return FindSugarAtom("C3'", "C3*", "C3P"); }
Atom3d* NucleicAcid::GetC4Prime() const { return FindSugarAtom("C4'", "C4*", "C4P"); }
Atom3d* NucleicAcid::GetO4Prime() const { return FindSugarAtom("O4'", "O4*", "O4P"); }
Atom3d* NucleicAcid::GetC5Prime() const { return FindSugarAtom("C5'", "C5*", "C5P"); }
// The plain labels have one spelling, so they skip the fallback. C1 here is a different label from
// the sugar's C1'.
Atom3d* NucleicAcid::GetC1() const { return FindAtom("C1"); }
Atom3d* NucleicAcid::GetC2() const { return FindAtom("C2"); }
Atom3d* NucleicAcid::GetC3() const { return FindAtom("C3"); }
Atom3d* NucleicAcid::GetC4() const { return FindAtom("C4"); }
Atom3d* NucleicAcid::GetC5() const { return FindAtom("C5"); }
Atom3d* NucleicAcid::GetC6() const { return FindAtom("C6"); }
Atom3d* NucleicAcid::GetC8() const { return FindAtom("C8"); }
Atom3d* NucleicAcid::GetN1() const { return FindAtom("N1"); }
Atom3d* NucleicAcid::GetN3() const { return FindAtom("N3"); }
Atom3d* NucleicAcid::GetN7() const { return FindAtom("N7"); }
Atom3d* NucleicAcid::GetN9() const { return FindAtom("N9"); }
Atom3d* NucleicAcid::GetP() const { return FindAtom("P"); }

}  // namespace Halcyne
