// ForEachBelowOfType: the objects of each type below a cell in the order DescendentIterator
// gives them, over a cell with molecules, atoms, their images and bonds.
#include "datamodel/structure/crystal/CellWalk.h"

#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/ReplicateAtom.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <gtest/gtest.h>

#include <vector>

namespace Halcyne {
namespace {

// DescendentIterator serves as the reference. The lists hold pointers and are compared in
// sequence, so a missing, repeated or reordered object fails the test.
TEST(CellWalk, VisitsWhatTheDescendentIteratorYieldsInItsOrder)
{
    Cell3d cell;
    ASSERT_TRUE(cell.GetSymmetry()->LoadSpaceGroup(14, "", 0));
    auto* first = new Molecule(&cell);
    // The second molecule sits inside the first, so the walk has to get the order right between a
    // molecule's own atoms and those one level deeper.
    auto* second = new Molecule(first);
    std::vector<Atom3d*> atoms;
    for (int i = 0; i < 6; ++i) {
        auto* atom = new Atom3d(i < 4 ? first : second, ElementCarbon);
        atom->SetXYZ(Point3d(i, 1, 2));
        atoms.push_back(atom);
    }
    // The bonds form a chain over the six atoms; the one between atoms 3 and 4 joins the two
    // molecules.
    for (int i = 0; i + 1 < 6; ++i)
        atoms[i]->MakeBond(atoms[i + 1], Bond::Single);
    for (int i : {0, 2, 5}) {
        auto* symmetric = new ReplicateAtom;
        ASSERT_TRUE(symmetric->MakeSymmetric(atoms[i], 1 + i % 3));
        auto* periodic = new ReplicateAtom;
        // This is an image of an image: the periodic copy is made from the symmetric one, while
        // the next is made from the atom itself.
        ASSERT_TRUE(periodic->MakePeriodic(symmetric, LatticeOffset(1, 0, -1), &cell));
        auto* own = new ReplicateAtom;
        ASSERT_TRUE(own->MakePeriodic(atoms[i], LatticeOffset(0, 1, 0), &cell));
    }
    new Atom3d(&cell, ElementOxygen); // one atom straight below the cell

    // General types such as Object are asked for beside specific ones, so matching by base type is
    // compared too.
    for (unsigned type : {Atom::classType, Atom3d::classType, ReplicateAtom::classType, Bond::classType,
                          Molecule::classType, Object::classType}) {
        std::vector<Object*> iterated;
        DescendentIterator it(&cell, type, false);
        while (Object* o = it.GetNext())
            iterated.push_back(o);
        std::vector<Object*> walked;
        ForEachBelowOfType(cell, type, [&walked](Object* o) { walked.push_back(o); });
        // Two empty lists would be equal, so this check keeps the comparison from passing without
        // having visited anything.
        EXPECT_FALSE(walked.empty()) << type;
        EXPECT_EQ(walked, iterated) << type;
    }
}

} // namespace
} // namespace Halcyne
