// CStdioFile: a CFile read and written as text lines. Lines end at a line feed; a carriage
// return just before it is dropped. Nothing is translated on writing.
#pragma once

#include "platform/File.h"

#include <cstddef>
#include <memory>
#include <string>

class CStdioFile : public CFile {
public:
    // Longest line ReadString into a string accepts; a longer one raises CFileException.
    static constexpr std::size_t kMaxLine = 64 * 1024;

    CStdioFile() = default;
    // Opens the file or throws CFileException.
    CStdioFile(const std::string& path, unsigned flags);
    // Takes over an open descriptor (closed with the file); name is what messages show.
    static std::unique_ptr<CStdioFile> Adopt(int fd, const std::string& name);

    // The next line without its end; false at the end of the data before the first byte, and
    // for a last line without a line feed, which is dropped (line is then empty).
    virtual bool ReadString(std::string& line);
    // Up to max bytes of the next line into buffer (max + 1 bytes); the line feed is kept when
    // it fits. Null at the end of the data.
    virtual char* ReadString(char* buffer, unsigned max);
    // Writes the text up to its NUL.
    virtual void WriteString(const char* text);

protected:
    // The buffer form of ReadString over a source of bytes (next() gives a byte or -1).
    template <typename Next>
    static char* ReadLineInto(char* buffer, unsigned max, Next next)
    {
        unsigned stored = 0;
        bool sawLineFeed = false;
        while (stored < max) {
            const int c = next();
            if (c < 0)
                return nullptr;
            if (c == '\n') {
                sawLineFeed = true;
                break;
            }
            buffer[stored++] = static_cast<char>(c);
        }
        if (stored > 0 && buffer[stored - 1] == '\r')
            --stored;
        if (sawLineFeed && stored < max)
            buffer[stored++] = '\n';
        buffer[stored] = '\0';
        return buffer;
    }
};
