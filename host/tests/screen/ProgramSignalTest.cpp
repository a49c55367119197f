// The program on the tests' own X display, told to end while a start-up message box is open
// (a FIFO or a huge sparse file named on the command line is refused with a message): SIGTERM
// and SIGINT end it, and its private temporary folder goes with it.
#include "../HostTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace LodrixTest;
namespace fs = std::filesystem;

// Whether a top-level window with exactly this title is on the display.
bool WindowTitled(const std::string& title)
{
    FILE* tree = ::popen("xwininfo -root -tree 2>/dev/null", "r");
    if (tree == nullptr)
        return false;
    std::string listing;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, tree) != nullptr)
        listing += buffer;
    ::pclose(tree);
    return listing.find("\"" + title + "\": (") != std::string::npos;
}

TEST(ProgramSignals, EndDuringAStartUpMessageBoxAndRemoveTheTemporaryFolder)
{
    // Without it every wait below would run out its minute and say nothing of why.
    ASSERT_EQ(std::system("command -v xwininfo > /dev/null 2>&1"), 0) << "xwininfo (x11-utils) is not installed";
    struct Case {
        int signal;
        const char* file;
    };
    for (const Case c : {Case{SIGTERM, "pipe.gjf"}, Case{SIGINT, "pipe.gjf"}, Case{SIGTERM, "huge.car"}}) {
        SCOPED_TRACE(std::string(c.file) + (c.signal == SIGTERM ? " SIGTERM" : " SIGINT"));
        const fs::path root = PrivateTempRoot() / "signals";
        fs::remove_all(root);
        for (const char* sub : {"bin", "tmp", "config", "data"})
            fs::create_directories(root / sub);
        fs::copy_file(LODRIX_PROGRAM, root / "bin" / "lodrix");
        fs::copy_file(LODRIX_FAKE_CONTROL, root / "bin" / "libdunmere.so");
        ASSERT_EQ(::mkfifo((root / "data" / "pipe.gjf").c_str(), 0600), 0);
        std::ofstream{root / "data" / "huge.car"};
        fs::resize_file(root / "data" / "huge.car", std::uintmax_t{8} << 30); // sparse

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("TMPDIR", QString::fromStdString((root / "tmp").string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((root / "config").string()));
        env.insert("LODRIX_FAKE_CONTROL_LOG", QString::fromStdString((root / "control.log").string()));
        env.remove("LD_LIBRARY_PATH");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QString::fromStdString((root / "data").string()));
        process.start(QString::fromStdString((root / "bin" / "lodrix").string()),
                      {QString::fromStdString((root / "data" / c.file).string())});
        ASSERT_TRUE(process.waitForStarted());
        // The refusal's message box is up, its own event loop running before the program's.
        ASSERT_TRUE(WaitUntil([] { return WindowTitled("Lodrix"); }));
        std::vector<std::string> folders = FolderNames(root / "tmp");
        ASSERT_EQ(folders.size(), 1u);
        EXPECT_EQ(folders[0].rfind("lodrix-", 0), 0u);

        ::kill(static_cast<pid_t>(process.processId()), c.signal);
        const bool ended = process.waitForFinished(60000);
        if (!ended)
            process.kill();
        ASSERT_TRUE(ended);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_TRUE(FolderNames(root / "tmp").empty());
        // The files named on the command line are as they were.
        EXPECT_TRUE(fs::is_fifo(root / "data" / "pipe.gjf"));
        EXPECT_EQ(fs::file_size(root / "data" / "huge.car"), std::uintmax_t{8} << 30);
        fs::remove_all(root);
    }
}

}  // namespace
