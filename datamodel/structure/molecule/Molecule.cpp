// Molecule: its 2-D flag, its persisted property and the values computed from its atoms.
#include "datamodel/structure/molecule/Molecule.h"

#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "platform/NumberText.h"

#include <vector>

namespace Halcyne {

// Computes a molecule's atom count, formula, composition, weights, volume and centre of mass by
// walking the tree below it each time one is asked for; no result is cached, so an edit to the
// atoms shows up at the next call. Formula and composition share one table of element counts that
// includes implicit hydrogens, and the two weights share one summing template. The property
// methods look names up in a single table of shown values and hand the base class's answer along
// as a callback. Adding and removing hydrogens change the tree while working, so both first gather
// what they will visit.
HALCYNE_IMPLEMENT_CLASS(Molecule, Geometric3d)

namespace {

constexpr const char* kNumberOfAtomsName = "Number of Atoms";
constexpr const char* kFormulaName = "Molecular Formula";
constexpr const char* kCompositionName = "Molecular Composition";
constexpr const char* kWeightName = "Molecular Weight";
constexpr const char* kExactWeightName = "Exact Mol. Weight";
constexpr const char* kVolumeName = "Molecular Volume";
constexpr const char* kCleanEnergyName = "Clean Energy";

constexpr double kMoleculePi = 3.141592653589793;

// The concrete atoms below a molecule, in pre-order.
std::vector<Atom3d*> MoleculeAtoms(const Object* root)
{
    // The vector is a snapshot of pointers: it does not follow later changes to the tree, and the
    // atoms still belong to the tree.
    std::vector<Atom3d*> atoms;
    DescendentIterator it(root, Atom3d::classType, false);
    for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext())
        atoms.push_back(static_cast<Atom3d*>(o));
    return atoms;
}

// Atom counts by element type with the implicit hydrogens added; empty when the molecule has
// no atom of a known element.
struct MoleculeElementCounts {
    // Slot 0 may collect atoms of type 0, but Order never reports it, so they appear in neither
    // formula nor composition.
    std::vector<int> count; // by atomic number, 0 to the largest present
    int implicitHydrogens = 0;

    explicit MoleculeElementCounts(const std::vector<Atom3d*>& atoms)
    {
        // The first pass finds the table size and sums the hydrogens; the second counts. A lone
        // oxygen lacking two hydrogens gives maxZ 8, nine slots, count[8] = 1 and count[1] = 2.
        int maxZ = 0;
        for (const Atom3d* atom : atoms) {
            maxZ = std::max(maxZ, static_cast<int>(atom->GetElementType()));
            implicitHydrogens += atom->GetNumHydrogensToAdd();
        }
        // With no known element the table stays empty even if hydrogens were summed; Order tests
        // for that before it indexes.
        if (maxZ <= 0)
            return;
        // There are at least two slots, so count[1] exists for the implicit hydrogens even when no
        // atom is heavier than hydrogen.
        count.assign(static_cast<std::size_t>(std::max(maxZ, 1)) + 1, 0);
        for (const Atom3d* atom : atoms) {
            const int z = atom->GetElementType();
            // A negative type would become a huge index after the cast, so it is left out.
            if (z >= 0 && z <= maxZ)
                ++count[static_cast<std::size_t>(z)];
        }
        count[1] += implicitHydrogens;
    }

    int MaxZ() const { return static_cast<int>(count.size()) - 1; }

    // The atomic numbers present, carbon first, then hydrogen, then the rest upward.
    std::vector<int> Order() const
    {
        // For C2H6O the result is 6, 1, 8. Without carbon, hydrogen leads, so water gives 1, 8.
        std::vector<int> order;
        if (count.empty())
            return order;
        // The size test comes first because slot 6 does not exist when every atom is lighter than
        // carbon.
        if (MaxZ() >= 6 && count[6] > 0)
            order.push_back(6);
        if (count[1] > 0)
            order.push_back(1);
        for (int z = 2; z <= MaxZ(); ++z) {
            if (z != 6 && count[static_cast<std::size_t>(z)] > 0)
                order.push_back(z);
        }
        return order;
    }
};

const Element* MoleculeElementOf(int z)
{
    // Callers dereference the result directly, so z has to be a number the factory can find.
    return ElementFactory::GetElementFactory()->FindElementByType(static_cast<ElementType>(z));
}

std::string MoleculeTrimTrailing(std::string text, const char* characters)
{
    // The characters form a set, not a suffix: with ", " any run of commas and spaces at the end
    // goes. If nothing else is in the text, the search gives npos and the whole text is erased.
    const std::size_t end = text.find_last_not_of(characters);
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// The weight of the atoms and of the hydrogens they still lack, summed in the precision of
// the element's own value (float weights, double exact masses).
template <typename W>
W MoleculeWeight(const Object* root, W (Element::*weightOf)() const)
{
    // W is deduced from the member pointer passed in, so the float and double sums never mix.
    W weight = 0;
    int implicitHydrogens = 0;
    for (const Atom3d* atom : MoleculeAtoms(root)) {
        // An atom without an element adds no weight of its own, yet its missing hydrogens still
        // count.
        if (const Element* element = atom->GetElement())
            weight += (element->*weightOf)();
        implicitHydrogens += atom->GetNumHydrogensToAdd();
    }
    return weight + static_cast<W>(implicitHydrogens) * (MoleculeElementOf(1)->*weightOf)();
}

} // namespace

Molecule::Molecule() = default;

Molecule::Molecule(Object* parent) : Geometric3d(parent) {}

Molecule::Molecule(const Molecule& other) = default;

std::unique_ptr<Base> Molecule::ShallowCopy() const
{
    // The copy constructor is protected, so std::make_unique could not reach it.
    return std::unique_ptr<Base>(new Molecule(*this));
}

void Molecule::Serialize(CArchive& ar)
{
    Geometric3d::Serialize(ar);
}

const PropertyList<Molecule> Molecule::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&Molecule::m_is2D>("Molecule Is 2d"),
}};

void Molecule::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Geometric3d::GetSetObjectProperties(archive); });
}

// The null is a constant initialiser, in place before any start-up code runs, so a function
// assigned by another unit during static initialisation is not overwritten.
bool (*Molecule::isTwoDConformation)(const Object& child) = nullptr;

bool Molecule::Has2D() const
{
    if (isTwoDConformation == nullptr)
        return false;
    for (int i = 0; i < GetNumChildren(); ++i) {
        const Object* child = GetChild(i);
        if (child != nullptr && isTwoDConformation(*child))
            return true;
    }
    return false;
}

int Molecule::CalculateNumberAtoms() const
{
    // Counts the atoms present in the tree. Implicit hydrogens are left out, so a lone oxygen
    // lacking two hydrogens counts as 1 while its formula reads "H2 O".
    return static_cast<int>(MoleculeAtoms(this).size());
}

std::string Molecule::CalculateMolFormula() const
{
    const MoleculeElementCounts counts(MoleculeAtoms(this));
    std::string formula;
    for (const int z : counts.Order()) {
        const int n = counts.count[static_cast<std::size_t>(z)];
        const std::string symbol = z == 6 ? "C" : z == 1 ? "H" : MoleculeElementOf(z)->GetSymbol();
        // A count of one is not written: 2, 6 and 1 for carbon, hydrogen and oxygen give "C2 H6
        // O".
        formula += n == 1 ? symbol : symbol + FormatText("%d", n);
        formula += ' ';
    }
    return MoleculeTrimTrailing(formula, " ");
}

std::string Molecule::CalculateComposition() const
{
    const std::vector<Atom3d*> atoms = MoleculeAtoms(this);
    const MoleculeElementCounts counts(atoms);
    std::string composition;
    // The total includes implicit hydrogens just as the counts do, which keeps both sides of the
    // fraction on the same basis. For water hydrogen gives 2 * 1.008 / 18.015 = 0.112. With no
    // counted element the loop does not run, so a zero total is never divided by.
    const float total = CalculateMolWeight();
    for (const int z : counts.Order()) {
        const float weight = MoleculeElementOf(z)->GetAtomicWeight();
        const float fraction = static_cast<float>(counts.count[static_cast<std::size_t>(z)]) * weight / total;
        const std::string symbol = z == 6 ? "C" : z == 1 ? "H" : MoleculeElementOf(z)->GetSymbol();
        composition += FormatText("%s: %.3f, ", symbol.c_str(), static_cast<double>(fraction));
    }
    return MoleculeTrimTrailing(composition, ", ");
}

float Molecule::CalculateMolWeight() const { return MoleculeWeight(this, &Element::GetAtomicWeight); }

double Molecule::CalculateExactWeight() const { return MoleculeWeight(this, &Element::GetExactMass); }

double Molecule::CalculateFastVolume() const
{
    double volume = 0;
    for (const Atom3d* a : MoleculeAtoms(this)) {
        const double ra = a->GetVDWRadius();
        // The sphere volume 4/3 pi r^3, with 4 pi written out: a radius of 1.7 gives about 20.58.
        volume += 12.566370614359172 * ra * ra * ra * 0.3333333;
        for (int i = 0; i < a->GetNumAttached(); ++i) {
            const Object* o = a->GetAttached(i);
            // The partner has to be an Atom, not necessarily an Atom3d, and nothing requires it to
            // lie below this molecule.
            if (o == nullptr || !o->IsA(Atom::classType))
                continue;
            const Atom* b = static_cast<const Atom*>(o);
            const double rb = b->GetVDWRadius();
            const double d = Distance(a->GetXYZ(), b->GetXYZ());
            // Half the depth by which the two spheres overlap: radii of 1.7 at a distance of 1.54
            // give (1.54 - 3.4) * -0.5 = 0.93.
            const double h = (d - ra - rb) * -0.5;
            volume -= 2 * ((3 * h - h) * h * h * kMoleculePi * 0.3333333);
        }
    }
    return volume * 0.95;
}

Point3d Molecule::CalculateCenterOfMass() const
{
    // Positions are weighted by mass: a mass of 1 at x = 0 and one of 3 at x = 4 give sx = 12,
    // mass = 4 and a centre at x = 3. Implicit hydrogens have no position and take no part.
    float sx = 0, sy = 0, sz = 0, mass = 0;
    DescendentIterator it(this, Atom::classType, false);
    for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext()) {
        const Atom* atom = static_cast<const Atom*>(o);
        const float m = atom->GetMass();
        const Point3d p = atom->GetXYZ();
        sx += m * static_cast<float>(p.GetX());
        sy += m * static_cast<float>(p.GetY());
        sz += m * static_cast<float>(p.GetZ());
        mass += m;
    }
    // Written as a negation so that a NaN mass also ends here, along with the molecule that has no
    // atoms.
    if (!(mass > 0))
        return Point3d::origin;
    return Point3d(sx / mass, sy / mass, sz / mass);
}

void Molecule::AddHydrogens(Atom::HydrogenSet set)
{
    // Collected first: the update adds hydrogens below the molecule as it goes.
    std::vector<Atom*> heavy;
    DescendentIterator it(this, Atom::classType, false);
    for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext()) {
        Atom* atom = static_cast<Atom*>(o);
        if (atom->GetElementType() != ElementHydrogen)
            heavy.push_back(atom);
    }
    for (Atom* atom : heavy) {
        // The newly perceived hybridization is stored before the hydrogens are updated, so the
        // update finds it on the atom. Pseudo-atoms that get past the hydrogen test override these
        // calls to do nothing.
        atom->SetHybridization(atom->PerceiveHybridization());
        atom->UpdateHydrogens(set, true);
    }
}

void Molecule::RemoveHydrogens(Atom::HydrogenSet set)
{
    // By identifier: removing one atom's hydrogens deletes atoms still to be visited.
    std::vector<uint32_t> oids;
    DescendentIterator it(this, Atom::classType, false);
    for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext())
        oids.push_back(o->GetOID());
    for (const uint32_t oid : oids) {
        // An identifier whose object has been deleted meanwhile finds nothing and is passed over.
        // The cast holds because the identifiers were taken from atoms.
        if (Object* o = Object::GetObject(oid))
            static_cast<Atom*>(o)->RemoveHydrogens(set);
    }
}

Point3d Molecule::GetXYZ() const
{
    // The centre of nothing falls back on GetXYZ itself: an empty molecule answers its stored
    // position instead of asking for its centre again without end.
    if (!HasDescendent(Geometric::classType))
        return Geometric3d::GetXYZ();
    return CalculateCenter();
}

Point3d Molecule::GetAnnotationXYZ() const
{
    // No test for an empty molecule is needed here: the centre then falls back on GetXYZ, which
    // stops at the stored position.
    return CalculateCenter();
}

// The values computed from the atoms, all read-only. Formula, composition and the clean-up's
// energy are set by the base, as user properties of those names.
namespace {

std::string CleanEnergyText(const Molecule& m)
{
    float energy = 0;
    // The energy is read from a stored property, not computed. The list shows it just when that
    // property exists, so this fallback text serves a direct request by name.
    if (!m.GetProperty(kCleanEnergyName, energy))
        return "Not Calculated";
    return FormatText("%.1f", static_cast<double>(energy));
}

// The texts call the virtual Calculate functions, so a subclass that overrides one changes what is
// shown here too.
const ShownPropertyList<Molecule> kMoleculeShown{
    {.name = kNumberOfAtomsName,
     .text = [](const Molecule& m) { return FormatText("%d", m.CalculateNumberAtoms()); },
     .describe =
         [](const Molecule& m) {
             // Built from the integer itself rather than from its formatted text.
             return ObjectProperty(kNumberOfAtomsName, m.CalculateNumberAtoms(), 1, ObjectProperty::Text);
         }},
    {.name = kFormulaName, .text = [](const Molecule& m) { return m.CalculateMolFormula(); }, .setInBase = true},
    {.name = kCompositionName, .text = [](const Molecule& m) { return m.CalculateComposition(); }, .setInBase = true},
    {.name = kWeightName,
     .text = [](const Molecule& m) { return FormatText("%.3f", static_cast<double>(m.CalculateMolWeight())); }},
    {.name = kExactWeightName, .text = [](const Molecule& m) { return FormatText("%.7f", m.CalculateExactWeight()); }},
    {.name = kVolumeName, .text = [](const Molecule& m) { return FormatText("%.1f", m.CalculateFastVolume()); }},
    {.name = kCleanEnergyName,
     .text = CleanEnergyText,
     .listed = [](const Molecule& m) { return m.HasProperty(kCleanEnergyName); },
     .setInBase = true},
};

} // namespace

std::string Molecule::GetPropertyAsString(const std::string& name) const
{
    // The base's answer is passed as a callable, so it costs nothing unless the table calls it.
    return kMoleculeShown.Text(*this, name, [&] { return Geometric3d::GetPropertyAsString(name); });
}

ObjectProperty Molecule::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kMoleculeShown.Describe(*this, name, [&] { return Geometric3d::GetPropertyAsObjectProperty(name); });
}

// The list leaves out Geometric's position.
int Molecule::GetProperties(ObjectPropertyArray& properties) const
{
    // The count returned here is dropped; the method answers what List returns.
    Object::GetProperties(properties);
    return kMoleculeShown.List(*this, properties);
}

bool Molecule::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kMoleculeShown.Set(*this, name, value, [&] { return Geometric3d::SetPropertyFromString(name, value); });
}

} // namespace Halcyne
