// ObjectProperty: value texts, fields, equality and allowed values.
#include "datamodel/object/ObjectProperty.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

TEST(ObjectPropertyText, ValueKinds)
{
    struct Case {
        ObjectProperty property;
        const char* type;
        const char* text;
    };
    // The texts differ by kind: a double has six decimals, while a float and the coordinates of
    // points have three. A colour shows three of its four components, and a long reports its type
    // as "int".
    const Case cases[] = {
        {ObjectProperty("b", true, 3, ObjectProperty::Boolean), "bool", "TRUE"},
        {ObjectProperty("b", false, 3, ObjectProperty::Boolean), "bool", "FALSE"},
        {ObjectProperty("c", Color(1, 2, 3, 4), 3, ObjectProperty::ColorValue), "Color", "1 2 3"},
        {ObjectProperty("d", 1.5, 3, ObjectProperty::Text), "double", "1.500000"},
        {ObjectProperty("f", 2.25f, 3, ObjectProperty::Text), "float", "2.250"},
        {ObjectProperty("i", 7, 3, ObjectProperty::Text), "int", "7"},
        {ObjectProperty("l", 8L, 3, ObjectProperty::Text), "int", "8"},
        {ObjectProperty("p", Point3d(1, -2.5, 3), 3, ObjectProperty::Point3dValue), "Point3d", "1.000 -2.500 3.000"},
        {ObjectProperty("q", Point2d(0.25, 4), 3, ObjectProperty::Point2dValue), "Point2d", "0.250 4.000"},
        {ObjectProperty("s", "text", 3, ObjectProperty::Text), "CString", "text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.property.GetType(), c.type);
        EXPECT_EQ(c.property.GetStringValue(), c.text);
        EXPECT_TRUE(c.property.HasValue());
    }
}

TEST(ObjectPropertyText, PointFields)
{
    const ObjectProperty p("XYZ", Point3d(1, 2, 3), 3, ObjectProperty::Point3dValue);
    EXPECT_EQ(p.GetFieldCount(), 3);
    const char* names[] = {"X", "Y", "Z"};
    const char* values[] = {"1.000", "2.000", "3.000"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.GetFieldName(i), names[i]);
        EXPECT_EQ(p.GetFieldValue(i), values[i]);
    }
    // An index outside 0 to 2 falls back to the property as a whole: its own name here, and the
    // full text for the value below. The value object knows no property name and answers "-"
    // instead.
    EXPECT_EQ(p.GetFieldName(3), "XYZ");
    EXPECT_EQ(p.GetFieldName(-1), "XYZ");
    EXPECT_EQ(p.GetFieldValue(3), "1.000 2.000 3.000");
    EXPECT_EQ(p.GetValue()->GetFieldName(5), "-");

    const ObjectProperty s("Name", "CA", 3, ObjectProperty::Text);
    // A text value has no named parts, so even index 0 gives the property's name.
    EXPECT_EQ(s.GetFieldName(0), "Name");
    EXPECT_EQ(s.GetFieldName(7), "Name");

    ObjectProperty hidden = p;
    // Works on a copy, and empties both the field texts and the whole text.
    hidden.SetHasNoValue();
    EXPECT_EQ(hidden.GetFieldValue(0), "");
    EXPECT_EQ(hidden.GetStringValue(), "");
}

TEST(ObjectPropertyText, ParsingKinds)
{
    ObjectProperty::BoolType b(true);
    EXPECT_TRUE(b.SetStringValue("true"));
    EXPECT_EQ(b.GetStringValue(), "FALSE");

    ObjectProperty::IntType i(1);
    // A leading blank and trailing letters are tolerated, giving 42. Text without a leading number
    // is refused and leaves that 42 in place.
    EXPECT_TRUE(i.SetStringValue(" 42xyz"));
    EXPECT_FALSE(i.SetStringValue("x"));
    EXPECT_EQ(i.GetStringValue(), "42");

    ObjectProperty::Point3dType p(Point3d(0, 0, 0));
    // Two numbers are too few for three coordinates, and the refusal must not leave the point half
    // changed.
    EXPECT_FALSE(p.SetStringValue("1 2"));
    EXPECT_EQ(p.GetStringValue(), "0.000 0.000 0.000");
    EXPECT_TRUE(p.SetStringValue("1 2 3"));
    EXPECT_EQ(p.GetStringValue(), "1.000 2.000 3.000");

    ObjectProperty::StringType s("a");
    EXPECT_FALSE(s.SetStringValue(""));
    EXPECT_TRUE(s.SetStringValue("b"));

    // The text carries only three components, so the fourth, 9, has to survive the parsing.
    ObjectProperty::ColorType c(Color(0, 0, 0, 9));
    EXPECT_TRUE(c.SetStringValue("10 20 30"));
    EXPECT_EQ(c.Get(), Color(10, 20, 30, 9));
    // 300 does not fit a component, whose largest value is 255.
    EXPECT_FALSE(c.SetStringValue("10 20 300"));
}

TEST(ObjectPropertyEquality, TextsIgnoringCaseAndOnlyWithValues)
{
    const ObjectProperty a("Name", "ala", 3, ObjectProperty::Text);
    // Differs from the first in name, kind and the numeric argument as well as in letter case, yet
    // counts as equal: only the value texts are compared.
    const ObjectProperty b("Other", "ALA", 1, ObjectProperty::Choice);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    const ObjectProperty none1, none2;
    EXPECT_FALSE(none1 == none2);
    // A property without a value is not even equal to itself, so code that searches by equality
    // will never find one.
    EXPECT_FALSE(none1 == none1);
    EXPECT_TRUE(a == a);
}

TEST(ObjectPropertyValues, AllowedValuesGiveAValue)
{
    ObjectProperty p;
    EXPECT_FALSE(p.HasValue());
    p.SetAllValues({"Coil", "Helix"});
    EXPECT_TRUE(p.HasValue());
    std::vector<std::string> out;
    p.GetAllValues(out);
    EXPECT_EQ(out, (std::vector<std::string>{"Coil", "Helix"}));
    const ObjectProperty copy = p;
    // The vector still holds two texts from the call above. A size of 2 shows that the list is
    // replaced, as appending would give 4.
    copy.GetAllValues(out);
    EXPECT_EQ(out.size(), 2u);
}

} // namespace
} // namespace Halcyne
