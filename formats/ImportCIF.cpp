// ImportCIF: reading. Lines are read whole and split into words (a quoted word keeps its blanks
// and loses its quotes; a word that starts with "#" begins a comment to the end of the line); a
// text field from a line that starts with ";" to the next such line is one value and never read
// as keywords. Numbers follow C-locale rules, an uncertainty in parentheses after a number is
// ignored; a site whose coordinate is not a number ("?", ".") is not made and the message names
// its row. Each data block keeps its own state, so blocks are finished one by one after the last
// line: the cell's group (from the operator loop, else the name, the Hall symbol, the table
// number or P1), conversion of the sites read before the cell, crystal build.
#include "formats/ImportCIF.h"

#include "core/Matrix3x3.h"
#include "core/Point3d.h"
#include "core/StringUtils.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/ChainSequences.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/CifSymmetry.h"
#include "formats/CrystalBuildGuard.h"
#include "formats/TextArchiveParser.h"
#include "platform/Archive.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace Halcyne {

namespace {
namespace cif {

constexpr int kCellOrientation = 15;
// Positions are stored as floats: a larger value is no coordinate.
constexpr double kLargestValue = FLT_MAX;
constexpr double kBuildTolerance = 0.001;
constexpr const char* kAlternateLabel = "Conformation B";
constexpr const char* kNotBuiltMessage = "The crystal was not built: its sites do not fit in its cell.";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool StartsWithNoCase(std::string_view text, std::string_view key)
{
    return text.size() >= key.size() && StringUtils::EqualsIgnoringCase(text.substr(0, key.size()), key);
}

bool EqualsNoCase(std::string_view text, std::string_view key)
{
    return StringUtils::EqualsIgnoringCase(text, key);
}

// Splits a line into words, appended to words from index count on (strings are reused). A word
// that starts with a quote ends at the same quote followed by a blank or the line end; one that
// starts with "#" begins a comment, which ends the line's words.
void SplitWords(std::string_view line, std::vector<std::string>& words, std::size_t& count)
{
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i >= line.size() || line[i] == '#')
            break;
        std::size_t begin = i;
        std::size_t end = i;
        const char quote = line[i];
        if (quote == '\'' || quote == '"') {
            begin = i + 1;
            end = begin;
            while (end < line.size() && !(line[end] == quote && (end + 1 == line.size() || IsBlank(line[end + 1]))))
                ++end;
            i = end < line.size() ? end + 1 : end;
        } else {
            while (end < line.size() && !IsBlank(line[end]))
                ++end;
            i = end;
        }
        if (count == words.size())
            words.emplace_back();
        words[count++].assign(line.data() + begin, end - begin);
    }
}

// The line without its comment: from the first word that starts with "#" outside quotes.
std::string_view WithoutComment(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        if (line[i] == '#')
            return line.substr(0, i);
        const char quote = line[i];
        std::size_t end = i + 1;
        if (quote == '\'' || quote == '"') {
            while (end < line.size() && !(line[end] == quote && (end + 1 == line.size() || IsBlank(line[end + 1]))))
                ++end;
            ++end;
        }
        while (end < line.size() && !IsBlank(line[end]))
            ++end;
        i = end;
    }
    return line;
}

// CIF's marks of a value that is unknown ("?") or does not apply (".").
bool IsNoValue(std::string_view word)
{
    return word == "?" || word == ".";
}

// The first blank-separated word of a line, unquoted.
std::string_view FirstWord(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    std::size_t end = i;
    while (end < line.size() && !IsBlank(line[end]))
        ++end;
    return line.substr(i, end - i);
}

// The text after the first word.
std::string_view AfterFirstWord(std::string_view line)
{
    const std::string_view first = FirstWord(line);
    return line.substr(static_cast<std::size_t>(first.data() + first.size() - line.data()));
}

// A decimal number at the start of the text (blanks skipped); an uncertainty such as "(3)" may
// follow. Not a number: nothing, and so are infinities, NaN and values beyond a float.
std::optional<double> ParseNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() + i || !(std::fabs(value) <= kLargestValue))
        return std::nullopt;
    return value;
}

// An unsigned table number at the start of the text (blanks skipped).
std::optional<int> ParseTableNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() + i || value < 0)
        return std::nullopt;
    return value;
}

// The space-group name of a name line: between the first and the last quote of the line
// without blanks and quotes when it holds one ('P 21/c' gives P21/c), else the second word.
std::string GroupName(std::string_view line)
{
    const std::size_t quote = line.find_first_of("'\"");
    if (quote == std::string_view::npos)
        return std::string(FirstWord(AfterFirstWord(line)));
    const std::size_t last = line.rfind(line[quote]);
    std::string name;
    for (std::size_t i = quote; i <= last; ++i) {
        if (!IsBlank(line[i]) && line[i] != '\'' && line[i] != '"')
            name += line[i];
    }
    return name;
}

// What one data block has read so far.
struct Block {
    Molecule* molecule = nullptr;
    ProteinSequence* sequence = nullptr;
    Cell3d* cell = nullptr;
    // A cell was asked for (made, or refused and deleted).
    bool cellTried = false;
    std::string groupName;
    bool groupNameSeen = false;
    int tableNumber = 0;
    bool tableNumberSeen = false;
    double lengths[3] = {0, 0, 0};
    double angles[3] = {0, 0, 0};
    bool seen[6] = {false, false, false, false, false, false};
    bool cartesian = false;
    bool residuesMade = false;
    Matrix3x3 fracToCart;
    // Fractional sites read while the block had no cell.
    std::vector<Atom3d*> unconverted;
    // The texts of the symmetry-operator loop, when the block has one.
    std::vector<std::string> symOpTexts;
    bool symOpLoop = false;
    std::string hallSymbol;
    bool hallSeen = false;
    // The name was looked up in the tables since it was last read.
    bool nameTried = false;
};

// Column indices of an atom loop; -1 for an item the header does not name.
struct AtomColumns {
    int count = 0;
    int name = -1;
    int label = -1;
    int element = -1;
    int xyz[3] = {-1, -1, -1};
    int residueName = -1;
    int chain = -1;
    int altLoc = -1;
    int residueNumber = -1;
    int occupancy = -1;
    int displacement = -1;
};

// A stored alternate location, applied to its residue's conformation by atom name.
struct Alternate {
    std::string name;
    Point3d position;
    double occupancy = 1;
    double displacement = 0;
};

// The line source with one line of look-ahead given back, counting lines from 1.
class Lines {
public:
    explicit Lines(CArchive& ar) : m_parser(ar) {}
    bool Next(std::string& line)
    {
        if (m_hasBack) {
            m_hasBack = false;
            line.swap(m_back);
            ++m_number;
            return true;
        }
        if (!m_parser.ReadString(line))
            return false;
        ++m_number;
        return true;
    }
    void GiveBack(const std::string& line)
    {
        m_back = line;
        m_hasBack = true;
        --m_number;
    }
    // The number of the line Next gave last.
    long Number() const { return m_number; }

private:
    CTextArchiveParser m_parser;
    std::string m_back;
    bool m_hasBack = false;
    long m_number = 0;
};

// A text field: the rest of its opening line (which starts with ";") and every line up to one
// that starts with ";", whose rest is left in line. False when the text ends first.
bool ReadTextField(Lines& lines, std::string& line, std::string& value)
{
    value.assign(line, 1);
    while (lines.Next(line)) {
        if (!line.empty() && line[0] == ';') {
            line.erase(0, 1);
            return true;
        }
        value += '\n';
        value += line;
    }
    line.clear();
    return false;
}

class Reader {
public:
    Reader(Object* parent, bool readAltLocations) : m_parent(parent), m_readAlt(readAltLocations) {}

    void Read(CArchive& ar);
    // Finishes every block; the message of the first block whose operators fit no setting or
    // whose crystal was not built.
    std::string Finish();
    bool AnyBlock() const { return !m_blocks.empty(); }

private:
    void Interpret(const std::string& line);
    void ReadLoop();
    void ReadAtomRows(const AtomColumns& columns, std::string& line);
    void ReadSymOpRows(int column, int count);
    bool AppendRowWords(std::string& line, std::size_t& count);
    void MakeAtom(const AtomColumns& columns, const std::vector<std::string>& words, long row);
    void StartResidue(const std::string& residueName, const std::string& chainId, const std::string& number);
    void FinishAlternates();
    void TryCell();
    // The block's warning, if any.
    std::string FinishBlock(Block& block);
    std::string SettleSymmetry(Block& block);
    void AdoptCell(Block& block, std::unique_ptr<Cell3d> cell);

    Block* Current() { return m_blocks.empty() ? nullptr : &m_blocks.back(); }

    Object* m_parent;
    bool m_readAlt;
    Lines* m_lines = nullptr;
    std::vector<Block> m_blocks;
    Object* m_atomParent = nullptr;
    std::vector<std::string> m_words;
    std::string m_message;
    // Sites not made because a coordinate was not a number: the first one's label and line.
    long m_unreadSites = 0;
    std::string m_firstUnreadSite;
    long m_firstUnreadLine = 0;

    // Atom-loop state.
    float m_occupancy = 1;
    float m_displacement = 0;
    Point3d m_position;
    std::string m_residueNumber;
    std::string m_chainId;
    Chain* m_chain = nullptr;
    Residue* m_residue = nullptr;
    std::vector<Alternate> m_alternates;
    std::string m_name;
    std::string m_element;
};

void Reader::Read(CArchive& ar)
{
    Lines lines(ar);
    m_lines = &lines;
    std::string line;
    std::string text;
    while (lines.Next(line)) {
        // A text field is one value, whatever its lines look like.
        if (!line.empty() && line[0] == ';') {
            ReadTextField(lines, line, text);
            continue;
        }
        Interpret(line);
    }
    m_lines = nullptr;
}

void Reader::Interpret(const std::string& text)
{
    const std::string_view line = WithoutComment(text);
    const std::string_view first = FirstWord(line);
    if (first.empty() || first[0] == '#')
        return;
    if (StartsWithNoCase(first, "data_")) {
        FinishAlternates();
        Block block;
        block.molecule = new Molecule(m_parent);
        block.sequence = new ProteinSequence(block.molecule);
        m_blocks.push_back(std::move(block));
        m_atomParent = m_blocks.back().molecule;
        m_residue = nullptr;
        m_chain = nullptr;
        return;
    }
    Block* block = Current();
    if (block == nullptr)
        return; // nothing before the first block has a molecule to go to

    const std::string_view rest = AfterFirstWord(line);
    if (StartsWithNoCase(first, "_symmetry_space_group_name_H-M") ||
        StartsWithNoCase(first, "_symmetry.space_group_name_H-M") ||
        EqualsNoCase(first, "_space_group_name_H-M_alt") || EqualsNoCase(first, "_space_group.name_H-M_alt")) {
        block->groupName = GroupName(line);
        block->groupNameSeen = !block->groupName.empty() && !IsNoValue(block->groupName);
        block->nameTried = false;
    } else if (EqualsNoCase(first, "_symmetry_space_group_name_Hall") ||
               EqualsNoCase(first, "_symmetry.space_group_name_Hall") ||
               EqualsNoCase(first, "_space_group_name_Hall") || EqualsNoCase(first, "_space_group.name_Hall")) {
        std::size_t n = 0;
        SplitWords(rest, m_words, n);
        block->hallSymbol = n > 0 ? m_words[0] : std::string();
        block->hallSeen = !block->hallSymbol.empty() && !IsNoValue(block->hallSymbol);
    } else if (StartsWithNoCase(first, "_symmetry_Int_Tables_numbe") ||
               StartsWithNoCase(first, "_symmetry_long_Tables_numbe") ||
               EqualsNoCase(first, "_space_group_IT_number") || EqualsNoCase(first, "_space_group.IT_number")) {
        if (const auto number = ParseTableNumber(rest)) {
            block->tableNumber = *number;
            block->tableNumberSeen = true;
        }
    } else if (EqualsNoCase(first, "loop_")) {
        ReadLoop();
    } else {
        // a by word; b, c and the angles by the start of the line, so not when indented.
        static constexpr std::array<std::string_view, 6> kUnderscore = {
            "_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
        static constexpr std::array<std::string_view, 6> kDot = {
            "_cell.length_a", "_cell.length_b", "_cell.length_c", "_cell.angle_alpha", "_cell.angle_beta", "_cell.angle_gamma"};
        for (int k = 0; k < 6; ++k) {
            std::optional<double> value;
            if (k == 0) {
                if (EqualsNoCase(first, kUnderscore[0]) || EqualsNoCase(first, kDot[0]))
                    value = ParseNumber(rest);
                else
                    continue;
            } else if (StartsWithNoCase(line, kUnderscore[k])) {
                value = ParseNumber(line.substr(kUnderscore[k].size()));
            } else if (StartsWithNoCase(line, kDot[k])) {
                value = ParseNumber(line.substr(kDot[k].size()));
            } else {
                continue;
            }
            if (value) {
                (k < 3 ? block->lengths[k] : block->angles[k - 3]) = *value;
                block->seen[k] = true;
            }
            break;
        }
    }
    TryCell();
}

// All six parameters read, each length above 1.
bool GeometryComplete(const Block& block)
{
    for (int k = 0; k < 6; ++k) {
        if (!block.seen[k])
            return false;
    }
    for (double length : block.lengths) {
        if (!(length > 1))
            return false;
    }
    return true;
}

// A cell with a known name is made as soon as it is complete, so that the sites that follow are
// converted as they are read; every other cell is made when the block is finished.
void Reader::TryCell()
{
    Block* block = Current();
    if (block == nullptr || block->cellTried || !block->groupNameSeen || block->nameTried || !GeometryComplete(*block))
        return;
    block->nameTried = true;
    auto symmetry = CifSymmetry::NamedSymmetry(block->groupName);
    if (symmetry == nullptr)
        return;
    block->cellTried = true;
    AdoptCell(*block, std::make_unique<Cell3d>(m_parent, block->angles, block->lengths, std::move(symmetry)));
}

// Takes a new cell over the block's molecule when it found a parent; one that refused its group
// or geometry is dropped and the molecule stays where it is.
void Reader::AdoptCell(Block& block, std::unique_ptr<Cell3d> cell)
{
    if (cell->GetParent() == nullptr)
        return;
    Cell3d* adopted = cell.release(); // owned by m_parent now
    block.molecule->SetParent(adopted);
    adopted->SetOrientation(kCellOrientation);
    block.fracToCart = adopted->GetFracToCart();
    if (block.cell != nullptr)
        RemoveNode(block.cell);
    block.cell = adopted;
}

void Reader::ReadLoop()
{
    std::vector<std::string> items;
    std::string line;
    bool ended = false;
    while (m_lines->Next(line)) {
        const std::string_view first = FirstWord(line);
        if (!first.empty() && first[0] == '#')
            continue; // a comment between the items ends nothing
        if (first.empty() || first[0] != '_') {
            ended = true;
            break;
        }
        items.emplace_back(first);
    }
    AtomColumns columns;
    columns.count = static_cast<int>(items.size());
    bool atomLoop = false;
    int symOpColumn = -1;
    for (int k = 0; k < columns.count; ++k) {
        const std::string& item = items[static_cast<std::size_t>(k)];
        if (StartsWithNoCase(item, "_atom_site_label") || EqualsNoCase(item, "_atom_site.id"))
            atomLoop = true;
        if (EqualsNoCase(item, "_atom_site_label"))
            columns.label = k;
        if (EqualsNoCase(item, "_atom_site.label_atom_id"))
            columns.name = k;
        else if (StartsWithNoCase(item, "_atom_site_type_symbol") || StartsWithNoCase(item, "_atom_site.type_symbol"))
            columns.element = k;
        else if (StartsWithNoCase(item, "_atom_site_fract_x") || EqualsNoCase(item, "_atom_site.cartn_x"))
            columns.xyz[0] = k;
        else if (StartsWithNoCase(item, "_atom_site_fract_y") || EqualsNoCase(item, "_atom_site.cartn_y"))
            columns.xyz[1] = k;
        else if (StartsWithNoCase(item, "_atom_site_fract_z") || EqualsNoCase(item, "_atom_site.cartn_z"))
            columns.xyz[2] = k;
        else if (EqualsNoCase(item, "_atom_site.label_comp_id"))
            columns.residueName = k;
        else if (EqualsNoCase(item, "_atom_site.label_asym_id"))
            columns.chain = k;
        else if (EqualsNoCase(item, "_atom_site.label_alt_id"))
            columns.altLoc = k;
        else if (EqualsNoCase(item, "_atom_site.auth_seq_id"))
            columns.residueNumber = k;
        else if (StartsWithNoCase(item, "_atom_site_occupancy") || EqualsNoCase(item, "_atom_site.occupancy"))
            columns.occupancy = k;
        else if (StartsWithNoCase(item, "_atom_site_B_iso_or_equiv") || EqualsNoCase(item, "_atom_site.B_iso_or_equiv"))
            columns.displacement = k;
        if (EqualsNoCase(item, "_atom_site.cartn_x"))
            Current()->cartesian = true;
        if (EqualsNoCase(item, "_symmetry_equiv_pos_as_xyz") || EqualsNoCase(item, "_symmetry_equiv.pos_as_xyz") ||
            EqualsNoCase(item, "_space_group_symop_operation_xyz") ||
            EqualsNoCase(item, "_space_group_symop.operation_xyz"))
            symOpColumn = k;
    }
    if (!ended)
        return;
    if (atomLoop) {
        ReadAtomRows(columns, line);
    } else if (symOpColumn >= 0) {
        m_lines->GiveBack(line);
        ReadSymOpRows(symOpColumn, columns.count);
    } else {
        m_lines->GiveBack(line); // the rows of other loops match no keyword
    }
}

// Rows of words until a line that is blank, "loop_", an item or a new block; that line is
// interpreted again.
void Reader::ReadSymOpRows(int column, int count)
{
    Block& block = *Current();
    block.symOpTexts.clear();
    block.symOpLoop = true;
    std::string line;
    std::size_t n = 0;
    while (m_lines->Next(line)) {
        const std::string_view first = FirstWord(line);
        if (!first.empty() && first[0] == '#')
            continue;
        if (first.empty() || first[0] == '_' || EqualsNoCase(first, "loop_") || StartsWithNoCase(first, "data_")) {
            m_lines->GiveBack(line);
            break;
        }
        if (!AppendRowWords(line, n))
            break;
        if (n < static_cast<std::size_t>(count))
            continue;
        block.symOpTexts.push_back(m_words[static_cast<std::size_t>(column)]);
        n = 0;
    }
}

void Reader::ReadAtomRows(const AtomColumns& columns, std::string& line)
{
    m_occupancy = 1;
    m_displacement = 0;
    m_residueNumber = "_x";
    m_chainId = "_zzz";
    m_chain = nullptr;
    // A loop without all three coordinates makes no atoms; its rows are still passed over.
    const bool hasCoordinates = columns.xyz[0] >= 0 && columns.xyz[1] >= 0 && columns.xyz[2] >= 0;
    const auto wanted = static_cast<std::size_t>(columns.count);
    std::size_t n = 0;
    long rowLine = m_lines->Number();
    bool more = true;
    while (more) {
        const std::string_view first = FirstWord(line);
        if (StartsWithNoCase(first, "data_")) {
            m_lines->GiveBack(line); // a new block is never part of a row
            return;
        }
        if (first.empty() || first[0] == '_' || EqualsNoCase(first, "loop_"))
            return;
        if (first[0] != '#') {
            if (n == 0)
                rowLine = m_lines->Number();
            if (!AppendRowWords(line, n))
                return; // a text field the file leaves open: the row is not complete
            // Words past a full row begin the next one, on the line read last.
            std::size_t used = 0;
            while (wanted > 0 && n - used >= wanted) {
                if (used > 0) {
                    std::rotate(m_words.begin(), m_words.begin() + static_cast<std::ptrdiff_t>(used), m_words.begin() + static_cast<std::ptrdiff_t>(n));
                    rowLine = m_lines->Number();
                }
                n -= used;
                if (hasCoordinates)
                    MakeAtom(columns, m_words, rowLine);
                used = wanted;
            }
            if (used > 0) {
                std::rotate(m_words.begin(), m_words.begin() + static_cast<std::ptrdiff_t>(used), m_words.begin() + static_cast<std::ptrdiff_t>(n));
                n -= used;
            }
        }
        more = m_lines->Next(line);
    }
}

// The words of a row's line, or of a text field that starts on it and the rest of its closing
// line; false when the text ends inside the field.
bool Reader::AppendRowWords(std::string& line, std::size_t& count)
{
    if (line.empty() || line[0] != ';') {
        SplitWords(line, m_words, count);
        return true;
    }
    if (count == m_words.size())
        m_words.emplace_back();
    if (!ReadTextField(*m_lines, line, m_words[count]))
        return false;
    ++count;
    SplitWords(line, m_words, count);
    return true;
}

void Reader::MakeAtom(const AtomColumns& columns, const std::vector<std::string>& words, long row)
{
    Block& block = *Current();
    const auto word = [&words](int column) -> const std::string& {
        return words[static_cast<std::size_t>(column < 0 ? 0 : column)];
    };
    const int nameColumn = columns.name >= 0 ? columns.name : (columns.label >= 0 ? columns.label : 0);
    m_name = word(nameColumn);

    m_element.clear();
    if (columns.element >= 0) {
        const std::string& symbol = word(columns.element);
        if (!symbol.empty()) {
            m_element += symbol[0];
            if (symbol.size() > 1 && std::isalpha(static_cast<unsigned char>(symbol[1])))
                m_element += symbol[1];
        }
    } else if (!m_name.empty()) {
        m_element += m_name[0];
        if (m_name.size() > 1 && m_name[1] >= 'a' && m_name[1] <= 'z')
            m_element += m_name[1];
    }

    bool alternate = false;
    if (columns.altLoc >= 0) {
        const std::string& alt = word(columns.altLoc);
        alternate = !(alt == "." || alt.empty() || alt == " " || alt == "A");
    }

    // A site without a number for each coordinate is not made: the previous row's value
    // would put it somewhere the file never said.
    float xyz[3];
    for (int k = 0; k < 3; ++k) {
        const auto value = ParseNumber(word(columns.xyz[k]));
        if (!value) {
            if (alternate && !m_readAlt)
                return;
            if (m_unreadSites++ == 0) {
                m_firstUnreadSite = m_name;
                m_firstUnreadLine = row;
            }
            return;
        }
        xyz[k] = static_cast<float>(*value);
    }
    m_position = Point3d(xyz[0], xyz[1], xyz[2]);
    // Unknown ("?") and not applicable (".") take the defaults, not the previous row's value.
    if (columns.occupancy >= 0) {
        const std::string& text = word(columns.occupancy);
        if (IsNoValue(text))
            m_occupancy = 1;
        else if (const auto value = ParseNumber(text))
            m_occupancy = static_cast<float>(*value);
    }
    if (columns.displacement >= 0) {
        const std::string& text = word(columns.displacement);
        if (IsNoValue(text))
            m_displacement = 0;
        else if (const auto value = ParseNumber(text))
            m_displacement = static_cast<float>(*value);
    }

    if (block.cartesian)
        StartResidue(word(columns.residueName), word(columns.chain), word(columns.residueNumber));

    if (alternate) {
        if (!m_readAlt)
            return;
        // Matched by name within the residue; a name the residue lacks becomes an atom.
        if (m_atomParent->FindChild(m_name, Atom3d::classType) != nullptr) {
            m_alternates.push_back({m_name, m_position, m_occupancy, m_displacement});
            return;
        }
    }

    auto* atom = new Atom3d(m_atomParent, m_element.c_str());
    atom->SetLabel(m_name);
    Point3d position = m_position;
    if (!block.cartesian) {
        if (block.cell != nullptr)
            block.fracToCart.Transform(position);
        else
            block.unconverted.push_back(atom);
    }
    atom->SetXYZ(position);
    atom->SetOccupancy(m_occupancy);
    atom->SetIsotropicDisplacement(m_displacement);
}

void Reader::StartResidue(const std::string& residueName, const std::string& chainId, const std::string& number)
{
    // A new chain starts a new residue even when its first number equals the last one.
    if (number == m_residueNumber && chainId == m_chainId)
        return;
    Block& block = *Current();
    if (chainId != m_chainId) {
        m_chain = ResiduePool::GetResiduePool()->CreateChain(block.molecule, residueName);
        m_chainId = chainId;
    }
    if (m_chain == nullptr)
        return;
    m_chain->SetLabel(chainId);
    FinishAlternates();
    m_residue = ResiduePool::GetResiduePool()->CreateResidue(m_chain, residueName);
    if (m_residue == nullptr)
        return;
    m_residue->SetLabel(residueName + number);
    int id = 0;
    std::from_chars(number.data(), number.data() + number.size(), id);
    m_residue->SetID(id);
    if (!number.empty() && std::isalpha(static_cast<unsigned char>(number.back())))
        m_residue->SetInsertionCode(std::string(1, number.back()));
    m_atomParent = m_residue;
    m_residueNumber = number;
    block.residuesMade = true;
}

// The pending alternates as a "Conformation B" of the residue they were read in.
void Reader::FinishAlternates()
{
    if (m_alternates.empty() || m_residue == nullptr) {
        m_alternates.clear();
        return;
    }
    auto* conformation = new Conformation(m_residue, false);
    conformation->SetLabel(kAlternateLabel);
    const int count = conformation->GetAtomCount();
    for (int k = 0; k < count; ++k) {
        const Atom* atom = conformation->GetAtom(k);
        if (atom != nullptr)
            conformation->SetPosition(k, atom->GetXYZ());
        conformation->SetOccupancy(k, 1);
        conformation->SetIsotropicDisplacement(k, 0);
    }
    for (const Alternate& alt : m_alternates) {
        const auto* atom = dynamic_cast<const Atom*>(m_residue->FindChild(alt.name, Atom3d::classType));
        const int k = atom != nullptr ? conformation->GetAtomIndex(atom) : -1;
        if (k < 0)
            continue;
        conformation->SetPosition(k, alt.position);
        conformation->SetOccupancy(k, alt.occupancy);
        conformation->SetIsotropicDisplacement(k, alt.displacement);
    }
    m_alternates.clear();
}

std::string Reader::Finish()
{
    m_alternates.clear(); // those of the last residue have no next residue to finish them
    for (Block& block : m_blocks) {
        const std::string warning = FinishBlock(block);
        if (m_message.empty())
            m_message = warning;
    }
    if (m_unreadSites == 0)
        return m_message;
    std::string unread = m_unreadSites == 1 ? "Atom " : "Atoms ";
    unread += m_firstUnreadSite + " on line " + std::to_string(m_firstUnreadLine);
    if (m_unreadSites > 1)
        unread += " and " + std::to_string(m_unreadSites - 1) + " more";
    unread += m_unreadSites == 1 ? " was" : " were";
    unread += " not read: a coordinate is not a number.";
    return m_message.empty() ? unread : unread + " " + m_message;
}

// The block's cell with the group the block gives: its operator loop when that passes the
// checks, else its name, its Hall symbol, its table number or P1 in turn. The warning says what
// was wrong and what was used; empty when the block said what was used.
std::string Reader::SettleSymmetry(Block& block)
{
    if ((block.cellTried && block.cell == nullptr) || !GeometryComplete(block))
        return {}; // no cell, or one whose geometry was refused
    block.cellTried = true;

    std::unique_ptr<Symmetry> named;
    std::string namedText; // what the warnings call the name's group
    std::vector<std::string> faults;
    if (block.cell != nullptr) {
        named = std::make_unique<Symmetry>(*block.cell->GetSymmetry());
        named->CopyOperatorData(*block.cell->GetSymmetry());
        namedText = "the group of its name " + block.groupName;
    }
    // A table number stands over a name that gives P1.
    if (named != nullptr && named->GetTableNumber() == 1 && block.tableNumberSeen && block.tableNumber != 1) {
        if (auto numbered = CifSymmetry::NumberedSymmetry(block.tableNumber)) {
            named = std::move(numbered);
            namedText = "the first setting of its table number " + std::to_string(block.tableNumber);
        }
    }
    const bool nameKnown = named != nullptr;
    std::optional<std::vector<CifSymmetry::Operation>> hall;
    if (block.hallSeen)
        hall = CifSymmetry::HallGroup(block.hallSymbol);
    const int preferred = named != nullptr ? named->GetTableNumber() : (block.tableNumberSeen ? block.tableNumber : 0);
    const std::string ownName = block.groupNameSeen ? block.groupName : block.hallSymbol;

    // The group the block names, without its loop.
    std::string used;
    const auto namedGroup = [&]() -> std::unique_ptr<Symmetry> {
        if (named != nullptr) {
            used = namedText;
            return std::move(named);
        }
        if (hall) {
            used = "its Hall symbol " + block.hallSymbol;
            return CifSymmetry::SymmetryFor(*hall, preferred, ownName);
        }
        if (auto numbered = CifSymmetry::NumberedSymmetry(block.tableNumberSeen ? block.tableNumber : 0)) {
            used = "the first setting of its table number " + std::to_string(block.tableNumber);
            return numbered;
        }
        used = "P1";
        return CifSymmetry::NumberedSymmetry(1);
    };

    std::unique_ptr<Symmetry> chosen;
    if (block.symOpLoop) {
        const CifSymmetry::LoopCheck check = CifSymmetry::CheckOperatorLoop(block.symOpTexts);
        if (check.fault != CifSymmetry::LoopFault::None) {
            faults.push_back(CifSymmetry::LoopFaultText(check));
        } else if (check.group.empty()) {
            faults.push_back("the symmetry-operator loop of the file is empty");
        } else {
            std::vector<CifSymmetry::Operation> whole;
            if (named != nullptr)
                whole = CifSymmetry::OperationsOf(*named);
            else if (hall)
                whole = *hall;
            if (!whole.empty() && CifSymmetry::LacksOnlyCentring(check.group, whole))
                faults.push_back("the symmetry operations of the file lack the centring translations of its name");
            else // the loop holds whatever the name says, and is all a setting outside the table has
                chosen = CifSymmetry::SymmetryFor(check.group, preferred, ownName);
        }
    }
    if (chosen == nullptr) {
        chosen = namedGroup();
        // What the block gave and could not be used.
        if (!nameKnown && !hall) {
            if (block.groupNameSeen)
                faults.push_back("the space group '" + block.groupName + "' of the file is not in the table");
            if (block.hallSeen)
                faults.push_back("the Hall symbol '" + block.hallSymbol + "' of the file cannot be read");
        }
        if (used == "P1" && faults.empty())
            faults.push_back("the file names no space group");
    }
    std::string warning;
    if (!faults.empty() && !block.cartesian) {
        for (const std::string& fault : faults)
            warning += (warning.empty() ? "" : "; ") + fault;
        warning[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(warning[0])));
        warning += used == "P1" ? "; the cell is built in P1." : "; " + used + " is used.";
    }

    if (block.cell != nullptr)
        block.cell->SetSymmetry(std::move(chosen));
    else
        AdoptCell(block, std::make_unique<Cell3d>(m_parent, block.angles, block.lengths, std::move(chosen)));
    return block.cell != nullptr ? warning : std::string(); // a refused geometry makes no cell to warn of
}

std::string Reader::FinishBlock(Block& block)
{
    std::string warning = SettleSymmetry(block);

    if (block.cell != nullptr) {
        for (Atom3d* atom : block.unconverted)
            atom->SetXYZ(block.fracToCart.Transform(atom->GetXYZ()));
        block.cell->SetOrientation(kCellOrientation);
        if (!block.cartesian) {
            if (CrystalFitsItsCell(*block.cell))
                block.cell->Build(Cell3d::BuildInfo(SymBuildDefault, kBuildTolerance, true, LatticeOffset(1, 1, 1)));
            else
                warning += (warning.empty() ? "" : " ") + std::string(kNotBuiltMessage);
        }
    }
    block.unconverted.clear();

    if (block.residuesMade)
        ResiduePool::GetResiduePool()->ConstructResidueBonds(block.molecule);
    else
        RemoveNode(block.sequence);
    block.sequence = nullptr;
    // A block of publication data only (a journal's "data_global") is no structure: it leaves
    // nothing behind, so the structures of the blocks after it come first.
    if (block.cell == nullptr && !block.molecule->HasDescendent(Atom3d::classType)) {
        RemoveNode(block.molecule);
        block.molecule = nullptr;
    }
    return warning;
}

} // namespace cif
} // namespace

std::unique_ptr<Importer> ImportCIF::Copy() const
{
    return std::make_unique<ImportCIF>(*this);
}

bool ImportCIF::Test(CArchive&)
{
    return false;
}

bool ImportCIF::Import(CArchive& ar, Object* parent)
{
    if (parent == nullptr)
        return false;
    cif::Reader reader(parent, m_readAltLocations);
    reader.Read(ar);
    const std::string message = reader.Finish();
    if (!message.empty())
        SetErrorMessage(message);
    PostProcess(parent);
    return reader.AnyBlock();
}

} // namespace Halcyne
