// ImportMerrow: reading Merrow files from a copy of their bytes. The record counts around each
// record are not checked: between two records the reader takes the 8 bytes of the count after
// the one and the count before the next as a marker and uses the second count where a length
// is needed. Every length and count is checked against the bytes left before it is used.
#include "formats/ImportMerrow.h"

#include "core/Point3d.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/ChainSequences.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportTidy.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace Halcyne {

namespace {
namespace merrow {

constexpr const char* kCorrupt = "Corrupt or illegitimate Merrow file!";
constexpr const char* kBadVersion = "Viewer is only able to read Merrow3.3 and Merrow98 files!";
constexpr const char* kBadCell = "Unrecognizable CELL record.";
// The version field is ten characters wide, so both accepted versions are compared at that width:
// "MERROWR98 " carries its trailing blank, and a nine-character literal would not match.
constexpr std::size_t kVersionLength = 10;
constexpr std::size_t kMarkerLength = 8;
// The longest text record the header accepts; a larger length fails the import before its bytes
// are taken.
constexpr std::size_t kMaxTextRecord = 81;
constexpr std::size_t kCardLength = 80;
constexpr std::size_t kSegmentNameLength = 4;
constexpr std::size_t kResidueNumberLength = 6;
constexpr std::size_t kResidueNameLength = 4;
constexpr std::size_t kAtomNameLength = 6;
constexpr std::size_t kRealLength = 4;

// Runs of the atom type map: codes first..last get the number z, or z, z+1, ... when counting.
struct TypeRun {
    int first;
    int last;
    int z;
    bool counting;
};

// The runs follow one another from code 1 to code 253 without gaps, and codes that stand for no
// element carry 0 explicitly. A counting run adds the offset in the run: code 105 in {103, 107,
// 38, true} gives 38 + 105 - 103 = 40.
constexpr TypeRun kTypeRuns[] = {
    {1, 4, 1, false},     {5, 5, 0, false},     {6, 6, 4, false},     {7, 7, 5, false},     {8, 9, 1, false},
    {10, 29, 6, false},   {30, 39, 7, false},   {40, 43, 8, false},   {44, 44, 0, false},   {45, 53, 8, false},
    {54, 54, 0, false},   {55, 57, 8, false},   {58, 59, 0, false},   {60, 64, 15, false},  {65, 69, 0, false},
    {70, 79, 16, false},  {80, 80, 3, false},   {81, 81, 11, false},  {82, 82, 12, false},  {83, 83, 19, false},
    {84, 84, 20, false},  {85, 85, 25, false},  {86, 86, 26, false},  {87, 87, 30, false},  {88, 88, 37, false},
    {89, 89, 55, false},  {90, 90, 14, false},  {91, 91, 13, false},  {92, 92, 9, false},   {93, 93, 17, false},
    {94, 94, 35, false},  {95, 95, 53, false},  {96, 96, 29, false},  {97, 97, 23, false},  {98, 98, 24, false},
    {99, 99, 27, false},  {100, 100, 28, false}, {101, 101, 33, false}, {102, 102, 34, false}, {103, 107, 38, true},
    {108, 112, 44, true}, {113, 113, 50, false}, {114, 114, 51, false}, {115, 115, 56, false}, {116, 116, 74, false},
    {117, 117, 76, false}, {118, 120, 78, true}, {121, 121, 82, false}, {122, 122, 83, false}, {123, 125, 57, true},
    {126, 126, 89, false}, {127, 127, 90, false}, {128, 128, 92, false}, {129, 129, 52, false}, {130, 130, 84, false},
    {131, 131, 85, false}, {132, 132, 43, false}, {133, 133, 21, false}, {134, 134, 22, false}, {135, 135, 31, false},
    {136, 136, 32, false}, {137, 137, 49, false}, {138, 138, 72, false}, {139, 139, 73, false}, {140, 140, 77, false},
    {141, 141, 81, false}, {142, 142, 87, false}, {143, 143, 88, false}, {144, 155, 60, true}, {156, 156, 91, false},
    {157, 167, 93, true}, {168, 168, 2, false},  {169, 169, 10, false}, {170, 170, 18, false}, {171, 171, 36, false},
    {172, 172, 54, false}, {173, 173, 86, false}, {174, 175, 0, false},  {176, 176, 75, false}, {177, 177, 14, false},
    {178, 179, 0, false},  {180, 186, 7, false},  {187, 188, 0, false},  {189, 204, 6, false},  {205, 210, 7, false},
    {211, 213, 8, false},  {214, 219, 0, false},  {220, 222, 7, false},  {223, 229, 0, false},  {230, 232, 6, false},
    {233, 233, 15, false}, {234, 236, 7, false},  {237, 240, 6, false},  {241, 241, 7, false},  {242, 242, 16, false},
    {243, 244, 6, false},  {245, 245, 7, false},  {246, 246, 6, false},  {247, 247, 8, false},  {248, 252, 6, false},
    {253, 253, 16, false},
};

// Must equal the last code of kTypeRuns: BuildTypeMap writes at each code without a bounds check
// into an array of this size plus one. A run added past 253 needs this raised too.
constexpr int kTypeCodes = 253;

// Expands the runs into a table indexed directly by the type code. Entry 0 belongs to no run and
// keeps the zero of the initialisation; callers test the code against 1..kTypeCodes before they
// index.
std::array<uint8_t, kTypeCodes + 1> BuildTypeMap()
{
    std::array<uint8_t, kTypeCodes + 1> map{};
    for (const TypeRun& run : kTypeRuns)
        for (int code = run.first; code <= run.last; ++code)
            map[static_cast<std::size_t>(code)] = static_cast<uint8_t>(run.counting ? run.z + code - run.first : run.z);
    return map;
}

// The bytes of the file and a read position; every read is checked against the end.
class Bytes {
public:
    explicit Bytes(std::vector<uint8_t> data) : m_data(std::move(data)) {}

    // m_pos never passes the size, since Take and TakeSome check or clamp first, so this
    // subtraction cannot wrap.
    std::size_t Left() const { return m_data.size() - m_pos; }
    // The next n bytes, or null (and nothing consumed) when fewer are left.
    const uint8_t* Take(std::size_t n)
    {
        // Comparing n with what is left, rather than m_pos + n with the size, keeps a huge n from
        // overflowing the sum.
        if (n > Left())
            return nullptr;
        // The pointer goes into m_data, which is not changed after construction, so the arrays
        // taken earlier stay valid while later ones are read. For n = 0 on a non-empty buffer it
        // is still non-null, so an empty array does not look like a failed read.
        const uint8_t* p = m_data.data() + m_pos;
        m_pos += n;
        return p;
    }
    // Up to n bytes; how many were taken.
    std::size_t TakeSome(std::size_t n, const uint8_t*& p)
    {
        // Unlike Take, a short rest is consumed and counted. ProcessExtraData uses this to tell
        // the end of the data, 0 bytes, from further cards.
        n = std::min(n, Left());
        p = m_data.data() + m_pos;
        m_pos += n;
        return n;
    }
    bool Skip(std::size_t n) { return Take(n) != nullptr; }

private:
    std::vector<uint8_t> m_data;
    std::size_t m_pos = 0;
};

uint32_t Big32(const uint8_t* p)
{
    // Each of the upper bytes is widened to unsigned before the shift; shifting a promoted int by
    // 24 could run into its sign bit.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// Reads one signed integer of the file's width. Two bytes are sign-extended, so FF FE gives -2 and
// not 65534; any width other than 2 is read as four bytes.
int32_t BigInt(const uint8_t* p, std::size_t width)
{
    if (width == 2)
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] << 8 | p[1]));
    return static_cast<int32_t>(Big32(p));
}

// A big-endian float; one that is no finite number reads as 0.
double BigReal(const uint8_t* p)
{
    // The bits are put together from the bytes in file order and then copied into the float, so
    // the result does not depend on the byte order of the machine.
    const uint32_t bits = Big32(p);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return std::isfinite(value) ? value : 0.0;
}

// Strips blanks, tabs and line ends from both ends and keeps those inside; text of nothing else
// gives an empty string. A NUL byte is not stripped, unlike in FieldWord, which stops at one.
std::string Trimmed(std::string_view text)
{
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return std::string();
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

// A field up to its first blank or terminator.
std::string FieldWord(std::string_view field)
{
    // Leading blanks are passed over first, so a right-aligned field works as well: "  12A " gives
    // "12A".
    const std::size_t begin = field.find_first_not_of(' ');
    if (begin == std::string_view::npos)
        return std::string();
    std::size_t end = begin;
    while (end < field.size() && field[end] != ' ' && field[end] != '\0')
        ++end;
    return std::string(field.substr(begin, end - begin));
}

// Item number index, counted from 0, of a block of fixed-width text. It is a view into the
// reader's buffer without a terminator, and the caller must have taken at least (index + 1) *
// width bytes for the block.
std::string_view Field(const uint8_t* block, std::size_t index, std::size_t width)
{
    return std::string_view(reinterpret_cast<const char*>(block) + index * width, width);
}

// An alternate position of an atom, kept while the atoms are read.
struct AltEntry {
    // The sort key of ReadAtoms: ordering by index gives file order, which the residue pointers
    // would not.
    std::size_t residueIndex;
    Residue* residue;
    // The primary atom read last before this record; the alternate position is stored for that
    // atom and no atom of its own is made.
    Atom3d* atom;
    char mark;
    Point3d xyz;
};

struct Counts {
    std::size_t segments = 0;
    std::size_t residues = 0;
    std::size_t atoms = 0;
};

// The state of one import.
class Reader {
public:
    // Bytes and message are held by reference and must outlive the reader; Import keeps both as
    // locals beside it.
    Reader(Bytes& bytes, Object* target, Molecule* molecule, std::string& message)
        : m_bytes(bytes), m_target(target), m_molecule(molecule), m_message(message)
    {
    }

    // These steps must run in this order, each only after the one before succeeded. The header
    // sets the counts and the integer width, the segments fill m_segmentNames and m_chains for the
    // residues, the residues fill m_residues for the atoms, and the atoms fill m_atoms for the
    // bond orders. All of them move the one read position forward.
    bool ReadHeader(bool& wide);
    bool ReadSegments();
    bool ReadResidues();
    bool ReadAtoms(bool readAltLocations);
    void ReadOptionalBlocks();
    bool OrdersRead() const { return m_ordersRead; }
    // Undoes the cell of a CELL card: its molecules go back where they were, the cell goes.
    void RemoveCell()
    {
        // The molecules leave the cell before it is removed, so that they are not below it at that
        // moment. The molecule of this import is not in the list; Import has removed it by then.
        for (const auto& [molecule, former] : m_moved)
            molecule->SetParent(former);
        RemoveNode(m_cell);
        m_cell = nullptr;
    }
    // Whether a block header was cut short: that fails the import.
    bool BlockHeaderBroken() const { return m_brokenHeader; }

private:
    bool Marker() { return m_bytes.Take(kMarkerLength) != nullptr; }
    // A marker whose second count is a length; false when it cannot be read.
    bool MarkerLength(uint32_t& length)
    {
        const uint8_t* p = m_bytes.Take(kMarkerLength);
        if (p == nullptr)
            return false;
        // The first four bytes close the record before, the last four open the next one. With 00
        // 00 00 50 00 00 00 10 the length is 16.
        length = Big32(p + 4);
        return true;
    }
    // An array of n items of the given width, after a marker.
    const uint8_t* MarkedArray(std::size_t n, std::size_t width)
    {
        // The marker is taken first so that Left() counts only the bytes after it. Dividing these
        // by the width, instead of multiplying n, avoids an overflow when a damaged header gives a
        // huge count.
        if (!Marker() || (width != 0 && n > m_bytes.Left() / width))
            return nullptr;
        return m_bytes.Take(n * width);
    }
    bool BurnExcessFileData();
    bool ProcessBondConnections();
    bool ProcessBondOrders(int32_t count);
    bool ProcessBValues();
    bool ProcessExtraData();
    void ProcessCellData(std::string_view card);

    Bytes& m_bytes;
    Object* m_target;
    Molecule* m_molecule;
    std::string& m_message;
    // Bytes per integer in the arrays and in the bond orders: 2 or 4, chosen by ReadHeader. The
    // counts of the header and of the markers are four bytes in both cases.
    std::size_t m_width = 2;
    Counts m_n;
    std::vector<std::string> m_segmentNames;
    // Indexed by segment; an entry stays null until the first residue of its segment is read.
    std::vector<Chain*> m_chains;
    // Entry i is residue i + 1 of the file. It may be null when the pool made none, and its atoms
    // then go directly to the molecule.
    std::vector<Residue*> m_residues;
    // Entry i is atom i + 1 of the file. An alternate position leaves its entry null, so that the
    // numbers in the bond orders still match.
    std::vector<Atom3d*> m_atoms;
    bool m_ordersRead = false;
    bool m_brokenHeader = false;
    Cell3d* m_cell = nullptr;
    // The molecules a CELL card moved, each with the parent it had, for RemoveCell.
    std::vector<std::pair<Molecule*, TreeNode*>> m_moved;
};

bool Reader::ReadHeader(bool& wide)
{
    // One fixed record: a leading count, the three numbers at offsets 4, 8 and 12, and the version
    // at 16. The last 200 bytes are taken along but not used.
    const uint8_t* head = m_bytes.Take(4 + 3 * 4 + kVersionLength + 200);
    if (head == nullptr)
        return false;
    const int32_t nseg = static_cast<int32_t>(Big32(head + 4));
    const int32_t nres = static_cast<int32_t>(Big32(head + 8));
    const int32_t natom = static_cast<int32_t>(Big32(head + 12));
    const std::string_view version(reinterpret_cast<const char*>(head + 16), kVersionLength);
    // The version is checked before the text records: a file of another kind (zeros, say) would
    // otherwise be walked to its end eight bytes at a time, only to fail all the same.
    if (version != "MERROWR3.3" && version != "MERROWR98 ") {
        m_message = kBadVersion;
        return false;
    }
    while (true) {
        uint32_t length = 0;
        if (!MarkerLength(length) || length > kMaxTextRecord)
            return false;
        const uint8_t* text = m_bytes.Take(length);
        if (text == nullptr)
            return false;
        // The prefix is enough to end the list. The length is tested first because a shorter
        // record has fewer than three bytes to compare.
        if (length >= 3 && std::memcmp(text, "END", 3) == 0)
            break;
    }
    if (version == "MERROWR3.3") {
        wide = false;
    } else if (version == "MERROWR98 ") {
        wide = true;
    } else {
        m_message = kBadVersion;
        return false;
    }
    m_width = wide ? 4 : 2;
    // A negative count must be refused before the conversion below, where -1 would turn into the
    // largest std::size_t. The message stays the one for a corrupt file.
    if (nseg < 0 || nres < 0 || natom < 0)
        return false;
    m_n = {static_cast<std::size_t>(nseg), static_cast<std::size_t>(nres), static_cast<std::size_t>(natom)};
    return true;
}

bool Reader::ReadSegments()
{
    const uint8_t* names = MarkedArray(m_n.segments, kSegmentNameLength);
    // Two integer arrays follow the names. Their values are not used, but they must be taken to
    // bring the position to the residues.
    if (names == nullptr || MarkedArray(m_n.segments, m_width) == nullptr ||
        MarkedArray(m_n.segments, m_width) == nullptr)
        return false;
    m_segmentNames.clear();
    for (std::size_t i = 0; i < m_n.segments; ++i)
        m_segmentNames.push_back(Trimmed(Field(names, i, kSegmentNameLength)));
    // Chains are not made here: the pool wants the name of a residue to create one, so
    // ReadResidues makes each at the first residue of its segment. A segment without residues gets
    // no chain.
    m_chains.assign(m_n.segments, nullptr);
    return true;
}


bool Reader::ReadResidues()
{
    const std::size_t n = m_n.residues;
    // All arrays of the residues are taken before the first object is made, so a file cut short
    // here fails before any chain is created. It also means n is known to fit the data when
    // m_residues is reserved.
    const uint8_t* numbers = MarkedArray(n, kResidueNumberLength);
    const uint8_t* names = numbers != nullptr ? MarkedArray(n, kResidueNameLength) : nullptr;
    if (names == nullptr || MarkedArray(n, m_width) == nullptr || MarkedArray(n, m_width) == nullptr)
        return false;
    const uint8_t* segments = MarkedArray(n, m_width);
    if (segments == nullptr)
        return false;
    // Four arrays of reals stand between the segment numbers and the coordinates; they are passed
    // over.
    for (int k = 0; k < 4; ++k) {
        if (MarkedArray(n, kRealLength) == nullptr)
            return false;
    }
    ResiduePool* pool = ResiduePool::GetResiduePool();
    m_residues.reserve(n);
    int id = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t s = 0;
        // Segment numbers count from 1. Widening to 64 bits first keeps the subtraction from
        // overflowing at the smallest 32-bit value. A number outside the segments falls back to
        // the first one, s = 0.
        const int64_t segment = int64_t{BigInt(segments + i * m_width, m_width)} - 1;
        if (segment >= 0 && static_cast<std::size_t>(segment) < m_n.segments)
            s = static_cast<std::size_t>(segment);
        const std::string_view field = Field(names, i, kResidueNameLength);
        // A blank second character marks a one-letter name, and what follows it is dropped: "A  X"
        // gives "A". Otherwise the first three characters count, so "ALA " gives "ALA".
        const std::string name = Trimmed(field[1] == ' ' ? field.substr(0, 1) : field.substr(0, 3));
        if (s < m_chains.size() && m_chains[s] == nullptr) {
            Chain* chain = pool->CreateChain(m_molecule, name);
            if (chain == nullptr)
                return false;
            chain->SetLabel(m_segmentNames[s]);
            chain->SetID(static_cast<int>(s) + 1);
            m_chains[s] = chain;
        }
        // With no segments in the file m_chains is empty, and the residues hang directly from the
        // molecule.
        Object* chain = s < m_chains.size() ? static_cast<Object*>(m_chains[s]) : m_molecule;
        Residue* residue = pool->CreateResidue(chain, name);
        // A null residue is stored too; leaving it out would shift the numbers by which the atoms
        // find their residues.
        m_residues.push_back(residue);
        if (residue == nullptr)
            continue;
        // The number word stays in its own field.
        const std::string word = FieldWord(Field(numbers, i, kResidueNumberLength));
        residue->SetLabel(name + word);
        // The ID comes from the leading number in the first four characters, while the label keeps
        // the whole word: "12A" after the name ALA gives the label "ALA12A" and the ID 12. A word
        // that starts with no number, or an empty one, leaves id as it was, so the residue repeats
        // the ID of the one before, or 0 at the start.
        const std::string_view head = std::string_view(word).substr(0, 4);
        int value = 0;
        const std::size_t start = head.find_first_not_of(' ');
        if (start != std::string_view::npos) {
            // std::from_chars takes a minus sign but no plus sign, so a plus is stepped over.
            std::size_t pos = start + (head[start] == '+' ? 1 : 0);
            if (std::from_chars(head.data() + pos, head.data() + head.size(), value).ec == std::errc())
                id = value;
        }
        residue->SetID(id);
    }
    return true;
}

bool Reader::ReadAtoms(bool readAltLocations)
{
    const std::size_t n = m_n.atoms;
    const uint8_t* xyz[3] = {};
    if (!Marker())
        return false;
    // The coordinates are stored as three arrays, all x, then all y, then all z, each behind its
    // own marker. The marker of the first was taken above.
    for (int k = 0; k < 3; ++k) {
        if (k > 0 && !Marker())
            return false;
        if (n > m_bytes.Left() / kRealLength || (xyz[k] = m_bytes.Take(n * kRealLength)) == nullptr)
            return false;
    }
    const uint8_t* names = MarkedArray(n, kAtomNameLength);
    const uint8_t* residueNumbers = names != nullptr ? MarkedArray(n, m_width) : nullptr;
    const uint8_t* types = residueNumbers != nullptr ? MarkedArray(n, m_width) : nullptr;
    const uint8_t* charges = types != nullptr ? MarkedArray(n, kRealLength) : nullptr;
    if (charges == nullptr)
        return false;
    // Built once, at the first import, and shared by later ones.
    static const std::array<uint8_t, kTypeCodes + 1> kTypeMap = BuildTypeMap();
    std::vector<AltEntry> alternates;
    m_atoms.assign(n, nullptr);
    Atom3d* last = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        const int code = BigInt(types + i * m_width, m_width);
        // A code outside 1..253 gives element 0 instead of an index outside the table.
        const ElementType element =
            static_cast<ElementType>(code >= 1 && code <= kTypeCodes ? kTypeMap[static_cast<std::size_t>(code)] : 0);
        const std::string_view field = Field(names, i, kAtomNameLength);
        // The sixth character of the name field is the alternate mark. NUL, blank, '1' and 'A'
        // mean the primary position; any other character marks an alternate one.
        const char mark = field[kAtomNameLength - 1];
        const Point3d position(BigReal(xyz[0] + i * kRealLength), BigReal(xyz[1] + i * kRealLength),
                               BigReal(xyz[2] + i * kRealLength));
        const int64_t residueIndex = int64_t{BigInt(residueNumbers + i * m_width, m_width)} - 1;
        Residue* residue = residueIndex >= 0 && static_cast<std::size_t>(residueIndex) < m_residues.size()
                               ? m_residues[static_cast<std::size_t>(residueIndex)]
                               : nullptr;
        if (mark == '\0' || mark == ' ' || mark == '1' || mark == 'A') {
            // An atom of no residue of the file stands directly in the molecule.
            auto* atom = new Atom3d(residue != nullptr ? static_cast<Object*>(residue) : m_molecule, element);
            atom->SetXYZ(position);
            atom->SetCharge(BigReal(charges + i * kRealLength));
            atom->SetLabel(FieldWord(field.substr(0, kAtomNameLength)));
            // The ID is the atom's number in the file, alternates counted: if atom 2 is an
            // alternate, the IDs run 1, 3.
            atom->SetID(static_cast<int>(i) + 1);
            m_atoms[i] = atom;
            // Alternates follow their primary atom in the file, and this is the link between them.
            // Before the first primary atom there is nothing to attach to, and such a record is
            // dropped.
            last = atom;
        } else if (readAltLocations && residue != nullptr && last != nullptr) {
            alternates.push_back({static_cast<std::size_t>(residueIndex), residue, last, mark, position});
        }
    }
    // One conformation per residue and mark, residues in file order, entries of one mark in
    // file order.
    std::stable_sort(alternates.begin(), alternates.end(), [](const AltEntry& a, const AltEntry& b) {
        return a.residueIndex != b.residueIndex ? a.residueIndex < b.residueIndex : a.mark < b.mark;
    });
    // Each turn takes one run of equal residue and mark, which the sort has made adjacent, and the
    // inner loop moves i on to its end. Marks B, C, B in one residue sort to B, B, C and give two
    // conformations, the first with two positions.
    for (std::size_t i = 0; i < alternates.size();) {
        std::size_t end = i;
        while (end < alternates.size() && alternates[end].residue == alternates[i].residue &&
               alternates[end].mark == alternates[i].mark)
            ++end;
        auto* conformation = new Conformation(alternates[i].residue, false);
        char label[32];
        std::snprintf(label, sizeof label, "Conformation %c", alternates[i].mark);
        conformation->SetLabel(label);
        conformation->ApplyReferenceToConformation();
        for (; i < end; ++i)
            conformation->SetPosition(alternates[i].atom, alternates[i].xyz);
    }
    return true;
}

// Skips the blank 2-byte units before a record's data; stops at the end of the data.
bool Reader::BurnExcessFileData()
{
    // The first byte of the marker decides: if it is a blank, two bytes are taken at a time until
    // a unit begins with something else, and that unit is consumed as well. Running out of data
    // while doing so still returns true; the caller's next read then reports the end.
    const uint8_t* p = m_bytes.Take(kMarkerLength);
    if (p == nullptr)
        return false;
    uint8_t first = p[0];
    while (first == ' ') {
        if ((p = m_bytes.Take(2)) == nullptr)
            break;
        first = p[0];
    }
    return true;
}

// The connections are passed over by their record length. Bonds come from an ORDER block, or from
// ConstructResidueBonds when none was read.
bool Reader::ProcessBondConnections()
{
    uint32_t length = 0;
    return MarkerLength(length) && m_bytes.Skip(length);
}

bool Reader::ProcessBValues()
{
    const uint8_t* p = m_bytes.Take(kMarkerLength);
    if (p == nullptr)
        return false;
    uint64_t length = Big32(p + 4);
    // Four blanks in place of the length mean padding: the real length stands in the four bytes
    // after it.
    if (std::memcmp(p + 4, "    ", 4) == 0) {
        if (!BurnExcessFileData() || (p = m_bytes.Take(4)) == nullptr)
            return false;
        // In this form the first two bytes are the low half, high byte first, and the other two
        // follow in rising weight: 01 02 00 00 gives 256 + 2 = 258. The sum is formed in 64 bits
        // so that no term overflows an int.
        length = p[1] + 256ull * p[0] + 65536ull * p[2] + 16777216ull * p[3];
    }
    return length <= m_bytes.Left() && m_bytes.Skip(static_cast<std::size_t>(length));
}

bool Reader::ProcessBondOrders(int32_t count)
{
    if (!BurnExcessFileData())
        return false;
    // One entry is three integers of the file's width: the bond code and the numbers of the two
    // atoms.
    const std::size_t item = 3 * m_width;
    // The count needs no check of its own, as each turn fails once the data runs out; a count of
    // zero or less makes no bonds and succeeds. Bonds made before a failure stay.
    for (int32_t k = 0; k < count; ++k) {
        const uint8_t* p = m_bytes.Take(item);
        if (p == nullptr)
            return false;
        const int32_t code = BigInt(p, m_width);
        const int32_t a = BigInt(p + m_width, m_width);
        const int32_t b = BigInt(p + 2 * m_width, m_width);
        // A code not listed here becomes a single bond.
        const Bond::BondType type = code == 2    ? Bond::Double
                                    : code == 3  ? Bond::Triple
                                    : code == 7  ? Bond::Aromatic
                                    : code == 12 ? Bond::PartialDouble
                                                 : Bond::Single;
        const auto atom = [this](int32_t number) -> Atom3d* {
            return number >= 1 && static_cast<std::size_t>(number) <= m_atoms.size()
                       ? m_atoms[static_cast<std::size_t>(number) - 1]
                       : nullptr;
        };
        Atom3d* first = atom(a);
        Atom3d* second = atom(b);
        // Numbers outside the file, alternates without an atom of their own and bonds of an atom
        // to itself are passed over without failing the block.
        if (first != nullptr && second != nullptr && first != second)
            first->MakeBond(second, type);
    }
    return true;
}

// Splits a card at blanks, tabs and NUL bytes; runs of these count as one separator. The words are
// views into the reader's buffer, so they hold as long as the card's bytes do.
std::vector<std::string_view> CardWords(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\0'))
            ++pos;
        const std::size_t begin = pos;
        while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t' && text[pos] != '\0')
            ++pos;
        if (pos > begin)
            words.push_back(text.substr(begin, pos - begin));
    }
    return words;
}

std::optional<double> CardReal(std::string_view word)
{
    std::size_t pos = !word.empty() && word[0] == '+' ? 1 : 0;
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data() + pos, word.data() + word.size(), value);
    // The whole word must be the number: "90.0x" is refused although its start can be read.
    // Infinities and NaN, which std::from_chars accepts as words, are refused too.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> CardInt(std::string_view word)
{
    std::size_t pos = !word.empty() && word[0] == '+' ? 1 : 0;
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data() + pos, word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

// "CELL a b c alpha beta gamma n n group"; a card with fewer fields is skipped.
void Reader::ProcessCellData(std::string_view card)
{
    const std::vector<std::string_view> words = CardWords(card.substr(4));
    if (words.size() < 9)
        return;
    double values[6];
    for (int k = 0; k < 6; ++k) {
        const auto value = CardReal(words[static_cast<std::size_t>(k)]);
        if (!value)
            return;
        values[k] = *value;
    }
    // The two integers are only checked for form; their values are not used.
    if (!CardInt(words[6]) || !CardInt(words[7]))
        return;
    // Only one cell is kept below the target, so a card is skipped if an earlier one made a cell
    // or the target already held one.
    bool hasCell = false;
    ForEachBelowOfClass<Cell3d>(*m_target, [&hasCell](Cell3d*) { hasCell = true; });
    if (hasCell)
        return;
    const double lengths[3] = {values[0], values[1], values[2]};
    const double angles[3] = {values[3], values[4], values[5]};
    // The constructor takes the angles before the lengths, the reverse of their order on the card.
    auto cell = std::make_unique<Cell3d>(m_target, angles, lengths, std::string(words[8]), "", 0);
    // A cell left without a parent is taken as refused, and the unique_ptr deletes it on return.
    // The import goes on: the message is set, but the result can still be success.
    if (cell->GetParent() == nullptr) {
        m_message = kBadCell;
        return;
    }
    m_cell = cell.release(); // owned by the target now
    // The molecules are collected first, since moving them during the walk would change the tree
    // being walked. The walk covers the whole target, so molecules that were there before this
    // import move into the cell as well.
    std::vector<Molecule*> molecules;
    ForEachBelowOfClass<Molecule>(*m_target, [&molecules](Molecule* m) { molecules.push_back(m); });
    for (Molecule* molecule : molecules) {
        // The import's own molecule needs no way back: after a failure Import removes it before it
        // calls RemoveCell, and an entry here would then point to a removed object.
        if (molecule != m_molecule)
            m_moved.emplace_back(molecule, molecule->GetParent());
        molecule->SetParent(m_cell);
    }
}

bool Reader::ProcessExtraData()
{
    if (!BurnExcessFileData())
        return false;
    while (true) {
        const uint8_t* p = m_bytes.Take(kCardLength);
        if (p == nullptr)
            return false;
        const std::string_view card(reinterpret_cast<const char*>(p), kCardLength);
        if (card.substr(0, 3) == "END")
            return true;
        if (card.substr(0, 4) == "CELL")
            ProcessCellData(card);
        // SYMM, CRYS and FMAT cards are accepted and not used.
        const uint8_t* marker = nullptr;
        // Cards are separated by markers. Data that ends right after a card is a proper end even
        // without an END card.
        if (m_bytes.TakeSome(kMarkerLength, marker) == 0)
            return true;
    }
}

void Reader::ReadOptionalBlocks()
{
    constexpr std::size_t kBlockHeader = 10 + 4 + 4 + 100;
    bool more = true;
    // The blocks are optional, so having no room for another marker ends the loop normally. Once a
    // marker was read a whole block header must follow, or the import fails.
    while (more && Marker()) {
        const uint8_t* head = m_bytes.Take(kBlockHeader);
        if (head == nullptr) {
            m_brokenHeader = true;
            return;
        }
        const std::string_view keyword(reinterpret_cast<const char*>(head), 10);
        // The count is at offset 14, behind the ten-character keyword and one four-byte field. It
        // is used for the bond orders only.
        const int32_t count = static_cast<int32_t>(Big32(head + 14));
        if (keyword.substr(0, 6) == "CONNEC") {
            more = ProcessBondConnections();
        } else if (keyword.substr(0, 5) == "ORDER") {
            // A block that fails only ends the loop; what was read so far is kept and the import
            // still succeeds. m_ordersRead is set just for a block read to its end, otherwise
            // Import lets the pool construct the bonds.
            more = ProcessBondOrders(count);
            m_ordersRead = m_ordersRead || more;
        } else if (keyword.substr(0, 6) == "BVALUE") {
            more = ProcessBValues();
        } else {
            // Any other keyword is read as a list of cards.
            more = ProcessExtraData();
        }
    }
}

// Appends the archive's bytes from its position to the end, in one allocation of the file's
// size when it is known, and no more than the input limit; false past the limit.
bool ReadRest(CArchive& ar, std::vector<uint8_t>& data)
{
    const uint64_t limit = CFile::GetInputLimit();
    uint64_t expected = 0;
    if (const CFile* file = ar.GetFile()) {
        try {
            expected = file->GetLength();
        } catch (const CFileException&) {
            expected = 0; // a stream: it grows as it comes
        }
    }
    // The expected size is capped by the limit, so a huge reported length does not lead to a huge
    // allocation. data already holds the header, hence the lower bound.
    data.reserve(static_cast<std::size_t>(std::max<uint64_t>(data.size(), std::min(expected, limit))));
    uint8_t chunk[65536];
    unsigned got = 0;
    while ((got = ar.Read(chunk, sizeof chunk)) > 0) {
        // The check comes before the insertion and includes the header bytes already in data, so
        // the buffer never grows past the limit here.
        if (data.size() + got > limit)
            return false;
        data.insert(data.end(), chunk, chunk + got);
    }
    return true;
}

} // namespace merrow
} // namespace

std::unique_ptr<Importer> ImportMerrow::Copy() const
{
    return std::make_unique<ImportMerrow>(*this);
}

// Gives the same element number as ReadAtoms uses for a type code, and 0 for a code outside the
// table.
int ImportMerrow::ElementOfTypeCode(int code)
{
    static const auto kMap = merrow::BuildTypeMap();
    return code >= 1 && code <= merrow::kTypeCodes ? kMap[static_cast<std::size_t>(code)] : 0;
}

// Looks at no more than the first 26 bytes, up to the end of the version field, and leaves the
// archive's position behind them.
bool ImportMerrow::Test(CArchive& ar)
{
    uint8_t head[16 + merrow::kVersionLength];
    if (ar.Read(head, sizeof head) != sizeof head)
        return false;
    const std::string_view version(reinterpret_cast<const char*>(head + 16), merrow::kVersionLength);
    return version == "MERROWR3.3" || version.substr(0, 9) == "MERROWR98";
}

bool ImportMerrow::Import(CArchive& ar, Object* parent)
{
    using namespace merrow;
    if (parent == nullptr)
        return false;
    // Set in advance, so that a failure without a more specific message, such as input past the
    // limit, reports a corrupt file.
    SetErrorMessage(kCorrupt);
    // The molecule is in the tree from here on, so each failure below must remove it before
    // returning.
    auto* molecule = new Molecule(parent);
    new ProteinSequence(molecule);
    const std::string name = MolNameFromArchive(ar);
    if (!name.empty())
        molecule->SetLabel(name);

    std::vector<uint8_t> data;
    // The header first: its version tells a file of another kind without reading the rest.
    data.resize(4 + 3 * 4 + kVersionLength);
    // A short read leaves the rest of the buffer zero, so the view below is valid anyway; headed
    // then selects the message for a corrupt file over the one for a wrong version.
    const bool headed = ar.Read(data.data(), static_cast<unsigned>(data.size())) == data.size();
    const std::string_view version(reinterpret_cast<const char*>(data.data() + 16), kVersionLength);
    if (!headed || (version != "MERROWR3.3" && version != "MERROWR98 ")) {
        RemoveNode(molecule);
        SetErrorMessage(headed ? kBadVersion : kCorrupt);
        return false;
    }
    // The rest is appended behind the header, so ReadHeader starts at byte 0 and reads the version
    // again.
    if (!ReadRest(ar, data)) {
        RemoveNode(molecule);
        return false;
    }
    Bytes bytes(std::move(data));
    std::string message = kCorrupt;
    Reader reader(bytes, parent, molecule, message);
    bool ok = reader.ReadHeader(m_wideIntegers) && reader.ReadSegments() && reader.ReadResidues() &&
              reader.ReadAtoms(m_readAltLocations);
    if (ok) {
        reader.ReadOptionalBlocks();
        ok = !reader.BlockHeaderBroken();
    }
    if (!ok) {
        // The molecule goes first, also when a CELL card has moved it below the cell; RemoveCell
        // then handles the other molecules and the cell itself.
        RemoveNode(molecule);
        reader.RemoveCell();
        // A message about the cell does not explain why the import failed, so the general one
        // replaces it. After a success it is passed on as it is.
        SetErrorMessage(message == kBadCell ? kCorrupt : message);
        return false;
    }
    SetErrorMessage(message);
    // Done after all atoms exist, and only when no ORDER block was read completely.
    if (!reader.OrdersRead())
        ResiduePool::GetResiduePool()->ConstructResidueBonds(parent);
    PostProcess(parent);
    return true;
}

void ImportMerrow::PostProcess(Object* parent)
{
    // The general processing runs first, and the clean-up then works on the tree it leaves.
    Importer::PostProcess(parent);
    if (parent != nullptr)
        DropEmptyCollectionsAndUnusedSequences(*parent);
}

} // namespace Halcyne
