// SubUnit: position as the centre of what it holds, colour scheme, properties and stored form.
#include <gtest/gtest.h>

#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/RuntimeMap.h"
#include "datamodel/structure/molecule/SubUnit.h"
#include "datamodel/structure/tests/StructureStore.h"

using namespace Halcyne;

namespace {

// A SubUnit without children returns the position it was given. Once it has children, the stored
// value no longer shows and GetXYZ averages over all its descendants.
TEST(SubUnit, PositionIsTheCentreOfWhatItHolds)
{
    SubUnit group(nullptr);
    group.SetXYZ(Point3d(9, 9, 9));
    EXPECT_EQ(group.GetXYZ(), Point3d(9, 9, 9));

    // The parent owns its children.
    auto* a = new SubUnit(&group);
    auto* b = new SubUnit(&group);
    a->SetXYZ(Point3d(0, 0, 0));
    b->SetXYZ(Point3d(2, 4, 0));
    auto* deep = new SubUnit(b);
    // From here b reports (4, 2, 3) instead of its own (2, 4, 0). The group counts a, b and deep
    // once each, so z is (0 + 3 + 3) / 3 = 2. A mean over the two direct children would give z =
    // 1.5 and fail.
    deep->SetXYZ(Point3d(4, 2, 3));
    // a, b (itself the centre of deep) and deep.
    EXPECT_TRUE(group.GetXYZ().Compare(Point3d((0 + 4 + 4) / 3.0, (0 + 2 + 2) / 3.0, 2.0), 1e-6));
}

TEST(SubUnit, AnyNamedSchemeMakesItWhite)
{
    SubUnit group(nullptr);
    group.SetColor(Color::Red());
    group.SetColorScheme("");
    EXPECT_EQ(group.GetColor(), Color::Red());
    group.SetColorScheme("Molecule");
    EXPECT_EQ(group.GetColor(), Color::White());

    // The list starts with one entry so that appending would show: an added scheme would make the
    // size 2.
    std::vector<std::string> schemes{"x"};
    EXPECT_EQ(group.GetColorSchemes(schemes), 1);
    EXPECT_EQ(schemes.size(), 1u);
}

TEST(SubUnit, ShowsObjectsPropertiesOnly)
{
    SubUnit group(nullptr);
    Object plain(nullptr);
    ObjectPropertyArray mine, objects;
    EXPECT_EQ(group.GetProperties(mine), plain.GetProperties(objects));
    for (const auto& property : mine)
        EXPECT_NE(property.GetName(), "XYZ");
    EXPECT_EQ(group.GetPropertyAsString(""), "");
    EXPECT_FALSE(group.SetPropertyFromString("", "x"));
    EXPECT_TRUE(group.SetPropertyFromString("Name", "HEM"));
    // Set as "Name" and read as "name": the lookup ignores case here.
    EXPECT_EQ(group.GetPropertyAsString("name"), "HEM");
}

TEST(SubUnit, TypeTextGoesThroughTheStreams)
{
    SubUnit group(nullptr);
    group.SetSubUnitType("ligand");
    group.SetXYZ(Point3d(1, 2, 3));
    const auto loaded = structtest::RoundTrip(group);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSubUnitType(), "ligand");

    // The older form: the placed object, then the type text.
    const auto bytes = structtest::OldBytes(10, [](CArchive& ar) {
        structtest::WriteOldPlacedObject(ar, Color::Red());
        ar << std::string("ligand");
    });
    std::unique_ptr<CObject> fresh = RuntimeMap::CreateObject("SubUnit");
    // fresh keeps ownership; read is only a typed view of the same object and must not be deleted.
    auto* read = dynamic_cast<SubUnit*>(fresh.get());
    ASSERT_NE(read, nullptr);
    // The version given here must match the 10 given to OldBytes.
    structtest::ReadOld(*read, bytes, 10);
    EXPECT_EQ(read->GetSubUnitType(), "ligand");
    EXPECT_EQ(read->GetColor(), Color::Red());
}

}  // namespace
