// The save-image dialog's unit arithmetic.
#include "control/transfer/SaveImageSizes.h"

#include "platform/NumberText.h"

#include <cmath>
#include <limits>

namespace {

// The static lives once per process, so each SaveImageSizes shares the remembered unit. The
// reference lets SetUnits and SetLastUnits assign through it; before the first assignment it is
// Pixels.
ImageUnits& LastUnits()
{
    static ImageUnits units = ImageUnits::Pixels;
    return units;
}

bool IsLength(ImageUnits units)
{
    return units == ImageUnits::Centimetres || units == ImageUnits::Inches;
}

// Halves to even, as the dialog rounds.
double RoundHalfEven(double value)
{
    return std::nearbyint(value);
}

int64_t TruncatePixels(double pixels)
{
    // NaN, infinities, zero and negatives all become 0 here, because casting a NaN or an
    // out-of-range double to int64_t is undefined.
    if (!std::isfinite(pixels) || pixels <= 0.0)
        return 0;
    // As a double the int64_t maximum rounds up to 2^63, so >= catches every value that the cast
    // below could not hold.
    if (pixels >= static_cast<double>(std::numeric_limits<int64_t>::max()))
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(pixels);
}

} // namespace

SaveImageSizes::SaveImageSizes(double widthPixels, double heightPixels, double pixelsPerInchX, double pixelsPerInchY)
    : m_initialWidth(widthPixels),
      m_initialHeight(heightPixels),
      m_aspectRatio(widthPixels != 0.0 ? heightPixels / widthPixels : 1.0),
      m_pixelsPerInchX(pixelsPerInchX),
      m_pixelsPerInchY(pixelsPerInchY),
      m_width(widthPixels),
      m_height(heightPixels)
{
    // m_width and m_height hold pixels here and m_units is still Pixels from its initializer, so
    // this call converts the opening size to the remembered units: 192 pixels at 96 per inch open
    // as 2 inches.
    SetUnits(LastUnits());
}

double SaveImageSizes::ToPixels(double value, bool horizontal, ImageUnits units) const
{
    const double perInch = horizontal ? m_pixelsPerInchX : m_pixelsPerInchY;
    switch (units) {
    case ImageUnits::Centimetres: return value * perInch * kInchesPerCentimetre;
    case ImageUnits::Inches: return value * perInch;
    case ImageUnits::Percent: return (horizontal ? m_initialWidth : m_initialHeight) * value * 0.01;
    case ImageUnits::Pixels: return value;
    }
    return value;
}

double SaveImageSizes::FromPixels(double pixels, bool horizontal, ImageUnits units) const
{
    const double perInch = horizontal ? m_pixelsPerInchX : m_pixelsPerInchY;
    const double initial = horizontal ? m_initialWidth : m_initialHeight;
    switch (units) {
    case ImageUnits::Centimetres: return pixels / (perInch * kInchesPerCentimetre);
    case ImageUnits::Inches: return pixels / perInch;
    // Guards the division: a side that started at 0 pixels shows 0 percent.
    case ImageUnits::Percent: return initial != 0.0 ? RoundHalfEven(pixels * 100.0 / initial) : 0.0;
    case ImageUnits::Pixels: return RoundHalfEven(pixels);
    }
    return pixels;
}

std::string SaveImageSizes::FormatValue(double value) const
{
    return FormatText("%.*f", GetDecimals(), value);
}

int SaveImageSizes::GetDecimals() const
{
    return IsLength(m_units) ? 2 : 0;
}

// Goes through the edit's text and back, so the stored number equals the displayed one: 400 / 96 =
// 4.1666... becomes 4.17. The decimals depend on m_units, which must already be the unit of the
// value.
double SaveImageSizes::Shown(double value) const
{
    double shown = value;
    ParseWholeDouble(FormatValue(value), shown);
    return shown;
}

void SaveImageSizes::SetUnits(ImageUnits units)
{
    // Both pixel sizes are taken while m_units still names the old unit, and m_units changes
    // before Shown reads it. The conversion starts from the rounded values: 4.17 inches at 96 per
    // inch are 400.32 pixels, then 10.59 cm.
    const double widthPixels = ToPixels(m_width, true, m_units);
    const double heightPixels = ToPixels(m_height, false, m_units);
    m_units = units;
    m_width = Shown(FromPixels(widthPixels, true, units));
    m_height = Shown(FromPixels(heightPixels, false, units));
    LastUnits() = units;
}

void SaveImageSizes::FollowWidth()
{
    // The width follows an edited height.
    double width = m_units == ImageUnits::Percent ? m_height : m_height / m_aspectRatio;
    if (m_units == ImageUnits::Pixels)
        width = RoundHalfEven(width);
    m_width = Shown(width);
}

void SaveImageSizes::FollowHeight()
{
    // Percentages refer to each side's own initial size, so equal percentages keep the shape.
    // Otherwise the ratio is height over width: 400 by 300 gives 0.75, and a width of 200 gives a
    // height of 150.
    double height = m_units == ImageUnits::Percent ? m_width : m_aspectRatio * m_width;
    if (m_units == ImageUnits::Pixels)
        height = RoundHalfEven(height);
    m_height = Shown(height);
}

void SaveImageSizes::EditWidth(double width)
{
    // The typed value is kept as given, even out of range; only the side that follows is rounded
    // by Shown. The flag below tells SetKeepAspect which side to start from.
    m_width = width;
    m_heightEditedLast = false;
    if (m_keepAspect)
        FollowHeight();
}

void SaveImageSizes::EditHeight(double height)
{
    m_height = height;
    m_heightEditedLast = true;
    if (m_keepAspect)
        FollowWidth();
}

void SaveImageSizes::SetKeepAspect(bool on)
{
    m_keepAspect = on;
    if (!on)
        return;
    if (m_heightEditedLast)
        FollowWidth();
    else
        FollowHeight();
}

double SaveImageSizes::GetMinimum() const
{
    return IsLength(m_units) ? 0.01 : 1.0;
}

double SaveImageSizes::GetMaximum() const
{
    return IsLength(m_units) ? 1000.0 : 10000.0;
}

bool SaveImageSizes::IsInRange(double value) const
{
    // A NaN fails both comparisons and so counts as out of range.
    return value >= GetMinimum() && value <= GetMaximum();
}

bool SaveImageSizes::IsValid() const
{
    return IsInRange(m_width) && IsInRange(m_height);
}

int64_t SaveImageSizes::GetWidthPixels() const
{
    return TruncatePixels(ToPixels(m_width, true, m_units));
}

int64_t SaveImageSizes::GetHeightPixels() const
{
    return TruncatePixels(ToPixels(m_height, false, m_units));
}

ImageUnits SaveImageSizes::GetLastUnits()
{
    return LastUnits();
}

void SaveImageSizes::SetLastUnits(ImageUnits units)
{
    LastUnits() = units;
}
