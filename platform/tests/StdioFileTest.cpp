// CStdioFile: lines across block boundaries, line ends, the last line without its line feed,
// plain reads after a line, and the line-length cap.
#include "platform/Exceptions.h"
#include "platform/StdioFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Binary mode keeps "\r\n" as given. The stream is a temporary that closes at the end of its
// statement, so the bytes are in the file before the path is returned.
std::string WriteTemp(const std::string& name, const std::string& bytes)
{
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(StdioFile, LinesAndWhatFollowsThem)
{
    const std::string longLine(1500, 'k'); // spans several read blocks
    const std::string path = WriteTemp("stdio_lines.txt", "one\r\n\ntwo\n" + longLine + "\nrest");
    CStdioFile file(path, CFile::modeRead);
    std::string line;
    for (const std::string& expected : {std::string("one"), std::string(), std::string("two"), longLine}) {
        // An empty line still counts as a line: the call returns true with an empty string, and
        // "\r\n" is removed as a whole.
        ASSERT_TRUE(file.ReadString(line));
        EXPECT_EQ(line, expected);
    }
    char tail[8] = {};
    EXPECT_EQ(file.Read(tail, sizeof tail), 4u); // plain reads continue where the line ended
    EXPECT_EQ(std::string(tail, 4), "rest");
    file.SeekToBegin();
    char buffer[6];
    // The buffer form keeps the line feed but drops the carriage return, so "one\r\n" arrives as
    // "one\n". The sixth byte of the buffer leaves room for the terminator after 5 characters.
    ASSERT_NE(file.ReadString(buffer, 5), nullptr);
    EXPECT_STREQ(buffer, "one\n");
    std::remove(path.c_str());
}

TEST(StdioFile, ALastLineWithoutLineFeedIsNotALine)
{
    const std::string path = WriteTemp("stdio_last.txt", "only");
    CStdioFile file(path, CFile::modeRead);
    // Starts non-empty so that the check below proves that a failed read clears the string.
    std::string line = "x";
    EXPECT_FALSE(file.ReadString(line));
    EXPECT_EQ(line, "");
    std::remove(path.c_str());
}

TEST(StdioFile, LinesAreCapped)
{
    // One character more than the cap before the line feed, the shortest line that must be
    // refused.
    const std::string path = WriteTemp("stdio_cap.txt", std::string(CStdioFile::kMaxLine + 1, 'c') + "\n");
    CStdioFile file(path, CFile::modeRead);
    std::string line;
    EXPECT_THROW(file.ReadString(line), CFileException);
    std::remove(path.c_str());
}

TEST(StdioFile, WriteString)
{
    const std::string path = ::testing::TempDir() + "stdio_write.txt";
    {
        // The inner scope closes the file, so the line is written out before it is opened again
        // for reading.
        CStdioFile file(path, CFile::modeCreate | CFile::modeWrite);
        file.WriteString("a line\n");
    }
    CStdioFile file(path, CFile::modeRead);
    std::string line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "a line");
    std::remove(path.c_str());
}

} // namespace
