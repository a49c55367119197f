// QueryAtom: the element list, its label point and its three rings.
#include "datamodel/measure/QueryAtom.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/molecule/Atom.h"
#include "platform/Archive.h"

#include <algorithm>

namespace Halcyne {

// Holds a list of allowed elements for one atom and draws three rings around it. SetList turns
// typed text into known element symbols, or "Any", and both the shown property and its callers get
// false when nothing is recognised. Position and ring size come from the parent atom when there is
// one, else from the term's own position, and GetCentreAndLabelPoint makes that choice for both
// the label and the drawing.
HALCYNE_IMPLEMENT_QUERY_TERM(QueryAtom, QueryOp)

Color QueryAtom::m_defaultColor = Color(0, 255, 0, 0);

namespace {

constexpr double kMinimumRingRadius = 0.3;
constexpr double kRingScale = 1.1;
constexpr int kAtomRingSegments = 20;

const Atom* AsAtom(const TreeNode* node)
{
    return node != nullptr && node->IsA(Atom::classType) ? static_cast<const Atom*>(node) : nullptr;
}

// Tokens of a list text: runs of anything but blanks and commas.
std::vector<std::string> SplitList(const std::string& text)
{
    // Empty tokens are never stored, so "C, N" gives "C" and "N" although a comma and a blank
    // stand between them.
    std::vector<std::string> tokens;
    std::string token;
    for (const char c : text) {
        if (c == ' ' || c == ',') {
            if (!token.empty())
                tokens.push_back(std::move(token));
            // A moved-from string has an unspecified value, so it is cleared before the next token
            // is gathered.
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        tokens.push_back(std::move(token));
    return tokens;
}

std::string Trimmed(const std::string& text)
{
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t from = 0;
    std::size_t to = text.size();
    while (from < to && blank(static_cast<unsigned char>(text[from])))
        ++from;
    while (to > from && blank(static_cast<unsigned char>(text[to - 1])))
        --to;
    return text.substr(from, to - from);
}

} // namespace

const PropertyList<QueryAtom> QueryAtom::kProperties{NameMatch::IgnoreCase, {
    // Read as stored, without the checks of SetList.
    prop::Field<&QueryAtom::m_list>("QueryAtom Elements"),
}};

QueryAtom::QueryAtom()
{
    SetColor(m_defaultColor);
}

QueryAtom::QueryAtom(Atom* atom, OpType op) : QueryOp(atom, op)
{
    SetDisplayStyle(1);
    // Without an atom the term keeps its default position but still gets its label and colour.
    if (atom != nullptr)
        SetXYZ(atom->GetXYZ());
    SetLabel("QueryAtom");
    SetColor(m_defaultColor);
}

bool QueryAtom::CanCreate(const OrdCollection& selection)
{
    int atoms = 0;
    // Counting stops at the second atom, since two already rule the selection out. Objects that
    // are not atoms do not matter.
    for (int i = 0; i < selection.GetSize() && atoms < 2; ++i) {
        if (AsAtom(selection.GetAt(i)) != nullptr)
            ++atoms;
    }
    return atoms == 1;
}

bool QueryAtom::SuggestedValue(const OrdCollection& selection, std::string& value)
{
    // Stricter than CanCreate: the atom must be the only object selected, or no value is
    // suggested.
    const Atom* atom = selection.GetSize() == 1 ? AsAtom(selection.GetAt(0)) : nullptr;
    if (atom == nullptr)
        return false;
    // The trailing blank matches the form SetList stores, such as "C ".
    value = atom->GetElementSymbol() + " ";
    return true;
}

std::unique_ptr<Base> QueryAtom::ShallowCopy() const
{
    return std::unique_ptr<Base>(new QueryAtom(*this));
}

void QueryAtom::Serialize(CArchive& ar)
{
    QueryOp::Serialize(ar);
    if (ar.IsStoring())
        ar << m_list;
    else
        ar >> m_list;
}

void QueryAtom::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { QueryOp::GetSetObjectProperties(archive); });
}

bool QueryAtom::SetList(const std::string& text)
{
    const std::string trimmed = Trimmed(text);
    // Blank text means no restriction and is stored as "Any", in that spelling whatever case was
    // typed.
    if (trimmed.empty() || EqualsNoCase(trimmed, "any")) {
        m_list = "Any";
        return true;
    }
    const ElementFactory* elements = ElementFactory::GetElementFactory();
    std::string list;
    for (const std::string& token : SplitList(trimmed)) {
        // Tokens that name no element, or one of type 0, are dropped without failing the rest. The
        // element's own symbol is stored, not the typed token, each followed by a blank: "C,N"
        // becomes "C N ".
        const Element* element = elements->FindElement(token);
        if (element != nullptr && element->GetType() != 0)
            list += element->GetSymbol() + " ";
    }
    // When no token is recognised the previous list stays in force.
    if (list.empty())
        return false;
    m_list = list;
    return true;
}

// Geometry and drawing

void QueryAtom::GetCentreAndLabelPoint(Point3d& centre, Point3d& labelPoint) const
{
    if (const Atom* atom = AsAtom(GetParent())) {
        centre = atom->GetXYZ();
        labelPoint = atom->GetAnnotationXYZ();
        return;
    }
    centre = GetXYZ();
    // The base version must be named, because this class's GetAnnotationXYZ calls this method and
    // a plain call would recurse without end.
    labelPoint = Geometric::GetAnnotationXYZ();
}

Point3d QueryAtom::GetAnnotationXYZ() const
{
    Point3d c;
    Point3d a;
    GetCentreAndLabelPoint(c, a);
    // Only the distance to the label point is used, and the label is set straight up along z. An
    // offset of (0.3, 0.4, 0) has length 0.5, so the label lands 0.5 above the centre; shorter
    // offsets are raised to 0.3.
    const double d = std::max(Distance(c, a), kMinimumRingRadius);
    return Point3d(c.GetX(), c.GetY(), c.GetZ() + d);
}

void QueryAtom::NormalDisplay(DisplayList3D& list)
{
    const Color color = IsSelected() ? Color::Selected() : GetColor();
    Point3d c;
    Point3d a;
    if (AsAtom(GetParent()) != nullptr) {
        GetCentreAndLabelPoint(c, a);
    } else {
        c = GetXYZ();
        a = GetAnnotationXYZ();
    }
    // The rings reach a little past the label point: a distance of 0.5 gives a radius of 0.55. A
    // distance of 0.2 would give 0.22 and is raised to 0.3.
    const double r = std::max(kRingScale * Distance(c, a), kMinimumRingRadius);
    const unsigned oid = GetOID();
    list.Add(ArcPrimitive(c, Point3d::jVector, c + Point3d::iVector * r, 360, kAtomRingSegments, color, 1, oid));
    list.Add(ArcPrimitive(c, Point3d::kVector, c + Point3d::iVector * r, 360, kAtomRingSegments, color, 1, oid));
    // The start point must lie off the ring's axis, so the ring around i starts along j while the
    // other two start along i.
    list.Add(ArcPrimitive(c, Point3d::iVector, c + Point3d::jVector * r, 360, kAtomRingSegments, color, 1, oid));
}

// Properties

namespace {

const ShownPropertyList<QueryAtom> kQueryAtomShown{
    {.name = "List",
     .text = [](const QueryAtom& q) { return q.GetList(); },
     .set = [](QueryAtom& q, const std::string& value) { return q.SetList(value); },
     .access = 3},
};

} // namespace

std::string QueryAtom::GetPropertyAsString(const std::string& name) const
{
    return kQueryAtomShown.Text(*this, name, [&] { return QueryOp::GetPropertyAsString(name); });
}

bool QueryAtom::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kQueryAtomShown.Set(*this, name, value, [&] { return QueryOp::SetPropertyFromString(name, value); });
}

ObjectProperty QueryAtom::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kQueryAtomShown.Describe(*this, name, [&] { return QueryOp::GetPropertyAsObjectProperty(name); });
}

int QueryAtom::GetProperties(ObjectPropertyArray& properties) const
{
    // The inherited properties come first in the array, then "List".
    QueryOp::GetProperties(properties);
    return kQueryAtomShown.List(*this, properties);
}

} // namespace Halcyne
