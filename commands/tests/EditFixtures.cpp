// Fixture documents of the structure-editing tests.
#include "commands/tests/EditFixtures.h"

#include "commands/tests/CommandFixtures.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Assembly.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/PseudoAtoms.h"
#include "datamodel/structure/tests/RealisticDocument.h"

namespace commandtest {

using namespace Halcyne;

// Builds the cage from a ring of six carbons, B1 to B6, and a seventh, B7, that joins B1 and B4
// across it. Everything is shifted by -8 in y, which keeps it apart from the ethanol at the origin
// when both are in one document.
Molecule* AddBicycle(Object* parent)
{
    auto* molecule = new Molecule(parent);
    molecule->SetLabel("Bicycle");
    const Point3d at[] = {{1.12, 0, 0.33},  {0.78, 1.25, -0.5}, {-0.78, 1.25, -0.5}, {-1.12, 0, 0.33},
                          {-0.78, -1.25, -0.5}, {0.78, -1.25, -0.5}, {0, 0, 1.3}};
    Atom3d* atoms[7];
    // Labels count from 1 and indexes from 0, so atoms[6] is B7, placed at (0, -8, 1.3).
    for (int i = 0; i < 7; ++i)
        atoms[i] = realistic::AddAtom(molecule, "C", ("B" + std::to_string(i + 1)).c_str(), at[i] + Point3d(0, -8, 0));
    // Pairs of indexes into atoms: six bonds close the ring, and {0, 6} and {3, 6} are B1-B7 and
    // B4-B7. Edit cases name bonds such as B2-B3 and B1-B7, so these pairs have to stay.
    const int bonds[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 6}, {3, 6}};
    for (const auto& b : bonds)
        atoms[b[0]]->MakeBond(atoms[b[1]], Bond::Single);
    atoms[6]->MakeBond(realistic::AddAtom(molecule, "H", "BH1", Point3d(0.9, 0, 1.9) + Point3d(0, -8, 0)), Bond::Single);
    atoms[6]->MakeBond(realistic::AddAtom(molecule, "H", "BH2", Point3d(-0.9, 0, 1.9) + Point3d(0, -8, 0)), Bond::Single);
    return molecule;
}

const char* EditFixtureName(EditFixture fixture)
{
    switch (fixture) {
    case EditFixture::Ligand: return "Ligand";
    case EditFixture::Protein: return "Protein";
    case EditFixture::Bicycle: return "Bicycle";
    case EditFixture::Loose: return "Loose";
    case EditFixture::Markers: return "Markers";
    case EditFixture::Assembly: return "Assembly";
    case EditFixture::Everything: return "Everything";
    }
    // Reached just for a value that is none of the enumerators.
    return "";
}

// Adds to whatever the document holds, without clearing it, so callers pass a new one. Everything
// takes each branch in turn and so has the labels of all the other fixtures in one tree.
void BuildEditFixture(ChemDoc& doc, EditFixture fixture)
{
    TreeRoot* root = doc.GetTreeRoot();
    const bool all = fixture == EditFixture::Everything;
    if (all || fixture == EditFixture::Ligand)
        AddEthanol(root, Point3d(0, 0, 0), "EtOH");
    if (all || fixture == EditFixture::Protein)
        realistic::AddProteinChain(root, 4);
    if (all || fixture == EditFixture::Bicycle)
        AddBicycle(root);
    if (all || fixture == EditFixture::Loose) {
        // The carbon and the nitrogen are bonded, 1.4 apart; the oxygen has no bond, which gives
        // the edit cases a lone atom to work on.
        Atom3d* c = realistic::AddAtom(root, "C", "LC", Point3d(-6, 0, 0));
        Atom3d* n = realistic::AddAtom(root, "N", "LN", Point3d(-7.4, 0, 0));
        c->MakeBond(n, Bond::Single);
        realistic::AddAtom(root, "O", "LO", Point3d(-6, 3, 0));
    }
    if (all || fixture == EditFixture::Markers) {
        auto* molecule = new Molecule(root);
        molecule->SetLabel("Marked");
        Atom3d* c = realistic::AddAtom(molecule, "C", "MC", Point3d(4, -4, 0));
        Atom3d* o = realistic::AddAtom(molecule, "O", "MO", Point3d(5.4, -4, 0));
        c->MakeBond(o, Bond::Single);
        // The marker is bonded to the carbon like an atom, so commands meet it as a neighbour of
        // MC as well as by its label R1.
        auto* marker = new RGroup(molecule);
        marker->SetLabel("R1");
        marker->SetXYZ(Point3d(3.2, -2.8, 0));
        c->MakeBond(marker, Bond::Single);
    }
    if (all || fixture == EditFixture::Assembly) {
        // Here the molecule sits one level deeper than in the other fixtures, below the assembly
        // and not directly below the root.
        auto* assembly = new Assembly(root);
        assembly->SetLabel("Asm");
        AddEthanol(assembly, Point3d(0, 8, 0), "AsmEtOH");
    }
}

} // namespace commandtest
