// The save-image dialog's arithmetic: unit conversions with the centimetre factor and
// half-to-even rounding, percent of the control's size, keeping the aspect ratio, the ranges
// OK accepts, pixels in 64 bits, the remembered units, and when the memory question is asked.
#include "control/transfer/SaveImageSizes.h"
#include "control/transfer/SaveToFile.h"

#include <gtest/gtest.h>

namespace {

struct LastUnitsGuard {
    LastUnitsGuard() { SaveImageSizes::SetLastUnits(ImageUnits::Pixels); }
    ~LastUnitsGuard() { SaveImageSizes::SetLastUnits(ImageUnits::Pixels); }
};

TEST(SaveImageSizes, ConvertsBetweenUnits)
{
    LastUnitsGuard guard;
    SaveImageSizes sizes(400, 300, 96, 96);
    EXPECT_EQ(sizes.GetUnits(), ImageUnits::Pixels);
    EXPECT_EQ(sizes.GetWidth(), 400);

    sizes.SetUnits(ImageUnits::Inches);
    EXPECT_DOUBLE_EQ(sizes.GetWidth(), 4.17); // 400 / 96 shown with 2 decimals
    EXPECT_DOUBLE_EQ(sizes.GetHeight(), 3.12); // 3.125 exactly: printf rounds the half to even
    EXPECT_EQ(sizes.FormatValue(sizes.GetWidth()), "4.17");

    sizes.SetUnits(ImageUnits::Centimetres);
    // 4.17 in = 400.32 px; 400.32 / (96 × 0.39370078740157477) = 10.5918 cm.
    EXPECT_DOUBLE_EQ(sizes.GetWidth(), 10.59);
    EXPECT_EQ(sizes.GetLastUnits(), ImageUnits::Centimetres);

    sizes.SetUnits(ImageUnits::Pixels);
    EXPECT_EQ(sizes.GetWidth(), 400); // 10.59 cm = 400.23 px
    EXPECT_EQ(sizes.FormatValue(sizes.GetWidth()), "400");
}

TEST(SaveImageSizes, PercentOfTheControlAndBackReturnsTheInitialPixels)
{
    LastUnitsGuard guard;
    SaveImageSizes sizes(333, 201, 96, 96);
    sizes.SetUnits(ImageUnits::Percent);
    EXPECT_EQ(sizes.GetWidth(), 100);
    EXPECT_EQ(sizes.GetHeight(), 100);
    sizes.SetUnits(ImageUnits::Pixels);
    EXPECT_EQ(sizes.GetWidth(), 333);
    EXPECT_EQ(sizes.GetHeight(), 201);
    EXPECT_EQ(sizes.GetWidthPixels(), 333);
}

TEST(SaveImageSizes, RoundsHalvesToEven)
{
    LastUnitsGuard guard;
    // 50 % of 5 pixels is 2.5, of 7 is 3.5.
    SaveImageSizes sizes(5, 7, 96, 96);
    sizes.SetUnits(ImageUnits::Percent);
    sizes.EditWidth(50);
    sizes.SetKeepAspect(false);
    sizes.EditHeight(50);
    sizes.SetUnits(ImageUnits::Pixels);
    EXPECT_EQ(sizes.GetWidth(), 2);
    EXPECT_EQ(sizes.GetHeight(), 4);
}

TEST(SaveImageSizes, KeepsTheAspectRatioWhileEditing)
{
    LastUnitsGuard guard;
    SaveImageSizes sizes(400, 300, 96, 96);
    sizes.EditWidth(200);
    EXPECT_EQ(sizes.GetHeight(), 150);
    sizes.EditHeight(31);
    EXPECT_EQ(sizes.GetWidth(), 41); // 41.33 rounded

    // Unchecked, the width changes alone; checked again, the height follows the width.
    sizes.SetKeepAspect(false);
    sizes.EditWidth(100);
    EXPECT_EQ(sizes.GetHeight(), 31);
    sizes.SetKeepAspect(true);
    EXPECT_EQ(sizes.GetHeight(), 75);

    sizes.SetUnits(ImageUnits::Percent);
    sizes.EditHeight(40);
    EXPECT_EQ(sizes.GetWidth(), 40);
}

TEST(SaveImageSizes, RangesAndPixelsIn64Bits)
{
    LastUnitsGuard guard;
    struct Case {
        ImageUnits units;
        double width;
        bool valid;
    };
    const Case cases[] = {
        {ImageUnits::Inches, 0.01, true},       {ImageUnits::Inches, 1000.0, true},
        {ImageUnits::Inches, 1000.01, false},   {ImageUnits::Centimetres, 0.0, false},
        {ImageUnits::Pixels, 1, true},          {ImageUnits::Pixels, 10000, true},
        {ImageUnits::Pixels, 10001, false},     {ImageUnits::Percent, 0, false},
    };
    for (const Case& c : cases) {
        SaveImageSizes sizes(100, 100, 96, 96);
        sizes.SetUnits(c.units);
        sizes.SetKeepAspect(true);
        sizes.EditWidth(c.width);
        EXPECT_EQ(sizes.IsValid(), c.valid) << static_cast<int>(c.units) << " " << c.width;
    }
    // 1000 inches at 96 dpi is 96000 pixels a side: 9.2e9 pixels, beyond 32 bits.
    SaveImageSizes huge(100, 100, 96, 96);
    huge.SetUnits(ImageUnits::Inches);
    huge.EditWidth(1000.0);
    EXPECT_EQ(huge.GetWidthPixels(), 96000);
    EXPECT_EQ(huge.GetWidthPixels() * huge.GetHeightPixels(), int64_t{96000} * 96000);
}

TEST(SaveImageSizes, NewDialogOpensInTheUnitsChosenLast)
{
    LastUnitsGuard guard;
    SaveImageSizes first(400, 300, 96, 96);
    first.SetUnits(ImageUnits::Inches);
    const SaveImageSizes second(192, 96, 96, 96);
    EXPECT_EQ(second.GetUnits(), ImageUnits::Inches);
    EXPECT_DOUBLE_EQ(second.GetWidth(), 2.0);
    EXPECT_DOUBLE_EQ(second.GetHeight(), 1.0);
}

TEST(SaveImageSizes, MemoryQuestionOnlyAboveThreeTenthsOfTheFreeMemory)
{
    EXPECT_FALSE(PictureNeedsMemoryQuestion(100, 1e9));
    EXPECT_FALSE(PictureNeedsMemoryQuestion(300, 1000.0)); // exactly 0.3: not asked
    EXPECT_TRUE(PictureNeedsMemoryQuestion(301, 1000.0));
    EXPECT_TRUE(PictureNeedsMemoryQuestion(int64_t{96000} * 96000, 16e9));
}

} // namespace
