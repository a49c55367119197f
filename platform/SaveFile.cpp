// CSaveFile: write to a temporary beside the target, rename it over the target on Close.
#include "platform/SaveFile.h"

#include "platform/Exceptions.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a save to path writes: symbolic links followed to what they name (which need not
// exist yet). Fails with ELOOP on a cycle or a chain too long to be real.
bool FollowLinks(const std::string& path, std::string& target, int& err)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(target.c_str(), buffer.data(), buffer.size());
        if (n < 0 || static_cast<std::size_t>(n) >= buffer.size()) {
            err = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        const std::string next(buffer.data(), static_cast<std::size_t>(n));
        target = next.front() == '/' ? next : FolderOf(target) + "/" + next;
    }
    err = ELOOP;
    return false;
}

// Empty when target may be replaced by a save; else why not.
std::string SaveRefusal(const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return {}; // a new file
    if (S_ISFIFO(st.st_mode))
        return "cannot save over a FIFO (named pipe), not a regular file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "cannot save over a device, not a regular file";
    if (S_ISDIR(st.st_mode))
        return "cannot save over a folder";
    if (!S_ISREG(st.st_mode))
        return "cannot save over something that is not a regular file";
    if ((st.st_mode & 0222) == 0)
        return "the file is read-only";
    // Write bits that are someone else's: the folder may let the save replace the file, but the
    // user may not change it.
    if (::access(target.c_str(), W_OK) != 0 && errno != EROFS)
        return "no permission to write the file";
    return {};
}

} // namespace

CSaveFile::Refusal CSaveFile::CheckTarget(const std::string& path)
{
    std::string target;
    int err = 0;
    if (!FollowLinks(path, target, err))
        return {CFileException::OsErrorToCause(err), ErrorReason(err)};
    if (std::string why = SaveRefusal(target); !why.empty())
        return {CFileException::accessDenied, std::move(why)};
    return {};
}

std::string CSaveFile::ErrorReason(int osError)
{
    switch (osError) {
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case EROFS: return "the file system is read-only";
    case EACCES:
    case EPERM: return "no permission to write in the folder";
    case ENOENT: return "a folder of the path does not exist";
    case ENOTDIR: return "a part of the path is not a folder";
    case ENAMETOOLONG: return "the name is too long";
    case ELOOP: return "its symbolic links lead round in a circle";
    case EIO: return "the device reported an input/output error";
    default: return {};
    }
}

CSaveFile::CSaveFile(const std::string& path)
{
    CFileException error;
    if (!Open(path, modeCreate | modeWrite, &error))
        throw error;
}

CSaveFile::~CSaveFile()
{
    Abort();
}

bool CSaveFile::Open(const std::string& path, unsigned, CFileException* error)
{
    Abort();
    m_failureReason.clear();
    std::string target;
    int err = 0;
    if (!FollowLinks(path, target, err)) {
        m_failureReason = ErrorReason(err);
        if (error != nullptr)
            *error = CFileException(CFileException::OsErrorToCause(err), err, path);
        return false;
    }
    if (const std::string why = SaveRefusal(target); !why.empty()) {
        m_failureReason = why;
        if (error != nullptr)
            *error = CFileException(CFileException::accessDenied, path, why);
        return false;
    }
    std::string pattern = FolderOf(target) + "/.save-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        m_failureReason = ErrorReason(err);
        if (error != nullptr)
            *error = CFileException(CFileException::OsErrorToCause(err), err, path);
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_targetPath = target;
    m_tempPath = name.data();
    return true;
}

void CSaveFile::Write(const void* buffer, unsigned count)
{
    try {
        CFile::Write(buffer, count);
    } catch (const CFileException& e) {
        m_failureReason = ErrorReason(e.m_lOsError);
        Abort();
        throw;
    } catch (...) {
        Abort();
        throw;
    }
}

void CSaveFile::Close()
{
    if (m_fd < 0)
        return;
    // The target's permissions, or the ones a newly created file would get.
    mode_t mode = 0;
    struct stat st {};
    if (::stat(m_targetPath.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int err = 0;
    if (::fchmod(m_fd, mode) != 0 || ::fsync(m_fd) != 0)
        err = errno;
    if (::close(m_fd) != 0 && err == 0)
        err = errno;
    m_fd = -1;
    // Looked at again: the target may have become a device or a FIFO while the data was written.
    if (const std::string why = err == 0 ? SaveRefusal(m_targetPath) : std::string(); !why.empty()) {
        RemoveTemp();
        m_failureReason = why;
        throw CFileException(CFileException::accessDenied, m_path, why);
    }
    if (err == 0 && ::rename(m_tempPath.c_str(), m_targetPath.c_str()) != 0)
        err = errno;
    if (err != 0) {
        RemoveTemp();
        m_failureReason = ErrorReason(err);
        throw CFileException(CFileException::OsErrorToCause(err), err, m_path);
    }
    m_tempPath.clear();
}

void CSaveFile::Abort()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    RemoveTemp();
}

void CSaveFile::RemoveTemp() noexcept
{
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}
