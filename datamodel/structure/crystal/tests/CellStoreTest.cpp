// Cells through the property stream and the old archive form: the stored keys and blocks,
// values that the setters would refuse, a document without a symmetry.
#include "datamodel/structure/crystal/Cell2d.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"

#include "core/tests/CoreTestHelpers.h"
#include "datamodel/structure/tests/StructureStore.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Halcyne {
namespace {

using Bytes = std::vector<uint8_t>;

using structtest::LoadAs;
using structtest::StoreReferencedObject;

// Where a property's value starts: after its name, the array flag 0 and the kind.
std::size_t CellValueAt(const Bytes& stream, const std::string& name, uint8_t kind)
{
    // The length byte in front and the kind behind keep the search from stopping inside a longer
    // name or at a value of another kind. "Cell Offset" with kind 2 gives 1 + 11 + 1 + 1 = 14
    // pattern bytes, and the value starts right after them. The result is meaningful only for a
    // name that the stream holds.
    Bytes pattern{static_cast<uint8_t>(name.size())};
    pattern.insert(pattern.end(), name.begin(), name.end());
    pattern.push_back(0);
    pattern.push_back(kind);
    const auto at = std::search(stream.begin(), stream.end(), pattern.begin(), pattern.end());
    EXPECT_NE(at, stream.end()) << name;
    return static_cast<std::size_t>(at - stream.begin()) + pattern.size();
}

// A value of kind 2 is a 4-byte length followed by that many raw bytes; the result leaves the
// length out. It is copied with memcpy because the position in the stream need not be aligned.
Bytes CellBlockOf(const Bytes& stream, const std::string& name)
{
    const std::size_t at = CellValueAt(stream, name, 2);
    uint32_t length = 0;
    std::memcpy(&length, &stream[at], 4);
    return Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at + 4),
                 stream.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
}

// Overwrites eight bytes in place, so the stream keeps its size and everything after the value
// stays where it was. The position has to be the start of a stored double, as CellValueAt gives it
// for kind 12.
void PutCellDouble(Bytes& stream, std::size_t at, double value)
{
    std::memcpy(&stream[at], &value, 8);
}

// The settings are given values through the setters, then checked twice: as raw blocks in the
// stream, which pins the stored layout, and through the getters of a newly loaded cell.
TEST(CellStore, Cell3dKeepsItsSettings)
{
    Cell3d cell;
    ASSERT_TRUE(cell.SetGeometry(5, 6, 7, 80, 95, 110));
    ASSERT_TRUE(cell.SetOrientation(15));
    cell.SetAuxDisplay(1);
    cell.SetStickRadius(0.3f);
    cell.SetSpecialPositionTol(0.02);
    cell.SetNetworkHint(7);
    cell.SetOffset(Point3d(0.5, 0.25, 0.125));
    Cell3d::PerDisplay perDisplay;
    perDisplay.m_packColor = Color(1, 2, 3, 200);
    cell.SetPerDisplay(perDisplay);
    ASSERT_TRUE(cell.SetTileSettings(LatticeOffset(2, 1, 1)));
    ASSERT_TRUE(cell.GetSymmetry()->LoadSpaceGroup(14, "", 0));

    const Bytes bytes = StoreReferencedObject(cell, cell.GetOID());
    EXPECT_EQ(CellBlockOf(bytes, "Cell3D BuildInfo").size(), 28u);
    EXPECT_EQ(CellBlockOf(bytes, "Cell3D PerDisplay").size(), 20u);
    // The offset is stored as three single-precision numbers: 0.5 is 0x3F000000, 0.25 is
    // 0x3E800000 and 0.125 is 0x3E000000, each with its low byte first.
    EXPECT_EQ(CellBlockOf(bytes, "Cell Offset"), (Bytes{0, 0, 0, 0x3F, 0, 0, 0x80, 0x3E, 0, 0, 0, 0x3E}));

    const auto loaded = LoadAs<Cell3d>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetA(), 5.0);
    EXPECT_EQ(loaded->GetGamma(), 110.0);
    EXPECT_EQ(loaded->GetOrientation(false), 15);
    EXPECT_EQ(loaded->GetAuxDisplay(), 1);
    EXPECT_EQ(loaded->GetStickRadius(), 0.3f);
    EXPECT_EQ(loaded->GetSpecialPositionTol(), 0.02);
    EXPECT_EQ(loaded->GetNetworkHint(), 7);
    testing::ExpectNear(loaded->GetOffset(), 0.5, 0.25, 0.125);
    EXPECT_TRUE(loaded->GetTileSettings().IsSame(LatticeOffset(2, 1, 1)));
    // The alpha 200 set above is not in the 20-byte record, so the loaded colour equals one made
    // from the three components alone.
    EXPECT_EQ(loaded->GetPerDisplay().GetPackColor(), Color(1, 2, 3));
    // The matrices follow the loaded lattice.
    Point3d a, b, c;
    loaded->GetVectors(a, b, c);
    // Orientation 15 puts c along z, so (0, 0, 7) shows that both the loaded length and the loaded
    // orientation reached the matrices.
    testing::ExpectNear(c, 0, 0, 7);
    ASSERT_NE(loaded->GetSymmetry(), nullptr);
    // The symmetry must point back to the cell it was loaded into, not to the one that was stored.
    EXPECT_EQ(loaded->GetSymmetry()->GetCell(), loaded.get());
}

// One bad number discards the good ones too: with only length 1 spoiled, a comes back as the
// default 10 and not as the stored 5. The load itself still yields a cell.
TEST(CellStore, RefusedValuesGiveTheDefaults)
{
    Cell3d cell;
    ASSERT_TRUE(cell.SetGeometry(5, 6, 7, 90, 90, 90));
    const Bytes good = StoreReferencedObject(cell, cell.GetOID());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* key;
        double value;
    };
    const Case cases[] = {{"Cell3d Length 1", 0.0}, {"Cell3d Length 2", nan}, {"Cell3d Angle 0", 200.0},
                          {"Cell3d Angle 2", std::numeric_limits<double>::infinity()}};
    for (const Case& k : cases) {
        // Each case starts from a fresh copy of the good stream, so a spoiled value never carries
        // over into the next case.
        Bytes bytes = good;
        PutCellDouble(bytes, CellValueAt(bytes, k.key, 12), k.value);
        const auto loaded = LoadAs<Cell3d>(bytes);
        ASSERT_NE(loaded, nullptr) << k.key;
        EXPECT_EQ(loaded->GetA(), 10.0) << k.key;
        EXPECT_EQ(loaded->GetAlpha(), 90.0) << k.key;
        Point3d a, b, c;
        loaded->GetVectors(a, b, c);
        // The stored b was 6; a vector of 10 along y shows that the matrices were made from the
        // default lattice as well.
        testing::ExpectNear(b, 0, 10, 0);
    }
}

TEST(CellStore, CellWithoutStoredSymmetryGetsP1)
{
    Cell3d cell;
    // Space group 14 is stored first, so finding table number 1 after loading shows that the
    // stored symmetry was passed over.
    ASSERT_TRUE(cell.GetSymmetry()->LoadSpaceGroup(14, "", 0));
    Bytes bytes = StoreReferencedObject(cell, cell.GetOID());
    // Rename the property so that no class claims it: the document then holds no symmetry.
    const std::string name = "Cell Symmetry";
    // Only the last letter is changed, giving "Cell Symmetrx". The name keeps its length, so its
    // length byte stays right and the rest of the stream can still be parsed.
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    *(at + static_cast<std::ptrdiff_t>(name.size()) - 1) = 'x';
    const auto loaded = LoadAs<Cell3d>(bytes);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetSymmetry(), nullptr);
    EXPECT_EQ(loaded->GetSymmetry()->GetTableNumber(), 1);
    EXPECT_EQ(loaded->GetSymmetry()->GetNumSymmetryOps(), 1);
}

TEST(CellStore, Cell2dKeepsItsGeometry)
{
    Cell2d cell;
    ASSERT_TRUE(cell.SetGeometry(10, 20, 60));
    const auto loaded = LoadAs<Cell2d>(StoreReferencedObject(cell, cell.GetOID()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetV(), 20.0);
    EXPECT_EQ(loaded->GetTheta(), 60.0);
    // Multiplying the second unit vector by the matrix gives the V axis: 20 cos 60 = 10 and 20 sin
    // 60 = 17.320508. The matrix is thus ready after loading, not just the three parameters.
    testing::ExpectNear(Point3d(0, 1, 0) * loaded->GetFracToCart(), 10, 17.320508, 0, 1e-5);
}

TEST(CellStore, OldCellOfSchemaOneTakesItsPackMode)
{
    // The old form of a schema-1 cell: the object part, the cell part without network hint
    // and without symmetry, the per-display record (pack mode 4, tiling 2 1 1), no build
    // settings, then the six lattice parameters.
    Object objectPart(nullptr);
    objectPart.SetColor(Color::Grey());
    const Bytes bytes = testing::StoreBytes([&](CArchive& ar) {
        objectPart.Serialize(ar);
        // This first number of the cell part comes back below as the same-atom tolerance of the
        // build settings, since the old form has none of its own there.
        ar << 0.001;
        for (int i = 0; i < 3; ++i)
            ar << 0.0; // the offset, as three doubles
        ar << 0.2f << uint32_t{0} << int32_t{0} << int32_t{0} << int32_t{0} << int32_t{0};
        ar << uint32_t{0x00FF00FF} << uint32_t{4} << int32_t{2} << int32_t{1} << int32_t{1};
        for (double v : {4.0, 5.0, 6.0, 90.0, 90.0, 90.0})
            ar << v;
    });
    Cell3d cell;
    // The last argument is the schema number that the archive reports while loading; it selects
    // the old layout written above.
    testing::LoadBytes(bytes, [&](CArchive& ar) { cell.Serialize(ar); }, 1);
    const Cell3d::BuildInfo info = cell.GetBuildInfo();
    // Pack mode 4 turns into this build method, and the tiling of the display record becomes the
    // tile of the build settings.
    EXPECT_EQ(info.GetSymMethod(), SymBuildUnitCell);
    EXPECT_EQ(info.GetSameTol(), 0.001);
    // The stream holds no proximity flag, so true is the default value.
    EXPECT_TRUE(info.GetProximityBonding());
    EXPECT_TRUE(info.GetTile().IsSame(LatticeOffset(2, 1, 1)));
    EXPECT_EQ(cell.GetC(), 6.0);
    Point3d a, b, c;
    cell.GetVectors(a, b, c);
    testing::ExpectNear(b, 0, 5, 0);
}

} // namespace
} // namespace Halcyne
