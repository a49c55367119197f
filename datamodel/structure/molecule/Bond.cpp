// Bond: construction and destruction with both ends' lists, type and order, length, labels,
// properties, persistence and copies.
#include "datamodel/structure/molecule/Bond.h"

#include "core/Prefetch.h"
#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OidSlots.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/BondListMemo.h"
#include "datamodel/structure/molecule/Bondable.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <array>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

namespace Halcyne {

namespace {

// How the hybridization walk treats a type: 0 passes over it, 1 counts it as double, 2 ends the
// walk (triple, partial double, aromatic).
int WalkKind(Bond::BondType type)
{
    switch (type) {
    case Bond::Triple:
    case Bond::PartialDouble:
    case Bond::Aromatic: return 2;
    case Bond::Double: return 1;
    default: return 0;
    }
}

struct BondTypeRow {
    Bond::BondType type;
    const char* name;     // the text form
    const char* accepted; // the text SetType accepts
    double order;         // negative: the order stays
};

const BondTypeRow kBondTypeRows[] = {
    {Bond::Ionic, "Ionic", "Ionic", 0.0},
    {Bond::Single, "Single", "Single", 1.0},
    {Bond::PartialDouble, "Partial double", "Partial double", 1.5},
    {Bond::Aromatic, "Aromatic", "Aromatic", 1.5},
    {Bond::Double, "Double", "Double", 2.0},
    {Bond::PartialTriple, "Partial Triple", "Partial Triple", 2.5},
    {Bond::Triple, "Triple", "Triple", 3.0},
    {Bond::Quadruple, "Quadruple", "Quadruple", 4.0},
    {Bond::Pi, "Pi", "Pi", -1.0},
    {Bond::Dative, "Dative", "Dative", 1.0},
    {Bond::DativeDouble, "Dative", "Dative double", 2.0},
    {Bond::DativeTriple, "Dative", "Dative triple", 3.0},
    {Bond::DativeQuadruple, "Dative", "Dative quadruple", 4.0},
};

// Identifiers gathered while records are read. There are one or two for almost every entry,
// so they sit in the entry itself; only a long list takes memory of its own.
class LoadIds {
public:
    LoadIds() = default;
    LoadIds(LoadIds&& other) noexcept { *this = std::move(other); }
    LoadIds& operator=(LoadIds&& other) noexcept
    {
        m_count = std::exchange(other.m_count, 0);
        m_inPlace = other.m_inPlace;
        m_spilled = std::move(other.m_spilled);
        other.m_spilled.clear();
        return *this;
    }
    void push_back(uint32_t id)
    {
        if (m_count < kInPlace) {
            m_inPlace[m_count++] = id;
            return;
        }
        if (m_count == kInPlace)
            m_spilled.assign(m_inPlace.begin(), m_inPlace.end());
        m_spilled.push_back(id);
        ++m_count;
    }
    const uint32_t* begin() const { return m_count <= kInPlace ? m_inPlace.data() : m_spilled.data(); }
    const uint32_t* end() const { return begin() + m_count; }

private:
    static constexpr std::size_t kInPlace = 4;
    std::size_t m_count = 0;
    std::array<uint32_t, kInPlace> m_inPlace{};
    std::vector<uint32_t> m_spilled; // all of them, once there are more than fit in place
};

// While bonds are read from a stream, their ends and the objects that list them are known by
// identifier only: a damaged stream may name anything, and identifiers of destroyed objects
// resolve to nothing.
struct BondLoadLinks {
    uint32_t end1 = 0;
    uint32_t end2 = 0;
    LoadIds claimers;
};

// Values by identifier for the records being read: a slot per identifier (identifiers come in
// sequence, so a load touches few pages of slots) pointing into a pool whose entries keep their
// addresses and are reused. When the last entry goes after many, the slots' pages go too.
template <typename V>
class LoadTable {
public:
    V* Find(uint32_t oid)
    {
        const uint32_t at = m_slots.Find(oid);
        return at != 0 ? &m_pool[at - 1] : nullptr;
    }
    // The identifier's entry, made empty when there is none.
    V& operator[](uint32_t oid)
    {
        uint32_t& at = m_slots.Slot(oid);
        if (at == 0) {
            if (!m_free.empty()) {
                at = m_free.back();
                m_free.pop_back();
            } else {
                m_pool.emplace_back();
                at = static_cast<uint32_t>(m_pool.size());
            }
            ++m_count;
            ++m_made;
        }
        return m_pool[at - 1];
    }
    void Erase(uint32_t oid)
    {
        const uint32_t at = m_slots.Find(oid);
        if (at == 0)
            return;
        m_slots.Reset(oid);
        m_pool[at - 1] = V();
        m_free.push_back(at);
        if (--m_count == 0) {
            m_pool.clear();
            m_free.clear();
            if (m_made > kKeptSlots) {
                m_slots.Clear();
                m_made = 0;
            }
        }
    }

private:
    static constexpr std::size_t kKeptSlots = 4096;
    OidSlots<uint32_t> m_slots; // place in the pool plus one, 0 for none
    std::deque<V> m_pool;
    std::vector<uint32_t> m_free;
    std::size_t m_count = 0;
    std::size_t m_made = 0; // entries made since the slots were last emptied
};

// The tables are never destroyed: bonds made before them (the class's prototype) are
// destroyed after static objects, and look themselves up on the way.
LoadTable<BondLoadLinks>& PendingBondLinks()
{
    static LoadTable<BondLoadLinks>* const links = new LoadTable<BondLoadLinks>;
    return *links;
}

// Bondable objects whose records are being read, and the bonds each of them has to list when
// its record ends.
LoadTable<LoadIds>& LoadingHolders()
{
    static LoadTable<LoadIds>* const holders = new LoadTable<LoadIds>;
    return *holders;
}

Bondable* ResolveBondable(uint32_t oid)
{
    Base* object = oid ? Base::GetObject(oid) : nullptr;
    return object && object->IsA(Bondable::classType) ? static_cast<Bondable*>(object) : nullptr;
}

Object* CommonParentOf(const Bondable* a, const Bondable* b)
{
    return a && b ? a->FindCommonAncestor(b) : nullptr;
}

constexpr unsigned short kBondSelectionEvent = TreeNode::SelectionChanged;

} // namespace

HALCYNE_IMPLEMENT_CLASS(Bond, Geometric)

static_assert(sizeof(Bond) <= 112, "a bond in a 112-byte block");

Bond::Bond()
    : m_linked(false)
{
}

Bond::Bond(Object* parent)
    : EventMaskLevel(parent), m_linked(false)
{
}

Bond::Bond(Bondable* atom1, Bondable* atom2, BondType type)
    : Bond(CommonParentOf(atom1, atom2), atom1, atom2, type)
{
}

Bond::Bond(Object* parent, Bondable* atom1, Bondable* atom2, BondType type)
    : EventMaskLevel(parent), m_atom1(atom1), m_atom2(atom2)
{
    SetDisplayStyle(1);
    m_atom1->AddBond(this);
    m_atom2->AddBond(this);
    RegisterEnds();
    SetType(type);
}

Bond::Bond(const Bond& other)
    : EventMaskLevel(other), m_inRing(other.m_inRing), m_linked(other.m_linked), m_type(other.m_type),
      m_wedge(other.m_wedge), m_order(other.m_order), m_atom1(other.m_atom1), m_atom2(other.m_atom2)
{
    LevelMask() = other.LevelMask();
}

Bond::~Bond()
{
    if (!m_linked) {
        auto& pending = PendingBondLinks();
        if (BondLoadLinks* links = pending.Find(GetOID())) {
            for (uint32_t oid : links->claimers)
                if (Bondable* holder = ResolveBondable(oid))
                    holder->DropBond(this);
            for (uint32_t oid : {links->end1, links->end2})
                if (Bondable* end = ResolveBondable(oid))
                    end->DropBond(this);
            pending.Erase(GetOID());
        }
        return;
    }
    // Ask for both ends at once: in a large teardown each is a wait on memory otherwise.
    for (const Bondable* end : {m_atom1, m_atom2})
        if (end != nullptr)
            PrefetchLines<4, PrefetchFor::Write>(end);
    if (m_atom1) {
        m_atom1->RemoveBond(this);
        m_atom1->UnregisterEvent(TreeNode::classType, kBondSelectionEvent, &Bond::EventUpdate, false, this, nullptr);
    }
    if (m_atom2) {
        m_atom2->RemoveBond(this);
        m_atom2->UnregisterEvent(TreeNode::classType, kBondSelectionEvent, &Bond::EventUpdate, false, this, nullptr);
    }
}

void Bond::ForgetUnbackedLinks()
{
    EventMaskLevel::ForgetUnbackedLinks();
    if (!m_linked)
        return;
    for (Bondable** end : {&m_atom1, &m_atom2}) {
        Bondable* atom = *end;
        if (atom == nullptr)
            continue;
        bool listed = false;
        for (int i = 0; i < atom->GetNumBonds() && !listed; ++i)
            listed = atom->GetBond(i) == this;
        if (listed)
            continue;
        atom->UnregisterEvent(TreeNode::classType, kBondSelectionEvent, &Bond::EventUpdate, false, this, nullptr);
        *end = nullptr;
    }
}

void Bond::RegisterEnds()
{
    RegisterOn(m_atom1);
    RegisterOn(m_atom2);
}

void Bond::RegisterOn(Bondable* end)
{
    end->RegisterEvent(TreeNode::classType, kBondSelectionEvent, &Bond::EventUpdate, false, this, nullptr);
}

void Bond::EventUpdate(Event& event)
{
    Bond* bond = static_cast<Bond*>(event.GetData());
    if (bond && bond->m_atom1 && bond->m_atom2 && bond->m_atom1->IsSelected() && bond->m_atom2->IsSelected())
        bond->Select(true);
}

void Bond::GetAtoms(Bondable*& atom1, Bondable*& atom2) const
{
    atom1 = m_atom1;
    atom2 = m_atom2;
}

Point3d Bond::GetMidPoint() const
{
    if (!m_atom1 || !m_atom2)
        return Point3d::origin;
    return MidPoint(m_atom1->GetXYZ(), m_atom2->GetXYZ());
}

double Bond::GetValenceContribution(const Bondable* atom) const
{
    if (m_type >= Dative && m_type <= DativeQuadruple)
        return atom == m_atom1 ? m_order + 1.0 : m_order - 1.0;
    return m_order;
}

const char* Bond::TypeName(BondType type)
{
    for (const BondTypeRow& row : kBondTypeRows)
        if (row.type == type)
            return row.name;
    return "Unknown";
}

bool Bond::TypeOrder(BondType type, double& order)
{
    for (const BondTypeRow& row : kBondTypeRows)
        if (row.type == type && row.order >= 0.0) {
            order = row.order;
            return true;
        }
    return false;
}

bool Bond::SetType(const std::string& text)
{
    for (const BondTypeRow& row : kBondTypeRows)
        if (EqualsNoCase(text, row.accepted)) {
            SetType(row.type);
            return true;
        }
    return false;
}

void Bond::SetType(BondType type)
{
    if (WalkKind(type) != WalkKind(m_type))
        BondListMemo::Changed();
    m_type = type;
    SetOrder(type);
    DoNotify(Object::classType, Object::UserPropertySet);
    DoNotify(Bond::classType, kTypeChangedEvent);
    for (Bondable* end : {m_atom1, m_atom2})
        if (end && end->IsA(Atom::classType)) {
            Atom* atom = static_cast<Atom*>(end);
            atom->SetHybridization(atom->PerceiveHybridization());
        }
}

std::string Bond::GetOrderName() const
{
    return TypeName(m_type);
}

void Bond::SetOrder(BondType type)
{
    double order = 0.0;
    if (TypeOrder(type, order))
        m_order = static_cast<float>(order);
}

void Bond::SetOrder(double order)
{
    m_order = static_cast<float>(order);
}

double Bond::GetLength() const
{
    if (!m_atom1 || !m_atom2)
        return 0.0;
    return Distance(m_atom1->GetXYZ(), m_atom2->GetXYZ());
}

void Bond::SetLength(double length)
{
    if (!m_atom1 || !m_atom2)
        return;
    const Point3d p1 = m_atom1->GetXYZ();
    const Point3d p2 = m_atom2->GetXYZ();

    SetCollection side1(47, 50), bonds1(47, 50), barrier1(47, 50);
    SetCollection side2(47, 50), bonds2(47, 50), barrier2(47, 50);
    barrier1.Add(m_atom2);
    barrier2.Add(m_atom1);
    m_atom1->GetFragment(&side1, &bonds1, &barrier1, nullptr, true);
    m_atom2->GetFragment(&side2, &bonds2, &barrier2, nullptr, true);

    if (side1 == side2) {
        // Both sides are joined by another path: only the first end moves.
        m_atom1->SetXYZ(p2 + ChangeLength(p1 - p2, length));
        return;
    }
    const Point3d shift = (p1 + ChangeLength(p2 - p1, length)) - p2;
    side2.Remove(m_atom1);
    for (Position pos = side2.GetStartPosition(); pos != 0;) {
        Object* member = side2.GetNext(pos);
        if (member == nullptr)
            break;
        if (member->IsA(Geometric::classType)) {
            auto* g = static_cast<Geometric*>(member);
            g->SetXYZ(g->GetXYZ() + shift);
        }
    }
}

bool Bond::FindBond(const Bondable* a, const Bondable* b) const
{
    return (m_atom1 == a && m_atom2 == b) || (m_atom1 == b && m_atom2 == a);
}

bool Bond::IsTerminal() const
{
    return (m_atom1 && m_atom1->IsTerminal()) || (m_atom2 && m_atom2->IsTerminal());
}

void Bond::UpdateClipped()
{
    if (m_atom1 && m_atom2)
        TreeNode::SetClipped(m_atom1->IsClipped() && m_atom2->IsClipped());
}

bool Bond::IsVisible() const
{
    return m_atom1 && m_atom2 && m_atom1->IsVisible() && m_atom2->IsVisible();
}

Point3d Bond::GetAnnotationXYZ() const
{
    if (!m_atom1 || !m_atom2)
        return GetMidPoint();
    const Point3d normal = (m_atom1->GetXYZ() - m_atom2->GetXYZ()).Normal();
    return GetMidPoint() + normal * (GetDisplaySize() + 0.1);
}

namespace {

// The nearest ancestor that is not an atom.
const Object* BondLabelOwner(const Bondable* end)
{
    for (const Object* node = end->GetParent(); node; node = node->GetParent())
        if (!node->IsA(Atom::classType))
            return node;
    return nullptr;
}

} // namespace

std::string Bond::GetLabel() const
{
    std::string label = Object::GetLabel();
    if (!label.empty() || !m_atom1 || !m_atom2)
        return label;
    const Object* owner1 = BondLabelOwner(m_atom1);
    const Object* owner2 = BondLabelOwner(m_atom2);
    if (owner1 && owner2 && owner1 != owner2)
        return owner1->GetLabel() + ":" + m_atom1->GetLabel() + " - " + owner2->GetLabel() + ":"
            + m_atom2->GetLabel();
    return m_atom1->GetLabel() + " - " + m_atom2->GetLabel();
}

// Properties as the user sees them.

namespace {

const ShownPropertyList<Bond> kBondShown{
    {"Order", [](const Bond& b) { return FormatText("%.2f", b.GetOrder()); }},
    {"Type", [](const Bond& b) { return b.GetOrderName(); },
     [](Bond& b, const std::string& value) { return b.SetType(value); }, 3,
     [](const Bond& b) {
         ObjectProperty type("Type", b.GetOrderName(), 3, ObjectProperty::Choice);
         type.SetAllValues({"Single", "Partial double", "Aromatic", "Double", "Triple"});
         return type;
     }},
    {"Length", [](const Bond& b) { return FormatText("%.3f", b.GetLength()); },
     [](Bond& b, const std::string& value) {
         double length = 0.0;
         // NaN fails both comparisons.
         if (ParseDouble(value, length) == 0 || !(length > 0.0 && length <= 100000.0))
             return false;
         b.SetLength(length);
         return true;
     },
     3},
};

// Shown as text only, never set, not listed.
constexpr const char* kStereochemistry = "Stereochemistry";

} // namespace

ObjectProperty Bond::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kBondShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

// The bond's list leaves out the position of Geometric.
int Bond::GetProperties(ObjectPropertyArray& properties) const
{
    Object::GetProperties(properties);
    return kBondShown.List(*this, properties);
}

std::string Bond::GetPropertyAsString(const std::string& name) const
{
    if (PropertyNameIs(name, kStereochemistry))
        return GetOrder() > 1.0 && GetOrder() < 2.5 ? "E/Z" : "";
    return kBondShown.Text(*this, name, [&] { return Geometric::GetPropertyAsString(name); });
}

bool Bond::SetPropertyFromString(const std::string& name, const std::string& value)
{
    if (PropertyNameIs(name, kStereochemistry))
        return false;
    return kBondShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

// Persistence in the document format.

namespace {

Bondable* AsBondable(Base* end)
{
    return end != nullptr && end->IsA(Bondable::classType) ? static_cast<Bondable*>(end) : nullptr;
}

} // namespace

// A bond in use keeps its ends.
const PropertyList<Bond> Bond::kProperties{NameMatch::IgnoreCase, {
    prop::Value("Atom1", [](const Bond& b) { return b.m_atom1; },
          [](Bond& b, Base* end) { if (!b.m_linked) b.SetLoadedEnd(1, AsBondable(end)); }),
    prop::Value("Atom2", [](const Bond& b) { return b.m_atom2; },
          [](Bond& b, Base* end) { if (!b.m_linked) b.SetLoadedEnd(2, AsBondable(end)); }),
    prop::Field<&Bond::m_type>("BondType"),
    prop::Field<&Bond::m_wedge>("WedgeType"),
    prop::Value("BondInRing", [](const Bond& b) { return static_cast<bool>(b.m_inRing); },
          [](Bond& b, bool inRing) { b.m_inRing = inRing; }),
}};

void Bond::GetSetObjectProperties(PropertyArchive& archive)
{
    if (archive.IsLoading())
        BondListMemo::Changed();
    kProperties.Visit(*this, archive, [&] { Geometric::GetSetObjectProperties(archive); });
    if (archive.GetMethodType() != PropertyArchive::EndObject)
        return;
    if (archive.IsLoading())
        LinkLoaded();
    else
        UpdateClipped();
}

void Bond::Serialize(CArchive& ar)
{
    Object::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t{0} << int32_t{0} << int32_t{0}; // lattice offset, not kept
        Object* ends[2] = {m_atom1, m_atom2};
        SerializeObjects(ar, ends, 2);
        ar << static_cast<int32_t>(m_type) << static_cast<int32_t>(m_wedge) << m_order << m_inRing;
        UpdateClipped();
        return;
    }
    int32_t ignored = 0;
    ar >> ignored >> ignored >> ignored;
    Object* ends[2] = {nullptr, nullptr};
    SerializeObjects(ar, ends, 2);
    int32_t type = 0, wedge = 0;
    float order = 1.0f;
    bool ring = false;
    ar >> type >> wedge >> order >> ring;
    if (ar.GetObjectSchema() < 2)
        ar >> ignored;
    BondListMemo::Changed();
    m_type = static_cast<BondType>(type);
    m_wedge = static_cast<WedgeType>(wedge);
    m_order = order;
    m_inRing = ring;
    if (!m_linked) {
        for (int i = 0; i < 2; ++i)
            SetLoadedEnd(i + 1, ends[i] != nullptr && ends[i]->IsA(Bondable::classType)
                                    ? static_cast<Bondable*>(ends[i]) : nullptr);
        LinkLoaded();
    }
    UpdateClipped();
}

// Copies: a bond goes along only when the copied subtree holds it and both its ends.

std::unique_ptr<Base> Bond::ShallowCopy() const
{
    const TreeNode* root = GetCopyRoot();
    if (root == nullptr || !m_linked || !m_atom1 || !m_atom2)
        return nullptr;
    if (!HasAncestor(root) || !m_atom1->HasAncestor(root) || !m_atom2->HasAncestor(root))
        return nullptr;
    return std::unique_ptr<Base>(new Bond(*this));
}

void Bond::DeepenShallowCopy()
{
    const auto* original = static_cast<const Bond*>(GetCopySource());
    Geometric::DeepenShallowCopy();
    const auto copyOf = [](Bondable* end) -> Bondable* {
        Base* copy = end != nullptr ? end->Copy() : nullptr;
        if (copy == nullptr)
            return nullptr;
        // A copy of the end's own class is bondable without climbing the class levels.
        const bool bondable = copy->GetClassType() == end->GetClassType() || copy->IsA(Bondable::classType);
        return bondable ? static_cast<Bondable*>(copy) : nullptr;
    };
    m_atom1 = copyOf(m_atom1);
    m_atom2 = copyOf(m_atom2);
    if (!m_atom1 || !m_atom2) {
        m_atom1 = m_atom2 = nullptr;
        return;
    }
    // Each end's copy lists the copy where its original listed the original.
    m_atom1->TakeCopiedBond(original, this);
    m_atom2->TakeCopiedBond(original, this);
    RegisterEnds();
}


void Bond::ClaimedBy(const Bondable* holder)
{
    PendingBondLinks()[GetOID()].claimers.push_back(holder->GetOID());
}

void Bond::SetLoadedEnd(int which, Bondable* end)
{
    (which == 1 ? m_atom1 : m_atom2) = end;
    BondLoadLinks& links = PendingBondLinks()[GetOID()];
    (which == 1 ? links.end1 : links.end2) = end ? end->GetOID() : 0;
}

void Bond::LinkLoaded()
{
    if (m_linked)
        return;
    BondLoadLinks links;
    auto& pending = PendingBondLinks();
    if (BondLoadLinks* found = pending.Find(GetOID())) {
        links = std::move(*found);
        pending.Erase(GetOID());
    }
    m_atom1 = ResolveBondable(links.end1);
    m_atom2 = ResolveBondable(links.end2);
    if (!m_atom1 || !m_atom2)
        m_atom1 = m_atom2 = nullptr; // a bond with a missing end joins nothing
    // With both ends found, their own claims stand without a second look-up.
    for (uint32_t oid : links.claimers) {
        if (m_atom1 && (oid == links.end1 || oid == links.end2))
            continue;
        if (Bondable* holder = ResolveBondable(oid); holder && holder != m_atom1 && holder != m_atom2)
            holder->DropBond(this);
    }
    if (!m_atom1) {
        for (uint32_t oid : {links.end1, links.end2})
            if (Bondable* end = ResolveBondable(oid))
                end->DropBond(this);
    }
    m_linked = true;
    if (m_atom1) {
        // An end whose record is still being read lists and hears the bond when its record
        // ends, all of its bonds at once (HolderLoadEnds).
        auto& loading = LoadingHolders();
        for (Bondable* end : {m_atom1, m_atom2}) {
            if (LoadIds* holder = loading.Find(end->GetOID())) {
                holder->push_back(GetOID());
            } else {
                end->KeepBondOnce(this);
                RegisterOn(end);
            }
        }
    }
    SetOrder(m_type);
    UpdateClipped();
}

void Bond::HolderLoadBegins(const Bondable* holder)
{
    (void)LoadingHolders()[holder->GetOID()];
}

void Bond::HolderLoadEnds(Bondable* holder)
{
    auto& loading = LoadingHolders();
    LoadIds* found = loading.Find(holder->GetOID());
    if (found == nullptr)
        return;
    const LoadIds bonds = std::move(*found);
    loading.Erase(holder->GetOID());
    // Every bond it lists registers on it, now or when the bond's own record ends.
    holder->ReserveRegistrations(holder->m_bonds.size());
    for (uint32_t oid : bonds) {
        Base* object = Base::GetObject(oid);
        if (object == nullptr || !object->IsA(Bond::classType))
            continue;
        Bond* bond = static_cast<Bond*>(object);
        if (bond->m_linked && (bond->m_atom1 == holder || bond->m_atom2 == holder)) {
            holder->KeepBondOnce(bond);
            bond->RegisterOn(holder);
        }
    }
}

} // namespace Halcyne
