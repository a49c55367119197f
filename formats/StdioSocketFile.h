// CStdioSocketFile: a TCP connection read and written as a text file. Protocols write command
// lines and read replies; UseTempFile then spools the rest of the data into an anonymous local
// file so that readers can seek. Bounded everywhere: connect and read time-outs, an optional
// deadline for a whole head or transfer, lines of at most CStdioFile::kMaxLine bytes, a spool of
// at most GetSpoolLimit bytes. Only an orderly close by the peer ends the data (or the announced
// length, when the protocol gave one); a reset or a time-out raises CFileException.
#pragma once

#include "platform/StdioFile.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Halcyne {

class CStdioSocketFile : public CStdioFile {
public:
    // Connects or throws CFileException ("socket %s:%d: Error: %d" with errno).
    CStdioSocketFile(const std::string& host, int port, int bufferSize = 1024);
    // Takes over a connected socket (a test's socket pair, for one).
    CStdioSocketFile(int connectedSocket, int bufferSize);
    ~CStdioSocketFile() override;

    // Process-wide settings: the time-out of a connect and of each read or write (30 s), and
    // the most bytes UseTempFile spools (1 GiB).
    static void SetTimeoutSeconds(double seconds);
    static double GetTimeoutSeconds();
    static void SetSpoolLimit(uint64_t bytes);
    static uint64_t GetSpoolLimit();
    // The whole-transfer deadline the protocols give a body (10 minutes).
    static void SetTransferSeconds(double seconds);
    static double GetTransferSeconds();

    // Reads that have not finished by the deadline fail, however steadily bytes trickle in:
    // a head, a reply or a body must arrive whole in time.
    void SetDeadlineAfter(double seconds);
    void ClearDeadline() { m_hasDeadline = false; }
    // The data ends after this many more bytes (a Content-Length): bytes past them are not
    // read, and a connection that ends sooner raises CFileException.
    void LimitData(uint64_t bytes);

    // The next byte, or -1 at the end of the data.
    int ReadChar();
    void WriteChar(char c);

    bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr) override;
    unsigned Read(void* buffer, unsigned count) override;
    void Write(const void* buffer, unsigned count) override;
    // Forwarded to the spool; -1 (as unsigned) before it exists.
    uint64_t Seek(int64_t offset, unsigned from) override;
    // Forwarded to the spool; CNotSupportedException before it exists.
    uint64_t GetPosition() const override;
    uint64_t GetLength() const override;
    // Forwarded to the spool; CNotSupportedException before it exists. The duplicate reads on
    // from the first byte not yet consumed here.
    std::unique_ptr<CFile> Duplicate() override;
    void LockRange(uint64_t position, uint64_t count) override;
    void UnlockRange(uint64_t position, uint64_t count) override;
    void SetLength(uint64_t length) override;
    void Flush() override;
    void Close() override;
    void Abort() override;
    bool ReadString(std::string& line) override;
    char* ReadString(char* buffer, unsigned max) override;
    void WriteString(const char* text) override;

    // Copies what is still to come (buffered bytes first) into an anonymous file, mode 0600,
    // never named after anything remote, and serves every later read and seek from it. Past
    // the spool limit, or on a reset or time-out, throws CFileException and nothing is kept.
    bool UseTempFile();
    bool IsSpooled() const { return m_temp != nullptr; }

protected:
    int ReadCharBuf();
    // Called once when the peer has ended the data in order (or the announced length has been
    // read); may throw to refuse data whose transfer the protocol did not confirm.
    virtual void OnDataEnd() {}

private:
    void Connect(const std::string& host, int port);
    void CloseSocket() noexcept;
    // Up to max bytes from the socket within the time-out and deadline; 0 at the data's end.
    unsigned Receive(uint8_t* into, std::size_t max);
    void WaitReadable();

    int m_socket = -1;
    std::unique_ptr<CStdioFile> m_temp;
    int m_bufferSize;
    std::vector<uint8_t> m_readBuffer;
    int m_readCount = 0;
    int m_readPosition = 0;
    std::vector<uint8_t> m_writeBuffer;
    int m_writeCount = 0;
    bool m_hasDeadline = false;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_limited = false;
    uint64_t m_remaining = 0;
    bool m_ended = false;
};

} // namespace Halcyne
