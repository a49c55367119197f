// SaveImageSizes: the arithmetic of the save-image dialog. It holds the picture's width and
// height in the units shown (0 centimetres, 1 inches, 2 percent of the control's size, 3
// pixels), converts between units, keeps the aspect ratio while one side is edited, checks the
// ranges that OK accepts, and gives the chosen size in whole pixels (truncated, in 64 bits).
// Values are what the dialog's edits show: 2 decimals for centimetres and inches, whole
// numbers rounded half to even for percent and pixels. The units chosen last are remembered
// for the process; a new dialog opens in them.
#pragma once

#include <cstdint>
#include <string>

enum class ImageUnits : int { Centimetres = 0, Inches = 1, Percent = 2, Pixels = 3 };

class SaveImageSizes {
public:
    static constexpr double kInchesPerCentimetre = 0.39370078740157477;

    // The control's size in pixels and the screen's logical pixels per inch; opens in the
    // units chosen last.
    SaveImageSizes(double widthPixels, double heightPixels, double pixelsPerInchX, double pixelsPerInchY);

    ImageUnits GetUnits() const { return m_units; }
    // Converts both values to the units and remembers them for the process.
    void SetUnits(ImageUnits units);
    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }
    // The edit's text of a value in the current units.
    std::string FormatValue(double value) const;
    // Decimals the edits show in the current units: 2 for lengths, 0 otherwise.
    int GetDecimals() const;

    bool GetKeepAspect() const { return m_keepAspect; }
    // Turning it on recomputes the side not edited last from the one edited last.
    void SetKeepAspect(bool on);
    // An edit of one side; with keep-aspect on the other side follows.
    void EditWidth(double width);
    void EditHeight(double height);

    // Whether both values lie in the range of the units (0.01 to 1000 for centimetres and
    // inches, 1 to 10000 for percent and pixels).
    bool IsValid() const;
    // The range OK accepts in the current units.
    double GetMinimum() const;
    double GetMaximum() const;
    bool IsInRange(double value) const;
    int64_t GetWidthPixels() const;
    int64_t GetHeightPixels() const;

    static ImageUnits GetLastUnits();
    static void SetLastUnits(ImageUnits units);

private:
    double ToPixels(double value, bool horizontal, ImageUnits units) const;
    double FromPixels(double pixels, bool horizontal, ImageUnits units) const;
    // The value as the edit shows it.
    double Shown(double value) const;
    void FollowWidth();
    void FollowHeight();

    double m_initialWidth;
    double m_initialHeight;
    double m_aspectRatio;
    double m_pixelsPerInchX;
    double m_pixelsPerInchY;
    ImageUnits m_units = ImageUnits::Pixels;
    double m_width;
    double m_height;
    bool m_keepAspect = true;
    bool m_heightEditedLast = false;
};
