// CompoundStorage: a storage of an OLE2 compound file, standing where structured storage's
// IStorage stood. A root is opened from a path or from bytes (after a check of the file's
// header) and read whole into memory by our own reader of the published layout, within the
// file's size (a large stream of bytes the storage keeps, as a path's are, is read where it lies
// in them instead of copied); sub-storages opened for writing are transacted: Commit writes a whole new
// version-3 compound file through libgsf's writer (the other entries copied through, class
// ids included), and dropping the storage without Commit writes nothing.
// Names compare without regard to ASCII case, are cut to 31 bytes, and a byte above 127
// stands for the 16-bit unit 0xFF00 | byte.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMemFile;

namespace Halcyne {

class CompoundStorage {
public:
    using ClassId = std::array<uint8_t, 16>;

    // Whether the bytes begin with a sound compound-file header: signature, byte order,
    // sector shift 9 or 12, mini shift 6, every sector count and start within the size.
    static bool HasCompoundHeader(const uint8_t* data, std::size_t size);
    // The root storage of the compound file, or null when it is not one (or cannot be read).
    static std::unique_ptr<CompoundStorage> OpenRoot(const std::string& path);
    static std::unique_ptr<CompoundStorage> OpenRoot(const uint8_t* data, std::size_t size);
    // The same over bytes it may keep: large streams are read where they lie in them.
    static std::unique_ptr<CompoundStorage> OpenRoot(std::shared_ptr<const std::vector<uint8_t>> file);
    // A new, empty root; Commit writes it to the path (kept in memory when the path is empty).
    static std::unique_ptr<CompoundStorage> CreateRoot(const std::string& path);
    // The name as the file stores it: at most 31 bytes, high bytes as 0xFF00 | byte, in UTF-8.
    static std::string StoredName(const std::string& name);

    CompoundStorage(const CompoundStorage&) = delete;
    CompoundStorage& operator=(const CompoundStorage&) = delete;
    ~CompoundStorage();

    // A sub-storage for reading; null when there is none of that name.
    std::unique_ptr<CompoundStorage> OpenStorage(const std::string& name) const;
    // A transacted sub-storage for writing: a working copy of the existing one, else new.
    std::unique_ptr<CompoundStorage> CreateStorage(const std::string& name);
    // The stream's bytes as a file for reading; null when there is none of that name.
    std::unique_ptr<CMemFile> OpenStream(const std::string& name) const;
    // Creates or replaces the stream in this storage (its content becomes the bytes).
    void SetStream(const std::string& name, std::vector<uint8_t> bytes);
    // Makes a transacted sub-storage's changes part of its parent and writes the root's file;
    // false (nothing changed on disk) when the file cannot be written.
    bool Commit();

    // Entry names of this storage in stored order.
    std::vector<std::string> GetNames() const;
    // The bytes of the whole compound file as the last Commit wrote them (roots only; none
    // before the first: an opened file's streams hold what is read of it, and a copy of the
    // whole file beside them would double the memory it takes).
    const std::vector<uint8_t>& GetFileBytes() const;

    struct Entry;

private:
    struct Root;
    static bool HeaderFits(const uint8_t* header, uint64_t size);
    static std::unique_ptr<CompoundStorage> Open(const uint8_t* data, std::size_t size,
                                                 const std::shared_ptr<const std::vector<uint8_t>>& file);
    CompoundStorage(std::shared_ptr<Root> root, Entry* entry);

    std::shared_ptr<Root> m_root;
    Entry* m_entry;                   // the entry this storage shows
    std::unique_ptr<Entry> m_working; // a transacted copy, placed in the parent on Commit
    Entry* m_parent = nullptr;
};

} // namespace Halcyne
