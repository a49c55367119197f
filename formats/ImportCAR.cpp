// ImportCAR: reading car and mdf files. Car atom records are read by fixed column offsets
// (columns past a line's end read as blanks); mdf names are resolved through maps built once
// per molecule. A failed mdf stage is thrown as CStrException and caught here: the structure
// stays, and bonds come from the cell build or from distances instead.
#include "formats/ImportCAR.h"

#include "core/Matrix3x3.h"
#include "core/Point3d.h"
#include "core/StringUtils.h"
#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/ReplicateAtom.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/crystal/SymmetryOp.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/SubUnit.h"
#include "formats/CStrException.h"
#include "formats/CrystalBuildGuard.h"
#include "formats/TextArchiveParser.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Halcyne {

namespace {
namespace car {

// Turns a car file into molecules, residues and atoms, then bonds them in a second pass over the
// mdf file beside it. Import reads strictly forward: header, PBC switch, title, cell values, atom
// records. It keeps the molecules in file order, because MdfReader pairs them by position with the
// "@molecule" sections. A plain connection becomes a bond at once; one with a lattice offset or an
// operator is queued by atom number. That queue is resolved after the cell build, since the images
// such bonds end on do not exist earlier.
constexpr const char* kBadHeader = "Car file is not in Archive format 2 or 3.";
constexpr const char* kBadPbc = "Unrecognizable PBC record.";
constexpr const char* kNoMdf = "Could not open MDF file";
constexpr const char* kBadMdfHeader = "Not MDF type 3 or 4 file.";
constexpr const char* kInconsistent = "MDF file is not consistent with CAR file.";
constexpr const char* kKeep3DProperty = "3DMol";
constexpr int kCellOrientation = 18;
// The display style of a shown cell box.
constexpr int kCellShown = 1;
constexpr const char* kNotBuilt = "The crystal was not built: its sites do not fit in its cell.";
// Positions are stored as floats: a larger value is no coordinate.
constexpr double kLargestValue = FLT_MAX;

// Column offsets of an atom record.
struct CarColumns {
    // Offsets count from 0. The blanks from an offset on are skipped, so a field may be aligned to
    // either side of its column.
    std::size_t residueNumber;
    std::size_t potentialType;
    std::size_t element;
    std::size_t charge;
    // The last three fields are read only from longer lines.
    std::size_t minLength;
};
// The values are residue number, potential type, element, charge and least length, in that order.
// The length test is a strict "longer than", so 62 characters is the shortest version 2 line whose
// element and charge are looked for.
constexpr CarColumns kArchive2{55, 61, 64, 66, 61};
constexpr CarColumns kArchive3{56, 63, 71, 74, 63};

// A carriage return counts as blank, so one left at the end of a line neither sticks to the last
// word nor keeps an empty line from ending an mdf section.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// True for an empty line as well, so the callers' tests of line[0] after it look at a real
// character.
bool IsBlankLine(std::string_view line)
{
    for (char c : line) {
        if (!IsBlank(c))
            return false;
    }
    return true;
}

// substr cuts the count at the end of the text, so a text shorter than key simply compares
// unequal.
bool StartsWith(std::string_view text, std::string_view key)
{
    return text.substr(0, key.size()) == key;
}

bool StartsWithNoCase(std::string_view text, std::string_view key)
{
    return text.size() >= key.size() && StringUtils::EqualsIgnoringCase(text.substr(0, key.size()), key);
}

// The version character of a header "!WORD kind N": programs write their own name as WORD, so
// any one word is taken; the kind and the single blanks around it are as written. '\0' when the
// line is no such header.
char HeaderVersion(std::string_view line, std::string_view kind)
{
    if (line.empty() || line[0] != '!')
        return '\0';
    std::size_t end = 1;
    while (end < line.size() && !IsBlank(line[end]) && line[end] != '\r' && line[end] != '\n')
        ++end;
    // A "!" followed directly by a blank has no word and is refused.
    if (end == 1)
        return '\0';
    const std::string_view rest = line.substr(end);
    // The size test comes first because it covers the indexes used after it. For "!WORD archive 3"
    // the rest is " archive 3", 10 characters, which is exactly 7 + 3; the blank is at index 8 and
    // the version at index 9.
    if (rest.size() < kind.size() + 3 || rest[0] != ' ' || rest.substr(1, kind.size()) != kind ||
        rest[kind.size() + 1] != ' ')
        return '\0';
    return rest[kind.size() + 2];
}

// An offset already past the end comes back unchanged, so a caller must compare the result with
// size() before it indexes or cuts the line.
std::size_t SkipBlanks(std::string_view line, std::size_t pos)
{
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    return pos;
}

// "%Ns" from the offset: blanks skipped, then at most n characters of a word.
std::string ScanWord(std::string_view line, std::size_t offset, std::size_t n)
{
    std::size_t pos = SkipBlanks(line, offset);
    const std::size_t begin = pos;
    // Passing npos for n takes the whole word, as the mdf names need.
    while (pos < line.size() && pos - begin < n && !IsBlank(line[pos]))
        ++pos;
    // substr throws when its start lies past the end, which is the case for a column beyond a
    // short line; the test turns that into an empty word.
    return begin < line.size() ? std::string(line.substr(begin, pos - begin)) : std::string();
}

// "%lf" from the offset; nothing for text that is no number within a float's range.
std::optional<double> ScanNumber(std::string_view line, std::size_t& pos)
{
    pos = SkipBlanks(line, pos);
    // std::from_chars accepts a minus sign but no plus sign, so a plus has to be stepped over by
    // hand.
    if (pos < line.size() && line[pos] == '+')
        ++pos;
    double value = 0;
    // The clamp keeps the start pointer inside the text. An offset past the end then gives an
    // empty range, which from_chars reports as an error.
    const auto [end, ec] = std::from_chars(line.data() + std::min(pos, line.size()), line.data() + line.size(), value);
    // The comparison is negated so that NaN, which from_chars can read and which compares false
    // with everything, is refused along with infinities and too large values.
    if (ec != std::errc() || !(std::fabs(value) <= kLargestValue))
        return std::nullopt;
    // pos moves past the number on success, which lets Import read the six cell values with
    // repeated calls.
    pos = static_cast<std::size_t>(end - line.data());
    return value;
}

std::optional<double> ScanNumberAt(std::string_view line, std::size_t offset)
{
    // offset is this function's own copy. ScanNumber moves it, and the caller's column table stays
    // as it is.
    return ScanNumber(line, offset);
}

// The integer prefix of a text, 0 without one (atoi).
int LeadingInt(std::string_view text)
{
    std::size_t pos = SkipBlanks(text, 0);
    if (pos < text.size() && text[pos] == '+')
        ++pos;
    int value = 0;
    // from_chars leaves value alone when there is no number or it overflows, so both cases give 0.
    // "12A" gives 12 and "A12" gives 0.
    std::from_chars(text.data() + std::min(pos, text.size()), text.data() + text.size(), value);
    return value;
}

// One atom record of a car file.
struct AtomRecord {
    std::string name;
    double xyz[3] = {0, 0, 0};
    std::string residueName;
    // Kept as text because it may hold letters: Import compares it as written to find the next
    // residue and takes its first character as a chain key.
    std::string residueNumber;
    // Without an element field none is known: the empty symbol gives the null element (the
    // factory would read "unknown" as U).
    std::string element;
    double charge = 0;
};

bool ParseAtomRecord(std::string_view line, const CarColumns& columns, AtomRecord& record)
{
    // Import passes the same record for each line, so without this reset a short line would
    // inherit the element and charge of the atom before it.
    record = AtomRecord{};
    record.name = ScanWord(line, 0, 5);
    static constexpr std::size_t kCoordinate[3] = {5, 20, 35};
    for (int k = 0; k < 3; ++k) {
        const auto value = ScanNumberAt(line, kCoordinate[k]);
        if (!value)
            return false; // no atom without a position
        record.xyz[k] = *value;
    }
    record.residueName = ScanWord(line, 51, 4);
    record.residueNumber = ScanWord(line, columns.residueNumber, 7);
    // A line that is too short keeps the empty element and zero charge set by the reset.
    if (line.size() > columns.minLength) {
        std::string element = ScanWord(line, columns.element, 2);
        // A second capital is lowered, so "CL" becomes "Cl"; the first letter is kept as written.
        if (element.size() > 1 && element[1] >= 'A' && element[1] <= 'Z')
            element[1] = static_cast<char>(element[1] - 'A' + 'a');
        if (!element.empty())
            record.element = element;
        record.charge = ScanNumberAt(line, columns.charge).value_or(0);
    }
    return true;
}

// A bond to a symmetry or lattice image, resolved after the cell is built. The ends are kept
// by their atom numbers: the build may merge an atom that is another's symmetry image.
struct PeriodicConnection {
    // The atom whose mdf line holds the connection. The operator and offset apply to b, not to
    // this end.
    int a = 0;
    int b = 0;
    Bond::BondType type = Bond::Single;
    // Index of the operator counted from 0, while the file counts from 1. A value outside the
    // cell's operators may be stored here; ResolvePeriodic skips it.
    int op = 0;
    // Whole cells added to b's fractional position after the operator has been applied, not
    // before.
    LatticeOffset offset;
};

Bond::BondType BondTypeOf(std::string_view order)
{
    // The order is compared as text, so "1.50" matches "1.5". An absent order, or a text with
    // another start, gives a single bond.
    const std::string_view head = order.substr(0, 3);
    if (head == "2.0")
        return Bond::Double;
    if (head == "1.5")
        return Bond::PartialDouble;
    if (head == "3.0")
        return Bond::Triple;
    return Bond::Single;
}

// "%0-10": up to three components, each one character or a sign and one character.
LatticeOffset ParseOffset(std::string_view text)
{
    // Components the text lacks stay 0. "0-10" is read as 0, then -1, then 0, so it gives (0, -1,
    // 0), and an empty text gives no shift.
    int v[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (int k = 0; k < 3 && pos < text.size(); ++k) {
        int sign = 1;
        if (text[pos] == '+' || text[pos] == '-') {
            sign = text[pos] == '-' ? -1 : 1;
            ++pos;
            if (pos >= text.size())
                break;
        }
        const char c = text[pos++];
        v[k] = sign * ((c >= '0' && c <= '9') ? c - '0' : 0);
    }
    return LatticeOffset(v[0], v[1], v[2]);
}

// Residues of one molecule by label and their atoms by name, first in tree order.
class MoleculeIndex {
public:
    explicit MoleculeIndex(const Molecule& molecule)
    {
        ForEachBelowOfClass<SubUnit>(molecule, [this](SubUnit* s) { m_residues.try_emplace(s->GetLabel(), s); });
    }
    SubUnit* FindResidue(const std::string& label) const
    {
        const auto it = m_residues.find(label);
        return it == m_residues.end() ? nullptr : it->second;
    }
    Atom* FindAtom(SubUnit* residue, const std::string& name)
    {
        // The atoms of a residue are mapped at the first question about it. The entry is made even
        // when the residue has no atoms, so it is not scanned twice. The residue must not be null,
        // as its children are read here.
        auto [it, made] = m_atoms.try_emplace(residue);
        if (made) {
            for (int i = 0; i < residue->GetNumChildren(); ++i) {
                auto* child = dynamic_cast<Atom*>(residue->GetChild(i));
                if (child != nullptr)
                    it->second.try_emplace(child->GetLabel(), child);
            }
        }
        const auto found = it->second.find(name);
        return found == it->second.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<std::string, SubUnit*> m_residues;
    std::unordered_map<SubUnit*, std::unordered_map<std::string, Atom*>> m_atoms;
};

// Splits "RES_1:C1" at its last ':' (no residue part without one).
void SplitName(std::string_view text, std::string& residue, std::string& atom, bool& hasResidue)
{
    // The last colon decides, so "A:RES_1:C1" splits into "A:RES_1" and "C1".
    const std::size_t colon = text.rfind(':');
    hasResidue = colon != std::string_view::npos;
    residue = hasResidue ? std::string(text.substr(0, colon)) : std::string();
    atom = std::string(hasResidue ? text.substr(colon + 1) : text);
}

// Reads one mdf file for molecules that are already filled. It keeps references to the caller's
// two vectors, so both must outlive it; bonds go straight into the tree and periodic connections
// into the second vector.
class MdfReader {
public:
    MdfReader(const std::vector<Molecule*>& molecules, std::vector<PeriodicConnection>& periodic)
        : m_molecules(molecules), m_periodic(periodic)
    {
    }
    // Throws CStrException with the stage's message.
    void Read(const std::string& path);

private:
    void ReadAtomLine(std::string_view line, std::size_t connectionColumn, MoleculeIndex& index);
    void ReadConnection(std::string_view word, Atom* atom, SubUnit* residue, MoleculeIndex& index);

    const std::vector<Molecule*>& m_molecules;
    std::vector<PeriodicConnection>& m_periodic;
    // Label looked up last, so that consecutive lines of one residue skip the map. The starting
    // text is not empty, so even a first line without a residue part, whose label is empty,
    // differs from it and causes a lookup.
    std::string m_lastResidueLabel = "xxxxxxz";
    SubUnit* m_residue = nullptr;
};

void MdfReader::Read(const std::string& path)
{
    CFile file;
    // Import passes an empty path when its archive has no file, which ends the same way as an mdf
    // file that cannot be opened.
    if (path.empty() || !file.OpenInput(path))
        throw CStrException(kNoMdf);
    CArchive ar(&file, CArchive::load);
    CTextArchiveParser parser(ar);
    std::string line;
    char version = '\0';
    if (parser.ReadString(line))
        version = HeaderVersion(line, "molecular_data");
    if (version != '4' && version != '3')
        throw CStrException(kBadMdfHeader);
    const std::size_t connectionColumn = version == '4' ? 71 : 67;
    // Sections and molecules are paired by order and not by name: the second "@molecule" describes
    // the second molecule of the car file. A section beyond the last molecule is an inconsistency.
    std::size_t next = 0;
    while (parser.ReadString(line)) {
        if (IsBlankLine(line) || line[0] == '!' || line[0] == '#' || !StartsWith(line, "@molecule"))
            continue;
        if (next >= m_molecules.size())
            throw CStrException(kInconsistent);
        Molecule* molecule = m_molecules[next++];
        // A lone molecule keeps the name Import took from the archive; the section names serve to
        // tell several molecules apart. Offset 10 is just past "@molecule" and one separator.
        if (m_molecules.size() > 1)
            molecule->SetLabel(ScanWord(line, 10, std::string::npos));
        MoleculeIndex index(*molecule);
        // The cached residue belongs to the previous molecule. Without the reset, a section that
        // starts with the same label would find its atoms in the wrong molecule.
        m_lastResidueLabel = "xxxxxxz";
        m_residue = nullptr;
        // The line after "@molecule" is passed over whatever it holds; were it blank, the loop
        // below would stop before the first atom.
        if (!parser.ReadString(line))
            break;
        // A blank line ends the section, and the outer loop then passes over lines until the next
        // "@molecule".
        while (parser.ReadString(line) && !IsBlankLine(line))
            ReadAtomLine(line, connectionColumn, index);
    }
}

void MdfReader::ReadAtomLine(std::string_view line, std::size_t connectionColumn, MoleculeIndex& index)
{
    std::string residueLabel, atomName;
    bool hasResidue = false;
    SplitName(ScanWord(line, 0, std::string::npos), residueLabel, atomName, hasResidue);
    if (residueLabel != m_lastResidueLabel) {
        m_residue = index.FindResidue(residueLabel);
        m_lastResidueLabel = residueLabel;
    }
    Atom* atom = m_residue != nullptr ? index.FindAtom(m_residue, atomName) : nullptr;
    // A line that ends exactly at the connection column is accepted and simply has no connections,
    // as for a lone atom.
    if (atom == nullptr || line.size() < connectionColumn)
        throw CStrException(kInconsistent);
    std::size_t pos = connectionColumn;
    while (pos < line.size()) {
        pos = SkipBlanks(line, pos);
        const std::size_t begin = pos;
        while (pos < line.size() && !IsBlank(line[pos]))
            ++pos;
        if (pos > begin)
            ReadConnection(line.substr(begin, pos - begin), atom, m_residue, index);
    }
}

void MdfReader::ReadConnection(std::string_view word, Atom* atom, SubUnit* residue, MoleculeIndex& index)
{
    // The name ends at the first mark: "%" starts a lattice offset, "#" an operator number, "/" a
    // bond order, and "," ends what is read.
    const std::size_t cut = word.find_first_of("%#/,");
    std::string residueLabel, atomName;
    bool hasResidue = false;
    SplitName(word.substr(0, cut), residueLabel, atomName, hasResidue);
    // A name without a residue part means an atom of the residue whose line is being read.
    if (hasResidue) {
        residue = index.FindResidue(residueLabel);
        if (residue == nullptr)
            throw CStrException(kInconsistent);
    }
    // A name its residue does not hold drops this one connection, while an unknown residue above
    // gives up the whole mdf stage.
    Atom* other = index.FindAtom(residue, atomName);
    if (other == nullptr)
        return;

    std::string_view offsetText, opText, orderText;
    bool hasOffset = false, hasOp = false;
    // Each pass takes one mark and the text up to the next. "C2%0-10#2/1.5" gives offset text
    // "0-10", operator text "2" and order text "1.5", and so a queued connection with offset (0,
    // -1, 0), operator index 1 and a partial double bond.
    std::size_t pos = cut;
    while (pos != std::string_view::npos && pos < word.size() && word[pos] != ',') {
        const char kind = word[pos];
        const std::size_t end = word.find_first_of("%#/,", pos + 1);
        const std::string_view part = word.substr(pos + 1, end == std::string_view::npos ? word.npos : end - pos - 1);
        if (kind == '%') {
            offsetText = part;
            hasOffset = true;
        } else if (kind == '#') {
            opText = part;
            hasOp = true;
        } else {
            orderText = part;
        }
        pos = end;
    }
    const Bond::BondType type = BondTypeOf(orderText);
    // The presence of a mark decides, not its value: "#1" or "%000" is still queued although it
    // names the atom's own position.
    if (!hasOffset && !hasOp) {
        if (other != atom) // an atom is not bonded to itself
            atom->MakeBond(other, type);
        return;
    }
    PeriodicConnection connection;
    // Import numbers the atoms in one run through all molecules, so a number names one atom of the
    // whole cell.
    connection.a = atom->GetID();
    connection.b = other->GetID();
    connection.type = type;
    // Without "#" the first operator, the identity.
    connection.op = hasOp ? LeadingInt(opText) - 1 : 0;
    connection.offset = ParseOffset(offsetText);
    m_periodic.push_back(connection);
}

// Bonds every connection to the images its operator and offset name, making periodic images
// where none is there yet. Connections whose operator the cell lacks are dropped.
void ResolvePeriodic(Cell3d& cell, const std::vector<PeriodicConnection>& connections)
{
    const Symmetry* symmetry = cell.GetSymmetry();
    if (symmetry == nullptr)
        return;
    const int n = symmetry->GetNumSymmetryOps();
    const double t = cell.GetBuildInfo().GetSameTol();
    const Matrix3x3 toFrac = cell.GetCartToFrac();
    const Matrix3x3 toCart = cell.GetFracToCart();
    // Built afresh from the tree after the cell build, because pointers taken earlier may belong
    // to atoms the build has merged away.
    std::unordered_map<int, Atom3d*> atoms;
    ForEachBelowOfClass<Atom3d>(cell, [&atoms](Atom3d* atom) {
        // Nodes of classes derived from Atom3d are left out, so a number leads to an atom and not
        // to an image of one.
        if (atom->GetClassType() == Atom3d::classType)
            atoms.try_emplace(atom->GetID(), atom);
    });
    const auto find = [&atoms](int id) -> Atom* {
        const auto it = atoms.find(id);
        return it == atoms.end() ? nullptr : it->second;
    };
    for (const PeriodicConnection& connection : connections) {
        struct Ends {
            Atom* a;
            Atom* b;
        } c{find(connection.a), find(connection.b)};
        // Besides an operator out of range, this drops a connection when the build left no atom
        // with one of its numbers.
        if (connection.op < 0 || connection.op >= n || c.a == nullptr || c.b == nullptr)
            continue;
        // Both ends are brought to fractional coordinates, where operators and lattice offsets
        // apply. fb becomes the image of b that the file names.
        const Point3d fa = toFrac.Transform(c.a->GetXYZ());
        Point3d fb;
        symmetry->GetSymmetryOp(connection.op)->Transform(toFrac.Transform(c.b->GetXYZ()), fb);
        fb += Point3d(connection.offset.GetAt(0), connection.offset.GetAt(1), connection.offset.GetAt(2));
        // The file gives a bond once, but it holds at each symmetry-equivalent place too, so each
        // operator moves both ends together and the moved pair is bonded.
        for (int k = 0; k < n; ++k) {
            const SymmetryOp* op = symmetry->GetSymmetryOp(k);
            Point3d image;
            op->Transform(fa, image);
            const Point3d pa = image * toCart;
            // When the moved point falls on the atom itself, as with the identity, the atom is the
            // end; otherwise an existing image at that point is looked for. This first end is
            // never created here, so it may stay null.
            Atom* first = pa.Compare(c.a->GetXYZ(), t) ? c.a : ReplicateAtom::FindReplicateAtom(c.a, pa);
            op->Transform(fb, image);
            const Point3d pb = image * toCart;
            Atom* second = pb.Compare(c.b->GetXYZ(), t) ? c.b : ReplicateAtom::FindReplicateAtom(c.b, pb);
            if (second == nullptr) {
                // A periodic image is a whole-cell shift of something in the tree: of the atom
                // itself or of one of its symmetry images. Images that are already periodic are no
                // starting points.
                std::vector<Atom*> candidates{c.b};
                ForEachBelowOfClass<ReplicateAtom>(*c.b, [&candidates](ReplicateAtom* r) {
                    if (r->IsSymmetric() && !r->IsPeriodic())
                        candidates.push_back(r);
                });
                for (Atom* candidate : candidates) {
                    const Point3d d = toFrac.Transform(pb) - toFrac.Transform(candidate->GetXYZ());
                    int whole[3];
                    bool fits = true;
                    for (int axis = 0; axis < 3 && fits; ++axis) {
                        // Rounds to the nearest whole cell. A difference of 0.9999 gives 1 and is
                        // off by 0.0001, which passes with a tolerance of 0.001; a difference of
                        // 0.5 gives 1 and fails.
                        const double nearest = std::floor(d[axis] + 0.5);
                        // The bound on nearest limits each shift to -127 to 127 and is tested
                        // before the conversion to int.
                        fits = std::fabs(d[axis] - nearest) <= t && std::fabs(nearest) < 128;
                        whole[axis] = fits ? static_cast<int>(nearest) : 0;
                    }
                    if (!fits)
                        continue;
                    auto made = std::make_unique<ReplicateAtom>();
                    // When this fails, made still owns the new node and deletes it, and second
                    // stays null. The first candidate that fits is the one tried.
                    if (made->MakePeriodic(candidate, LatticeOffset(whole[0], whole[1], whole[2]), &cell))
                        second = made.release(); // owned by the candidate now
                    break;
                }
            }
            // An operator can move both ends onto one atom, which must not be bonded to itself.
            if (first != nullptr && second != nullptr && first != second)
                first->MakeBond(second, connection.type);
        }
    }
}

} // namespace car
} // namespace

std::unique_ptr<Importer> ImportCAR::Copy() const
{
    return std::make_unique<ImportCAR>(*this);
}

// This consumes the first line of the archive and does not go back, while Import reads the header
// itself, so Import needs the archive at its start again.
bool ImportCAR::Test(CArchive& ar)
{
    CTextArchiveParser parser(ar);
    char line[255];
    if (parser.ReadString(line, static_cast<int>(sizeof line)) == nullptr)
        return false;
    const char version = car::HeaderVersion(line, "archive");
    return version == '2' || version == '3';
}

std::string ImportCAR::MdfPath(const std::string& carPath)
{
    const std::size_t slash = carPath.rfind('/');
    const std::size_t dot = carPath.rfind('.');
    // A dot before the last slash belongs to a directory: "run.1/mol" gives "run.1/mol.mdf", while
    // "run/mol.car" gives "run/mol.mdf".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return carPath + ".mdf";
    return carPath.substr(0, dot) + ".mdf";
}

bool ImportCAR::Import(CArchive& ar, Object* parent)
{
    using namespace car;
    if (parent == nullptr)
        return false;
    CTextArchiveParser parser(ar);
    std::string line;
    if (!parser.ReadString(line))
        line.clear();
    const char version = HeaderVersion(line, "archive");
    const bool archive2 = version == '2';
    if (!archive2 && version != '3') {
        SetErrorMessage(kBadHeader);
        return false;
    }
    const CarColumns& columns = archive2 ? kArchive2 : kArchive3;

    // Clearing the line keeps the header text from being tested as the PBC line when the file ends
    // here.
    if (!parser.ReadString(line))
        line.clear();
    const bool periodic3d = StartsWithNoCase(line, "PBC=ON");
    const bool periodic2d = !periodic3d && StartsWithNoCase(line, "PBC=2D");
    parser.ReadString(line); // title

    Object* top = parent;
    Cell3d* cell = nullptr;
    if (periodic3d || periodic2d) {
        bool found = false;
        // The cell record is the next line that starts with "PBC"; whatever stands before it is
        // passed over. A 2D file has its record passed over too, so that it is not met among the
        // atoms, but gets no cell.
        while (!found && parser.ReadString(line))
            found = StartsWithNoCase(line, "PBC");
        if (found && periodic3d) {
            double values[6];
            int count = 0;
            // Starts behind the three letters "PBC"; ScanNumber then moves pos from value to
            // value.
            std::size_t pos = 3;
            for (; count < 6; ++count) {
                const auto value = ScanNumber(line, pos);
                if (!value)
                    break;
                values[count] = *value;
            }
            // With fewer than six numbers no cell is made, and the molecules go directly below
            // parent.
            if (count == 6) {
                std::string group = "P1";
                // The group stands in the last pair of parentheses: "PBC 10 10 10 90 90 90
                // (P21/c)" gives "P21/c". Without a pair it stays P1.
                const std::size_t open = line.rfind('(');
                const std::size_t close = line.rfind(')');
                if (open != std::string::npos && close != std::string::npos && open > 0 && close > 0 && close > open)
                    group = line.substr(open + 1, close - open - 1);
                // The record gives lengths before angles, while the cell's constructor takes the
                // angles first.
                const double lengths[3] = {values[0], values[1], values[2]};
                const double angles[3] = {values[3], values[4], values[5]};
                auto made = std::make_unique<Cell3d>(parent, angles, lengths, group, "", 0);
                // A cell without a parent has refused its group or geometry. It is still owned by
                // made, which deletes it, and top stays parent.
                if (made->GetParent() != nullptr) {
                    cell = made.release(); // owned by parent now
                    cell->SetOrientation(kCellOrientation);
                    top = cell;
                } else {
                    SetErrorMessage(kBadPbc);
                }
            }
        }
    }

    std::vector<Molecule*> molecules;
    // The first molecule exists before any atom is read, so the mdf stage finds at least one even
    // for a file without atoms.
    auto* molecule = new Molecule(top);
    molecule->SetLabel(MolNameFromArchive(ar));
    molecules.push_back(molecule);

    SubUnit* residue = nullptr;
    std::string residueNumber = "__";
    Chain* chain = nullptr;
    const Molecule* chainMolecule = nullptr;
    char chainKey = 'z';
    int atomNumber = 1;
    AtomRecord record;
    ResiduePool* pool = ResiduePool::GetResiduePool();
    while (parser.ReadString(line)) {
        if (IsBlankLine(line) || line[0] == '!')
            continue;
        if (StartsWith(line, "end")) {
            // Two "end" lines in a row close the file. After a single one, the line just read is
            // already the first of the next molecule, so it goes on to be parsed below.
            if (!parser.ReadString(line) || StartsWith(line, "end"))
                break;
            molecule = new Molecule(top);
            molecules.push_back(molecule);
            // Forces a new residue; otherwise a molecule starting with the number the last one
            // ended on would add its atoms to the old residue.
            residueNumber = "__";
        }
        if (!ParseAtomRecord(line, columns, record))
            continue;
        // A change of number starts a residue; a change of name alone does not. The null test
        // covers the first atom of the file.
        if (record.residueNumber != residueNumber || residue == nullptr) {
            residueNumber = record.residueNumber;
            // Residue types are looked up by three letters, while the label below keeps the full
            // name of up to four.
            const std::string type = record.residueName.substr(0, 3);
            const char key = residueNumber.empty() ? '\0' : residueNumber[0];
            if (pool->GetLSType(type) != ResidueStuff::NoClass) {
                const bool letter = (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
                // A chain lasts until the molecule changes or a number starts with another letter:
                // "A12" to "B1" starts a new one, "12" to "13" does not, since digits are no chain
                // letters.
                if (chain == nullptr || chainMolecule != molecule || (letter && key != chainKey)) {
                    chain = pool->CreateChain(molecule, type);
                    chainMolecule = molecule;
                    chainKey = key;
                }
                residue = pool->CreateResidue(chain, type);
            } else {
                residue = nullptr;
            }
            // Reached for a type the pool does not class and for one it fails to create; the atoms
            // then go into a plain unit directly below the molecule.
            if (residue == nullptr)
                residue = new SubUnit(molecule);
            // This form, such as "ALA_12", is what the mdf lines call a residue. MoleculeIndex
            // finds it by this exact text, so a change here breaks the mdf stage.
            residue->SetLabel(record.residueName + "_" + residueNumber);
            residue->SetID(LeadingInt(residueNumber));
        }
        auto* atom = new Atom3d(residue, record.element.c_str());
        atom->SetLabel(record.name);
        // Counts on across molecules and is never reset, because the queued periodic connections
        // find their atoms by this number.
        atom->SetID(atomNumber++);
        atom->SetCharge(record.charge);
        atom->SetXYZ(Point3d(record.xyz[0], record.xyz[1], record.xyz[2]));
    }

    std::vector<PeriodicConnection> connections;
    bool mdfFailed = false;
    try {
        const CFile* file = ar.GetFile();
        // Connections queued before a throw stay in the vector and are still resolved after the
        // build.
        MdfReader(molecules, connections).Read(file != nullptr ? MdfPath(file->GetFilePath()) : std::string());
    } catch (const CStrException& e) {
        SetErrorMessage(e.GetText());
        mdfFailed = true;
        // With a cell, bonding by distance is left to the build, which is told of the failure
        // through mdfFailed.
        if (cell == nullptr) {
            for (Molecule* m : molecules)
                Atom::ConstructBonds(m);
        }
    }

    if (cell != nullptr) {
        Cell3d::BuildInfo info = cell->GetBuildInfo();
        // Distance bonding stands in for the mdf file; after a good mdf stage it is off, so that
        // the bonds are those the file names.
        info.SetProximityBonding(mdfFailed);
        const bool fits = CrystalFitsItsCell(*cell);
        if (fits)
            cell->Build(info);
        else
            SetErrorMessage(kNotBuilt);
        cell->SetDisplayStyle(kCellShown);
        if (fits && !connections.empty()) {
            // This has to follow Build, which makes the symmetry images that the connections look
            // for. It adds bonds and periodic images of its own, so the display is built again
            // afterwards.
            ResolvePeriodic(*cell, connections);
            cell->BuildDisplay(info);
        }
    }
    PostProcess(parent);
    Cleanup(parent);
    return true;
}

void ImportCAR::Cleanup(Object* parent)
{
    if (parent == nullptr)
        return;
    // Collected first and removed after the walk, so that no node is deleted while the walk still
    // stands on it. Emptiness is judged before any removal.
    std::vector<NamedCollection*> empty;
    WalkBelow(*parent, [&empty](Object* node) {
        if (node->IsA(Molecule::classType))
            node->SetProperty(car::kKeep3DProperty, 1, 0);
        else if (node->IsA(NamedCollection::classType) && static_cast<NamedCollection*>(node)->IsEmpty())
            empty.push_back(static_cast<NamedCollection*>(node));
        return WalkStep::Descend;
    });
    for (NamedCollection* collection : empty)
        RemoveNode(collection);
}

} // namespace Halcyne
