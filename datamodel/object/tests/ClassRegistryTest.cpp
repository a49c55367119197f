// Class types, names, aliases, factories and stored hierarchies.
#include "datamodel/object/Base.h"
#include "datamodel/object/TreeNode.h"
#include "datamodel/object/tests/TestClasses.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

// An abstract base whose default common name a concrete class takes over with an alias, the
// way the concrete atom takes "Atom".
class RegistryShape : public TreeNode {
    HALCYNE_DECLARE_CLASS(RegistryShape)
public:
    // Keeps the class abstract, so it has no prototype and its classInstance stays null.
    virtual double Area() const = 0;
};

class RegistrySquare : public RegistryShape {
    HALCYNE_DECLARE_CLASS(RegistrySquare)
public:
    RegistrySquare()
    {
        // The function-local static makes the call on the first construction only; later squares
        // skip it.
        static const int once = SetCommonName("RegistryShape");
        (void)once;
    }
    double Area() const override { return 1.0; }
};

// Registered in the opposite order to the one that would keep the alias by itself.
HALCYNE_IMPLEMENT_CLASS(RegistrySquare, RegistryShape)
HALCYNE_IMPLEMENT_ABSTRACT_CLASS(RegistryShape, TreeNode)

TEST(ClassRegistry, TypesAreNumberedInRegistrationOrderAndRegisteringAgainKeepsTheType)
{
    EXPECT_GT(TreeNode::classType, Base::classType);
    EXPECT_GT(Testing::TestTree::classType, TreeNode::classType);
    // A known name answers its existing number, so registering twice is harmless to stored types.
    EXPECT_EQ(ClassNameTable::AddClass("XXTreeNode", nullptr), TreeNode::classType);
    // 0 stands for no class: a null or empty name registers nothing.
    EXPECT_EQ(ClassNameTable::AddClass(nullptr, nullptr), 0u);
    EXPECT_EQ(ClassNameTable::AddClass("", nullptr), 0u);
    const unsigned fresh = ClassNameTable::AddClass("XXRegistryFresh", nullptr);
    EXPECT_EQ(ClassNameTable::AddClass("XXRegistryFresh2", nullptr), fresh + 1);
}

TEST(ClassRegistry, FindsClassesByRegistryOrCommonNameInAnyCase)
{
    for (const char* name : {"XXTreeNode", "xxtreenode", "TreeNode", "TREENODE", "treeNode"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ClassNameTable::FindType(name), TreeNode::classType);
        EXPECT_EQ(ClassNameTable::FindInstance(name), TreeNode::classInstance);
    }
    // Only case is ignored; a blank inside the name still counts.
    EXPECT_EQ(ClassNameTable::FindType("Tree Node"), 0u);
    EXPECT_EQ(ClassNameTable::FindInstance("NoSuchClass"), nullptr);
}

TEST(ClassRegistry, AnAliasTakesTheCommonNameOverWhateverTheRegistrationOrder)
{
    EXPECT_EQ(ClassNameTable::FindType("RegistryShape"), RegistrySquare::classType);
    // Only the common name moves to the square. The registry name with its prefix keeps leading to
    // the abstract class.
    EXPECT_EQ(ClassNameTable::FindType("XXRegistryShape"), RegistryShape::classType);
    EXPECT_EQ(RegistryShape::classInstance, nullptr);
    // The name is resolved first, alias included, and the answer is the plain name of the class
    // found, here the square.
    EXPECT_EQ(Base::GetCommonName("RegistryShape"), "RegistrySquare");
}

TEST(ClassRegistry, IsAFollowsTheRegisteredBases)
{
    const RegistrySquare square;
    EXPECT_TRUE(square.IsA(RegistrySquare::classType));
    EXPECT_TRUE(square.IsA(RegistryShape::classType));
    EXPECT_TRUE(square.IsA(TreeNode::classType));
    EXPECT_TRUE(square.IsA(Base::classType));
    // A sibling under TreeNode shares the bases but is not one itself.
    EXPECT_FALSE(square.IsA(Testing::TestTree::classType));
    EXPECT_FALSE(Testing::TestRecord().IsA(TreeNode::classType));
    EXPECT_STREQ(square.GetClassName(), "XXRegistrySquare");
    EXPECT_STREQ(square.GetRuntimeClass()->m_lpszClassName, "XXRegistrySquare");
    // The schema number carries the versionable flag in the same word, so comparing with 10 alone
    // would fail.
    EXPECT_EQ(square.GetRuntimeClass()->m_wSchema, 10u | VERSIONABLE_SCHEMA);
    EXPECT_EQ(CRuntimeClass::FromName("XXRegistrySquare"), RUNTIME_CLASS(RegistrySquare));
}

TEST(ClassRegistry, RuntimeMapCreatesByExactPlainName)
{
    auto made = RuntimeMap::CreateObject("TreeNode");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<TreeNode*>(made.get()), nullptr);
    // Unlike FindType, this lookup respects case.
    EXPECT_EQ(RuntimeMap::CreateObject("treenode"), nullptr);
    EXPECT_EQ(RuntimeMap::CreateObject("Base"), nullptr);
    // The alias is not followed either: FindType leads this name to the square, but nothing is
    // created for it here.
    EXPECT_EQ(RuntimeMap::CreateObject("RegistryShape"), nullptr);
    EXPECT_EQ(RuntimeMap::CreateObject("XXTreeNode"), nullptr);
}

TEST(ClassRegistry, HierarchyListsMostDerivedFirstAndCreatesTheNearestKnownClass)
{
    ClassHierarchy hierarchy;
    Testing::TestTree().BuildClassHierarchy(hierarchy);
    // The names come out most derived first, although AddClass is called from the base upwards, as
    // the stored hierarchy below shows.
    EXPECT_EQ(hierarchy.GetNames(), (std::vector<std::string>{"TestTree", "TreeNode", "Base"}));
    EXPECT_EQ(hierarchy.GetClassName(), "TestTree");

    ClassHierarchy stored;
    for (const char* name : {"Base", "TreeNode", "TestTree", "FutureTree"})
        stored.AddClass(name);
    // FutureTree is unknown to this process, so creation falls back to the next most derived name,
    // TestTree. That lets data holding a newer class still load as its nearest known base.
    auto made = stored.CreateMostKnownDerivedObject();
    EXPECT_NE(dynamic_cast<Testing::TestTree*>(made.get()), nullptr);
    EXPECT_EQ(ClassHierarchy().CreateMostKnownDerivedObject(), nullptr);
    EXPECT_EQ(ClassHierarchy().GetClassName(), "");
}

TEST(ClassRegistry, HierarchyArchiveForm)
{
    ClassHierarchy hierarchy;
    hierarchy.AddClass("Base");
    hierarchy.AddClass("TreeNode");
    CMemFile file;
    {
        // The inner scope ends the archive before the bytes are compared; until then they may
        // still sit in its buffer.
        CArchive ar(&file, CArchive::store);
        hierarchy.Serialize(ar);
    }
    // A four-byte count, low byte first, then each name behind a one-byte length: 4 + 9 + 5 = 18
    // bytes. TreeNode precedes Base although it was added second.
    const std::vector<uint8_t> expected = {2, 0, 0, 0, 8, 'T', 'r', 'e', 'e', 'N', 'o', 'd', 'e', 4, 'B', 'a', 's', 'e'};
    EXPECT_EQ(file.Data(), expected);

    struct Case {
        std::vector<uint8_t> bytes;
        std::size_t names;
        bool fails;
    };
    // The count is read as signed: FF FF FF FF is -1 and yields nothing, while FF FF FF 7F is
    // 2147483647 with two bytes left, which has to fail.
    const Case cases[] = {
        {expected, 2, false},
        {{0, 0, 0, 0}, 0, false},
        {{0xFF, 0xFF, 0xFF, 0xFF, 1, 'x'}, 0, false},    // negative count: nothing
        {{0xFF, 0xFF, 0xFF, 0x7F, 1, 'x'}, 0, true},     // more names than bytes
    };
    for (const auto& c : cases) {
        CMemFile in(c.bytes);
        CArchive ar(&in, CArchive::load);
        ClassHierarchy loaded;
        if (c.fails) {
            EXPECT_THROW(loaded.Serialize(ar), CArchiveException);
            // After the exception the hierarchy's content is not specified here, so it is not
            // looked at.
            continue;
        }
        loaded.Serialize(ar);
        EXPECT_EQ(loaded.GetNames().size(), c.names);
    }
}

} // namespace
} // namespace Halcyne
