// Exceptions of the class-library layer: archive, file and not-supported failures, with the
// cause codes that callers compare against.
#pragma once

#include <exception>
#include <string>

class CException : public std::exception {
public:
    CException() = default;
    explicit CException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    // Copies the message into the buffer (always terminated); false when there is none.
    bool GetErrorMessage(char* buffer, unsigned size) const;

protected:
    std::string m_message;
};

class CArchiveException : public CException {
public:
    enum Cause {
        none = 0,
        generic = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
    };

    explicit CArchiveException(int cause = none, std::string fileName = {});
    int m_cause;
    std::string m_strFileName;
};

class CFileException : public CException {
public:
    enum Cause {
        none = 0,
        generic = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, int osError = 0, std::string fileName = {});
    // With a message of our own instead of the system's text ("file: text").
    CFileException(int cause, std::string fileName, const std::string& text);
    // Maps an errno value onto a cause.
    static int OsErrorToCause(int osError);

    int m_cause;
    int m_lOsError;
    std::string m_strFileName;
};

class CNotSupportedException : public CException {
public:
    CNotSupportedException() : CException("operation not supported") {}
};

// The class library's throw helpers.
[[noreturn]] void AfxThrowArchiveException(int cause, const std::string& fileName = {});
[[noreturn]] void AfxThrowFileException(int cause, int osError = 0, const std::string& fileName = {});
[[noreturn]] void AfxThrowNotSupportedException();
