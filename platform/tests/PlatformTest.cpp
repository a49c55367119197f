// Run-time classes, number text and the runtime generator.
#include "platform/NumberText.h"
#include "platform/Object.h"
#include "platform/RuntimeRandom.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>

namespace {

// Shape and Circle give the registry test a two-level chain below CObject, so IsKindOf can be
// checked upwards (a Circle is a Shape) and downwards (a Shape is not a Circle).
class Shape : public CObject {
    DECLARE_SERIAL(Shape)
};
class Circle : public Shape {
    DECLARE_SERIAL(Circle)
};
IMPLEMENT_SERIAL(Shape, CObject, 10)
IMPLEMENT_SERIAL(Circle, Shape, 10 | VERSIONABLE_SCHEMA)

TEST(RuntimeClass, RegistryCreatesByRegisteredName)
{
    // The lookup key is the registered name, not the C++ one: "XXCircle" finds the record, while
    // plain "Circle" gives null below, as an unknown name does.
    const CRuntimeClass* record = CRuntimeClass::FromName("XXCircle");
    ASSERT_EQ(record, RUNTIME_CLASS(Circle));
    std::unique_ptr<CObject> made(record->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(Shape)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(Shape().IsKindOf(RUNTIME_CLASS(Circle)));
    EXPECT_EQ(CRuntimeClass::FromName("Circle"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("XXUnknown"), nullptr);
}

TEST(NumberText, IgnoresTheProcessLocale)
{
    // A comma locale may be missing here; the forms must hold either way.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    const std::string saved = old != nullptr ? old : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(FormatText("%.3f|%d|%s", 1.5, -7, "x"), "1.500|-7|x");
    double d = 0;
    // The result counts the characters used, leading blanks included: two spaces and "2.25" make
    // 6, and parsing stops at "a".
    EXPECT_EQ(ParseDouble("  2.25abc", d), 6u);
    EXPECT_EQ(d, 2.25);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumberText, ParsingCases)
{
    struct Case {
        const char* text;
        bool whole;
        double value;
    };
    const Case cases[] = {{"1e3", true, 1000}, {" -0.5 ", true, -0.5}, {"12abc", false, 0}, {"", false, 0}, {"abc", false, 0}};
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(ParseWholeDouble(c.text, v), c.whole) << c.text;
        if (c.whole) {
            EXPECT_EQ(v, c.value);
        }
    }
    long l = 5;
    EXPECT_EQ(ParseLong("12abc", l), 2u);
    EXPECT_EQ(l, 12);
    // A number too large for long is refused and leaves l as it was, still 12 from the call above.
    EXPECT_FALSE(ParseWholeLong("99999999999999999999999", l));
    EXPECT_EQ(l, 12);
    const std::string longText = FormatText("%0300d", 5);
    EXPECT_EQ(longText.size(), 300u);
}

TEST(RuntimeRandom, MatchesTheOriginalRuntime)
{
    // The seed fixes the sequence and each call advances it, so the order of these checks matters;
    // seeding with 1 again starts over at 41.
    RuntimeSRand(1);
    EXPECT_EQ(RuntimeRand(), 41);
    EXPECT_EQ(RuntimeRand(), 18467);
    EXPECT_EQ(RuntimeRand(), 6334);
    EXPECT_EQ(RuntimeRand(), 26500);
    RuntimeSRand(1);
    EXPECT_EQ(RuntimeRand(), 41);
}

} // namespace
