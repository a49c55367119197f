// Stored settings: the 296-byte image pinned byte for byte, loading over an empty or a filled
// section, range checks, round trips and restoring the defaults.
#include "control/core/tests/TestApplication.h"
#include "control/settings/GraphicsAttributesImage.h"
#include "control/settings/ProfileStore.h"
#include "control/settings/ViewerSettings.h"
#include "core/GraphicsAttributes.h"
#include "datamodel/object/ChemDoc.h"

#include "platform/File.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using Halcyne::ChemDoc;
using Halcyne::Color;
using Halcyne::DataModelOptions;
using Halcyne::GraphicsAttributes;
using Halcyne::ImportOptions;
using Halcyne::LightSource;
using Halcyne::Matrix4x4;
using Halcyne::Point3d;

namespace {

// The range test also opens QSettings directly with these two names, so both ways reach the same
// stored section.
constexpr const char* kCompany = "Quorvane";
constexpr const char* kProfile = "Zandoria Viewer Vesk Control 5.0";

// Puts every process-wide value back to its initial state.
void ResetProcessValues()
{
    ProcessOptions::SetDefaultSketchStyle(3);
    ProcessOptions::SetDisableAcceleration(1);
    // The process starts with 4; the 2 of a constructed ViewerSettings is a different default and
    // would break the empty-section test.
    ProcessOptions::SetPickingTolerance(4);
    ProcessOptions::SetRotateMode(0);
    ProcessOptions::SetSelectMode(1);
    ProcessOptions::SetShowUltraWarning(1);
    // A default-constructed object pushes its own initial values into the shared options. The next
    // line does the same for the document defaults.
    ImportOptions().UpdateOptions();
    DataModelOptions().UpdateDefaultOptions();
}

// The option values outlive a single test, so they are reset on both sides: before, against what
// ran earlier, and after, for tests outside this fixture.
class StoredSettings : public ::testing::Test {
protected:
    void SetUp() override { ResetProcessValues(); }
    void TearDown() override { ResetProcessValues(); }
    // GoogleTest builds a new fixture object for each test, so this member is constructed before
    // SetUp and destroyed after TearDown every time.
    controltest::TemporarySettings m_folder;
};

// The fractions used, such as 12.5, 0.5 and 1.25, are exact in a 32-bit float, so narrowing loses
// nothing and the image can be compared byte for byte. GoldenImage repeats these values by hand; a
// change here needs the same change there.
GraphicsAttributes SampleAttributes()
{
    GraphicsAttributes a;
    a.SetViewSize(12.5);
    a.SetQuality(2);
    a.SetProjection(1);
    a.SetLight(0, LightSource(Point3d(0, 0, 1), Color(255, 255, 255, 0), true));
    // The only light with a nonzero alpha and with three different colour channels, so a swapped
    // or dropped channel changes the bytes.
    a.SetLight(1, LightSource(Point3d(1, -2, 0.5), Color(127, 126, 125, 4), false));
    a.SetLight(2, LightSource(Point3d(0, 0, 1), Color(63, 63, 63, 0), true));
    a.SetLight(3, LightSource(Point3d(-1, 0, 0), Color(31, 31, 31, 0), false));
    a.SetFog(true);
    a.SetStereo(true);
    a.SetStereoAngle(-4.0);
    a.SetStereoSeparationFactor(0.5);
    a.SetStereoSkewFactor(2.0);
    a.SetPerspectiveAngle(30.0);
    a.SetBkColor(Color(10, 20, 30, 0));
    a.SetLineWidth(2.5);
    a.SetFontScale(1.25);
    a.SetFastRender(false);
    a.SetZFarAdj(3.0f);
    a.SetZNearAdj(1.5f);
    Matrix4x4 m(Matrix4x4::IdentityMatrix);
    // The two entries off the diagonal are not symmetric, so a transposed matrix would be noticed.
    // Entry (0,3) is element 3, at byte 192, and entry (2,1) is element 9, at byte 240.
    m.Set(0, 3, 7.0);
    m.Set(2, 1, -0.5);
    a.SetMatrix(m);
    return a;
}

// Shifting writes the low byte first whatever the byte order of the machine: 0x41480000 becomes 00
// 00 48 41.
void PutU32(std::vector<uint8_t>& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutF32(std::vector<uint8_t>& b, std::size_t at, float v)
{
    uint32_t u;
    // Copies the bit pattern, which a cast would turn into a rounded number; memcpy also avoids
    // reading a float through a pointer of another type.
    std::memcpy(&u, &v, 4);
    PutU32(b, at, u);
}
void PutF64(std::vector<uint8_t>& b, std::size_t at, double v)
{
    // Takes all 64 bits in one loop, low byte first, as PutU32 does for four bytes.
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

// The image of SampleAttributes, written out from the layout table.
std::vector<uint8_t> GoldenImage()
{
    // Starts out all zero, so the reserved bytes and the background's alpha at 143 need no line of
    // their own.
    std::vector<uint8_t> b(296, 0);
    PutF32(b, 8, 12.5f);
    PutU32(b, 12, 2);
    PutU32(b, 16, 1);
    const float dirs[4][3] = {{0, 0, 1}, {1, -2, 0.5f}, {0, 0, 1}, {-1, 0, 0}};
    const uint8_t colours[4][4] = {{255, 255, 255, 0}, {127, 126, 125, 4}, {63, 63, 63, 0}, {31, 31, 31, 0}};
    const uint8_t enabled[4] = {1, 0, 1, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        // The lights start at 20, 44, 68 and 92. Within each one the direction is at +4, the
        // colour at +16 and the enabled byte at +20, so the x of light 1 is at 48.
        const std::size_t at = 20 + 24 * i;
        for (std::size_t k = 0; k < 3; ++k)
            PutF32(b, at + 4 + 4 * k, dirs[i][k]);
        for (std::size_t k = 0; k < 4; ++k)
            b[at + 16 + k] = colours[i][k];
        b[at + 20] = enabled[i];
    }
    PutU32(b, 116, 1);
    PutU32(b, 120, 1);
    PutF32(b, 124, -4.0f);
    PutF32(b, 128, 0.5f);
    PutF32(b, 132, 2.0f);
    PutF32(b, 136, 30.0f);
    b[140] = 10;
    b[141] = 20;
    b[142] = 30;
    PutF32(b, 144, 2.5f);
    PutF32(b, 148, 1.25f);
    // Zero already from the fill, but written out because the sample switches fast render off.
    PutU32(b, 152, 0);
    PutF32(b, 156, 3.0f);
    PutF32(b, 160, 1.5f);
    // Element order is row by row, index 4 * i + j: the identity with 7.0 at index 3 and -0.5 at
    // index 9.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            PutF64(b, 168 + 8 * (4 * i + j), i == j ? 1.0 : (i == 0 && j == 3 ? 7.0 : (i == 2 && j == 1 ? -0.5 : 0.0)));
    return b;
}

TEST(GraphicsAttributesImage, PacksTheLayoutByteForByte)
{
    const std::vector<uint8_t> image = PackGraphicsAttributes(SampleAttributes());
    ASSERT_EQ(image.size(), 296u);
    EXPECT_EQ(image, GoldenImage());
    // The first bytes and the view size, spelled out.
    const std::vector<uint8_t> head(image.begin(), image.begin() + 20);
    // 12.5 is the float 0x41480000, hence 00 00 48 41 at offset 8, followed by quality 2 and
    // projection 1 as whole words.
    EXPECT_EQ(head, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x48, 0x41, 2, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(GraphicsAttributesImage, UnpacksWhatItPacked)
{
    const std::optional<GraphicsAttributes> back = UnpackGraphicsAttributes(GoldenImage());
    ASSERT_TRUE(back.has_value());
    // Packing the result again compares all the stored fields at once, with no field-by-field list
    // to keep up to date.
    EXPECT_EQ(PackGraphicsAttributes(*back), GoldenImage());
    // Alpha is checked by itself, on the one light where it is not zero.
    EXPECT_EQ(back->GetLight(1).GetColor().GetA(), 4);
    EXPECT_FALSE(back->GetFastRender());
}

TEST(GraphicsAttributesImage, RefusesOtherSizesAndNonFiniteNumbersAndClampsQuality)
{
    std::vector<uint8_t> image = GoldenImage();
    // Empty, one byte short, one byte long and exactly double: the size must match, not merely
    // suffice.
    for (const std::size_t size : {0u, 295u, 297u, 592u}) {
        std::vector<uint8_t> other = image;
        other.resize(size);
        EXPECT_FALSE(UnpackGraphicsAttributes(other).has_value()) << size;
    }
    // One offset from each region: view size, the y direction of light 0, stereo angle, font
    // scale, near adjustment, and matrix element 5 at byte 208.
    for (const std::size_t at : {8u, 28u, 124u, 148u, 160u, 168u + 8u * 5u}) {
        std::vector<uint8_t> bad = image;
        // From 168 on the numbers are eight bytes wide, so a float written there would spoil only
        // half of one. The two branches also cover both kinds of non-finite number.
        if (at >= 168)
            PutF64(bad, at, std::numeric_limits<double>::infinity());
        else
            PutF32(bad, at, std::numeric_limits<float>::quiet_NaN());
        EXPECT_FALSE(UnpackGraphicsAttributes(bad).has_value()) << at;
    }
    struct Case {
        int32_t stored;
        int read;
    };
    // Both ends and both sides of the range: -5 rises to 0, 0 and 3 stay, 4 and 1 << 30 fall to 3.
    for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{3, 3}, Case{4, 3}, Case{1 << 30, 3}}) {
        std::vector<uint8_t> q = image;
        // The cast keeps the bit pattern, so -5 is stored as 0xFFFFFFFB and has to be read back as
        // signed to clamp to 0.
        PutU32(q, 12, static_cast<uint32_t>(c.stored));
        EXPECT_EQ(UnpackGraphicsAttributes(q)->GetQuality(), c.read) << c.stored;
    }
}

TEST_F(StoredSettings, EmptySectionLeavesTheInitialValues)
{
    CProfileStore profile(kCompany, kProfile);
    ViewerSettings::LoadFromRegistry(profile);
    EXPECT_EQ(ProcessOptions::GetDefaultSketchStyle(), 3);
    EXPECT_EQ(ProcessOptions::GetDisableAcceleration(), 1);
    // Still 4 and not the record's own 2, which shows that loading starts from the process values.
    EXPECT_EQ(ProcessOptions::GetPickingTolerance(), 4);
    EXPECT_EQ(ProcessOptions::GetRotateMode(), 0);
    EXPECT_EQ(ProcessOptions::GetSelectMode(), 1);
    EXPECT_EQ(ProcessOptions::GetShowUltraWarning(), 1);
}

TEST_F(StoredSettings, TheInputFileLimitIsReadInMebibytesWithOneGibibyteOtherwise)
{
    struct Case {
        int stored;
        uint64_t limit;
    };
    // Zero and negative numbers fall back to 1 GiB. 8192 MiB is 2 to the power 33 bytes, so it
    // passes only if the shift is done in 64 bits.
    for (const Case c : {Case{300, uint64_t{300} << 20}, Case{0, uint64_t{1} << 30}, Case{-1, uint64_t{1} << 30},
                         Case{8192, uint64_t{8} << 30}}) {
        CProfileStore profile(kCompany, kProfile);
        profile.WriteProfileInt("Settings", "Input File Limit MB", c.stored);
        ViewerSettings::LoadFromRegistry(profile);
        EXPECT_EQ(CFile::GetInputLimit(), c.limit) << c.stored;
    }
    // ResetProcessValues does not cover the file limit, so it is put back by hand, or the last
    // case's 8 GiB would stay for later tests.
    CFile::SetInputLimit(CFile::kDefaultInputLimit);
}

TEST_F(StoredSettings, SavedSettingsLoadBack)
{
    // All six differ from what ResetProcessValues sets, so a value that was not saved or not
    // loaded shows up after the reset.
    ProcessOptions::SetDefaultSketchStyle(2);
    ProcessOptions::SetDisableAcceleration(0);
    ProcessOptions::SetPickingTolerance(9);
    ProcessOptions::SetRotateMode(1);
    ProcessOptions::SetSelectMode(0);
    ProcessOptions::SetShowUltraWarning(0);
    ImportOptions import;
    import.SetAddHydrogens(true);
    import.SetConvert2DMoleculesTo3D(false);
    import.SetProteinDisplayStyle(5);
    import.SetDnaRnaDisplayStyle(6);
    import.UpdateOptions();
    DataModelOptions options;
    options.SetGraphicsQuality(3);
    options.SetBackgroundColor(Color(1, 2, 3));
    options.SetLineWidth(4.0);
    options.SetUpdateViews(false);
    options.SetCleanSelectedAtoms(false);
    options.SetFastRenderOnMove(false);
    options.UpdateDefaultOptions();
    {
        // The inner scope destroys the writing store, so the checks below read through a newly
        // opened one.
        CProfileStore profile(kCompany, kProfile);
        ViewerSettings::SaveToRegistry(profile);
    }
    // Wipes the values from memory; what the checks find afterwards must have come from the
    // profile.
    ResetProcessValues();
    CProfileStore profile(kCompany, kProfile);
    std::vector<uint8_t> image;
    ASSERT_TRUE(profile.GetProfileBinary("Settings", "Graphics Attributes", image));
    EXPECT_EQ(image.size(), 296u);
    // The default of -1 tells a stored 0 apart from a missing entry.
    EXPECT_EQ(profile.GetProfileInt("Settings", "Syncronize Views", -1), 0);
    ViewerSettings::LoadFromRegistry(profile);

    EXPECT_EQ(ProcessOptions::GetDefaultSketchStyle(), 2);
    EXPECT_EQ(ProcessOptions::GetDisableAcceleration(), 0);
    EXPECT_EQ(ProcessOptions::GetPickingTolerance(), 9);
    EXPECT_EQ(ProcessOptions::GetRotateMode(), 1);
    EXPECT_EQ(ProcessOptions::GetSelectMode(), 0);
    EXPECT_EQ(ProcessOptions::GetShowUltraWarning(), 0);
    ImportOptions readImport;
    // The fresh object takes over the shared import options, which is where loading has put its
    // result.
    readImport.SetupOptions();
    EXPECT_TRUE(readImport.GetAddHydrogens());
    EXPECT_FALSE(readImport.GetConvert2DMoleculesTo3D());
    EXPECT_EQ(readImport.GetProteinDisplayStyle(), 5);
    EXPECT_EQ(readImport.GetDnaRnaDisplayStyle(), 6);
    DataModelOptions read;
    read.SetupDefaultOptions();
    EXPECT_EQ(read.GetGraphicsQuality(), 3);
    EXPECT_EQ(read.GetBackgroundColor().GetRGB(), Color(1, 2, 3).GetRGB());
    EXPECT_DOUBLE_EQ(read.GetLineWidth(), 4.0);
    EXPECT_FALSE(read.GetUpdateViews());
    EXPECT_FALSE(read.GetCleanSelectedAtoms());
    EXPECT_FALSE(read.GetFastRenderOnMove());

    // Saving again writes the same.
    ViewerSettings::SaveToRegistry(profile);
    std::vector<uint8_t> again;
    profile.GetProfileBinary("Settings", "Graphics Attributes", again);
    // Guards against drift: a field that changed on its way through loading would give other bytes
    // on the second save.
    EXPECT_EQ(again, image);
}

TEST_F(StoredSettings, TheStoredImageAlwaysHoldsTheViewDefaults)
{
    // Pushes unusual view settings into the process-wide defaults, so that saving has something to
    // replace.
    DataModelOptions options;
    options.SetLightEnabled(2, true);
    options.SetLightingDirection(1, Point3d(1, 0, 0));
    options.SetViewSize(3.0);
    options.SetUseStereo(true);
    options.SetZFarAdj(5.0f);
    options.UpdateDefaultOptions();
    CProfileStore profile(kCompany, kProfile);
    ViewerSettings::SaveToRegistry(profile);
    std::vector<uint8_t> image;
    ASSERT_TRUE(profile.GetProfileBinary("Settings", "Graphics Attributes", image));
    const GraphicsAttributes stored = *UnpackGraphicsAttributes(image);
    DataModelOptions defaults;
    GraphicsAttributes expected;
    // The expected lights come from freshly constructed options rather than from numbers repeated
    // here.
    defaults.GetGraphicsAttributes(expected);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stored.GetLight(i).GetEnabled(), expected.GetLight(i).GetEnabled()) << i;
        EXPECT_EQ(stored.GetLight(i).GetColor().GetRGB(), expected.GetLight(i).GetColor().GetRGB()) << i;
    }
    // The view size was set to 3 above; 18 is the view default that saving puts in its place.
    EXPECT_EQ(stored.GetViewSize(), 18.0);
    EXPECT_FALSE(stored.GetStereo());
    EXPECT_EQ(stored.GetZFarAdj(), 0.0f);
}

TEST_F(StoredSettings, SyncronizeViewsIsStoredButNeverReadBack)
{
    CProfileStore profile(kCompany, kProfile);
    profile.WriteProfileInt("Settings", "Syncronize Views", 1);
    ViewerSettings::LoadFromRegistry(profile);
    DataModelOptions read;
    read.SetupDefaultOptions();
    // The reset left the option false, and loading puts that earlier value back over the stored 1.
    EXPECT_FALSE(read.GetSyncronizeViews());
}

TEST_F(StoredSettings, GraphicsAttributesOfTheWrongSizeOrWithNonFiniteNumbersAreIgnored)
{
    std::vector<uint8_t> image = PackGraphicsAttributes(SampleAttributes());
    std::vector<uint8_t> nan = image;
    // Offset 144 is the line width. This image keeps the right size, so only the check for finite
    // numbers can refuse it.
    PutF32(nan, 144, std::numeric_limits<float>::quiet_NaN());
    std::vector<uint8_t> shorter(image.begin(), image.end() - 1);
    std::vector<uint8_t> longer = image;
    longer.push_back(0);
    // The three sizes are 295, 297 and 296, so the size printed with a failure tells which image
    // it was.
    for (const std::vector<uint8_t>& value : {shorter, longer, nan}) {
        // Reset for each image, so that one taken by mistake cannot colour the next round.
        ResetProcessValues();
        CProfileStore profile(kCompany, kProfile);
        profile.WriteProfileBinary("Settings", "Graphics Attributes", value);
        ViewerSettings::LoadFromRegistry(profile);
        DataModelOptions read;
        read.SetupDefaultOptions();
        // Quality and line width differ between the sample and the defaults, so a partly used
        // image would show here.
        EXPECT_EQ(read.GetGraphicsQuality(), DataModelOptions().GetGraphicsQuality()) << value.size();
        EXPECT_DOUBLE_EQ(read.GetLineWidth(), DataModelOptions().GetLineWidth()) << value.size();
    }
    // The full image sets the drawing settings of the default options.
    ResetProcessValues();
    CProfileStore profile(kCompany, kProfile);
    profile.WriteProfileBinary("Settings", "Graphics Attributes", image);
    ViewerSettings::LoadFromRegistry(profile);
    DataModelOptions read;
    read.SetupDefaultOptions();
    EXPECT_EQ(read.GetGraphicsQuality(), 2);
    EXPECT_EQ(read.GetProjectionMode(), 1);
    EXPECT_TRUE(read.GetDepthCue());
    EXPECT_DOUBLE_EQ(read.GetStereoAngle(), -4.0);
    EXPECT_DOUBLE_EQ(read.GetPerspectiveAngle(), 30.0);
    EXPECT_DOUBLE_EQ(read.GetLineWidth(), 2.5);
    EXPECT_DOUBLE_EQ(read.GetFontScale(), 1.25);
    EXPECT_FALSE(read.GetFastRenderOnMove());
    EXPECT_EQ(read.GetBackgroundColor().GetRGB(), Color(10, 20, 30).GetRGB());
    // The view defaults come back: stereo off, view size 18, identity matrix.
    EXPECT_FALSE(read.GetUseStereo());
    EXPECT_DOUBLE_EQ(read.GetViewSize(), 18.0);
    // The sample's matrix holds 7.0 at (0,3), so 0 here means that the stored matrix did not reach
    // the new defaults.
    EXPECT_EQ(read.GetModelMatrix().Get(0, 3), 0.0);
}

TEST_F(StoredSettings, OutOfRangeValuesAreBroughtIntoRange)
{
    struct Case {
        int tolerance, toleranceRead, rotate, rotateRead;
    };
    // The tolerance is limited to 1 through 20, so 0 and -7 give 1 and 21 gives 20, with both
    // limits kept as they are. For the rotate mode 2, -1 and 99 all give 0, not the nearest valid
    // number.
    for (const Case c : {Case{0, 1, 2, 0}, Case{-7, 1, -1, 0}, Case{21, 20, 1, 1}, Case{20, 20, 0, 0}, Case{1, 1, 99, 0}}) {
        CProfileStore profile(kCompany, kProfile);
        profile.WriteProfileInt("Settings", "Picking Tolerance", c.tolerance);
        profile.WriteProfileInt("Settings", "Rotate Mode", c.rotate);
        ViewerSettings::LoadFromRegistry(profile);
        EXPECT_EQ(ProcessOptions::GetPickingTolerance(), c.toleranceRead) << c.tolerance;
        EXPECT_EQ(ProcessOptions::GetRotateMode(), c.rotateRead) << c.rotate;
    }
    // A value that is no number keeps the current one.
    QSettings(kCompany, kProfile).setValue("Settings/Select Mode", "lasso");
    CProfileStore profile(kCompany, kProfile);
    ViewerSettings::LoadFromRegistry(profile);
    // The text does not convert to a number, so GetProfileInt returns the default it was given,
    // which is the current mode.
    EXPECT_EQ(ProcessOptions::GetSelectMode(), 1);
}

TEST_F(StoredSettings, RestoreDefaultsKeepsTheDocumentView)
{
    ChemDoc doc;
    doc.SetFontScale(2.0);
    doc.SetViewSize(7.0);
    Matrix4x4 m(Matrix4x4::IdentityMatrix);
    m.Set(1, 3, 4.0);
    doc.SetMatrix(m);
    DataModelOptions docOptions;
    doc.GetOptions(docOptions);
    // The matrix is set in the document's options too, since RestoreDefaults takes it from the
    // options in the record.
    docOptions.SetModelMatrix(m);
    doc.SetOptions(docOptions);
    ProcessOptions::SetPickingTolerance(11);
    ProcessOptions::SetShowUltraWarning(0);

    ViewerSettings record;
    record.Capture(doc);
    EXPECT_EQ(record.m_pickingTolerance, 11);
    // Two edits that RestoreDefaults must undo, next to the three view values that it must keep.
    record.m_sketchStyle = 9;
    record.m_dataModelOptions.SetLineWidth(7.0);
    record.RestoreDefaults();
    // The constructed record's 2 replaces the captured 11; the process's starting value of 4 plays
    // no part.
    EXPECT_EQ(record.m_pickingTolerance, 2);
    EXPECT_EQ(record.m_sketchStyle, 3);
    EXPECT_EQ(record.m_showUltraWarning, 1);
    EXPECT_DOUBLE_EQ(record.m_dataModelOptions.GetFontScale(), 2.0);
    EXPECT_DOUBLE_EQ(record.m_dataModelOptions.GetViewSize(), 7.0);
    EXPECT_EQ(record.m_dataModelOptions.GetModelMatrix().Get(1, 3), 4.0);
    // The f matters: the float 1.6 widened to double differs from the double 1.6 by more than this
    // comparison allows.
    EXPECT_DOUBLE_EQ(record.m_dataModelOptions.GetLineWidth(), 1.6f);

    // Apply sets the document's options unchanged; ApplyDefaults puts the view defaults back.
    record.m_dataModelOptions.SetUseStereo(true);
    record.Apply(doc);
    EXPECT_TRUE(doc.GetStereo());
    // Apply also carries the restored record into the process-wide values, replacing the 11 set
    // above.
    EXPECT_EQ(ProcessOptions::GetPickingTolerance(), 2);
    record.ApplyDefaults();
    DataModelOptions defaults;
    defaults.SetupDefaultOptions();
    // The record still has stereo on and view size 7; only the copy made in ApplyDefaults was
    // reset.
    EXPECT_FALSE(defaults.GetUseStereo());
    EXPECT_DOUBLE_EQ(defaults.GetViewSize(), 18.0);
}

} // namespace
