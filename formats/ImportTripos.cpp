// ImportTripos: the record loop. Atom lines keep the values of the fields they lack from the
// line before, as a scanf into the same variables did; residues of a molecule are found again
// by substructure number through a map of the molecule's own.
#include "formats/ImportTripos.h"

#include "core/StringUtils.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/SubUnit.h"
#include "formats/MolScan.h"
#include "formats/TextArchiveParser.h"
#include "platform/Archive.h"

#include <cmath>
#include <unordered_map>

namespace Halcyne {

namespace {
namespace mol2_reading {

using namespace molscan;

// Import walks the text line by line, and a record header chooses the branch that then consumes
// that record's own lines. MOLECULE starts a fresh TriposMoleculeState and sets its counts, ATOM
// fills its atom list and residue map, and BOND looks its ends up in that list, so the records
// must come in this order for bonds to form. Lines outside these records are passed over.
// TriposAtomFields outlives the state and carries values from one atom line to the next, across
// molecules too.
constexpr const char* kTriposBadMolecule = "Unrecognizable file format, Molecule record.";
constexpr const char* kTriposBadBond = "Unrecognizable file format, Bond records.";
// Atom-line words are cut where the reader's buffers ended.
constexpr std::size_t kMaxTriposName = 7;
constexpr std::size_t kMaxTriposSubstructure = 23;

bool StartsWithNoCase(std::string_view line, std::string_view start)
{
    return line.size() >= start.size() && StringUtils::EqualsIgnoringCase(line.substr(0, start.size()), start);
}

bool IsSkippedLine(std::string_view line)
{
    return IsBlankText(line) || StartsWith(line, "#");
}

// The fields of an atom line; a field the line lacks keeps its last value.
struct TriposAtomFields {
    int number = 0;
    std::string name;
    double x = 0, y = 0, z = 0;
    std::string type;
    int substructure = 0;
    std::string substructureName;
    double charge = 0;

    // Scanning stops at the first field that is missing or malformed, when the fields before it
    // have already been replaced. A line ending after the type thus takes substructure, its name
    // and the charge from the line before.
    void Scan(std::string_view line)
    {
        std::string_view word;
        if (!ScanInt(line, number) || !ScanWord(line, word))
            return;
        name.assign(word.substr(0, kMaxTriposName));
        if (!ScanDouble(line, x) || !ScanDouble(line, y) || !ScanDouble(line, z) || !ScanWord(line, word))
            return;
        type.assign(word.substr(0, kMaxTriposName));
        if (!ScanInt(line, substructure) || !ScanWord(line, word))
            return;
        substructureName.assign(word.substr(0, kMaxTriposSubstructure));
        ScanDouble(line, charge);
    }

    // The type cut at its first "." with its second character in lower case: C.ar gives C.
    std::string Element() const
    {
        // Without a dot, find gives npos and the whole type is kept: CL becomes Cl, while N.pl3
        // becomes N.
        std::string element = type.substr(0, type.find('.'));
        if (element.size() > 1)
            element[1] = StringUtils::FoldAscii(element[1]);
        return element;
    }
};

// The pointers do not own: the nodes belong to the tree under parent, so assigning a new state
// forgets a finished molecule without deleting it.
struct TriposMoleculeState {
    Molecule* molecule = nullptr;
    // Entry i - 1 is atom line i of the ATOM record; null where the line made no atom.
    std::vector<Atom3d*> atoms;
    std::unordered_map<int, Object*> residues;
    Chain* chain = nullptr;
    int atomCount = 0;
    int bondCount = 0;
};

// The match is exact and case matters; any other word, such as 1 or am, gives a single bond.
Bond::BondType TriposBondType(std::string_view type)
{
    if (type == "2")
        return Bond::Double;
    if (type == "ar")
        return Bond::Aromatic;
    if (type == "3")
        return Bond::Triple;
    return Bond::Single;
}

// The first atom line with a given number decides the residue's kind and label; later lines with
// that number get the same object whatever name they carry. For ALA12 the kind is ALA and the
// label ALA12.
Object* TriposResidue(TriposMoleculeState& state, const TriposAtomFields& fields)
{
    if (const auto found = state.residues.find(fields.substructure); found != state.residues.end())
        return found->second;
    ResiduePool* pool = ResiduePool::GetResiduePool();
    const std::string kind = fields.substructureName.substr(0, 3);
    Object* residue = nullptr;
    if (pool->GetLSType(kind) != ResidueStuff::NoClass) {
        if (state.chain == nullptr)
            state.chain = pool->CreateChain(state.molecule, kind);
        residue = pool->CreateResidue(state.chain, kind);
    }
    // Reached for an unknown kind and also when CreateResidue returns null, so the caller gets a
    // parent for its atoms in either case.
    if (residue == nullptr)
        residue = new SubUnit(state.molecule);
    residue->SetLabel(fields.substructureName);
    residue->SetID(fields.substructure);
    state.residues.emplace(fields.substructure, residue);
    return residue;
}

} // namespace mol2_reading
} // namespace

std::unique_ptr<Importer> ImportTripos::Copy() const
{
    return std::make_unique<ImportTripos>(*this);
}

bool ImportTripos::Test(CArchive& ar)
{
    using namespace mol2_reading;
    CTextArchiveParser parser(ar);
    LineReader lines(parser, kLineLimit);
    std::string_view line;
    while (lines.Next(line)) {
        if (StartsWith(line, "@<TRIPOS>"))
            return true;
    }
    return false;
}

bool ImportTripos::Import(CArchive& ar, Object* parent)
{
    using namespace mol2_reading;
    if (parent == nullptr)
        return false;
    CTextArchiveParser parser(ar);
    LineReader lines(parser, kLineLimit);
    TriposMoleculeState state;
    TriposAtomFields fields;
    std::string_view line;
    while (lines.Next(line)) {
        if (IsSkippedLine(line))
            continue;
        if (StartsWithNoCase(line, "@<TRIPOS>MOLECULE")) {
            state = TriposMoleculeState();
            state.molecule = new Molecule(parent);
            if (lines.Next(line))
                state.molecule->SetLabel(std::string(line));
            // At the end of the input the line is emptied so that the count scan fails and the
            // record is refused, rather than the title being scanned for counts.
            if (!lines.Next(line))
                line = {};
            int substructures = 0;
            if (!ScanInt(line, state.atomCount) || !ScanInt(line, state.bondCount)) {
                SetErrorMessage(kTriposBadMolecule);
                return false;
            }
            ScanInt(line, substructures);
            // Skips the two lines after the counts, which mol2 uses for molecule type and charge
            // type.
            lines.Next(line);
            lines.Next(line);
        } else if (StartsWithNoCase(line, "@<TRIPOS>ATOM")) {
            if (state.molecule == nullptr) {
                SetErrorMessage(kTriposBadMolecule);
                return false;
            }
            int previousSubstructure = -1;
            Object* residue = nullptr;
            state.atoms.clear();
            for (int i = 0; i < state.atomCount && lines.Next(line); ++i) {
                fields.Scan(line);
                // Neighbouring lines of one substructure reuse the residue without a map lookup.
                // The null test covers a first atom whose substructure is -1, which would
                // otherwise equal the start value and leave residue null.
                if (fields.substructure != previousSubstructure || residue == nullptr) {
                    residue = TriposResidue(state, fields);
                    previousSubstructure = fields.substructure;
                }
                // A position or charge that is no number makes no atom; its place stays empty.
                if (!std::isfinite(fields.x) || !std::isfinite(fields.y) || !std::isfinite(fields.z) ||
                    !std::isfinite(fields.charge)) {
                    state.atoms.push_back(nullptr);
                    continue;
                }
                auto* atom = new Atom3d(residue, fields.Element().c_str());
                atom->SetID(fields.number);
                atom->SetLabel(fields.name);
                atom->SetXYZ(Point3d(fields.x, fields.y, fields.z));
                atom->SetCharge(fields.charge);
                state.atoms.push_back(atom);
            }
        } else if (StartsWithNoCase(line, "@<TRIPOS>BOND")) {
            if (state.molecule == nullptr) {
                SetErrorMessage(kTriposBadMolecule);
                return false;
            }
            for (int i = 0; i < state.bondCount && lines.Next(line); ++i) {
                std::string_view rest = line;
                int number = 0, origin = 0, target = 0;
                std::string_view type;
                if (!ScanInt(rest, number) || !ScanInt(rest, origin) || !ScanInt(rest, target) ||
                    !ScanWord(rest, type)) {
                    SetErrorMessage(kTriposBadBond);
                    return false;
                }
                // Ends are found by line position, not by the number stored as the atom's ID. With
                // three atoms, 0 or 4 gives null and the bond is left out without an error.
                const auto at = [&state](int position) -> Atom3d* {
                    return position >= 1 && position <= static_cast<int>(state.atoms.size())
                               ? state.atoms[static_cast<std::size_t>(position - 1)]
                               : nullptr;
                };
                Atom3d* first = at(origin);
                Atom3d* second = at(target);
                // An atom is never bonded to itself.
                if (first != nullptr && second != nullptr && first != second)
                    first->MakeBond(second, TriposBondType(type));
            }
        }
    }
    // Runs once, after the last molecule; input without any of the three records also gets here
    // and returns true.
    PostProcess(parent);
    return true;
}

} // namespace Halcyne
