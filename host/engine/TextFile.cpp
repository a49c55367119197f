// File reading within limits and replace-on-success writing (see TextFile.h).
#include "host/engine/TextFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Lodrix {

namespace {

std::atomic<uint64_t> g_inputLimit{kDefaultInputFileLimit};

// Sizes in the messages: bytes below a MiB, else MiB or GiB with one decimal and the bytes.
// Written by hand so that the process locale cannot change the decimal point.
std::string SizeText(uint64_t bytes, const char* unitBytes)
{
    const std::string exact = std::to_string(bytes) + unitBytes;
    constexpr uint64_t kMiB = uint64_t{1} << 20;
    if (bytes < kMiB)
        return exact;
    const bool gib = bytes >= (kMiB << 10);
    const uint64_t unit = gib ? kMiB << 10 : kMiB;
    const uint64_t tenths = (bytes * 10 + unit / 2) / unit;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + (gib ? " GiB" : " MiB") + " (" +
           exact + ")";
}

std::string SizeTextChinese(uint64_t bytes)
{
    std::string text = SizeText(bytes, "字节");
    // Full-width brackets in the Chinese text.
    if (const std::size_t open = text.find(" ("); open != std::string::npos) {
        text.replace(open, 2, "（");
        text.replace(text.size() - 1, 1, "）");
    }
    return text;
}

// Why a file of this kind cannot be read or written, or null for a regular file.
struct KindText {
    const char* english;
    const char* chinese;
};

std::optional<KindText> NonRegularKind(mode_t mode)
{
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISFIFO(mode))
        return KindText{"a FIFO (named pipe)", "命名管道（FIFO）"};
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return KindText{"a device", "设备"};
    if (S_ISDIR(mode))
        return KindText{"a folder", "文件夹"};
    return KindText{"not a file", "非文件"};
}

std::optional<HostMessage> ReadRefusal(const std::string& path, const struct stat& st)
{
    if (const std::optional<KindText> kind = NonRegularKind(st.st_mode))
        return HostMessage{"Cannot open " + path + ": not a regular file but " + kind->english + ".",
                           "无法打开" + path + "：它不是普通文件，而是" + kind->chinese + "。"};
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const uint64_t limit = GetInputFileLimit();
    if (size <= limit)
        return std::nullopt;
    return HostMessage{"Cannot open " + path + ": the file is " + SizeText(size, " bytes") +
                           ", larger than the limit of " + SizeText(limit, " bytes") + " for input files.",
                       "无法打开" + path + "：文件大小为" + SizeTextChinese(size) + "，超过输入文件的上限" +
                           SizeTextChinese(limit) + "。"};
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write to path replaces: symbolic links followed to what they name, which need
// not exist yet. False on a cycle or a chain too long to be real.
bool FollowLinks(const std::string& path, std::string& target)
{
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(target.c_str(), buffer.data(), buffer.size());
        if (n < 0 || static_cast<std::size_t>(n) >= buffer.size())
            return false;
        const std::string next(buffer.data(), static_cast<std::size_t>(n));
        target = next.front() == '/' ? next : FolderOf(target) + "/" + next;
    }
    return false;
}

HostMessage CannotWrite(const std::string& path, const char* english, const char* chinese)
{
    return {"Cannot write " + path + ": " + english + ".", "无法写入" + path + "：" + chinese + "。"};
}

HostMessage LinkCircleMessage(const std::string& path)
{
    return CannotWrite(path, "its symbolic links lead round in a circle", "其符号链接形成循环");
}

// A system error of a write in words; the plain "Failed to write" for one without words of its own.
HostMessage WriteErrorMessage(const std::string& path, int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return CannotWrite(path, "the disk is full", "磁盘已满");
    case EROFS: return CannotWrite(path, "the file system is read-only", "文件系统是只读的");
    case EACCES:
    case EPERM: return CannotWrite(path, "no permission to write in its folder", "没有在其所在文件夹中写入的权限");
    case ENOENT: return CannotWrite(path, "its folder does not exist", "其所在的文件夹不存在");
    case ENOTDIR: return CannotWrite(path, "a part of its path is not a folder", "其路径中有一部分不是文件夹");
    case ENAMETOOLONG: return CannotWrite(path, "the name is too long", "文件名太长");
    case ELOOP: return LinkCircleMessage(path);
    case EIO: return CannotWrite(path, "the device reported an input/output error", "设备报告了输入输出错误");
    default: return WriteFailedMessage(path);
    }
}

std::optional<HostMessage> WriteRefusal(const std::string& path, const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return std::nullopt;  // a new file
    if (const std::optional<KindText> kind = NonRegularKind(st.st_mode))
        return HostMessage{"Cannot write " + path + ": not a regular file but " + kind->english + ".",
                           "无法写入" + path + "：它不是普通文件，而是" + kind->chinese + "。"};
    if ((st.st_mode & 0222) == 0)
        return CannotWrite(path, "the file is read-only", "文件是只读的");
    // Write bits that are someone else's: the folder may allow the replacement, the file does not.
    if (::access(target.c_str(), W_OK) != 0 && errno != EROFS)
        return CannotWrite(path, "no permission to write the file", "没有写入该文件的权限");
    return std::nullopt;
}

}  // namespace

uint64_t GetInputFileLimit()
{
    return g_inputLimit.load(std::memory_order_relaxed);
}

void SetInputFileLimit(uint64_t bytes)
{
    g_inputLimit.store(bytes, std::memory_order_relaxed);
}

bool ReadTextFile(const std::string& path, std::string& text, HostMessage* refusal)
{
    // Looked at before opening, so that no device is opened; then again on the descriptor in
    // case the name changed in between. O_NONBLOCK keeps a FIFO from waiting for a writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    std::optional<HostMessage> refused = ReadRefusal(path, st);
    int fd = -1;
    if (!refused) {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return false;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return false;
        }
        refused = ReadRefusal(path, st);
    }
    if (refused) {
        if (fd >= 0)
            ::close(fd);
        if (refusal != nullptr)
            *refusal = std::move(*refused);
        return false;
    }
    // One allocation of the size seen; a file that grows meanwhile is read up to that size.
    std::string out(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    bool ok = true;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!ok)
        return false;
    out.resize(got);
    text = std::move(out);
    return true;
}

std::optional<HostMessage> WriteTargetRefusal(const std::string& path)
{
    std::string target;
    if (!FollowLinks(path, target))
        return LinkCircleMessage(path);
    if (std::optional<HostMessage> refused = WriteRefusal(path, target))
        return refused;
    // A new file needs a folder it can be made in, as the temporary beside it does.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        return std::nullopt;
    const std::string folder = FolderOf(target);
    if (::stat(folder.c_str(), &st) != 0)
        return WriteErrorMessage(path, errno);
    if (!S_ISDIR(st.st_mode))
        return WriteErrorMessage(path, ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return WriteErrorMessage(path, errno);
    return std::nullopt;
}

bool WriteTextFile(const std::string& path, std::string_view text, HostMessage* failure)
{
    const auto fail = [&](HostMessage message) {
        if (failure != nullptr)
            *failure = std::move(message);
        return false;
    };
    std::string target;
    if (!FollowLinks(path, target))
        return fail(LinkCircleMessage(path));
    if (std::optional<HostMessage> refused = WriteRefusal(path, target))
        return fail(std::move(*refused));
    std::string temporary = target + ".~XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(WriteErrorMessage(path, errno));
    int error = 0;
    std::size_t written = 0;
    while (error == 0 && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        else
            written += static_cast<std::size_t>(n);
    }
    // mkstemp makes the file private: it takes the target's permissions, or the usual ones of
    // a new file.
    mode_t mode = 0;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (error == 0 && (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0))
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0) {
        // Looked at again: the target may have become a device or a FIFO while the text was written.
        if (std::optional<HostMessage> refused = WriteRefusal(path, target)) {
            std::remove(temporary.c_str());
            return fail(std::move(*refused));
        }
        if (std::rename(temporary.c_str(), target.c_str()) == 0)
            return true;
        error = errno;
    }
    std::remove(temporary.c_str());
    return fail(WriteErrorMessage(path, error));
}

}  // namespace Lodrix
