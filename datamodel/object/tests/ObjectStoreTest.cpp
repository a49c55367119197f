// Objects, geometric objects and collections through the property stream.
#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "datamodel/object/tests/ObjectTestTree.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace Halcyne {
namespace {

using objtest::Placed;

std::vector<uint8_t> StoreRecord(Catalog& object, uint32_t oid)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.SetObjectSchema(10);
        SchemaDictionaryArchive archive(ar);
        object.WriteProperties(archive, oid);
        ar.Flush();
    }
    return file.Detach();
}

// Objects the read made besides the top one (members of collections here); they would be
// destroyed with the archive.
std::vector<std::unique_ptr<CObject>> others;

std::unique_ptr<CObject> LoadRecord(const std::vector<uint8_t>& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    ar.SetObjectSchema(10);
    SchemaDictionaryArchive archive(ar);
    std::unique_ptr<CObject> top = Catalog::ReadProperties(archive);
    for (auto& o : archive.TakeUnclaimedObjects())
        others.push_back(std::move(o));
    return top;
}

// The value of a byte-block property as the stream holds it: the name, array flag 0, kind 2,
// the 32-bit length, the bytes.
std::vector<uint8_t> BlockOf(const std::vector<uint8_t>& stream, const std::string& name)
{
    std::vector<uint8_t> pattern{static_cast<uint8_t>(name.size())};
    pattern.insert(pattern.end(), name.begin(), name.end());
    pattern.push_back(0);
    pattern.push_back(2);
    const auto at = std::search(stream.begin(), stream.end(), pattern.begin(), pattern.end());
    if (at == stream.end())
        return {};
    auto p = at + static_cast<std::ptrdiff_t>(pattern.size());
    uint32_t length = 0;
    std::memcpy(&length, &*p, 4);
    p += 4;
    return std::vector<uint8_t>(p, p + length);
}

TEST(ObjectStore, ObjectKeepsItsAttributes)
{
    Object o(nullptr);
    o.SetColor(Color(10, 20, 30, 40));
    o.SetLabel("CA");
    o.SetID(300);
    o.SetEventMask(Object::classType, 2 | 64);
    o.SetDisplayStyle(3);
    o.SetProperty("charge", -0.5f, 6);
    const std::vector<uint8_t> bytes = StoreRecord(o, o.GetOID());
    EXPECT_EQ(BlockOf(bytes, "Color"), (std::vector<uint8_t>{10, 20, 30, 40}));

    const std::unique_ptr<CObject> loaded = LoadRecord(bytes);
    auto* copy = dynamic_cast<Object*>(loaded.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassType(), Object::classType);
    EXPECT_EQ(copy->GetColor(), Color(10, 20, 30, 40));
    EXPECT_EQ(copy->GetLabel(), "CA");
    EXPECT_EQ(copy->GetID(), 300);
    EXPECT_EQ(copy->GetDisplayStyle(), 3);
    float charge = 0;
    EXPECT_TRUE(copy->GetProperty("charge", charge));
    EXPECT_EQ(charge, -0.5f);
    // Written again under the same identifier, the copy gives the same bytes: the event mask
    // came back too.
    EXPECT_EQ(StoreRecord(*copy, o.GetOID()), bytes);
}

TEST(ObjectStore, GeometricPositionIsTwelveBytesAtSchemaTen)
{
    auto p = std::make_unique<Placed>(nullptr, "P", Point3d(1.5, -2, 3));
    p->SetColor(Color::Cyan());
    const std::vector<uint8_t> bytes = StoreRecord(*p, p->GetOID());
    const std::vector<uint8_t> xyz = BlockOf(bytes, "XYZ");
    ASSERT_EQ(xyz.size(), 12u);
    float c[3];
    std::memcpy(c, xyz.data(), 12);
    EXPECT_EQ(c[0], 1.5f);
    EXPECT_EQ(c[1], -2.0f);
    EXPECT_EQ(c[2], 3.0f);

    const std::unique_ptr<CObject> loaded = LoadRecord(bytes);
    auto* copy = dynamic_cast<Geometric3d*>(loaded.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetXYZ().GetX(), 1.5);
    EXPECT_EQ(copy->GetXYZ().GetZ(), 3.0);
    EXPECT_EQ(copy->GetLabel(), "P");
    EXPECT_EQ(copy->GetColor(), Color::Cyan());
    EXPECT_EQ(StoreRecord(*copy, p->GetOID()), bytes);
}

TEST(ObjectStore, CollectionsKeepTheirMembers)
{
    // An ordered collection of two placed objects, one of them twice, and a null slot.
    OrdCollection ord;
    Object top(nullptr);
    Placed* a = new Placed(&top, "A");
    Placed* b = new Placed(&top, "B");
    ord.Add(a);
    ord.Add(nullptr);
    ord.Add(b);
    ord.Add(a);
    const std::unique_ptr<CObject> loaded = LoadRecord(StoreRecord(ord, ord.GetOID()));
    auto* copy = dynamic_cast<OrdCollection*>(loaded.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetSize(), 4);
    EXPECT_EQ(copy->GetAt(1), nullptr);
    ASSERT_NE(copy->GetAt(0), nullptr);
    EXPECT_EQ(copy->GetAt(0), copy->GetAt(3));
    EXPECT_EQ(copy->GetAt(2)->GetLabel(), "B");
}

TEST(ObjectStore, ValidatingSetWritesOnlyLiveMembers)
{
    // The set stands outside the members' tree: the record of the members' parent, written
    // under the set, must not list the set itself as a child (that would make the top record
    // a child of its own content, which a stream refuses).
    Object top(nullptr);
    NamedCollection set(nullptr, "G");
    NamedCollection* group = &set;
    Placed* a = new Placed(&top, "A");
    Placed* b = new Placed(&top, "B");
    group->Add(a);
    group->Add(b);
    TreeNode::SetEventNotify(false);
    delete a;
    TreeNode::SetEventNotify(true);
    const std::vector<uint8_t> bytes = StoreRecord(*group, group->GetOID());
    const std::unique_ptr<CObject> loaded = LoadRecord(bytes);
    auto* copy = dynamic_cast<NamedCollection*>(loaded.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetLabel(), "G");
    ASSERT_EQ(copy->GetSize(), 1);
    EXPECT_EQ(copy->GetFirstItem()->GetLabel(), "B");
    EXPECT_TRUE(copy->GetValidate());
}

} // namespace
} // namespace Halcyne
