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

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace controltest;

namespace {

// Runs the container on the display; its exit status, or -1 when it had to be stopped.
int RunContainer(const std::string& display, const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(VIEWER_CONTAINER));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VIEWER_CONTAINER, argv.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
