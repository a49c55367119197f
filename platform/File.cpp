// Files of the class-library layer.
#include "platform/File.h"

#include "platform/Exceptions.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads and writes bytes behind one interface, either through a POSIX descriptor or in memory. A
// descriptor file keeps a 64 KiB read-ahead block, so the kernel's offset can stand past the point
// its caller has reached; Write, SetLength and Duplicate first move it back, while Seek and
// GetPosition count the unread bytes in. Once a file is duplicated, both sides bypass the block
// because they share one offset. A memory file holds either its own vector or a view kept alive by
// an owner, and copies the view before changing it. System errors become CFileException from an
// errno saved before later calls can overwrite it.
[[noreturn]] void ThrowErrno(const std::string& path)
{
    const int err = errno;
    throw CFileException(CFileException::OsErrorToCause(err), err, path);
}

// One read(2), made again when a signal interrupts it; 0 at the end of the data.
std::size_t ReadOnce(int fd, char* out, std::size_t count, const std::string& path)
{
    for (;;) {
        const ssize_t n = ::read(fd, out, count);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            ThrowErrno(path);
    }
}

// Relaxed order is enough because the number stands alone and publishes no other data. A new limit
// applies to later checks; files already open are not looked at again.
std::atomic<uint64_t> g_inputLimit{CFile::kDefaultInputLimit};

// What a non-regular file is, for the message that refuses it.
const char* KindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO (named pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

std::string SizeText(uint64_t bytes)
{
    // The unit follows the size: 1073741824 bytes are 1024 MiB and print as "1.0 GiB (1073741824
    // bytes)", while anything under 1 MiB is given in bytes alone.
    const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
    if (mib < 1.0)
        return FormatText("%llu bytes", static_cast<unsigned long long>(bytes));
    if (mib >= 1024.0)
        return FormatText("%.1f GiB (%llu bytes)", mib / 1024.0, static_cast<unsigned long long>(bytes));
    return FormatText("%.1f MiB (%llu bytes)", mib, static_cast<unsigned long long>(bytes));
}

// Empty when the file may be read; else why not.
std::string InputRefusal(const struct stat& st)
{
    // The kind is checked first, as st_size is a count of content bytes only for a regular file. A
    // size equal to the limit still passes.
    if (!S_ISREG(st.st_mode))
        return std::string("not a regular file but ") + KindOf(st.st_mode);
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const uint64_t limit = CFile::GetInputLimit();
    if (size > limit)
        return "the file is " + SizeText(size) + ", larger than the limit of " + SizeText(limit) + " for input files";
    return {};
}

} // namespace

uint64_t CFile::GetInputLimit()
{
    return g_inputLimit.load(std::memory_order_relaxed);
}

void CFile::SetInputLimit(uint64_t bytes)
{
    g_inputLimit.store(bytes, std::memory_order_relaxed);
}

bool CFile::OpenInput(const std::string& path, CFileException* error)
{
    // A file already open is closed before the new path is looked at, so a failed call leaves this
    // object closed, with its former path still in m_path.
    if (m_fd >= 0)
        Abort();
    auto fail = [&](CFileException e) {
        if (error != nullptr)
            *error = std::move(e);
        return false;
    };
    auto failErrno = [&] {
        const int err = errno;
        return fail(CFileException(CFileException::OsErrorToCause(err), err, path));
    };
    // Looked at before opening, so that no device is ever opened; then again on the descriptor
    // in case the name changed in between. O_NONBLOCK keeps a FIFO from waiting for a writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return failErrno();
    if (std::string why = InputRefusal(st); !why.empty())
        return fail(CFileException(CFileException::invalidFile, path, why));
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failErrno();
    std::string why;
    if (::fstat(fd, &st) != 0) {
        // close may overwrite errno, so the fstat error is put back before failErrno reads it.
        // Until m_fd takes the descriptor, each failure path has to close it by hand, as the
        // destructor does not know of it.
        const int err = errno;
        ::close(fd);
        errno = err;
        return failErrno();
    }
    why = InputRefusal(st);
    if (!why.empty()) {
        ::close(fd);
        return fail(CFileException(CFileException::invalidFile, path, why));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    m_path = path;
    m_aheadAt = m_aheadEnd = 0;
    return true;
}

void CFile::OpenInputOrThrow(const std::string& path)
{
    CFileException error;
    if (!OpenInput(path, &error))
        throw error;
}

CFile::CFile(const std::string& path, unsigned flags)
{
    CFileException error;
    // When Open fails, no descriptor is held, so throwing here leaks nothing even though the
    // destructor does not run for an object whose constructor throws.
    if (!Open(path, flags, &error))
        throw error;
}

CFile::~CFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CFile::Open(const std::string& path, unsigned flags, CFileException* error)
{
    if (m_fd >= 0)
        Abort();
    int oflags = O_CLOEXEC;
    // The low two bits choose the access, and the value 3 falls to read-only. Creating also
    // empties an existing file unless modeNoTruncate is set: modeCreate with modeWrite gives
    // O_WRONLY, O_CREAT and O_TRUNC. Without modeCreate, modeNoTruncate changes nothing.
    switch (flags & 3) {
    case modeWrite: oflags |= O_WRONLY; break;
    case modeReadWrite: oflags |= O_RDWR; break;
    default: oflags |= O_RDONLY; break;
    }
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    const int fd = ::open(path.c_str(), oflags, 0666);
    if (fd < 0) {
        const int err = errno;
        if (error != nullptr)
            *error = CFileException(CFileException::OsErrorToCause(err), err, path);
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_aheadAt = m_aheadEnd = 0;
    m_sharesPosition = false;
    return true;
}

unsigned CFile::ReadDirect(char* out, unsigned count)
{
    unsigned total = 0;
    // A single read may return fewer bytes than asked before the end is reached, so the loop goes
    // on until the count is met or a read returns 0.
    while (total < count) {
        const std::size_t n = ReadOnce(m_fd, out + total, count - total, m_path);
        if (n == 0)
            break;
        total += static_cast<unsigned>(n);
    }
    return total;
}

unsigned CFile::Read(void* buffer, unsigned count)
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, 0, m_path);
    auto* out = static_cast<char*>(buffer);
    if (m_sharesPosition)
        return ReadDirect(out, count);
    unsigned total = 0;
    while (total < count) {
        if (Unread() == 0) {
            // With the block empty, a large remainder goes straight to the caller's buffer and
            // saves a copy. After 100 bytes are taken from a full block, a read of 100000 copies
            // the 65436 left there; the remaining 34564 are below 65536, so the block is refilled
            // for them.
            if (count - total >= kReadAheadBytes)
                return total + ReadDirect(out + total, count - total);
            if (!m_ahead)
                m_ahead = std::make_unique<char[]>(kReadAheadBytes);
            const std::size_t n = ReadOnce(m_fd, m_ahead.get(), kReadAheadBytes, m_path);
            m_aheadAt = 0;
            m_aheadEnd = n;
            if (n == 0)
                break;
        }
        const std::size_t n = std::min<std::size_t>(count - total, Unread());
        std::memcpy(out + total, m_ahead.get() + m_aheadAt, n);
        m_aheadAt += n;
        total += static_cast<unsigned>(n);
    }
    return total;
}

void CFile::GiveBackReadAhead()
{
    if (Unread() == 0)
        return;
    // The descriptor stands Unread() bytes past the reader. After 100 bytes of a first full block
    // it is at 65536, and stepping back 65436 puts it at 100. Without this step a write would land
    // at 65536.
    const off_t back = -static_cast<off_t>(Unread());
    m_aheadAt = m_aheadEnd = 0;
    if (m_fd >= 0 && ::lseek(m_fd, back, SEEK_CUR) < 0) {
        const int err = errno;
        throw CFileException(CFileException::badSeek, err, m_path);
    }
}

void CFile::Write(const void* buffer, unsigned count)
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, 0, m_path);
    GiveBackReadAhead();
    const auto* in = static_cast<const char*>(buffer);
    unsigned total = 0;
    // write may take only part of the data, so the rest is offered again from where it stopped. If
    // an error is thrown midway, the bytes already written stay in the file.
    while (total < count) {
        const ssize_t n = ::write(m_fd, in + total, count - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(m_path);
        }
        total += static_cast<unsigned>(n);
    }
}

uint64_t CFile::Seek(int64_t offset, unsigned from)
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, 0, m_path);
    if (from == current && Unread() > 0) {
        // A step within what was read ahead (a line reader giving back the rest of its block)
        // moves in memory.
        if (offset >= -static_cast<int64_t>(m_aheadAt) && offset <= static_cast<int64_t>(Unread())) {
            const uint64_t here = GetPosition(); // a descriptor that cannot seek fails as before
            m_aheadAt = static_cast<std::size_t>(static_cast<int64_t>(m_aheadAt) + offset);
            return here + static_cast<uint64_t>(offset);
        }
        // The caller's offset counts from the reader, lseek's from the descriptor, so the unread
        // bytes are taken off. With the reader at 100 and the descriptor at 65536, a step of 70000
        // becomes 4564 and ends at 70100.
        offset -= static_cast<int64_t>(Unread());
    }
    m_aheadAt = m_aheadEnd = 0;
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    const off_t pos = ::lseek(m_fd, offset, whence);
    if (pos < 0) {
        const int err = errno;
        throw CFileException(CFileException::badSeek, err, m_path);
    }
    return static_cast<uint64_t>(pos);
}

uint64_t CFile::GetPosition() const
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, 0, m_path);
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0) {
        const int err = errno;
        throw CFileException(CFileException::badSeek, err, m_path);
    }
    return static_cast<uint64_t>(pos) - Unread();
}

uint64_t CFile::GetLength() const
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, 0, m_path);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        ThrowErrno(m_path);
    return static_cast<uint64_t>(st.st_size);
}

void CFile::SetLength(uint64_t length)
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, 0, m_path);
    GiveBackReadAhead();
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0)
        ThrowErrno(m_path);
}

void CFile::Flush()
{
    // Writes go straight to the descriptor; nothing is held back here.
}

void CFile::Close()
{
    m_aheadAt = m_aheadEnd = 0;
    if (m_fd >= 0) {
        const int fd = m_fd;
        // The member is cleared before close can fail, so after a throw the file counts as closed
        // and the destructor does not close the same number again, which another open may have
        // been given by then.
        m_fd = -1;
        if (::close(fd) != 0)
            ThrowErrno(m_path);
    }
}

void CFile::Abort()
{
    m_aheadAt = m_aheadEnd = 0;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

std::unique_ptr<CFile> CFile::Duplicate()
{
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, 0, m_path);
    GiveBackReadAhead(); // the shared position is where this file's reader stands
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        ThrowErrno(m_path);
    auto copy = std::make_unique<CFile>();
    copy->m_fd = fd;
    copy->m_path = m_path;
    // Both objects now move one kernel offset, and bytes read ahead by one would be skipped by the
    // other. The flag therefore goes on this file as well as on the copy.
    copy->m_sharesPosition = m_sharesPosition = true;
    return copy;
}

namespace {

// Sets or clears an open-file-description lock; a count of 0 is refused, as it would lock to the
// end of the file and beyond.
void RangeLock(int fd, const std::string& path, uint64_t position, uint64_t count, short type)
{
    if (fd < 0)
        throw CFileException(CFileException::invalidFile, 0, path);
    constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    // Testing position first keeps the subtraction from wrapping, and comparing count with the
    // room left avoids a sum that could overflow.
    if (count == 0 || position > kMaxOffset || count > kMaxOffset - position)
        throw CFileException(CFileException::badSeek, EINVAL, path);
    // The zeroed structure matters: open-file-description locks require l_pid to be 0.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(position);
    lock.l_len = static_cast<off_t>(count);
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int err = errno;
        if (err == EINTR)
            continue;
        // F_OFD_SETLK does not wait, so a conflict comes back at once as EAGAIN or EACCES. It is
        // told apart here because OsErrorToCause would turn these into generic and accessDenied.
        const int cause = err == EAGAIN || err == EACCES ? CFileException::lockViolation : CFileException::OsErrorToCause(err);
        throw CFileException(cause, err, path);
    }
}

} // namespace

void CFile::LockRange(uint64_t position, uint64_t count)
{
    RangeLock(m_fd, m_path, position, count, F_WRLCK);
}

void CFile::UnlockRange(uint64_t position, uint64_t count)
{
    RangeLock(m_fd, m_path, position, count, F_UNLCK);
}

std::string CFile::GetFileName() const
{
    const auto slash = m_path.find_last_of('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

CMemFile::CMemFile(unsigned growBytes)
{
    m_data.reserve(growBytes);
}

CMemFile::CMemFile(const void* data, std::size_t size)
    : m_data(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
{
}

CMemFile::CMemFile(std::vector<uint8_t> data) : m_data(std::move(data)) {}

CMemFile::CMemFile(std::shared_ptr<const std::vector<uint8_t>> shared)
{
    if (!shared)
        return;
    m_view = shared->data();
    m_viewSize = shared->size();
    m_whole = shared.get();
    // The owner is moved last, since the lines above still read through shared. A null pointer
    // returns earlier and leaves an empty file that uses m_data.
    m_owner = std::move(shared);
}

CMemFile::CMemFile(std::shared_ptr<const void> owner, const uint8_t* data, std::size_t size)
    : m_owner(std::move(owner)), m_view(data), m_viewSize(size)
{
    // With no owner, nothing would keep the bytes alive, so the view is dropped and the file is
    // empty.
    if (!m_owner) {
        m_view = nullptr;
        m_viewSize = 0;
    }
}

const std::vector<uint8_t>& CMemFile::Data() const
{
    // A view of a whole vector is returned without a copy. Write, SetLength, Close and Detach can
    // release or change the bytes behind the reference, so fetch it again after them.
    if (m_whole != nullptr)
        return *m_whole;
    Own();
    return m_data;
}

void CMemFile::Own() const
{
    if (!m_owner)
        return;
    // The copy has to come before the reset, which may free the bytes if this was the last owner.
    // Clearing m_owner is also what switches Bytes() and Size() over to m_data.
    m_data.assign(m_view, m_view + m_viewSize);
    m_owner.reset();
    m_view = nullptr;
    m_viewSize = 0;
    m_whole = nullptr;
}

bool CMemFile::Open(const std::string&, unsigned, CFileException* error)
{
    if (error != nullptr)
        *error = CFileException(CFileException::generic);
    return false;
}

unsigned CMemFile::Read(void* buffer, unsigned count)
{
    const std::size_t size = Size();
    // A seek may leave the position past the end; returning here also keeps size - m_position from
    // wrapping below zero.
    if (m_position >= size)
        return 0;
    const std::size_t n = std::min<std::size_t>(count, size - m_position);
    std::memcpy(buffer, Bytes() + m_position, n);
    m_position += n;
    return static_cast<unsigned>(n);
}

void CMemFile::Write(const void* buffer, unsigned count)
{
    if (count == 0)
        return;
    Own();
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (m_position > m_data.size())
        m_data.resize(m_position); // a seek past the end reads back as zeros
    // The write splits into bytes that overwrite and bytes that append. With 10 bytes held,
    // position 8 and count 5, over is 2, the other 3 are appended, and the position becomes 13.
    const std::size_t over = std::min<std::size_t>(count, m_data.size() - m_position);
    if (over > 0)
        std::memcpy(m_data.data() + m_position, bytes, over);
    // Appended bytes are inserted: growing by resize would zero them first. Each growth copies
    // the bytes so far into a new buffer whose pages fault in again: growing fourfold, those
    // copies come to a third to four thirds of the final size, doubling to once or twice it.
    // Room not yet written costs address space only.
    const std::size_t needed = m_data.size() + (count - over);
    if (needed > m_data.capacity())
        m_data.reserve(std::max(needed, m_data.capacity() * 4));
    m_data.insert(m_data.end(), bytes + over, bytes + count);
    m_position += count;
}

uint64_t CMemFile::Seek(int64_t offset, unsigned from)
{
    const int64_t base = from == current ? static_cast<int64_t>(m_position)
                         : from == end   ? static_cast<int64_t>(Size())
                                         : 0;
    const int64_t target = base + offset;
    // A target before the start is refused with the position unchanged. One past the end is
    // accepted and adds no bytes until something is written there.
    if (target < 0)
        throw CFileException(CFileException::badSeek);
    m_position = static_cast<std::size_t>(target);
    return m_position;
}

void CMemFile::SetLength(uint64_t length)
{
    Own();
    m_data.resize(length);
    // Shortening pulls the position back to the new end; growing adds zeros and leaves it alone.
    m_position = std::min<std::size_t>(m_position, m_data.size());
}

std::unique_ptr<CFile> CMemFile::Duplicate()
{
    AfxThrowNotSupportedException();
}

void CMemFile::LockRange(uint64_t, uint64_t)
{
    AfxThrowNotSupportedException();
}

void CMemFile::UnlockRange(uint64_t, uint64_t)
{
    AfxThrowNotSupportedException();
}

void CMemFile::Close()
{
    m_owner.reset();
    m_view = nullptr;
    m_viewSize = 0;
    m_whole = nullptr;
    // The object stays usable after closing, as an empty file at position 0 that can be written
    // again.
    m_data.clear();
    m_position = 0;
}

std::vector<uint8_t> CMemFile::Detach()
{
    // Shared bytes are copied first, so the caller receives a vector of its own and the other
    // holders keep theirs; bytes already owned are moved without a copy.
    Own();
    std::vector<uint8_t> out = std::move(m_data);
    m_data.clear();
    m_position = 0;
    return out;
}
