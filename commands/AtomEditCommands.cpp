// The atom and bond editing commands.
#include "commands/AtomEditCommands.h"

#include "chemistry/RingPerception.h"
#include "commands/CommandText.h"
#include "commands/ReplayableRandom.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/FilterElement.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/PseudoAtoms.h"
#include "datamodel/surface/Annotation.h"

#include <algorithm>
#include <cctype>
#include <vector>

using Halcyne::Atom;
using Halcyne::Atom3d;
using Halcyne::Bond;
using Halcyne::Bondable;
using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Object;
using Halcyne::OrdCollection;
using Halcyne::TreeRoot;

namespace {

// Edits the bond types, elements, formal charges, hybridization and hydrogens of a document and
// creates single atoms. Each Do refuses a missing tree or a bad argument before it changes
// anything, then gathers its objects, edits them and brings rings and hydrogens up to date where
// the edit calls for it. Atoms are remembered by identifier and looked up again just before use,
// since an edit can delete or replace them. The bond, element and charge commands share two flags,
// filled before an edit by UpdateHydrogenInfo and obeyed after it by UpdateHydrogens, so that
// hydrogens come back as visible or hidden as they were.
bool EditIsHydrogen(const Bondable* b)
{
    return b != nullptr && b->IsA(Atom::classType) &&
           static_cast<const Atom*>(b)->GetElementType() == Halcyne::ElementHydrogen;
}

// The selected objects of the class, remembered by identifier: a run may replace them.
std::vector<uint32_t> EditSelectedOids(const TreeRoot& root, unsigned classType)
{
    OrdCollection selected;
    root.GetSelectionSet(selected, classType, TreeRoot::AllObjects);
    std::vector<uint32_t> oids;
    oids.reserve(static_cast<std::size_t>(selected.GetSize()));
    for (int i = 0; i < selected.GetSize(); ++i)
        oids.push_back(selected.GetAt(i)->GetOID());
    return oids;
}

// Null when the identifier finds no object or one of another class, so callers can skip atoms that
// an earlier step removed. The class is tested before the cast.
Atom3d* EditLiveAtom(uint32_t oid)
{
    Halcyne::Base* o = Halcyne::Base::GetObject(oid);
    return o != nullptr && o->IsA(Atom3d::classType) ? static_cast<Atom3d*>(o) : nullptr;
}

// The molecules touched by a run, each once, in the order met.
class EditMolecules {
public:
    void Add(const Object* o)
    {
        // An object outside any molecule adds nothing and gets no ring perception.
        if (Object* molecule = o->FindAncestor(Halcyne::FilterType(Halcyne::Molecule::classType)))
            m_set.Add(molecule);
    }
    // Rings and ring flags again, aromaticity left as it is.
    void PerceiveRings() const
    {
        // The set is copied into an ordered collection to be walked by index. However many atoms
        // of a molecule were edited, its rings are perceived once.
        const OrdCollection molecules(m_set);
        for (int i = 0; i < molecules.GetSize(); ++i) {
            Halcyne::RingPerception rings(molecules.GetAt(i));
            rings.SetApplyPerception(true);
            rings.SetApplyAromaticity(false);
            rings.Perceive();
        }
    }

private:
    Halcyne::SetCollection m_set{47, 50};
};

void RemoveLonePairMark(Object* o)
{
    if (o->HasProperty("nLP"))
        o->RemoveProperty("nLP");
}

// Looks at the first two characters only: "+1" and "-2" match and so does "+1a", but "+" and "1+"
// do not. The cast matters because isdigit is undefined for a negative char.
bool IsChargeLabel(const std::string& label)
{
    return label.size() >= 2 && (label[0] == '+' || label[0] == '-') &&
           std::isdigit(static_cast<unsigned char>(label[1])) != 0;
}

// Picks the atoms that CmdChangeElement replaces with a new Atom3d instead of changing in place.
bool IsMarker(const Object* o)
{
    return o->IsA(Halcyne::Head::classType) || o->IsA(Halcyne::Tail::classType) ||
           o->IsA(Halcyne::RGroup::classType);
}

// Every hydrogen of the document, found by element.
OrdCollection AllHydrogens(const TreeRoot& root)
{
    // Neither selection nor visibility is part of this filter, so hidden hydrogens are found too.
    // The show operation depends on that.
    const Halcyne::FilterElement hydrogens(Halcyne::ElementHydrogen, Halcyne::Filter::Include);
    return OrdCollection(Halcyne::DescendentIterator(&root, hydrogens, false));
}

} // namespace

// CmdSketch

bool CmdSketch::IsKnownElement(const std::string& symbol)
{
    // The table reads at most two letters and answers its unknown element for anything else.
    if (symbol.empty() || symbol.size() > 2)
        return false;
    const Halcyne::Element* element = Halcyne::ElementFactory::GetElementFactory()->FindElement(symbol);
    return element != nullptr && element->GetType() != Halcyne::ElementUnknown;
}

bool CmdSketch::IsBondType(long type)
{
    // Two closed ranges of the enumeration, so this relies on the order of its enumerators; values
    // between the ranges are refused. CmdChangeBondType tests for 0 itself, where it asks for a
    // cycle instead of a type.
    return (type >= Bond::Ionic && type <= Bond::Quadruple) || (type >= Bond::Pi && type <= Bond::DativeQuadruple);
}

// Called for one atom after another, it adds up what is found: the flags go from false to true and
// not back. One visible hydrogen among many hidden ones is enough for hydrogensShown, and after
// that further calls return at once. It must run before the edit, while the old hydrogens are
// still attached.
void CmdSketch::UpdateHydrogenInfo(const Atom3d* atom, bool& hasHydrogens, bool& hydrogensShown)
{
    if (atom == nullptr || hydrogensShown)
        return;
    // A hydrogen speaks for itself; its neighbours are not examined.
    if (EditIsHydrogen(atom)) {
        hasHydrogens = true;
        if (atom->IsObjectActive())
            hydrogensShown = true;
        return;
    }
    for (int i = 0; i < atom->GetNumBonds(); ++i) {
        const Bondable* other = atom->GetAttached(i);
        if (!EditIsHydrogen(other))
            continue;
        hasHydrogens = true;
        if (other->IsObjectActive()) {
            hydrogensShown = true;
            return;
        }
    }
}

void CmdSketch::UpdateHydrogens(Atom3d* atom, bool hasHydrogens, bool hydrogensShown)
{
    // A structure drawn without hydrogens stays without them, unless the document's own setting
    // made the flag true at the start.
    if (atom == nullptr || !hasHydrogens)
        return;
    // The update comes before the loop, so the bond count read there includes the hydrogens it has
    // just added and these get the same visibility as the old ones.
    atom->UpdateHydrogens(Atom::AllHydrogens, true);
    for (int i = 0; i < atom->GetNumBonds(); ++i) {
        Bondable* other = atom->GetAttached(i);
        if (!EditIsHydrogen(other))
            continue;
        if (hydrogensShown)
            other->Activate();
        else if (other->IsObjectActive())
            other->Deactivate();
    }
}

// CmdChangeBondType

std::unique_ptr<Command> CmdChangeBondType::Copy() const
{
    return std::make_unique<CmdChangeBondType>(*this);
}

bool CmdChangeBondType::Do(ChemDoc* doc)
{
    const ReplayableRandom random;
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    // Type 0 is let through although it is no bond type: it tells each bond to step on from its
    // own type.
    if (root == nullptr || (m_type != 0 && !IsBondType(m_type)))
        return false;
    OrdCollection selected;
    root->GetSelectionSet(selected, Bond::classType, TreeRoot::AllObjects);
    // When the document keeps hydrogens up to date, both flags start true and hydrogens are filled
    // in and shown whatever the selection holds. Otherwise the atoms met below decide.
    bool has = doc->GetUpdateHydrogens();
    bool shown = has;
    EditMolecules molecules;
    std::vector<Bond*> work;
    for (int i = 0; i < selected.GetSize(); ++i) {
        auto* bond = static_cast<Bond*>(selected.GetAt(i));
        Bondable* a = bond->GetAtom1();
        Bondable* b = bond->GetAtom2();
        // Bonds to hydrogen are left out, so neither a cycle nor a given type can make one of them
        // double.
        if (a == nullptr || b == nullptr || EditIsHydrogen(a) || EditIsHydrogen(b))
            continue;
        if (m_type != Bond::Aromatic) {
            RemoveLonePairMark(a);
            RemoveLonePairMark(b);
        }
        molecules.Add(bond);
        for (Bondable* end : {a, b}) {
            if (end->IsA(Atom3d::classType))
                UpdateHydrogenInfo(static_cast<Atom3d*>(end), has, shown);
        }
        work.push_back(bond);
    }
    // Changes begin only after all bonds have been gathered, so the two flags describe the
    // hydrogens as they were before the command.
    for (Bond* bond : work) {
        Bond::BondType next = static_cast<Bond::BondType>(m_type);
        if (m_type == 0) {
            const Bond::BondType now = bond->GetType();
            // Single, double, triple and back to single; any other type, such as aromatic, also
            // becomes single. Each bond steps by itself, so a selected single and double become a
            // double and a triple.
            next = now == Bond::Single ? Bond::Double : now == Bond::Double ? Bond::Triple : Bond::Single;
        }
        bond->SetType(next);
    }
    molecules.PerceiveRings();
    // The bond pointers gathered earlier are used again here. Bonds to hydrogen were kept out of
    // the list, so it holds none of those that a hydrogen update adds or takes away. An atom at
    // the end of two changed bonds is updated twice.
    for (Bond* bond : work) {
        for (Bondable* end : {bond->GetAtom1(), bond->GetAtom2()}) {
            if (end != nullptr && end->IsA(Atom3d::classType))
                UpdateHydrogens(static_cast<Atom3d*>(end), has, shown);
        }
    }
    return true;
}

// CmdChangeElement

std::unique_ptr<Command> CmdChangeElement::Copy() const
{
    return std::make_unique<CmdChangeElement>(*this);
}

bool CmdChangeElement::Do(ChemDoc* doc)
{
    const ReplayableRandom random;
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr || !IsKnownElement(m_element))
        return false;
    const std::vector<uint32_t> oids = EditSelectedOids(*root, Atom3d::classType);
    bool has = doc->GetUpdateHydrogens();
    bool shown = has;
    EditMolecules molecules;
    for (const uint32_t oid : oids) {
        Atom3d* atom = EditLiveAtom(oid);
        if (atom == nullptr)
            continue;
        // Comes first because both branches below can change what is attached to the atom.
        UpdateHydrogenInfo(atom, has, shown);
        if (IsMarker(atom)) {
            // A marker gives way to a new atom under the same parent, with its position and
            // display style. Each neighbour is bonded again by a single bond, whatever the old
            // bond was.
            auto* replacement = new Atom3d(atom->GetParent(), m_element.c_str()); // owned by the parent
            replacement->SetXYZ(atom->GetXYZ());
            // The neighbours are read while the marker still has its bonds, and the marker is
            // removed only after everything needed has been taken from it.
            std::vector<Bondable*> neighbours;
            for (int i = 0; i < atom->GetNumBonds(); ++i)
                neighbours.push_back(atom->GetAttached(i));
            for (Bondable* other : neighbours)
                replacement->MakeBond(other, Bond::Single);
            replacement->SetDisplayStyle(atom->GetDisplayStyle());
            Halcyne::RemoveNode(atom);
            // From here on the pointer means the replacement, so the steps after the branch do not
            // touch the removed node.
            atom = replacement;
        } else {
            atom->ChangeElement(m_element);
            // Perceived after the element has changed, so that the new element is the one judged.
            atom->SetHybridization(atom->PerceiveHybridization());
            RemoveLonePairMark(atom);
            // Charge labels are collected first and removed afterwards. Removing a child during
            // the walk would shift the indices and the next child would be missed.
            std::vector<Object*> chargeLabels;
            for (int i = 0; i < atom->GetNumChildren(); ++i) {
                auto* child = static_cast<Object*>(atom->GetChild(i));
                if (child->IsA(Halcyne::AnnotationProperty::classType) && IsChargeLabel(child->GetLabel()))
                    chargeLabels.push_back(child);
            }
            for (Object* label : chargeLabels)
                Halcyne::RemoveNode(label);
        }
        molecules.Add(atom);
        atom->UnSelect(false);
        for (int i = 0; i < atom->GetNumBonds(); ++i) {
            atom->GetBond(i)->UnSelect(false);
            // Hydrogen holds one single bond, so an atom that had a double bond and becomes "H"
            // ends with a single one.
            if (m_element == "H")
                atom->GetBond(i)->SetType(Bond::Single);
        }
    }
    molecules.PerceiveRings();
    // Hydrogens wait until every element has been changed and the rings perceived, so selected
    // neighbours are all in their final state. An identifier that no longer finds an atom gives
    // null, which UpdateHydrogens ignores.
    for (const uint32_t oid : oids)
        UpdateHydrogens(EditLiveAtom(oid), has, shown);
    return true;
}

// CmdChangeFormalCharge

std::unique_ptr<Command> CmdChangeFormalCharge::Copy() const
{
    return std::make_unique<CmdChangeFormalCharge>(*this);
}

bool CmdChangeFormalCharge::Do(ChemDoc* doc)
{
    const ReplayableRandom random;
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    const std::vector<uint32_t> oids = EditSelectedOids(*root, Atom3d::classType);
    bool has = doc->GetUpdateHydrogens();
    bool shown = has;
    // Looking up and updating go atom by atom, so a selected hydrogen that an earlier update
    // removed is skipped here. No rings are perceived, since the charge leaves the skeleton alone.
    for (const uint32_t oid : oids) {
        Atom3d* atom = EditLiveAtom(oid);
        if (atom == nullptr)
            continue;
        UpdateHydrogenInfo(atom, has, shown);
        // The step is limited before it is narrowed to int, so 5000 counts as 1000 and a very
        // large long can't wrap round.
        const Halcyne::Rational step(static_cast<int>(std::clamp(m_step, -1000L, 1000L)));
        // Step 0 resets the charge instead of adding nothing. From charge +1, a step of 1 gives
        // +2, a step of -1 gives 0, and 0 gives 0.
        atom->SetFormalCharge(m_step == 0 ? Halcyne::Rational(0) : atom->GetFormalCharge() + step);
        Halcyne::AnnotationProperty::Create(atom, "FormalCharge", false);
        // The charge affects how many hydrogens the atom can carry, so they are brought up to date
        // after it is set.
        UpdateHydrogens(atom, has, shown);
    }
    return true;
}

// CmdHybridization

std::unique_ptr<CmdHybridization> CmdHybridization::Create(const char* text)
{
    struct Word {
        const char* text;
        Atom::HybridizationType type;
    };
    // Some types have two words, one for the hybrid and one for the shape: "sp2" and "trigonal"
    // give the same command. Case does not matter.
    static constexpr Word kWords[] = {
        {"sp", Atom::Sp},
        {"linear", Atom::Sp},
        {"sp2", Atom::Sp2},
        {"trigonal", Atom::Sp2},
        {"sp3", Atom::Sp3},
        {"tetrahedral", Atom::Sp3},
        {"squareplanar", Atom::SquarePlanar},
        {"trigonalbipyramid", Atom::TrigonalBipyramid},
        {"squarepyramid", Atom::SquarePyramid},
        {"trigonalantiprism", Atom::TrigonalAntiprism},
        {"trigonalprism", Atom::TrigonalPrism},
        {"octahedral", Atom::Octahedral},
        {"pentagonalbipyramid", Atom::PentagonalBipyramid},
        {"squareantiprism", Atom::SquareAntiprism},
    };
    const std::string given = text != nullptr ? text : "";
    for (const Word& word : kWords) {
        if (Halcyne::cmdtext::EqualsNoCase(given, word.text))
            return std::make_unique<CmdHybridization>(word.type);
    }
    // Null, empty and unknown text all ask for perception, so the result is not null and a
    // misspelt word is not reported.
    return std::make_unique<CmdHybridization>(Atom::PerceiveNow);
}

std::unique_ptr<Command> CmdHybridization::Copy() const
{
    return std::make_unique<CmdHybridization>(*this);
}

bool CmdHybridization::Do(ChemDoc* doc)
{
    const ReplayableRandom random;
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    std::vector<uint32_t> oids = EditSelectedOids(*root, Atom::classType);
    // No selected atoms means all atoms of the document. A selection that holds only bonds ends up
    // here as well.
    if (oids.empty()) {
        Halcyne::DescendentIterator it(root, Atom::classType, false);
        while (const Object* o = it.GetNext())
            oids.push_back(o->GetOID());
    }
    bool update = doc->GetUpdateHydrogens();
    for (const uint32_t oid : oids) {
        Halcyne::Base* o = Halcyne::Base::GetObject(oid);
        if (o == nullptr || !o->IsA(Atom::classType))
            continue;
        auto* atom = static_cast<Atom*>(o);
        if (atom->GetNumHydrogens() > 0)
            update = true;
        // Set before the update so that hydrogens are placed for the requested type, and again
        // afterwards so that this type stands whatever the update did to it.
        atom->SetHybridization(m_type);
        if (update) {
            atom->UpdateHydrogens(Atom::AllHydrogens, true);
            atom->SetHybridization(m_type);
        }
    }
    return true;
}

// CmdHydrogens

std::unique_ptr<CmdHydrogens> CmdHydrogens::Create(const char* text)
{
    // The word is lowered once so that plain comparisons do. Anything unknown, including null,
    // adds all hydrogens, so a misspelt "hide" adds them.
    std::string word = text != nullptr ? text : "";
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (word == "addpolar")
        return std::make_unique<CmdHydrogens>(hAdd, Atom::NonCarbonHydrogens);
    if (word == "show")
        return std::make_unique<CmdHydrogens>(hShow, Atom::AllHydrogens);
    if (word == "delete")
        return std::make_unique<CmdHydrogens>(hRemove, Atom::AllHydrogens);
    if (word == "hide")
        return std::make_unique<CmdHydrogens>(hHide, Atom::AllHydrogens);
    return std::make_unique<CmdHydrogens>(hAdd, Atom::AllHydrogens);
}

std::unique_ptr<Command> CmdHydrogens::Copy() const
{
    return std::make_unique<CmdHydrogens>(*this);
}

const char* CmdHydrogens::GetName() const
{
    switch (m_operation) {
    case hAdd: return "Add Hydrogens";
    case hRemove: return "Remove Hydrogens";
    case hShow: return "Show Hydrogens";
    case hHide: return "Hide Hydrogens";
    }
    // Reached only by a value outside the enumeration; it keeps the function from ending without a
    // result.
    return "Add Hydrogens";
}

namespace {

// Whether an atom that GetApplicableObjects would gather passes the test, met in the same order
// but without gathering them all: the menu asks this of documents of millions of atoms.
template <typename Test>
bool AnyApplicableAtom(const TreeRoot& root, Test test)
{
    const Halcyne::FilterType type(Atom3d::classType);
    const Halcyne::FilterVisible visible(type, false);
    // With a selection only the selected visible atoms are walked, without one all visible atoms
    // are.
    Halcyne::DescendentIterator it = root.IsAnySelected()
                                         ? Halcyne::DescendentIterator(&root, Halcyne::FilterSelection(visible, false), false)
                                         : Halcyne::DescendentIterator(&root, visible, false);
    // The walk stops at the first match, so the cost depends on how early one is met; a document
    // without a match is walked to its end.
    while (Object* o = it.GetNext()) {
        if (test(static_cast<const Atom3d*>(o)))
            return true;
    }
    return false;
}

} // namespace

bool CmdHydrogens::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    switch (m_operation) {
    case hAdd: return AnyApplicableAtom(*root, [](const Atom3d*) { return true; });
    case hShow: {
        // All hydrogens are searched here, not the applicable atoms: a hidden hydrogen fails the
        // visibility filter and would not be met.
        const OrdCollection hydrogens = AllHydrogens(*root);
        for (int i = 0; i < hydrogens.GetSize(); ++i) {
            if (!hydrogens.GetAt(i)->IsObjectActive())
                return true;
        }
        return false;
    }
    case hHide:
        return AnyApplicableAtom(*root, [](const Atom3d* atom) { return EditIsHydrogen(atom) && atom->IsObjectActive(); });
    case hRemove: return AnyApplicableAtom(*root, [](const Atom3d* atom) { return atom->GetNumHydrogens() > 0; });
    }
    return false;
}

bool CmdHydrogens::Do(ChemDoc* doc)
{
    const ReplayableRandom random;
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    OrdCollection atoms;
    root->GetApplicableObjects(atoms, Atom3d::classType);
    // Atoms by identifier: removing hydrogens deletes applicable atoms.
    std::vector<uint32_t> oids;
    for (int i = 0; i < atoms.GetSize(); ++i)
        oids.push_back(atoms.GetAt(i)->GetOID());
    switch (m_operation) {
    case hAdd:
        for (const uint32_t oid : oids) {
            Atom3d* atom = EditLiveAtom(oid);
            if (atom == nullptr || EditIsHydrogen(atom))
                continue;
            // Comes before the valence is read and the hydrogens are placed, so that both work
            // from a fresh hybridization.
            atom->SetHybridization(atom->PerceiveHybridization());
            // When only polar hydrogens are asked for, those hidden on carbon stay hidden, while
            // those on other elements are shown again.
            if (m_set != Atom::NonCarbonHydrogens || atom->GetElementType() != Halcyne::ElementCarbon) {
                for (int i = 0; i < atom->GetNumBonds(); ++i) {
                    if (EditIsHydrogen(atom->GetAttached(i)))
                        atom->GetAttached(i)->Activate();
                }
            }
            // Atoms with no room left are passed over: with a valence of 4, four bonds mean no
            // update and three bonds mean one.
            if (atom->GetNumBonds() < atom->GetValence())
                atom->UpdateHydrogens(m_set, true);
        }
        {
            // A hydrogen without bonds hangs on no atom and the loop above can't reach it, so it
            // is shown here. This covers the whole document, whatever is selected.
            const OrdCollection hydrogens = AllHydrogens(*root);
            for (int i = 0; i < hydrogens.GetSize(); ++i) {
                auto* h = static_cast<Bondable*>(hydrogens.GetAt(i));
                if (h->GetNumBonds() == 0)
                    h->Activate();
            }
        }
        // The document's flag follows the operation: off after adding, removing or showing, on
        // after hiding.
        doc->SetHideHydrogens(false);
        break;
    case hRemove:
        for (const uint32_t oid : oids) {
            Atom3d* atom = EditLiveAtom(oid);
            // Removal works from the heavy atom. Hydrogens in the list are passed over, and those
            // already deleted through their neighbour no longer resolve.
            if (atom != nullptr && !EditIsHydrogen(atom))
                atom->RemoveHydrogens(m_set);
        }
        doc->SetHideHydrogens(false);
        break;
    case hShow: {
        // Hidden atoms are not among the applicable ones, so showing goes over the whole document
        // and ignores the selection.
        const OrdCollection hydrogens = AllHydrogens(*root);
        for (int i = 0; i < hydrogens.GetSize(); ++i)
            hydrogens.GetAt(i)->Activate();
        doc->SetHideHydrogens(false);
        break;
    }
    case hHide:
        // Hiding does follow the selection: if only a carbon is selected, its hydrogens stay
        // visible.
        for (const uint32_t oid : oids) {
            Atom3d* atom = EditLiveAtom(oid);
            if (atom != nullptr && EditIsHydrogen(atom) && atom->IsObjectActive())
                atom->Deactivate();
        }
        doc->SetHideHydrogens(true);
        break;
    }
    return true;
}

// CmdCreateAtom

std::unique_ptr<Command> CmdCreateAtom::Copy() const
{
    return std::make_unique<CmdCreateAtom>(*this);
}

bool CmdCreateAtom::Do(ChemDoc* doc)
{
    const ReplayableRandom random;
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    // Refused before the selection is cleared, so an unknown element leaves the document as it
    // was.
    if (root == nullptr || !CmdSketch::IsKnownElement(m_element))
        return false;
    root->UnSelect(true);
    auto* molecule = new Halcyne::Molecule(root); // owned by the root
    auto* atom = new Atom3d(molecule, m_element.c_str()); // owned by the molecule
    // Out-of-range numbers are pulled to the nearest end before the cast: -3 becomes 0 and 20
    // becomes 12.
    atom->SetHybridization(static_cast<Atom::HybridizationType>(std::clamp(m_hybridization, 0L, 12L)));
    atom->SetXYZ(m_position);
    atom->SetDisplayStyle(m_displayStyle);
    // Follows the position and hybridization because the hydrogens are placed around the atom
    // according to them.
    if (doc->GetUpdateHydrogens())
        atom->UpdateHydrogens(Atom::AllHydrogens, true);
    // Kept as an OIV instead of a pointer, so GetCreatedAtom can look the atom up again in the
    // tree it is given.
    m_created = Halcyne::OIV(atom);
    molecule->Select(true);
    return true;
}

Atom3d* CmdCreateAtom::GetCreatedAtom(const ChemDoc* doc) const
{
    if (doc == nullptr || doc->GetTreeRoot() == nullptr)
        return nullptr;
    // Means something only after a successful Do, which is what sets m_created. Passing the class
    // to the lookup is what the cast relies on.
    return static_cast<Atom3d*>(m_created.GetObject(*doc->GetTreeRoot(), Atom3d::classType));
}
