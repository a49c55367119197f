// CSaveFile: a CFile for saving over a file without risking it. Writes go to a temporary file
// in the target's folder; Close makes them durable and renames the temporary over the target,
// keeping the target's permissions. Abort, a failed write or destruction without Close remove
// the temporary, so the target keeps its previous content byte for byte.
//
// The target is looked at before anything is written. A symbolic link is followed (a chain of
// them too) and the file it names is written, its temporary beside that file, so the link stays
// a link; a dangling link gets the file it names created. A device, a FIFO, a folder or another
// non-regular file, and a read-only file, are refused with a message. A file with several hard
// links gets a new inode under the saved name only: its other names keep the previous content.
#pragma once

#include "platform/File.h"

class CSaveFile : public CFile {
public:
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

    const std::string& GetTempPath() const { return m_tempPath; }
    // The file the save replaces: the path itself, or what its symbolic links lead to.
    const std::string& GetTargetPath() const { return m_targetPath; }

private:
    void RemoveTemp() noexcept;

    std::string m_tempPath;
    std::string m_targetPath;
};
