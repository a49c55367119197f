// Exceptions of the class-library layer.
#include "platform/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Turns cause codes and errno values into exceptions that carry a finished message. The archive
// and file constructors compose their text once, through WithFile, so what() and GetErrorMessage
// only hand out the stored string. Archive failures take their text from the cause, file failures
// from the system's errno text or from the caller, and the cause stays readable as a number beside
// it. OsErrorToCause is a separate mapping: the constructors store the cause they are given and do
// not derive it from the errno value.
const char* ArchiveCauseText(int cause)
{
    switch (cause) {
    case CArchiveException::none: return "no error";
    case CArchiveException::generic: return "unknown archive error";
    case CArchiveException::readOnly: return "attempt to write to an archive opened for loading";
    case CArchiveException::endOfFile: return "unexpected end of file";
    case CArchiveException::writeOnly: return "attempt to read from an archive opened for storing";
    case CArchiveException::badIndex: return "invalid file format";
    case CArchiveException::badClass: return "unexpected object class in the file";
    case CArchiveException::badSchema: return "unsupported object schema in the file";
    default: return "unknown archive error";
    }
}

std::string WithFile(const char* text, const std::string& fileName)
{
    return fileName.empty() ? std::string(text) : fileName + ": " + text;
}

} // namespace

bool CException::GetErrorMessage(char* buffer, unsigned size) const
{
    if (buffer == nullptr || size == 0)
        return false;
    // size counts the terminator, so at most size - 1 characters are copied and a longer message
    // is cut: with size 5, "file error" becomes "file". The result tells whether a message exists,
    // not whether it fitted.
    const std::size_t n = std::min<std::size_t>(m_message.size(), size - 1);
    std::memcpy(buffer, m_message.data(), n);
    buffer[n] = '\0';
    return !m_message.empty();
}

// The base is initialized first, so the message is built from fileName before the name is moved
// into the member.
CArchiveException::CArchiveException(int cause, std::string fileName)
    : CException(WithFile(ArchiveCauseText(cause), fileName)), m_cause(cause), m_strFileName(std::move(fileName))
{
}

CFileException::CFileException(int cause, int osError, std::string fileName)
    : CException(WithFile(osError != 0 ? std::strerror(osError) : "file error", fileName)),
      m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
{
}

CFileException::CFileException(int cause, std::string fileName, const std::string& text)
    : CException(WithFile(text.c_str(), fileName)), m_cause(cause), m_lOsError(0), m_strFileName(std::move(fileName))
{
}

int CFileException::OsErrorToCause(int osError)
{
    switch (osError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case ESPIPE:
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    case ENOSPC:
    case EDQUOT: return diskFull;
    default: return generic;
    }
}

void AfxThrowArchiveException(int cause, const std::string& fileName)
{
    throw CArchiveException(cause, fileName);
}

void AfxThrowFileException(int cause, int osError, const std::string& fileName)
{
    throw CFileException(cause, osError, fileName);
}

void AfxThrowNotSupportedException()
{
    throw CNotSupportedException();
}
