// The clean-up and alignment commands.
#include "commands/CleanAlignCommands.h"

#include "chemistry/AlignAtoms.h"
#include "chemistry/Clean3d.h"
#include "chemistry/RingPerception.h"
#include "commands/ReplayableRandom.h"
#include "datamodel/measure/TupleMonitor.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/SecondaryPredict.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/GasteigerCharge.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/surface/Surface.h"

#include <vector>

using Halcyne::Atom;
using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Molecule;
using Halcyne::Object;
using Halcyne::OrdCollection;
using Halcyne::SetCollection;
using Halcyne::TreeRoot;

namespace {

// The atoms taking part: every visible atom with intermolecular forces, else the applicable.
OrdCollection CleanParticipants(const ChemDoc& doc)
{
    OrdCollection atoms;
    // The root is used without a check, so the caller has to make sure the document has one, as Do
    // does before calling.
    const TreeRoot* root = doc.GetTreeRoot();
    if (doc.GetIncludeIntermolecularForces())
        root->GetVisibleSet(atoms, Atom::classType, TreeRoot::AllObjects);
    else
        root->GetApplicableObjects(atoms, Atom::classType);
    return atoms;
}

// The atoms below the molecules that are not selected.
OrdCollection CleanUnselectedAtoms(const OrdCollection& molecules)
{
    OrdCollection fixed;
    for (int i = 0; i < molecules.GetSize(); ++i) {
        // Looks at atoms one by one, so a partly selected molecule adds just its unselected atoms
        // and a fully selected one adds none.
        Halcyne::DescendentIterator it(molecules.GetAt(i), Atom::classType, false);
        while (Object* atom = it.GetNext()) {
            if (!atom->IsSelected())
                fixed.Add(atom);
        }
    }
    return fixed;
}

} // namespace

// CmdClean

std::unique_ptr<CmdClean> CmdClean::Create(const char*)
{
    return std::make_unique<CmdClean>();
}

std::unique_ptr<Command> CmdClean::Copy() const
{
    return std::make_unique<CmdClean>(*this);
}

// Judges the amount of work by the selected atoms, or by the atoms of the whole tree if none is
// selected. The count has to exceed the threshold; an equal count shows no wait cursor.
bool CmdClean::DisplayWaitCursor(ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    int atoms = root->GetNumSelected(Atom::classType, TreeRoot::AllObjects);
    if (atoms == 0)
        atoms = root->GetNumDescendents(Atom::classType);
    return atoms > GetWaitThreshold();
}

bool CmdClean::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    OrdCollection atoms;
    if (root->GetApplicableObjects(atoms, Atom::classType) > 0)
        return true;
    // Reached only when no atom applies; applicable bonds are then enough to offer the command.
    OrdCollection bonds;
    return root->GetApplicableObjects(bonds, Halcyne::Bond::classType) > 0;
}

// Runs up to two passes on the same object. The optional first one does 50 cycles without nonbond
// and torsion terms, and the second does m_cycles with both. The second pass sets both switches
// again because the first has turned them off.
void CmdClean::CleanIt(Halcyne::CleanAtoms& clean, bool preClean)
{
    if (preClean) {
        clean.SetNumCycles(50);
        clean.SetDoNonbondEnergy(false);
        clean.SetDoTorsionEnergy(false);
        clean.Clean();
    }
    clean.SetNumCycles(m_cycles);
    clean.SetDoNonbondEnergy(true);
    clean.SetDoTorsionEnergy(true);
    clean.Clean();
}

bool CmdClean::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    const ReplayableRandom random;
    const bool hydrogens = doc->GetUpdateHydrogens();
    const bool intermolecular = doc->GetIncludeIntermolecularForces();
    const bool selectedOnly = doc->GetCleanSelectedAtoms();
    const OrdCollection atoms = CleanParticipants(*doc);
    if (atoms.IsEmpty())
        return false;
    // Sets, so that a molecule with many atoms taking part is listed once. Atoms without a
    // molecule above them are skipped and do not count as a selection.
    SetCollection all(47, 50), selected(47, 50);
    bool anyAtomSelected = false;
    const Halcyne::FilterType isMolecule(Molecule::classType);
    for (int i = 0; i < atoms.GetSize(); ++i) {
        Object* molecule = atoms.GetAt(i)->FindAncestor(isMolecule);
        if (molecule == nullptr)
            continue;
        all.Add(molecule);
        if (atoms.GetAt(i)->IsSelected()) {
            selected.Add(molecule);
            anyAtomSelected = true;
        }
    }
    // If A, B and C take part and one atom of B is selected, only B is prepared below, while the
    // set of all three is kept for the intermolecular case. Without a selection, all three are
    // prepared.
    const OrdCollection molecules(selected.IsEmpty() ? all : selected);
    bool preClean = true;
    for (int i = 0; i < molecules.GetSize(); ++i) {
        auto* molecule = static_cast<Molecule*>(molecules.GetAt(i));
        // The charge object lives for this one statement, so its constructor has to do the work.
        // The property "KeepCharges" leaves the molecule's charges as they are.
        if (!molecule->HasProperty("KeepCharges"))
            Halcyne::GasteigerCharge charges(molecule, true);
        // A single molecule with this property turns off the first pass for the whole run,
        // including the other molecules.
        if (molecule->HasProperty("Clean Energy"))
            preClean = false;
        Halcyne::RingPerception rings(molecule);
        rings.SetApplyPerception(true);
        rings.SetApplyAromaticity(doc->GetPerceiveAromaticity());
        rings.Perceive();
        if (hydrogens)
            molecule->AddHydrogens(Atom::AllHydrogens);
    }
    if (intermolecular) {
        // Everything moves together; with a selection, what is not selected holds still.
        const OrdCollection allMolecules(all);
        OrdCollection fixed;
        // What holds still depends on the setting. With only selected atoms to be cleaned, each
        // unselected atom is fixed, even inside B; otherwise A and C are fixed as whole molecules
        // and B moves entirely.
        if (anyAtomSelected && selectedOnly)
            fixed = CleanUnselectedAtoms(allMolecules);
        for (int i = 0; anyAtomSelected && !selectedOnly && i < allMolecules.GetSize(); ++i) {
            if (!selected.IsMember(allMolecules.GetAt(i)))
                fixed.Add(allMolecules.GetAt(i));
        }
        Halcyne::CleanAtoms clean;
        clean.SetApplyTo(&allMolecules, anyAtomSelected ? &fixed : nullptr);
        CleanIt(clean, preClean);
    } else {
        for (int i = 0; i < molecules.GetSize(); ++i) {
            // A new object for each molecule, so each one is cleaned by itself and its neighbours
            // play no part. This is the difference from the branch above, which hands over the
            // molecules together.
            Halcyne::CleanAtoms clean;
            if (selectedOnly) {
                OrdCollection one;
                one.Add(molecules.GetAt(i));
                const OrdCollection fixed = CleanUnselectedAtoms(one);
                clean.SetApplyTo(&one, anyAtomSelected ? &fixed : nullptr);
            } else {
                clean.SetApplyTo(molecules.GetAt(i));
            }
            CleanIt(clean, preClean);
        }
    }
    // Runs after the cleaning because atoms may have moved, and covers each chain in the tree, not
    // just those in cleaned molecules. The scheme is written back unchanged after the prediction,
    // so the setter runs again with the new result in place.
    Halcyne::DescendentIterator chains(root, Halcyne::AminoAcidChain::classType, false);
    while (Object* o = chains.GetNext()) {
        auto* chain = static_cast<Halcyne::AminoAcidChain*>(o);
        Halcyne::SecondaryPredict().Predict(chain);
        chain->SetColorScheme(chain->GetColorScheme());
    }
    return true;
}

// CmdAlign

std::unique_ptr<CmdAlign> CmdAlign::Create(const char*)
{
    return std::make_unique<CmdAlign>();
}

std::unique_ptr<Command> CmdAlign::Copy() const
{
    return std::make_unique<CmdAlign>(*this);
}

bool CmdAlign::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    OrdCollection tethers;
    return root != nullptr && root->GetApplicableObjects(tethers, Halcyne::TupleMonitor::classType) > 0;
}

bool CmdAlign::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    // Takes the tethers of the whole tree, whereas IsSuitable counts only the applicable ones.
    // Having none is a success, and the surfaces and the view are then left alone.
    const OrdCollection tethers(Halcyne::DescendentIterator(root, Halcyne::TupleMonitor::classType, false));
    if (tethers.IsEmpty())
        return true;
    Halcyne::AlignAtoms align;
    align.SetApplyTo(&tethers);
    align.Align();
    Halcyne::DescendentIterator surfaces(root, Halcyne::Surface::classType, false);
    while (Object* surface = surfaces.GetNext()) {
        // Switching to 0 and back gives the setter a real change of value for a surface that is
        // shown, where writing the same style would be none. The old style has to be read first; a
        // surface at 0 stays at 0.
        const int style = surface->GetDisplayStyle();
        surface->SetDisplayStyle(0);
        surface->SetDisplayStyle(style);
    }
    // Comes last, so the view is fitted to the positions after the alignment.
    doc->FitToScreen(false);
    return true;
}
