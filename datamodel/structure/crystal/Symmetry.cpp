// A cell's space group: loading settings from the built-in tables, the operator list, texts.
#include "datamodel/structure/crystal/Symmetry.h"

#include "core/Matrix4x4.h"
#include "datamodel/object/ObjectStore.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/crystal/Cell.h"
#include "datamodel/structure/crystal/SpaceGroupBuilder.h"
#include "datamodel/structure/crystal/SymmetryOp.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <algorithm>

namespace Halcyne {

namespace {

// What the text form of LoadSpaceGroup asks for.
struct SymmetryTextRequest {
    // Nothing means the group text held no word, so there is nothing to look up. The number is
    // read only for ByNumber and the symbol only for BySymbol, while qualifier and choice go with
    // both.
    enum Kind { Nothing, ByNumber, BySymbol } kind = Nothing;
    int number = 0;
    std::string symbol;
    std::string qualifier;
    int choice = 0;
};

// Shared by the text form of LoadSpaceGroup and by IsKnownSpaceGroup, so that both judge the same
// request; a change here affects both. The texts "14" and "C-Unique Choice: 2" give ByNumber with
// number 14, qualifier "C-Unique" and choice 2.
SymmetryTextRequest ParseSymmetryRequest(const std::string& groupText, const std::string& settingText)
{
    SymmetryTextRequest request;
    std::size_t pos = 0;
    std::string word;
    if (!SpaceGroupBuilder::ScanWord(groupText, pos, word)) return request;
    // ScanWord has moved pos past the first word, so it goes back to the start for the number to
    // be read from the same text.
    pos = 0;
    // An over-long first word names no group, whatever it starts with.
    if (word.size() <= Symmetry::kMaxGroupWord && SpaceGroupBuilder::ScanInteger(groupText, pos, request.number)) {
        request.kind = SymmetryTextRequest::ByNumber;
    } else {
        // Only the first word is kept, in the case it was typed. The name form of LoadSpaceGroup
        // differs on both points: it hands over the whole text in capitals.
        request.kind = SymmetryTextRequest::BySymbol;
        request.symbol = word;
    }

    // "C-Unique Choice: 2": the qualifier is the text up to its first blank; otherwise the
    // whole text is the qualifier and any choice will do.
    std::string first, second;
    int choice = 0;
    pos = 0;
    if (settingText.size() <= Symmetry::kMaxSettingText && SpaceGroupBuilder::ScanWord(settingText, pos, first) &&
        SpaceGroupBuilder::ScanWord(settingText, pos, second) &&
        SpaceGroupBuilder::ScanInteger(settingText, pos, choice)) {
        request.qualifier = settingText.substr(0, settingText.find(' '));
        request.choice = choice;
    } else {
        // A bare "B-Unique" ends here with choice 0, because there is no second word or number to
        // scan. A setting text over the length limit also ends here, passed on whole.
        request.qualifier = settingText;
        request.choice = 0;
    }
    return request;
}

}  // namespace

HALCYNE_IMPLEMENT_CLASS(Symmetry, Base)

Symmetry::Symmetry() = default;

// Assignment fills the operator list but this constructor leaves it empty, so a full duplicate
// needs an assignment or a call of CopyOperatorData afterwards. The changed flag and the cell
// pointer are copied along.
Symmetry::Symmetry(const Symmetry& other) : Base(other)
{
    CopyStaticData(other);
}

Symmetry& Symmetry::operator=(const Symmetry& other)
{
    // The guard matters: CopyOperatorData clears this list before it reads the other one, so
    // assigning an object to itself would lose its operators.
    if (this != &other) {
        CopyStaticData(other);
        CopyOperatorData(other);
    }
    return *this;
}

// Defined here because the header only declares SymmetryOp, and the unique_ptr elements of m_ops
// need the complete type to delete it.
Symmetry::~Symmetry() = default;

int Symmetry::GetTableNumber() const { return m_tableNumber; }
void Symmetry::SetName(const std::string& name) { SetSymmetryName(Name, name); }
std::string Symmetry::GetName() const { return m_names[Name]; }
void Symmetry::SetLongName(const std::string& name) { SetSymmetryName(LongName, name); }
std::string Symmetry::GetLongName() const { return m_names[LongName]; }
void Symmetry::SetAltName(const std::string& name) { SetSymmetryName(AltName, name); }
std::string Symmetry::GetAltName() const { return m_names[AltName]; }

// The caller must supply room for three strings, as the array size in the parameter is not
// enforced by the language.
void Symmetry::GetAllSymmetryNames(std::string names[3]) const
{
    for (int k = 0; k < 3; ++k) names[k] = m_names[k];
}

void Symmetry::SetLatticeType(LatticeType type) { m_latticeType = type; }
Symmetry::LatticeType Symmetry::GetLatticeType() const { return m_latticeType; }
void Symmetry::SetCenterType(SymCenterType type) { m_centerType = type; }
Symmetry::SymCenterType Symmetry::GetCenterType() const { return m_centerType; }

const std::vector<std::string>& Symmetry::QualifierWords()
{
    // The order must match the values of SymQualifier. QualifierString uses the value as an index
    // and EncodeQualifiers turns the position back into a value, so "C-Unique" has to stay at
    // index 4.
    static const std::vector<std::string> kWords = {"Origin-1", "Origin-2",  "A-Unique",    "B-Unique",
                                                   "C-Unique", "Hexagonal", "Rhombohedral"};
    return kWords;
}

std::string Symmetry::QualifierString(bool withChoice) const
{
    const std::vector<std::string>& words = QualifierWords();
    // Only a caller's SetQualifier can put a value outside the list here: it has no word.
    const std::string word =
        m_qualifier >= 0 && static_cast<std::size_t>(m_qualifier) < words.size() ? words[m_qualifier] : std::string();
    // The long form must keep the choice as the third blank-separated part, after the word and
    // "Choice:", since ParseSymmetryRequest and EncodeQualifiers both skip two words before they
    // scan the number.
    return withChoice ? FormatText("%s Choice: %d", word.c_str(), m_choice) : word;
}

int Symmetry::GetNumSymmetryOps() const
{
    return static_cast<int>(m_ops.size());
}

bool Symmetry::LoadSpaceGroup(const std::string& groupText, const std::string& settingText)
{
    const SymmetryTextRequest request = ParseSymmetryRequest(groupText, settingText);
    // The number goes on as it was typed, without the clamping to 1..230 that the number form
    // does. A caller that must not end up with P1 asks IsKnownSpaceGroup before this call.
    switch (request.kind) {
    case SymmetryTextRequest::ByNumber:
        return LoadTableEntry(SymTableEntry(request.number, request.qualifier, request.choice));
    case SymmetryTextRequest::BySymbol:
        return LoadTableEntry(SymTableEntry(request.symbol, request.qualifier, request.choice));
    case SymmetryTextRequest::Nothing:
        break;
    }
    return false;
}

bool Symmetry::LoadSpaceGroup(const std::string& name, const std::string& qualifier, int choice)
{
    std::size_t pos = 0;
    std::string word;
    // An empty or blank name stands for P1, so unlike the text form this one still loads a group
    // when it is given nothing.
    const std::string symbol = SpaceGroupBuilder::ScanWord(name, pos, word) ? name : std::string("P1");

    // A name that begins with a number loads that group's first matching setting, any choice.
    pos = 0;
    // The choice argument is dropped on the number path and counts only for symbols. The number
    // form clamps, so the name "300" loads group 1. A name longer than kMaxName is not scanned for
    // a number and goes on as a symbol.
    int number = 0;
    if (symbol.size() <= kMaxName && SpaceGroupBuilder::ScanInteger(symbol, pos, number))
        return LoadSpaceGroup(number, qualifier, 0);

    // Capitals match the spelling of the listed symbols, so "p21/c" is looked up as "P21/C". The
    // conversion touches only a to z and does not depend on the locale.
    std::string upper = symbol;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return LoadTableEntry(SymTableEntry(upper, qualifier, choice));
}

bool Symmetry::LoadSpaceGroup(int number, const std::string& qualifier, int choice)
{
    if (number < 1 || number > 230) number = 1;
    return LoadTableEntry(SymTableEntry(number, qualifier, choice));
}

bool Symmetry::IsKnownSpaceGroup(const std::string& groupText, const std::string& settingText)
{
    const SymmetryTextRequest request = ParseSymmetryRequest(groupText, settingText);
    // Stays false for a request of kind Nothing. The finders report through this flag whether the
    // setting itself was found, which a loaded P1 could not tell. No Symmetry object is touched.
    bool found = false;
    if (request.kind == SymmetryTextRequest::ByNumber)
        SpaceGroupBuilder::FindSettingByNumber(request.number, request.qualifier, request.choice, &found);
    else if (request.kind == SymmetryTextRequest::BySymbol)
        SpaceGroupBuilder::FindSettingByName(request.symbol, request.qualifier, request.choice, &found);
    return found;
}

// A null pointer is dropped because OperatorText and CopyOperatorData dereference the elements
// without a check. The changed flag stays as it is, unlike in RemoveSymmetryOp and
// ReplaceSymmetryOp, so filling the list from a table does not count as an edit.
void Symmetry::AddSymmetryOp(std::unique_ptr<SymmetryOp> op)
{
    if (op) m_ops.push_back(std::move(op));
}

// Later operators move down by one: after operator 1 is removed, the former operator 2 answers to
// index 1. Whoever keeps operator indexes has to adjust them.
void Symmetry::RemoveSymmetryOp(int i)
{
    if (i < 0 || i >= GetNumSymmetryOps()) return;
    m_ops.erase(m_ops.begin() + i);
    m_changed = 1;
}

// The existing object is assigned to, not exchanged, so its index and pointers obtained from
// GetSymmetryOp remain valid.
void Symmetry::ReplaceSymmetryOp(int i, const SymmetryOp& op)
{
    if (i < 0 || i >= GetNumSymmetryOps()) return;
    *m_ops[i] = op;
    m_changed = 1;
}

// The list keeps ownership. The pointer is dead once the operator is removed, the list is cleared
// or another group is loaded.
SymmetryOp* Symmetry::GetSymmetryOp(int i) const
{
    return i >= 0 && i < GetNumSymmetryOps() ? m_ops[i].get() : nullptr;
}

std::string Symmetry::InfoText(bool /*unused*/) const
{
    return FormatText("Table Name: %s %s", m_names[Name].c_str(), "\r\n") +
           FormatText("Shoenflies: %s %s", m_names[AltName].c_str(), "\r\n") +
           FormatText("Number of Positions %d %s", GetNumSymmetryOps(), "\r\n");
}

// Numbering in the text starts at 1 while GetSymmetryOp counts from 0. Operator 0 named "x,y,z"
// appears as "1   x,y,z", the number padded to three places.
std::string Symmetry::OperatorText() const
{
    std::string text;
    for (int i = 0; i < GetNumSymmetryOps(); ++i)
        text += FormatText("%-3d %s %s", i + 1, m_ops[i]->GetDescription(true).c_str(), "\r\n");
    return text;
}

// Leaves the changed flag, names and table number alone, so the loading code can call it without
// marking an edit.
void Symmetry::ClearSymmetryOps()
{
    m_ops.clear();
}

// The cell is copied as a plain pointer, so both objects then refer to the same cell and neither
// owns it. The operators and m_loadingOps, which matters only while an array is being read, are
// left out.
void Symmetry::CopyStaticData(const Symmetry& other)
{
    m_tableNumber = other.m_tableNumber;
    for (int k = 0; k < 3; ++k) m_names[k] = other.m_names[k];
    m_latticeType = other.m_latticeType;
    m_centerType = other.m_centerType;
    m_changed = other.m_changed;
    m_cell = other.m_cell;
    m_qualifier = other.m_qualifier;
    m_choice = other.m_choice;
}

// Each operator is cloned, so the two lists own separate objects, and the order is kept so that
// operator indexes mean the same in both. The other object must not be this one, because the list
// is cleared first.
void Symmetry::CopyOperatorData(const Symmetry& other)
{
    ClearSymmetryOps();
    for (const auto& op : other.m_ops) AddSymmetryOp(std::make_unique<SymmetryOp>(*op));
}

void Symmetry::EncodeQualifiers(const std::string& text)
{
    std::size_t pos = 0;
    std::string first, second;
    int choice = 1;
    if (SpaceGroupBuilder::ScanWord(text, pos, first) && SpaceGroupBuilder::ScanWord(text, pos, second))
        SpaceGroupBuilder::ScanInteger(text, pos, choice);
    const std::vector<std::string>& words = QualifierWords();
    // The comparison is exact, case included: "C-Unique" is found at position 4 and becomes
    // CUnique, while "c-unique" is not found and becomes Origin1.
    const auto it = std::find(words.begin(), words.end(), first);
    m_qualifier = it == words.end() ? Origin1 : static_cast<SymQualifier>(it - words.begin());
    // A choice of 1 or less does not reset the member: with m_choice at 2, the text "B-Unique
    // Choice: 1" leaves it at 2. LoadTableEntry therefore sets the choice itself afterwards.
    if (choice > 1) m_choice = choice;
}

void Symmetry::SetSymmetryName(SymNameType type, const std::string& name)
{
    if (type >= Name && type <= AltName) m_names[type] = name;
}

const std::string& Symmetry::GetSymmetryName(SymNameType type) const
{
    // Static, so that the reference returned for an invalid type outlives the call.
    static const std::string kNone;
    return type >= Name && type <= AltName ? m_names[type] : kNone;
}

void Symmetry::GetSymmetryName(SymNameType type, std::string& name) const
{
    name = GetSymmetryName(type);
}

bool Symmetry::LoadTableEntry(const SymTableEntry& entry)
{
    // The check comes before the first assignment, so a refused entry leaves the loaded group
    // whole, names and operators included.
    if (entry.m_number == 0 || entry.GetOperatorCount() == 0) return false;
    m_tableNumber = entry.m_number;
    m_names[Name] = entry.m_shortSymbol;
    m_names[LongName] = entry.m_fullSymbol;
    m_names[AltName] = entry.m_schoenflies;
    EncodeQualifiers(entry.m_qualifier);
    // Has to follow EncodeQualifiers, which may have taken a choice from the text or kept the old
    // one; the entry's own value decides.
    m_choice = entry.m_choice;
    LoadOperators(entry);
    return true;
}

// The list is emptied first, or the new operators would be appended to those of the previous
// group. The changed flag keeps its value.
void Symmetry::LoadOperators(const SymTableEntry& entry)
{
    if (!m_ops.empty()) ClearSymmetryOps();
    for (const BuiltOperator& built : entry.m_operators) {
        // The builder's matrices are column-vector; operators keep the row-vector layout. The
        // translation comes from the exact column, not from the single-precision matrix.
        double transposed[16];
        // Element [r][c] goes to index c * 4 + r, so the translation column becomes the fourth
        // row: the y part, r = 1 and c = 3, lands at index 13. The corner element at index 15
        // still comes from the matrix.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                transposed[c * 4 + r] = r < 3 && c == 3 ? built.translation[r] : double{built.matrix[r][c]};
        auto op = std::make_unique<SymmetryOp>();
        op->SetMatrix(Matrix4x4(transposed));
        op->SetName(built.text);
        AddSymmetryOp(std::move(op));
    }
}

int Symmetry::GetSymmetryIndex(std::vector<std::string>& lines, SymType type)
{
    return type == SpaceGroups ? SpaceGroupBuilder::ListSpaceGroups(lines) : SpaceGroupBuilder::ListPlaneGroups(lines);
}

int Symmetry::GetSymmetryQualifiers(const std::string& groupText, std::vector<std::string>& lines)
{
    return SpaceGroupBuilder::ListSettings(groupText, lines);
}

namespace {

// Relies on the qualifier values running from 0 to 6 without a gap. Both loading paths use it, so
// a stored 7 or -1 leaves the current qualifier in place.
bool IsSymmetryQualifier(int32_t value)
{
    return value >= Symmetry::Origin1 && value <= Symmetry::Rhombohedral;
}

} // namespace

// A qualifier without a word would break the setting text: the current one stays. Names past
// the third have no place; operators are taken only into the places the array size made.
const PropertyList<Symmetry> Symmetry::kProperties{NameMatch::IgnoreCase, {
    prop::Value("Symmetry Cell", [](const Symmetry& s) { return s.m_cell; },
          [](Symmetry& s, Base* object) {
              // A null object or one of another class leaves the current cell pointer as it was.
              if (Cell* cell = dynamic_cast<Cell*>(object))
                  s.m_cell = cell;
          }),
    prop::Field<&Symmetry::m_tableNumber>("Symmetry Table Number"),
    prop::Field<&Symmetry::m_qualifier, int32_t, IsSymmetryQualifier>("Symmetry Qualifier"),
    prop::Field<&Symmetry::m_choice>("Symmetry Choice"),
    prop::Field<&Symmetry::m_latticeType>("Symmetry Lattice Method"),
    prop::Field<&Symmetry::m_centerType>("Symmetry Center Method"),
    prop::Value("Symmetry Symmetry Changed", [](const Symmetry& s) { return s.m_changed != 0; },
          [](Symmetry& s, bool changed) { s.m_changed = changed ? 1 : 0; }),
    prop::Array("Symmetry Array", [](const Symmetry& s) -> const auto& { return s.m_names; },
          [](const std::string& name) { return PropertyStorageString(name); },
          [](Symmetry& s, PropertyArchive& archive) {
              const int at = archive.GetArrayIndex();
              if (at >= 0 && at < 3)
                  archive.GetValue(s.m_names[at]);
          }),
    prop::Array("Symmetry Ops", [](const Symmetry& s) -> const auto& { return s.m_ops; },
          [](const std::unique_ptr<SymmetryOp>& op) { return PropertyStorageObject(op.get()); },
          [](Symmetry& s, PropertyArchive& archive) {
              const int at = archive.GetArrayIndex();
              // Elements count only after the array size has been handled, because that step makes
              // the places and sets m_loadingOps.
              if (!s.m_loadingOps || at < 0 || at >= s.GetNumSymmetryOps())
                  return;
              Base* object = archive.GetObjectValue();
              // The class test makes the static_cast valid. Only an empty place is filled, so a
              // repeated index keeps its first operator, and ownership is claimed just for an
              // object that is accepted.
              if (object != nullptr && object->IsA(SymmetryOp::classType) && s.m_ops[at] == nullptr)
                  s.m_ops[at] = archive.ClaimLoaded(static_cast<SymmetryOp*>(object));
          },
          [](Symmetry& s, PropertyArchive& archive) {
              // A size of 3 makes three null places for the element handler to fill. Until
              // EndObject the list may hold nulls, which the other methods do not expect. A
              // negative size counts as 0.
              s.ClearSymmetryOps();
              s.m_ops.resize(archive.GetArraySize() > 0 ? static_cast<std::size_t>(archive.GetArraySize()) : 0);
              s.m_loadingOps = true;
          }),
}};

// Loading runs in phases: BeginObject empties the list, the property handlers size and fill it,
// and EndObject removes what stayed null. With size 4 and place 2 missing, three operators remain
// and the one stored at place 3 gets index 2.
void Symmetry::GetSetObjectProperties(PropertyArchive& archive)
{
    const PropertyArchive::MethodType method = archive.GetMethodType();
    kProperties.Visit(*this, archive, [&] { Base::GetSetObjectProperties(archive); });
    if (!archive.IsLoading())
        return;
    if (method == PropertyArchive::BeginObject) {
        // The stored list replaces whatever the object held.
        ClearSymmetryOps();
    } else if (method == PropertyArchive::EndObject) {
        // Places whose element was missing or of another class leave no gap.
        m_ops.erase(std::remove(m_ops.begin(), m_ops.end(), nullptr), m_ops.end());
        m_loadingOps = false;
    }
}

// The reading order must mirror the writing order exactly, as the values carry no names.
// Everything is read into locals first, so this class's members are untouched if reading is cut
// short by an exception.
void Symmetry::Serialize(CArchive& ar)
{
    Base::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(m_cell);
        // The casts fix each of these fields at 32 bits. Without one, m_changed would go out as a
        // single byte and shift all that follows.
        ar << m_tableNumber << static_cast<int32_t>(m_qualifier) << m_choice << static_cast<int32_t>(m_latticeType)
           << static_cast<int32_t>(m_centerType) << static_cast<int32_t>(m_changed != 0 ? 1 : 0);
        for (const std::string& name : m_names)
            ar << name;
        ar.WriteCount(static_cast<uint32_t>(m_ops.size()));
        for (const auto& op : m_ops)
            ar.WriteObject(op.get());
        return;
    }
    // The cell is a reference back to the owner, which sets itself through SetSymmetry.
    ar.ReadObject(&Cell::classCell);
    int32_t table = 0, qualifier = 0, choice = 0, lattice = 0, center = 0, changed = 0;
    ar >> table >> qualifier >> choice >> lattice >> center >> changed;
    std::string names[3];
    for (std::string& name : names)
        ar >> name;
    // The count is checked against the remaining bytes before the loop, so a damaged count cannot
    // drive it. Widening to 64 bits keeps the product from wrapping: 0x80000000 * 2 would be 0 in
    // 32 bits.
    const uint32_t count = ar.ReadCount();
    // Every object reference takes at least two bytes.
    ar.RequireBytes(uint64_t{count} * 2);
    std::vector<std::unique_ptr<SymmetryOp>> ops;
    for (uint32_t i = 0; i < count; ++i) {
        CObject* object = ar.ReadObject(&SymmetryOp::classSymmetryOp);
        std::unique_ptr<CObject> owned = ar.ClaimObject(object);
        // An object of another class fails the cast and is deleted by owned at the end of the
        // pass, so fewer operators than count may result. An accepted one is released first, or it
        // would have two owners.
        if (auto* op = dynamic_cast<SymmetryOp*>(owned.get())) {
            (void)owned.release();
            ops.emplace_back(op);
        }
    }
    m_tableNumber = table;
    if (IsSymmetryQualifier(qualifier))
        m_qualifier = static_cast<SymQualifier>(qualifier);
    m_choice = choice;
    m_latticeType = static_cast<LatticeType>(lattice);
    m_centerType = static_cast<SymCenterType>(center);
    m_changed = changed != 0 ? 1 : 0;
    for (int k = 0; k < 3; ++k) m_names[k] = names[k];
    // The move deletes the operators held before, so pointers to them end here.
    m_ops = std::move(ops);
}

}  // namespace Halcyne
