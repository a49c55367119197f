// Assembly: made by name, and kept by documents with its label and children.
#include "datamodel/structure/molecule/Assembly.h"

#include "datamodel/object/ClassHierarchy.h"
#include "datamodel/object/RuntimeMap.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/tests/StructureTestObjects.h"

#include <gtest/gtest.h>

namespace Halcyne::assemblytest {

// Checks that an assembly can be created from its class name and that it survives saving, loading
// and checkpoint copying. The first test looks at a lone object made by the runtime map; the
// second builds a small tree and searches each copy for the assembly by label.
TEST(AssemblyTest, IsMadeByNameAndNamesItselfAssembly)
{
    std::unique_ptr<CObject> made = RuntimeMap::CreateObject("Assembly");
    // The cast pointer only borrows; made keeps ownership until the test ends.
    auto* assembly = dynamic_cast<Assembly*>(made.get());
    ASSERT_NE(assembly, nullptr);
    EXPECT_EQ(assembly->GetClassHierarchyName(), "Assembly");
    EXPECT_EQ(assembly->GetCommonName(), "Assembly");
    EXPECT_TRUE(assembly->IsA(Object::classType));
    EXPECT_EQ(assembly->GetDisplayStyle(), 0);
    ClassHierarchy hierarchy;
    assembly->BuildClassHierarchy(hierarchy);
    EXPECT_EQ(hierarchy.GetClassName(), "Assembly");
}

TEST(AssemblyTest, RoundTripsWithItsLabelAndChildren)
{
    ChemDoc doc;
    // The parent passed to the constructor puts the assembly in the tree, so saving the document
    // reaches it without a further call.
    auto* assembly = new Assembly(doc.GetTreeRoot());
    assembly->SetLabel("2-D Annotations");
    new structuretest::TestMarker(assembly, Point3d(1, 2, 3), "first");
    new structuretest::TestMarker(assembly, Point3d(4, 5, 6), "second");

    const auto loaded = structuretest::LoadDocument(structuretest::SaveDocument(doc));
    Object* found = loaded->GetTreeRoot()->FindChild("2-D Annotations");
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->IsA(Assembly::classType));
    EXPECT_EQ(found->GetCommonName(), "Assembly");
    EXPECT_EQ(found->GetDisplayStyle(), 0);
    // A fatal check, because GetChild(0) and GetChild(1) are dereferenced next. Those also pin the
    // order of the children.
    ASSERT_EQ(found->GetNumChildren(), 2);
    EXPECT_EQ(found->GetChild(0)->GetLabel(), "first");
    EXPECT_EQ(found->GetChild(1)->GetLabel(), "second");

    // A copy is an assembly too.
    const auto copy = doc.CreateCheckpoint();
    // The checkpoint is taken from the original document, so this copy does not depend on the
    // loaded one.
    Object* copied = copy->GetTreeRoot()->FindChild("2-D Annotations");
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->IsA(Assembly::classType));
    EXPECT_EQ(copied->GetNumChildren(), 2);
}

} // namespace Halcyne::assemblytest
