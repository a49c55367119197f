// Centres of containers that hold nothing placed: molecules, sub-units, residues and chains
// whose position is the centre of their contents answer their stored position when empty, also
// when nested in one another, and never ask for their own centre again.
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/Monomer.h"
#include "datamodel/structure/molecule/SubUnit.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Halcyne {
namespace {

struct ContainerCase {
    std::string name;
    std::function<std::unique_ptr<Geometric3d>()> make;
    bool centredOnContents = true; // a chain keeps its own position
};

const ContainerCase kContainers[] = {
    {"Molecule", [] { return std::make_unique<Molecule>(nullptr); }},
    {"SubUnit", [] { return std::make_unique<SubUnit>(nullptr); }},
    {"Monomer", [] { return std::make_unique<Monomer>(nullptr); }},
    {"AminoAcid", [] { return std::make_unique<AminoAcid>(nullptr); }},
    {"NucleicAcid", [] { return std::make_unique<NucleicAcid>(nullptr); }},
    {"AminoAcidChain", [] { return std::make_unique<AminoAcidChain>(nullptr); }, false},
};

const Point3d kStored(1.5, -2, 4);
const Point3d kInner(-3, 7, 0.25);

class EmptyContainerCentre : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(EmptyContainerCentre, IsTheStoredPosition)
{
    const std::unique_ptr<Geometric3d> box = GetParam().make();
    box->Geometric3d::SetXYZ(kStored);
    EXPECT_EQ(box->GetXYZ(), kStored);
    EXPECT_EQ(box->CalculateCenter(), kStored);
    Point3d upper, lower;
    box->CalculateExtents(upper, lower);
    EXPECT_EQ(upper, kStored);
    EXPECT_EQ(lower, kStored);
    box->GetAnnotationXYZ(); // ends, whatever the class adds to the anchor
}

// A plain object below holds no position: the container is still empty of placed objects.
TEST_P(EmptyContainerCentre, NonGeometricChildrenDoNotCount)
{
    const std::unique_ptr<Geometric3d> box = GetParam().make();
    box->Geometric3d::SetXYZ(kStored);
    new Object(box.get());
    EXPECT_EQ(box->GetXYZ(), kStored);
    EXPECT_EQ(box->CalculateCenter(), kStored);
}

// Holding one empty container of each kind: the centre is the inner one's stored position.
TEST_P(EmptyContainerCentre, HoldingAnEmptyContainerGivesItsPosition)
{
    for (const ContainerCase& inner : kContainers) {
        SCOPED_TRACE(inner.name);
        const std::unique_ptr<Geometric3d> box = GetParam().make();
        box->Geometric3d::SetXYZ(kStored);
        std::unique_ptr<Geometric3d> held = inner.make();
        held->Geometric3d::SetXYZ(kInner);
        held.release()->SetParent(box.get());
        EXPECT_EQ(box->GetXYZ(), GetParam().centredOnContents ? kInner : kStored);
        EXPECT_EQ(box->CalculateCenter(), kInner);
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, EmptyContainerCentre, ::testing::ValuesIn(kContainers),
                         [](const auto& info) { return info.param.name; });

// With atoms the stored position no longer counts.
TEST(ContainerCentre, AtomsReplaceTheStoredPosition)
{
    Molecule molecule(nullptr);
    molecule.Geometric3d::SetXYZ(kStored);
    StructureTest::AddAtom(&molecule, "C", Point3d(0, 0, 0));
    StructureTest::AddAtom(&molecule, "C", Point3d(2, 4, 6));
    EXPECT_EQ(molecule.GetXYZ(), Point3d(1, 2, 3));
    EXPECT_EQ(molecule.GetAnnotationXYZ(), Point3d(1, 2, 3));
}

} // namespace
} // namespace Halcyne
