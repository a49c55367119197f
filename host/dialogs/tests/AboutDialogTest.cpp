// The About box opens the mail link through the desktop's URL handling, and only for a plain
// left click strictly inside the address.
#include "host/dialogs/AboutDialog.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QUrl>

namespace AboutDialogTest {

// Receives the URLs that QDesktopServices would hand to the mail program.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The URLs in order of arrival; an empty list means that the click opened nothing.
    QList<QUrl> urls;

public slots:
    // Has to stay a slot with this name, because QDesktopServices finds it through the string
    // "Open".
    void Open(const QUrl& url) { urls << url; }
};

// Each refused case differs from the accepted one in a single property: the place, the button or
// the modifier.
struct ClickCase {
    const char* name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    bool atBorder;
    bool opens;
};

class AboutClicks : public testing::TestWithParam<ClickCase> {};

TEST_P(AboutClicks, OnlyAPlainLeftClickInsideTheAddressOpensTheMailLink)
{
    const ClickCase& c = GetParam();
    UrlCatcher catcher;
    // Registered before the click, so that no real mail program is started.
    QDesktopServices::setUrlHandler("mailto", &catcher, "Open");
    Lodrix::AboutDialog dialog(nullptr, Lodrix::Language::English);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QLabel* address = dialog.AddressLabel();
    // x = 0 still lies on the label, at its left edge, so this click reaches the label and must be
    // refused there.
    const QPoint where = c.atBorder ? QPoint(0, address->height() / 2) : address->rect().center();
    QTest::mouseClick(address, c.button, c.modifiers, where);
    // Removed while catcher still exists, and before the checks.
    QDesktopServices::unsetUrlHandler("mailto");
    // Comparing the whole list also catches a link opened twice.
    if (c.opens)
        EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl("mailto:lodrix@example.org")});
    else
        EXPECT_TRUE(catcher.urls.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Address, AboutClicks,
                         testing::Values(ClickCase{"PlainLeftInside", Qt::LeftButton, Qt::NoModifier, false, true},
                                         ClickCase{"LeftOnTheBorder", Qt::LeftButton, Qt::NoModifier, true, false},
                                         ClickCase{"RightInside", Qt::RightButton, Qt::NoModifier, false, false},
                                         ClickCase{"ShiftLeftInside", Qt::LeftButton, Qt::ShiftModifier, false, false}),
                         [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

}  // namespace AboutDialogTest

#include "AboutDialogTest.moc"
