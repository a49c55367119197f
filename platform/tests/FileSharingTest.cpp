// A file's duplicate and its range locks: the duplicate shares the position and the locks of the
// open file it copies; a lock holds against every other open of the file, in this process or
// another, until it is released; files in memory do neither.
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FileSharing : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "sharing-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        ASSERT_GE(fd, 0);
        ::close(fd);
        path = pattern;
        std::ofstream(path, std::ios::binary) << "0123456789abcdefghij";
    }
    void TearDown() override { ::unlink(path.c_str()); }

    // The cause of the exception that locking the range through the file raises; 0 when it locks.
    static int LockCause(CFile& file, uint64_t position, uint64_t count)
    {
        try {
            file.LockRange(position, count);
            return 0;
        } catch (const CFileException& e) {
            return e.m_cause;
        }
    }

    std::string path;
};

TEST_F(FileSharing, DuplicateSharesThePositionAndOutlivesTheOriginal)
{
    auto original = std::make_unique<CFile>(path, CFile::modeRead);
    char bytes[8] = {};
    ASSERT_EQ(original->Read(bytes, 3), 3u);  // the reader has read ahead past these
    std::unique_ptr<CFile> copy = original->Duplicate();
    EXPECT_EQ(copy->GetFilePath(), path);
    EXPECT_EQ(copy->GetPosition(), 3u);
    ASSERT_EQ(copy->Read(bytes, 2), 2u);
    EXPECT_EQ(std::string(bytes, 2), "34");
    // One position for both.
    ASSERT_EQ(original->Read(bytes, 2), 2u);
    EXPECT_EQ(std::string(bytes, 2), "56");
    original->Close();
    EXPECT_EQ(copy->Seek(10, CFile::begin), 10u);
    ASSERT_EQ(copy->Read(bytes, 3), 3u);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    EXPECT_THROW(original->Duplicate(), CFileException);
}

TEST_F(FileSharing, ALockHoldsAgainstOtherOpensUntilItIsReleased)
{
    CFile holder(path, CFile::modeReadWrite);
    CFile other(path, CFile::modeReadWrite);
    holder.LockRange(4, 6);  // bytes 4 to 9
    struct Case {
        uint64_t position, count;
        int cause;
    };
    const Case cases[] = {
        {4, 6, CFileException::lockViolation},   // the same range
        {0, 5, CFileException::lockViolation},   // overlapping its start
        {9, 10, CFileException::lockViolation},  // its last byte
        {0, 4, CFileException::none},            // before it
        {10, 5, CFileException::none},           // after it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LockCause(other, c.position, c.count), c.cause) << c.position << "+" << c.count;
        if (c.cause == CFileException::none)
            other.UnlockRange(c.position, c.count);
    }
    // The duplicate holds the lock with its original; another process is refused too.
    std::unique_ptr<CFile> copy = holder.Duplicate();
    EXPECT_EQ(LockCause(*copy, 4, 6), CFileException::none);
    const pid_t child = ::fork();
    if (child == 0) {
        CFile elsewhere(path, CFile::modeReadWrite);
        ::_exit(LockCause(elsewhere, 5, 1) == CFileException::lockViolation ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    holder.UnlockRange(4, 6);
    EXPECT_EQ(LockCause(other, 4, 6), CFileException::none);
    EXPECT_EQ(LockCause(holder, 4, 6), CFileException::lockViolation);
    // Closing the file releases what it held.
    other.Close();
    EXPECT_EQ(LockCause(holder, 4, 6), CFileException::none);
}

TEST_F(FileSharing, EmptyAndOutOfRangeLocksAndClosedFilesAreRefused)
{
    CFile file(path, CFile::modeReadWrite);
    EXPECT_EQ(LockCause(file, 0, 0), CFileException::badSeek);
    EXPECT_EQ(LockCause(file, UINT64_MAX, 1), CFileException::badSeek);
    EXPECT_EQ(LockCause(file, 1, UINT64_MAX), CFileException::badSeek);
    file.Close();
    EXPECT_EQ(LockCause(file, 0, 1), CFileException::invalidFile);
    EXPECT_THROW(file.UnlockRange(0, 1), CFileException);
}

TEST_F(FileSharing, FilesInMemoryNeitherDuplicateNorLock)
{
    CMemFile memory("abc", 3);
    EXPECT_THROW(memory.Duplicate(), CNotSupportedException);
    EXPECT_THROW(memory.LockRange(0, 1), CNotSupportedException);
    EXPECT_THROW(memory.UnlockRange(0, 1), CNotSupportedException);
}

} // namespace
