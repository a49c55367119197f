// Compound files built byte by byte from the public layout of the format, read through the
// storage adaptor: 512- and 4096-byte sectors, streams in the mini stream and in regular
// sectors, a FAT large enough to need DIFAT sectors, and names in any case; damaged headers,
// chains and directories are refused.
#include "formats/CompoundStorage.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Halcyne::CompoundStorage;
using Bytes = std::vector<uint8_t>;

// Assembles compound files in memory and checks what CompoundStorage makes of them. Build lays out
// a single stream with its allocation tables, and BuildTree lays out directory entries alone, so
// that sibling and child links can be set freely. The first two tests use Build: one compares the
// bytes ReadBack returns with the original content, the other damages single fields of a good
// file. The last test feeds BuildTree's directories to OpenRoot and checks the listed names or the
// refusal.
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
// Has the same bits as kFree but marks an absent link between directory entries, not a free
// sector.
constexpr uint32_t kNoStream = 0xFFFFFFFF;

// Writes the low byte first whatever the host's byte order: 0xFFFE is stored as FE FF. The buffer
// must already reach past at + 1, as nothing here grows it.
void Put16(Bytes& b, std::size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One stream, either at the root or inside one storage; the rest of the layout follows the
// published format: header, FAT with its DIFAT, directory, mini FAT and mini stream.
struct Layout {
    // The sector size as a power of two: 9 gives 512 bytes, 12 gives 4096. The tests fill this
    // struct by position, so the order of its fields matters.
    unsigned sectorShift = 9;
    std::string storageName; // empty: the stream sits at the root
    std::string streamName = "CONTENTS";
    Bytes content;
    uint32_t padSectors = 0; // unused sectors that make the FAT grow
    bool backwards = false;  // a regular stream's sectors in reverse order in the file
};

// Places stream data first, then padding, directory, FAT and DIFAT, and puts the header in front
// at the end, once all positions are known. The vectors sectors and fat grow in step until the FAT
// itself is written, so an index means the same sector in both. Sector n ends up at file offset (n
// + 1) * sectorSize, because the header fills one sector's length.
Bytes Build(const Layout& layout)
{
    const std::size_t sectorSize = std::size_t{1} << layout.sectorShift;
    // The same cutoff that the header states at offset 56: 4095 bytes go to the mini stream, 4096
    // to regular sectors.
    const bool mini = layout.content.size() < 4096;
    std::vector<Bytes> sectors;
    std::vector<uint32_t> fat;
    // Cuts data into zero-padded sectors and returns the number of the first. With marker 0 the
    // sectors are chained: 1000 bytes added at sector 5 with 512-byte sectors give fat[5] = 6 and
    // fat[6] = kEnd. Empty data takes no sector and returns kEnd.
    const auto addChain = [&](const Bytes& data, uint32_t marker) -> uint32_t {
        if (data.empty())
            return kEnd;
        const uint32_t first = static_cast<uint32_t>(sectors.size());
        for (std::size_t at = 0; at < data.size(); at += sectorSize) {
            Bytes s(sectorSize, 0);
            std::memcpy(s.data(), data.data() + at, std::min(sectorSize, data.size() - at));
            sectors.push_back(s);
            // The size is read after the push, so it is already the number of the following
            // sector; the last link is corrected to kEnd after the loop.
            fat.push_back(marker == 0 ? static_cast<uint32_t>(sectors.size()) : marker);
        }
        if (marker == 0)
            fat.back() = kEnd;
        return first;
    };

    uint32_t streamStart = kEnd, miniStreamStart = kEnd, miniFatStart = kEnd;
    uint32_t miniFatSectors = 0;
    uint64_t miniStreamSize = 0;
    if (mini) {
        // Rounds up to whole 64-byte mini sectors: 300 bytes become 320, which is five of them.
        Bytes miniStream((layout.content.size() + 63) / 64 * 64, 0);
        std::memcpy(miniStream.data(), layout.content.data(), layout.content.size());
        miniStreamSize = miniStream.size();
        miniStreamStart = addChain(miniStream, 0);
        const std::size_t miniSectors = miniStream.size() / 64;
        // The 0xFF fill makes unused entries read as kFree. Content below 4096 bytes needs at most
        // 64 entries, or 256 bytes, so one sector is enough.
        Bytes miniFat(std::max<std::size_t>(sectorSize, miniSectors * 4), 0xFF);
        for (std::size_t i = 0; i < miniSectors; ++i)
            Put32(miniFat, 4 * i, i + 1 == miniSectors ? kEnd : static_cast<uint32_t>(i + 1));
        miniFatSectors = static_cast<uint32_t>((miniFat.size() + sectorSize - 1) / sectorSize);
        miniFatStart = addChain(miniFat, 0);
        // A mini sector number, not a file sector. Where the mini stream itself lies is recorded
        // in the root entry below.
        streamStart = layout.content.empty() ? kEnd : 0;
    } else {
        streamStart = addChain(layout.content, 0);
        if (layout.backwards) {
            // The same sectors, the chain running from the last one back to the first.
            const std::size_t n = (layout.content.size() + sectorSize - 1) / sectorSize;
            // With 10000 bytes in 512-byte sectors there are 20 sectors. After the reversal the
            // data starts in sector 19, each link points one lower, and sector 0 holds the tail
            // and ends the chain.
            std::reverse(sectors.begin() + streamStart, sectors.begin() + streamStart + n);
            for (std::size_t k = 0; k < n; ++k)
                fat[streamStart + k] = k == 0 ? kEnd : static_cast<uint32_t>(streamStart + k - 1);
            streamStart = static_cast<uint32_t>(streamStart + n - 1);
        }
    }
    // Padding belongs to no chain, but each sector still takes a FAT entry, which is what drives
    // the FAT's size up.
    for (uint32_t i = 0; i < layout.padSectors; ++i) {
        sectors.emplace_back(sectorSize, 0);
        fat.push_back(kFree);
    }

    // Directory: root, then the storage (if any), then the stream.
    Bytes directory(std::max<std::size_t>(sectorSize, 4 * 128), 0);
    // Fills one 128-byte directory entry. Each byte of the name becomes a 16-bit unit, and the
    // length at offset 64 counts bytes with the terminator: "CONTENTS" gives 2 * 9 = 18. The
    // terminator itself comes from the zero fill. Sibling links stay empty because each storage
    // built here holds one entry.
    const auto entry = [&](int index, const std::string& name, uint8_t type, uint32_t child, uint32_t start,
                           uint64_t size) {
        const std::size_t at = 128 * static_cast<std::size_t>(index);
        for (std::size_t i = 0; i < name.size(); ++i)
            Put16(directory, at + 2 * i, static_cast<uint8_t>(name[i]));
        Put16(directory, at + 64, static_cast<uint16_t>(2 * (name.size() + 1)));
        directory[at + 66] = type;
        directory[at + 67] = 1; // black
        Put32(directory, at + 68, kNoStream);
        Put32(directory, at + 72, kNoStream);
        Put32(directory, at + 76, child);
        Put32(directory, at + 116, start);
        Put32(directory, at + 120, static_cast<uint32_t>(size));
        Put32(directory, at + 124, static_cast<uint32_t>(size >> 32));
    };
    for (int i = 0; i < 4; ++i) {
        Put32(directory, 128 * i + 68, kNoStream);
        Put32(directory, 128 * i + 72, kNoStream);
        Put32(directory, 128 * i + 76, kNoStream);
    }
    const bool nested = !layout.storageName.empty();
    // The root's start and size describe the mini stream, not a stream of its own; for regular
    // content they are kEnd and 0.
    entry(0, "Root Entry", 5, 1, miniStreamStart, miniStreamSize);
    if (nested) {
        entry(1, layout.storageName, 1, 2, 0, 0);
        entry(2, layout.streamName, 2, kNoStream, streamStart, layout.content.size());
    } else {
        entry(1, layout.streamName, 2, kNoStream, streamStart, layout.content.size());
    }
    const uint32_t directoryStart = addChain(directory, 0);
    const uint32_t directorySectors = static_cast<uint32_t>(directory.size() / sectorSize);

    // FAT and DIFAT sectors count themselves: grow until the FAT covers every sector.
    const std::size_t perSector = sectorSize / 4;
    std::size_t fatSectors = 1, difatSectors = 0;
    // For the case with 14100 padding sectors, 14111 sectors come before the FAT. The first round
    // asks for 111 FAT sectors and one DIFAT sector, these raise the total to 14223, the next
    // round asks for 112, and the one after changes nothing.
    for (;;) {
        const std::size_t total = sectors.size() + fatSectors + difatSectors;
        const std::size_t needFat = (total + perSector - 1) / perSector;
        // The header lists 109 FAT sectors. A DIFAT sector lists perSector - 1 more, since its
        // last slot links to the next one; 112 FAT sectors leave 3 over and need one.
        const std::size_t needDifat = needFat > 109 ? (needFat - 109 + perSector - 2) / (perSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const uint32_t firstFat = static_cast<uint32_t>(sectors.size());
    const uint32_t firstDifat = static_cast<uint32_t>(firstFat + fatSectors);
    // These entries must be added in the order in which the sectors are appended below, FAT before
    // DIFAT, or the markers would describe the wrong sectors.
    for (std::size_t i = 0; i < fatSectors; ++i)
        fat.push_back(kFatSector);
    for (std::size_t i = 0; i < difatSectors; ++i)
        fat.push_back(kDifatSector);
    // Fills the last FAT sector: in the padded case 14224 sectors are in use and the FAT has 112 *
    // 128 = 14336 entries, so 112 are free.
    fat.resize(fatSectors * perSector, kFree);
    for (std::size_t i = 0; i < fatSectors; ++i) {
        Bytes s(sectorSize);
        for (std::size_t k = 0; k < perSector; ++k)
            Put32(s, 4 * k, fat[i * perSector + k]);
        sectors.push_back(s);
    }
    for (std::size_t d = 0; d < difatSectors; ++d) {
        Bytes s(sectorSize, 0xFF);
        for (std::size_t k = 0; k + 1 < perSector; ++k) {
            // The first slot of the first DIFAT sector names FAT sector 109, the first one the
            // header has no room for. Slots past the last FAT sector keep the 0xFF fill, that is
            // kFree.
            const std::size_t f = 109 + d * (perSector - 1) + k;
            if (f < fatSectors)
                Put32(s, 4 * k, static_cast<uint32_t>(firstFat + f));
        }
        Put32(s, sectorSize - 4, d + 1 < difatSectors ? static_cast<uint32_t>(firstDifat + d + 1) : kEnd);
        sectors.push_back(s);
    }

    Bytes file(sectorSize, 0);
    const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file.data(), signature, 8);
    Put16(file, 24, 0x3E);
    Put16(file, 26, layout.sectorShift == 9 ? 3 : 4);
    Put16(file, 28, 0xFFFE);
    Put16(file, 30, static_cast<uint16_t>(layout.sectorShift));
    Put16(file, 32, 6);
    // The directory's sector count is given only with 4096-byte sectors; the 512-byte version of
    // the format requires 0 here.
    Put32(file, 40, layout.sectorShift == 9 ? 0 : directorySectors);
    Put32(file, 44, static_cast<uint32_t>(fatSectors));
    Put32(file, 48, directoryStart);
    Put32(file, 56, 4096);
    Put32(file, 60, miniFatStart);
    Put32(file, 64, miniFatSectors);
    Put32(file, 68, difatSectors > 0 ? firstDifat : kEnd);
    Put32(file, 72, static_cast<uint32_t>(difatSectors));
    // The 109 slots run from offset 76 to 512, the end of the header proper; with 4096-byte
    // sectors the rest of the first sector stays zero.
    for (std::size_t i = 0; i < 109; ++i)
        Put32(file, 76 + 4 * i, i < fatSectors ? static_cast<uint32_t>(firstFat + i) : kFree);
    for (const Bytes& s : sectors)
        file.insert(file.end(), s.begin(), s.end());
    return file;
}

// The bytes run 3, 10, 17 and so on, modulo 256. They depend on n alone, so a test can build the
// expected bytes again instead of keeping them.
Bytes Content(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

// The stream's bytes through a storage opened over a copy of the file, or over the file's
// bytes shared with it (kept then says whether the storage holds on to them).
Bytes ReadBack(const Bytes& file, const std::string& storage, const std::string& stream, bool shared = false,
               bool* kept = nullptr)
{
    const auto bytes = std::make_shared<const Bytes>(file);
    auto root = shared ? CompoundStorage::OpenRoot(bytes) : CompoundStorage::OpenRoot(file.data(), file.size());
    // Counted while root is alive and before anything else could share the vector, so a count
    // above 1 means that the storage holds a reference. It is set even when opening fails.
    if (kept != nullptr)
        *kept = bytes.use_count() > 1;
    // A file that does not open and a missing storage or stream all give empty bytes, so callers
    // must compare against content that is not empty.
    if (root == nullptr)
        return {};
    std::unique_ptr<CompoundStorage> sub;
    // Not an owner: it points into root or sub, both of which live until the function returns.
    const CompoundStorage* holder = root.get();
    if (!storage.empty()) {
        sub = root->OpenStorage(storage);
        if (sub == nullptr)
            return {};
        holder = sub.get();
    }
    auto contents = holder->OpenStream(stream);
    return contents != nullptr ? contents->Data() : Bytes{};
}

TEST(CompoundLayout, HandBuiltFilesAreRead)
{
    // Storage and stream names are mostly asked for in another case than the one stored, so lookup
    // that heeds case would fail here.
    const struct {
        const char* name;
        Layout layout;
        const char* storage;
        const char* stream;
    } cases[] = {
        {"512, mini stream, root", {9, "", "CONTENTS", Content(300)}, "", "Contents"},
        {"512, regular sectors, root", {9, "", "CONTENTS", Content(10000)}, "", "contents"},
        {"4096, mini stream, root", {12, "", "CONTENTS", Content(1000)}, "", "CONTENTS"},
        {"4096, regular sectors, nested", {12, "HALCYNE", "contents", Content(9000)}, "Halcyne", "CONTENTS"},
        {"512, nested, mini stream", {9, "HALCYNE", "contents", Content(100)}, "halcyne", "Contents"},
        {"512, DIFAT", {9, "", "CONTENTS", Content(5000), 14100}, "", "CONTENTS"},
        {"512, regular sectors backwards", {9, "", "CONTENTS", Content(10000), 0, true}, "", "CONTENTS"},
        {"4096, nested, backwards", {12, "HALCYNE", "contents", Content(9000), 0, true}, "Halcyne", "CONTENTS"},
    };
    for (const auto& c : cases) {
        const Bytes file = Build(c.layout);
        EXPECT_TRUE(CompoundStorage::HasCompoundHeader(file.data(), file.size())) << c.name;
        EXPECT_EQ(ReadBack(file, c.storage, c.stream), c.layout.content) << c.name;
        // Over shared bytes a stream of sectors in a row is read where it lies; any other is
        // copied out as before, and the storage keeps nothing of the file.
        bool kept = false;
        EXPECT_EQ(ReadBack(file, c.storage, c.stream, true, &kept), c.layout.content) << c.name;
        // Runs of regular sectors keep the file: 10000 or 5000 bytes in order give true. The mini
        // stream cases and the backwards ones give false.
        EXPECT_EQ(kept, c.layout.content.size() >= 4096 && !c.layout.backwards) << c.name;
    }
}

TEST(CompoundLayout, DamagedHeadersAndChainsAreRefused)
{
    // In this file the stream takes sectors 0 to 19, the directory sector 20 and the FAT sector
    // 21. The edits further down depend on that shape.
    const Bytes good = Build({9, "HALCYNE", "contents", Content(10000)});
    // Shows that the undamaged file reads correctly, so the refusals below come from the damage
    // and not from the layout.
    ASSERT_EQ(ReadBack(good, "Halcyne", "Contents"), Content(10000));
    const struct {
        const char* name;
        std::size_t at;
        uint32_t value;
        int width;
    } header[] = {
        {"signature", 0, 0x00, 1},
        {"byte order", 28, 0xFEFF, 2},
        {"sector shift", 30, 10, 2},
        {"mini shift", 32, 7, 2},
        {"FAT count beyond the file", 44, 100000, 4},
        {"directory start beyond the file", 48, 5000, 4},
        {"directory start is end of chain", 48, kEnd, 4},
        {"mini FAT start beyond the file", 60, 4000, 4},
        {"DIFAT entry beyond the file", 76, 7777, 4},
    };
    for (const auto& c : header) {
        // Each row changes one field in a fresh copy, so no damage hides behind another. The
        // header check alone must already reject it, not just OpenRoot.
        Bytes bad = good;
        if (c.width == 1)
            bad[c.at] = static_cast<uint8_t>(c.value);
        else if (c.width == 2)
            Put16(bad, c.at, static_cast<uint16_t>(c.value));
        else
            Put32(bad, c.at, c.value);
        EXPECT_FALSE(CompoundStorage::HasCompoundHeader(bad.data(), bad.size())) << c.name;
        EXPECT_EQ(CompoundStorage::OpenRoot(bad.data(), bad.size()), nullptr) << c.name;
    }
    // One byte short of the 512-byte header, although the bytes present are good.
    EXPECT_EQ(CompoundStorage::OpenRoot(good.data(), 511), nullptr);

    // Chains that loop or leave the file, and a stream longer than the file: no document.
    Bytes looped = good;
    // Finds the FAT through the header's first DIFAT slot: sector 21 lies at 512 + 512 * 21 =
    // 11264. Two bytes of the number are enough for a file this small.
    const std::size_t fatAt = 512 + 512 * (looped[76] | looped[77] << 8);
    // The chain runs 0 to 5 and then back to 2, so a reader that merely follows links would never
    // reach the end.
    Put32(looped, fatAt + 4 * 5, 2);
    Bytes leaving = good;
    // Sector 3 now links to a sector far behind the end of the file.
    Put32(leaving, fatAt + 4 * 3, 900000);
    Bytes tooLong = good;
    // The stream is directory entry 2, behind the root and the storage, at 512 + 512 * 20 + 256 =
    // 11008. Its size field sits 120 bytes further on; the chain's 20 sectors hold just 10240
    // bytes.
    const std::size_t streamEntry = 512 + 512 * (good[48] | good[49] << 8) + 2 * 128;
    Put32(tooLong, streamEntry + 120, 0x7FFFFFF0);
    // The refusal is expected from OpenRoot itself, before any stream is asked for.
    for (const Bytes* bad : {&looped, &leaving, &tooLong})
        EXPECT_EQ(CompoundStorage::OpenRoot(bad->data(), bad->size()), nullptr);
}

// A file of directory entries alone (no stream holds bytes): header, one FAT sector, then
// the directory, 512-byte sectors.
struct TreeEntry {
    std::string name;
    uint8_t type;
    // Links are positions in the vector passed to BuildTree, with the root at 0. Nothing checks
    // them, so a test can write loops and links that lead outside the directory.
    uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
    std::vector<uint16_t> units = {}; // the name's UTF-16 units when they are not the name's bytes
};

// Sector 0 is the FAT and the directory starts at sector 1, offset 1024. Four entries fit in a
// sector, so five entries give two sectors and a file of 2048 bytes. The single FAT sector limits
// the directory to 127 sectors.
Bytes BuildTree(const std::vector<TreeEntry>& entries)
{
    const std::size_t directorySectors = (entries.size() + 3) / 4;
    Bytes file(512 * (2 + directorySectors), 0);
    const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file.data(), signature, 8);
    Put16(file, 24, 0x3E);
    Put16(file, 26, 3);
    Put16(file, 28, 0xFFFE);
    Put16(file, 30, 9);
    Put16(file, 32, 6);
    Put32(file, 44, 1);
    Put32(file, 48, 1);
    Put32(file, 56, 4096);
    Put32(file, 60, kEnd);
    Put32(file, 68, kEnd);
    for (std::size_t i = 0; i < 109; ++i)
        Put32(file, 76 + 4 * i, i == 0 ? 0 : kFree);
    // With two directory sectors the table reads kFatSector, 2, kEnd and then kFree throughout.
    for (std::size_t i = 0; i < 128; ++i)
        Put32(file, 512 + 4 * i, i == 0 ? kFatSector : i <= directorySectors ? (i == directorySectors ? kEnd : i + 1) : kFree);
    // Also covers the slots left over in the last sector: they get empty links and keep type 0
    // from the zero fill.
    for (std::size_t e = 0; e < 4 * directorySectors; ++e) {
        const std::size_t at = 1024 + 128 * e;
        Put32(file, at + 68, kNoStream);
        Put32(file, at + 72, kNoStream);
        Put32(file, at + 76, kNoStream);
        // The size stays zero, so every stream is empty and needs no sector.
        Put32(file, at + 116, kEnd);
        if (e >= entries.size())
            continue;
        const TreeEntry& t = entries[e];
        std::vector<uint16_t> units = t.units;
        if (units.empty())
            units.assign(t.name.begin(), t.name.end());
        for (std::size_t i = 0; i < units.size(); ++i)
            Put16(file, at + 2 * i, units[i]);
        // Counts units, not characters: a surrogate pair gives 2 * (2 + 1) = 6.
        Put16(file, at + 64, static_cast<uint16_t>(2 * (units.size() + 1)));
        file[at + 66] = t.type;
        Put32(file, at + 68, t.left);
        Put32(file, at + 72, t.right);
        Put32(file, at + 76, t.child);
    }
    return file;
}

constexpr uint8_t kStorage = 1, kStream = 2, kRoot = 5;

TEST(CompoundLayout, DirectoryTreesAreReadInOrderOrRefused)
{
    // A storage's entries sit in a tree of siblings; they are listed in its order.
    const Bytes ordered = BuildTree({{"Root Entry", kRoot, kNoStream, kNoStream, 2},
                                     {"A", kStream},
                                     {"B", kStorage, 1, 3, 4},
                                     {"C", kStream},
                                     {"Contents", kStream}});
    auto root = CompoundStorage::OpenRoot(ordered.data(), ordered.size());
    ASSERT_NE(root, nullptr);
    // The root's child link leads to B, whose left and right links are A and C. Listing left,
    // self, right gives A, B, C; listing a node before its siblings would start with B. The stream
    // inside B must not show up here.
    EXPECT_EQ(root->GetNames(), (std::vector<std::string>{"A", "B", "C"}));
    auto b = root->OpenStorage("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetNames(), std::vector<std::string>{"Contents"});
    // Checked apart from the data, so that an empty stream is not confused with one that fails to
    // open.
    ASSERT_NE(b->OpenStream("CONTENTS"), nullptr);
    EXPECT_TRUE(b->OpenStream("CONTENTS")->Data().empty());

    // Sibling links of the root lead nowhere in the tree (a reader that followed them lost
    // memory); a stream's child link is not followed either.
    const Bytes rootSiblings = BuildTree({{"Root Entry", kRoot, 2, 2, 1}, {"Halcyne", kStorage}, {"Stray", kStream}});
    root = CompoundStorage::OpenRoot(rootSiblings.data(), rootSiblings.size());
    ASSERT_NE(root, nullptr);
    // Both sibling links of the root name "Stray", which must not be listed; only the child link
    // counts.
    EXPECT_EQ(root->GetNames(), std::vector<std::string>{"Halcyne"});
    const Bytes streamChild = BuildTree({{"Root Entry", kRoot, kNoStream, kNoStream, 1},
                                         {"Contents", kStream, kNoStream, kNoStream, 2},
                                         {"Hidden", kStream}});
    root = CompoundStorage::OpenRoot(streamChild.data(), streamChild.size());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetNames(), std::vector<std::string>{"Contents"});

    std::vector<TreeEntry> deep{{"Root Entry", kRoot, kNoStream, kNoStream, 1}};
    // Each storage holds the next, S1 to S40, and the last holds nothing. There is no loop, so
    // depth alone is the reason for the refusal; the test does not say where the limit lies.
    for (uint32_t i = 1; i <= 40; ++i)
        deep.push_back({"S" + std::to_string(i), kStorage, kNoStream, kNoStream, i < 40 ? i + 1 : kNoStream});
    const struct {
        const char* name;
        std::vector<TreeEntry> entries;
    } refused[] = {
        {"a storage that holds itself", {{"Root Entry", kRoot, kNoStream, kNoStream, 1}, {"Halcyne", kStorage, kNoStream, kNoStream, 1}}},
        {"a storage that holds the root", {{"Root Entry", kRoot, kNoStream, kNoStream, 1}, {"Halcyne", kStorage, kNoStream, kNoStream, 0}}},
        {"a sibling that is the parent",
         {{"Root Entry", kRoot, kNoStream, kNoStream, 1}, {"Halcyne", kStorage, kNoStream, kNoStream, 2}, {"Contents", kStream, 1}}},
        {"a sibling that is itself", {{"Root Entry", kRoot, kNoStream, kNoStream, 1}, {"Contents", kStream, kNoStream, 1}}},
        {"siblings in a ring",
         {{"Root Entry", kRoot, kNoStream, kNoStream, 1}, {"A", kStream, kNoStream, 2}, {"B", kStream, 1}}},
        {"one entry in two storages",
         {{"Root Entry", kRoot, kNoStream, kNoStream, 1}, {"A", kStorage, kNoStream, 2, 3}, {"B", kStorage, kNoStream, kNoStream, 3}, {"Contents", kStream}}},
        {"a child beyond the directory", {{"Root Entry", kRoot, kNoStream, kNoStream, 99}}},
        {"an entry of unknown type", {{"Root Entry", kRoot, kNoStream, kNoStream, 1}, {"Halcyne", 7}}},
        {"an unused entry in the tree", {{"Root Entry", kRoot, kNoStream, kNoStream, 1}, {"Halcyne", 0}}},
        {"a first entry that is not the root", {{"Root Entry", kStorage, kNoStream, kNoStream, 1}, {"Contents", kStream}}},
        {"a name with half a surrogate pair",
         {{"Root Entry", kRoot, kNoStream, kNoStream, 1}, {"", kStream, kNoStream, kNoStream, kNoStream, {'A', 0xD800, 'B'}}}},
        {"storages nested 40 deep", deep},
    };
    for (const auto& c : refused) {
        const Bytes file = BuildTree(c.entries);
        // The header must be good, so that the refusal below comes from the directory; damaged
        // headers have their own test.
        ASSERT_TRUE(CompoundStorage::HasCompoundHeader(file.data(), file.size())) << c.name;
        EXPECT_EQ(CompoundStorage::OpenRoot(file.data(), file.size()), nullptr) << c.name;
    }

    // A pair of surrogates is one character.
    const Bytes astral = BuildTree({{"Root Entry", kRoot, kNoStream, kNoStream, 1},
                                    {"", kStream, kNoStream, kNoStream, kNoStream, {0xD83D, 0xDE00}}});
    root = CompoundStorage::OpenRoot(astral.data(), astral.size());
    ASSERT_NE(root, nullptr);
    // The units D83D and DE00 combine to U+1F600, whose UTF-8 form is these four bytes, so names
    // come back as UTF-8. The refused table holds the counterpart, D800 without its second half.
    EXPECT_EQ(root->GetNames(), std::vector<std::string>{"\xf0\x9f\x98\x80"});
}

} // namespace
