// CompoundStorage: the header check, reading a compound file whole through our reader of the
// published layout, and writing it again through libgsf's OLE2 writer.
#include "formats/CompoundStorage.h"

#include "formats/CompoundFileReader.h"

#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/SaveFile.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace Halcyne {

struct CompoundStorage::Entry {
    std::string name;
    bool isStorage = false;
    // A stream's bytes, never changed once set (a new stream replaces them): working copies
    // and files opened for reading share them instead of copying a large document's content.
    // They are a buffer of their own or a part of the opened file's, which owner keeps.
    std::shared_ptr<const void> owner;
    const uint8_t* bytes = nullptr;
    std::size_t size = 0;
    ClassId classId{};
    std::vector<std::unique_ptr<Entry>> children;

    void SetBytes(std::vector<uint8_t> from)
    {
        auto own = std::make_shared<const std::vector<uint8_t>>(std::move(from));
        bytes = own->data();
        size = own->size();
        owner = std::move(own);
    }

    std::unique_ptr<Entry> Clone() const
    {
        auto copy = std::make_unique<Entry>();
        copy->name = name;
        copy->isStorage = isStorage;
        copy->owner = owner;
        copy->bytes = bytes;
        copy->size = size;
        copy->classId = classId;
        for (const auto& child : children)
            copy->children.push_back(child->Clone());
        return copy;
    }
};

struct CompoundStorage::Root {
    std::string path;
    Entry tree;
    std::vector<uint8_t> fileBytes;
};

namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kMaxNameBytes = 31;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldAscii(x) == FoldAscii(y);
           });
}

void AppendUtf8(std::string& out, uint32_t unit)
{
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | unit >> 6);
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | unit >> 12);
        out += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

void EnsureGsf()
{
    static const bool initialised = [] {
        gsf_init();
        // Failures come back as results; the library's own complaints stay quiet.
        for (const char* domain : {"libgsf:msole", "libgsf"})
            g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                              [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        return true;
    }();
    (void)initialised;
}

// libgsf's writer puts the file straight into a vector of ours: from its own memory sink the
// finished file would be copied out once more (at a million atoms a second 157 MB buffer, its
// page faults and its memory while the copy is made).
struct VectorOutput {
    GsfOutput output;
    std::vector<uint8_t>* bytes;
};

gboolean VectorWrite(GsfOutput* output, size_t count, const guint8* data)
{
    std::vector<uint8_t>& bytes = *reinterpret_cast<VectorOutput*>(output)->bytes;
    // The writer goes back to fill in its header; a gap left by a seek past the end reads as zeros.
    const auto at = static_cast<std::size_t>(output->cur_offset);
    try {
        if (at + count > bytes.size())
            bytes.resize(at + count);
    } catch (const std::bad_alloc&) {
        return FALSE; // no exception through libgsf's frames: the commit fails instead
    }
    std::memcpy(bytes.data() + at, data, count);
    return TRUE;
}

// Any position is a place to write next; libgsf keeps it and refuses negative ones itself.
gboolean VectorSeek(GsfOutput*, gsf_off_t, GSeekType) { return TRUE; }

gboolean VectorClose(GsfOutput*) { return TRUE; }

GType VectorOutputType()
{
    static const GType type = g_type_register_static_simple(
        GSF_OUTPUT_TYPE, "HalcyneVectorOutput", sizeof(GsfOutputClass),
        [](gpointer klass, gpointer) {
            auto* output = static_cast<GsfOutputClass*>(klass);
            output->Write = VectorWrite;
            output->Seek = VectorSeek;
            output->Close = VectorClose;
        },
        sizeof(VectorOutput), nullptr, GTypeFlags{});
    return type;
}

GsfOutput* NewVectorOutput(std::vector<uint8_t>& bytes)
{
    auto* output = static_cast<VectorOutput*>(g_object_new(VectorOutputType(), nullptr));
    output->bytes = &bytes;
    return &output->output;
}

// About what the writer makes of the tree's streams with their directory entries and sector
// rounding; the allocation tables (four bytes per 512-byte sector) come on top.
std::size_t ExpectedFileSize(const CompoundStorage::Entry& entry)
{
    std::size_t total = 0;
    for (const auto& child : entry.children)
        total += 128 + (child->isStorage ? ExpectedFileSize(*child) : child->size + 64);
    return total;
}

// The tree our reader made, as the adaptor's entries; streams it left in place are parts of
// the file's bytes.
void Adopt(CompoundFileReader::Item&& from, CompoundStorage::Entry& to,
           const std::shared_ptr<const std::vector<uint8_t>>& file)
{
    to.name = std::move(from.name);
    to.isStorage = from.isStorage;
    if (from.inPlace) {
        to.owner = file;
        to.bytes = file->data() + from.inPlaceOffset;
        to.size = from.inPlaceSize;
    } else if (!from.isStorage) {
        to.SetBytes(std::move(from.data));
    }
    to.classId = from.classId;
    to.children.reserve(from.children.size());
    for (CompoundFileReader::Item& child : from.children) {
        auto entry = std::make_unique<CompoundStorage::Entry>();
        Adopt(std::move(child), *entry, file);
        to.children.push_back(std::move(entry));
    }
}

bool WriteTree(GsfOutfile* dir, const CompoundStorage::Entry& entry)
{
    if (GSF_IS_OUTFILE_MSOLE(dir))
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(dir), entry.classId.data());
    for (const auto& child : entry.children) {
        GsfOutput* out = gsf_outfile_new_child(dir, child->name.c_str(), child->isStorage);
        if (out == nullptr)
            return false;
        bool ok = child->isStorage ? WriteTree(GSF_OUTFILE(out), *child)
                                   : gsf_output_write(out, child->size, child->bytes);
        ok = gsf_output_close(out) && ok;
        g_object_unref(out);
        if (!ok)
            return false;
    }
    return true;
}

CompoundStorage::Entry* FindChild(CompoundStorage::Entry& parent, const std::string& stored)
{
    for (auto& child : parent.children) {
        if (SameName(child->name, stored))
            return child.get();
    }
    return nullptr;
}

} // namespace

bool CompoundStorage::HasCompoundHeader(const uint8_t* data, std::size_t size)
{
    return data != nullptr && size >= kHeaderSize && HeaderFits(data, size);
}

// The checks on the first 512 bytes of a file of that size.
bool CompoundStorage::HeaderFits(const uint8_t* data, uint64_t size)
{
    if (std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return false;
    if (U16(data + 28) != 0xFFFE)
        return false;
    const uint16_t sectorShift = U16(data + 30);
    if ((sectorShift != 9 && sectorShift != 12) || U16(data + 32) != 6)
        return false;
    const uint64_t sectorSize = uint64_t{1} << sectorShift;
    // Sectors follow a header that fills the first sector.
    const uint64_t sectors = size > sectorSize ? (size - sectorSize + sectorSize - 1) / sectorSize : 0;
    const auto startOk = [sectors](uint32_t start) { return start > kMaxRegularSector || start < sectors; };
    const auto countOk = [sectors](uint32_t count) { return count <= sectors; };
    const uint32_t directorySectors = U32(data + 40);
    const uint32_t fatSectors = U32(data + 44);
    const uint32_t firstDirectory = U32(data + 48);
    const uint32_t firstMiniFat = U32(data + 60);
    const uint32_t miniFatSectors = U32(data + 64);
    const uint32_t firstDifat = U32(data + 68);
    const uint32_t difatSectors = U32(data + 72);
    if (!countOk(directorySectors) || !countOk(fatSectors) || !countOk(miniFatSectors) || !countOk(difatSectors))
        return false;
    if (firstDirectory > kMaxRegularSector || !startOk(firstDirectory) || !startOk(firstMiniFat) ||
        !startOk(firstDifat))
        return false;
    for (std::size_t i = 0; i < 109; ++i) {
        if (!startOk(U32(data + 76 + 4 * i)))
            return false;
    }
    return true;
}

CompoundStorage::CompoundStorage(std::shared_ptr<Root> root, Entry* entry)
    : m_root(std::move(root)), m_entry(entry)
{
}

CompoundStorage::~CompoundStorage() = default;

std::unique_ptr<CompoundStorage> CompoundStorage::OpenRoot(const uint8_t* data, std::size_t size)
{
    return Open(data, size, nullptr);
}

std::unique_ptr<CompoundStorage> CompoundStorage::OpenRoot(std::shared_ptr<const std::vector<uint8_t>> file)
{
    if (!file)
        return nullptr;
    return Open(file->data(), file->size(), file);
}

// Streams are parts of the file's bytes where it is shared, else copies.
std::unique_ptr<CompoundStorage> CompoundStorage::Open(const uint8_t* data, std::size_t size,
                                                       const std::shared_ptr<const std::vector<uint8_t>>& file)
{
    if (!HasCompoundHeader(data, size))
        return nullptr;
    CompoundFileReader::Item tree;
    if (!CompoundFileReader::Read(data, size, tree, file != nullptr))
        return nullptr;
    auto root = std::make_shared<Root>();
    Adopt(std::move(tree), root->tree, file);
    root->tree.isStorage = true;
    Entry* top = &root->tree;
    return std::unique_ptr<CompoundStorage>(new CompoundStorage(std::move(root), top));
}

std::unique_ptr<CompoundStorage> CompoundStorage::OpenRoot(const std::string& path)
{
    if (path.empty())
        return nullptr;
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    try {
        CFile file;
        file.OpenInputOrThrow(path);
        const uint64_t length = file.GetLength();
        // A plain file is told apart by its first sector without reading the rest.
        uint8_t header[kHeaderSize];
        if (length < kHeaderSize || length > (uint64_t{1} << 32) || file.Read(header, kHeaderSize) != kHeaderSize ||
            !HeaderFits(header, length))
            return nullptr;
        bytes->resize(static_cast<std::size_t>(length));
        file.SeekToBegin();
        if (file.Read(bytes->data(), static_cast<unsigned>(bytes->size())) != bytes->size())
            return nullptr;
    } catch (const CFileException&) {
        return nullptr;
    }
    // The file's bytes stay for as long as a stream left in them does.
    auto storage = OpenRoot(std::shared_ptr<const std::vector<uint8_t>>(std::move(bytes)));
    if (storage != nullptr)
        storage->m_root->path = path;
    return storage;
}

std::unique_ptr<CompoundStorage> CompoundStorage::CreateRoot(const std::string& path)
{
    auto root = std::make_shared<Root>();
    root->tree.isStorage = true;
    root->path = path;
    Entry* top = &root->tree;
    return std::unique_ptr<CompoundStorage>(new CompoundStorage(std::move(root), top));
}

std::string CompoundStorage::StoredName(const std::string& name)
{
    std::string stored;
    for (std::size_t i = 0; i < name.size() && i < kMaxNameBytes; ++i) {
        const auto byte = static_cast<uint8_t>(name[i]);
        AppendUtf8(stored, byte < 0x80 ? byte : 0xFF00u | byte);
    }
    return stored;
}

std::unique_ptr<CompoundStorage> CompoundStorage::OpenStorage(const std::string& name) const
{
    Entry* child = FindChild(*m_entry, StoredName(name));
    if (child == nullptr || !child->isStorage)
        return nullptr;
    return std::unique_ptr<CompoundStorage>(new CompoundStorage(m_root, child));
}

std::unique_ptr<CompoundStorage> CompoundStorage::CreateStorage(const std::string& name)
{
    const std::string stored = StoredName(name);
    Entry* existing = FindChild(*m_entry, stored);
    std::unique_ptr<Entry> working;
    if (existing != nullptr && existing->isStorage) {
        working = existing->Clone();
    } else {
        working = std::make_unique<Entry>();
        working->name = stored;
        working->isStorage = true;
    }
    Entry* shown = working.get();
    std::unique_ptr<CompoundStorage> storage(new CompoundStorage(m_root, shown));
    storage->m_working = std::move(working);
    storage->m_parent = m_entry;
    return storage;
}

std::unique_ptr<CMemFile> CompoundStorage::OpenStream(const std::string& name) const
{
    const Entry* child = FindChild(*m_entry, StoredName(name));
    if (child == nullptr || child->isStorage)
        return nullptr;
    auto file = std::make_unique<CMemFile>(child->owner, child->bytes, child->size);
    file->SetFilePath(name);
    return file;
}

void CompoundStorage::SetStream(const std::string& name, std::vector<uint8_t> bytes)
{
    const std::string stored = StoredName(name);
    Entry* existing = FindChild(*m_entry, stored);
    if (existing != nullptr) {
        existing->isStorage = false;
        existing->children.clear();
        existing->SetBytes(std::move(bytes));
        return;
    }
    auto item = std::make_unique<Entry>();
    item->name = stored;
    item->SetBytes(std::move(bytes));
    m_entry->children.push_back(std::move(item));
}

bool CompoundStorage::Commit()
{
    Entry& tree = m_root->tree;
    std::unique_ptr<Entry> replaced;
    Entry* placed = nullptr;
    if (m_working != nullptr && m_parent != nullptr) {
        auto copy = m_working->Clone();
        placed = copy.get();
        auto& siblings = m_parent->children;
        const auto it = std::find_if(siblings.begin(), siblings.end(),
                                     [this](const auto& c) { return SameName(c->name, m_working->name); });
        if (it != siblings.end()) {
            replaced = std::move(*it);
            *it = std::move(copy);
        } else {
            siblings.push_back(std::move(copy));
        }
    }
    // Puts the parent back as it was when the file cannot be written.
    const auto undo = [&] {
        if (placed == nullptr)
            return;
        auto& siblings = m_parent->children;
        const auto it = std::find_if(siblings.begin(), siblings.end(), [placed](const auto& c) { return c.get() == placed; });
        if (replaced != nullptr)
            *it = std::move(replaced);
        else
            siblings.erase(it);
    };

    EnsureGsf();
    std::vector<uint8_t> bytes;
    bool ok = true;
    try {
        // Reserved, not touched: growing by doubling would copy the file over and over.
        const std::size_t expected = ExpectedFileSize(tree) + 4096;
        bytes.reserve(expected + expected / 64);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    GsfOutput* sink = NewVectorOutput(bytes);
    GsfOutfile* outfile = ok ? gsf_outfile_msole_new(sink) : nullptr;
    ok = outfile != nullptr && WriteTree(outfile, tree);
    if (outfile != nullptr) {
        ok = gsf_output_close(GSF_OUTPUT(outfile)) && ok;
        g_object_unref(outfile);
    }
    ok = ok && !bytes.empty();
    // Closing the compound writer closes its sink too.
    if (!gsf_output_is_closed(sink))
        gsf_output_close(sink);
    g_object_unref(sink);
    if (ok && !m_root->path.empty()) {
        try {
            CSaveFile file(m_root->path);
            file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
            file.Close();
        } catch (const CFileException&) {
            ok = false;
        }
    }
    if (!ok) {
        undo();
        return false;
    }
    m_root->fileBytes = std::move(bytes);
    return true;
}

std::vector<std::string> CompoundStorage::GetNames() const
{
    std::vector<std::string> names;
    for (const auto& child : m_entry->children)
        names.push_back(child->name);
    return names;
}

const std::vector<uint8_t>& CompoundStorage::GetFileBytes() const
{
    return m_root->fileBytes;
}

} // namespace Halcyne
