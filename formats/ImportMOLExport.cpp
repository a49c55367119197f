// ImportMOL: the writer. A record is formatted into a string first, so a refused record adds
// nothing to the file, not even its separator. Atoms are numbered 1, 2, 3, ... in tree order
// through their scratch words, which the bond block and the stereo parities read.
#include "formats/ImportMOL.h"

#include "core/Rational.h"
#include "datamodel/measure/GeometryMonitor.h"
#include "datamodel/measure/QueryAtom.h"
#include "datamodel/measure/QueryBond.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace Halcyne {

namespace {
namespace mdl_writing {

constexpr const char* kMolTooManyAtoms = "Molecule has too many atoms for an MDL MOL file.";
constexpr const char* kMolTooManyBonds = "Molecule has too many bonds for an MDL MOL file.";
constexpr const char* kMolWritten2D = "2D Conformation";
constexpr const char* kMolHeader2D = "  ZAViewer          2D                             0\n";
constexpr const char* kMolHeader3D = "  ZAViewer          3D                             0\n";
// Title lines hold at most this much of a label; data values are written in pieces this long.
constexpr std::size_t kMaxTitle = 126;
constexpr std::size_t kDataPiece = 200;
// The mapping field holds three digits.
constexpr int kMaxMappingNumber = 999;
// The old atom-list line has room for this many entries.
constexpr int kMaxListEntries = 5;
// A feature's number must fit the three-character member fields.
constexpr intptr_t kMaxFeatureNumber = 999;

// "%<width>d".
void AppendInt(std::string& out, long long value, std::size_t width)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const auto n = static_cast<std::size_t>(result.ptr - digits);
    if (n < width)
        out.append(width - n, ' ');
    out.append(digits, n);
}

// "%10.4f" of a coordinate. A float times 10^4 is exact in double, so rounding the product to
// the nearest integer (ties to even) rounds as printf does; beyond 10^14 printf itself writes.
void AppendCoordinate(std::string& out, double value)
{
    if (!(std::fabs(value) < 1e14)) {
        out += FormatText("%10.4f", value);
        return;
    }
    const auto units = static_cast<uint64_t>(std::fabs(std::nearbyint(value * 10000.0)));
    char reversed[32];
    std::size_t n = 0;
    uint64_t rest = units;
    for (int k = 0; k < 4; ++k, rest /= 10)
        reversed[n++] = static_cast<char>('0' + rest % 10);
    reversed[n++] = '.';
    do {
        reversed[n++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (std::signbit(value))
        reversed[n++] = '-';
    if (n < 10)
        out.append(10 - n, ' ');
    while (n > 0)
        out += reversed[--n];
}

intptr_t OutputNumber(const Object* o)
{
    return reinterpret_cast<intptr_t>(o->GetTempData());
}

// Text for one line: every line end becomes a blank, so the text cannot split its record.
std::string OneLine(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

// The value's lines: its own line ends become backslash-n first; then it splits at each
// backslash-n that has text of its line before it.
std::vector<std::string> DataValueLines(const std::string& value)
{
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
            continue;
        if (value[i] == '\n' || value[i] == '\r')
            text += "\\n";
        else
            text += value[i];
    }
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n' && !lines.back().empty()) {
            lines.emplace_back();
            ++i;
            continue;
        }
        lines.back() += text[i];
    }
    return lines;
}

// The first 2-D conformation child of the object labelled as the reader labels it.
Conformation* Written2DConformation(const Object& object)
{
    for (int i = 0; i < object.GetNumChildren(); ++i) {
        Object* child = object.GetChild(i);
        if (child != nullptr && child->IsA(Conformation::classType) && child->GetLabel() == kMolWritten2D)
            return static_cast<Conformation*>(child);
    }
    return nullptr;
}

struct RecordObjects {
    std::vector<Atom*> atoms;
    std::vector<Bond*> bonds;
    std::vector<QueryAtom*> queryAtoms;
};

RecordObjects CollectRecord(const Object& object)
{
    RecordObjects found;
    WalkBelow(object, [&found](Object* o) {
        if (o->IsA(Atom::classType))
            found.atoms.push_back(static_cast<Atom*>(o));
        else if (o->IsA(Bond::classType))
            found.bonds.push_back(static_cast<Bond*>(o));
        else if (o->IsA(QueryAtom::classType))
            found.queryAtoms.push_back(static_cast<QueryAtom*>(o));
        return WalkStep::Descend;
    });
    return found;
}

// The query atom an atom carries as a child, or null.
const QueryAtom* AtomQuery(const Atom& atom)
{
    for (int i = 0; i < atom.GetNumChildren(); ++i) {
        const Object* child = atom.GetChild(i);
        if (child != nullptr && child->IsA(QueryAtom::classType))
            return static_cast<const QueryAtom*>(child);
    }
    return nullptr;
}

// The query bond a bond carries as a child, or null.
const QueryBond* BondQuery(const Bond& bond)
{
    for (int i = 0; i < bond.GetNumChildren(); ++i) {
        const Object* child = bond.GetChild(i);
        if (child != nullptr && child->IsA(QueryBond::classType))
            return static_cast<const QueryBond*>(child);
    }
    return nullptr;
}

bool HasAtomBelow(const Object& object)
{
    return WalkBelow(object, [](Object* o) { return o->IsA(Atom::classType) ? WalkStep::Stop : WalkStep::Descend; }) !=
           nullptr;
}

} // namespace mdl_writing
} // namespace

bool ImportMOL::Export(CArchive& ar, Object* root)
{
    using namespace mdl_writing;
    if (root == nullptr)
        return true;
    std::vector<Object*> records;
    // Queries come first; molecules inside a query are written with it.
    const unsigned queryType = Base::FindClassType("Query");
    if (queryType != 0) {
        WalkBelow(*root, [&](Object* o) {
            if (o->IsA(queryType))
                records.push_back(o);
            return WalkStep::Descend;
        });
    }
    std::vector<Object*> molecules;
    WalkBelow(*root, [&](Object* o) {
        if (queryType != 0 && o->IsA(queryType))
            return WalkStep::Prune;
        if (o->IsA(Atom::classType))
            return WalkStep::Prune;
        if (o->IsA(Molecule::classType) && HasAtomBelow(*o))
            records.push_back(o);
        return WalkStep::Descend;
    });

    bool result = true;
    int written = 0;
    bool lastHadProperties = false;
    const int count = static_cast<int>(records.size());
    for (Object* record : records) {
        CMemFile buffer;
        {
            CArchive recordArchive(&buffer, CArchive::store);
            if (!ExportMol(recordArchive, record, count)) {
                result = false;
                continue;
            }
            recordArchive.Close();
        }
        if (written > 0)
            ar.Write("$$$$\n", 5);
        const auto& bytes = buffer.Data();
        ar.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
        ++written;
        ObjectPropertyArray properties;
        lastHadProperties = record->IsA(Molecule::classType) && record->GetUserProperties(properties) > 0;
    }
    if (written > 1 || lastHadProperties)
        ar.Write("$$$$", 4);
    return result;
}

bool ImportMOL::ExportMol(CArchive& ar, Object* object, int)
{
    using namespace mdl_writing;
    if (object == nullptr)
        return false;
    const RecordObjects record = CollectRecord(*object);
    if (record.atoms.size() > static_cast<std::size_t>(kMaxAtoms)) {
        SetErrorMessage(kMolTooManyAtoms);
        return false;
    }
    if (record.bonds.size() > static_cast<std::size_t>(kMaxBonds)) {
        SetErrorMessage(kMolTooManyBonds);
        return false;
    }
    object->SetTempData(nullptr, false);
    WalkBelow(*object, [](Object* o) {
        o->SetTempData(nullptr, false);
        return WalkStep::Descend;
    });

    std::string out;
    std::string title = object->GetLabel();
    if (title.empty()) {
        const Object* parent = object->GetParent();
        title = FormatText("Molecule-%d", parent != nullptr ? parent->FindChildIndex(object) + 1 : 1);
    }
    title = OneLine(std::move(title));
    if (title.size() > kMaxTitle)
        title.resize(kMaxTitle);
    out += title;
    out += '\n';

    // The atoms hold the drawing's positions while they are written; their own come back after.
    const bool drawn =
        m_write2D && object->IsA(Molecule::classType) && static_cast<const Molecule*>(object)->Has2D();
    Conformation* drawing = drawn ? Written2DConformation(*object) : nullptr;
    std::vector<Point3d> positions;
    if (drawing != nullptr) {
        positions.reserve(record.atoms.size());
        for (const Atom* atom : record.atoms)
            positions.push_back(atom->GetXYZ());
        drawing->ApplyConformationToReference();
    }
    out += drawing != nullptr ? kMolHeader2D : kMolHeader3D;
    out += '\n';
    out += FormatText("%3d%3d%3d%3d%3d%3d%3d%3d%3d%3d999 V2000\n", static_cast<int>(record.atoms.size()),
                      static_cast<int>(record.bonds.size()), static_cast<int>(record.queryAtoms.size()), 0, 0, 0, 0,
                      0, 0, 0);

    for (std::size_t i = 0; i < record.atoms.size(); ++i)
        record.atoms[i]->SetTempData(reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)), false);
    for (Atom* atom : record.atoms) {
        // "%10.4f%10.4f%10.4f %-3s 0%3d%3d  0  0  0  0  0  0%3d\n"
        const Point3d p = atom->GetXYZ();
        AppendCoordinate(out, p.GetX());
        AppendCoordinate(out, p.GetY());
        AppendCoordinate(out, p.GetZ());
        out += ' ';
        const std::string symbol = AtomQuery(*atom) != nullptr ? "L" : atom->GetElementSymbol();
        out += symbol;
        if (symbol.size() < 3)
            out.append(3 - symbol.size(), ' ');
        out += " 0";
        AppendInt(out, InterpretChargeAndGet(atom), 3);
        AppendInt(out, GetStereoParity(atom), 3);
        out += "  0  0  0  0  0  0";
        const int id = atom->GetID();
        AppendInt(out, id >= 0 && id <= kMaxMappingNumber ? id : 0, 3);
        out += '\n';
    }
    for (const Bond* bond : record.bonds) {
        // "%3d%3d  %d  %d  0  0\n"
        const int stereo = bond->GetType() == Bond::Single && drawn ? GetWedgeValue(bond->GetWedge()) : 0;
        AppendInt(out, OutputNumber(bond->GetAtom1()), 3);
        AppendInt(out, OutputNumber(bond->GetAtom2()), 3);
        out += "  ";
        AppendInt(out, GetMDLBondOrder(bond), 0);
        out += "  ";
        AppendInt(out, stereo, 0);
        out += "  0  0\n";
    }
    AppendAtomLists(out, record.queryAtoms);
    AppendFeatureBlock(out, *object, static_cast<intptr_t>(record.atoms.size()));
    out += "M  END\n";

    ObjectPropertyArray properties;
    object->GetUserProperties(properties);
    for (const ObjectProperty& property : properties) {
        // The stored text itself: a data item may share its name with a built-in property
        // ("ID"), which the property protocol would answer instead.
        const char* stored = nullptr;
        const std::string value =
            object->GetProperty(property.GetName(), stored) && stored != nullptr ? stored : property.GetStringValue();
        if (value.empty())
            continue;
        out += "> <" + OneLine(property.GetName()) + ">\n";
        for (const std::string& line : DataValueLines(value)) {
            for (std::size_t at = 0; at < line.size(); at += kDataPiece) {
                out.append(line, at, kDataPiece);
                out += '\n';
            }
        }
        out += '\n';
    }

    if (drawing != nullptr) {
        for (std::size_t i = 0; i < record.atoms.size(); ++i)
            record.atoms[i]->SetXYZ(positions[i]);
    }
    ar.Write(out.data(), static_cast<unsigned>(out.size()));
    return true;
}

int ImportMOL::GetNumValidQueryBonds(Object* object) const
{
    int count = 0;
    WalkBelow(*object, [&](Object* o) {
        if (o->IsA(Bond::classType) && GetMDLBondOrder(static_cast<Bond*>(o)) > 4)
            ++count;
        return WalkStep::Descend;
    });
    return count;
}

int ImportMOL::GetAtomListArray(const QueryAtom* query, std::vector<std::string>& entries) const
{
    using namespace mdl_writing;
    std::string word;
    int count = 0;
    const auto flush = [&] {
        if (!word.empty() && count < kMaxListEntries) {
            entries.push_back(word);
            ++count;
        }
        word.clear();
    };
    for (const char c : query->GetList()) {
        if (c == ' ' || c == ',')
            flush();
        else
            word += c;
    }
    flush();
    return count;
}

void ImportMOL::AppendAtomLists(std::string& out, const std::vector<QueryAtom*>& queries) const
{
    using namespace mdl_writing;
    // The old block first, by atomic number; then the same lists as "M  ALS" lines by symbol.
    const ElementFactory* factory = ElementFactory::GetElementFactory();
    std::vector<std::string> entries;
    for (const bool newForm : {false, true}) {
        for (const QueryAtom* query : queries) {
            entries.clear();
            const int count = GetAtomListArray(query, entries);
            const int atom = static_cast<int>(query->GetParent() != nullptr ? OutputNumber(query->GetParent()) : 0);
            const char* flag = query->GetOp() == QueryOp::Exclude ? "T" : "F";
            if (!newForm) {
                out += FormatText("%3d %1s    %1d", atom, flag, count);
                for (const std::string& symbol : entries) {
                    const Element* element = factory != nullptr ? factory->FindElement(symbol) : nullptr;
                    out += FormatText(" %3d", element != nullptr ? element->GetAtomicNumber() : 0);
                }
            } else {
                out += FormatText("M  ALS %3d%3d %1s ", atom, count, flag);
                for (const std::string& symbol : entries)
                    out += FormatText("%-4s", symbol.c_str());
            }
            out += '\n';
        }
    }
}

void ImportMOL::AppendFeatureBlock(std::string& out, Object& object, intptr_t atoms) const
{
    using namespace mdl_writing;
    // Tree order; each feature written takes the next number after the atoms, so that later
    // features can name it, and one whose members are not all numbered at its turn is left out.
    std::string block;
    int written = 0;
    intptr_t next = atoms;
    WalkBelow(object, [&](Object* o) {
        if (!o->IsA(GeometryMonitor::classType) || o->IsA(QueryBond::classType) || OutputNumber(o) != 0)
            return WalkStep::Descend;
        auto* feature = static_cast<GeometryMonitor*>(o);
        const int type = GetMDLFeature(feature);
        if (type == 0 || next >= kMaxFeatureNumber || !CanWriteFeature(feature))
            return WalkStep::Descend;
        const std::string label = OneLine(feature->GetLabel());
        block += FormatText("M  $3D%3d%3d ", type, GetMDLColor(feature->GetColor()));
        block += label;
        block += '\n';
        WriteFeature(block, feature, type);
        feature->SetTempData(reinterpret_cast<void*>(++next), false);
        ++written;
        return WalkStep::Descend;
    });
    // The count is of the features written, so that a reader takes exactly their heads.
    if (written > 0) {
        out += FormatText("M  $3D%3d\n", written);
        out += block;
    }
}

int ImportMOL::InterpretChargeAndGet(const Atom* atom) const
{
    const Rational charge = atom->GetFormalCharge();
    const int whole = charge.GetDenominator() != 0 ? charge.GetNumerator() / charge.GetDenominator() : 0;
    switch (whole) {
    case 3:
        return 1;
    case 2:
        return 2;
    case 1:
        return 3;
    case -1:
        return 5;
    case -2:
        return 6;
    case -3:
        return 7;
    default:
        return 0;
    }
}

int ImportMOL::GetMDLBondOrder(const Bond* bond) const
{
    using namespace mdl_writing;
    if (const QueryBond* query = BondQuery(*bond)) {
        std::string list = query->GetList();
        std::transform(list.begin(), list.end(), list.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const auto has = [&list](const char* word) { return list.find(word) != std::string::npos; };
        if (has("single") && has("double"))
            return 5;
        if (has("single") && has("aromatic"))
            return 6;
        if (has("double") && has("aromatic"))
            return 7;
        return has("any") ? 8 : 1;
    }
    switch (bond->GetType()) {
    case Bond::PartialDouble:
    case Bond::Aromatic:
        return 4;
    case Bond::Double:
        return 2;
    case Bond::Triple:
        return 3;
    default:
        return 1;
    }
}

int ImportMOL::GetWedgeValue(int wedge) const
{
    switch (wedge) {
    case Bond::Wedged:
        return 1;
    case Bond::Hashed:
        return 6;
    case Bond::Either:
        return 4;
    default:
        return 0;
    }
}

int ImportMOL::GetStereoParity(Atom* atom) const
{
    using namespace mdl_writing;
    int32_t mark = 0;
    if (atom->GetProperty("ChiralityPlus", mark) && mark == Atom::ChiralityMarkQuery)
        return 3;
    if (atom->GetNumAttached() != 4 || atom->GetChirality(true) == Atom::NotStereoCenter)
        return 0;
    std::array<const Bondable*, 4> neighbours{};
    for (int i = 0; i < 4; ++i)
        neighbours[static_cast<std::size_t>(i)] = atom->GetAttached(i);
    std::stable_sort(neighbours.begin(), neighbours.end(),
                     [](const Bondable* a, const Bondable* b) { return OutputNumber(a) > OutputNumber(b); });
    const Point3d centre = atom->GetXYZ();
    const Point3d u1 = neighbours[0]->GetXYZ() - centre;
    const Point3d u2 = neighbours[1]->GetXYZ() - centre;
    const Point3d u3 = neighbours[2]->GetXYZ() - centre;
    // With the second neighbour on the first one's line there is no turn to measure.
    const Point3d side = u1.Cross(u2);
    if (side.GetX() == 0 && side.GetY() == 0 && side.GetZ() == 0)
        return 1;
    return u1.Dot(u2.Cross(u3)) >= 0 ? 2 : 1;
}

} // namespace Halcyne
