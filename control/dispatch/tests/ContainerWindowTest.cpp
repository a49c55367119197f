// The control in a real window: the container program embeds it under an Xvfb server that
// this test starts on a display of its own, loads a structure, and grabs its window from the
// screen; the model must be drawn where the atoms project (the middle of the view after the
// fit) on the default background elsewhere.
#include "control/core/tests/PrivateXServer.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

using namespace controltest;

namespace {

// Runs the container on the display; its exit status, or -1 when it had to be stopped.
int RunContainer(const std::string& display, const std::vector<std::string>& args)
{
    return RunOnDisplay(VIEWER_CONTAINER, display, args);
}

TEST(ContainerWindow, ShowsTheLoadedStructure)
{
    TestApplication();
    PrivateXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    QTemporaryDir dir;
    const std::string model = WriteTextFile(dir, "model.xyz", kSmallXyz);
    QDir().mkpath("control_pictures");
    const std::string shot = QDir("control_pictures").absoluteFilePath("container_window.png").toStdString();
    QFile::remove(QString::fromStdString(shot));

    ASSERT_EQ(RunContainer(server.Display(), {"--atom-style", "3", "--grab", shot, model}), 0);
    const QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    ASSERT_GE(image.width(), 200);
    ASSERT_GE(image.height(), 150);

    const QRgb background = image.pixel(2, 2) & 0xFFFFFF;
    EXPECT_EQ(image.pixel(image.width() - 3, image.height() - 3) & 0xFFFFFF, background);
    // The atoms project round the middle of the view: there the picture is not background.
    const int cx = image.width() / 2;
    const int cy = image.height() / 2;
    int drawn = 0;
    for (int y = cy - 20; y <= cy + 20; ++y)
        for (int x = cx - 20; x <= cx + 20; ++x)
            drawn += (image.pixel(x, y) & 0xFFFFFF) != background;
    EXPECT_GT(drawn, 41 * 41 / 4);
    EXPECT_NE(image.pixel(cx, cy) & 0xFFFFFF, background);
}

} // namespace
