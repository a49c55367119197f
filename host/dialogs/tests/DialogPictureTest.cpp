// Pictures of two dialogs under the offscreen platform, written beside the test for a look:
// the point-group window after an analysis (English), the space-group window and the matrices
// dialog (Chinese).
// Checked by regions: the texts that matter are drawn in dark ink on a light ground.
#include "host/dialogs/PointGroupDialog.h"
#include "host/dialogs/SpaceGroupInfoDialog.h"
#include "host/dialogs/SymmetryMatricesDialog.h"
#include "host/dialogs/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

namespace DialogPictureTest {

using namespace Lodrix;

// The share of a widget's pixels that are dark (text) in its own picture.
double InkShare(QWidget& widget)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    long dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 96;
    return static_cast<double>(dark) / (static_cast<double>(image.width()) * image.height());
}

TEST(DialogPictures, PointGroupWindowAfterAnAnalysis)
{
    QTemporaryDir dir;
    const std::string work = (dir.path() + "/~lodrix.tmp").toStdString();
    DialogTest::WriteFile(work, DialogTest::WorkingFile(DialogTest::kWaterRows));
    PointGroupDialogInput input;
    input.workFilePath = work;
    PointGroupDialog dialog(nullptr, Language::English, std::move(input));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.OnAnalyse();
    QWidget* result = dialog.ResultText();
    EXPECT_GT(InkShare(*result), 0.01);
    const QPixmap picture = dialog.grab();
    EXPECT_GT(picture.width(), 400);
    EXPECT_TRUE(picture.save("lodrix_point_group_dialog.png"));
}

TEST(DialogPictures, SpaceGroupWindowInChinese)
{
    SpaceGroupInfoDialog dialog(nullptr, Language::Chinese, SpaceGroupDialogMode::Information);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.GroupList()->setCurrentIndex(228);  // Im-3m, centred
    EXPECT_GT(InkShare(*dialog.WyckoffBox()), 0.01);
    EXPECT_GT(InkShare(*dialog.SchoenfliesLabel()), 0.02);
    EXPECT_TRUE(dialog.grab().save("lodrix_space_group_dialog.png"));
}

TEST(DialogPictures, MatricesDialogInChineseWithAnOperation)
{
    SymmetryMatricesDialog dialog(nullptr, Language::Chinese, {});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.OnAdd();
    EXPECT_GT(InkShare(*dialog.OperationsBox()), 0.001);
    EXPECT_TRUE(dialog.grab().save("lodrix_symmetry_matrices_dialog.png"));
}

}  // namespace DialogPictureTest
