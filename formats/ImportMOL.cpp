// ImportMOL: the format's answers and the reader. Each record is read line by line into a
// Molecule; atoms are found by their position in the record through its own table, never by
// searching the tree.
#include "formats/ImportMOL.h"

#include "chemistry/RingPerception.h"
#include "datamodel/measure/GeometryMonitor.h"
#include "datamodel/measure/QueryAtom.h"
#include "datamodel/measure/QueryBond.h"
#include "core/StringUtils.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/PseudoAtoms.h"
#include "datamodel/object/NodeRemoval.h"
#include "formats/ImportMOLRecord.h"
#include "formats/MolScan.h"
#include "platform/Archive.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace Halcyne {

namespace {
namespace mdl_reading {

using namespace molscan;

// Doubles as the mark of a normal end: Import compares the last message with this text to tell a
// fully read file from a failed one, so no other failure may use it.
constexpr const char* kMolEndOfFile = "End of file reached.";
constexpr const char* kMolBadDimension = "Unrecognizable MDL Mol file format (2D/3D).";
constexpr const char* kMolBadAtom = "Unrecognizable MDL Mol file format (Atom).";
constexpr const char* kMolBadBond = "Unrecognizable MDL Mol file format (Bond).";
constexpr const char* kMolBadAtomIndex = "Unrecognizable MDL Mol (atom index).";
constexpr const char* kMolBadAtomList = "Unrecognizable MDL Mol File format (atom lists).";
constexpr const char* kMolBadCharge = "Unrecognizable MDL Mol file format (CHG).";
constexpr const char* kMolBadChargePair = "Unrecognizable MDL Mol file format (CHG2).";
constexpr const char* kMolBadFeatureCount = "Unrecognizable MDL Mol file format (nFeatures).";
constexpr const char* kMolBadFeatures = "Unrecognizable MDL Mol file format (Features).";
constexpr const char* kMol2DConformation = "2D Conformation";

// Symbol tokens and atom labels are cut where the reader's buffers ended.
constexpr std::size_t kMaxSymbol = 63;
// Bounds the whole label, symbol and number together, so a long symbol loses digits from the end.
constexpr std::size_t kMaxAtomLabel = 23;
// Old-form atom lists hold at most this many entries.
constexpr int kMaxOldListEntries = 5;

// Compares only the start of the line, so text after the four characters does not matter.
bool IsRecordEnd(std::string_view line)
{
    return StartsWith(line, "$$$$");
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A 32-bit int needs at most 11 characters with its sign, so the conversion cannot run out of room
// and its error code is not looked at.
void AppendNumber(std::string& out, int value)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

} // namespace mdl_reading
} // namespace

std::unique_ptr<Importer> ImportMOL::Copy() const
{
    return std::make_unique<ImportMOL>(*this);
}

bool ImportMOL::IsFileType(const std::string& type) const
{
    return type == "mol" || type == "mdl" || type == "sd" || type == "sdf";
}

// Keep these four in step with IsFileType, which accepts the same extensions.
void ImportMOL::AppendFileTypeFilter(std::vector<std::string>& types) const
{
    types.insert(types.end(), {"mol", "mdl", "sd", "sdf"});
}

// Looks at the second line only, where the dimension code follows 20 columns of initials, program
// name and date. The first "2D" or "3D" on the line has to start exactly at offset 20. A text with
// fewer than two lines is refused.
bool ImportMOL::Test(CArchive& ar)
{
    using namespace mdl_reading;
    CTextArchiveParser parser(ar);
    LineReader lines(parser, kLineLimit);
    std::string_view line;
    if (!lines.Next(line) || !lines.Next(line))
        return false;
    return line.find("2D") == 20 || line.find("3D") == 20;
}

// Reads records until one fails, then lets the message decide what that failure meant. Any message
// but the end-of-file one gives false and skips PostProcess, while molecules already read stay
// under parent. A file with no lines at all ends the same way as a finished one and gives true.
bool ImportMOL::Import(CArchive& ar, Object* parent)
{
    using namespace mdl_reading;
    m_endOfRecord = false;
    // A message left by an earlier import must not take part in the comparison after the loop.
    SetErrorMessage("");
    if (parent == nullptr)
        return false;
    CTextArchiveParser parser(ar);
    LineReader lines(parser, kLineLimit);
    while (ImportNextMolecule(lines, parent)) {
    }
    // Running out of text where a record would begin is how every file ends.
    if (GetErrorMessage() != kMolEndOfFile)
        return false;
    PostProcess(parent);
    return true;
}

// Leaves the reader at the start of the next record, whatever became of this one. When ImportMol
// stopped early, the rest is passed over up to the "$$$$" line. When m_endOfRecord is set, that
// line or the end of the text has already been consumed, and skipping again would swallow the
// following record.
bool ImportMOL::ImportNextMolecule(molscan::LineReader& lines, Object* target)
{
    using namespace mdl_reading;
    const bool result = ImportMol(lines, target);
    if (!m_endOfRecord) {
        std::string_view line;
        while (lines.Next(line) && !IsRecordEnd(line)) {
        }
    }
    m_endOfRecord = false;
    return result;
}

// Reads the blocks in file order: three header lines, counts, atoms, bonds, old-form atom lists,
// then properties and data. Atoms come first because the later blocks refer to them by number.
// Only a missing first line counts as the end of the file; a line missing later is treated as
// empty, and the block that needs it reports its own error.
bool ImportMOL::ImportMol(molscan::LineReader& lines, Object* target)
{
    using namespace mdl_reading;
    m_endOfRecord = false;
    std::string_view line;
    if (target == nullptr || !lines.Next(line)) {
        SetErrorMessage(kMolEndOfFile);
        m_endOfRecord = true;
        return false;
    }
    // Copied into a string because the view is reused for the lines that follow.
    const std::string title(line);

    RecordState record;
    if (!lines.Next(line))
        line = {};
    std::string_view rest = From(line, 20);
    std::string_view dimension;
    // Not fatal: the message is set and the record goes on as 3D, since only "2D" turns is2D on. A
    // later end of file replaces the message.
    if (!ScanWord(rest, dimension, 2))
        SetErrorMessage(kMolBadDimension);
    record.is2D = StringUtils::EqualsIgnoringCase(dimension, "2D");

    // The third header line is a free comment and is dropped.
    lines.Next(line);
    if (!lines.Next(line))
        line = {};
    // Counts are cut by columns, not split at blanks, because three-digit numbers touch: "100120"
    // means 100 atoms and 120 bonds. Three columns also keep each count at 999 or less.
    record.atomCount = Atoi(Cut(line, 0, 3));
    record.bondCount = Atoi(Cut(line, 3, 3));
    record.listCount = Atoi(Cut(line, 6, 3));

    // Created under target before its atoms are read, so the tree owns it from here on and the
    // record only points to it.
    record.molecule = new Molecule(target);
    record.molecule->SetLabel(title);

    if (!ReadAtoms(lines, record) || !ReadBonds(lines, record))
        return false;
    if (record.is2D) {
        record.molecule->Set2D(true);
        // Made over the atoms as they stand, so it holds their 2-D positions.
        auto* conformation = new Conformation(record.molecule, true);
        conformation->SetLabel(kMol2DConformation);
        conformation->Deactivate();
    }
    if (!ReadAtomLists(lines, record) || !ReadPropertiesAndData(lines, record))
        return false;
    FinishRecord(record);
    return true;
}

// Fills parallel tables in which atom number i of the file sits at index i - 1; bonds, lists,
// charges and features all rely on that. A negative count reads as zero.
bool ImportMOL::ReadAtoms(molscan::LineReader& lines, RecordState& record)
{
    using namespace mdl_reading;
    const int count = std::max(record.atomCount, 0);
    record.atoms.reserve(static_cast<std::size_t>(count));
    record.mapping.reserve(static_cast<std::size_t>(count));
    std::string label;
    for (int i = 1; i <= count; ++i) {
        std::string_view line;
        if (!lines.Next(line))
            line = {};
        std::string_view rest = line;
        float x = 0, y = 0, z = 0;
        std::string_view symbol;
        // Coordinates and symbol are taken as blank-separated fields. A number can scan and still
        // be infinite or not a number, hence the separate finite checks.
        if (!ScanFloat(rest, x) || !ScanFloat(rest, y) || !ScanFloat(rest, z) || !ScanWord(rest, symbol) ||
            !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            SetErrorMessage(kMolBadAtom);
            return false;
        }
        symbol = symbol.substr(0, kMaxSymbol);
        int massDifference = 0, chargeCode = 0, parity = 0;
        // The fields are scanned in a chain, so a short line leaves the remaining ones at 0 and a
        // later field is never read in place of a missing one. Mass difference is read only to
        // step over it.
        if (ScanInt(rest, massDifference) && ScanInt(rest, chargeCode))
            ScanInt(rest, parity);

        Atom3d* atom = nullptr;
        // Polymer ends and R groups use symbols that are no elements. A bare "R", "R1" and "R#"
        // become an RGroup, while "Ru" or "Rb" has a letter in second place and goes on as an
        // ordinary atom.
        if (StringUtils::EqualsIgnoringCase(symbol, "J1")) {
            atom = new Tail(record.molecule);
        } else if (StringUtils::EqualsIgnoringCase(symbol, "J2")) {
            atom = new Head(record.molecule);
        } else if (symbol[0] == 'R' && (symbol.size() < 2 || !IsAsciiLetter(symbol[1]))) {
            atom = new RGroup(record.molecule);
        } else {
            // One buffer serves twice, so the order counts: the atom is made from the bare symbol,
            // then the number is added for the label. A carbon in third place is made from "C" and
            // labelled "C3".
            label.assign(symbol);
            atom = new Atom3d(record.molecule, label.c_str());
            AppendNumber(label, i);
            if (label.size() > kMaxAtomLabel)
                label.resize(kMaxAtomLabel);
            atom->SetLabel(label);
            if (parity == 3)
                atom->SetChiralityExt(Atom::ChiralityMarkQuery);
        }
        if (chargeCode != 0)
            InterpretChargeAndSet(atom, chargeCode);
        atom->SetXYZ(Point3d(x, y, z));
        atom->SetID(i);
        // The atom-atom mapping number has fixed columns, as the fields before it may be absent.
        // It is only stored here; FinishRecord turns it into the ID if at least one atom of the
        // record has a positive one.
        const int mapping = Atoi(Cut(line, 60, 3));
        record.mapped = record.mapped || mapping > 0;
        record.atoms.push_back(atom);
        record.mapping.push_back(mapping);
    }
    // Sized once all atoms exist, so an index valid for the atoms is valid here too.
    record.listed.assign(record.atoms.size(), false);
    return true;
}

// Atom numbers are cut by columns because they may touch: "100101  1" joins atoms 100 and 101 by a
// single bond. The type is required; stereo stays 0 when absent.
bool ImportMOL::ReadBonds(molscan::LineReader& lines, RecordState& record)
{
    using namespace mdl_reading;
    for (int i = 0; i < record.bondCount; ++i) {
        std::string_view line;
        if (!lines.Next(line))
            line = {};
        const int first = Atoi(Cut(line, 0, 3));
        const int second = Atoi(Cut(line, 3, 3));
        std::string_view rest = From(line, 6);
        int type = 1, stereo = 0;
        if (!ScanInt(rest, type, 3)) {
            SetErrorMessage(kMolBadBond);
            return false;
        }
        ScanInt(rest, stereo, 3);
        // A number of zero or less drops just this bond, whereas one past the atom block fails the
        // record below.
        if (first <= 0 || second <= 0)
            continue;
        Atom3d* atom1 = record.Find(first);
        Atom3d* atom2 = record.Find(second);
        // An atom bonded to itself is as wrong as a number past the atom block.
        if (atom1 == nullptr || atom2 == nullptr || atom1 == atom2) {
            SetErrorMessage(kMolBadAtomIndex);
            return false;
        }
        // Every bond starts single and the switch changes it where needed, so a type outside 2 to
        // 8 leaves a single bond.
        Bond* bond = atom1->MakeBond(atom2, Bond::Single);
        switch (type) {
        case 2:
            bond->SetType(Bond::Double);
            break;
        case 3:
            bond->SetType(Bond::Triple);
            break;
        case 4:
            bond->SetType(Bond::Aromatic);
            // Kept for FinishRecord, which can tell ring bonds from others only after ring
            // perception has run.
            record.aromaticBonds.push_back(bond);
            break;
        case 5:
        case 6:
        case 7:
        case 8:
            // A query bond: the bond stays single and carries the query.
            MakeQueryBond(bond, type);
            break;
        default:
            break;
        }
        // 1 is a wedge, 6 a hash, and 3 or 4 mean undefined stereo; other values leave the bond
        // unmarked.
        if (stereo == 1)
            bond->SetWedge(Bond::Wedged);
        else if (stereo == 6)
            bond->SetWedge(Bond::Hashed);
        else if (stereo == 3 || stereo == 4)
            bond->SetWedge(Bond::Either);
    }
    return true;
}

// Types 5, 6 and 7 each allow two bond types, and 8 allows any.
void ImportMOL::MakeQueryBond(Bond* bond, int type)
{
    auto* query = new QueryBond(bond); // a child of the bond
    query->SetList(type == 5 ? "Single Double" : type == 6 ? "Single Aromatic" : type == 7 ? "Double Aromatic" : "Any");
}

// Shared end of both list forms, the old block and "M  ALS". For atomic numbers 7 and 8 the atom
// becomes nitrogen and the query list reads "N O ". The flag "T" turns the list from "one of
// these" into "none of these".
void ImportMOL::ApplyAtomList(RecordState& record, int atomNumber, const std::vector<int>& atomicNumbers,
                              std::string_view flag)
{
    Atom3d* atom = record.Find(atomNumber);
    if (atom == nullptr)
        return;
    // Lets ReadPropertiesAndData pass over an "M  ALS" line for the same atom, which would
    // otherwise add a second query.
    record.listed[static_cast<std::size_t>(atomNumber - 1)] = true;
    const ElementFactory* factory = ElementFactory::GetElementFactory();
    std::string list;
    if (factory != nullptr) {
        for (std::size_t i = 0; i < atomicNumbers.size(); ++i) {
            // An entry that names no element changes nothing and lists nothing.
            const Element* element = factory->FindElementByAtomicNumber(atomicNumbers[i]);
            if (element == nullptr || element->GetType() == 0)
                continue;
            // Tests the place in the list, not the first usable entry: with 0 and 8 the atom keeps
            // its element and only the list names oxygen.
            if (i == 0)
                atom->ChangeElement(element->GetSymbol());
            list += element->GetSymbol() + " ";
        }
    }
    auto* query = new QueryAtom(atom, QueryOp::Or); // a child of the atom
    query->SetList(list);
    if (!flag.empty() && (flag[0] == 'T' || flag[0] == 't'))
        query->SetOp(QueryOp::Exclude);
}

bool ImportMOL::ReadAtomLists(molscan::LineReader& lines, RecordState& record)
{
    using namespace mdl_reading;
    std::vector<int> entries;
    for (int i = 0; i < record.listCount; ++i) {
        std::string_view line;
        if (!lines.Next(line))
            line = {};
        std::string_view rest = line;
        int atomNumber = 0, count = 0;
        std::string_view flag;
        if (!ScanInt(rest, atomNumber) || !ScanWord(rest, flag) || !ScanInt(rest, count)) {
            SetErrorMessage(kMolBadAtomList);
            return false;
        }
        count = std::clamp(count, 0, kMaxOldListEntries);
        entries.clear();
        // Entries are four columns wide from offset 10, and Atoi stops after the first number. In
        // "  3 F    2   7   8" they are 7 and 8. An entry missing from the line gives 0, which
        // ApplyAtomList ignores.
        for (int k = 0; k < count; ++k)
            entries.push_back(Atoi(From(line, 10 + 4 * static_cast<std::size_t>(k))));
        ApplyAtomList(record, atomNumber, entries, flag);
    }
    return true;
}

// Handles everything after the bond and list blocks in one loop, up to "$$$$" or the end of the
// text. Lines it does not know, "M  END" among them, are passed over, so data items after the
// connection table are met by the same loop.
bool ImportMOL::ReadPropertiesAndData(molscan::LineReader& lines, RecordState& record)
{
    using namespace mdl_reading;
    const ElementFactory* factory = ElementFactory::GetElementFactory();
    std::vector<int> entries;
    std::string_view line;
    while (!m_endOfRecord) {
        if (!lines.Next(line)) {
            m_endOfRecord = true;
            break;
        }
        if (StartsWith(line, "M  ALS")) {
            std::string_view rest = line, word, flag;
            int atomNumber = 0, count = 0;
            if (!ScanWord(rest, word) || !ScanWord(rest, word) || !ScanInt(rest, atomNumber) ||
                !ScanInt(rest, count) || !ScanWord(rest, flag)) {
                SetErrorMessage(kMolBadAtomList);
                return false;
            }
            // The old-form block has priority, and a number without an atom is ignored.
            const Atom3d* atom = record.Find(atomNumber);
            if (atom == nullptr || record.listed[static_cast<std::size_t>(atomNumber - 1)])
                continue;
            entries.clear();
            // Entries past the line's end are blanks: they name no element.
            for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(count, 0)); ++k) {
                // Symbols are four columns wide after the blank at offset 15. "M  ALS   3  2 F C
                // N" gives carbon at k = 0 and nitrogen at k = 1, stored as 6 and 7 because
                // ApplyAtomList takes atomic numbers.
                std::string_view entry = From(line, 15 + 4 * k);
                if (entry.empty())
                    break;
                std::string_view symbol;
                const Element* element = nullptr;
                if (ScanWord(entry, symbol) && factory != nullptr)
                    element = factory->FindElement(std::string(symbol));
                entries.push_back(element != nullptr ? element->GetAtomicNumber() : 0);
            }
            ApplyAtomList(record, atomNumber, entries, flag);
        } else if (StartsWith(line, "M  CHG")) {
            std::string_view rest = line, word;
            int count = 0;
            if (!ScanWord(rest, word) || !ScanWord(rest, word) || !ScanInt(rest, count)) {
                SetErrorMessage(kMolBadCharge);
                return false;
            }
            for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(count, 0)); ++k) {
                // Each pair fills eight columns from offset 9: in "M  CHG  2   4   1   6  -1" atom
                // 4 gets +1 and atom 6 gets -1. These charges replace the ones set from the atom
                // lines. A count larger than the pairs present fails at the first missing pair,
                // while an unknown atom number is skipped.
                std::string_view pair = From(line, 9 + 8 * k);
                int atomNumber = 0, charge = 0;
                if (!ScanInt(pair, atomNumber) || !ScanInt(pair, charge)) {
                    SetErrorMessage(kMolBadChargePair);
                    return false;
                }
                if (Atom3d* atom = record.Find(atomNumber))
                    atom->SetFormalCharge(charge, 1);
            }
        } else if (StartsWith(line, "M  $3D")) {
            std::string_view rest = line, word;
            int count = 0;
            if (!ScanWord(rest, word) || !ScanWord(rest, word) || !ScanInt(rest, count)) {
                SetErrorMessage(kMolBadFeatureCount);
                return false;
            }
            // Heads among the next count lines; each feature reads its own body lines.
            for (int k = 0; k < count; ++k) {
                if (!lines.Next(line)) {
                    m_endOfRecord = true;
                    break;
                }
                if (!StartsWith(line, "M  $3D"))
                    continue;
                // The colour is scanned only to reach the name behind it.
                std::string_view head = From(line, 6), name;
                int type = 0, colour = 0;
                if (!ScanInt(head, type) || !ScanInt(head, colour) || !ScanWord(head, name))
                    SetErrorMessage(kMolBadFeatures);
                GeometryMonitor* feature = ReadFeature(lines, record, type, std::string(name));
                if (feature == nullptr)
                    return false;
                record.features.push_back(feature);
                // Features are numbered on from the atoms: with 20 atoms the first feature is 21.
                // The sum counts the feature itself, so it has to be in the list already.
                feature->SetID(static_cast<int>(record.atoms.size() + record.features.size()));
            }
        } else if (StartsWith(line, ">")) {
            if (!ReadDataItem(lines, line, record))
                return false;
        } else if (IsRecordEnd(line)) {
            m_endOfRecord = true;
        }
    }
    return true;
}

// The name lies between the first "<" and the last ">", so "> <logP>" gives "logP". A head without
// such a name returns true at once, and its value lines then pass through the caller's loop as
// unknown lines.
bool ImportMOL::ReadDataItem(molscan::LineReader& lines, std::string_view head, RecordState& record)
{
    using namespace mdl_reading;
    const std::size_t open = head.find('<');
    const std::size_t close = head.rfind('>');
    if (open == std::string_view::npos || close == std::string_view::npos || close == 1 || close <= open)
        return true;
    // Copied before more lines are read, since head is only a view of the head line.
    const std::string name(head.substr(open + 1, close - open - 1));
    std::string value;
    bool first = true;
    std::string_view line;
    for (;;) {
        if (!lines.Next(line)) {
            m_endOfRecord = true;
            break;
        }
        if (line.empty() || line[0] == '>' || line[0] == '<')
            break;
        if (IsRecordEnd(line)) {
            // Tells the caller's loop to stop and ImportNextMolecule not to skip, because the
            // separator has been consumed here.
            m_endOfRecord = true;
            break;
        }
        // Joins lines with a backslash and the letter n, two characters, so the value stays free
        // of real line breaks.
        if (!first)
            value += "\\n";
        value += line;
        first = false;
    }
    // Only leading blanks go; a value of nothing but blanks becomes empty and is dropped below.
    std::size_t start = 0;
    while (start < value.size() && IsSpaceChar(value[start]))
        ++start;
    value.erase(0, start);
    // A value without a name could never be found again.
    if (value.empty() || name.empty())
        return true;
    // These two names override the title from the first header line instead of becoming a
    // property.
    if (StringUtils::EqualsIgnoringCase(name, "name") || StringUtils::EqualsIgnoringCase(name, "molname"))
        record.molecule->SetLabel(value);
    else
        record.molecule->SetProperty(name, value.c_str(), 6);
    return true;
}

// Runs only after all blocks were read without error. The steps that need the complete molecule
// are gathered here.
void ImportMOL::FinishRecord(RecordState& record)
{
    if (record.atoms.empty()) {
        // A record that numbered nothing leaves nothing behind.
        RemoveNode(record.molecule);
        return;
    }
    // One mapped atom is enough for all atoms to take their mapping number as ID, those without
    // one taking 0. The atom table is indexed by position, so changing IDs does not disturb it.
    if (record.mapped) {
        for (std::size_t i = 0; i < record.atoms.size(); ++i)
            record.atoms[i]->SetID(record.mapping[i]);
    }
    // Perception has to run before the loop below, which asks each bond whether it is in a ring.
    RingPerception rings(record.molecule);
    rings.SetApplyPerception(true);
    rings.Perceive();
    for (Bond* bond : record.aromaticBonds) {
        // Files also use type 4 for delocalised bonds outside rings, such as both C-O bonds of a
        // carboxylate; these become partial double bonds. A bond whose type is no longer aromatic
        // after perception is left alone.
        if (bond->GetType() == Bond::Aromatic && !bond->IsInRing())
            bond->SetType(Bond::PartialDouble);
    }
}

// The atom line stores a code, not a charge: the charge is 4 minus the code, so 1 is +3, 3 is +1
// and 5 is -1. Code 4 marks a doublet radical and, like codes out of range, leaves the atom
// unchanged.
void ImportMOL::InterpretChargeAndSet(Atom* atom, int code)
{
    static constexpr int kCharges[8] = {0, 3, 2, 1, 0, -1, -2, -3};
    if (atom == nullptr || code < 1 || code > 7 || code == 4)
        return;
    atom->SetFormalCharge(kCharges[code], 1);
}

} // namespace Halcyne
