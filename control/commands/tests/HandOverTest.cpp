// The hand-over: the document name rule, and the configured program started with that name;
// unconfigured or relative, nothing starts.
#include "control/commands/HandOver.h"
#include "control/core/ControlModule.h"
#include "control/core/VeskControl.h"
#include "control/core/tests/QuietControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/core/tests/TestCommands.h"
#include "control/transfer/PasteBlock.h"
#include "datamodel/structure/dynamics/Animation.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QSettings>
#include <QThread>

#include <chrono>

using namespace controltest;

namespace {


// Checks the hand-over with a real child process: a small shell script stands as the configured
// program and writes the arguments it receives to a file. Configure stores the script's path in
// the settings that HandOverProgram reads, and ArgumentsWritten waits for the file. A missing file
// therefore shows that nothing was started.
struct HandOverFixture : ::testing::Test {
    HandOverFixture() { QGuiApplication::clipboard()->clear(); }

    void Configure(const std::string& program)
    {
        // Scope, company and application must match those in HandOverProgram, or the value would
        // not be found there.
        QSettings settings(QSettings::UserScope, ControlRegistration::kProfileCompany,
                           ControlRegistration::kProfileName);
        settings.setValue(kHandOverProgramKey, QString::fromStdString(program));
        // Writes the value out at once instead of leaving it to the event loop.
        settings.sync();
    }
    // A program that writes its arguments into a file beside it.
    std::string RecordingProgram()
    {
        const std::string out = dir.filePath("arguments.txt").toStdString();
        // The script writes to a ".part" file and then renames it, so the final name appears only
        // once the content is complete. Each argument is followed by a bar: one argument gives
        // "1CRN|", two would give two bars.
        const std::string path =
            WriteTextFile(dir, "viewer.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > '" + out + ".part'\nmv '" + out +
                                                ".part' '" + out + "'\n");
        // Without the execute permission HandOverProgram would refuse the file.
        QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    // The arguments the program wrote, waiting up to five seconds; empty when none came.
    std::string ArgumentsWritten()
    {
        const std::string path = dir.filePath("arguments.txt").toStdString();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The program runs detached and leaves no process object to wait on, so the file is polled
        // every 20 milliseconds.
        while (std::chrono::steady_clock::now() < until) {
            if (QFile::exists(QString::fromStdString(path)))
                return ReadTextFile(path);
            QThread::msleep(20);
        }
        return {};
    }

    TemporarySettings settings;
    QTemporaryDir dir;
};

// An animation alone still gives "Temp", since only molecules count, and a second molecule does
// not displace the first.
TEST_F(HandOverFixture, NameIsTheFirstMoleculesLabelOrTemp)
{
    QuietControl control;
    EXPECT_EQ(HandOverDocumentName(control.GetDoc()), "Temp");
    new Halcyne::Animation(control.GetDoc().GetTreeRoot());
    EXPECT_EQ(HandOverDocumentName(control.GetDoc()), "Temp");
    AddChainMolecule(control.GetDoc(), 3)->SetLabel("1CRN");
    AddChainMolecule(control.GetDoc(), 2)->SetLabel("second");
    EXPECT_EQ(HandOverDocumentName(control.GetDoc()), "1CRN");
}

TEST_F(HandOverFixture, ConfiguredProgramStartsWithTheName)
{
    QuietControl control;
    AddChainMolecule(control.GetDoc(), 3)->SetLabel("1CRN");
    Configure(RecordingProgram());
    EXPECT_EQ(LaunchInViewer(control), 0);
    EXPECT_EQ(ArgumentsWritten(), "1CRN|");
    // The model went to the clipboard first.
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(
        QString::fromStdString(ClipboardFormatMime(ClipboardFormat::ViewerData))));
}

TEST_F(HandOverFixture, NoMoleculeHandsOverTemp)
{
    QuietControl control;
    Configure(RecordingProgram());
    EXPECT_EQ(LaunchInViewer(control), 0);
    EXPECT_EQ(ArgumentsWritten(), "Temp|");
}

TEST_F(HandOverFixture, UnconfiguredOrRelativeProgramsStartNothing)
{
    const std::string program = RecordingProgram();
    // An empty setting, a relative name that matches the script's file name, and an absolute path
    // with no file behind it.
    for (const std::string& configured : {std::string(), std::string("viewer.sh"), program + ".missing"}) {
        SCOPED_TRACE(configured);
        Configure(configured);
        EXPECT_EQ(HandOverProgram(), "");
        QuietControl control;
        EXPECT_EQ(LaunchInViewer(control), 0);
    }
    // Gives a program started by mistake time to write its file before the absence is checked.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(dir.filePath("arguments.txt")));
}

} // namespace
