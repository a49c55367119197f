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

} // namespace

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
    std::string pattern = FolderOf(path) + "/.save-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (error != nullptr)
            *error = CFileException(CFileException::OsErrorToCause(err), err, path);
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_tempPath = name.data();
    return true;
}

void CSaveFile::Write(const void* buffer, unsigned count)
{
    try {
        CFile::Write(buffer, count);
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
    if (::stat(m_path.c_str(), &st) == 0) {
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
    if (err == 0 && ::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
        err = errno;
    if (err != 0) {
        RemoveTemp();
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
