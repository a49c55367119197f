// Volume grids and their shared holders: geometry rules, index and position round trips,
// statistics, the archive form with damaged input, and wrapper sharing.
#include "core/Matrix3x3.h"
#include "core/NComponentVolume.h"
#include "datamodel/surface/VolumeReference.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

namespace Halcyne {
namespace {

// Builds small grids whose numbers can be counted by hand and compares what the grid and wrapper
// calls report with them. StoreGrid and LoadGrid pass a grid through an in-memory archive at
// schema 10, which gives the archive tests plain bytes to measure, patch and cut. The damage test
// patches at fixed offsets, so they have to follow the field layout that the round trip test adds
// up. The wrapper tests judge sharing by pointer identity and reference counts.
const float kOne[3] = {1, 1, 1};
const float kZero[3] = {0, 0, 0};

// The cast is needed because the one non-const Serialize both writes and reads. The inner block
// ends the archive before Detach takes the bytes, so no output can still be waiting in it.
std::vector<uint8_t> StoreGrid(const NComponentVolume<float>& grid)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.SetObjectSchema(10);
        const_cast<NComponentVolume<float>&>(grid).Serialize(ar);
        ar.Close();
    }
    return file.Detach();
}

// The schema must equal the one in StoreGrid. Exceptions from Serialize pass through to the
// caller, which the damage test relies on.
void LoadGrid(const std::vector<uint8_t>& bytes, NComponentVolume<float>& grid)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    ar.SetObjectSchema(10);
    grid.Serialize(ar);
}

TEST(VolumeGridTest, SetGridDerivesCountsCornerAndAxes)
{
    NComponentVolume<float> grid(1);
    // 2, 3 and 4 are intervals, and an axis has one point more: 3 * 4 * 5 = 60 points but 2 * 3 *
    // 4 = 24 cells. A slab is one y-z layer, with 4 * 5 points and 3 * 4 cells.
    grid.SetDimensions(2, 3, 4, kOne, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(grid.GetNumPointsX(), 3);
    EXPECT_EQ(grid.GetNumPointsY(), 4);
    EXPECT_EQ(grid.GetNumPointsZ(), 5);
    EXPECT_EQ(grid.GetNumPoints(), 60);
    EXPECT_EQ(grid.GetNumCells(), 24);
    EXPECT_EQ(grid.GetSlabPoints(), 20);
    EXPECT_EQ(grid.GetSlabCells(), 12);
    EXPECT_FLOAT_EQ(grid.GetFarCorner()[0], 2.0f);
    EXPECT_FLOAT_EQ(grid.GetFarCorner()[1], 2.5f);
    EXPECT_FLOAT_EQ(grid.GetFarCorner()[2], 3.0f);
    // Axis values start at 0 and leave out the origin, while the far corner includes it: 1 + 2 *
    // 0.5 = 2.
    EXPECT_EQ(grid.GetX(), (std::vector<float>{0, 0.5f, 1.0f}));
    EXPECT_EQ(grid.GetComponent(0).size(), 60u);
    // z runs fastest: 1 * 20 + 2 * 5 + 3 = 33.
    EXPECT_EQ(grid.Index(1, 2, 3), 33) << "NY 4, NZ 5";
}

TEST(VolumeGridTest, NegativeCountsBecomeZeroAxisByAxis)
{
    // An axis of zero intervals still has one point, so this grid is a row of three points and not
    // an empty grid.
    VolumeGrid grid(-1, 2, -3, kZero, 1, 1, 1);
    EXPECT_EQ(grid.GetNumIntervalsX(), 0);
    EXPECT_EQ(grid.GetNumIntervalsY(), 2);
    EXPECT_EQ(grid.GetNumIntervalsZ(), 0);
    EXPECT_EQ(grid.GetNumPointsX(), 1);
    EXPECT_EQ(grid.GetNumPointsY(), 3);
    EXPECT_EQ(grid.GetNumPointsZ(), 1);
}

TEST(VolumeGridTest, BadSpacingsAndHugeCountsGiveAnEmptyGrid)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int n;
        float d;
    };
    // The last case has a good spacing, but 2001 points on each axis make about 8e9, more than a
    // 32-bit int can count.
    for (const Case c : {Case{4, 0.0f}, Case{4, -1.0f}, Case{4, nan}, Case{4, inf}, Case{2000, 1.0f}}) {
        NComponentVolume<float> grid(1);
        grid.SetDimensions(c.n, c.n, c.n, kZero, c.d, c.d, c.d);
        EXPECT_EQ(grid.GetNumPoints(), 0) << c.n << " " << c.d;
        EXPECT_TRUE(grid.GetComponent(0).empty());
        EXPECT_TRUE(grid.GetX().empty());
    }
}

TEST(VolumeGridTest, GridIndexTruncatesTowardZeroAndClamps)
{
    VolumeGrid grid(2, 3, 4, kOne, 0.5f, 0.5f, 0.5f);
    int i = 0, j = 0, k = 0;
    grid.GetGridIndex(Point3d(1, 1, 1), i, j, k);
    EXPECT_EQ(std::tie(i, j, k), std::make_tuple(0, 0, 0));
    // The far corner yields the last point index 2, 3, 4, not the last cell 1, 2, 3.
    grid.GetGridIndex(Point3d(2, 2.5, 3), i, j, k);
    EXPECT_EQ(std::tie(i, j, k), std::make_tuple(2, 3, 4));
    // (0.625 - 1) / 0.5 = -0.75, which truncates to 0 where a floor would give -1.
    grid.GetGridIndex(Point3d(1 - 0.375, 1, 1), i, j, k);
    EXPECT_EQ(i, 0) << "three quarters of a spacing below: 0, not -1";
    // Converting such floats to int directly is undefined in C++. The test asks for the right sign
    // and a large size, not for a certain limit, and for 0 from a NaN.
    grid.GetGridIndex(Point3d(1e30, -1e30, std::nan("")), i, j, k);
    EXPECT_GT(i, 1000);
    EXPECT_LT(j, -1000);
    EXPECT_EQ(k, 0);
}

TEST(VolumeGridTest, SkewedGridIndexInvertsThePositionRule)
{
    NComponentVolume<float> grid(1);
    grid.SetCellAngles(80, 95, 110);
    grid.SetDimensions(6, 5, 4, kOne, 0.4f, 0.5f, 0.6f);
    ASSERT_FALSE(grid.IsOrthogonal());
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 5; ++j)
            for (int k = 0; k <= 4; ++k) {
                // The index truncates, so a position that rounds to just below a point would land
                // on the point before it. Walking all the points, ends included, with an exact
                // comparison would show that.
                const Point3d p = grid.ToPosition(grid.GetAxisPoint(i, j, k));
                int a = -1, b = -1, c = -1;
                grid.GetGridIndex(p, a, b, c);
                ASSERT_EQ(std::tie(a, b, c), std::tie(i, j, k));
            }
    Point3d corners[8];
    grid.GetCorners(corners);
    const Point3d far = grid.ToPosition(grid.GetAxisPoint(6, 5, 4));
    EXPECT_NEAR(Distance(corners[6], far), 0, 1e-4);
}

TEST(VolumeGridTest, RightAnglesKeepTheSkewedCornerUntilTheNextSetGrid)
{
    VolumeGrid grid(2, 2, 2, kZero, 1, 1, 1);
    // Skewing moves the corner at once, but going back to right angles does not; SetGrid then
    // computes it afresh as 0 + 2 * 1.
    grid.SetCellAngles(90, 90, 120);
    const float skewedX = grid.GetFarCorner()[0];
    EXPECT_NE(skewedX, 2.0f);
    grid.SetCellAngles(90, 90, 90);
    EXPECT_EQ(grid.GetFarCorner()[0], skewedX);
    grid.SetGrid(2, 2, 2, kZero, 1, 1, 1);
    EXPECT_EQ(grid.GetFarCorner()[0], 2.0f);
}

TEST(VolumeGridTest, DescribeFindsTheRangeSkipsNonFiniteAndBins)
{
    NComponentVolume<float> grid(1);
    grid.SetDimensions(1, 1, 1, kZero, 1, 1, 1);
    // Six of the eight values are finite. Over 0 to 4 the four bins are 1 wide, and the top value
    // 4 counts in the last bin, which so holds 3, 4 and 4.
    grid.GetComponent(0) = {0, 1, 2, 3, 4, std::nanf(""), std::numeric_limits<float>::infinity(), 4};
    float lo = -9, hi = -9;
    std::vector<int> histogram;
    grid.Describe(0, lo, hi, 4, histogram);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 4);
    EXPECT_EQ(histogram, (std::vector<int>{1, 1, 1, 3}));
    grid.GetComponent(0).assign(8, 2.0f);
    grid.Describe(0, lo, hi, 3, histogram);
    EXPECT_EQ(histogram, (std::vector<int>{0, 0, 0})) << "equal values build no counts";
    // Without points the outputs stay as the caller set them, hence the marker 7.
    NComponentVolume<float> empty(1);
    lo = hi = 7;
    histogram.clear();
    empty.Describe(0, lo, hi, 3, histogram);
    EXPECT_EQ(lo, 7);
    EXPECT_TRUE(histogram.empty());
}

TEST(VolumeGridTest, ArchiveRoundTripRebuildsDerivedFields)
{
    NComponentVolume<float> grid(2);
    grid.SetCellAngles(90, 100, 90);
    grid.SetDimensions(2, 3, 4, kOne, 0.5f, 0.25f, 0.75f);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < grid.GetNumPoints(); ++n)
            grid.GetComponent(c)[static_cast<std::size_t>(n)] = static_cast<float>(n * (c + 1)) * 0.5f;
    grid.GetIntegers() = {7, -3};
    const auto bytes = StoreGrid(grid);
    // origin 12, counts 12, spacings 12, angles 12, component count 4, two components of
    // 2 + 60 * 4, integers 2 + 8
    EXPECT_EQ(bytes.size(), 12u * 4 + 4 + 2 * (2 + 240) + 2 + 8);
    // The bytes add up to 546 and have no room for point counts, axes or the far corner, so the
    // checks below see rebuilt values. The component count comes from the archive as well.
    NComponentVolume<float> back;
    LoadGrid(bytes, back);
    EXPECT_EQ(back.GetNumPoints(), 60);
    EXPECT_EQ(back.GetBeta(), 100.0f);
    EXPECT_EQ(back.GetOrigin()[0], 1.0f);
    EXPECT_EQ(back.GetSpacingZ(), 0.75f);
    EXPECT_EQ(back.GetComponent(1), grid.GetComponent(1));
    EXPECT_EQ(back.GetIntegers(), grid.GetIntegers());
    EXPECT_EQ(back.GetZ(), grid.GetZ());
    EXPECT_EQ(back.GetFarCorner()[2], grid.GetFarCorner()[2]);
}

TEST(VolumeGridTest, DamagedArchivesRaiseAndChangeNothing)
{
    NComponentVolume<float> grid(1);
    grid.SetDimensions(1, 1, 1, kZero, 1, 1, 1);
    const auto good = StoreGrid(grid);
    // The bytes are taken by value, so good stays whole for the next case. Offset 12 follows the
    // origin, and 48 follows the four 12-byte fields.
    auto patchInt = [](std::vector<uint8_t> bytes, std::size_t at, int32_t v) {
        std::memcpy(bytes.data() + at, &v, 4);
        return bytes;
    };
    const std::vector<std::vector<uint8_t>> damaged = {
        patchInt(good, 12, 40000),       // nx: component count no longer the point count
        patchInt(good, 12, 0x7FFFFFF0),  // beyond the cap
        patchInt(good, 48, 1 << 30),     // component count beyond the bytes
        patchInt(good, 48, -2),
        std::vector<uint8_t>(good.begin(), good.end() - 3),
    };
    for (const auto& bytes : damaged) {
        NComponentVolume<float> target(1);
        // 27 points, unlike the 8 in the archive, so even a partly applied load would show.
        target.SetDimensions(2, 2, 2, kOne, 2, 2, 2);
        EXPECT_THROW(LoadGrid(bytes, target), CArchiveException);
        EXPECT_EQ(target.GetNumPoints(), 27);
        EXPECT_EQ(target.GetComponent(0).size(), 27u);
    }
}

TEST(VolumeWrapperTest, SharingCopiesAndPrivateGrids)
{
    // The first argument is the component count. One interval per axis gives 8 points, two give
    // 27, which tells the grids apart below.
    NComponentVolume<float> a(1, 1, 1, 1, kZero, 1, 1, 1);
    NComponentVolume<float> b(1, 2, 2, 2, kZero, 1, 1, 1);
    VolumeWrapper first(a);
    VolumeReference* shared = first.GetVolumeReference();
    {
        VolumeWrapper second(first);
        EXPECT_EQ(second.GetVolumeReference(), shared);
        EXPECT_TRUE(shared->IsShared());
        second.SetVolume(b);
        EXPECT_NE(second.GetVolumeReference(), shared) << "a shared grid is copied before it changes";
        EXPECT_EQ(first.GetVolume().GetNumPoints(), 8);
        EXPECT_EQ(second.GetVolume().GetNumPoints(), 27);
        // second now holds its own copy, which leaves first as the one holder.
        EXPECT_EQ(shared->GetReferenceCount(), 1);
        second = first;
        EXPECT_EQ(second.GetVolumeReference(), shared);
    }
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    first.SetVolume(b);
    EXPECT_EQ(first.GetVolumeReference(), shared) << "in place when not shared";
    first = a;
    EXPECT_NE(first.GetVolumeReference(), nullptr);
    // first, copy and third share one grid; deleting copy takes the count from 3 to 2 and must
    // leave the grid alive.
    auto copy = std::make_unique<VolumeWrapper>(first);
    VolumeWrapper third(*copy);
    copy.reset();
    EXPECT_EQ(third.GetVolume().GetNumPoints(), 8);
    EXPECT_EQ(third.GetVolumeReference()->GetReferenceCount(), 2);
}

TEST(VolumeWrapperTest, LoadingASharedWrapperConsumesTheGrid)
{
    NComponentVolume<float> a(1, 1, 1, 1, kZero, 1, 1, 1);
    NComponentVolume<float> b(1, 2, 2, 2, kZero, 1, 1, 1);
    VolumeWrapper source(b);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.SetObjectSchema(10);
        source.Serialize(ar);
        // A marker right behind the grid: it reads back as 1234 only if the load took exactly the
        // grid's bytes.
        ar << int32_t(1234);
        ar.Close();
    }
    const auto bytes = file.Detach();
    VolumeWrapper holder(a);
    // This second holder makes the grid shared, so the 27 points read from the archive are dropped
    // and the 8 stay.
    VolumeWrapper other(holder);
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    ar.SetObjectSchema(10);
    holder.Serialize(ar);
    int32_t next = 0;
    ar >> next;
    EXPECT_EQ(next, 1234) << "the stream stays in step";
    EXPECT_EQ(holder.GetVolume().GetNumPoints(), 8) << "a shared grid is kept";
}

} // namespace
} // namespace Halcyne
