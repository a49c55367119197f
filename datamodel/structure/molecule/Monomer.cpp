// Monomer: backbone marks and weight of a sub-unit.
#include "datamodel/structure/molecule/Monomer.h"

#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/molecule/Atom.h"
#include "platform/NumberText.h"

namespace Halcyne {

// Marks atoms as backbone by storing an integer property on the atoms themselves, so the monomer
// keeps no list that could go stale when atoms are removed. Both backbone queries run through one
// helper that scans the direct children, while the weight is summed over the whole subtree. The
// weight is offered as a shown property through a table, with SubUnit's answers handed along as
// callbacks.
HALCYNE_IMPLEMENT_CLASS(Monomer, SubUnit)

namespace {
const char* const kBackboneKey = "_Backbone";
const char* const kMonomerWeight = "Monomer Weight";

// Calls visit on each child atom that carries the backbone mark, in child order.
template <typename Visit>
void ForEachBackboneAtom(const Object* monomer, Visit visit)
{
    ChildIterator children(monomer, Atom::classType);
    while (Object* child = children.GetNext()) {
        // The value is read but not examined: having the integer property is the mark, so a stored
        // 0 would count as well.
        int32_t value = 0;
        if (child->GetProperty(kBackboneKey, value))
            visit(child);
    }
}
}  // namespace

Monomer::Monomer() = default;

Monomer::Monomer(Object* parent) : SubUnit(parent) {}

Monomer::Monomer(const Monomer& other) : SubUnit(other) {}

// The copy constructor is protected, which rules out std::make_unique.
std::unique_ptr<Base> Monomer::ShallowCopy() const { return std::unique_ptr<Base>(new Monomer(*this)); }

void Monomer::Serialize(CArchive& ar) { SubUnit::Serialize(ar); }

void Monomer::GetSetObjectProperties(PropertyArchive& archive) { SubUnit::GetSetObjectProperties(archive); }

void Monomer::AssignBackboneAtoms(const OrdCollection& atoms)
{
    // Null entries are skipped. Nothing checks that an object is a child of this monomer, but
    // GetBackboneAtoms finds a marked atom just when it is a direct child. Earlier marks are not
    // cleared, so repeated calls add up.
    for (int i = 0; i < atoms.GetSize(); ++i)
        if (Object* atom = atoms.GetAt(i))
            atom->SetProperty(kBackboneKey, int32_t{1}, 0);
}

int Monomer::GetBackboneAtoms(OrdCollection& atoms) const
{
    // The collection is not emptied first, so the count covers this call's additions, not the
    // collection's size.
    int added = 0;
    ForEachBackboneAtom(this, [&](Object* atom) {
        atoms.Add(atom);
        ++added;
    });
    return added;
}

int Monomer::GetNumberBackboneAtoms() const
{
    int count = 0;
    ForEachBackboneAtom(this, [&](Object*) { ++count; });
    return count;
}

float Monomer::CalculateWeight() const
{
    float weight = 0.0f;
    DescendentIterator atoms(this, Atom::classType);
    while (Object* object = atoms.GetNext()) {
        const auto* atom = static_cast<const Atom*>(object);
        // Implicit hydrogens are not added, unlike in Molecule's weight: a lone oxygen lacking two
        // hydrogens weighs 15.999 here and 18.015 there.
        if (!atom->IsPeriodic())
            weight += atom->GetElement()->GetAtomicWeight();
    }
    return weight;
}

// The weight is shown read-only, yet setting its name is SubUnit's business, as it always was.
namespace {
const ShownPropertyList<Monomer> kMonomerShown{
    {.name = kMonomerWeight,
     .text = [](const Monomer& m) { return FormatText("%.3f", m.CalculateWeight()); },
     .setInBase = true},
};
} // namespace

ObjectProperty Monomer::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kMonomerShown.Describe(*this, name, [&] { return SubUnit::GetPropertyAsObjectProperty(name); });
}

int Monomer::GetProperties(ObjectPropertyArray& properties) const
{
    // SubUnit's properties go in first; its count is dropped and List's result is returned.
    SubUnit::GetProperties(properties);
    return kMonomerShown.List(*this, properties);
}

std::string Monomer::GetPropertyAsString(const std::string& name) const
{
    return kMonomerShown.Text(*this, name, [&] { return SubUnit::GetPropertyAsString(name); });
}

bool Monomer::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kMonomerShown.Set(*this, name, value, [&] { return SubUnit::SetPropertyFromString(name, value); });
}

}  // namespace Halcyne
