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
#include <unistd.h>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int Entries(const std::string& dir)
{
    int n = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d))
        n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(d);
    return n;
}

struct Folder {
    Folder()
    {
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
        EXPECT_EQ(ReadAll(target), "old");
        file.Close();
    }
    EXPECT_EQ(ReadAll(target), "new content");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(folder.path), 1);
}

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
    EXPECT_FALSE(file.Open("/nonexistent-folder/doc.zlv", CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_NE(error.m_cause, CFileException::none);
}

} // namespace
