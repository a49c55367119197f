// Files of the class-library layer: CFile over a POSIX descriptor and CMemFile over a growing
// byte buffer. Both raise CFileException on failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens the file or throws CFileException.
    CFile(const std::string& path, unsigned flags);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // Returns false (and fills *error when given) instead of throwing.
    virtual bool Open(const std::string& path, unsigned flags, class CFileException* error = nullptr);
    // Opens a file from outside for reading, the one way every reader opens its input: never
    // blocks (a FIFO without a writer), refuses what is not a regular file (a FIFO, a device,
    // a folder, a socket) and a file larger than the input limit, each with a message that
    // names the file. Returns false and fills *error (cause invalidFile for a refusal).
    bool OpenInput(const std::string& path, class CFileException* error = nullptr);
    // The throwing form of OpenInput.
    void OpenInputOrThrow(const std::string& path);

    // The largest file OpenInput accepts, in bytes: a process-wide setting, 1 GiB unless set.
    static constexpr uint64_t kDefaultInputLimit = uint64_t{1} << 30;
    static uint64_t GetInputLimit();
    static void SetInputLimit(uint64_t bytes);
    // Reads up to count bytes; returns how many were read (0 at the end).
    virtual unsigned Read(void* buffer, unsigned count);
    virtual void Write(const void* buffer, unsigned count);
    virtual uint64_t Seek(int64_t offset, unsigned from);
    virtual uint64_t GetPosition() const;
    virtual uint64_t GetLength() const;
    virtual void SetLength(uint64_t length);
    virtual void Flush();
    virtual void Close();
    // Closes without raising.
    virtual void Abort();
    // A second file over the same open file (dup): it shares the position and the locks, and
    // closing one leaves the other open. It starts where this file's reader stands; from then on
    // both read without reading ahead, so that each read moves the shared position by its bytes.
    virtual std::unique_ptr<CFile> Duplicate();
    // An exclusive lock of count bytes from position, held by this open file (and its duplicates)
    // against every other open of the file, in this process or another (open file description
    // locks of fcntl); CFileException lockViolation when another holds a part of the range.
    virtual void LockRange(uint64_t position, uint64_t count);
    virtual void UnlockRange(uint64_t position, uint64_t count);

    void SeekToBegin() { Seek(0, begin); }
    uint64_t SeekToEnd() { return Seek(0, end); }
    bool IsOpen() const { return m_fd >= 0; }

    const std::string& GetFilePath() const { return m_path; }
    // The name without its folder.
    std::string GetFileName() const;
    void SetFilePath(const std::string& path) { m_path = path; }

protected:
    int m_fd = -1;
    std::string m_path;

private:
    // Bytes read from the descriptor and not yet handed out. Small reads (an archive's refills,
    // a text line's blocks) are served from one larger system call; every other operation
    // gives the unread bytes back to the descriptor first, so positions stay the file's own.
    static constexpr std::size_t kReadAheadBytes = 64 * 1024;
    std::size_t Unread() const { return m_aheadEnd - m_aheadAt; }
    void GiveBackReadAhead();
    unsigned ReadDirect(char* out, unsigned count);

    std::unique_ptr<char[]> m_ahead;
    std::size_t m_aheadAt = 0;
    std::size_t m_aheadEnd = 0;
    bool m_sharesPosition = false; // a duplicate exists: no read-ahead
};

class CMemFile : public CFile {
public:
    explicit CMemFile(unsigned growBytes = 1024);
    // A file over a copy of the bytes, positioned at the start.
    CMemFile(const void* data, std::size_t size);
    explicit CMemFile(std::vector<uint8_t> data);
    // A file over bytes it shares with others: they are copied only when the file changes.
    explicit CMemFile(std::shared_ptr<const std::vector<uint8_t>> shared);
    // The same over size bytes at data, which owner keeps (a part of a larger buffer).
    CMemFile(std::shared_ptr<const void> owner, const uint8_t* data, std::size_t size);

    bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr) override;
    unsigned Read(void* buffer, unsigned count) override;
    void Write(const void* buffer, unsigned count) override;
    uint64_t Seek(int64_t offset, unsigned from) override;
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return Size(); }
    void SetLength(uint64_t length) override;
    void Flush() override {}
    void Close() override;
    void Abort() override { Close(); }
    // A file in memory has no descriptor to share or lock: CNotSupportedException.
    std::unique_ptr<CFile> Duplicate() override;
    void LockRange(uint64_t position, uint64_t count) override;
    void UnlockRange(uint64_t position, uint64_t count) override;

    // The bytes as a vector; a part of another owner's buffer is copied the first time.
    const std::vector<uint8_t>& Data() const;
    // Hands the bytes over and leaves the file empty.
    std::vector<uint8_t> Detach();

private:
    const uint8_t* Bytes() const { return m_owner ? m_view : m_data.data(); }
    std::size_t Size() const { return m_owner ? m_viewSize : m_data.size(); }
    // Takes a copy of shared bytes before the file changes, or when Data() wants a vector of
    // a part of another's buffer; so the members below change under const.
    void Own() const;

    mutable std::vector<uint8_t> m_data;
    mutable std::shared_ptr<const void> m_owner; // when set, the bytes instead of m_data
    mutable const uint8_t* m_view = nullptr;
    mutable std::size_t m_viewSize = 0;
    mutable const std::vector<uint8_t>* m_whole = nullptr; // the owner itself, when the view is all of it
    std::size_t m_position = 0;
};
