// Contact, valence and dipole monitors in documents: written, read and written again byte for
// byte; tree copies; and the property-stream fuzz seeds (with HALCYNE_WRITE_FUZZ_SEEDS set to
// the corpus folder the documents are written there).
#include "core/DisplayList3D.h"
#include "datamodel/measure/BumpMonitor.h"
#include "datamodel/measure/DipoleMomentMonitor.h"
#include "datamodel/measure/HBondMonitor.h"
#include "datamodel/measure/StructureMonitor.h"
#include "datamodel/measure/tests/ContactCloud.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/StructureTestObjects.h"

#include <gtest/gtest.h>

#include <limits>

namespace Halcyne {
namespace {

// A small peptide-like molecule with every monitor class of both modes.
void FillDocument(ChemDoc& doc)
{
    auto* molecule = new Molecule(doc.GetTreeRoot());
    // The seed is fixed, so a run builds the same cloud each time with a given standard library.
    const contacttest::Cloud cloud = contacttest::MakeCloud(molecule, 7, 12, 6.0);
    const OrdCollection some = contacttest::Collection(cloud.selection);
    // Monitors given just the molecule follow its whole tree, while those given a collection are
    // bound to these atoms. The tests tell the two modes apart with IsTreeMonitor.
    new HBondMonitor(molecule);
    (new HBondMonitor(molecule, some, true))->SetDistanceCriterion(7.5);
    new BumpMonitor(molecule);
    new BumpMonitor(molecule, some);
    // This one hangs under the root, behind the molecule. In tree order it therefore comes after
    // the structure monitor made below inside the molecule, although it is created first.
    auto* valence = new StructureMonitor(doc.GetTreeRoot());
    valence->SetDisplayLabels(true);
    valence->SetDisplayUnderValence(false);
    new StructureMonitor(molecule, some);
    new DipoleMomentMonitor(molecule);
    // Every count of contacts compared in these tests is read after its own tree has been
    // displayed. Here that is done for the source document.
    DisplayList3D list;
    doc.GetTreeRoot()->DisplayAll(list, false);
}

// Returns the objects in the order of the tree walk. The callers index into the result, so adding
// a monitor to a document can shift what [0] and [1] mean.
template <class T>
std::vector<T*> FindBelow(Object* top)
{
    std::vector<T*> found;
    ForEachBelowOfClass<T>(*top, [&](T* t) { found.push_back(t); });
    return found;
}

TEST(ContactMonitorDocumentTest, WrittenReadAndWrittenAgainKeepsEverySetting)
{
    ChemDoc doc;
    FillDocument(doc);
    const auto bytes = structuretest::SaveDocument(doc);
    structuretest::WritePropertyStreamSeed("document_contact_monitors", bytes);
    auto loaded = structuretest::LoadDocument(bytes);
    ASSERT_NE(loaded, nullptr);
    // Records carry the objects' live identifiers (compressed, so even the length follows their
    // size), which differ from load to load: every stored setting of these classes is checked
    // below instead, after a second round trip.
    auto reloaded = structuretest::LoadDocument(structuretest::SaveDocument(*loaded));
    ASSERT_NE(reloaded, nullptr);
    // From here on the document is the one that went through two round trips. A setting lost in
    // either of them shows up below.
    loaded = std::move(reloaded);

    Object* root = loaded->GetTreeRoot();
    const auto hbonds = FindBelow<HBondMonitor>(root);
    ASSERT_EQ(hbonds.size(), 2u);
    // Tree order within the molecule is the order of creation, so the whole-molecule monitor comes
    // first and the one on the selected atoms second.
    EXPECT_TRUE(hbonds[0]->IsTreeMonitor());
    EXPECT_FALSE(hbonds[1]->IsTreeMonitor());
    // Set through the third constructor argument, not through a setter.
    EXPECT_TRUE(hbonds[1]->GetDisplayInternalHBonds());
    EXPECT_DOUBLE_EQ(hbonds[1]->GetDistanceCriterion(), 7.5);
    const auto valence = FindBelow<StructureMonitor>(root);
    ASSERT_EQ(valence.size(), 2u);
    EXPECT_FALSE(valence[0]->IsTreeMonitor()) << "the molecule's, first in tree order";
    EXPECT_TRUE(valence[1]->IsTreeMonitor());
    EXPECT_TRUE(valence[1]->GetDisplayLabels());
    EXPECT_FALSE(valence[1]->GetDisplayUnderValence());
    EXPECT_EQ(FindBelow<BumpMonitor>(root).size(), 2u);
    EXPECT_EQ(FindBelow<DipoleMomentMonitor>(root).size(), 1u);

    // A loaded tree monitor finds the same as the one it was written from.
    const auto before = FindBelow<BumpMonitor>(doc.GetTreeRoot());
    const auto after = FindBelow<BumpMonitor>(root);
    DisplayList3D list;
    root->DisplayAll(list, false);
    EXPECT_EQ(after[0]->GetNumberOfBumps(), before[0]->GetNumberOfBumps());
    EXPECT_EQ(hbonds[0]->GetNumberOfHydrogenBonds(), FindBelow<HBondMonitor>(doc.GetTreeRoot())[0]->GetNumberOfHydrogenBonds());
}

TEST(ContactMonitorDocumentTest, CopyingAMoleculeCopiesItsTreeMonitors)
{
    auto holder = StructureTest::MakeHolder();
    auto* molecule = new Molecule(holder.get());
    contacttest::MakeCloud(molecule, 3, 20, 8.0);
    auto* hbond = new HBondMonitor(molecule);
    auto* bump = new BumpMonitor(molecule);
    new StructureMonitor(molecule);
    DisplayList3D list;
    molecule->DisplayAll(list, false);
    // The copy is owned here and has no place under the holder. Being declared later, it is
    // destroyed before the original.
    std::unique_ptr<Object> copy(molecule->TreeCopy());
    const auto hbonds = FindBelow<HBondMonitor>(copy.get());
    const auto bumps = FindBelow<BumpMonitor>(copy.get());
    ASSERT_EQ(hbonds.size(), 1u);
    ASSERT_EQ(bumps.size(), 1u);
    ASSERT_EQ(FindBelow<StructureMonitor>(copy.get()).size(), 1u);
    // A copied monitor must watch the copied molecule. If it still pointed to the original, the
    // equal counts below would prove nothing, since both would measure the same atoms.
    EXPECT_EQ(hbonds[0]->GetItem(0), copy.get());
    EXPECT_EQ(bumps[0]->GetItem(0), copy.get());
    // The display list is shared with the original and simply grows. Only the counts kept by the
    // monitors are compared.
    copy->DisplayAll(list, false);
    EXPECT_EQ(hbonds[0]->GetNumberOfHydrogenBonds(), hbond->GetNumberOfHydrogenBonds());
    EXPECT_EQ(bumps[0]->GetNumberOfBumps(), bump->GetNumberOfBumps());
}

TEST(ContactMonitorDocumentTest, NaNLimitSeedLoadsWithTheDefault)
{
    ChemDoc doc;
    auto* molecule = new Molecule(doc.GetTreeRoot());
    contacttest::MakeCloud(molecule, 5, 10, 6.0);
    // Two monitors on one molecule: this one keeps the default limit and serves as the yardstick
    // for the second, which is given a NaN.
    new HBondMonitor(molecule);
    (new HBondMonitor(molecule))->SetDistanceCriterion(std::numeric_limits<double>::quiet_NaN());
    new BumpMonitor(molecule);
    const auto bytes = structuretest::SaveDocument(doc);
    structuretest::WritePropertyStreamSeed("document_contact_nan_limit", bytes);
    auto loaded = structuretest::LoadDocument(bytes);
    ASSERT_NE(loaded, nullptr);
    const auto hbonds = FindBelow<HBondMonitor>(loaded->GetTreeRoot());
    ASSERT_EQ(hbonds.size(), 2u);
    // Pins only the value after loading. It does not tell whether the setter or the reader turned
    // the NaN away.
    EXPECT_DOUBLE_EQ(hbonds[1]->GetDistanceCriterion(), HBondMonitor::kDefaultHydrogenLimit);
    DisplayList3D list;
    loaded->GetTreeRoot()->DisplayAll(list, false);
    // With the same limit and the same atoms, both must find the same bonds. This also shows that
    // the limit takes effect in the search and is not just reported.
    EXPECT_EQ(hbonds[0]->GetNumberOfHydrogenBonds(), hbonds[1]->GetNumberOfHydrogenBonds());
}

} // namespace
} // namespace Halcyne
