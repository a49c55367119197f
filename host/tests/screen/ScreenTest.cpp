// The main window on a real X display (an Xvfb of the test's own): it starts in Chinese, switches
// to English, keeps the choice for the next start, and shows its menus. The screenshots are
// written to build/host_pictures/.
#include "../HostTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace Lodrix;
using namespace LodrixTest;
namespace fs = std::filesystem;

// A picture of the whole screen, saved under the given name.
QImage GrabScreen(const std::string& name)
{
    QApplication::processEvents();
    QTest::qWait(300);
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QDir().mkpath(LODRIX_PICTURES);
    image.save(QString::fromStdString(std::string(LODRIX_PICTURES) + "/" + name));
    return image;
}

struct RegionInk {
    int light = 0;  // near-white pixels: the bar's background
    int dark = 0;   // dark pixels: its text
};

RegionInk InkIn(const QImage& image, const QRect& region)
{
    RegionInk ink;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const int g = qGray(image.pixel(x, y));
            if (g > 200)
                ++ink.light;
            else if (g < 100)
                ++ink.dark;
        }
    return ink;
}

QRect GlobalRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

TEST(MainWindowOnScreen, StartsInChineseSwitchesToEnglishAndKeepsTheChoice)
{
    ClearLanguageSetting();
    QImage chinese;
    QImage english;
    QRect bar;
    {
        ScriptedWindow w = MakeWindow();
        w.window->move(40, 40);
        w.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
        EXPECT_EQ(w.window->windowTitle().toStdString(), "Lodrix v1.3.0");
        EXPECT_EQ(w.window->CellGroup()->title().toStdString(), "晶胞参数");
        EXPECT_EQ(w.window->StatusPane()->text().toStdString(), "请选择输入文件");
        chinese = GrabScreen("main_dialog_chinese.png");

        // The window sits on the black root with its menu bar: light background, dark titles.
        bar = GlobalRect(w.window->menuBar());
        ASSERT_TRUE(QRect(QPoint(0, 0), chinese.size()).contains(bar));
        EXPECT_EQ(qGray(chinese.pixel(5, 5)), 0);
        EXPECT_EQ(qGray(chinese.pixel(chinese.width() - 5, chinese.height() - 5)), 0);
        const RegionInk ink = InkIn(chinese, bar);
        EXPECT_GT(ink.light, bar.width() * bar.height() / 2);
        EXPECT_GT(ink.dark, 30);
        const QRect group = GlobalRect(w.window->CellGroup());
        EXPECT_GT(InkIn(chinese, group).light, group.width() * group.height() / 3);

        // The File menu opens below its title, Save As grayed while no structure is loaded.
        QMenu* file = w.window->Menu(MenuPopup::File);
        w.window->menuBar()->setActiveAction(file->menuAction());
        const QImage withMenu = GrabScreen("main_dialog_file_menu.png");
        ASSERT_TRUE(file->isVisible());
        const QRect menu = GlobalRect(file);
        EXPECT_GE(menu.top(), bar.bottom());
        EXPECT_GT(InkIn(withMenu, menu).dark, 100);
        EXPECT_FALSE(w.window->Action(MainCommand::SaveAs)->isEnabled());
        file->close();
        QTest::qWait(100);

        w.window->Action(MainCommand::SwitchLanguage)->trigger();
        EXPECT_EQ(w.window->windowTitle().toStdString(), "Lodrix v1.3.0");
        EXPECT_EQ(w.window->CellGroup()->title().toStdString(), "Cell Parameters");
        EXPECT_EQ(w.window->StatusPane()->text().toStdString(), "Please select an input file");
        english = GrabScreen("main_dialog_english.png");
        EXPECT_NE(chinese.copy(bar), english.copy(bar));
        EXPECT_GT(InkIn(english, bar).dark, 30);
    }
    ScriptedWindow again = MakeWindow();
    again.window->move(40, 40);
    again.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again.window.get()));
    EXPECT_EQ(again.window->CurrentLanguage(), Language::English);
    EXPECT_EQ(again.window->CellGroup()->title().toStdString(), "Cell Parameters");
    const QImage restarted = GrabScreen("main_dialog_restarted.png");
    EXPECT_EQ(restarted.copy(bar), english.copy(bar));
}

// An Xvfb of the tests' own on a display number that the server picks itself (-displayfd), so
// tests that start servers at the same time never share one; stopped when the tests end.
class Xvfb {
public:
    bool Start()
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return false;
        const std::string fd = std::to_string(pipeFds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                              "-br", nullptr};
        const bool spawned = posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
        close(pipeFds[1]);
        std::string number;
        if (spawned) {
            pollfd ready{pipeFds[0], POLLIN, 0};
            char c = 0;
            while (poll(&ready, 1, 30000) == 1 && read(pipeFds[0], &c, 1) == 1 && c != '\n')
                number += c;
        }
        close(pipeFds[0]);
        if (number.empty()) {
            Stop();
            return false;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
    }
    ~Xvfb() { Stop(); }

private:
    pid_t m_pid = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Xvfb xvfb;
    if (!xvfb.Start()) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    UsePrivateEnvironment();
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    fs::remove_all(PrivateTempRoot());
    return result;
}
