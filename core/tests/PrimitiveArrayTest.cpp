// The realloc-grown primitive array: contents across growth, appending itself, clearing.
#include "core/LinePrimitives.h"
#include "core/PrimitiveArray.h"

#include <gtest/gtest.h>

using namespace Halcyne;

namespace {

LinePrimitive LineOf(int i)
{
    return LinePrimitive(Point3d(i, 0, 0), Point3d(0, i, 0), Color(i % 256, 0, 0, 0), 1, static_cast<unsigned>(i),
                         static_cast<unsigned>(i + 1));
}

bool SameLine(const LinePrimitive& a, int i)
{
    const LinePrimitive b = LineOf(i);
    return a.GetEnd1() == b.GetEnd1() && a.GetEnd2() == b.GetEnd2() && a.GetColor1() == b.GetColor1() &&
           a.GetID1() == b.GetID1() && a.GetID2() == b.GetID2();
}

} // namespace

TEST(PrimitiveArray, KeepsEveryElementAcrossGrowthIntoItsOwnMapping)
{
    // Past the size at which malloc maps a block of its own, so growth goes through remapping.
    constexpr int n = 200000;
    PrimitiveArray<LinePrimitive> lines;
    for (int i = 0; i < n; ++i)
        lines.push_back(LineOf(i));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; i += 997)
        EXPECT_TRUE(SameLine(lines[static_cast<std::size_t>(i)], i)) << i;
    EXPECT_TRUE(SameLine(lines[n - 1], n - 1));
}

TEST(PrimitiveArray, TakesItsOwnElementsWhileItGrows)
{
    PrimitiveArray<LinePrimitive> lines;
    lines.push_back(LineOf(7));
    // Every push below finds the array full at some point and must not read a moved block.
    for (int i = 0; i < 40; ++i)
        lines.push_back(lines[0]);
    for (const LinePrimitive& line : lines)
        EXPECT_TRUE(SameLine(line, 7));

    PrimitiveArray<LinePrimitive> doubled;
    for (int i = 0; i < 16; ++i)
        doubled.push_back(LineOf(i));
    doubled.shrink_to_fit();
    doubled.append(doubled.begin(), doubled.size());
    ASSERT_EQ(doubled.size(), 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE(SameLine(doubled[static_cast<std::size_t>(i)], i % 16)) << i;
}

TEST(PrimitiveArray, ClearKeepsTheBlockAndShrinkingAnEmptyArrayFreesIt)
{
    PrimitiveArray<LinePrimitive> lines;
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(lines.begin(), lines.end());
    for (int i = 0; i < 100; ++i)
        lines.push_back(LineOf(i));
    const std::size_t capacity = lines.capacity();
    lines.clear();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(lines.capacity(), capacity);
    lines.shrink_to_fit();
    EXPECT_EQ(lines.capacity(), 0u);
    lines.reserve(10);
    EXPECT_EQ(lines.capacity(), 10u);
    lines.push_back(LineOf(3));
    EXPECT_TRUE(SameLine(lines[0], 3));
}
