// The host's file reading and writing with unusual targets: FIFOs, devices, huge sparse files,
// symbolic links (to a file, dangling), read-only files and files with several hard links.
#include "host/engine/TextFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace Lodrix;

// A folder for one test alone, removed when the object goes out of scope. That also happens when
// an ASSERT leaves the test early, so no pipes or links stay behind.
struct TextFileFolder {
    TextFileFolder()
    {
        // mkdtemp overwrites the six X in place with a unique ending, so it needs a writable
        // string and not a literal.
        std::string pattern = ::testing::TempDir() + "textfile-XXXXXX";
        path = ::mkdtemp(pattern.data());
    }
    // rm removes symbolic links themselves without following them, so the link to /dev/zero goes
    // and the device stays.
    ~TextFileFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

// Reads with the standard library instead of the functions under test, so that a fault in those
// cannot hide itself. Links are followed.
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts the names directly in the folder, links included. The iterator leaves out "." and ".."
// and does not go into subfolders.
int EntriesIn(const std::string& folder)
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

TEST(TextFile, ReadsRegularFilesAndRefusesOtherKindsAndHugeOnesWithAMessage)
{
    TextFileFolder folder;
    const std::string plain = folder.path + "/water.gjf";
    // The unnamed stream is closed at the end of the statement, so the text is on disk before
    // anything reads it.
    std::ofstream(plain) << "#p\n\nwater\n\n0 1\nO 0 0 0\n\n";
    const std::string link = folder.path + "/link.gjf";
    // A relative link target is resolved from the folder of the link, not from the working
    // directory.
    ASSERT_EQ(symlink("water.gjf", link.c_str()), 0);
    const std::string fifo = folder.path + "/pipe.gjf";
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. A reader
    // that opened it without checking first would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = folder.path + "/huge.car";
    std::ofstream{sparse};
    // 10 << 30 is 10737418240 bytes, the figure in the expected message. It does not fit in 32
    // bits, hence the int64_t.
    ASSERT_EQ(truncate(sparse.c_str(), int64_t{10} << 30), 0); // never written: no blocks
    const std::string zero = folder.path + "/zero.gjf";
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    const std::string node = folder.path + "/node.gjf";
    // Making a device node takes privileges that a test run often lacks. The result is remembered,
    // so the other cases still run without it.
    const bool haveNode = mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
    const std::string dangling = folder.path + "/dangling.gjf";
    ASSERT_EQ(symlink("missing.gjf", dangling.c_str()), 0);

    for (const std::string& path : {plain, link}) {
        std::string text;
        EXPECT_TRUE(ReadTextFile(path, text)) << path;
        EXPECT_EQ(text, Contents(plain));
    }
    struct Case {
        std::string path;
        const char* english; // empty: an ordinary failure, without a refusal
        const char* chinese;
    };
    std::vector<Case> cases = {
        {fifo, "not a regular file but a FIFO (named pipe).", "它不是普通文件，而是命名管道（FIFO）。"},
        {zero, "not a regular file but a device.", "而是设备。"},
        {folder.path, "not a regular file but a folder.", "而是文件夹。"},
        {sparse, "the file is 10.0 GiB (10737418240 bytes), larger than the limit of 1.0 GiB (1073741824 bytes)",
         "文件大小为10.0 GiB（10737418240字节），超过输入文件的上限1.0 GiB（1073741824字节）。"},
        {dangling, "", ""},
    };
    if (haveNode)
        cases.push_back({node, "not a regular file but a device.", "而是设备。"});
    for (const Case& c : cases) {
        // The text starts out filled, so the check below shows that a refused read leaves the
        // caller's string alone.
        std::string text = "kept";
        HostMessage refusal;
        EXPECT_FALSE(ReadTextFile(c.path, text, &refusal)) << c.path;
        EXPECT_EQ(text, "kept");
        if (*c.english == '\0') {
            // A file that is not there is an ordinary failure: the read returns false and the
            // refusal stays empty, so callers cannot count on a message after each failure.
            EXPECT_EQ(refusal.english, "");
            continue;
        }
        // rfind with start 0 can only match at the very beginning, so this tests how the message
        // starts.
        EXPECT_EQ(refusal.english.rfind("Cannot open " + c.path + ": ", 0), 0u) << refusal.english;
        EXPECT_NE(refusal.english.find(c.english), std::string::npos) << refusal.english;
        EXPECT_EQ(refusal.chinese.rfind("无法打开" + c.path, 0), 0u) << refusal.chinese;
        EXPECT_NE(refusal.chinese.find(c.chinese), std::string::npos) << refusal.chinese;
    }
    // The limit is a setting.
    SetInputFileLimit(10);
    std::string text;
    HostMessage refusal;
    // The file has 24 bytes and the limit is now 10. EXPECT matters here: an ASSERT could leave
    // the test before the limit is put back.
    EXPECT_FALSE(ReadTextFile(plain, text, &refusal));
    EXPECT_NE(refusal.english.find("larger than the limit of 10 bytes"), std::string::npos) << refusal.english;
    // The limit stays in force between calls, so later tests that read files would fail if it were
    // not restored.
    SetInputFileLimit(kDefaultInputFileLimit);
    // Skipping comes last, after the other checks have run. A failure recorded earlier still makes
    // the test fail.
    if (!haveNode)
        GTEST_SKIP() << "mknod is not permitted here; the private device node was not tried";
}

TEST(TextFile, WritesThroughSymbolicLinksAndRefusesDevicesFifosAndReadOnlyFiles)
{
    TextFileFolder folder;
    const std::string real = folder.path + "/real.gjf";
    std::ofstream(real) << "old";
    ::chmod(real.c_str(), 0600);
    const std::string link = folder.path + "/link.gjf";
    ASSERT_EQ(symlink("real.gjf", link.c_str()), 0);
    EXPECT_TRUE(WriteTextFile(link, "through the link"));
    struct stat st {};
    // lstat looks at the link itself. It must still be a link, which shows that the write went to
    // its target and did not replace the link with a file.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Contents(real), "through the link");
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // the target keeps its permissions

    // A dangling link: the file it names is created.
    const std::string dangling = folder.path + "/dangling.gjf";
    // The link is made before its target exists, and the name it holds is relative to the folder.
    ASSERT_EQ(symlink("made.gjf", dangling.c_str()), 0);
    EXPECT_TRUE(WriteTextFile(dangling, "made"));
    EXPECT_EQ(Contents(folder.path + "/made.gjf"), "made");

    // Several hard links: the written name gets the new text, the others keep the old.
    const std::string second = folder.path + "/second.gjf";
    // Both names share one file at first. After the write they differ, so the new text must go
    // into a new file that takes over the name; writing into the shared one would change both.
    ASSERT_EQ(::link(real.c_str(), second.c_str()), 0);
    EXPECT_TRUE(WriteTextFile(real, "new"));
    EXPECT_EQ(Contents(real), "new");
    EXPECT_EQ(Contents(second), "through the link");

    const std::string fifo = folder.path + "/pipe.gjf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string readOnly = folder.path + "/kept.gjf";
    std::ofstream(readOnly) << "kept";
    ::chmod(readOnly.c_str(), 0444);
    const std::string node = folder.path + "/node.gjf";
    const bool haveNode = mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const std::string toFifo = folder.path + "/tofifo.gjf";
    ASSERT_EQ(symlink("pipe.gjf", toFifo.c_str()), 0);
    // type is the kind of file that must still be at the path after the refused write.
    struct Case {
        std::string path;
        const char* says;
        mode_t type;
    };
    std::vector<Case> cases = {{fifo, "not a regular file but a FIFO (named pipe).", S_IFIFO},
                               {toFifo, "not a regular file but a FIFO (named pipe).", S_IFIFO},
                               {readOnly, "the file is read-only.", S_IFREG},
                               {folder.path, "not a regular file but a folder.", S_IFDIR},
                               {"/dev/null", "not a regular file but a device.", S_IFCHR}};
    if (haveNode)
        cases.push_back({node, "not a regular file but a device.", S_IFCHR});
    // Counted before the refused writes, so that a temporary file left by any of them shows up in
    // the comparison at the end.
    const int before = EntriesIn(folder.path);
    for (const Case& c : cases) {
        HostMessage refusal;
        EXPECT_FALSE(WriteTextFile(c.path, "new", &refusal)) << c.path;
        EXPECT_EQ(refusal.english, "Cannot write " + c.path + ": " + c.says);
        EXPECT_EQ(refusal.chinese.rfind("无法写入" + c.path, 0), 0u) << refusal.chinese;
        // WriteTargetRefusal answers ahead of the write and must give the same message as the
        // write itself, so a caller can warn early.
        const std::optional<HostMessage> beforehand = WriteTargetRefusal(c.path);
        ASSERT_TRUE(beforehand.has_value());
        EXPECT_EQ(beforehand->english, refusal.english);
        // stat follows links, so the link to the pipe is reported as a FIFO. The kind must be
        // unchanged, meaning no target was replaced by a regular file.
        ASSERT_EQ(stat(c.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.path;
    }
    // Where no file can be made: the system's reason, the same before and after trying.
    const std::string loop = folder.path + "/loop1.gjf";
    // Each of the two links names the other, so following them never arrives at a file.
    ASSERT_EQ(symlink("loop2.gjf", loop.c_str()), 0);
    ASSERT_EQ(symlink("loop1.gjf", (folder.path + "/loop2.gjf").c_str()), 0);
    const std::pair<std::string, std::string> unmade[] = {
        {loop, "its symbolic links lead round in a circle."},
        {folder.path + "/no/such.gjf", "its folder does not exist."},
        {real + "/under.gjf", "a part of its path is not a folder."}};
    for (const auto& [path, says] : unmade) {
        HostMessage failure;
        EXPECT_FALSE(WriteTextFile(path, "new", &failure)) << path;
        EXPECT_EQ(failure.english, "Cannot write " + path + ": " + says);
        EXPECT_EQ(failure.chinese.rfind("无法写入" + path + "：", 0), 0u) << failure.chinese;
        const std::optional<HostMessage> beforehand = WriteTargetRefusal(path);
        ASSERT_TRUE(beforehand.has_value()) << path;
        EXPECT_EQ(beforehand->english, failure.english);
        EXPECT_EQ(beforehand->chinese, failure.chinese);
    }
    EXPECT_EQ(Contents(readOnly), "kept");
    EXPECT_EQ(EntriesIn(folder.path), before + 2); // the two links; no temporary left behind
    // No value means that the write may be tried: here for an existing regular file and, below,
    // for a new name in an existing folder.
    EXPECT_FALSE(WriteTargetRefusal(real).has_value());
    EXPECT_FALSE(WriteTargetRefusal(folder.path + "/new.gjf").has_value());
    if (!haveNode)
        GTEST_SKIP() << "mknod is not permitted here; the private device node was not tried";
}

}  // namespace
