// CSaveFile: a CFile for saving over a file without risking it. Writes go to a temporary file
// in the target's folder; Close makes them durable and renames the temporary over the target,
// keeping the target's permissions. Abort, a failed write or destruction without Close remove
// the temporary, so the target keeps its previous content byte for byte.
//
// The target is looked at before anything is written. A symbolic link is followed (a chain of
// them too) and the file it names is written, its temporary beside that file, so the link stays
// a link; a dangling link gets the file it names created. A device, a FIFO, a folder or another
// non-regular file, a read-only file and a file the user may not write are refused with a message.
// A file with several hard links gets a new inode under the saved name only: its other names keep
// the previous content.
#pragma once

#include "platform/Exceptions.h"
#include "platform/File.h"

class CSaveFile : public CFile {
public:
    // Why a save would be refused before anything is written: the reason in words, without the
    // file name ("cannot save over a FIFO (named pipe), not a regular file", "the file is
    // read-only", ...), and the cause it is reported under. An empty reason lets the save go on.
    struct Refusal {
        int cause = CFileException::none;
        std::string reason;
    };
    static Refusal CheckTarget(const std::string& path);
    // A system error of a save in words ("the disk is full", "the file system is read-only"),
    // empty for one that has none of its own.
    static std::string ErrorReason(int osError);

    CSaveFile() = default;
    // Opens for writing or throws CFileException.
    explicit CSaveFile(const std::string& path);
    ~CSaveFile() override;

    // Creates the temporary beside path; the flags' read/write mode is ignored (always write).
    bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr) override;
    void Write(const void* buffer, unsigned count) override;
    // fsync, then rename over the target; on failure the temporary is removed and the target
    // stays as it was (CFileException).
    void Close() override;
    void Abort() override;

    // Why the last Open, Write or Close failed, in words as CheckTarget and ErrorReason give them;
    // empty when it did not fail or the system said nothing more than the cause.
    const std::string& GetFailureReason() const { return m_failureReason; }
    const std::string& GetTempPath() const { return m_tempPath; }
    // The file the save replaces: the path itself, or what its symbolic links lead to.
    const std::string& GetTargetPath() const { return m_targetPath; }

private:
    void RemoveTemp() noexcept;

    std::string m_tempPath;
    std::string m_targetPath;
    std::string m_failureReason;
};
