// LatticeOffset: component tests, wrapping arithmetic, conversion from points, archive bytes.
#include "datamodel/structure/molecule/LatticeOffset.h"

#include "core/Point3d.h"
#include "core/tests/CoreTestHelpers.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>

namespace Halcyne {
namespace {

using testing::Bytes;
using testing::LoadBytes;
using testing::StoreBytes;

// Pins down a triple of signed 16-bit components whose interface takes and returns int. Values
// pass through that narrowing on arithmetic, on SetAt, on assignment from a point and on loading,
// so the tests choose numbers at and beyond the 16-bit limits. ExpectOffset reads the components
// back one by one through GetAt.
void ExpectOffset(const LatticeOffset& o, int a, int b, int c)
{
    EXPECT_EQ(o.GetAt(0), a);
    EXPECT_EQ(o.GetAt(1), b);
    EXPECT_EQ(o.GetAt(2), c);
}

TEST(LatticeOffset, DefaultIsTheHomeCell)
{
    const LatticeOffset o;
    ExpectOffset(o, 0, 0, 0);
    EXPECT_FALSE(o.IsPeriodic());
    EXPECT_TRUE(o.IsSame(0));
    EXPECT_TRUE(o == 0);
    EXPECT_TRUE(o.IsHigher(-1));
    EXPECT_FALSE(o > 0);
}

TEST(LatticeOffset, NumberTestsNeedAllThreeComponents)
{
    const LatticeOffset o(1, 0, 0);
    // One nonzero component is enough here, whereas the comparisons with a number must hold for
    // each component: the two zeros fail IsHigher(0), and the 1 fails IsLower(1).
    EXPECT_TRUE(o.IsPeriodic());
    EXPECT_FALSE(o.IsHigher(0));
    EXPECT_FALSE(o.IsLower(1));
    EXPECT_TRUE(LatticeOffset(0, 0, 0).IsLower(1));
    EXPECT_FALSE(o.IsSame(1));
}

TEST(LatticeOffset, Opposites)
{
    EXPECT_TRUE(LatticeOffset(1, -2, 3).IsOpposite(LatticeOffset(-1, 2, -3)));
    // The zero offset is its own opposite.
    EXPECT_TRUE(LatticeOffset().IsOpposite(LatticeOffset()));
    EXPECT_FALSE(LatticeOffset(1, 2, 3).IsOpposite(LatticeOffset(-1, 2, -3)));
    // -(-32768) is 32768 as an int, which no 16-bit component holds.
    EXPECT_FALSE(LatticeOffset(-32768, 0, 0).IsOpposite(LatticeOffset(-32768, 0, 0)));
}

TEST(LatticeOffset, ArithmeticWrapsAtSixteenBits)
{
    ExpectOffset(LatticeOffset(32767, 0, 0) + LatticeOffset(1, 0, 0), -32768, 0, 0);
    // -32768 - 1 wraps to 32767; the others are 1 - 3 = -2 and 2 - (-2) = 4.
    ExpectOffset(LatticeOffset(-32768, 1, 2) - LatticeOffset(1, 3, -2), 32767, -2, 4);
    LatticeOffset o(1, 2, 3);
    o += LatticeOffset(1, 1, 1);
    o -= LatticeOffset(0, 0, 5);
    ExpectOffset(o, 2, 3, -1);
    o.Negate();
    ExpectOffset(o, -2, -3, 1);
    // 65537 is 65536 + 1, so the low 16 bits leave 1.
    o.SetAt(1, 65537);
    EXPECT_EQ(o.GetAt(1), 1);
    int a = 0, b = 0, c = 0;
    o.Get(&a, &b, &c);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
    o.Clear();
    ExpectOffset(o, 0, 0, 0);
}

TEST(LatticeOffset, FromPointTruncatesTowardZero)
{
    struct Case {
        Point3d p;
        int a, b, c;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The fraction is dropped first, then the low 16 bits are kept: 70000 - 65536 = 4464, and
    // 32768 turns into -32768. Infinity clamps to the largest int, whose low bits are all ones,
    // giving -1; the smallest int has zeros there.
    const Case cases[] = {
        {Point3d(2.7, -0.5, -3.2), 2, 0, -3},
        {Point3d(1.9, -1.9, 0.0), 1, -1, 0},
        {Point3d(70000.0, -65536.0, 32768.0), 4464, 0, -32768},
        // Values no int holds are clamped first; NaN gives 0.
        {Point3d(nan, inf, -inf), 0, -1, 0},
    };
    for (const Case& k : cases) {
        LatticeOffset o;
        o = k.p;
        ExpectOffset(o, k.a, k.b, k.c);
    }
}

TEST(LatticeOffset, ArchiveFormIsThreeIntegers)
{
    LatticeOffset o(-1, 2, -3);
    const Bytes bytes = StoreBytes([&](CArchive& ar) { o.Serialize(ar); });
    // Each component is widened to a 32-bit integer, low byte first, so -3 is stored as FD FF FF
    // FF.
    EXPECT_EQ(bytes, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0xFD, 0xFF, 0xFF, 0xFF}));
    LatticeOffset back;
    LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ExpectOffset(back, -1, 2, -3);

    // Loading keeps the low 16 bits of each stored integer.
    const Bytes wide = {0x01, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00};
    LoadBytes(wide, [&](CArchive& ar) { back.Serialize(ar); });
    // The stored integers are 0x00010001, 0x0000FFFF and 0x00008000.
    ExpectOffset(back, 1, -1, -32768);

    // A short block raises the archive's end-of-file error and changes nothing.
    const Bytes shortBlock(8, 0);
    EXPECT_THROW(LoadBytes(shortBlock, [&](CArchive& ar) { back.Serialize(ar); }), CArchiveException);
    // Eight bytes hold two complete zeros before the third read fails. The old values survive, so
    // no component may be assigned until all three are read.
    ExpectOffset(back, 1, -1, -32768);
}

} // namespace
} // namespace Halcyne
