// ImportZEL: reading Vantor2 model files. Lines are read whole and cut into blank-separated
// words after their delimiters are blanked; a value is the fourth word on. Objects are made in
// the tree as their lines arrive; crystal images are linked once the whole text is read, by
// maps from object numbers (and image IDs, first in tree order) to atoms.
#include "formats/ImportZEL.h"

#include "core/Point3d.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/ChainSequences.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/ReplicateAtom.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/BlankLastOccurrence.h"
#include "formats/CrystalBuildGuard.h"
#include "formats/ImportTidy.h"
#include "formats/TextArchiveParser.h"
#include "platform/Archive.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Halcyne {

namespace {
namespace zel {

constexpr std::string_view kHeader = "# ZEL VANTOR2";
constexpr const char* kEndOfFile = "Unexpected end of file.";
constexpr const char* kNoCell = "Could not create Cell.";
constexpr const char* kMisaligned = "Cell vectors are aligned incorrectly.";
constexpr const char* kKeep3DProperty = "3DMol";
constexpr int kCellOrientation = 15;
constexpr int kCellShown = 1;
constexpr int kCrystalPeriodicType = 3;
// Deepest object stack (models and subunits nest; chains and residues stand in it).
constexpr std::size_t kMaxNesting = 256;
// Components of b and c that break the expected orientation (c along z, b in the yz plane).
constexpr double kAlignmentTolerance = 1.0e-7;

// One row of the setting table: group, source option, viewer choice.
struct SettingRow {
    unsigned group;
    unsigned option;
    unsigned choice;
};

// The groups that share one pattern of rows.
struct SettingPattern {
    std::vector<unsigned> groups;
    std::vector<std::pair<unsigned, unsigned>> rows;
};

std::vector<std::pair<unsigned, unsigned>> ToZero(unsigned first, unsigned last)
{
    std::vector<std::pair<unsigned, unsigned>> rows;
    for (unsigned option = first; option <= last; ++option)
        rows.emplace_back(option, 0);
    return rows;
}

// Rows in ascending group order, each group's rows in pattern order, ended by a group-0 row.
std::vector<SettingRow> BuildSettingTable()
{
    const std::vector<SettingPattern> patterns = {
        {{3, 4, 6, 10, 11}, {{3, 0}}},
        {{5, 7, 8, 12, 13, 14}, ToZero(7, 9)},
        {{9, 15}, ToZero(7, 18)},
        {{17, 18, 20, 21, 25, 27, 32, 34, 35, 37, 42, 43, 44, 45, 49, 55, 56, 58, 65, 66, 72}, {{2, 3}, {3, 2}}},
        {{26, 28, 29, 30, 31, 33, 36, 38, 39, 40, 41, 46, 51, 52, 53, 54, 57, 60, 62, 63, 64, 67, 74},
         {{3, 4}, {4, 5}, {5, 6}, {6, 3}}},
        {{50, 59}, {{3, 5}, {4, 6}, {5, 3}, {6, 4}}},
        {{68}, {{5, 7}, {6, 8}, {7, 9}, {8, 10}, {9, 11}, {10, 12}, {11, 5}, {12, 6}}},
        {{73}, {{2, 0}}},
    };
    std::vector<SettingRow> table;
    for (unsigned group = 1; group <= 230; ++group) {
        for (const SettingPattern& pattern : patterns) {
            if (std::find(pattern.groups.begin(), pattern.groups.end(), group) == pattern.groups.end())
                continue;
            for (const auto& [option, choice] : pattern.rows)
                table.push_back({group, option, choice});
        }
    }
    table.push_back({0, 0, 0});
    return table;
}

const std::vector<SettingRow>& SettingTable()
{
    static const std::vector<SettingRow> table = BuildSettingTable();
    return table;
}

// Lines are split a few times each: blanks are looked up, not compared.
constexpr std::array<bool, 256> kBlanks = [] {
    std::array<bool, 256> blanks{};
    for (unsigned char c : {' ', '\t', '\r', '\n'})
        blanks[c] = true;
    return blanks;
}();

bool IsBlank(char c)
{
    return kBlanks[static_cast<unsigned char>(c)];
}

bool IsBlankLine(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), IsBlank);
}

bool StartsWith(std::string_view text, std::string_view key)
{
    return text.starts_with(key);
}

// The words of a line. Lines hold a few words: those stay in place, with no allocation per line,
// and only the places in use are ever written or copied (lists are made for every line).
class WordList {
public:
    WordList() = default;
    WordList(const WordList& other) : m_more(other.m_more), m_count(other.m_count) { CopyInline(other); }
    WordList& operator=(const WordList& other)
    {
        m_more = other.m_more;
        m_count = other.m_count;
        CopyInline(other);
        return *this;
    }

    std::size_t size() const { return m_count; }
    std::string_view operator[](std::size_t i) const
    {
        return i < kInline ? std::string_view(m_inline[i].data, m_inline[i].size) : m_more[i - kInline];
    }
    std::string_view front() const { return (*this)[0]; }
    void push_back(std::string_view word)
    {
        if (m_count < kInline)
            m_inline[m_count] = {word.data(), word.size()};
        else
            m_more.push_back(word);
        ++m_count;
    }

private:
    static constexpr std::size_t kInline = 8;
    struct Word {
        const char* data;
        std::size_t size;
    };
    void CopyInline(const WordList& other)
    {
        std::copy_n(other.m_inline, std::min(m_count, kInline), m_inline);
    }

    Word m_inline[kInline]; // the first m_count are set
    std::vector<std::string_view> m_more;
    std::size_t m_count = 0;
};

// The words of a line, the first limit of them when a caller needs no more.
WordList Words(std::string_view line, std::size_t limit = SIZE_MAX)
{
    WordList words;
    const char* p = line.data();
    const char* const end = p + line.size();
    while (words.size() < limit) {
        while (p != end && IsBlank(*p))
            ++p;
        if (p == end)
            break;
        const char* const begin = p;
        while (p != end && !IsBlank(*p))
            ++p;
        words.push_back(std::string_view(begin, static_cast<std::size_t>(p - begin)));
    }
    return words;
}

std::string_view WordAt(const WordList& words, std::size_t i)
{
    return i < words.size() ? words[i] : std::string_view();
}

bool IsDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// "%d" on one word: the integer at its start, nothing without one or beyond int. Up to nine
// digits are read here (no int overflows with them); longer ones go to from_chars.
std::optional<int> IntOf(std::string_view word)
{
    std::size_t pos = 0;
    if (!word.empty() && word[0] == '+')
        ++pos;
    const bool negative = pos < word.size() && word[pos] == '-';
    std::size_t at = pos + (negative ? 1 : 0);
    const std::size_t first = at;
    int value = 0;
    while (at < word.size() && at - first < 9 && IsDigit(word[at]))
        value = value * 10 + (word[at++] - '0');
    if (at == first)
        return std::nullopt;
    if (at == word.size() || !IsDigit(word[at]))
        return negative ? -value : value;
    const auto [end, ec] = std::from_chars(word.data() + pos, word.data() + word.size(), value);
    if (ec != std::errc())
        return std::nullopt;
    return value;
}

// A plain decimal ("-12.345") of up to 15 digits, with one or more after its point or none, and
// no exponent: its digits and the power of ten that divides them are exact doubles, so their
// quotient is the correctly rounded value that from_chars gives. Nothing for any other form.
std::optional<double> PlainDecimalOf(std::string_view word)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr std::size_t kMaxDigits = 15;
    const bool negative = !word.empty() && word[0] == '-';
    std::size_t at = negative ? 1 : 0;
    uint64_t digits = 0;
    std::size_t count = 0;
    while (at < word.size() && IsDigit(word[at]) && count <= kMaxDigits) {
        digits = digits * 10 + static_cast<uint64_t>(word[at++] - '0');
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    std::size_t fraction = 0;
    if (at < word.size() && word[at] == '.') {
        ++at;
        while (at < word.size() && IsDigit(word[at]) && count <= kMaxDigits) {
            digits = digits * 10 + static_cast<uint64_t>(word[at++] - '0');
            ++count;
            ++fraction;
        }
        if (fraction == 0)
            return std::nullopt;
    }
    if (count > kMaxDigits || (at < word.size() && (word[at] == 'e' || word[at] == 'E')))
        return std::nullopt;
    const double value = static_cast<double>(digits) / kPowers[fraction];
    return negative ? -value : value;
}

// "%lf" on one word, with C-locale rules; infinities, NaN and values no float holds are not
// numbers.
std::optional<double> RealOf(std::string_view word)
{
    std::size_t pos = 0;
    if (!word.empty() && word[0] == '+')
        ++pos;
    if (const auto plain = PlainDecimalOf(word.substr(pos)))
        return plain;
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data() + pos, word.data() + word.size(), value);
    if (ec != std::errc() || !(std::fabs(value) <= FLT_MAX))
        return std::nullopt;
    return value;
}

// The words again after the last two double quotes of a string value are blanked.
WordList Unquoted(std::string& line)
{
    BlankLastOccurrence(line, '"');
    BlankLastOccurrence(line, '"');
    return Words(line);
}

// Three reals from the fourth word on; nothing unless all three are there.
std::optional<Point3d> PointOf(const WordList& words)
{
    const auto x = RealOf(WordAt(words, 3));
    const auto y = RealOf(WordAt(words, 4));
    const auto z = RealOf(WordAt(words, 5));
    if (!x || !y || !z)
        return std::nullopt;
    return Point3d(*x, *y, *z);
}

// The line with its last ")" and last "(" blanked (and the last two more characters of the
// given kind, for string values and lists), cut into words.
WordList ValueWords(std::string& line, char extra = '\0', int extraCount = 0)
{
    BlankLastOccurrence(line, ')');
    BlankLastOccurrence(line, '(');
    for (int i = 0; i < extraCount; ++i)
        BlankLastOccurrence(line, extra);
    return Words(line);
}

// The attributes of an atom block that the reader takes.
enum class AtomField { Other, Acl, Charge, Id, Xyz, Label, SymType, SymChildren, PerParent, PerTrans };

AtomField AtomFieldOf(std::string_view name)
{
    static constexpr std::pair<std::string_view, AtomField> kFields[] = {
        {"ACL", AtomField::Acl},         {"Charge", AtomField::Charge},       {"Id", AtomField::Id},
        {"XYZ", AtomField::Xyz},         {"Label", AtomField::Label},         {"SymType", AtomField::SymType},
        {"SymChildren", AtomField::SymChildren}, {"PerParent", AtomField::PerParent}, {"PerTrans", AtomField::PerTrans},
    };
    for (const auto& [text, field] : kFields)
        if (name == text)
            return field;
    return AtomField::Other;
}

// The crystal state of one import.
struct Crystal {
    Point3d vectors[3] = {Point3d(10, 0, 0), Point3d(0, 10, 0), Point3d(0, 0, 10)};
    unsigned group = 1;
    unsigned option = 1;
    unsigned choice = 1;
    int periodicType = 0;
    bool pending = false;
    bool generalPositions = false;
    bool firstVersion = false;
    int32_t buildHint = SymBuildDefault;
    double tolerance = 0.05;
    bool proximityBonding = true;
    LatticeOffset tile{1, 1, 1};
    Cell3d* cell = nullptr;

    bool CrystalMode() const { return periodicType == kCrystalPeriodicType && !firstVersion; }
};

// What the atom block learnt about its atom's place in the crystal.
struct AtomImage {
    bool periodic = false;
    bool symmetric = false;
    bool drop = false;
    int periodicParent = 0;
    LatticeOffset offset;
};

struct SymmetricChildren {
    int parent = 0;
    std::vector<int> children;
};

struct PeriodicRecord {
    int image = 0;
    int parent = 0;
    LatticeOffset offset;
};

struct BondRecord {
    int first = 0;
    int second = 0;
    int number = 0;
    Bond::BondType type = Bond::Single;
};

struct KeptAtom {
    int number = 0;
    int id = 0;
};

// An image read but not yet in the tree: linking hangs it below its parent atom, and only the
// images left over join the parent the file gave them. Linking them from there one by one
// would take each out of a long child list.
struct PendingImage {
    std::unique_ptr<ReplicateAtom> replica;
    TreeNode* parent = nullptr;
};

// Atoms by their object numbers. Files number objects densely from 1: those stand in a vector,
// and only numbers far beyond the atoms seen go to a map.
class AtomTable {
public:
    Atom* Find(int number) const
    {
        if (number >= 0 && static_cast<std::size_t>(number) < m_dense.size() && m_dense[static_cast<std::size_t>(number)])
            return m_dense[static_cast<std::size_t>(number)];
        if (m_sparse.empty())
            return nullptr;
        const auto it = m_sparse.find(number);
        return it == m_sparse.end() ? nullptr : it->second;
    }
    void Set(int number, Atom* atom)
    {
        const auto at = static_cast<std::size_t>(number);
        if (number >= 0 && (at < m_dense.size() || at <= kDenseSlack + 2 * m_count)) {
            if (at >= m_dense.size())
                m_dense.resize(at + 1, nullptr);
            if (m_dense[at] == nullptr)
                ++m_count;
            m_dense[at] = atom;
            if (!m_sparse.empty())
                m_sparse.erase(number);
        } else {
            m_sparse[number] = atom;
        }
    }
    void Erase(int number)
    {
        if (number >= 0 && static_cast<std::size_t>(number) < m_dense.size() && m_dense[static_cast<std::size_t>(number)]) {
            m_dense[static_cast<std::size_t>(number)] = nullptr;
            --m_count;
        }
        m_sparse.erase(number);
    }

private:
    static constexpr std::size_t kDenseSlack = 4096;
    std::vector<Atom*> m_dense;
    std::size_t m_count = 0;
    std::unordered_map<int, Atom*> m_sparse;
};

// The reading state of one import.
class Reader {
public:
    Reader(CTextArchiveParser& parser, Object* target, const ImportZEL& format)
        : m_parser(parser), m_format(format)
    {
        m_stack.push_back(target);
        m_parent = target;
    }

    // False with the message set.
    bool Read();
    void LinkImages();
    // Every image that linking left without a place goes where the file put it.
    void PlacePendingImages();
    void AssignIds();
    void MakeBonds();
    void BuildCell();
    const std::string& Message() const { return m_message; }
    bool HasMessage() const { return !m_message.empty(); }

private:
    bool NextLine(std::string& line) { return m_parser.ReadString(line); }
    void Pop()
    {
        // The target itself is never popped.
        if (m_stack.size() > 1)
            m_stack.pop_back();
    }
    bool CrystalCheck();
    bool ReadObjectLine(const WordList& words);
    void ReadAttribute(std::string& line, std::string_view name);
    bool ReadCrystalAttribute(std::string& line, std::string_view name);
    void SkipSequence();
    void SkipSymmetry();
    bool ReadAtom(int number);
    void ReadBond(int number);
    void ReadSubunit();
    // Child numbers from the fourth word on, continued over lines ending in "\".
    std::vector<int> ReadChildList(std::string& line);

    CTextArchiveParser& m_parser;
    const ImportZEL& m_format;
    std::vector<Object*> m_stack;
    Object* m_parent;
    Object* m_last = nullptr;
    bool m_skip = false;
    bool m_sequence = false;
    int m_major = 0;
    Crystal m_crystal;
    AtomTable m_atoms;
    std::vector<KeptAtom> m_kept;
    std::vector<BondRecord> m_bonds;
    std::unordered_map<int, Bond*> m_bondMap;
    std::vector<SymmetricChildren> m_symmetric;
    std::vector<PeriodicRecord> m_periodic;
    std::vector<std::pair<int, int>> m_bondImages;
    std::unordered_set<int> m_linked;
    std::vector<PendingImage> m_pending;
    // The lines of an atom or bond block; blocks do not nest, and a million of them read into
    // the same room.
    std::string m_blockLine;
    std::string m_message;
};

bool Reader::Read()
{
    std::string line;
    while (NextLine(line)) {
        if (!line.empty() && line[0] == '#' && StartsWith(line, kHeader)) {
            int major = 0, minor = 0;
            if (std::sscanf(line.c_str(), "# ZEL VANTOR2 DataModel File Version %d %d", &major, &minor) >= 1)
                m_major = major;
            continue;
        }
        if (IsBlankLine(line) || line[0] == '#')
            continue;
        const WordList words = Words(line, 3);
        const std::string_view first = words.front();
        if (first == ")") {
            if (!CrystalCheck())
                return false;
            if (m_skip)
                m_skip = false;
            else
                Pop();
            continue;
        }
        if (first.size() > 1 && first[1] >= '0' && first[1] <= '9') {
            if (!CrystalCheck() || !ReadObjectLine(words))
                return false;
            continue;
        }
        if (!m_skip)
            ReadAttribute(line, WordAt(words, 2));
    }
    return true;
}

bool Reader::CrystalCheck()
{
    Crystal& c = m_crystal;
    if (!c.pending)
        return true;
    if (c.generalPositions) {
        c.periodicType = 1;
        c.pending = false;
        return true;
    }
    c.pending = false;
    // The cell goes between a model and its parent; anywhere else the stack would lose track
    // of the objects the file opens.
    Object* model = m_stack.back();
    if (m_stack.size() < 2 || !model->IsA(Molecule::classType)) {
        c.periodicType = 1;
        return true;
    }
    m_stack.pop_back();
    Object* parent = m_stack.back();
    auto cell = std::make_unique<Cell3d>(parent, c.vectors, static_cast<int>(c.group), "", static_cast<int>(c.choice));
    if (cell->GetParent() == nullptr) {
        // Refused group or geometry: the model stays where it was.
        m_stack.push_back(model);
        m_message = kNoCell;
        return false;
    }
    c.cell = cell.release(); // owned by parent now
    c.cell->SetOrientation(kCellOrientation);
    m_stack.push_back(c.cell);
    model->SetParent(c.cell);
    m_stack.push_back(model);
    return true;
}

bool Reader::ReadObjectLine(const WordList& words)
{
    const int number = IntOf(words.front().substr(1)).value_or(0);
    const std::string_view name = WordAt(words, 1);
    if (name == ")")
        Pop();
    else
        m_parent = m_stack.back();
    const auto is = [&name](std::string_view key) { return StartsWith(name, key); };
    // Atoms and bonds first: most objects are, and no other name starts as theirs do.
    if (is("Atom"))
        return ReadAtom(number);
    if (is("Bond")) {
        ReadBond(number);
        return true;
    }
    // Objects nest no deeper than real models do: the tree is freed recursively.
    if ((is("Model") || is("Subunit")) && m_stack.size() + 2 > kMaxNesting) {
        m_skip = true;
        return true;
    }
    if (is("Sequence")) {
        m_sequence = true;
        SkipSequence();
    } else if (is("Model")) {
        auto* molecule = new Molecule(m_parent);
        m_stack.push_back(molecule);
        m_last = molecule;
        m_crystal.periodicType = 0;
        new ProteinSequence(molecule);
    } else if (is("Symmetry")) {
        SkipSymmetry();
    } else if (is("Subunit")) {
        ReadSubunit();
    } else {
        m_skip = true;
    }
    return true;
}

void Reader::SkipSequence()
{
    std::string line;
    if (!NextLine(line) || line.find("SequenceList") == std::string::npos)
        return;
    while (NextLine(line)) {
        const std::size_t end = line.find_last_not_of(" \t\r\n");
        if (end != std::string::npos && end >= 1 && line[end] == ')' && line[end - 1] == ')')
            return;
    }
}

void Reader::SkipSymmetry()
{
    std::string line;
    while (NextLine(line)) {
        const WordList words = Words(line);
        if (WordAt(words, 0) == ")")
            return;
        if (WordAt(words, 1) != "SymOp")
            continue;
        while (NextLine(line)) {
            if (WordAt(Words(line, 1), 0) == ")")
                break;
        }
    }
}

void Reader::ReadAttribute(std::string& line, std::string_view nameView)
{
    const std::string name(nameView);
    BlankLastOccurrence(line, ')');
    if (name == "Label") {
        const WordList words = ValueWords(line, '"', 2);
        // A label before any object has nothing to name.
        if (m_last != nullptr && words.size() > 3)
            m_last->SetLabel(std::string(words[3]));
        return;
    }
    ReadCrystalAttribute(line, name);
}

bool Reader::ReadCrystalAttribute(std::string& line, std::string_view name)
{
    Crystal& c = m_crystal;
    const auto words = [&line](char extra = '\0', int count = 0) { return ValueWords(line, extra, count); };
    if (name == "A3" || name == "B3" || name == "C3") {
        const auto v = PointOf(words());
        if (!v)
            return true;
        const int axis = name[0] - 'A';
        c.vectors[axis] = *v;
        if ((axis == 1 && std::fabs(v->GetX()) > kAlignmentTolerance) ||
            (axis == 2 && (std::fabs(v->GetX()) > kAlignmentTolerance || std::fabs(v->GetY()) > kAlignmentTolerance)))
            m_message = kMisaligned;
    } else if (name == "SymmetryInfo" || name == "SpaceGroup") {
        const bool info = name == "SymmetryInfo";
        const WordList w = info ? words('(', 1) : words('"', 2);
        const std::size_t at = info ? 4 : 3;
        const auto group = IntOf(WordAt(w, at));
        const auto option = IntOf(WordAt(w, at + 1));
        if ((info && !IntOf(WordAt(w, 3))) || !group || !option || *group < 0 || *option < 0)
            return true;
        c.group = static_cast<unsigned>(*group);
        c.option = static_cast<unsigned>(*option);
        m_format.V2SGOptionToViewer(c.group, c.option, c.choice);
        if (c.choice == 0)
            c.choice = 1;
    } else if (name == "SymmetryMode") {
        if (line.find("GeneralPositions") != std::string::npos)
            c.generalPositions = true;
    } else if (name == "PeriodicType") {
        const auto type = IntOf(WordAt(words(), 3));
        if (type == 100) {
            c.periodicType = kCrystalPeriodicType;
            c.pending = true;
            c.firstVersion = m_major <= 1;
        } else if (type == 101) {
            c.periodicType = 2;
        } else if (type == 102) {
            c.periodicType = 1;
        }
    } else if (name == "ARange3" || name == "BRange3" || name == "CRange3") {
        if (const auto range = IntOf(WordAt(words(), 4)))
            c.tile.SetAt(name[0] - 'A', *range);
    } else if (name == "CRY/BONDING") {
        if (const auto value = IntOf(WordAt(words(), 3)))
            c.proximityBonding = *value == 16;
    } else if (name == "CRY/DISPLAY") {
        if (const auto value = IntOf(WordAt(words(), 3)))
            c.buildHint = *value == 32 ? SymBuildNoPacking : *value == 64 ? SymBuildUnitCell : SymBuildDefault;
    } else if (name == "CRY/TOLERANCE") {
        if (const auto value = RealOf(WordAt(words(), 3)))
            c.tolerance = *value;
    } else {
        return false;
    }
    return true;
}

std::vector<int> Reader::ReadChildList(std::string& line)
{
    std::vector<int> children;
    BlankLastOccurrence(line, ')');
    BlankLastOccurrence(line, ')');
    WordList words = Words(line);
    std::size_t i = 3;
    std::string next;
    while (i < words.size()) {
        if (words[i] == "\\") {
            if (!NextLine(next))
                break;
            line.swap(next);
            BlankLastOccurrence(line, ')');
            BlankLastOccurrence(line, ')');
            words = Words(line);
            i = 0;
            continue;
        }
        const auto child = IntOf(words[i]);
        if (!child)
            break;
        children.push_back(*child);
        ++i;
    }
    return children;
}

bool Reader::ReadAtom(int number)
{
    auto* atom = new Atom3d(m_parent, ElementType{});
    m_last = atom;
    atom->SetID(number);
    m_atoms.Set(number, atom);
    atom->SetXYZ(Point3d(0, 0, 0.0001));
    int pendingId = 0;
    AtomImage image;
    const bool crystal = m_crystal.CrystalMode();
    std::string& line = m_blockLine;
    bool closed = false;
    while (NextLine(line)) {
        WordList words = Words(line, 3);
        if (WordAt(words, 0) == ")") {
            closed = true;
            break;
        }
        // Told apart before the line changes below.
        const AtomField field = words.size() > 2 ? AtomFieldOf(words[2]) : AtomField::Other;
        // The value's delimiters go before any split; lines are split only where read.
        BlankLastOccurrence(line, ')');
        BlankLastOccurrence(line, '(');
        switch (field) {
        case AtomField::Acl:
            words = Unquoted(line);
            if (words.size() > 4 && IntOf(words[3])) {
                atom->SetElement(std::string(words[4]));
                if (const Element* element = atom->GetElement())
                    atom->SetColor(element->GetColor());
            }
            break;
        case AtomField::Charge:
            if (const auto charge = RealOf(WordAt(Words(line), 3)))
                atom->SetCharge(*charge);
            break;
        case AtomField::Id:
            if (const auto id = IntOf(WordAt(Words(line), 3)))
                pendingId = *id;
            break;
        case AtomField::Xyz:
            if (const auto xyz = PointOf(Words(line)))
                atom->SetXYZ(*xyz);
            break;
        case AtomField::Label:
            words = Unquoted(line);
            if (words.size() > 3)
                atom->SetLabel(std::string(words[3]));
            break;
        case AtomField::SymType:
            if (!crystal) {
                image.drop = true;
                break;
            }
            words = Unquoted(line);
            if (WordAt(words, 3) == "Periodic")
                image.periodic = true;
            else
                image.symmetric = true;
            break;
        case AtomField::SymChildren:
            if (crystal)
                m_symmetric.push_back({number, ReadChildList(line)});
            break;
        case AtomField::PerParent:
            if (crystal) {
                if (const auto parent = IntOf(WordAt(Words(line), 3)))
                    image.periodicParent = *parent;
            }
            break;
        case AtomField::PerTrans:
            if (crystal) {
                words = Words(line);
                const auto a = IntOf(WordAt(words, 3));
                const auto b = IntOf(WordAt(words, 4));
                const auto c = IntOf(WordAt(words, 5));
                if (a && b && c)
                    image.offset = LatticeOffset(*a, *b, *c);
            }
            break;
        case AtomField::Other:
            break;
        }
    }
    if (!closed) {
        m_message = kEndOfFile;
        return false;
    }
    if (image.drop) {
        m_atoms.Erase(number);
        m_last = nullptr;
        RemoveNode(atom);
        return true;
    }
    if (image.periodic || image.symmetric) {
        // The image takes its element, position and label from its parent once linked.
        auto replica = std::make_unique<ReplicateAtom>();
        replica->SetID(atom->GetID());
        ReplicateAtom* made = replica.get();
        m_pending.push_back({std::move(replica), atom->GetParent()});
        m_atoms.Set(number, made);
        m_last = made;
        RemoveNode(atom);
        if (image.periodic) {
            m_periodic.push_back({number, image.periodicParent, image.offset});
            m_linked.insert(number);
        }
    }
    m_kept.push_back({number, pendingId});
    return true;
}

void Reader::ReadBond(int number)
{
    BondRecord record;
    record.number = number;
    bool drop = false;
    const bool crystal = m_crystal.CrystalMode();
    std::string& line = m_blockLine;
    while (NextLine(line)) {
        const WordList words = Words(line, 4);
        if (WordAt(words, 0) == ")")
            break;
        const std::string_view name = WordAt(words, 2);
        const std::optional<int> value = IntOf(WordAt(words, 3));
        if (name == "SymChildren") {
            // Child lists read the line with its value's delimiters blanked; no other value
            // reads the line again.
            BlankLastOccurrence(line, ')');
            BlankLastOccurrence(line, '(');
            if (crystal) {
                for (int child : ReadChildList(line))
                    m_bondImages.emplace_back(child, number);
            }
            continue;
        }
        if (name == "Atom1" && value) {
            record.first = *value;
        } else if (name == "Atom2" && value) {
            record.second = *value;
        } else if (name == "Type" && value) {
            if (*value == 2)
                record.type = Bond::Double;
            else if (*value == 4)
                record.type = Bond::Triple;
            else if (*value == 8)
                record.type = Bond::Aromatic;
        } else if (name == "SymType") {
            drop = drop || !crystal;
        } else if (name == "PerParent" && crystal && value) {
            m_bondImages.emplace_back(number, *value);
        }
    }
    if (!drop)
        m_bonds.push_back(record);
}

void Reader::ReadSubunit()
{
    int subunit = 0;
    std::string line;
    bool labelled = false;
    while (!labelled && NextLine(line)) {
        if (WordAt(Words(line, 1), 0) == ")")
            break;
        WordList words = ValueWords(line);
        const std::string name(WordAt(words, 2));
        if (name == "SubId") {
            words = Unquoted(line);
            if (const auto id = IntOf(WordAt(words, 3)))
                subunit = *id;
        } else if (name == "Label") {
            words = Unquoted(line);
            if (words.size() < 4)
                continue;
            const std::string residueName(words[3]);
            ResiduePool* pool = ResiduePool::GetResiduePool();
            if (m_sequence) {
                Chain* chain = pool->CreateChain(m_parent, residueName);
                if (chain != nullptr) {
                    m_stack.push_back(chain);
                    m_parent = chain;
                }
                m_sequence = false;
            }
            Residue* residue = pool->CreateResidue(m_parent, residueName);
            if (residue == nullptr)
                return;
            m_last = residue;
            residue->SetLabel(residueName + std::to_string(subunit));
            residue->SetID(subunit);
            labelled = true;
        }
    }
    // A block that ended without a label has consumed its own closing line: nothing to pop
    // later, so nothing is pushed.
    if (labelled)
        m_stack.push_back(m_last);
}

void Reader::LinkImages()
{
    if (!m_crystal.CrystalMode())
        return;
    Cell3d* cell = m_crystal.cell;
    // The images by ID, first in file order.
    std::unordered_map<int, ReplicateAtom*> replicas;
    for (const PendingImage& pending : m_pending)
        replicas.try_emplace(pending.replica->GetID(), pending.replica.get());
    const auto atom = [this](int number) { return m_atoms.Find(number); };
    for (const SymmetricChildren& record : m_symmetric) {
        Atom* parent = atom(record.parent);
        if (parent == nullptr)
            continue;
        m_linked.insert(record.parent);
        for (std::size_t j = 0; j < record.children.size(); ++j) {
            const int child = record.children[j];
            if (child == 0 || !m_linked.insert(child).second)
                continue;
            const auto it = replicas.find(child);
            if (it != replicas.end() && it->second != parent)
                it->second->MakeSymmetric(parent, static_cast<int>(j + 1), cell);
        }
    }
    for (const PeriodicRecord& record : m_periodic) {
        Atom* parent = atom(record.parent);
        auto* image = dynamic_cast<ReplicateAtom*>(atom(record.image));
        if (parent != nullptr && image != nullptr && parent != image)
            image->MakePeriodic(parent, record.offset, cell);
    }
}

void Reader::PlacePendingImages()
{
    for (PendingImage& pending : m_pending) {
        if (pending.replica->GetParent() == nullptr)
            pending.replica->SetParent(pending.parent);
        if (pending.replica->GetParent() != nullptr)
            pending.replica.release(); // owned by the tree now
    }
    m_pending.clear();
}

void Reader::AssignIds()
{
    for (const KeptAtom& kept : m_kept) {
        if (Atom* atom = m_atoms.Find(kept.number))
            atom->SetID(kept.id);
    }
}

void Reader::MakeBonds()
{
    // Bonds are looked up by number only to give images their parents' types.
    const bool mapped = m_crystal.CrystalMode() && !m_bondImages.empty();
    for (const BondRecord& record : m_bonds) {
        Atom* a = m_atoms.Find(record.first);
        Atom* b = m_atoms.Find(record.second);
        if (a == nullptr || b == nullptr || a == b)
            continue;
        Bond* bond = a->MakeBond(b, record.type);
        if (mapped)
            m_bondMap[record.number] = bond;
    }
    if (!mapped)
        return;
    for (const auto& [image, parent] : m_bondImages) {
        const auto i = m_bondMap.find(image);
        const auto p = m_bondMap.find(parent);
        if (image != 0 && i != m_bondMap.end() && p != m_bondMap.end())
            i->second->SetType(p->second->GetType());
    }
}

// A tile within the image bound of documents: at least one cell per axis, shrunk along its
// longest axis until the cells times the cell's atoms fit. One cell is never shrunk: its atoms
// are counted only for more.
LatticeOffset BoundedTile(LatticeOffset tile, const Cell3d& cell)
{
    for (int axis = 0; axis < 3; ++axis)
        tile.SetAt(axis, std::max(1, tile.GetAt(axis)));
    if (tile.IsSame(1))
        return tile;
    std::size_t atoms = 0;
    ForEachBelowOfClass<Atom>(cell, [&atoms](Atom*) { ++atoms; });
    while (!Cell3d::TileFits(tile, atoms)) {
        int longest = 0;
        for (int axis = 1; axis < 3; ++axis)
            if (tile.GetAt(axis) > tile.GetAt(longest))
                longest = axis;
        if (tile.GetAt(longest) <= 1)
            break;
        tile.SetAt(longest, tile.GetAt(longest) / 2);
    }
    return tile;
}

void Reader::BuildCell()
{
    Cell3d* cell = m_crystal.cell;
    if (cell == nullptr)
        return;
    cell->SetOrientation(kCellOrientation);
    const Cell3d::BuildInfo info(m_crystal.buildHint, m_crystal.tolerance, m_crystal.proximityBonding,
                                 BoundedTile(m_crystal.tile, *cell));
    if (m_crystal.firstVersion) {
        if (CrystalFitsItsCell(*cell))
            cell->Build(info);
    } else {
        cell->BuildDisplay(info);
    }
    cell->SetDisplayStyle(kCellShown);
}

} // namespace zel
} // namespace

std::unique_ptr<Importer> ImportZEL::Copy() const
{
    return std::make_unique<ImportZEL>(*this);
}

bool ImportZEL::Test(CArchive& ar)
{
    CTextArchiveParser parser(ar);
    char line[255];
    if (parser.ReadString(line, static_cast<int>(sizeof line)) == nullptr)
        return false;
    return zel::StartsWith(line, zel::kHeader);
}

void ImportZEL::V2SGOptionToViewer(unsigned group, unsigned option, unsigned& choice) const
{
    choice = option;
    for (const zel::SettingRow& row : zel::SettingTable()) {
        if (row.group == 0)
            break;
        if (row.group == group && row.option == option) {
            choice = row.choice;
            return;
        }
    }
}

bool ImportZEL::Import(CArchive& ar, Object* parent)
{
    if (parent == nullptr)
        return false;
    CTextArchiveParser parser(ar);
    zel::Reader reader(parser, parent, *this);
    const bool ok = reader.Read();
    if (reader.HasMessage())
        SetErrorMessage(reader.Message());
    if (!ok) {
        reader.PlacePendingImages();
        return false;
    }
    reader.LinkImages();
    reader.PlacePendingImages();
    reader.AssignIds();
    reader.MakeBonds();
    reader.BuildCell();
    PostProcess(parent);
    Cleanup(parent);
    return true;
}

void ImportZEL::Cleanup(Object* parent)
{
    if (parent == nullptr)
        return;
    // Below an atom stand only its images and their like: no molecule.
    WalkBelow(*parent, [](Object* node) {
        if (node->IsA(Atom::classType))
            return WalkStep::Prune;
        if (node->IsA(Molecule::classType))
            node->SetProperty(zel::kKeep3DProperty, 1, 0);
        return WalkStep::Descend;
    });
    DropEmptyCollectionsAndUnusedSequences(*parent);
}

} // namespace Halcyne
