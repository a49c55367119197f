// ImportSketch: reading sketch records from a copy of their bytes. A record is a tag byte, a
// 16-bit length that counts itself and the payload, and the payload. Groups (tags 19 and 20)
// hold the objects that bond and feature records refer to by index; abbreviation groups are
// joined to the surrounding structure once everything is read. Atom lists and bond codes above 4
// make query atoms and bonds, whose first need moves the molecule of the moment under a new
// query; features lacking the members their kind needs are left out.
#include "formats/ImportSketch.h"

#include "core/Point3d.h"
#include "core/Rational.h"
#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/DihedralMonitor.h"
#include "datamodel/measure/LocationFeature.h"
#include "datamodel/measure/NormalMonitor.h"
#include "datamodel/measure/PlaneMonitor.h"
#include "datamodel/measure/PointOffsetFeature.h"
#include "datamodel/measure/QueryAtom.h"
#include "datamodel/measure/QueryBond.h"
#include "datamodel/measure/QueryFeature.h"
#include "datamodel/measure/RangeFeatures.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/SubUnit.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace Halcyne {

namespace {

constexpr const char* kNoRecord = "Invalid sketch file: it holds no record.";

namespace sketch {

enum Tag : uint8_t {
    kHeaderTag = 1,
    kObjectTag = 3,
    kGroupOpenTag = 19,
    kGroupCloseTag = 20,
    kPositionTag = 22,
    kElementTag = 23,
    kAtomListTag = 24,
    kLabelTag = 25,
    kChargeTag = 27,
    kBondAtomsTag = 39,
    kBondCodeTag = 40,
    kBondStereoTag = 41,
    kMemberCountTag = 67,
    kMembersTag = 68,
    kLowTag = 70,
    kHighTag = 71,
    kOffsetTag = 73,
    kRadiusTag = 75,
    kConfigTag = 122,
};

enum ObjectType : uint8_t {
    kFragment = 12,
    kBondObject = 32,
    kAtomObject = 33,
    kPointFeature = 48,
    kPointFeatureFlagged = 49,
    kPointFeatureLast = 50,
    kPlane = 52,
    kCentroid = 54,
    kNormal = 55,
    kDistanceFeature = 56,
    kAngleFeature = 59,
    kDihedral = 62,
    kExclusionFeature = 63,
};

enum class ByteOrder { Undecided, Stored, Swapped };

// The element code of an abbreviation placeholder.
constexpr int kPlaceholderCode = 272;
constexpr int kChargeBias = 16;
constexpr double kCoordinateScale = 0.01;

struct BondRecord {
    int32_t first = 0;
    int32_t second = 0;
    int32_t code = 1;
    int32_t stereo = 0;
};

// One open group: the objects its records made (empty slots included) and its bonds.
struct Group {
    std::vector<Object*> objects;
    std::vector<BondRecord> bonds;
};

// Values a feature's records give; 0 where they give none.
struct FeatureValues {
    OrdCollection members;
    double low = 0;
    double high = 0;
    double offset = 0;
    double radius = 0;
};

bool IsFeature(int type)
{
    return (type >= kPointFeature && type <= kPointFeatureLast) || type == kPlane || type == kCentroid ||
           type == kNormal || type == kDistanceFeature || type == kAngleFeature || type == kDihedral ||
           type == kExclusionFeature;
}

Bond::BondType BondTypeOf(int code)
{
    switch (code) {
    case 0:
        return Bond::Ionic;
    case 2:
        return Bond::Double;
    case 3:
        return Bond::Triple;
    case 4:
        return Bond::Aromatic;
    default:
        return Bond::Single; // 1, and the query codes 5 and up
    }
}

// The list text of a query bond code (5 and up).
const char* QueryListOf(int code)
{
    switch (code) {
    case 5:
        return "Single double";
    case 6:
        return "Single Aromatic";
    case 7:
        return "double Aromatic";
    default:
        return "Single double Aromatic";
    }
}

// Null for atomic numbers that name no element.
const Element* KnownElement(int atomicNumber)
{
    const Element* e = ElementFactory::GetElementFactory()->FindElementByAtomicNumber(atomicNumber);
    return e != nullptr && e->GetType() != ElementUnknown ? e : nullptr;
}

// A damaged value (infinite or not a number) reads as a value the records did not give.
double FiniteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0;
}

Atom* OtherEnd(const Bond* bond, const Atom* atom)
{
    Bondable* a = nullptr;
    Bondable* b = nullptr;
    bond->GetAtoms(a, b);
    return dynamic_cast<Atom*>(a == atom ? b : a);
}

class Reader {
public:
    // Records are read from the archive one at a time, so memory stays one payload (at most
    // 64 KiB) whatever the input's size, and a tag of 0 ends the reading at once.
    Reader(CArchive& ar, Object* target) : m_ar(ar), m_target(target) {}

    // False when the data holds no record at all.
    bool Run();

private:
    bool ReadTag();
    void ProcessTag();
    void ReadFeature();
    void ReadConfig();
    // The length in host order; the first header or configuration record decides the order.
    uint16_t CheckSize(uint8_t tag, uint16_t raw);
    uint8_t GetByte();
    uint16_t GetWord();
    float GetFloat();
    void OpenGroup() { m_groups.emplace_back(); }
    void CloseGroup();
    void MakeFeature(int type, const FeatureValues& values);
    void CreateQuery();
    void ReadAtomList();
    void DoPostProcess();
    Group* Newest() { return m_groups.empty() ? nullptr : &m_groups.back(); }
    BondRecord* NewestBond()
    {
        Group* g = Newest();
        return g == nullptr || g->bonds.empty() ? nullptr : &g->bonds.back();
    }

    CArchive& m_ar;
    std::size_t m_records = 0;
    Object* m_target;
    Molecule* m_molecule = nullptr;
    Query* m_query = nullptr;
    SubUnit* m_abbreviation = nullptr;
    Atom3d* m_atom = nullptr;
    std::vector<Group> m_groups;
    std::vector<Atom*> m_placeholders;
    std::vector<Atom*> m_groupEnds;
    uint8_t m_tag = 0;
    uint8_t m_objectType = 0;
    bool m_pushBack = false;
    std::vector<uint8_t> m_payload;
    std::size_t m_read = 0;
    ByteOrder m_order = ByteOrder::Undecided;
};

uint16_t Swap(uint16_t v)
{
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}

uint16_t Reader::CheckSize(uint8_t tag, uint16_t raw)
{
    if (m_order == ByteOrder::Undecided && (tag == kHeaderTag || tag == kConfigTag)) {
        if (raw == 3)
            m_order = ByteOrder::Stored;
        else if (Swap(raw) == 3)
            m_order = ByteOrder::Swapped;
    }
    return m_order == ByteOrder::Swapped ? Swap(raw) : raw;
}

bool Reader::ReadTag()
{
    if (m_pushBack) {
        m_pushBack = false;
        m_read = 0;
        return true;
    }
    m_payload.clear();
    m_read = 0;
    uint8_t tag = 0;
    if (m_ar.Read(&tag, 1) != 1 || tag == 0)
        return false;
    m_tag = tag;
    uint8_t bytes[2];
    if (m_ar.Read(bytes, 2) != 2)
        return false;
    const uint16_t raw = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    const uint16_t length = CheckSize(m_tag, raw);
    // A length must at least count itself.
    if (length < 2)
        return false;
    m_payload.resize(length - 2u);
    if (m_ar.Read(m_payload.data(), static_cast<unsigned>(m_payload.size())) != m_payload.size()) {
        m_payload.clear();
        return false;
    }
    ++m_records;
    return true;
}

uint8_t Reader::GetByte()
{
    return m_read < m_payload.size() ? m_payload[m_read++] : 0;
}

uint16_t Reader::GetWord()
{
    if (m_payload.size() - std::min(m_read, m_payload.size()) < 2)
        return 0;
    const uint16_t v = static_cast<uint16_t>(m_payload[m_read] | m_payload[m_read + 1] << 8);
    m_read += 2;
    return m_order == ByteOrder::Swapped ? Swap(v) : v;
}

float Reader::GetFloat()
{
    if (m_payload.size() - std::min(m_read, m_payload.size()) < 4)
        return 0;
    uint8_t bytes[4];
    std::memcpy(bytes, m_payload.data() + m_read, 4);
    m_read += 4;
    if (m_order == ByteOrder::Swapped) {
        std::swap(bytes[0], bytes[3]);
        std::swap(bytes[1], bytes[2]);
    }
    float v = 0;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

bool Reader::Run()
{
    OpenGroup();
    while (ReadTag())
        ProcessTag();
    DoPostProcess();
    return m_records > 0;
}

void Reader::ProcessTag()
{
    const std::size_t length = m_payload.size();
    switch (m_tag) {
    case kObjectTag: {
        // An object after the outermost group has closed has no group to stand in.
        if (length != 1 || m_groups.empty())
            return;
        Group& group = m_groups.back();
        group.objects.push_back(nullptr);
        m_objectType = GetByte();
        if (m_objectType == kFragment) {
            if (m_molecule == nullptr)
                m_molecule = new Molecule(m_target);
        } else if (m_objectType == kBondObject) {
            group.bonds.emplace_back();
        } else if (m_objectType == kAtomObject) {
            if (m_molecule == nullptr)
                m_molecule = new Molecule(m_target);
            Object* parent = m_abbreviation != nullptr ? static_cast<Object*>(m_abbreviation) : m_molecule;
            m_atom = new Atom3d(parent, ElementCarbon);
            group.objects.back() = m_atom;
        } else if (IsFeature(m_objectType)) {
            ReadFeature();
        }
        return;
    }
    case kGroupOpenTag:
        if (length == 0)
            OpenGroup();
        return;
    case kGroupCloseTag:
        if (length == 0 && !m_groups.empty())
            CloseGroup();
        return;
    case kPositionTag: {
        if (length != 8 || m_atom == nullptr)
            return;
        const double x = kCoordinateScale * GetFloat();
        const double y = -kCoordinateScale * GetFloat();
        const Point3d p(x, y, 0);
        if (std::isfinite(p.GetX()) && std::isfinite(p.GetY()))
            m_atom->SetXYZ(p);
        return;
    }
    case kElementTag: {
        if (m_atom == nullptr)
            return;
        const int code = GetWord();
        if (code == kPlaceholderCode) {
            if (m_molecule == nullptr)
                return;
            m_abbreviation = new SubUnit(m_molecule);
            m_placeholders.push_back(m_atom);
        } else if (const Element* e = ElementFactory::GetElementFactory()->FindElementByAtomicNumber(code)) {
            m_atom->SetElement(e->GetType());
        }
        if (const Element* e = m_atom->GetElement())
            m_atom->SetColor(e->GetColor());
        return;
    }
    case kAtomListTag:
        if (m_atom != nullptr)
            ReadAtomList();
        return;
    case kLabelTag: {
        if (length < 1)
            return;
        const char* text = reinterpret_cast<const char*>(m_payload.data()) + 1;
        const std::string label(text, strnlen(text, length - 1));
        if (m_abbreviation != nullptr)
            m_abbreviation->SetLabel(label);
        else if (m_atom != nullptr)
            m_atom->SetLabel(label);
        return;
    }
    case kChargeTag:
        if (length == 1 && m_atom != nullptr)
            m_atom->SetFormalCharge(Rational(GetByte() - kChargeBias, 1));
        return;
    case kBondAtomsTag:
        if (BondRecord* bond = NewestBond(); bond != nullptr && length == 4) {
            bond->first = GetWord();
            bond->second = GetWord();
        }
        return;
    case kBondCodeTag:
    case kBondStereoTag:
        if (BondRecord* bond = NewestBond(); bond != nullptr && length == 1)
            (m_tag == kBondCodeTag ? bond->code : bond->stereo) = GetByte();
        return;
    case kConfigTag:
        ReadConfig();
        return;
    default:
        return;
    }
}

void Reader::CloseGroup()
{
    Group& group = m_groups.back();
    const auto slot = [&group](int32_t index) -> Atom* {
        return index >= 0 && static_cast<std::size_t>(index) < group.objects.size()
                   ? dynamic_cast<Atom*>(group.objects[static_cast<std::size_t>(index)])
                   : nullptr;
    };
    for (const BondRecord& record : group.bonds) {
        Atom* a = slot(record.first);
        Atom* b = slot(record.second);
        if (a == nullptr || b == nullptr || a == b)
            continue;
        Bond* bond = a->MakeBond(b, BondTypeOf(record.code));
        if (record.stereo == 1)
            bond->SetWedge(Bond::Wedged);
        else if (record.stereo == 6)
            bond->SetWedge(Bond::Hashed);
        if (record.code > 4) {
            CreateQuery();
            auto* query = new QueryBond(bond); // a child of the bond
            query->SetList(QueryListOf(record.code));
        }
    }
    if (m_abbreviation != nullptr && m_atom != nullptr) {
        m_groupEnds.push_back(m_atom);
        m_atom = nullptr;
    }
    m_groups.pop_back();
    if (m_abbreviation != nullptr)
        m_abbreviation = nullptr;
    else
        m_molecule = nullptr;
}

void Reader::ReadFeature()
{
    const int type = m_objectType;
    FeatureValues values;
    int count = 0;
    bool ended = true;
    while ((ended = ReadTag())) {
        if (m_tag == kObjectTag || m_tag == kGroupCloseTag)
            break;
        switch (m_tag) {
        case kMemberCountTag:
            count = static_cast<int16_t>(GetWord());
            break;
        case kMembersTag: {
            Group* group = Newest();
            // A count beyond the record's indices reads only those there are.
            const int there = static_cast<int>(m_payload.size() / 2);
            for (int i = 0; i < std::min(count, there) && group != nullptr; ++i) {
                const int index = GetWord();
                if (static_cast<std::size_t>(index) < group->objects.size() && group->objects[static_cast<std::size_t>(index)] != nullptr)
                    values.members.Add(group->objects[static_cast<std::size_t>(index)]);
            }
            break;
        }
        case kLowTag:
            values.low = FiniteOrZero(GetFloat());
            break;
        case kHighTag:
            values.high = FiniteOrZero(GetFloat());
            break;
        case kOffsetTag:
            values.offset = FiniteOrZero(GetFloat());
            break;
        case kRadiusTag:
            values.radius = FiniteOrZero(GetFloat());
            break;
        default:
            break;
        }
    }
    // The record that ended the feature is acted on next; at the end of the data there is none.
    m_pushBack = ended;
    MakeFeature(type, values);
}

void Reader::MakeFeature(int type, const FeatureValues& values)
{
    if (m_molecule == nullptr)
        return;
    const OrdCollection& members = values.members;
    const int n = members.GetSize();
    const auto low = static_cast<float>(values.low);
    const auto high = static_cast<float>(values.high);
    Object* made = nullptr;
    switch (type) {
    case kPointFeature:
    case kPointFeatureFlagged:
    case kPointFeatureLast:
        if (PointOffsetFeature::CanCreate(members))
            made = new PointOffsetFeature(m_molecule, members, static_cast<float>(values.offset),
                                          type == kPointFeatureFlagged);
        break;
    case kDistanceFeature:
        if (DistanceMonitor::CanCreate(members))
            made = new DistanceFeature(m_molecule, members, low, high);
        break;
    case kAngleFeature:
        if (AngleMonitor::CanCreate(members))
            made = new AngleFeature(m_molecule, members, low, high);
        break;
    case kExclusionFeature:
        if (n >= 1 && dynamic_cast<Geometric*>(members.GetAt(0)) != nullptr)
            made = new ExclusionFeature(m_molecule, members, static_cast<float>(values.radius));
        break;
    case kPlane:
        if (PlaneMonitor::CanCreate(values.members))
            made = new PlaneMonitor(m_molecule, values.members);
        break;
    case kCentroid:
        if (n >= 1)
            made = new CentroidMonitor(m_molecule, values.members);
        break;
    case kNormal:
        if (n >= 2)
            made = new NormalMonitor(m_molecule, values.members);
        break;
    case kDihedral:
        if (n >= 4)
            made = new DihedralMonitor(m_molecule, values.members);
        break;
    default:
        break;
    }
    if (made != nullptr && !m_groups.empty() && !m_groups.back().objects.empty())
        m_groups.back().objects.back() = made;
}

void Reader::CreateQuery()
{
    if (m_query != nullptr)
        return;
    m_query = new Query(m_target);
    if (m_molecule != nullptr)
        m_molecule->SetParent(m_query);
}

// An "Or" query atom of the listed elements, each symbol and a blank; the first known element
// becomes the atom's own. A count beyond the record's numbers reads only those there are.
void Reader::ReadAtomList()
{
    CreateQuery();
    auto* query = new QueryAtom(m_atom, QueryOp::Or); // a child of the atom
    const int n = GetByte();
    const int there = static_cast<int>((m_payload.size() - m_read) / 2);
    std::string list;
    for (int i = 0; i < std::min(n, there); ++i) {
        const Element* e = KnownElement(GetWord());
        if (e == nullptr)
            continue;
        if (list.empty()) {
            m_atom->SetElement(e->GetType());
            m_atom->SetColor(e->GetColor());
        }
        list += e->GetSymbol() + " ";
    }
    query->SetList(list);
}

void Reader::ReadConfig()
{
    while (ReadTag()) {
        if (m_tag == kGroupCloseTag)
            return;
    }
}

// Joins every abbreviation to its surroundings: the placeholder P (bonded to B) and the group's
// last atom E (bonded to A) give way to a bond from B to A with P's bond's type, order and
// wedge. Pairs with an atom gone, without neighbours or with A equal to B are left.
void Reader::DoPostProcess()
{
    if (m_placeholders.empty() || m_placeholders.size() != m_groupEnds.size())
        return;
    std::unordered_set<const Atom*> gone;
    for (std::size_t i = 0; i < m_placeholders.size(); ++i) {
        Atom* p = m_placeholders[i];
        Atom* e = m_groupEnds[i];
        if (gone.count(p) != 0 || gone.count(e) != 0 || p->GetNumBonds() == 0 || e->GetNumBonds() == 0)
            continue;
        const Bond* link = p->GetBond(0);
        Atom* a = OtherEnd(e->GetBond(0), e);
        Atom* b = OtherEnd(link, p);
        if (a == nullptr || b == nullptr || a == b)
            continue;
        const Bond::BondType type = link->GetType();
        const double order = link->GetOrder();
        const Bond::WedgeType wedge = link->GetWedge();
        Bond* joined = b->MakeBond(a, type);
        joined->SetOrder(order);
        joined->SetWedge(wedge);
        gone.insert(p);
        gone.insert(e);
        RemoveNode(p);
        if (e != p)
            RemoveNode(e);
    }
}

} // namespace sketch
} // namespace

std::unique_ptr<Importer> ImportSketch::Copy() const
{
    return std::make_unique<ImportSketch>(*this);
}

bool ImportSketch::Test(CArchive& ar)
{
    uint8_t tag = 0;
    if (ar.Read(&tag, 1) != 1 || (tag != sketch::kHeaderTag && tag != sketch::kConfigTag))
        return false;
    uint8_t length[2];
    if (ar.Read(length, 2) != 2)
        return false;
    const bool three = (length[0] == 3 && length[1] == 0) || (length[0] == 0 && length[1] == 3);
    if (!three)
        return false;
    if (tag == sketch::kConfigTag)
        return true;
    uint8_t version = 0;
    return ar.Read(&version, 1) == 1 && (version == 3 || version == 4);
}

bool ImportSketch::Import(CArchive& ar, Object* parent)
{
    if (parent == nullptr)
        return true;
    sketch::Reader reader(ar, parent);
    if (!reader.Run()) {
        // Zeros or an empty file: nothing that could be a drawing.
        SetErrorMessage(kNoRecord);
        return false;
    }
    PostProcess(parent);
    return true;
}

} // namespace Halcyne
