// ImportPDB: recognition and the line loop. Every line is classified by its first characters;
// atom records make chains, residues and atoms as they arrive. Fields are taken from their
// columns, so a field that fills its columns (a serial of HETATM10001, coordinates with no
// blank between them) still reads right; free tokens are the fallback for blank or
// non-standard columns only.
#include "formats/ImportPDB.h"

#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/ChainSequences.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/SpaceGroupBuilder.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/PDBColumns.h"
#include "formats/PDBLabelIndex.h"
#include "formats/TextArchiveParser.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace Halcyne {

namespace {

constexpr int kTestLines = 25;
constexpr int kTestBuffer = 1024;
constexpr int kLineBuffer = 1023;
constexpr std::size_t kRecordCut = 71;
constexpr const char* kBadCryst = "Unrecognizable CRYST1 record.";

// Placeholder of the current chain ID that no column holds.
constexpr char kNoChain = '?';

// Coordinates, occupancy and B of an atom line: from their columns when x, y and z each read
// there, else as free reals from column 31. Missing occupancy is 1 and missing B 0; false when
// fewer than three coordinates read or one is not finite.
bool ReadAtomValues(std::string_view line, pdb::AtomValues& values)
{
    double fixed[3];
    if (pdb::ReadWholeReal(pdb::Columns(line, 31, 38), fixed[0]) && pdb::ReadWholeReal(pdb::Columns(line, 39, 46), fixed[1]) &&
        pdb::ReadWholeReal(pdb::Columns(line, 47, 54), fixed[2])) {
        values.x = fixed[0];
        values.y = fixed[1];
        values.z = fixed[2];
        if (!pdb::ReadWholeReal(pdb::Columns(line, 55, 60), values.occupancy))
            values.occupancy = 1.0;
        if (!pdb::ReadWholeReal(pdb::Columns(line, 61, 66), values.displacement))
            values.displacement = 0.0;
    } else {
        std::string_view rest = line.size() >= 31 ? line.substr(30) : std::string_view();
        double read[5] = {0, 0, 0, 1.0, 0.0};
        int n = 0;
        while (n < 5 && pdb::ReadReal(rest, read[n]))
            ++n;
        if (n < 3)
            return false;
        values = {read[0], read[1], read[2], read[3], read[4]};
    }
    if (!std::isfinite(values.occupancy))
        values.occupancy = 1.0;
    if (!std::isfinite(values.displacement))
        values.displacement = 0.0;
    return std::isfinite(values.x) && std::isfinite(values.y) && std::isfinite(values.z);
}

// A five-column serial field (hybrid-36 past 99,999); false when blank or unreadable.
bool ReadSerialField(std::string_view line, std::size_t first, int& value)
{
    // The usual field: blanks, then decimal digits to its end or to blanks.
    if (first >= 1 && first + 4 <= line.size()) {
        const char* p = line.data() + first - 1;
        const char* const end = p + 5;
        while (p != end && *p == ' ')
            ++p;
        int number = 0;
        const char* const digits = p;
        while (p != end && static_cast<unsigned>(*p - '0') < 10)
            number = number * 10 + (*p++ - '0');
        const bool any = p != digits;
        while (p != end && *p == ' ')
            ++p;
        if (any && p == end) {
            value = number;
            return true;
        }
    }
    char field[5];
    for (std::size_t k = 0; k < sizeof field; ++k)
        field[k] = pdb::Column(line, first + k);
    return pdb::ReadHybrid36(std::string_view(field, sizeof field), value);
}

// The first integer after the line's first token.
bool ReadIntAfterFirstToken(std::string_view line, int& value)
{
    pdb::NextToken(line);
    return pdb::ReadInt(line, value);
}

std::string LowerCase(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

// Residues whose atom names all begin with their element's one-letter symbol after an optional
// digit: the residue table's amino acids and nucleotides (every name of their bond templates
// starts with C, N, O, P or S), and the residues of the AMBER, CHARMM and GROMACS libraries
// that the table lacks: protonation states, caps, DNA and RNA names, water models. Their
// names are read by that letter wherever they start in columns 13-16, so HG11 of LEU is
// hydrogen, not mercury, and CH3 of NME carbon, not the H that the name rule would give it.
bool IsLibraryResidue(std::string_view name)
{
    static constexpr std::string_view kOtherNames[] = {
        // water
        "HOH", "WAT", "H2O", "SOL", "TIP", "TIP3", "TIP4", "TIP5", "T3P", "T4P", "T5P", "SPC", "SPCE", "TP3",
        // protonation and bridge states
        "HID", "HIE", "HIP", "HSD", "HSE", "HSP", "HISD", "HISE", "HISH", "CYX", "CYM", "CYS2", "ASH", "ASPP",
        "ASPH", "GLH", "GLUP", "GLUH", "LYN", "LSN", "LYSN", "ARN", "TYM", "HYP",
        // caps
        "ACE", "NME", "NHE", "NH2", "NMA",
        // DNA and RNA
        "DA", "DC", "DG", "DT", "DU", "RA", "RC", "RG", "RU"};
    if (std::find(std::begin(kOtherNames), std::end(kOtherNames), name) != std::end(kOtherNames))
        return true;
    return ResiduePool::GetResiduePool()->GetResidueType(std::string(name)) != ResidueStuff::Unknown;
}

// residueName: columns 18-20, or 18-21 when a four-letter name fills them (NALA, TIP3).
bool NamesStartWithElement(std::string_view residueName)
{
    if (IsLibraryResidue(residueName))
        return true;
    // AMBER's terminal forms: N or C before an amino acid (NALA, CHIE), 5, 3 or N after a
    // nucleotide (DA5, RU3, G5, CN).
    if (residueName.size() == 4 && (residueName[0] == 'N' || residueName[0] == 'C') &&
        IsLibraryResidue(residueName.substr(1)))
        return true;
    static constexpr std::string_view kNucleotides[] = {"A",  "C",  "G",  "U",  "T",  "DA", "DC",
                                                        "DG", "DT", "DU", "RA", "RC", "RG", "RU"};
    const char last = residueName.empty() ? ' ' : residueName.back();
    if (last == '5' || last == '3' || last == 'N') {
        const std::string_view stem = residueName.substr(0, residueName.size() - 1);
        return std::find(std::begin(kNucleotides), std::end(kNucleotides), stem) != std::end(kNucleotides);
    }
    return false;
}

// The ions of the force fields' libraries, whose one atom is named as its residue: the name
// rule would make CHARMM's SOD oxygen and POT polonium, and AMBER's K+ nothing.
const char* IonElement(std::string_view residueName)
{
    struct Ion {
        std::string_view residue;
        const char* symbol;
    };
    static constexpr Ion kIons[] = {
        {"NA", "Na"},  {"NA+", "Na"}, {"SOD", "Na"}, {"IP", "Na"},  {"K", "K"},    {"K+", "K"},   {"POT", "K"},
        {"LI", "Li"},  {"LI+", "Li"}, {"LIT", "Li"}, {"RB", "Rb"},  {"RB+", "Rb"}, {"RUB", "Rb"}, {"CS", "Cs"},
        {"CS+", "Cs"}, {"CES", "Cs"}, {"MG", "Mg"},  {"MG2", "Mg"}, {"CA", "Ca"},  {"CAL", "Ca"}, {"CA2", "Ca"},
        {"ZN", "Zn"},  {"ZN2", "Zn"}, {"BA", "Ba"},  {"BAR", "Ba"}, {"CL", "Cl"},  {"CL-", "Cl"}, {"CLA", "Cl"},
        {"IM", "Cl"},  {"F", "F"},    {"F-", "F"},   {"BR", "Br"},  {"BR-", "Br"}, {"I", "I"},    {"I-", "I"},
        {"IOD", "I"},
    };
    for (const Ion& ion : kIons) {
        if (EqualsNoCase(ion.residue, residueName))
            return ion.symbol;
    }
    return nullptr;
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The symbol the atom name gives when columns 77-78 hold none. Exact symbols are taken as they
// are; the others go through the fallback of the name rule.
struct NameSymbol {
    std::string symbol;
    bool exact = false;
};

// nameRule: the symbol of ImportPDB::ExtractElement, asked for only when the others fail.
template <typename NameRule>
NameSymbol SymbolOfAtomName(std::string_view line, const char* ion, bool biopolymerNames, NameRule&& nameRule)
{
    if (ion != nullptr)
        return {ion, true};
    if (biopolymerNames) {
        for (std::size_t column = 13; column <= 16; ++column) {
            const char c = pdb::Column(line, column);
            if (c == ' ' || (c >= '0' && c <= '9'))
                continue;
            if (IsLetter(c))
                return {std::string(1, c), true};
            break;
        }
    }
    // A one-letter element left-justified in column 13 ("C   ", "N1  ") is that element; the
    // name rule would read it as a two-character symbol that no element has.
    if (IsLetter(pdb::Column(line, 13)) && !IsLetter(pdb::Column(line, 14)))
        return {std::string(1, pdb::Column(line, 13)), true};
    return {nameRule(), false};
}

// The element of an atom line: columns 77-78 when they hold a known symbol, else the name's
// symbol; a symbol of the name rule that is unknown or names actinium or beyond falls back to
// its second letter.
const Element* ElementOfAtomLine(std::string_view line, const NameSymbol& name)
{
    const ElementFactory& factory = *ElementFactory::GetElementFactory();
    const std::string_view column = pdb::Trim(pdb::Columns(line, 77, 78));
    if (!column.empty()) {
        const Element* element = factory.FindElement(std::string(column));
        if (element != nullptr && element->GetType() != ElementUnknown)
            return element;
    }
    const Element* element = factory.FindElement(name.symbol);
    if (name.exact)
        return element;
    if (element == nullptr || element->GetType() == ElementUnknown || element->GetAtomicNumber() >= 89) {
        char second = name.symbol.size() > 1 ? name.symbol[1] : ' ';
        if (second >= 'a' && second <= 'z')
            second = static_cast<char>(second - 'a' + 'A');
        element = factory.FindElement(std::string(1, second));
    }
    return element;
}

} // namespace

struct ImportPDB::ReadState {
    Object* target = nullptr;
    Molecule* molecule = nullptr;
    std::string moleculeName;
    bool nameFromFile = false;
    bool firstModel = true;
    char chainID = kNoChain;
    // Columns 22-28 of the residue's atom lines, a character a byte (none is zero); 0 matches
    // no line.
    uint64_t residueKey = 0;
    Chain* chain = nullptr;
    Chain* waterChain = nullptr;
    Residue* lastResidue = nullptr;
    // The last residue's atom names begin with their element (NamesStartWithElement).
    bool biopolymerNames = false;
    // The last residue's name and, when it is an ion's, the ion's element (IonElement).
    std::string residueName;
    const char* ion = nullptr;
    struct ResidueKind {
        bool biopolymerNames;
        const char* ion;
    };
    // By the four characters of columns 18-21.
    std::unordered_map<uint32_t, ResidueKind> residueKinds;
    // An END record ended the entry that the current molecule holds: the next atom record
    // starts another, as MODEL does.
    bool entryEnded = false;
    // The label of a HEADER of the next entry, read after its END.
    std::string nextEntryLabel;
    bool nextEntryLabelled = false;
    long moleculeAtoms = 0;
    // The atoms of the last residue by name, for alternate locations: built at the residue's
    // first alternate line and kept up from then on, so files without them pay nothing.
    std::unordered_map<std::string, Atom3d*> residueAtoms;
    bool residueAtomsKept = false;
    Cell3d* cell = nullptr;
    long atomCount = 0;
    // The elements of the atom lines so far by their element columns and name symbol (at most
    // two characters each, and whether the symbol is exact): a few pairs recur through a file.
    std::unordered_map<uint64_t, const Element*> elements;
    std::unique_ptr<NamedCollection> hetatms;
    struct Alternate {
        Atom3d* atom;
        pdb::AtomValues values;
    };
    std::vector<Alternate> alternates;
};

ImportPDB::ImportPDB(const ImportPDB& other)
    : Importer(other),
      m_parseRemarks(other.m_parseRemarks),
      m_readSeqresRecords(other.m_readSeqresRecords),
      m_readAltLocations(other.m_readAltLocations),
      m_collectSITEs(other.m_collectSITEs),
      m_collectHETATMs(other.m_collectHETATMs),
      m_collectSSBONDs(other.m_collectSSBONDs),
      m_collectCISPEPs(other.m_collectCISPEPs),
      m_collectSLTBRGs(other.m_collectSLTBRGs),
      m_collectHYDBNDs(other.m_collectHYDBNDs),
      m_hasSecondaryStructureRecords(other.m_hasSecondaryStructureRecords)
{
}

ImportPDB::ImportPDB() = default;
ImportPDB::~ImportPDB() = default;

std::unique_ptr<Importer> ImportPDB::Copy() const
{
    return std::make_unique<ImportPDB>(*this);
}

void ImportPDB::AppendFileTypeFilter(std::vector<std::string>& types) const
{
    types.push_back("pdb");
    types.push_back("ent");
}

void ImportPDB::SetRemarks(const std::vector<std::string>& remarks)
{
    m_remarks.insert(m_remarks.end(), remarks.begin(), remarks.end());
}

void ImportPDB::GetRemarks(std::vector<std::string>& remarks) const
{
    remarks.insert(remarks.end(), m_remarks.begin(), m_remarks.end());
}

bool ImportPDB::Test(CArchive& ar)
{
    CTextArchiveParser parser(ar);
    char buffer[kTestBuffer];
    buffer[0] = '\0';
    bool anyLine = false;
    for (int n = 0; n < kTestLines; ++n) {
        if (parser.ReadString(buffer, kTestBuffer) != nullptr)
            anyLine = true;
        if (!anyLine)
            return false;
        const std::string_view line(buffer);
        for (const char* start : {"HEADER", "REMARK", "ATOM", "HETATM", "CRYST1", "SOURCE"}) {
            if (pdb::StartsWith(line, start))
                return true;
        }
    }
    return false;
}

std::string ImportPDB::ExtractElement(const std::string& line)
{
    const char first = pdb::Column(line, 13);
    const char second = pdb::Column(line, 14);
    const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    if (!letter)
        return std::string(1, second);
    std::string symbol(1, first);
    symbol += second >= 'A' && second <= 'Z' ? static_cast<char>(second - 'A' + 'a') : second;
    return symbol;
}

std::string ImportPDB::ExtractAtomName(const std::string& line)
{
    const char first = pdb::Column(line, 13);
    std::string name;
    if (first == ' ') {
        name = pdb::Columns(line, 14, 16);
    } else if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) {
        name = pdb::Columns(line, 13, 16);
    } else {
        // A three-character name keeps no blank inside: 1HB gives HB1, not "HB 1".
        name = pdb::Trim(pdb::Columns(line, 14, 16));
        name += first;
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0'))
        name.pop_back();
    return name;
}

Residue* ImportPDB::CreateResidue(Object* parent, const std::string& name, const std::string& label, int id)
{
    Residue* residue = ResiduePool::GetResiduePool()->CreateResidue(parent, name);
    residue->SetLabel(label);
    residue->SetID(id);
    return residue;
}

Cell3d* ImportPDB::ParseCrystRecord(const std::string& line, Object* parent)
{
    std::string_view rest = line;
    pdb::NextToken(rest);
    double v[6];
    for (double& value : v) {
        if (!pdb::ReadReal(rest, value) || !std::isfinite(value))
            return nullptr;
    }
    if (v[0] == 1 && v[1] == 1 && v[2] == 1 && v[3] == 90 && v[4] == 90 && v[5] == 90)
        return nullptr;
    if (v[3] <= 0 || v[4] <= 0 || v[5] <= 0)
        return nullptr;
    // Trailing blanks of the group field are padding, not part of the name.
    std::string group = pdb::Column(line, 56) == ' ' ? std::string("P 1") : std::string(pdb::Columns(line, 56, 68));
    while (!group.empty() && group.back() == ' ')
        group.pop_back();
    // The cell falls back to P 1 for a group its tables lack; a wrong group is worse than none.
    std::string symbol = group;
    for (char& c : symbol) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    // "H 3" and "H 3 2" are the PDB's names of the rhombohedral groups on hexagonal axes.
    if (symbol.size() > 2 && symbol[0] == 'H' && symbol[1] == ' ') {
        symbol = "R" + symbol.substr(1) + ":H";
        group = symbol;
    }
    bool known = false;
    SpaceGroupBuilder::FindSettingByName(symbol, "", 0, &known);
    if (!known) {
        SetErrorMessage(kBadCryst);
        return nullptr;
    }
    const double angles[3] = {v[3], v[4], v[5]};
    const double lengths[3] = {v[0], v[1], v[2]};
    auto* cell = new Cell3d(parent, angles, lengths, group, "", 0);
    if (cell->GetParent() == nullptr) {
        // Refused: the cell is ours and goes; the molecules stay where they are.
        std::unique_ptr<Cell3d> refused(cell);
        SetErrorMessage(kBadCryst);
        return nullptr;
    }
    return cell;
}

bool ImportPDB::Import(CArchive& ar, Object* parent)
{
    if (parent == nullptr)
        return false;
    SetPDBHasSecondaryStructureRecords(false);
    Cleanup();

    ReadState state;
    state.target = parent;
    state.molecule = new Molecule(parent);
    new ProteinSequence(state.molecule);
    std::string name = MolNameFromArchive(ar);
    if (!name.empty()) {
        name = LowerCase(name);
        if (pdb::StartsWith(name, "pdb"))
            name.erase(0, 3);
        state.molecule->SetLabel(name);
        state.moleculeName = name;
        state.nameFromFile = true;
    }
    state.hetatms = std::make_unique<NamedCollection>(nullptr, "Hetatm");
    EmptyRemarksArray();
    // Room for one serial per 81-byte line up front, within a bound, spares the table's growth.
    if (const CFile* file = ar.GetFile()) {
        constexpr uint64_t kMaxReserved = 2000000;
        try {
            m_serialMap.Reserve(static_cast<std::size_t>(std::min<uint64_t>(file->GetLength() / 81, kMaxReserved)));
        } catch (const CFileException&) {
            // A file without a length reads all the same.
        }
    }

    const auto cut = [](const std::string& text) { return text.substr(0, kRecordCut); };
    const auto handle = [&](const std::string& line) {
        if (pdb::StartsWith(line, "HETATM") || pdb::StartsWith(line, "ATOM")) {
            ReadAtomRecord(state, line);
        } else if (pdb::StartsWith(line, "CONECT")) {
            ReadConnectivity(line);
        } else if (pdb::StartsWith(line, "REMARK") || pdb::StartsWith(line, "HEADER") || pdb::StartsWith(line, "TITLE") ||
                   pdb::StartsWith(line, "COMPND") || pdb::StartsWith(line, "SOURCE") || pdb::StartsWith(line, "AUTHOR") ||
                   pdb::StartsWith(line, "EXPDTA") || pdb::StartsWith(line, "REVDAT") || pdb::StartsWith(line, "JRNL")) {
            ReadHeaderRecord(state, line);
        } else if (pdb::StartsWith(line, "TER")) {
            state.chainID = kNoChain;
        } else if (pdb::StartsWith(line, "MODEL")) {
            ReadModelRecord(state, line);
        } else if (pdb::StartsWith(line, "ENDMDL")) {
            state.chainID = kNoChain;
        } else if (pdb::Trim(pdb::Columns(line, 1, 6)) == "END") {
            // Only an entry with atoms ends: END twice in a row is one END.
            if (state.moleculeAtoms > 0)
                state.entryEnded = true;
        } else if (pdb::StartsWith(line, "HELIX") || pdb::StartsWith(line, "SHEET") || pdb::StartsWith(line, "TURN")) {
            SetPDBHasSecondaryStructureRecords(true);
            m_secondaryLines.push_back(line);
        } else if (pdb::StartsWith(line, "SEQRES")) {
            if (m_readSeqresRecords)
                ParseSeqresRecord(cut(line));
        } else if (pdb::StartsWith(line, "SITE")) {
            if (m_collectSITEs)
                ParseSiteRecord(cut(line));
        } else if (pdb::StartsWith(line, "SSBOND")) {
            if (m_collectSSBONDs)
                ParseSSBondRecord(cut(line));
        } else if (pdb::StartsWith(line, "CISPEP")) {
            if (m_collectCISPEPs)
                ParseCISPEPRecord(cut(line));
        } else if (pdb::StartsWith(line, "SLTBRG")) {
            if (m_collectSLTBRGs)
                ParseSLTBRGRecord(cut(line));
        } else if (pdb::StartsWith(line, "HYDBND")) {
            if (m_collectHYDBNDs)
                ParseHYDBNDRecord(cut(line));
        } else if (pdb::StartsWith(line, "CRYST1")) {
            state.cell = ParseCrystRecord(line, parent);
        }
    };
    // Lines are read whole and handed on in pieces of the fixed line buffer's size, so that an
    // overlong line continues as the next one; the text is terminated at its first zero byte
    // as a C string would be.
    CTextArchiveParser parser(ar);
    std::string whole;
    std::string line;
    while (parser.ReadString(whole)) {
        std::string_view rest(whole.c_str());
        if (rest.size() == whole.size() && rest.size() <= kLineBuffer - 1) {
            // The usual line: one piece, handed on without a copy.
            handle(whole);
            continue;
        }
        do {
            const std::string_view piece = rest.substr(0, kLineBuffer - 1);
            rest.remove_prefix(piece.size());
            line.assign(piece);
            handle(line);
        } while (!rest.empty());
    }
    FinishInput(state, parent);
    return true;
}

void ImportPDB::ReadAtomRecord(ReadState& state, const std::string& line)
{
    pdb::AtomValues values;
    if (!ReadAtomValues(line, values))
        return;
    if (state.entryEnded) {
        // The serials of the new entry start over: its CONECT records name its own atoms.
        m_serialMap.Forget();
        StartMolecule(state);
    }
    uint64_t key = 0;
    for (std::size_t column = 22; column <= 28; ++column)
        key |= static_cast<uint64_t>(static_cast<unsigned char>(pdb::Column(line, column))) << (8 * (column - 22));
    const std::string atomName = ExtractAtomName(line);

    // An alternate location belongs to the atom of its name in the current residue; a name
    // without an atom there yet makes one, so no atom is lost to its location letter.
    const char location = pdb::Column(line, 17);
    if (location != ' ' && location != 'A' && location != '1' && state.lastResidue != nullptr &&
        key == state.residueKey) {
        if (!state.residueAtomsKept) {
            for (int i = 0; i < state.lastResidue->GetNumChildren(); ++i) {
                Object* child = state.lastResidue->GetChild(i);
                if (child != nullptr && child->IsA(Atom3d::classType))
                    state.residueAtoms.try_emplace(child->Object::GetLabel(), static_cast<Atom3d*>(child));
            }
            state.residueAtomsKept = true;
        }
        const auto found = state.residueAtoms.find(atomName);
        if (found != state.residueAtoms.end()) {
            Atom3d* atom = found->second;
            bool replaced = false;
            for (auto& alternate : state.alternates) {
                if (alternate.atom == atom) {
                    alternate.values = values;
                    replaced = true;
                }
            }
            if (!replaced)
                state.alternates.push_back({atom, values});
            return;
        }
    }

    if (pdb::Columns(line, 18, 20) == "HOH")
        state.chainID = kNoChain;

    bool newChain = false;
    const char chainColumn = pdb::Column(line, 22);
    if (chainColumn != state.chainID) {
        const std::string token(pdb::TokenAt(line, 18));
        if (token == "HOH") {
            // One chain per run of waters; within the run a water residue ends where its
            // columns 22-28 change, so a water keeps its hydrogens.
            if (state.waterChain == nullptr) {
                state.waterChain = ResiduePool::GetResiduePool()->CreateChain(state.molecule, token);
                state.waterChain->SetLabel("Water");
                state.residueKey = 0;
            }
            state.chain = state.waterChain;
        } else {
            state.residueKey = 0;
            state.chain = ResiduePool::GetResiduePool()->CreateChain(state.molecule, token);
            state.chain->SetLabel(chainColumn == ' ' ? std::string() : std::string(1, chainColumn));
            state.chainID = chainColumn;
            state.waterChain = nullptr;
            newChain = true;
        }
    }

    if (key != state.residueKey || newChain) {
        FlushAlternates(state);
        state.residueKey = key;
        std::string_view nameField = pdb::Columns(line, 18, 20);
        const std::string residueName(pdb::NextToken(nameField));
        std::string_view numberField = pdb::Columns(line, 23, 27);
        const std::string numberText(pdb::NextToken(numberField));
        int number = 0;
        if (!pdb::ReadHybrid36(pdb::Columns(line, 23, 26), number))
            number = pdb::LeadingInt(numberText);
        Object* residueParent = state.chain != nullptr ? static_cast<Object*>(state.chain) : state.molecule;
        state.lastResidue = CreateResidue(residueParent, residueName, residueName + numberText, number);
        // A four-letter name fills columns 18-21 (NALA, TIP3); column 21 is blank otherwise.
        const std::string_view wideName = pdb::Column(line, 21) != ' ' && pdb::Column(line, 18) != ' '
                                              ? pdb::Columns(line, 18, 21)
                                              : std::string_view(residueName);
        // Both names follow from columns 18-21 alone, and a file has few kinds of residue:
        // each kind is classified once.
        uint32_t kindKey = 0;
        for (std::size_t column = 18; column <= 21; ++column)
            kindKey = kindKey << 8 | static_cast<unsigned char>(pdb::Column(line, column));
        auto kind = state.residueKinds.find(kindKey);
        if (kind == state.residueKinds.end())
            kind = state.residueKinds.emplace(kindKey, ReadState::ResidueKind{NamesStartWithElement(wideName), IonElement(residueName)}).first;
        state.biopolymerNames = kind->second.biopolymerNames;
        state.ion = kind->second.ion;
        state.residueName = residueName;
        const char insertion = pdb::Column(line, 27);
        if (insertion != ' ')
            state.lastResidue->SetInsertionCode(std::string(1, insertion));
        state.residueAtoms.clear();
        state.residueAtomsKept = false;
    }

    const char* ion = state.ion != nullptr && EqualsNoCase(atomName, state.residueName) ? state.ion : nullptr;
    const NameSymbol nameSymbol = SymbolOfAtomName(line, ion, state.biopolymerNames, [&line] { return ExtractElement(line); });
    const auto byte = [](char c) { return static_cast<uint64_t>(static_cast<unsigned char>(c)); };
    // Each atom's own columns 77-78 and name symbol (one or two characters, none of them zero).
    const std::string& symbol = nameSymbol.symbol;
    const uint64_t elementKey = byte(pdb::Column(line, 77)) | byte(pdb::Column(line, 78)) << 8 | byte(symbol[0]) << 16 |
                                (symbol.size() > 1 ? byte(symbol[1]) << 24 : 0) |
                                (nameSymbol.exact ? uint64_t{1} << 32 : 0);
    auto known = state.elements.find(elementKey);
    if (known == state.elements.end())
        known = state.elements.emplace(elementKey, ElementOfAtomLine(line, nameSymbol)).first;
    auto* atom = new Atom3d(state.lastResidue, known->second);
    atom->SetLabel(atomName);
    if (state.residueAtomsKept)
        state.residueAtoms.try_emplace(atomName, atom);
    if (m_collectHETATMs && pdb::StartsWith(line, "HETATM"))
        state.hetatms->Add(atom);
    int serial = 0;
    const bool hasSerial = ReadSerialField(line, 7, serial) || ReadIntAfterFirstToken(line, serial);
    if (hasSerial) {
        atom->SetID(serial);
        m_serialMap.Set(serial, atom);
    }
    atom->SetXYZ(Point3d(values.x, values.y, values.z));
    // A new atom already holds the defaults; setting them again costs a property look-up.
    if (static_cast<float>(values.occupancy) != 1.0f)
        atom->SetOccupancy(static_cast<float>(values.occupancy));
    if (static_cast<float>(values.displacement) != 0.0f)
        atom->SetIsotropicDisplacement(static_cast<float>(values.displacement));
    ++state.atomCount;
    ++state.moleculeAtoms;
}

void ImportPDB::FlushAlternates(ReadState& state)
{
    if (state.alternates.empty())
        return;
    if (m_readAltLocations && state.lastResidue != nullptr) {
        auto* conformation = new Conformation(state.lastResidue, false);
        conformation->SetLabel("Conformation B");
        ForEachBelowOfClass<Atom3d>(*state.lastResidue, [conformation](Atom3d* atom) {
            conformation->SetPosition(atom, atom->GetXYZ());
            conformation->SetOccupancy(atom, 1.0);
            conformation->SetIsotropicDisplacement(atom, 0.0);
        });
        for (const auto& alternate : state.alternates) {
            const pdb::AtomValues& v = alternate.values;
            conformation->SetPosition(alternate.atom, Point3d(v.x, v.y, v.z));
            conformation->SetOccupancy(alternate.atom, v.occupancy);
            conformation->SetIsotropicDisplacement(alternate.atom, v.displacement);
        }
    }
    state.alternates.clear();
}

void ImportPDB::ReadConnectivity(const std::string& line)
{
    const std::string_view record = pdb::Columns(line, 1, 32);
    int serials[5];
    int count = 0;
    for (std::size_t first = 7; first <= 27 && count < 5; first += 5) {
        int serial = 0;
        if (!ReadSerialField(record, first, serial) || serial == 0)
            break;
        serials[count++] = serial;
    }
    if (count == 0)
        return;
    Atom* centre = m_serialMap.Find(serials[0]);
    if (centre == nullptr)
        return;
    for (int k = 1; k < count; ++k) {
        Atom* partner = m_serialMap.Find(serials[k]);
        if (partner != nullptr && partner != centre)
            centre->ConditionalBondAtoms(partner);
    }
}

void ImportPDB::ReadHeaderRecord(ReadState& state, const std::string& line)
{
    if (m_parseRemarks)
        m_remarks.push_back(line);
    if (!state.nameFromFile && pdb::StartsWith(line, "HEADER")) {
        std::string header = line.substr(0, kRecordCut);
        while (!header.empty() && header.back() == ' ')
            header.pop_back();
        const std::size_t from = header.size() >= 4 ? header.size() - 4 : 0;
        if (state.entryEnded) {
            // The header of the next entry names that entry's molecule, not the last one.
            state.nextEntryLabel = LowerCase(header.substr(from));
            state.nextEntryLabelled = true;
        } else {
            state.molecule->SetLabel(LowerCase(header.substr(from)));
        }
    }
}

void ImportPDB::ReadModelRecord(ReadState& state, const std::string& line)
{
    int number = 0;
    ReadIntAfterFirstToken(line, number);
    // A MODEL after an END starts the next entry's molecule itself.
    const bool afterEntry = state.entryEnded;
    if (state.firstModel && !afterEntry) {
        state.firstModel = false;
        state.molecule->SetID(number);
        return;
    }
    state.firstModel = false;
    if (afterEntry)
        m_serialMap.Forget();
    StartMolecule(state);
    state.molecule->SetID(number);
}

void ImportPDB::StartMolecule(ReadState& state)
{
    if (m_collectHETATMs && !state.hetatms->IsEmpty()) {
        state.hetatms.release()->SetParent(state.molecule);
        state.hetatms = std::make_unique<NamedCollection>(nullptr, "Hetatm");
    }
    state.molecule = new Molecule(state.target);
    new ProteinSequence(state.molecule);
    if (state.nextEntryLabelled)
        state.molecule->SetLabel(state.nextEntryLabel);
    else
        state.molecule->SetLabel(state.nameFromFile ? state.moleculeName : std::string());
    if (state.cell != nullptr)
        state.molecule->SetParent(state.cell);
    state.chainID = kNoChain;
    // A model starts its own chains: waters do not join the previous model's water chain.
    state.waterChain = nullptr;
    state.chain = nullptr;
    state.residueKey = 0;
    state.entryEnded = false;
    state.nextEntryLabelled = false;
    state.moleculeAtoms = 0;
}

void ImportPDB::FinishInput(ReadState& state, Object* target)
{
    // Only CONECT records look atoms up by serial: the table (a word per atom) goes before the
    // bonds, rings and charges need their memory.
    m_serialMap.Clear();
    FlushAlternates(state);
    if (state.atomCount > 0) {
        if (m_collectHETATMs && !state.hetatms->IsEmpty())
            state.hetatms.release()->SetParent(state.molecule);
        else
            state.hetatms.reset();
        if (!ResiduePool::GetResiduePool()->ConstructResidueBonds(target))
            Atom::ConstructBonds(target);
        if (PDBHasSecondaryStructureRecords())
            ProcessSecondary(target);
        if (state.cell != nullptr) {
            // In tree order at the end of the cell, those already in it included, so that the
            // models keep their order.
            std::vector<Molecule*> molecules;
            WalkBelow(*target, [&molecules](Object* node) {
                if (node->IsA(Molecule::classType))
                    molecules.push_back(static_cast<Molecule*>(node));
                return node->IsA(Residue::classType) || node->IsA(Atom::classType) ? WalkStep::Prune
                                                                                     : WalkStep::Descend;
            });
            for (Molecule* molecule : molecules) {
                if (molecule->GetParent() == state.cell)
                    molecule->SetParent(nullptr);
                molecule->SetParent(state.cell);
            }
        }
    } else {
        RemoveNode(state.molecule);
        RemoveNode(state.cell);
        state.hetatms.reset();
    }
    m_labels.reset();
    if (m_readSeqresRecords)
        ProcessSeqRes(target);
    ProcessChains(target);
    m_labels.reset();
    if (m_collectSITEs)
        ProcessActiveSite(target);
    if (m_collectSSBONDs)
        ProcessSSBonds(target);
    if (m_collectCISPEPs)
        ProcessCisPeptides(target);
    if (m_collectSLTBRGs)
        ProcessSaltBridges(target);
    if (m_collectHYDBNDs)
        ProcessHydbnds(target);
    PostProcess(target);
    Cleanup();
}

} // namespace Halcyne
