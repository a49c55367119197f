// Save As through the program's own dialogs on the test's Xvfb: Qt's file dialog (its widget
// dialog) takes the chosen name, and the message box says why the target is refused or could not
// be written, in the window's language; the target stays as it was.
#include "../HostTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace Lodrix;
using namespace LodrixTest;
namespace fs = std::filesystem;

// Answers the modal dialogs as a user does: a file dialog gets the next name typed and Return
// (or is cancelled when there is none), a message box is read and closed, with Yes when it asks
// whether to replace a file.
class DialogAnswers {
public:
    DialogAnswers()
    {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start();
    }

    std::deque<std::string> names;
    std::vector<std::string> messages;

private:
    void Answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        // A dialog that did not take its answer within seconds is cancelled, so no test hangs.
        const QVariant answeredAt = modal->property("answeredAt");
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (answeredAt.isValid()) {
            if (now - answeredAt.toLongLong() > 5000)
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            return;
        }
        modal->setProperty("answeredAt", now);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages.push_back(box->text().toStdString());
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
            return;
        }
        auto* files = qobject_cast<QFileDialog*>(modal);
        if (files == nullptr)
            return;
        if (names.empty()) {
            files->reject();
            return;
        }
        // The name as a user picks it (the dialog goes to its folder and shows it in the name field).
        const QString path = QString::fromStdString(names.front());
        names.pop_front();
        files->selectFile(path);
        // Return pressed after this answer ends: a question it raises (replace the file?) runs
        // an event loop of its own, in which this timer must fire again.
        if (auto* edit = files->findChild<QLineEdit*>("fileNameEdit"))
            QMetaObject::invokeMethod(
                edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); }, Qt::QueuedConnection);
    }

    QTimer m_timer;
};

std::string Describe(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_regular_file(status))
        return "file " + ReadFile(path);
    return "kind " + std::to_string(static_cast<int>(status.type()));
}

TEST(SaveAsOnScreen, RefusedAndFailedTargetsSayWhyInTheMessageBoxInBothLanguages)
{
    ClearLanguageSetting();
    const fs::path data = PrivateTempRoot() / "save-dialog";
    fs::create_directories(data);
    DialogAnswers answers;
    MainDialog window(FakeControlLibrary());
    window.move(40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    answers.names.push_back(
        WriteFixture(data, "water.gjf", "#p hf\n\n water\n\n0 1\nO 0.0 0.0 0.0\nH 0.0 0.76 0.59\nH 0.0 -0.76 0.59\n\n")
            .string());
    window.Action(MainCommand::ImportCartesian)->trigger();
    ASSERT_EQ(window.CurrentStage(), Stage::Cartesian);
    ASSERT_TRUE(answers.messages.empty()) << answers.messages.front();

    const fs::path fifo = data / "pipe.pdb";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path readOnly = WriteFixture(data, "kept.gjf", "kept");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path loop = data / "loop1.pdb";
    fs::create_symlink("loop2.pdb", loop);
    fs::create_symlink("loop1.pdb", data / "loop2.pdb");
    FullDisk disk(data / "full", "old.pdb", "keep me");
    struct Case {
        fs::path path;
        std::string english;
        std::string chinese;
    };
    std::vector<Case> cases = {
        {fifo, ": not a regular file but a FIFO (named pipe).", "：它不是普通文件，而是命名管道（FIFO）。"},
        {readOnly, ": the file is read-only.", "：文件是只读的。"},
        {"/dev/null", ": not a regular file but a device.", "：它不是普通文件，而是设备。"},
        {loop, ": its symbolic links lead round in a circle.", "：其符号链接形成循环。"},
    };
    if (disk.Mounted())
        cases.push_back({disk.File(), ": the disk is full.", "：磁盘已满。"});
    for (const Language language : {Language::Chinese, Language::English}) {
        if (window.CurrentLanguage() != language)
            window.Action(MainCommand::SwitchLanguage)->trigger();
        for (const Case& c : cases) {
            const std::string was = Describe(c.path);
            answers.names.push_back(c.path.string());
            window.Action(MainCommand::SaveAs)->trigger();
            EXPECT_TRUE(answers.names.empty()) << "the file dialog did not take " << c.path;
            answers.names.clear();
            if (answers.messages.empty()) { ADD_FAILURE() << c.path; continue; }
            EXPECT_EQ(answers.messages.back(), language == Language::English
                                                   ? "Cannot write " + c.path.string() + c.english
                                                   : "无法写入" + c.path.string() + c.chinese);
            EXPECT_EQ(Describe(c.path), was) << c.path;
        }
    }
    window.close();
    if (!disk.Mounted())
        GTEST_SKIP() << "no small file system can be mounted here (needs root); the full disk was not tried";
}

}  // namespace
