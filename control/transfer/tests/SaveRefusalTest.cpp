// Refused and failed saves through the dispatch call a container makes (SaveToFile, DISPID 70):
// the message names the reason (a device, a FIFO, a read-only file, a folder, links in a circle,
// a full disk), the answer is 1, and the target and its folder stay as they were.
#include "control/api/ViewerControlAbi.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace controltest;

namespace {

const std::string kOpenError = "Error: Could not open file for writing:\r\n";
// Ends in a line break because the specific reason follows on its own line, as CauseAndReason
// builds it.
const std::string kAccessDenied = "The file could not be accessed.\r\n";

// A small tmpfs filled to the last byte, holding one earlier file; only where mounting is
// permitted (root). Unmounted when done.
class FullDisk {
public:
    explicit FullDisk(const std::string& folder) : m_folder(folder)
    {
        // If either call fails, for instance without the right to mount, m_mounted stays false and
        // the test skips itself.
        if (::mkdir(folder.c_str(), 0700) != 0 || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            return;
        m_mounted = true;
        m_previous = folder + "/old.xyz";
        // Written before the filler, while there is still room for it.
        WriteAll(m_previous, "keep me");
        const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::vector<char> block(4096, 'x');
        // Each block size is repeated until a write falls short, then halved, from 4096 down to 1,
        // so that even the last small gaps are filled. A failed open skips the loop.
        for (std::size_t size = block.size(); fd >= 0 && size > 0; size /= 2)
            while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        if (fd >= 0)
            ::close(fd);
    }
    ~FullDisk()
    {
        // MNT_DETACH unmounts even while something still holds a file there. The rmdir comes after
        // it, since a mount point in use cannot be removed, and it also clears the folder left by
        // a failed mount.
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
        ::rmdir(m_folder.c_str());
    }
    bool Mounted() const { return m_mounted; }
    const std::string& Previous() const { return m_previous; }

    static void WriteAll(const std::string& path, const std::string& text)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
            ::close(fd);
        }
    }

private:
    std::string m_folder;
    std::string m_previous;
    bool m_mounted = false;
};

struct Messages {
    std::vector<std::string> shown;
};

// What a path is now: its kind and, for a file, its content.
std::string Describe(const std::string& path)
{
    struct stat st {};
    // lstat looks at a link itself, so links in a circle are described as links and not reported
    // as missing.
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    // Returns before the open below: opening a FIFO for reading would block until a writer came.
    if (!S_ISREG(st.st_mode))
        return "kind " + std::to_string(st.st_mode & S_IFMT);
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t n = ::read(fd, text.data(), text.size());
        ::close(fd);
    }
    return "file " + text;
}

class SaveRefusalFixture : public ::testing::Test {
protected:
    SaveRefusalFixture()
    {
        DunmereSite site{};
        // The callback is a lambda without captures, as a plain function pointer requires, so the
        // list of messages reaches it through context.
        site.context = &messages;
        site.messageBox = [](void* context, const char* text, const char*, uint32_t) {
            static_cast<Messages*>(context)->shown.emplace_back(text);
            return int32_t{1};
        };
        handle = DunmereCreateControl(&site, &parent);
        const std::string source = dir.filePath("in.xyz").toStdString();
        FullDisk::WriteAll(source, kSmallXyz);
        Invoke(68, {source});
    }
    // Runs before the members are destroyed, so the control goes while its messages, parent widget
    // and settings still exist.
    ~SaveRefusalFixture() override { DunmereDestroyControl(handle); }

    // The method's own answer (0 or 1).
    int32_t Invoke(int32_t dispid, const std::vector<std::string>& words)
    {
        std::vector<DunmereVariant> args(words.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            args[i].kind = kDunmereString;
            // Points into words, which outlives the call; no text is copied here.
            args[i].text = words[i].c_str();
        }
        DunmereVariant result{};
        // Two results are kept apart: the dispatch itself must succeed even for a refused save,
        // while the method's 0 or 1 comes back in result.
        EXPECT_EQ(DunmereInvoke(handle, dispid, kDunmereMethod, args.data(), static_cast<int32_t>(args.size()), &result),
                  kDunmereOk);
        return result.intValue;
    }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    TemporarySettings settings;
    QTemporaryDir dir;
    Messages messages;
    QWidget parent;
    DunmereControl* handle = nullptr;
};

TEST_F(SaveRefusalFixture, RefusedTargetsSayWhyAndStayAsTheyWere)
{
    const std::string fifo = Path("pipe.xyz");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string readOnly = Path("kept.xyz");
    // The content goes in before the mode change, because a read-only file could no longer be
    // opened for writing by an ordinary user.
    FullDisk::WriteAll(readOnly, "kept");
    ::chmod(readOnly.c_str(), 0444);
    const std::string folder = Path("folder.xyz");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
    const std::string loop = Path("loop1.xyz");
    // Each link names the other, so resolving either never ends. The targets are relative and need
    // not exist when a link is made.
    ASSERT_EQ(::symlink("loop2.xyz", loop.c_str()), 0);
    ASSERT_EQ(::symlink("loop1.xyz", Path("loop2.xyz").c_str()), 0);
    struct Case {
        std::string path;
        std::string message;
    };
    // The circle of links is told as a bad path; the other four targets are told as denied access.
    const Case cases[] = {
        {"/dev/null", kOpenError + kAccessDenied + "Cannot save over a device, not a regular file."},
        {fifo, kOpenError + kAccessDenied + "Cannot save over a FIFO (named pipe), not a regular file."},
        {readOnly, kOpenError + kAccessDenied + "The file is read-only."},
        {folder, kOpenError + kAccessDenied + "Cannot save over a folder."},
        {loop, kOpenError + "All or part of the path is invalid.\r\nIts symbolic links lead round in a circle."},
    };
    // Hidden and System are included so that the FIFO, the broken links and a leftover temporary
    // file would show up in the comparison at the end.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    // Structure files and pictures alike, before the picture's size is asked.
    for (const char* type : {"xyz", "pdb", "png", "gif"}) {
        // Every type meets every target, 4 times 5 saves. Exactly one message is expected each
        // time, so a second one or a question about the size would fail the test.
        for (const Case& c : cases) {
            messages.shown.clear();
            const std::string was = Describe(c.path);
            EXPECT_EQ(Invoke(70, {c.path, type}), 1) << c.path << " " << type;
            EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.path << " " << type;
            EXPECT_EQ(Describe(c.path), was) << c.path << " " << type;
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
}

TEST_F(SaveRefusalFixture, AFullDiskSaysSoAndKeepsThePreviousFile)
{
    // Being local, it is unmounted before the fixture's temporary folder, which contains it, is
    // removed.
    FullDisk disk(Path("full"));
    if (!disk.Mounted())
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    // The save-image dialog is answered with OK.
    QTimer answer;
    answer.setInterval(5);
    // The timer also fires inside the dialog's modal loop, which would otherwise wait for a user
    // during the png save. With no modal dialog open the cast gives null and nothing happens.
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    answer.start();
    const QStringList before = QDir(dir.filePath("full")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const char* type : {"xyz", "pdb", "png"}) {
        messages.shown.clear();
        EXPECT_EQ(Invoke(70, {disk.Previous(), type}), 1) << type;
        // The wording is that of a failure after the open succeeded, and the disk-full text stands
        // without a further reason line.
        EXPECT_EQ(messages.shown,
                  std::vector<std::string>{"Could not create the file " + disk.Previous() + ".\nThe disk is full."})
            << type;
        // The earlier content must survive, which shows that the new data was not written over the
        // target first.
        EXPECT_EQ(Describe(disk.Previous()), "file keep me") << type;
    }
    // The same entries as before, old.xyz and the filler, so no partly written file is left
    // behind.
    EXPECT_EQ(QDir(dir.filePath("full")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
}

} // namespace
