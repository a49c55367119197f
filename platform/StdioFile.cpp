// CStdioFile: line reads over CFile. Reads take a block and give back what follows the line,
// so that plain reads and seeks after a line see the file where the line ended.
#include "platform/StdioFile.h"

#include "platform/Exceptions.h"

#include <cstring>

CStdioFile::CStdioFile(const std::string& path, unsigned flags) : CFile(path, flags) {}

std::unique_ptr<CStdioFile> CStdioFile::Adopt(int fd, const std::string& name)
{
    auto file = std::make_unique<CStdioFile>();
    file->m_fd = fd;
    file->m_path = name;
    return file;
}

bool CStdioFile::ReadString(std::string& line)
{
    line.clear();
    char block[512];
    for (;;) {
        const unsigned n = Read(block, sizeof block);
        if (n == 0) {
            line.clear(); // the end, before any byte or inside a line without its line feed
            return false;
        }
        const char* end = static_cast<const char*>(std::memchr(block, '\n', n));
        const unsigned used = end != nullptr ? static_cast<unsigned>(end - block) : n;
        if (line.size() + used > kMaxLine)
            throw CFileException(CFileException::generic, 0, m_path + ": line too long");
        line.append(block, used);
        if (end != nullptr) {
            const unsigned rest = n - used - 1;
            if (rest > 0)
                Seek(-static_cast<int64_t>(rest), current);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
    }
}

char* CStdioFile::ReadString(char* buffer, unsigned max)
{
    return ReadLineInto(buffer, max, [this] {
        unsigned char c = 0;
        return Read(&c, 1) == 1 ? int(c) : -1;
    });
}

void CStdioFile::WriteString(const char* text)
{
    Write(text, static_cast<unsigned>(std::strlen(text)));
}
