// Head, Tail and RGroup pseudo-atoms.
#include "datamodel/structure/molecule/PseudoAtoms.h"

#include "core/DisplayList3D.h"
#include "core/Font.h"
#include "core/Rational.h"
#include "core/TextPrimitives.h"
#include "platform/NumberText.h"

namespace Halcyne {

// Provides placeholder atoms that sit in the tree like real ones but have no chemistry: the shared
// base ignores attempts to set an element or hybridization, and answers fixed values for mass,
// valence, chirality and hydrogens. Code that walks all atoms can therefore call them without
// special cases. The three concrete kinds choose label, colour and displayed text, and the R group
// also fixes its charges at zero.
HALCYNE_IMPLEMENT_CLASS(Head, Atom3d)
HALCYNE_IMPLEMENT_CLASS(Tail, Atom3d)
HALCYNE_IMPLEMENT_CLASS(RGroup, Atom3d)

PseudoAtom::PseudoAtom() = default;

PseudoAtom::PseudoAtom(Object* parent) : Atom3d(parent, ElementUnknown) {}

PseudoAtom::PseudoAtom(const PseudoAtom& other) = default;

std::string PseudoAtom::GetElementSymbol() const
{
    // The label stands in for the symbol, so changing the label changes the symbol reported.
    return GetLabel();
}

void PseudoAtom::SetElement(ElementType) {}

void PseudoAtom::SetElement(const std::string&) {}

void PseudoAtom::SetElement(const Element*) {}

float PseudoAtom::GetMass() const
{
    // Small but above zero, so two pseudo-atoms alone total 0.2 and still pass the mass test in
    // Molecule::CalculateCenterOfMass.
    return 0.1f;
}

void PseudoAtom::SetHybridization(HybridizationType) {}

Atom::HybridizationType PseudoAtom::GetHybridization() const
{
    return NoHybridization;
}

Atom::HybridizationType PseudoAtom::PerceiveHybridization() const
{
    return NoHybridization;
}

int PseudoAtom::GetValence() const
{
    return 0;
}

Atom::Chirality PseudoAtom::GetChirality(bool)
{
    return NotStereoCenter;
}

int PseudoAtom::GetNumHydrogens() const
{
    return 0;
}

int PseudoAtom::GetHydrogens(BaseCollection&) const
{
    return 0;
}

int PseudoAtom::UpdateHydrogens(HydrogenSet, bool)
{
    return 0;
}

void PseudoAtom::RemoveHydrogens(HydrogenSet) {}

void PseudoAtom::DisplayWithText(DisplayList3D& list, const std::string& text)
{
    // The qualified call matters: the subclasses' NormalDisplay calls this method, so a virtual
    // call would recurse without end.
    Atom3d::NormalDisplay(list);
    Text3DPrimitive label(text.c_str(), GetAnnotationXYZ(), 0.0, GetColor(), Font::DefaultBigFont(), GetOID());
    label.SetIsAnnotation(false);
    list.Add(label);
}

Head::Head() = default;

Head::Head(Object* parent) : PseudoAtom(parent)
{
    // Set in this constructor but not in the default one, which leaves label and colour to the
    // base.
    SetLabel("J2");
    SetColor(Color::Green());
}

Head::Head(const Head& other) = default;

std::unique_ptr<Base> Head::ShallowCopy() const
{
    return std::unique_ptr<Base>(new Head(*this));
}

std::string Head::GetCommonName() const
{
    return "Head";
}

void Head::NormalDisplay(DisplayList3D& list)
{
    DisplayWithText(list, "Head");
}

Tail::Tail() = default;

Tail::Tail(Object* parent) : PseudoAtom(parent)
{
    SetLabel("J1");
    SetColor(Color::Green());
}

Tail::Tail(const Tail& other) = default;

std::unique_ptr<Base> Tail::ShallowCopy() const
{
    return std::unique_ptr<Base>(new Tail(*this));
}

std::string Tail::GetCommonName() const
{
    return "Tail";
}

void Tail::NormalDisplay(DisplayList3D& list)
{
    DisplayWithText(list, "Tail");
}

RGroup::RGroup() = default;

RGroup::RGroup(Object* parent) : PseudoAtom(parent)
{
    // Numbered by the R groups the parent holds now, this one included.
    const int n = parent != nullptr ? parent->GetNumChildren(RGroup::classType) : 1;
    // With two R groups already under the parent, this one is the third and gets "R3" and ID 3.
    // Later changes among the siblings do not renumber it.
    SetLabel(FormatText("R%d", n));
    SetID(n);
    SetColor(Color::White());
}

// Copying does not run the numbering above, so a copy is not counted afresh.
RGroup::RGroup(const RGroup& other) = default;

std::unique_ptr<Base> RGroup::ShallowCopy() const
{
    return std::unique_ptr<Base>(new RGroup(*this));
}

std::string RGroup::GetCommonName() const
{
    return "RGroup";
}

double RGroup::GetCharge() const
{
    return 0.0;
}

void RGroup::SetCharge(double) {}

Rational RGroup::GetFormalCharge() const
{
    return Rational(0, 1);
}

void RGroup::SetFormalCharge(const Rational&) {}

void RGroup::SetFormalCharge(int, int) {}

void RGroup::NormalDisplay(DisplayList3D& list)
{
    // Shows the numbered label, whereas Head and Tail show a fixed word that differs from their
    // labels.
    DisplayWithText(list, GetLabel());
}

} // namespace Halcyne
