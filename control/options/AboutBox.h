// The About box: the product title with its version and the build date and time, and the
// hidden gesture (left button held, Control and Shift down, a right click in a small square)
// that opens the credits. AboutGesture is the gesture without widgets.
#pragma once

#include "control/dialogs/WindowBases.h"
#include "platform/WinGeometry.h"

#include <functional>
#include <string>

class QLabel;

// The build stamp the About box shows.
inline constexpr const char* kBuildDate = "Jun 20 2002";
inline constexpr const char* kBuildTime = "12:08:11";
// The build date, three blanks and the build time.
std::string AboutDateText();

class AboutGesture {
public:
    // Where the right click opens the credits (right and bottom edges excluded).
    static constexpr CRect kHotRect{44, 44, 71, 73};

    // A press of the left button in the client area, not on a child control.
    void LeftButtonDown() { m_leftHeld = true; }
    void LeftButtonUp() { m_leftHeld = false; }
    bool IsLeftHeld() const { return m_leftHeld; }
    // Whether a right press at the point opens the credits.
    bool RightButtonDown(const CPoint& point, bool control, bool shift) const
    {
        return m_leftHeld && control && shift && kHotRect.PtInRect(point);
    }

private:
    bool m_leftHeld = false;
};

// Template 308: the people who made the product; a left click anywhere closes it.
class CCreditsDialog : public CDialog {
public:
    static constexpr unsigned kTemplateId = 308;
    explicit CCreditsDialog(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// Template 1: product picture 309, version 305, date 306, the empty static 307, the notices.
class CAboutDlg : public CDialog {
public:
    static constexpr unsigned kTemplateId = 1;

    explicit CAboutDlg(QWidget* parent = nullptr);

    std::string m_versionText;
    std::string m_dateText;
    std::string m_spareText;

    // Shows the member texts.
    bool OnInitDialog() override;
    const AboutGesture& GetGesture() const { return m_gesture; }
    // Opens the credits; tests replace it to see that the gesture asked.
    void SetCreditsOpener(std::function<void()> opener) { m_openCredits = std::move(opener); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AboutGesture m_gesture;
    QLabel* m_version = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_spare = nullptr;
    std::function<void()> m_openCredits;
};

// AboutBox: the About box with the version and build texts, run modally.
void ShowAboutBox();
