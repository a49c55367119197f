// The socket file against a scripted loopback peer: line reads, the spool and its limit,
// resets and silent peers, and writes to a peer that has gone.
#include "formats/StdioSocketFile.h"
#include "formats/tests/LoopbackPeer.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace {

using namespace Halcyne;
using formats_test::LoopbackPeer;

// Restores the process-wide settings a test changes.
struct SettingsGuard {
    // The old values are taken when the guard is constructed, so declare it before the first
    // setter call in a test.
    double timeout = CStdioSocketFile::GetTimeoutSeconds();
    uint64_t limit = CStdioSocketFile::GetSpoolLimit();
    // Runs on an early return from a failed ASSERT and on an exception too, so later tests do not
    // inherit a short time-out or a small limit.
    ~SettingsGuard()
    {
        CStdioSocketFile::SetTimeoutSeconds(timeout);
        CStdioSocketFile::SetSpoolLimit(limit);
    }
};

// A fresh folder as TMPDIR while it lives.
struct TempFolder {
    std::string path;
    std::string previous;
    bool hadPrevious;
    TempFolder()
    {
        // mkdtemp writes the final name over the X's, so it needs a modifiable string.
        std::string pattern = ::testing::TempDir() + "spool-XXXXXX";
        path = ::mkdtemp(pattern.data());
        const char* old = std::getenv("TMPDIR");
        // Kept apart from the value, because a variable that was unset must be removed again and
        // not set to an empty string.
        hadPrevious = old != nullptr;
        // Copied before setenv, which may invalidate the pointer getenv gave.
        previous = old != nullptr ? old : "";
        ::setenv("TMPDIR", path.c_str(), 1);
    }
    // rmdir removes only an empty folder. Declare the folder before the socket file, so that the
    // file is destroyed first.
    ~TempFolder()
    {
        if (hadPrevious)
            ::setenv("TMPDIR", previous.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        ::rmdir(path.c_str());
    }
    int Entries() const
    {
        // "." and ".." are left out, so an empty folder gives 0.
        int n = 0;
        if (DIR* d = ::opendir(path.c_str())) {
            while (dirent* e = ::readdir(d))
                n += std::string(e->d_name) != "." && std::string(e->d_name) != ".." ? 1 : 0;
            ::closedir(d);
        }
        return n;
    }
};

TEST(SocketFile, LinesEndWithLineFeedOrCarriageReturnLineFeed)
{
    const std::string longLine(5000, 'x');
    LoopbackPeer peer({LoopbackPeer::Send("abc\r\n\r\nplain\n" + longLine + "\nno end"), LoopbackPeer::Close()});
    CStdioSocketFile file("127.0.0.1", peer.Port());
    std::string line;
    const char* expected[] = {"abc", "", "plain"};
    for (const char* e : expected) {
        ASSERT_TRUE(file.ReadString(line));
        EXPECT_EQ(line, e);
    }
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, longLine);
    EXPECT_FALSE(file.ReadString(line)); // a last line without its line feed is not returned
    // Asking again after the end gives false again, not the unfinished line.
    EXPECT_FALSE(file.ReadString(line));
}

TEST(SocketFile, BufferForm)
{
    LoopbackPeer peer({LoopbackPeer::Send("ab\r\nlonger line\nend"), LoopbackPeer::Close()});
    CStdioSocketFile file("127.0.0.1", peer.Port());
    // Seven characters and the terminator: the count passed to ReadString leaves out the
    // terminator, so "longer " fills all 8 bytes.
    char buffer[8];
    ASSERT_NE(file.ReadString(buffer, 7), nullptr);
    // This form keeps the line feed, with the carriage return dropped, while the string form
    // strips both. The kept line feed tells a finished line from a piece of a longer one, whose
    // rest comes with the next call.
    EXPECT_STREQ(buffer, "ab\n");
    ASSERT_NE(file.ReadString(buffer, 7), nullptr);
    EXPECT_STREQ(buffer, "longer ");
    ASSERT_NE(file.ReadString(buffer, 7), nullptr);
    EXPECT_STREQ(buffer, "line\n");
    EXPECT_EQ(file.ReadString(buffer, 7), nullptr);
}

TEST(SocketFile, LinesAreCappedAt64KiB)
{
    // 70000 characters exceed the cap of 65536. The line fails as a whole and is not handed out in
    // pieces.
    LoopbackPeer peer({LoopbackPeer::Send(std::string(70000, 'y') + "\n"), LoopbackPeer::Close()});
    CStdioSocketFile file("127.0.0.1", peer.Port());
    std::string line;
    EXPECT_THROW(file.ReadString(line), CFileException);
}

TEST(SocketFile, SpoolServesTheRestFromTheFirstUnreadByte)
{
    TempFolder folder;
    LoopbackPeer peer({LoopbackPeer::Send("header\nbody 1\nbody 2\n"), LoopbackPeer::Close()});
    CStdioSocketFile file("127.0.0.1", peer.Port());
    // Before spooling, Seek reports failure through its return value, while GetPosition throws.
    EXPECT_EQ(file.Seek(0, CFile::begin), static_cast<uint64_t>(-1));
    EXPECT_THROW(file.GetPosition(), CNotSupportedException);
    std::string line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "header");
    ASSERT_TRUE(file.UseTempFile());
    EXPECT_EQ(folder.Entries(), 0); // anonymous: nothing named in the folder
    // Two lines of 7 bytes each. The header and its line feed were consumed before, so they are
    // not part of the spool.
    EXPECT_EQ(file.GetLength(), 14u);
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "body 1");
    // Offset 0 is now the start of "body 1", not of the header.
    EXPECT_EQ(file.Seek(0, CFile::begin), 0u);
    char bytes[6] = {};
    ASSERT_EQ(file.Read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "body");
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_THROW(file.UseTempFile(), CFileException);
    // WriteString only fills a buffer and does not fail here; the error appears at Flush.
    file.WriteString("x");
    EXPECT_THROW(file.Flush(), CFileException); // nothing to write to any more
}

TEST(SocketFile, AResetMidBodyFails)
{
    TempFolder folder;
    // The pause puts the reset after the data, so the failure comes when part of the body has
    // already been sent.
    LoopbackPeer peer({LoopbackPeer::Send(std::string(3000, 'z')), LoopbackPeer::Wait(100), LoopbackPeer::Reset()});
    CStdioSocketFile file("127.0.0.1", peer.Port());
    EXPECT_THROW(file.UseTempFile(), CFileException);
    // A partial copy must not pass for a complete one, so the file stays unspooled.
    EXPECT_FALSE(file.IsSpooled());
    EXPECT_EQ(folder.Entries(), 0);
}

TEST(SocketFile, ASilentPeerTimesOut)
{
    SettingsGuard settings;
    CStdioSocketFile::SetTimeoutSeconds(0.2);
    // The peer's wait must outlast the time-out; otherwise its close would end the read with false
    // instead of an exception.
    LoopbackPeer peer({LoopbackPeer::Send("start\n"), LoopbackPeer::Wait(1500), LoopbackPeer::Close()});
    CStdioSocketFile file("127.0.0.1", peer.Port());
    std::string line;
    ASSERT_TRUE(file.ReadString(line));
    try {
        file.ReadString(line);
        // Without this line the test would pass when nothing is thrown.
        ADD_FAILURE() << "no time-out";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_lOsError, ETIMEDOUT);
    }
}

TEST(SocketFile, PastTheSpoolLimitNothingIsKept)
{
    SettingsGuard settings;
    TempFolder folder;
    CStdioSocketFile::SetSpoolLimit(1000);
    // Five times the limit. The call throws instead of keeping the first 1000 bytes.
    LoopbackPeer peer({LoopbackPeer::Send(std::string(5000, 'q')), LoopbackPeer::Close()});
    CStdioSocketFile file("127.0.0.1", peer.Port());
    EXPECT_THROW(file.UseTempFile(), CFileException);
    EXPECT_FALSE(file.IsSpooled());
    EXPECT_EQ(folder.Entries(), 0);
}

TEST(SocketFile, ExactlyTheLimitIsKept)
{
    // The limit is inclusive: 1000 bytes against a limit of 1000 still spool.
    SettingsGuard settings;
    CStdioSocketFile::SetSpoolLimit(1000);
    LoopbackPeer peer({LoopbackPeer::Send(std::string(1000, 'q')), LoopbackPeer::Close()});
    CStdioSocketFile file("127.0.0.1", peer.Port());
    EXPECT_TRUE(file.UseTempFile());
    EXPECT_EQ(file.GetLength(), 1000u);
}

TEST(SocketFile, WritesReachThePeerAndAGonePeerRaisesNoSignal)
{
    {
        LoopbackPeer peer({LoopbackPeer::Receive(), LoopbackPeer::Close()});
        CStdioSocketFile file("127.0.0.1", peer.Port());
        file.WriteString("GET /x HTTP/1.0\r\n");
        file.Flush();
        std::string line;
        // Waiting for the end of data first also makes sure the peer has finished receiving before
        // Received() is compared.
        EXPECT_FALSE(file.ReadString(line)); // the peer closed after reading the line
        EXPECT_EQ(peer.Received(), "GET /x HTTP/1.0\r\n");
    }
    LoopbackPeer gone({LoopbackPeer::Reset()});
    CStdioSocketFile file("127.0.0.1", gone.Port());
    std::string line;
    EXPECT_THROW(file.ReadString(line), CFileException); // the reset, never an end of data
    file.WriteString("after the reset\n");
    EXPECT_THROW(file.Flush(), CFileException);          // an error, not SIGPIPE
}

TEST(SocketFile, RefusedConnectionsNameHostPortAndError)
{
    // The peer supplies a port that was just in use and gives it up at the end of the block, so
    // the connection below meets a port with no listener.
    int port;
    {
        LoopbackPeer peer({});
        port = peer.Port();
        CStdioSocketFile unblock("127.0.0.1", port); // lets the peer's accept end
    }
    try {
        CStdioSocketFile file("127.0.0.1", port);
        ADD_FAILURE() << "connected";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_strFileName, "socket 127.0.0.1:" + std::to_string(port) + ": Error: " + std::to_string(ECONNREFUSED));
        EXPECT_EQ(e.m_cause, CFileException::generic);
    }
    // Port numbers end at 65535.
    EXPECT_THROW(CStdioSocketFile("127.0.0.1", 70000), CFileException);
}

TEST(SocketFile, FileOperationsASocketCannotDo)
{
    // Nothing is spooled here. After UseTempFile, GetLength, Duplicate and the range locks do
    // work, as the spool tests show.
    LoopbackPeer peer({LoopbackPeer::Close()});
    CStdioSocketFile file("127.0.0.1", peer.Port());
    EXPECT_THROW(file.Open("x", CFile::modeRead), CNotSupportedException);
    EXPECT_THROW(file.GetLength(), CNotSupportedException);
    EXPECT_THROW(file.SetLength(3), CNotSupportedException);
    EXPECT_THROW(file.Duplicate(), CNotSupportedException);
    EXPECT_THROW(file.LockRange(0, 1), CNotSupportedException);
    EXPECT_THROW(file.UnlockRange(0, 1), CNotSupportedException);
}

// Another open of the spool, through the process's descriptor table (the spool has no name).
std::string SpoolReopenPath(const std::string& folder)
{
    std::string found;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(d)) {
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            char target[4096];
            // readlink adds no terminator, so the target is built from the returned length. The
            // target of a file without a name still begins with its folder's path, which rfind at
            // position 0 tests as a prefix.
            const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
            if (n > 0 && std::string(target, static_cast<std::size_t>(n)).rfind(folder, 0) == 0)
                found = link;
        }
        ::closedir(d);
    }
    return found;
}

TEST(SocketFile, SpoolDuplicatesAndLocks)
{
    TempFolder folder;
    LoopbackPeer peer({LoopbackPeer::Send("head\nline one\nline two\n"), LoopbackPeer::Close()});
    CStdioSocketFile file("127.0.0.1", peer.Port());
    // Takes one character, so the spool has to start at "ead" even if more had already been read
    // from the socket.
    ASSERT_EQ(file.ReadChar(), 'h');
    ASSERT_TRUE(file.UseTempFile());
    std::string line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "ead");
    // The duplicate reads on from the first byte not consumed here, and shares the position.
    std::unique_ptr<CFile> copy = file.Duplicate();
    char bytes[9] = {};
    // These 9 bytes move the shared position on, which is why the original continues with "line
    // two".
    ASSERT_EQ(copy->Read(bytes, 9), 9u);
    EXPECT_EQ(std::string(bytes, 9), "line one\n");
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "line two");

    // A lock of the spool holds against another open of it until it is released.
    const std::string reopen = SpoolReopenPath(folder.path);
    ASSERT_FALSE(reopen.empty());
    // Opening the link makes a separate open of the same file, unlike Duplicate, so the two can
    // hold conflicting locks within one process.
    CFile other(reopen, CFile::modeReadWrite);
    file.LockRange(0, 4);
    try {
        // Byte 2 lies inside the locked bytes 0 to 3.
        other.LockRange(2, 1);
        ADD_FAILURE() << "the spool's lock did not hold";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::lockViolation);
    }
    file.UnlockRange(0, 4);
    EXPECT_NO_THROW(other.LockRange(2, 1));
    // An empty range is refused.
    EXPECT_THROW(file.LockRange(0, 0), CFileException);
}

} // namespace
