// The program as a process: it loads the control library from its own folder (here the stand-in,
// copied beside a copy of the program), registers it, opens a command-line file into its private
// folder and removes that folder when it is told to end. Without the library it does not run.
#include "HostTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>


namespace {

using namespace LodrixTest;
namespace fs = std::filesystem;

// Runs a copy of the real program as a child process and judges it by its exit code and the files
// it leaves. Each test has its own folder tree, named after the test, and Start points the child's
// temporary, settings, runtime and working folders and the control's log into it. PutLibraryBeside
// has to come before Start, because the child looks for the library while starting.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_root = PrivateTempRoot() / "program" / info->name();
        // Leftovers must go first, since copy_file fails when its target already exists.
        fs::remove_all(m_root);
        for (const char* sub : {"bin", "tmp", "config", "runtime", "data"})
            fs::create_directories(m_root / sub);
        // The XDG rules require a runtime folder that only its owner can access.
        fs::permissions(m_root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        fs::copy_file(LODRIX_PROGRAM, m_root / "bin" / "lodrix");
    }

    void PutLibraryBeside() { fs::copy_file(LODRIX_FAKE_CONTROL, m_root / "bin" / "libdunmere.so"); }

    void Start(QProcess& process, const QStringList& arguments)
    {
        // The child gets exactly the environment set below, so it starts from a copy of the
        // current one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", QString::fromStdString((m_root / "tmp").string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((m_root / "config").string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString((m_root / "runtime").string()));
        env.insert("LODRIX_FAKE_CONTROL_LOG", QString::fromStdString((m_root / "control.log").string()));
        // Otherwise the loader could find the library elsewhere, and the test without it would
        // prove nothing.
        env.remove("LD_LIBRARY_PATH");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QString::fromStdString((m_root / "data").string()));
        process.start(QString::fromStdString((m_root / "bin" / "lodrix").string()), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    fs::path m_root;
};

TEST_F(ProgramTest, WithoutTheLibraryBesideItTheProgramEnds)
{
    QProcess process;
    Start(process, {});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_NE(process.exitCode(), 0);
    EXPECT_TRUE(FolderNames(m_root / "tmp").empty());
    // No log means that no control function was reached.
    EXPECT_FALSE(fs::exists(m_root / "control.log"));
}

TEST_F(ProgramTest, RegistersOpensTheFileAndCleansUpAtTheEnd)
{
    PutLibraryBeside();
    // The space in the name checks that the path arrives as one argument.
    const fs::path file = WriteFixture(m_root / "data", "water molecule.gjf",
                                       "#p\n\nwater\n\n0 1\nO 0 0 0\nH 0 0.76 0.59\nH 0 -0.76 0.59\n\n");
    QProcess process;
    Start(process, {QString::fromStdString(file.string())});
    fs::path folder;
    // Polls until a private folder holds the .xyz file, which shows that the opening got that far,
    // and keeps its path for the checks below.
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::string& name : FolderNames(m_root / "tmp"))
            if (name.rfind("lodrix-", 0) == 0 && fs::exists(m_root / "tmp" / name / "~lodrix.tmp.xyz")) {
                folder = m_root / "tmp" / name;
                return true;
            }
        return false;
    }));
    const std::string log = ReadFile(m_root / "control.log");
    // Only the start of the log is fixed, so later calls may follow these three in any number.
    EXPECT_EQ(log.rfind("DllRegisterServer\nDunmereInitInstance\nDunmereCreateControl\n", 0), 0u) << log;
    EXPECT_EQ(ReadFile(folder / "~lodrix.tmp"), ReadFile(file));

    // On Unix this sends SIGTERM, which would kill a program that does not handle it; NormalExit
    // with code 0 shows an orderly end.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(fs::exists(folder));
    // Nothing may be written beside the user's input file.
    EXPECT_EQ(FolderNames(m_root / "data"), std::vector<std::string>{"water molecule.gjf"});
    EXPECT_NE(ReadFile(m_root / "control.log").find("DunmereDestroyControl"), std::string::npos);
}

}  // namespace
