// The option pages and dialogs on a real screen: the pictures program runs under an Xvfb of
// this test's own and saves what the screen shows of each into control_pictures/dialogs. Every
// picture must exist at a dialog's size; on the lighting page the light control must show the
// translucent blue sphere, the red and the yellow arrow where they project, and black round
// them.
#include "control/core/tests/PrivateXServer.h"
#include "control/core/tests/TestApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <fstream>
#include <map>
#include <string>

using namespace controltest;

namespace {

TEST(DialogPictures, EveryDialogIsDrawnAndTheLightControlShowsSphereAndArrows)
{
    TestApplication();
    PrivateXServer server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    const QString folder = QDir("control_pictures").absoluteFilePath("dialogs");
    QDir(folder).removeRecursively();
    ASSERT_EQ(RunOnDisplay(DIALOG_PICTURES, server.Display(), {folder.toStdString()}), 0);

    const char* pictures[] = {"options_graphics", "options_stereo", "options_general", "options_lighting",
                              "options_import",   "options_styles", "ultra_warning",   "properties",
                              "point3d",          "about",          "credits"};
    for (const char* name : pictures) {
        const QImage image(folder + "/" + name + ".png");
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_GE(image.width(), 150) << name;
        EXPECT_GE(image.height(), 50) << name;
    }

    // Where the program found the sphere, the arrows and a corner of the control.
    std::map<std::string, std::pair<int, int>> at;
    std::ifstream points((folder + "/options_lighting.txt").toStdString());
    std::string what;
    int x = 0, y = 0;
    while (points >> what >> x >> y)
        at[what] = {x, y};
    ASSERT_EQ(at.size(), 4u);
    const QImage page(folder + "/options_lighting.png");
    const auto pixel = [&](const std::string& name) { return QColor(page.pixel(at[name].first, at[name].second)); };
    const QColor sphere = pixel("sphere");
    EXPECT_GT(sphere.blue(), 90);
    EXPECT_GT(sphere.blue(), sphere.green() + 30);
    const QColor red = pixel("red");
    EXPECT_GT(red.red(), 150);
    EXPECT_LT(red.green(), 80);
    EXPECT_LT(red.blue(), 80);
    const QColor yellow = pixel("yellow");
    EXPECT_GT(yellow.red(), 150);
    EXPECT_GT(yellow.green(), 150);
    EXPECT_LT(yellow.blue(), 80);
    const QColor outside = pixel("outside");
    EXPECT_LT(outside.red() + outside.green() + outside.blue(), 30);
}

} // namespace
