// Saving over a file: the target changes only on a successful Close.
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/SaveFile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads in binary so that the comparison sees the stored bytes. A file that cannot be opened gives
// an empty string, just as an empty file does.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts the names in a folder apart from "." and "..". Links count as themselves, and a temporary
// file left behind by a save would raise the number.
int Entries(const std::string& dir)
{
    int n = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d))
        n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(d);
    return n;
}

// A private folder for one test, removed with its contents by the destructor, also when an ASSERT
// leaves the test early. The tests declare it before their files, so it is destroyed after them.
struct Folder {
    Folder()
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/savefile_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder() { std::system(("rm -rf " + path).c_str()); }
    std::string path;
};

TEST(SaveFile, CloseReplacesTheTargetKeepingItsPermissions)
{
    Folder folder;
    const std::string target = folder.path + "/doc.zlv";
    std::ofstream(target) << "old";
    chmod(target.c_str(), 0640);
    {
        CSaveFile file(target);
        EXPECT_EQ(file.GetFilePath(), target);
        CArchive ar(&file, CArchive::store);
        ar.WriteString("new content");
        ar.Close();
        // Closing the archive hands its data to the file but does not touch the target, which
        // still reads "old" here. The replacement comes with file.Close, so the two closes must
        // stay in this order.
        EXPECT_EQ(ReadAll(target), "old");
        file.Close();
    }
    EXPECT_EQ(ReadAll(target), "new content");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // One entry means that the save left nothing beside the target.
    EXPECT_EQ(Entries(folder.path), 1);
}

// Three ways to give up a save are tried on the same target: an explicit Abort, destruction
// without Close, and an exception with an archive still attached. After all three the old text
// must remain and no extra file may lie in the folder.
TEST(SaveFile, AbortOrDestructionLeaveThePreviousFile)
{
    Folder folder;
    const std::string target = folder.path + "/doc.zlv";
    std::ofstream(target) << "previous";
    {
        CSaveFile file(target);
        file.Write("half", 4);
        file.Abort();
    }
    {
        CSaveFile file(target);
        file.Write("half", 4);
        // An exception while writing: the file is destroyed without Close.
    }
    try {
        // The archive is declared after the file, so unwinding destroys it first, while the file
        // it points to still exists.
        CSaveFile file(target);
        CArchive ar(&file, CArchive::store);
        ar.WriteString("partial");
        throw std::runtime_error("serialising failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadAll(target), "previous");
    EXPECT_EQ(Entries(folder.path), 1);
    // A new file appears only on Close.
    const std::string fresh = folder.path + "/new.zlv";
    {
        CSaveFile file(fresh);
        file.Write("x", 1);
        file.Close();
    }
    EXPECT_EQ(ReadAll(fresh), "x");
}

TEST(SaveFile, UnwritableFolderFailsToOpen)
{
    CSaveFile file;
    CFileException error;
    // With an error object passed in, the failure comes back as a false result and a cause instead
    // of an exception.
    EXPECT_FALSE(file.Open("/nonexistent-folder/doc.zlv", CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_NE(error.m_cause, CFileException::none);
}

} // namespace

namespace {

// Saves text to path and returns an empty string on success or the message of the CFileException,
// whether opening, writing or closing raised it. Tests can thus compare the outcome as a plain
// string.
std::string SaveText(const std::string& path, const std::string& text)
{
    try {
        CSaveFile file(path);
        file.Write(text.data(), static_cast<unsigned>(text.size()));
        file.Close();
        return {};
    } catch (const CFileException& e) {
        return e.what();
    }
}

TEST(SaveFile, ASymbolicLinkStaysALinkAndItsFileIsWritten)
{
    Folder folder;
    const std::string file = folder.path + "/real.zlv";
    std::ofstream(file) << "old";
    chmod(file.c_str(), 0640);
    const std::string link = folder.path + "/link.zlv";
    const std::string chained = folder.path + "/chain.zlv";
    // A relative link target is resolved from the folder that holds the link, not from the working
    // directory, so "real.zlv" means the file beside it. The chained link uses an absolute path,
    // which covers both kinds.
    ASSERT_EQ(symlink("real.zlv", link.c_str()), 0);
    ASSERT_EQ(symlink(link.c_str(), chained.c_str()), 0);
    for (const std::string& via : {link, chained}) {
        EXPECT_EQ(SaveText(via, "through " + via), "");
        struct stat st {};
        // lstat examines the link itself and stat, further down, the file behind it. Both are
        // needed to show that the link survived and that the real file kept mode 0640.
        ASSERT_EQ(lstat(via.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(ReadAll(file), "through " + via);
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
    // The real file and the two links; a save that had turned a link into a file would pass this
    // count, which is why the loop checks the type.
    EXPECT_EQ(Entries(folder.path), 3);

    // A dangling link: the file it names is created, and the link then leads to it.
    const std::string dangling = folder.path + "/dangling.zlv";
    ASSERT_EQ(symlink("made.zlv", dangling.c_str()), 0);
    EXPECT_EQ(SaveText(dangling, "made"), "");
    EXPECT_EQ(ReadAll(folder.path + "/made.zlv"), "made");
    EXPECT_EQ(ReadAll(dangling), "made");

    // A cycle of links is refused.
    ASSERT_EQ(symlink("loop2.zlv", (folder.path + "/loop1.zlv").c_str()), 0);
    ASSERT_EQ(symlink("loop1.zlv", (folder.path + "/loop2.zlv").c_str()), 0);
    EXPECT_NE(SaveText(folder.path + "/loop1.zlv", "x"), "");
    const CSaveFile::Refusal refusal = CSaveFile::CheckTarget(folder.path + "/loop1.zlv");
    EXPECT_EQ(refusal.cause, CFileException::badPath);
    EXPECT_EQ(refusal.reason, "its symbolic links lead round in a circle");
}

TEST(SaveFile, RefusesADeviceAFifoAFolderAndAReadOnlyFileBeforeWriting)
{
    Folder folder;
    const std::string fifo = folder.path + "/pipe.zlv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string readOnly = folder.path + "/kept.zlv";
    std::ofstream(readOnly) << "kept";
    chmod(readOnly.c_str(), 0444);
    const std::string sub = folder.path + "/sub.zlv";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    const std::string device = folder.path + "/node.zlv";
    // Creating a device node usually needs privileges, so a failure here drops that case instead
    // of failing the test.
    const bool haveNode = mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const std::string linkToFifo = folder.path + "/tofifo.zlv";
    ASSERT_EQ(symlink("pipe.zlv", linkToFifo.c_str()), 0);

    struct Case {
        std::string path;
        std::string says;
        mode_t type;
    };
    std::vector<Case> cases = {
        {fifo, "cannot save over a FIFO", S_IFIFO},
        {linkToFifo, "cannot save over a FIFO", S_IFIFO},
        {sub, "cannot save over a folder", S_IFDIR},
        {readOnly, "the file is read-only", S_IFREG},
    };
    if (haveNode)
        cases.push_back({device, "cannot save over a device", S_IFCHR});
    // Taken once all the nodes exist, so an equal count at the end shows that the refused saves
    // added and removed nothing.
    const int before = Entries(folder.path);
    for (const Case& c : cases) {
        const std::string message = SaveText(c.path, "new");
        EXPECT_NE(message.find(c.path), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        // The same reason, without the file name, before any save and from a refused one.
        const CSaveFile::Refusal refusal = CSaveFile::CheckTarget(c.path);
        EXPECT_EQ(refusal.cause, CFileException::accessDenied);
        // rfind with position 0 tests for a prefix: the reason must begin with this text but may
        // continue after it.
        EXPECT_EQ(refusal.reason.rfind(c.says, 0), 0u) << refusal.reason;
        CSaveFile file;
        EXPECT_FALSE(file.Open(c.path, CFile::modeCreate | CFile::modeWrite));
        EXPECT_EQ(file.GetFailureReason(), refusal.reason);
        struct stat st {};
        // stat follows links, so the link to the FIFO is expected to report S_IFIFO like the FIFO
        // itself.
        ASSERT_EQ(stat(c.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.path;
    }
    EXPECT_EQ(ReadAll(readOnly), "kept");
    EXPECT_EQ(Entries(folder.path), before);
    // Skipping comes last so that the other cases have already been checked when the test is
    // reported as skipped.
    if (!haveNode)
        GTEST_SKIP() << "mknod is not permitted here; the private device node was not tried";
}

// Saving puts a new file under the saved name instead of rewriting the shared one, so the second
// hard link still leads to the old contents.
TEST(SaveFile, AFileWithSeveralHardLinksIsReplacedUnderTheSavedNameOnly)
{
    Folder folder;
    const std::string first = folder.path + "/a.zlv";
    const std::string second = folder.path + "/b.zlv";
    std::ofstream(first) << "shared";
    ASSERT_EQ(link(first.c_str(), second.c_str()), 0);
    EXPECT_EQ(SaveText(first, "saved"), "");
    EXPECT_EQ(ReadAll(first), "saved");
    EXPECT_EQ(ReadAll(second), "shared");
}

} // namespace
