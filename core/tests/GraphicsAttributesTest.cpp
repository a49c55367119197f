// Graphics attributes, lights and planes: defaults, accessors and the archive image.
#include "core/GraphicsAttributes.h"
#include "core/tests/ArchiveBytes.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

using namespace Halcyne;
using namespace halcyne_test;

namespace {

// The stored image of default attributes with background b, at schema 10.
ByteImage DefaultImageStart(uint32_t background, uint32_t numLights)
{
    ByteImage image;
    image.U32(background).U32(numLights);
    for (uint32_t i = 0; i < numLights; ++i)
        image.U32(0x00FFFFFF).P32(0, 0, 1).U8(0);
    return image;
}

// Appends to the caller's image and returns the same object, so the caller's variable holds the
// whole record afterwards.
ByteImage& DefaultImageRest(ByteImage& image)
{
    // Twelve fields of four bytes, followed by the sixteen matrix elements as doubles and two last
    // floats.
    image.F32(18.0f).I32(0).I32(0).U32(0).U32(0).F32(3.5f).F32(45.0f).F32(1.6f).F32(1.0f).U32(1).F32(1.0f).F32(1.0f);
    for (int i = 0; i < 16; ++i)
        image.F64(0);
    return image.F32(0).F32(0);
}

} // namespace

TEST(GraphicsAttributes, Defaults)
{
    const GraphicsAttributes a;
    EXPECT_EQ(a.GetViewSize(), 18.0);
    EXPECT_EQ(a.GetQuality(), 0);
    EXPECT_EQ(a.GetProjection(), 0);
    EXPECT_EQ(a.GetStereoAngle(), 3.5);
    EXPECT_EQ(a.GetStereoSeparationFactor(), 1.0);
    EXPECT_EQ(a.GetStereoSkewFactor(), 1.0);
    EXPECT_EQ(a.GetPerspectiveAngle(), 45.0);
    // The width is stored as a float and returned as a double, so the expected value has to pass
    // through float too. A plain 1.6 would not be equal.
    EXPECT_EQ(a.GetLineWidth(), static_cast<double>(1.6f));
    EXPECT_EQ(a.GetFontScale(), 1.0);
    EXPECT_TRUE(a.GetFastRender());
    EXPECT_FALSE(a.GetFog());
    EXPECT_FALSE(a.GetStereo());
    EXPECT_EQ(a.GetBkColor(), Color(0, 0, 0, 0));
    EXPECT_EQ(a.GetZFarAdj(), 0.0f);
    // The default matrix is all zeros, not the identity. i / 4 is the row and i % 4 the column.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.GetMatrix()(i / 4, i % 4), 0.0);
    for (int i = 0; i < 4; ++i) {
        const LightSource light = a.GetLight(i);
        EXPECT_EQ(light.GetPosition(), Point3d(0, 0, 1));
        EXPECT_EQ(light.GetColor(), Color(255, 255, 255, 0));
        EXPECT_FALSE(light.GetEnabled());
    }
}

TEST(GraphicsAttributes, AccessorsAndLightIndices)
{
    GraphicsAttributes a;
    a.SetViewSize(0.1);
    EXPECT_EQ(a.GetViewSize(), static_cast<double>(0.1f));
    const LightSource red(Point3d(1, 2, 3), Color::Red(), true);
    // Indices outside 0 to 3 are ignored when setting, and reading them gives a default light,
    // white and disabled.
    a.SetLight(4, red);
    a.SetLight(-1, red);
    a.SetLight(2, red);
    EXPECT_TRUE(a.GetLight(2).GetEnabled());
    EXPECT_FALSE(a.GetLight(4).GetEnabled());
    EXPECT_EQ(a.GetLight(-1).GetColor(), Color::White());
    for (int i : {0, 1, 3})
        EXPECT_FALSE(a.GetLight(i).GetEnabled());
    a.SetFog(true);
    EXPECT_TRUE(a.GetFog());
}

TEST(GraphicsAttributes, DefaultBytesAtSchema10)
{
    GraphicsAttributes a;
    ByteImage image = DefaultImageStart(0, 4);
    EXPECT_EQ(StoreBytes(a, 10), DefaultImageRest(image).bytes);
    // 4 for the background, 4 for the light count, 68 for four lights, 48 for the twelve fields,
    // 128 for the matrix and 8 for the last two floats: 260 bytes.
    EXPECT_EQ(image.bytes.size(), 4 + 4 + 4 * 17 + 12 * 4 + 128 + 8u);
}

TEST(GraphicsAttributes, EveryFieldRoundTripsAtSchema10)
{
    GraphicsAttributes a;
    a.SetViewSize(20);
    a.SetQuality(3);
    a.SetProjection(1);
    // Each light differs in position and colour and only 0 and 2 are enabled, so lights stored in
    // the wrong order would show.
    for (int i = 0; i < 4; ++i)
        a.SetLight(i, LightSource(Point3d(i, 1, 2), Color(i, 2, 3, 4), i % 2 == 0));
    a.SetFog(true);
    a.SetStereo(true);
    a.SetStereoAngle(-4);
    a.SetStereoSeparationFactor(2);
    a.SetStereoSkewFactor(3);
    a.SetPerspectiveAngle(30);
    a.SetBkColor(Color(9, 8, 7, 6));
    a.SetLineWidth(2.5);
    a.SetFontScale(1.25);
    a.SetFastRender(false);
    a.SetZFarAdj(0.5f);
    a.SetZNearAdj(-0.5f);
    Matrix4x4 m(Matrix4x4::IdentityMatrix);
    m.SetTranslation(1, 2, 3);
    a.SetMatrix(m);

    const Bytes bytes = StoreBytes(a, 10);
    GraphicsAttributes b;
    LoadBytes(b, bytes, 10);
    // Storing the loaded copy again compares all stored fields at once. A field left out of the
    // record would still pass, so some are also read directly below.
    EXPECT_EQ(StoreBytes(b, 10), bytes);
    EXPECT_EQ(b.GetQuality(), 3);
    EXPECT_EQ(b.GetStereoAngle(), -4.0);
    EXPECT_EQ(b.GetLight(3).GetPosition(), Point3d(3, 1, 2));
    EXPECT_EQ(b.GetLight(2).GetColor(), Color(2, 2, 3, 4));
    // The translation sits in the last row, so its z part, 3, is at row 3, column 2.
    EXPECT_EQ(b.GetMatrix()(3, 2), 3.0);
    EXPECT_EQ(b.GetZNearAdj(), -0.5f);
    EXPECT_FALSE(b.GetFastRender());
}

TEST(GraphicsAttributes, OldAndUnusualRecords)
{
    // Schema 6: only the background colour.
    GraphicsAttributes a;
    // A value that differs from the default, to show that loading the short record leaves the
    // other attributes alone and does not reset them.
    a.SetQuality(2);
    LoadBytes(a, ByteImage().U32(0x01020304).bytes, 6);
    EXPECT_EQ(a.GetBkColor(), Color(4, 3, 2, 1));
    EXPECT_EQ(a.GetQuality(), 2);

    // Five stored lights: the fifth is read and dropped.
    ByteImage five;
    five.U32(0).U32(5);
    for (int i = 0; i < 5; ++i)
        five.U32(0x000000FFu + i).P32(i, 0, 0).U8(1);
    GraphicsAttributes b;
    // The extra light must still be read, or every later field would start 17 bytes too early. The
    // view size of 18 shows that the position is right.
    LoadBytes(b, DefaultImageRest(five).bytes, 10);
    EXPECT_EQ(b.GetLight(3).GetPosition(), Point3d(3, 0, 0));
    EXPECT_EQ(b.GetViewSize(), 18.0);

    // A light count beyond the data is a damaged stream, and the attributes stay.
    GraphicsAttributes c;
    // The background 5 comes before the bad count, yet it must not reach the attributes. Loaded
    // values may be applied only once the reading has succeeded.
    EXPECT_THROW(LoadBytes(c, ByteImage().U32(5).U32(0x10000000).bytes, 10), CArchiveException);
    EXPECT_EQ(c.GetBkColor(), Color());
}

TEST(LightSource, LoadsOnlyFromSchema7)
{
    LightSource light(Point3d(1, 2, 3), Color::Red(), true);
    EXPECT_EQ(StoreBytes(light, 10), ByteImage().U32(0xFF).P32(1, 2, 3).U8(1).bytes);
    LightSource old;
    LoadBytes(old, StoreBytes(light, 6), 6);
    EXPECT_FALSE(old.GetEnabled()) << "nothing read below schema 7";
    const LightSource loaded = RoundTrip(light, 10);
    EXPECT_TRUE(loaded.GetEnabled());
    EXPECT_EQ(loaded.GetColor(), Color::Red());
}

TEST(Plane, FromPointAndNormal)
{
    // The normal is used as given, not scaled to length 1. So c is 2 and d is -(0 * 1 + 0 * 2 + 2
    // * 3) = -6.
    const Plane p(Point3d(1, 2, 3), Point3d(0, 0, 2));
    double a, b, c, d;
    p.GetABCD(a, b, c, d);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(d, -6);
    Plane zero;
    zero.GetABCD(a, b, c, d);
    EXPECT_EQ(a + b + c + d, 0);
}
