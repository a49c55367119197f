// CompoundFileReader: the published layout, read with every index checked before it is used.
#include "formats/CompoundFileReader.h"

#include <algorithm>
#include <cstring>

namespace Halcyne {

// Named, so that a unity build's other files keep their own helpers of these names.
namespace compound_layout {
namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kMiniSectorSize = 64;
// Streams below this size live in the mini stream (the layout fixes it).
constexpr uint64_t kMiniStreamCutoff = 4096;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

enum EntryType : uint8_t { storageEntry = 1, streamEntry = 2, rootEntry = 5 };

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// UTF-16LE units up to the first zero, as UTF-8; false for an unpaired surrogate.
bool NameToUtf8(const uint8_t* units, std::size_t count, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t c = U16(units + 2 * i);
        if (c == 0)
            break;
        if (c >= 0xDC00 && c <= 0xDFFF)
            return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            const uint32_t low = i + 1 < count ? U16(units + 2 * (i + 1)) : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

class LayoutReader {
public:
    LayoutReader(const uint8_t* data, std::size_t size, bool leaveInPlace)
        : m_data(data), m_size(size), m_budget(size), m_leaveInPlace(leaveInPlace)
    {
    }

    bool Read(CompoundFileReader::Item& root)
    {
        if (m_data == nullptr || m_size < kHeaderSize || std::memcmp(m_data, kSignature, sizeof kSignature) != 0)
            return false;
        const uint16_t shift = U16(m_data + 30);
        if (shift != 9 && shift != 12)
            return false;
        m_sectorSize = std::size_t{1} << shift;
        if (m_size < m_sectorSize)
            return false;
        m_sectors = (m_size - m_sectorSize + m_sectorSize - 1) / m_sectorSize;
        m_version3 = shift == 9;
        if (!ReadFat() || !ReadDirectory())
            return false;
        const uint8_t* top = Entry(0);
        if (top[66] != rootEntry)
            return false;
        if (!ReadMiniStream(top))
            return false;
        m_seen.assign(m_entries, false);
        m_seen[0] = true;
        // The root's own sibling links lead nowhere that belongs to the tree.
        return ReadStorage(0, root, 0);
    }

private:
    // The bytes of sector s, of which `bytes` are wanted; null when they are not all in the file.
    const uint8_t* Sector(uint32_t s, std::size_t bytes) const
    {
        if (s >= m_sectors)
            return nullptr;
        const std::size_t at = (static_cast<std::size_t>(s) + 1) * m_sectorSize;
        return at + bytes <= m_size ? m_data + at : nullptr;
    }

    // The sectors of the chain from start through table: `want` of them, or all up to its end
    // when want is 0. False when the chain leaves its table, comes back on itself or ends early.
    bool Walk(const std::vector<uint32_t>& table, std::vector<uint32_t>& marks, uint32_t start, std::size_t want,
              std::vector<uint32_t>& out)
    {
        out.clear();
        if (marks.size() < table.size())
            marks.resize(table.size(), 0);
        const uint32_t stamp = ++m_stamp;
        uint32_t s = start;
        while (want == 0 || out.size() < want) {
            if (s == kEndOfChain)
                return want == 0;
            if (s > kMaxRegularSector || s >= table.size() || marks[s] == stamp)
                return false;
            marks[s] = stamp;
            out.push_back(s);
            s = table[s];
        }
        return true;
    }

    bool ReadFat()
    {
        const uint32_t fatSectors = U32(m_data + 44);
        if (fatSectors > m_sectors)
            return false;
        std::vector<uint32_t> where;
        where.reserve(fatSectors);
        for (std::size_t i = 0; i < kHeaderDifatEntries && where.size() < fatSectors; ++i)
            where.push_back(U32(m_data + 76 + 4 * i));
        // The rest of the FAT's sectors are listed in the DIFAT chain, each sector's last
        // entry pointing at the next.
        const std::size_t perDifat = m_sectorSize / 4 - 1;
        std::vector<bool> visited(where.size() < fatSectors ? m_sectors : 0, false);
        uint32_t difat = U32(m_data + 68);
        while (where.size() < fatSectors) {
            const uint8_t* bytes = Sector(difat, m_sectorSize);
            if (bytes == nullptr || visited[difat])
                return false;
            visited[difat] = true;
            for (std::size_t k = 0; k < perDifat && where.size() < fatSectors; ++k)
                where.push_back(U32(bytes + 4 * k));
            difat = U32(bytes + 4 * perDifat);
        }
        return ReadTable(where, m_fat);
    }

    // The sector numbers held by the given sectors, in order.
    bool ReadTable(const std::vector<uint32_t>& sectors, std::vector<uint32_t>& table) const
    {
        const std::size_t perSector = m_sectorSize / 4;
        table.resize(sectors.size() * perSector);
        for (std::size_t i = 0; i < sectors.size(); ++i) {
            const uint8_t* bytes = Sector(sectors[i], m_sectorSize);
            if (bytes == nullptr)
                return false;
            for (std::size_t k = 0; k < perSector; ++k)
                table[i * perSector + k] = U32(bytes + 4 * k);
        }
        return true;
    }

    bool ReadDirectory()
    {
        std::vector<uint32_t> chain;
        if (!Walk(m_fat, m_marks, U32(m_data + 48), 0, chain) || chain.empty())
            return false;
        m_directory.resize(chain.size() * m_sectorSize);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const uint8_t* bytes = Sector(chain[i], m_sectorSize);
            if (bytes == nullptr)
                return false;
            std::memcpy(m_directory.data() + i * m_sectorSize, bytes, m_sectorSize);
        }
        m_entries = m_directory.size() / kEntrySize;
        return m_entries > 0;
    }

    const uint8_t* Entry(std::size_t index) const { return m_directory.data() + index * kEntrySize; }

    uint64_t StreamSize(const uint8_t* entry) const
    {
        // Version-3 files may leave junk in the high half.
        return m_version3 ? U32(entry + 120) : U32(entry + 120) | uint64_t{U32(entry + 124)} << 32;
    }

    // The root entry's stream holds the mini stream; its mini FAT is read when first needed.
    bool ReadMiniStream(const uint8_t* top)
    {
        const uint64_t size = StreamSize(top);
        if (size == 0)
            return true;
        if (size > m_size)
            return false;
        return ReadRegular(U32(top + 116), size, m_miniStream);
    }

    bool ReadMiniFat()
    {
        m_miniFatRead = true;
        std::vector<uint32_t> chain;
        const uint32_t start = U32(m_data + 60);
        if (!Walk(m_fat, m_marks, start, 0, chain) || !ReadTable(chain, m_miniFat))
            return false;
        m_miniFatSound = true;
        return true;
    }

    // The bytes of a stream in regular sectors. With leave, one whose sectors follow one
    // another (a writer puts a large stream's sectors in a row) is not copied: *leave is set to
    // its first byte in the file instead.
    bool ReadRegular(uint32_t start, uint64_t size, std::vector<uint8_t>& out, const uint8_t** leave = nullptr)
    {
        std::vector<uint32_t> chain;
        const std::size_t count = static_cast<std::size_t>((size + m_sectorSize - 1) / m_sectorSize);
        if (!Walk(m_fat, m_marks, start, count, chain))
            return false;
        bool inRow = leave != nullptr && !chain.empty();
        for (std::size_t i = 1; inRow && i < chain.size(); ++i)
            inRow = chain[i] == chain[0] + i;
        if (inRow) {
            // The last sector in the file holds the rest; the ones before it are whole.
            const auto last = static_cast<std::size_t>(size - uint64_t{chain.size() - 1} * m_sectorSize);
            if (Sector(chain.back(), last) != nullptr) {
                *leave = Sector(chain.front(), 0);
                return true;
            }
        }
        return Gather(chain, m_sectorSize, size, out, [this](uint32_t s, std::size_t bytes) { return Sector(s, bytes); });
    }

    // A stream's bytes, left where they lie in the file when the caller asked for that.
    bool ReadStream(uint32_t start, uint64_t size, CompoundFileReader::Item& item)
    {
        if (size < kMiniStreamCutoff)
            return ReadMini(start, size, item.data);
        const uint8_t* at = nullptr;
        if (!ReadRegular(start, size, item.data, m_leaveInPlace ? &at : nullptr))
            return false;
        if (at != nullptr) {
            item.inPlace = true;
            item.inPlaceOffset = static_cast<std::size_t>(at - m_data);
            item.inPlaceSize = static_cast<std::size_t>(size);
        }
        return true;
    }

    // Copies size bytes out of the chain's sectors of unit bytes each; locate gives a sector's
    // first bytes, or null when they are not all there. The bytes are appended, not copied over
    // a zeroed buffer: a document's stream is the whole file, and zeroing it first was a pass
    // over every page of it.
    template <typename Locate>
    static bool Gather(const std::vector<uint32_t>& chain, std::size_t unit, uint64_t size, std::vector<uint8_t>& out,
                       Locate locate)
    {
        const auto total = static_cast<std::size_t>(size);
        out.clear();
        out.reserve(total);
        for (std::size_t i = 0; i < chain.size() && out.size() < total; ++i) {
            const std::size_t bytes = std::min(unit, total - out.size());
            const uint8_t* from = locate(chain[i], bytes);
            if (from == nullptr)
                return false;
            out.insert(out.end(), from, from + bytes);
        }
        return out.size() == total;
    }

    bool ReadMini(uint32_t start, uint64_t size, std::vector<uint8_t>& out)
    {
        if (!m_miniFatRead && !ReadMiniFat())
            return false;
        if (!m_miniFatSound)
            return false;
        std::vector<uint32_t> chain;
        const std::size_t count = static_cast<std::size_t>((size + kMiniSectorSize - 1) / kMiniSectorSize);
        const auto locate = [this](uint32_t s, std::size_t bytes) -> const uint8_t* {
            const std::size_t from = static_cast<std::size_t>(s) * kMiniSectorSize;
            return from + bytes <= m_miniStream.size() ? m_miniStream.data() + from : nullptr;
        };
        return Walk(m_miniFat, m_miniMarks, start, count, chain) && Gather(chain, kMiniSectorSize, size, out, locate);
    }

    // The entries of the storage at index into item, walking its children's sibling tree in
    // order.
    bool ReadStorage(std::size_t index, CompoundFileReader::Item& item, int depth)
    {
        if (depth > CompoundFileReader::maxDepth)
            return false;
        const uint8_t* entry = Entry(index);
        item.isStorage = true;
        std::memcpy(item.classId.data(), entry + 80, item.classId.size());
        std::vector<uint32_t> stack;
        uint32_t at = U32(entry + 76);
        for (;;) {
            while (at != kNoStream) {
                if (at >= m_entries || m_seen[at])
                    return false;
                m_seen[at] = true;
                stack.push_back(at);
                at = U32(Entry(at) + 68);
            }
            if (stack.empty())
                return true;
            const uint32_t child = stack.back();
            stack.pop_back();
            if (!ReadChild(child, item, depth))
                return false;
            at = U32(Entry(child) + 72);
        }
    }

    bool ReadChild(uint32_t index, CompoundFileReader::Item& parent, int depth)
    {
        const uint8_t* entry = Entry(index);
        CompoundFileReader::Item item;
        const std::size_t nameBytes = std::min<std::size_t>(U16(entry + 64), 64);
        if (!NameToUtf8(entry, nameBytes / 2, item.name))
            return false;
        switch (entry[66]) {
        case storageEntry:
            if (!ReadStorage(index, item, depth + 1))
                return false;
            break;
        case streamEntry: {
            // A stream's child links, if any, are not part of the tree.
            const uint64_t size = StreamSize(entry);
            if (size > m_budget)
                return false;
            m_budget -= size;
            if (size > 0 && !ReadStream(U32(entry + 116), size, item))
                return false;
            break;
        }
        default:
            return false;
        }
        parent.children.push_back(std::move(item));
        return true;
    }

    const uint8_t* m_data;
    std::size_t m_size;
    uint64_t m_budget; // stream bytes still allowed: never more than the file holds
    bool m_leaveInPlace;
    std::size_t m_sectorSize = 0;
    std::size_t m_sectors = 0;
    bool m_version3 = true;
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_miniFat;
    bool m_miniFatRead = false;
    bool m_miniFatSound = false;
    std::vector<uint8_t> m_directory;
    std::size_t m_entries = 0;
    std::vector<uint8_t> m_miniStream;
    std::vector<bool> m_seen;
    // Per sector, the number of the last chain walk that passed it: a loop is found in one step.
    std::vector<uint32_t> m_marks;
    std::vector<uint32_t> m_miniMarks;
    uint32_t m_stamp = 0;
};

} // namespace
} // namespace compound_layout

bool CompoundFileReader::Read(const uint8_t* data, std::size_t size, Item& root, bool leaveInPlace)
{
    Item read;
    if (!compound_layout::LayoutReader(data, size, leaveInPlace).Read(read))
        return false;
    root = std::move(read);
    return true;
}

} // namespace Halcyne
