// The save-image dialog: it opens in the units chosen last, a typed side is followed by the
// other at the next idle moment, OK gives truncated pixels and refuses values out of range,
// and the plain site's picture size comes from it, so Cancel fails SaveToFile.
#include "control/core/VeskControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/dialogs/NumericEdit.h"
#include "control/transfer/SaveImageDialog.h"
#include "control/transfer/SaveToFile.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>

#include <functional>

using namespace controltest;

namespace {

struct ImageDialogFixture : ::testing::Test {
    ImageDialogFixture() { TestApplication(); }
    // The remembered units are shared by the whole process, so they go back to Pixels after each
    // test; otherwise the next dialog would open in the units this test left.
    ~ImageDialogFixture() override { SaveImageSizes::SetLastUnits(ImageUnits::Pixels); }
};

std::string Text(const CNumericEdit* edit)
{
    return edit->text().toStdString();
}

// Replaces the edit's text key by key, as a user does.
void Type(CNumericEdit* edit, const std::string& text)
{
    // With everything selected, the first key replaces the old text and the later ones append to
    // it.
    edit->selectAll();
    for (const char c : text) {
        // Works only for digits and the point: the key code is counted from Key_0, so '5' gives
        // Key_0 + 5, which is Key_5.
        QKeyEvent press(QEvent::KeyPress, c == '.' ? Qt::Key_Period : Qt::Key_0 + (c - '0'), Qt::NoModifier,
                        QString(QChar::fromLatin1(c)));
        // sendEvent delivers the key before it returns, without running the event loop. The tests
        // rely on this to look at the dialog before its next idle moment.
        QApplication::sendEvent(edit, &press);
    }
}

TEST_F(ImageDialogFixture, OpensInTheLastUnitsWithConvertedSizes)
{
    struct Case {
        ImageUnits units;
        int index;
    };
    for (const Case c : {Case{ImageUnits::Inches, 1}, Case{ImageUnits::Percent, 2}, Case{ImageUnits::Pixels, 3}}) {
        SaveImageSizes::SetLastUnits(c.units);
        SaveImageDialog dialog(192, 96);
        EXPECT_EQ(dialog.GetUnitsBox()->currentIndex(), c.index);
        EXPECT_TRUE(dialog.GetKeepAspectBox()->isChecked());
        // The expected inches use the dialog's own resolution, so the test holds on other screens
        // too. At 96 per inch, 192 by 96 pixels show as 2.00 and 1.00.
        const double dpiX = dialog.logicalDpiX();
        const double dpiY = dialog.logicalDpiY();
        const std::pair<std::string, std::string> shown =
            c.units == ImageUnits::Inches    ? std::pair{FormatText("%.2f", 192 / dpiX), FormatText("%.2f", 96 / dpiY)}
            : c.units == ImageUnits::Percent ? std::pair{std::string("100"), std::string("100")}
                                             : std::pair{std::string("192"), std::string("96")};
        EXPECT_EQ(Text(dialog.GetWidthEdit()), shown.first) << c.index;
        EXPECT_EQ(Text(dialog.GetHeightEdit()), shown.second) << c.index;
    }

    // Choosing units in the combo box converts and is remembered for the next dialog.
    SaveImageDialog dialog(192, 96);
    // The box's index equals the ImageUnits value: 2 is percent and 3 is pixels.
    dialog.GetUnitsBox()->setCurrentIndex(2);
    EXPECT_EQ(Text(dialog.GetWidthEdit()), "100");
    EXPECT_EQ(SaveImageSizes::GetLastUnits(), ImageUnits::Percent);
    dialog.GetUnitsBox()->setCurrentIndex(3);
    EXPECT_EQ(Text(dialog.GetWidthEdit()), "192");
    EXPECT_EQ(Text(dialog.GetHeightEdit()), "96");

    SaveImageSizes::SetLastUnits(ImageUnits::Centimetres);
    SaveImageDialog shown(400, 300);
    QDir().mkpath("control_pictures");
    // Writes a picture of the dialog to look at, below the working directory; nothing is asserted
    // about it.
    shown.grab().save("control_pictures/save_image_dialog.png");
}

TEST_F(ImageDialogFixture, TypedHeightMovesTheWidthAtTheNextIdleMoment)
{
    struct Case {
        ImageUnits units;
        const char* typed;
        const char* widthBefore;
        const char* widthAfter;
    };
    // The control is 200 by 100, a ratio of 0.5, so a height of 50 pixels gives 50 / 0.5 = 100. In
    // percent both sides take the same number, 50.
    const Case cases[] = {{ImageUnits::Pixels, "50", "200", "100"}, {ImageUnits::Percent, "50", "100", "50"}};
    for (const Case& c : cases) {
        SaveImageSizes::SetLastUnits(c.units);
        SaveImageDialog dialog(200, 100);
        Type(dialog.GetHeightEdit(), c.typed);
        EXPECT_EQ(Text(dialog.GetHeightEdit()), c.typed);
        // Still the old width: the follow-up waits for processEvents below.
        EXPECT_EQ(Text(dialog.GetWidthEdit()), c.widthBefore) << c.typed;
        QCoreApplication::processEvents();
        EXPECT_EQ(Text(dialog.GetWidthEdit()), c.widthAfter) << c.typed;
        EXPECT_EQ(Text(dialog.GetHeightEdit()), c.typed);
    }

    // Keep-aspect off: the width stays; turned on again, the width follows the height.
    SaveImageSizes::SetLastUnits(ImageUnits::Pixels);
    SaveImageDialog dialog(200, 100);
    dialog.GetKeepAspectBox()->setChecked(false);
    Type(dialog.GetHeightEdit(), "30");
    QCoreApplication::processEvents();
    EXPECT_EQ(Text(dialog.GetWidthEdit()), "200");
    dialog.GetKeepAspectBox()->setChecked(true);
    // No processEvents is needed here: checking the box recomputes the width at once, 30 / 0.5 =
    // 60, because the height was edited last.
    EXPECT_EQ(Text(dialog.GetWidthEdit()), "60");
}

TEST_F(ImageDialogFixture, OkGivesTruncatedPixelsAndRefusesValuesOutOfRange)
{
    SaveImageSizes::SetLastUnits(ImageUnits::Centimetres);
    SaveImageDialog dialog(96, 72);
    std::vector<std::string> messages;
    dialog.SetMessageSink([&](const std::string& text) { messages.push_back(text); });
    // Lets each side be typed by itself; otherwise the 1.5 typed later would move the width away
    // from 2.
    dialog.GetKeepAspectBox()->setChecked(false);

    Type(dialog.GetWidthEdit(), "0");
    dialog.accept();
    // A refused OK leaves the result at Rejected, its initial value, and the dialog can be used
    // again below.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(messages, std::vector<std::string>{"Enter a number between 0.01 and 1000."});

    // 2 cm and 1.5 cm at the screen's pixels per centimetre, cut toward zero.
    Type(dialog.GetWidthEdit(), "2");
    Type(dialog.GetHeightEdit(), "1.5");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const double perCentimetreX = dialog.logicalDpiX() * SaveImageSizes::kInchesPerCentimetre;
    const double perCentimetreY = dialog.logicalDpiY() * SaveImageSizes::kInchesPerCentimetre;
    EXPECT_EQ(dialog.GetWidthPixels(), static_cast<int64_t>(2 * perCentimetreX));
    EXPECT_EQ(dialog.GetHeightPixels(), static_cast<int64_t>(1.5 * perCentimetreY));
    // The fixed numbers hold only at 96 per inch: 2 * 96 * 0.3937 = 75.59 is cut to 75, where
    // rounding would give 76.
    if (dialog.logicalDpiX() == 96 && dialog.logicalDpiY() == 96) {
        EXPECT_EQ(dialog.GetWidthPixels(), 75); // 75.59
        EXPECT_EQ(dialog.GetHeightPixels(), 56); // 56.69
    }
    // Still only the message of the refused attempt; the accepted one added none.
    EXPECT_EQ(messages.size(), 1u);
}

// A site that leaves the picture size to the plain container: the dialog.
struct DialogSite : RecordingSite {
    bool ChooseImageSize(int32_t& width, int32_t& height, QWidget* parent) override
    {
        // The qualified call goes straight to ControlSite, past RecordingSite.
        return ControlSite::ChooseImageSize(width, height, parent);
    }
};

struct DialogSaveFixture : ImageDialogFixture {
    DialogSaveFixture()
    {
        control.SetSite(&site);
        // This client size is what SavePicture proposes, so the dialog opens with 96 by 72.
        control.resize(96, 72);
        control.SetSource(WriteTextFile(dir, "small.xyz", kSmallXyz));
    }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    // Once the dialog's loop runs, the step acts on it.
    void WhenOpen(const std::function<void(SaveImageDialog&)>& step)
    {
        // SaveToFile blocks in the dialog's own loop, so the step must be scheduled before the
        // call. The zero timer fires once that loop runs, and the lambda keeps its own copy of the
        // step, since the caller's temporary is gone by then.
        QTimer::singleShot(0, [step] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = dynamic_cast<SaveImageDialog*>(widget); dialog && dialog->isVisible())
                    return step(*dialog);
            ADD_FAILURE() << "no save-image dialog open";
        });
    }

    TemporarySettings settings;
    QTemporaryDir dir;
    DialogSite site;
    // Declared after the site, so it is destroyed first and its site outlives it.
    CqvxVeskCtrl control;
};

TEST_F(DialogSaveFixture, CancelFailsAndLeavesTheFileAndOkSavesTheChosenSize)
{
    const std::string path = WriteTextFile(dir, "view.png", "the picture before");
    WhenOpen([](SaveImageDialog& dialog) { dialog.reject(); });
    // Cancel reaches SavePicture as a false answer from the site, before anything is rendered or
    // written.
    EXPECT_EQ(SaveToFile(control, path, "png"), 1);
    EXPECT_EQ(ReadTextFile(path), "the picture before");

    WhenOpen([](SaveImageDialog& dialog) {
        EXPECT_EQ(Text(dialog.GetWidthEdit()), "96");
        // The ratio is 72 / 96 = 0.75, so a height of 36 asks for a width of 48. OK follows with
        // no idle moment between, so the saved 48 by 36 shows that accept also brings the pending
        // width up to date.
        Type(dialog.GetHeightEdit(), "36");
        dialog.accept();
    });
    ASSERT_EQ(SaveToFile(control, path, "png"), 0);
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(48, 36));
    // Covers both saves: neither Cancel nor success shows a message.
    EXPECT_TRUE(site.messages.empty());
}

} // namespace
