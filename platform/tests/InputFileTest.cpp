// Opening outside files for reading: only regular files within the input limit, never blocking.
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

struct InputFolder {
    InputFolder()
    {
        char pattern[] = "/tmp/inputfile_XXXXXX";
        // mkdtemp fills in the pattern and returns a pointer to that same local array, so the path
        // has to be kept as a string copy.
        path = mkdtemp(pattern);
    }
    ~InputFolder() { std::system(("rm -rf " + path).c_str()); }
    std::string path;
};

// Sets the static input limit for one scope. The destructor restores the default rather than the
// previous value, so these scopes are not meant to nest.
struct InputLimitScope {
    explicit InputLimitScope(uint64_t bytes) { CFile::SetInputLimit(bytes); }
    ~InputLimitScope() { CFile::SetInputLimit(CFile::kDefaultInputLimit); }
};

// Gives the refusal message for a path, or an empty string when the file opens. It also checks
// that a refused file is left closed.
std::string InputRefusalText(const std::string& path)
{
    CFile file;
    CFileException error;
    if (file.OpenInput(path, &error))
        return {};
    EXPECT_FALSE(file.IsOpen());
    return error.what();
}

TEST(InputFile, ReadsARegularFileAndOneThroughASymbolicLink)
{
    InputFolder folder;
    const std::string path = folder.path + "/a.xyz";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // it is opened for reading.
    std::ofstream(path) << "1\nwater\nO 0 0 0\n";
    ASSERT_EQ(symlink(path.c_str(), (folder.path + "/link.xyz").c_str()), 0);
    for (const std::string& name : {path, folder.path + "/link.xyz"}) {
        CFile file;
        ASSERT_TRUE(file.OpenInput(name)) << name;
        char buffer[64] = {};
        // The three lines are 2, 6 and 8 bytes long, 16 in all, fewer than the buffer holds.
        EXPECT_EQ(file.Read(buffer, sizeof buffer), 16u);
        EXPECT_EQ(std::string(buffer, 5), "1\nwat");
    }
}

TEST(InputFile, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    InputFolder folder;
    const std::string fifo = folder.path + "/pipe.pdb";
    // No process writes to this FIFO, so an ordinary open for reading would wait for one and hang
    // the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink((folder.path + "/missing.pdb").c_str(), (folder.path + "/dangling.pdb").c_str()), 0);
    const std::string device = folder.path + "/node.pdb";
    // Creating a device node usually needs privileges, so failure is remembered here instead of
    // failing the test.
    const bool haveNode = mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    struct Case {
        std::string path;
        std::string says;
    };
    std::vector<Case> cases = {
        {fifo, "not a regular file but a FIFO"},
        {"/dev/zero", "not a regular file but a device"},
        {folder.path, "not a regular file but a folder"},
        {folder.path + "/dangling.pdb", "No such file or directory"},
        {folder.path + "/none.pdb", "No such file or directory"},
    };
    if (haveNode)
        cases.push_back({device, "not a regular file but a device"});
    for (const Case& c : cases) {
        const std::string message = InputRefusalText(c.path);
        EXPECT_NE(message.find(c.path), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
    CFileException error;
    CFile file;
    EXPECT_FALSE(file.OpenInput(fifo, &error));
    EXPECT_EQ(error.m_cause, CFileException::invalidFile);
    EXPECT_THROW(file.OpenInputOrThrow(fifo), CFileException);
    // The skip comes last so that the other cases have already been checked.
    if (!haveNode)
        GTEST_SKIP() << "mknod is not permitted here; the private device node was not tried";
}

TEST(InputFile, RefusesAFileLargerThanTheLimitNamingSizeAndLimit)
{
    InputFolder folder;
    // Sparse: its blocks are never written.
    const std::string big = folder.path + "/big.skc";
    // The comma expression first creates the file through a temporary stream and then passes its
    // name. The 64-bit cast is needed because 6 shifted by 30 does not fit in an int.
    ASSERT_EQ(truncate((std::ofstream(big), big.c_str()), int64_t{6} << 30), 0);
    const std::string message = InputRefusalText(big);
    EXPECT_NE(message.find(big), std::string::npos) << message;
    EXPECT_NE(message.find("6.0 GiB (6442450944 bytes)"), std::string::npos) << message;
    EXPECT_NE(message.find("limit of 1.0 GiB (1073741824 bytes)"), std::string::npos) << message;

    // The limit is a setting: a file of exactly the limit opens, one byte more does not.
    const std::string small = folder.path + "/small.xyz";
    std::ofstream(small) << std::string(300, 'x');
    {
        // The inner scope must end before the next limit is set, because its destructor puts the
        // default back.
        InputLimitScope limit(300);
        EXPECT_EQ(InputRefusalText(small), "");
    }
    InputLimitScope limit(299);
    const std::string over = InputRefusalText(small);
    EXPECT_NE(over.find("the file is 300 bytes, larger than the limit of 299 bytes"), std::string::npos)
        << over;
}

} // namespace
