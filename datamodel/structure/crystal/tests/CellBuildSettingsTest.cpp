// The crystal cell's settings records: defaults, equality and their archive bytes.
#include "datamodel/structure/crystal/CellBuildSettings.h"

#include "core/tests/CoreTestHelpers.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace Halcyne {
namespace {

using testing::Bytes;
using testing::LoadBytes;
using testing::StoreBytes;

// The copy is reset to the default record before each further change, so every inequality comes
// from the one field just altered.
TEST(CellBuildInfo, DefaultsAndEquality)
{
    const CellBuildInfo info;
    EXPECT_EQ(info.GetSymMethod(), SymBuildDefault);
    EXPECT_EQ(info.GetSameTol(), 0.05);
    EXPECT_TRUE(info.GetProximityBonding());
    EXPECT_TRUE(info.GetTile().IsSame(1));

    CellBuildInfo other = info;
    EXPECT_TRUE(other == info);
    // Equality of the tolerance is exact, not within a margin: doubles near 0.05 lie about 7e-18
    // apart, so adding 1e-15 gives a different value.
    other.SetSameTol(0.05 + 1e-15);
    EXPECT_FALSE(other == info);
    other = info;
    other.SetTile(LatticeOffset(2, 1, 1));
    EXPECT_FALSE(other == info);
    other = info;
    other.SetProximityBonding(false);
    EXPECT_FALSE(other == info);
    EXPECT_TRUE(CellBuildInfo(1, 0.05, true, LatticeOffset(1, 1, 1)) == info);
}

TEST(CellBuildInfo, ArchiveFormIsTwentyEightBytes)
{
    CellBuildInfo info(2, 0.25, true, LatticeOffset(2, 1, -1));
    const Bytes bytes = StoreBytes([&](CArchive& ar) { info.Serialize(ar); });
    // Integers are little-endian, 0.25 is the double 0x3FD0000000000000 and -1 is four FF bytes.
    // The sizes add up as 4 + 8 + 4 + 12 = 28.
    const Bytes expected = {0x02, 0x00, 0x00, 0x00,                         // hint
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F, // 0.25
                            0x01, 0x00, 0x00, 0x00,                         // proximity
                            0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytes, expected);

    // Any non-zero flag reads as true.
    Bytes stored = expected;
    // Byte 12 is the low byte of the flag, after the 4-byte hint and the 8-byte tolerance.
    // Comparing equal to a record holding true needs 7 to be reduced to a plain true.
    stored[12] = 0x07;
    CellBuildInfo back(0, 1.0, false, LatticeOffset());
    LoadBytes(stored, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_TRUE(back == info);

    // A truncated block changes nothing.
    const CellBuildInfo before = back;
    // Twenty bytes hold the hint, the tolerance, the flag and the first tile number, so the read
    // runs out at the second tile number and throws.
    const Bytes cut(expected.begin(), expected.begin() + 20);
    EXPECT_THROW(LoadBytes(cut, [&](CArchive& ar) { back.Serialize(ar); }), CArchiveException);
    EXPECT_TRUE(back == before);
}

TEST(CellPerDisplay, ArchiveFormIsTwentyBytesAndReloadsOpaque)
{
    CellPerDisplay record;
    EXPECT_EQ(record.GetPackColor(), Color::Magenta());
    EXPECT_TRUE(record.GetTiling().IsSame(1));
    EXPECT_EQ(record.m_packMode, 0u);

    record.m_packColor = Color(1, 2, 3, 200);
    record.m_packMode = 4;
    record.SetTiling(LatticeOffset(3, 2, 1));
    const Bytes bytes = StoreBytes([&](CArchive& ar) { record.Serialize(ar); });
    // Three colour bytes and a zero where the alpha 200 might be expected, then the mode and three
    // tiling numbers: 4 + 4 + 12 = 20 bytes.
    const Bytes expected = {0x01, 0x02, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00,
                            0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytes, expected);

    CellPerDisplay back;
    LoadBytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.GetPackColor(), Color(1, 2, 3));
    EXPECT_EQ(back.m_packMode, 4u);
    EXPECT_TRUE(back.GetTiling().IsSame(LatticeOffset(3, 2, 1)));
}

} // namespace
} // namespace Halcyne
