// The names the object roots show as text only (identifiers, index, path, single coordinates):
// an editor never lists or describes them as the object's own, and setting them (where the
// class takes no value) makes a user property of that name.
#include "datamodel/object/Geometric2d.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/tests/ObjectTestTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Halcyne {
namespace {

class TextOnlyFlat : public Geometric2d {
public:
    explicit TextOnlyFlat(Object* parent) : Geometric2d(parent) {}
};

std::vector<std::string> ListedNames(const Object& o)
{
    ObjectPropertyArray all;
    o.GetProperties(all);
    std::vector<std::string> names;
    for (const ObjectProperty& p : all)
        names.push_back(p.GetName());
    return names;
}

TEST(TextOnlyProperties, ShownButNeitherListedNorDescribed)
{
    Object top(nullptr);
    objtest::Placed placed(&top, "p", Point3d(1, 2, 3));
    TextOnlyFlat flat(&top);
    flat.SetXY(Point2d(4, 5));
    struct Case {
        const Object* object;
        const char* name;
        const char* text; // null: any non-empty text
    };
    const Case cases[] = {
        {&placed, "x", "1.0000"}, {&placed, "Y", "2.0000"}, {&placed, "z", "3.0000"}, {&flat, "X", "4.0000"},
        {&flat, "y", "5.0000"},   {&placed, "Index", "0"},  {&flat, "index", "1"},    {&placed, "LID", nullptr},
        {&placed, "OIV", nullptr},
    };
    for (const Case& c : cases) {
        const std::string text = c.object->GetPropertyAsString(c.name);
        if (c.text != nullptr)
            EXPECT_EQ(text, c.text) << c.name;
        else
            EXPECT_FALSE(text.empty()) << c.name;
        EXPECT_FALSE(c.object->GetPropertyAsObjectProperty(c.name).HasValue()) << c.name;
    }
    EXPECT_EQ(ListedNames(placed), (std::vector<std::string>{"Name", "ID", "Color", "Parent", "XYZ"}));
    EXPECT_EQ(ListedNames(flat), (std::vector<std::string>{"Name", "ID", "Color", "Parent", "XY"}));
}

TEST(TextOnlyProperties, SettingAShownOnlyNameMakesAUserProperty)
{
    for (const char* name : {"LID", "Index", "oiv"}) {
        Object o(nullptr);
        const std::string shown = o.GetPropertyAsString(name);
        EXPECT_TRUE(o.SetPropertyFromString(name, "17")) << name;
        EXPECT_TRUE(o.HasProperty(name)) << name;
        // The object's own value still answers; the editor now sees the user property.
        EXPECT_EQ(o.GetPropertyAsString(name), shown) << name;
        EXPECT_TRUE(o.GetPropertyAsObjectProperty(name).HasValue()) << name;
    }
    Object o(nullptr);
    EXPECT_FALSE(o.SetPropertyFromString("Parent", "x"));
    EXPECT_FALSE(o.HasProperty("Parent"));
}

} // namespace
} // namespace Halcyne
