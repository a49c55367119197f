// Assembly: made by name, and kept by documents with its label and children.
#include "datamodel/structure/Assembly.h"

#include "datamodel/object/ClassHierarchy.h"
#include "datamodel/object/RuntimeMap.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/tests/StructureTestObjects.h"

#include <gtest/gtest.h>

namespace Halcyne::assemblytest {

// Asks the runtime map for an object by the string "Assembly", then checks that its names, its
// Object ancestry, its initial display style of 0 and the class name it records in a
// ClassHierarchy all agree.
TEST(AssemblyTest, IsMadeByNameAndNamesItselfAssembly)
{
    // The unique_ptr keeps ownership, so the cast pointer below only borrows the object; a failed
    // lookup or wrong type yields null and ends the test before any dereference.
    std::unique_ptr<CObject> made = RuntimeMap::CreateObject("Assembly");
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

} // namespace Halcyne::assemblytest
