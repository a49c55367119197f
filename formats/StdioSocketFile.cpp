// CStdioSocketFile over a POSIX stream socket.
#include "formats/StdioSocketFile.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace Halcyne {

namespace {

// Reads and writes a connected stream socket through two byte buffers, and can turn the incoming
// data into a seekable local file. Receive fills the read buffer or, for large reads, the caller's
// memory; ReadChar, Read and both ReadString forms draw on that path. UseTempFile reads to the
// data's end, closes the socket and puts a spool in its place, which then serves reads and
// position calls. Written bytes wait until the buffer fills or Flush runs, so a request has to be
// flushed before its reply is awaited or the data is spooled. The settings here are shared by the
// whole process.
double g_timeoutSeconds = 30.0;
uint64_t g_spoolLimit = uint64_t(1) << 30;
double g_transferSeconds = 600.0;

[[noreturn]] void ThrowSocketError(const std::string& host, int port, int error)
{
    throw CFileException(CFileException::generic, error,
                         "socket " + host + ":" + std::to_string(port) + ": Error: " + std::to_string(error));
}

[[noreturn]] void ThrowInvalid()
{
    throw CFileException(CFileException::invalidFile);
}

int TimeoutMilliseconds()
{
    return static_cast<int>(std::lround(g_timeoutSeconds * 1000.0));
}

// The kernel keeps these values per socket, so a later SetTimeoutSeconds does not change them for
// a connection already made. The poll in WaitReadable, by contrast, takes the current setting at
// each wait.
void SetIoTimeouts(int fd)
{
    timeval tv{};
    const long ms = TimeoutMilliseconds();
    // A setting of 2.5 s gives 2500 ms, split into 2 seconds and 500000 microseconds.
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Waits for a non-blocking connect; 0 or the errno of the failure.
int FinishConnect(int fd)
{
    pollfd p{fd, POLLOUT, 0};
    int n;
    do {
        n = ::poll(&p, 1, TimeoutMilliseconds());
    } while (n < 0 && errno == EINTR);
    if (n == 0)
        return ETIMEDOUT;
    if (n < 0)
        return errno;
    // A failed connect also makes the socket ready, so poll alone does not prove success. SO_ERROR
    // holds the outcome: 0 when connected, else the errno of the failure.
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
        return errno;
    return error;
}

// An anonymous read-write file in the temporary folder: O_TMPFILE where the file system has
// it, else a mkstemp file unlinked at once. Never named after the data's source.
int AnonymousFile()
{
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the fallback pattern would point into the root
    // folder.
    const std::string dir = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    std::string pattern = dir + "/halcyne-spool-XXXXXX";
    // mkostemp writes the chosen name over the X's in place, and the unlink below needs that final
    // name. When it fails, its errno is the one UseTempFile reports.
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    ::unlink(pattern.c_str());
    ::fchmod(fd, 0600);
    return fd;
}

} // namespace

void CStdioSocketFile::SetTimeoutSeconds(double seconds)
{
    // NaN, infinity, zero and negative values are ignored and the previous setting stays.
    if (std::isfinite(seconds) && seconds > 0)
        g_timeoutSeconds = seconds;
}

double CStdioSocketFile::GetTimeoutSeconds()
{
    return g_timeoutSeconds;
}

void CStdioSocketFile::SetSpoolLimit(uint64_t bytes)
{
    g_spoolLimit = bytes;
}

uint64_t CStdioSocketFile::GetSpoolLimit()
{
    return g_spoolLimit;
}

// Only stores the value; it takes effect on a transfer when a caller hands it to SetDeadlineAfter.
void CStdioSocketFile::SetTransferSeconds(double seconds)
{
    if (std::isfinite(seconds) && seconds > 0)
        g_transferSeconds = seconds;
}

double CStdioSocketFile::GetTransferSeconds()
{
    return g_transferSeconds;
}

void CStdioSocketFile::SetDeadlineAfter(double seconds)
{
    using namespace std::chrono;
    // Clamping keeps the conversion to clock ticks in range: 1e7 s is about 115 days. Negative
    // values become 0, a deadline that is due at once, while NaN and infinities become the upper
    // bound.
    const double bounded = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e7) : 1e7;
    m_deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(bounded));
    m_hasDeadline = true;
}

void CStdioSocketFile::LimitData(uint64_t bytes)
{
    // Bytes already read ahead count towards the limit. With 300 buffered, a limit of 1000 leaves
    // 700 to receive; a limit of 100 cuts the buffer to its first 100 bytes, drops the other 200
    // and leaves nothing to receive.
    const auto buffered = static_cast<uint64_t>(m_readCount - m_readPosition);
    m_limited = true;
    if (buffered >= bytes) {
        m_readCount = m_readPosition + static_cast<int>(bytes);
        m_remaining = 0;
    } else {
        m_remaining = bytes - buffered;
    }
}

CStdioSocketFile::CStdioSocketFile(const std::string& host, int port, int bufferSize)
    : m_bufferSize(bufferSize > 0 ? bufferSize : 1024)
{
    // Connect comes first and throws on failure. The destructor does not run for an object whose
    // constructor threw, so Connect itself closes each descriptor that did not connect.
    Connect(host, port);
    m_readBuffer.resize(static_cast<std::size_t>(m_bufferSize));
    m_writeBuffer.resize(static_cast<std::size_t>(m_bufferSize));
}

// The object owns the descriptor from here on: Close, Abort, UseTempFile or the destructor closes
// it.
CStdioSocketFile::CStdioSocketFile(int connectedSocket, int bufferSize)
    : m_socket(connectedSocket), m_bufferSize(bufferSize > 0 ? bufferSize : 1024)
{
    SetIoTimeouts(m_socket);
    m_readBuffer.resize(static_cast<std::size_t>(m_bufferSize));
    m_writeBuffer.resize(static_cast<std::size_t>(m_bufferSize));
}

CStdioSocketFile::~CStdioSocketFile()
{
    // An exception leaving a destructor would end the program, so a failed last Flush is swallowed
    // here. Callers who need to know whether the bytes were sent must call Flush or Close
    // themselves.
    try {
        Flush();
    } catch (const CException&) {
        // The peer is gone; what was not sent is lost either way.
    }
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_WR);
    CloseSocket();
}

void CStdioSocketFile::Connect(const std::string& host, int port)
{
    if (port < 0 || port > 65535)
        ThrowSocketError(host, port, EINVAL);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses) != 0 || addresses == nullptr)
        ThrowSocketError(host, port, EHOSTUNREACH);
    // Holds the failure of the address tried last, which is the one reported when none connects.
    // Each address gets the full time-out of its own.
    int error = ECONNREFUSED;
    for (const addrinfo* a = addresses; a != nullptr; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        int result = ::connect(fd, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect normally returns EINPROGRESS, and FinishConnect then waits for
        // the result. After success the socket is made blocking again, because the send and
        // receive time-outs act only on blocking calls.
        error = result == 0 ? 0 : (errno == EINPROGRESS ? FinishConnect(fd) : errno);
        if (error == 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            SetIoTimeouts(fd);
            m_socket = fd;
            break;
        }
        ::close(fd);
    }
    freeaddrinfo(addresses);
    if (m_socket < 0)
        ThrowSocketError(host, port, error);
}

void CStdioSocketFile::CloseSocket() noexcept
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

int CStdioSocketFile::ReadChar()
{
    if (m_readPosition < m_readCount)
        return m_readBuffer[static_cast<std::size_t>(m_readPosition++)];
    return ReadCharBuf();
}

int CStdioSocketFile::ReadCharBuf()
{
    // Called only with the read buffer drained, since it overwrites it from the start. The spool
    // takes precedence over the socket. At the data's end the counters stay as they were, so a
    // further call asks the source again and gets -1 again.
    int n = 0;
    if (m_temp != nullptr)
        n = static_cast<int>(m_temp->Read(m_readBuffer.data(), static_cast<unsigned>(m_bufferSize)));
    else if (m_socket >= 0)
        n = static_cast<int>(Receive(m_readBuffer.data(), static_cast<std::size_t>(m_bufferSize)));
    else
        ThrowInvalid();
    if (n <= 0)
        return -1;
    m_readCount = n;
    m_readPosition = 0;
    return ReadChar();
}

void CStdioSocketFile::WaitReadable()
{
    using namespace std::chrono;
    int wait = TimeoutMilliseconds();
    bool deadlineNearer = false;
    if (m_hasDeadline) {
        const auto left = duration_cast<milliseconds>(m_deadline - steady_clock::now()).count();
        if (left < wait) {
            // A deadline already passed gives a negative remainder, and poll would take that as a
            // wait without end, so it becomes 0. With a 30000 ms time-out and 2500 ms left, the
            // wait is 2500 ms and running out is reported as the transfer being late, not as a
            // silent peer.
            wait = static_cast<int>(std::max<long long>(left, 0));
            deadlineNearer = true;
        }
    }
    pollfd p{m_socket, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, wait);
    } while (ready < 0 && errno == EINTR);
    if (ready > 0)
        return;
    if (ready == 0 && deadlineNearer)
        throw CFileException(CFileException::generic, ETIMEDOUT, "socket read: the transfer did not finish in time");
    const int error = ready == 0 ? ETIMEDOUT : errno;
    throw CFileException(CFileException::generic, error, "socket read: Error: " + std::to_string(error));
}

unsigned CStdioSocketFile::Receive(uint8_t* into, std::size_t max)
{
    // The end is noticed on the read after the last announced byte, not together with it. m_ended
    // is set before OnDataEnd, so the hook runs once even if it throws, and later calls return 0
    // without touching the socket.
    if (m_ended || (m_limited && m_remaining == 0)) {
        if (!m_ended) {
            m_ended = true;
            OnDataEnd();
        }
        return 0;
    }
    // Asking for no more than the remainder leaves bytes past the announced length unread and
    // keeps the subtraction below from wrapping.
    if (m_limited)
        max = static_cast<std::size_t>(std::min<uint64_t>(max, m_remaining));
    WaitReadable();
    ssize_t got;
    do {
        got = ::recv(m_socket, into, max, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        // A time-out or a reset: the data is incomplete, never its end.
        const int error = (errno == EAGAIN || errno == EWOULDBLOCK) ? ETIMEDOUT : errno;
        throw CFileException(CFileException::generic, error, "socket read: Error: " + std::to_string(error));
    }
    if (got == 0) {
        // With an announced length, a close by the peer before the last byte is a truncated
        // transfer and must not pass for the end. Without one, the close is the only end mark
        // there is.
        if (m_limited)
            throw CFileException(CFileException::endOfFile, 0,
                                 "socket read: the data ended " + std::to_string(m_remaining) + " bytes early");
        m_ended = true;
        OnDataEnd();
        return 0;
    }
    if (m_limited)
        m_remaining -= static_cast<uint64_t>(got);
    return static_cast<unsigned>(got);
}

unsigned CStdioSocketFile::Read(void* buffer, unsigned count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    unsigned stored = 0;
    // Buffered bytes first; once spooled and drained, straight from the spool.
    while (stored < count && m_readPosition < m_readCount)
        out[stored++] = m_readBuffer[static_cast<std::size_t>(m_readPosition++)];
    if (m_temp != nullptr)
        return stored + (stored < count ? m_temp->Read(out + stored, count - stored) : 0);
    // Large reads go straight from the socket into the caller's buffer.
    while (m_socket >= 0 && count - stored >= static_cast<unsigned>(m_bufferSize)) {
        // Receive may return less than asked, so the loop goes on until the rest is smaller than
        // the buffer. For 3000 bytes with a 1024-byte buffer, pieces of 1448 and 1100 leave 452,
        // which ReadChar then takes through the buffer, keeping any surplus for the next read.
        const unsigned n = Receive(out + stored, count - stored);
        if (n == 0)
            return stored;
        stored += n;
    }
    while (stored < count) {
        const int c = ReadChar();
        if (c < 0)
            break;
        out[stored++] = static_cast<uint8_t>(c);
    }
    return stored;
}

bool CStdioSocketFile::ReadString(std::string& line)
{
    line.clear();
    int c = ReadChar();
    if (c < 0)
        return false;
    for (; c >= 0; c = ReadChar()) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        // Checked before appending, so a peer that never sends a line break cannot grow the string
        // without bound. A carriage return before the break counts towards the limit too.
        if (line.size() >= kMaxLine)
            throw CFileException(CFileException::generic, 0, "socket read: line too long");
        line += static_cast<char>(c);
    }
    line.clear(); // the data ended inside the line
    return false;
}

char* CStdioSocketFile::ReadString(char* buffer, unsigned max)
{
    // Takes its bytes from ReadChar like the other overload, so the two can be mixed without
    // losing buffered bytes.
    return ReadLineInto(buffer, max, [this] { return ReadChar(); });
}

void CStdioSocketFile::WriteChar(char c)
{
    // A full buffer is sent only when one more byte arrives, so even an exact fill still needs a
    // Flush.
    if (m_writeCount >= m_bufferSize)
        Flush();
    m_writeBuffer[static_cast<std::size_t>(m_writeCount++)] = static_cast<uint8_t>(c);
}

void CStdioSocketFile::Write(const void* buffer, unsigned count)
{
    const auto* in = static_cast<const char*>(buffer);
    for (unsigned i = 0; i < count; ++i)
        WriteChar(in[i]);
}

void CStdioSocketFile::WriteString(const char* text)
{
    Write(text, static_cast<unsigned>(std::strlen(text)));
}

void CStdioSocketFile::Flush()
{
    if (m_writeCount == 0)
        return;
    if (m_socket < 0 || m_temp != nullptr)
        ThrowInvalid();
    std::size_t sent = 0;
    const auto total = static_cast<std::size_t>(m_writeCount);
    // send may accept only part of the bytes, so the loop resumes after those already taken.
    while (sent < total) {
        // MSG_NOSIGNAL: a closed peer is an error, not a SIGPIPE.
        const ssize_t n = ::send(m_socket, m_writeBuffer.data() + sent, total - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = (errno == EAGAIN || errno == EWOULDBLOCK) ? ETIMEDOUT : errno;
            // Part of the buffer may have gone out already. Dropping it all keeps a later Flush,
            // such as the destructor's, from sending the same bytes twice.
            m_writeCount = 0;
            throw CFileException(CFileException::generic, error, "socket write: Error: " + std::to_string(error));
        }
        sent += static_cast<std::size_t>(n);
    }
    m_writeCount = 0;
}

void CStdioSocketFile::Close()
{
    // If this throws, the socket or spool is still open and Abort or the destructor releases it. A
    // second Close finds neither and throws invalidFile.
    Flush();
    if (m_temp != nullptr) {
        m_temp->Close();
        m_temp.reset();
    } else if (m_socket >= 0) {
        CloseSocket();
    } else {
        ThrowInvalid();
    }
}

// Unlike Close, discards pending output instead of sending it, and may be called when nothing is
// open.
void CStdioSocketFile::Abort()
{
    m_writeCount = 0;
    m_temp.reset();
    CloseSocket();
}

bool CStdioSocketFile::Open(const std::string&, unsigned, CFileException*)
{
    AfxThrowNotSupportedException();
}

uint64_t CStdioSocketFile::Seek(int64_t offset, unsigned from)
{
    if (m_temp == nullptr)
        return static_cast<uint64_t>(-1);
    m_readCount = m_readPosition = 0;
    return m_temp->Seek(offset, from);
}

uint64_t CStdioSocketFile::GetPosition() const
{
    if (m_temp == nullptr)
        AfxThrowNotSupportedException();
    // The spool stands past the bytes read ahead. After 1024 were fetched and 10 consumed, 1024 -
    // 1014 gives position 10.
    return m_temp->GetPosition() - static_cast<uint64_t>(m_readCount - m_readPosition);
}

uint64_t CStdioSocketFile::GetLength() const
{
    if (m_temp == nullptr)
        AfxThrowNotSupportedException();
    return m_temp->GetLength();
}

std::unique_ptr<CFile> CStdioSocketFile::Duplicate()
{
    if (m_temp == nullptr)
        AfxThrowNotSupportedException();
    // Bytes buffered here are given back to the spool, so that both files stand at the same byte.
    if (m_readPosition < m_readCount) {
        // With 1024 bytes fetched and 10 consumed, the spool steps back 1014, and the emptied
        // buffer makes this object refill from there too.
        m_temp->Seek(-static_cast<int64_t>(m_readCount - m_readPosition), CFile::current);
        m_readCount = m_readPosition = 0;
    }
    return m_temp->Duplicate();
}

void CStdioSocketFile::LockRange(uint64_t position, uint64_t count)
{
    if (m_temp == nullptr)
        AfxThrowNotSupportedException();
    m_temp->LockRange(position, count);
}

void CStdioSocketFile::UnlockRange(uint64_t position, uint64_t count)
{
    if (m_temp == nullptr)
        AfxThrowNotSupportedException();
    m_temp->UnlockRange(position, count);
}

// Refused even once a spool exists, unlike the calls above that are forwarded to it.
void CStdioSocketFile::SetLength(uint64_t)
{
    AfxThrowNotSupportedException();
}

bool CStdioSocketFile::UseTempFile()
{
    if (m_temp != nullptr || m_socket < 0)
        ThrowInvalid();
    const int fd = AnonymousFile();
    if (fd < 0)
        throw CFileException(CFileException::generic, errno, "could not create a temporary file");
    // Owned from here: any failure below closes it, and with it the only link to its bytes.
    std::unique_ptr<CStdioFile> spool = CStdioFile::Adopt(fd, std::string());
    const uint64_t limit = g_spoolLimit;
    uint64_t total = 0;
    std::vector<uint8_t> block(64 * 1024);
    for (;;) {
        const unsigned n = Read(block.data(), static_cast<unsigned>(block.size()));
        if (n == 0)
            break;
        // total never exceeds limit, so the subtraction cannot wrap, whereas total + n could
        // overflow near the top of the range. With a limit of 100000 and 65536 stored, a block of
        // 40000 is more than the 34464 left and is refused before it is written.
        if (n > limit - total)
            throw CFileException(CFileException::diskFull, EFBIG,
                                 "the data exceeds the limit of " + std::to_string(limit) + " bytes");
        spool->Write(block.data(), n);
        total += n;
    }
    // Reached only after Read returned 0, so OnDataEnd has accepted the data. m_temp is set last
    // because Read switches to the spool as soon as it is non-null; set before the loop, it would
    // make the spool read from itself.
    CloseSocket();
    spool->SeekToBegin();
    m_temp = std::move(spool);
    m_readCount = m_readPosition = 0;
    return true;
}

} // namespace Halcyne
