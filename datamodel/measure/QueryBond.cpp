// QueryBond: the bond-type list, the midpoint and the three rings.
#include "datamodel/measure/QueryBond.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"
#include "platform/Archive.h"

#include <array>

namespace Halcyne {

// Keeps the allowed bond types as one text, which SetList checks word by word while the archives
// and two of the constructors store it unchecked. The constructors register the watched items with
// the monitor, and GetAtomItems turns these back into two atoms for the midpoint, the label
// position and the rings. When the items are not exactly two atoms, the position falls back to the
// monitor's own and no ring is drawn. The property calls go to a table with the one entry "List",
// with a base class call as the fallback.
HALCYNE_IMPLEMENT_QUERY_TERM(QueryBond, GeometryMonitor)

namespace {

constexpr double kBondRingGap = 0.15;
constexpr double kRingStep = 0.2;
constexpr int kBondRingSegments = 10;
constexpr double kBondLabelLift = 0.1;
// Compared without regard to case, so the spelling here does not decide what is stored: SetList
// keeps the caller's own spelling.
constexpr std::array<const char*, 5> kBondWords = {"Single", "double", "Aromatic", "Triple", "Any"};

bool IsBondWord(const std::string& token)
{
    for (const char* word : kBondWords) {
        if (EqualsNoCase(token, word))
            return true;
    }
    return false;
}

// Trims the ends only. A tab or line break between two words stays in the text, and SetList, which
// splits at ' ' and ',' alone, then refuses the joined token.
std::string TrimListText(const std::string& text)
{
    const char* blanks = " \t\n\r\v\f";
    const std::size_t from = text.find_first_not_of(blanks);
    if (from == std::string::npos)
        return {};
    // A non-blank character is known to exist here, so the second search cannot fail. For "  Any "
    // the first is at 2 and the last at 4, which gives length 3.
    return text.substr(from, text.find_last_not_of(blanks) - from + 1);
}

} // namespace

const PropertyList<QueryBond> QueryBond::kProperties{NameMatch::IgnoreCase, {
    // Read as stored, without the checks of SetList.
    prop::Field<&QueryBond::m_list>("QueryBond Bond Type"),
}};

QueryBond::QueryBond(Bond* bond) : GeometryMonitor(bond)
{
    SetDisplayStyle(1);
    if (bond == nullptr)
        return;
    // A missing end is skipped, which leaves fewer than two watched items; GetAtomItems then fails
    // and the rings are not drawn.
    for (Bondable* atom : {bond->GetAtom1(), bond->GetAtom2()}) {
        if (atom != nullptr)
            RegisterTreeEvent(atom, Geometric::classType, Geometric::Moved, false, nullptr);
    }
}

QueryBond::QueryBond(Bond* bond, Geometric* item0, Geometric* item1, const std::string& list)
    : GeometryMonitor(bond), m_list(list)
{
    SetDisplayStyle(1);
    for (Geometric* item : {item0, item1}) {
        if (item != nullptr)
            RegisterTreeEvent(item, Geometric::classType, Geometric::Moved, false, nullptr);
    }
}

// A null second bond passes two null items on, so nothing is watched, but the list and the label
// are still set.
QueryBond::QueryBond(Bond* parent, Bond* bond, const std::string& list)
    : QueryBond(parent, bond != nullptr ? bond->GetAtom1() : nullptr, bond != nullptr ? bond->GetAtom2() : nullptr, list)
{
    SetLabel("QueryBond");
}

bool QueryBond::CanCreate(const OrdCollection& selection)
{
    int bonds = 0;
    // The count stops at two, since a second bond already settles the answer.
    for (int i = 0; i < selection.GetSize() && bonds < 2; ++i) {
        const Object* o = selection.GetAt(i);
        if (o != nullptr && o->IsA(Bond::classType))
            ++bonds;
    }
    return bonds == 1;
}

bool QueryBond::SuggestedValue(const OrdCollection& selection, std::string& value)
{
    if (selection.GetSize() != 1)
        return false;
    // Both words pass the check in SetList, which would store them as "Single double " with the
    // closing blank.
    value = "Single double";
    return true;
}

std::unique_ptr<Base> QueryBond::ShallowCopy() const
{
    // Callers must be ready for a null result when the check refuses the copy.
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new QueryBond(*this));
}

void QueryBond::Serialize(CArchive& ar)
{
    // The base part comes first in both directions; changing this order would make existing
    // archives unreadable.
    GeometryMonitor::Serialize(ar);
    if (ar.IsStoring())
        ar << m_list;
    else
        ar >> m_list;
}

void QueryBond::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
}

bool QueryBond::SetList(const std::string& text)
{
    const std::string trimmed = TrimListText(text);
    if (trimmed.empty())
        return false;
    // The new list is built apart and assigned only after the last word has passed, so a bad word
    // late in the text cannot leave half a list behind. "single, Any" becomes "single Any ";
    // repeated words are kept.
    std::string list;
    std::string token;
    const auto take = [&]() {
        // An empty token counts as success, so a comma followed by a blank, or several separators
        // in a row, do no harm.
        if (token.empty())
            return true;
        if (!IsBondWord(token))
            return false;
        list += token + " ";
        token.clear();
        return true;
    };
    for (const char c : trimmed) {
        if (c == ' ' || c == ',') {
            if (!take())
                return false;
        } else {
            token += c;
        }
    }
    // The last word has no separator after it and must be taken here. The list can still be empty
    // when the text holds only commas, and that is refused too.
    if (!take() || list.empty())
        return false;
    m_list = list;
    return true;
}

// Geometry and drawing

bool QueryBond::GetAtomItems(const Atom*& a, const Atom*& b) const
{
    if (GetNumItemsMonitoring() != 2)
        return false;
    const Object* first = GetItem(0);
    const Object* second = GetItem(1);
    // The type tests must come before the casts below. The two output pointers are written only on
    // success, so callers start them at null and use them only after a true result.
    if (first == nullptr || second == nullptr || !first->IsA(Atom::classType) || !second->IsA(Atom::classType))
        return false;
    a = static_cast<const Atom*>(first);
    b = static_cast<const Atom*>(second);
    return true;
}

Point3d QueryBond::GetMidPoint() const
{
    const Atom* a = nullptr;
    const Atom* b = nullptr;
    // The base version is named explicitly because this class's GetXYZ calls GetMidPoint; calling
    // it here would recurse without end.
    if (!GetAtomItems(a, b))
        return GeometryMonitor::GetXYZ();
    return MidPoint(a->GetXYZ(), b->GetXYZ());
}

Point3d QueryBond::GetAnnotationXYZ() const
{
    const Point3d mid = GetMidPoint();
    double lift = kBondLabelLift;
    const Atom* a = nullptr;
    const Atom* b = nullptr;
    if (GetAtomItems(a, b)) {
        // A midpoint at z 2.0 and a bond display size of 0.3 put the label at z 2.4.
        if (const Bond* bond = a->FindBond(b))
            lift += bond->GetDisplaySize();
    }
    return Point3d(mid.GetX(), mid.GetY(), mid.GetZ() + lift);
}

void QueryBond::NormalDisplay(DisplayList3D& list)
{
    const Atom* a = nullptr;
    const Atom* b = nullptr;
    if (!GetAtomItems(a, b))
        return;
    // The ring size follows the first atom's display size alone; the second atom's size plays no
    // part.
    const double s = a->GetDisplaySize() + kBondRingGap;
    const Color color = IsSelected() ? Color::Selected() : GetColor();
    const Point3d p1 = a->GetXYZ();
    const Point3d p2 = b->GetXYZ();
    const Point3d v = p1 - p2;
    const Point3d m = v.Normal() * s;
    for (int i = 1; i <= 3; ++i) {
        // The vector runs from the second atom to the first, so the centres lie at 0.2, 0.4 and
        // 0.6 of the way from the second. With the second atom at x = 0 and the first at x = 1.5,
        // that is x = 0.3, 0.6 and 0.9.
        const Point3d c = p2 + (v * kRingStep) * i;
        list.Add(ArcPrimitive(c, v, c + m, 360, kBondRingSegments, color, 1, GetOID()));
    }
}

// Properties

namespace {

const ShownPropertyList<QueryBond> kQueryBondShown{
    {.name = "List",
     .text = [](const QueryBond& q) { return q.GetList(); },
     .set = [](QueryBond& q, const std::string& value) { return q.SetList(value); },
     .access = 3},
};

} // namespace

std::string QueryBond::GetPropertyAsString(const std::string& name) const
{
    return kQueryBondShown.Text(*this, name, [&] { return GeometryMonitor::GetPropertyAsString(name); });
}

bool QueryBond::SetPropertyFromString(const std::string& name, const std::string& value)
{
    // The fallback names Geometric directly and so passes over GeometryMonitor, unlike
    // GetPropertyAsString.
    return kQueryBondShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

ObjectProperty QueryBond::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kQueryBondShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int QueryBond::GetProperties(ObjectPropertyArray& properties) const
{
    Geometric::GetProperties(properties);
    return kQueryBondShown.List(*this, properties);
}

} // namespace Halcyne
