// QueryOp: operator, root flag, the "Or" visibility rule and the query-logic properties.
#include "datamodel/measure/QueryOp.h"

#include "datamodel/measure/StoredValues.h"
#include "datamodel/measure/ValueText.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <array>

namespace Halcyne {

// Holds a node's operator and root flag and carries them through two storage forms and a table of
// named properties. The byte archive gives each one byte, while the property archive writes the
// operator as an integer and accepts several integer kinds back. Neither reader checks the number
// against the known operators, so code that turns it into text must test the range, as GetOp does.
// Showing an "Or" node treats its children by type instead of showing them all. The fit and
// presence entries have no members here; they are looked up by name on the object and listed only
// while found.
HALCYNE_IMPLEMENT_CLASS(QueryOp, Geometric3d)

namespace {

// The position is the operator's stored number, so the order must match OpType: entry 3 is
// "Exclude". GetOp and the "Query Logic" setter both index by it.
constexpr std::array<const char*, 5> kOpNames = {"NoOp", "And", "Or", "Exclude", "Fit"};
// User-property flags of the fit values: readable and writable, not temporary.
constexpr unsigned kFitValueFlags = 2 | 4;

// "QueryOp Op" was written as a compressed signed integer and read in any of the three
// integer kinds of its writers.
bool ReadOp(const PropertyArchive& archive, QueryOp::OpType& op)
{
    // With no payload or another storage kind the result is false and the operator stays as it
    // was.
    const Storage* payload = archive.GetProperty();
    if (payload == nullptr)
        return false;
    const Storage::StorageType kind = payload->GetStorageType();
    int32_t i = 0;
    uint32_t u = 0;
    // The enum has a fixed 32-bit base, so numbers without a name survive the cast. An unsigned
    // 4294967295 turns into -1, for which GetOp finds no text.
    if ((kind == Storage::IntKind || kind == Storage::LongKind) && archive.GetValue(i))
        op = static_cast<QueryOp::OpType>(i);
    else if (kind == Storage::UIntKind && archive.GetValue(u))
        op = static_cast<QueryOp::OpType>(static_cast<int32_t>(u));
    else
        return false;
    return true;
}

} // namespace

const PropertyList<QueryOp> QueryOp::kProperties{NameMatch::IgnoreCase, {
    prop::Custom("QueryOp Op",
           [](QueryOp& q, PropertyArchive& archive, const std::string& cls, const std::string& name) {
               stored::WriteInt(archive, cls, name, q.m_op);
           },
           [](QueryOp& q, PropertyArchive& archive) { ReadOp(archive, q.m_op); }),
    prop::Custom("QueryOp Root",
           [](QueryOp& q, PropertyArchive& archive, const std::string& cls, const std::string& name) {
               stored::WriteBool(archive, cls, name, q.m_root);
           },
           [](QueryOp& q, PropertyArchive& archive) {
               int64_t value = 0;
               // A value that cannot be read leaves the flag alone; every non-zero number counts
               // as true.
               if (stored::ReadInteger(archive, value))
                   q.m_root = value != 0;
           }),
}};

QueryOp::QueryOp() = default;

QueryOp::QueryOp(Object* parent, OpType op) : Geometric3d(parent), m_op(op) {}

std::unique_ptr<Base> QueryOp::ShallowCopy() const
{
    return std::unique_ptr<Base>(new QueryOp(*this));
}

void QueryOp::Serialize(CArchive& ar)
{
    Geometric3d::Serialize(ar);
    if (ar.IsStoring()) {
        // Only the low byte of the operator is stored, so -1 is written as 255 and comes back as
        // 255. The operator goes before the flag, and the reading below relies on that order.
        ar << static_cast<uint8_t>(m_op & 0xFF) << static_cast<uint8_t>(m_root ? 1 : 0);
        return;
    }
    // Read through one-byte locals because the operator member is four bytes wide, while the
    // archive holds one byte for it.
    uint8_t op = 0;
    uint8_t root = 0;
    ar >> op >> root;
    m_op = static_cast<OpType>(op);
    m_root = root != 0;
}

void QueryOp::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Geometric3d::GetSetObjectProperties(archive); });
}

void QueryOp::GetOp(std::string& text) const
{
    // A caller that needs a defined result for unknown numbers must set the text beforehand;
    // OpText passes an empty one.
    if (m_op >= 0 && static_cast<std::size_t>(m_op) < kOpNames.size())
        text = kOpNames[static_cast<std::size_t>(m_op)];
}

void QueryOp::SetVisible(bool recursive)
{
    if (m_op != Or) {
        Geometric3d::SetVisible(recursive);
        return;
    }
    // Leaving here keeps the children as they are, so a logic node shown separately below a
    // visible "Or" node is not hidden by a repeated call.
    if (IsVisible())
        return;
    // The node itself is shown even when the call does not follow the children.
    SetVisibility(true);
    if (!recursive)
        return;
    for (int i = 0; i < GetNumChildren(); ++i) {
        TreeNode* child = TreeNode::GetChild(i);
        if (child == nullptr)
            continue;
        // Derived classes match as well: a QueryPoint's IsA ends by asking QueryOp, so query
        // points below an "Or" node are hidden along with plain logic nodes.
        if (child->IsA(QueryOp::classType))
            child->SetInvisible(recursive);
        else
            child->SetVisible(recursive);
    }
}

// Properties

namespace {

std::string OpText(const QueryOp& q)
{
    std::string text;
    q.GetOp(text);
    return text;
}

bool HasFitValue(const QueryOp& q, const char* name)
{
    float value = 0;
    // Only the success of the lookup matters; the number is dropped.
    return q.GetProperty(name, value);
}

std::string FitText(const QueryOp& q, const char* name)
{
    float value = 0;
    // Three decimals, padded to eight characters: 1.5 gives three blanks and "1.500". A value that
    // is not set gives an empty text, not zero.
    return q.GetProperty(name, value) ? FormatText("%8.3f", static_cast<double>(value)) : std::string();
}

bool SetFitValue(QueryOp& q, const char* name, const std::string& text)
{
    double value = 0;
    // Text without a readable number is refused before anything is stored, so the earlier value
    // remains.
    if (!valuetext::ReadLeadingNumber(text, value, true))
        return false;
    q.SetProperty(name, static_cast<float>(value), kFitValueFlags);
    return true;
}

ObjectProperty DescribeFitValue(const QueryOp& q, const char* name)
{
    float value = 0;
    if (!q.GetProperty(name, value))
        return {};
    // Unlike FitText, this passes the number itself, not its padded text.
    return ObjectProperty(name, value, 1, ObjectProperty::Text);
}

bool HasText(const QueryOp& q, const char* name)
{
    const char* text = nullptr;
    return q.GetProperty(name, text);
}

std::string PresenceText(const QueryOp& q, const char* name)
{
    const char* text = nullptr;
    // The lookup can succeed with a null pointer, and building a string from null is undefined,
    // hence the second test.
    return q.GetProperty(name, text) && text != nullptr ? std::string(text) : std::string();
}

ObjectProperty DescribePresence(const QueryOp& q, const char* name)
{
    // Shown as a true flag whatever the text says, since only its presence counts here; the text
    // itself is given by PresenceText.
    return HasText(q, name) ? ObjectProperty(name, true, 3, ObjectProperty::Boolean) : ObjectProperty();
}

const ShownPropertyList<QueryOp> kQueryOpShown{
    {.name = "Query Logic",
     .text = OpText,
     .set =
         [](QueryOp& q, const std::string& value) {
             // "NoOp" is shown but cannot be chosen.
             for (const QueryOp::OpType op : {QueryOp::And, QueryOp::Or, QueryOp::Exclude, QueryOp::Fit}) {
                 // The name is looked up by the operator's number, so a new operator needs an
                 // entry in kOpNames as well as a place in this loop.
                 if (EqualsNoCase(value, kOpNames[static_cast<std::size_t>(op)])) {
                     q.SetOp(op);
                     return true;
                 }
             }
             return false;
         },
     .access = 3,
     .describe =
         [](const QueryOp& q) {
             ObjectProperty property("Query Logic", OpText(q), 3, ObjectProperty::Choice);
             // "NoOp" is among the choices because it is the current text of a node whose operator
             // was never set.
             property.SetAllValues({"And", "Or", "Exclude", "Fit", "NoOp"});
             return property;
         }},
    {.name = "Root",
     .text = [](const QueryOp& q) { return std::string(q.GetRoot() ? "True" : "False"); },
     .set =
         [](QueryOp& q, const std::string& value) {
             // Every text other than "true" in any case clears the flag, and the call still
             // reports success: "yes" gives false.
             q.SetRoot(EqualsNoCase(value, "true"));
             return true;
         },
     .access = 3,
     .describe =
         [](const QueryOp& q) {
             // A node that is not the root gives an empty description, in line with the listing
             // rule below, though its text can still be read as "False".
             return q.GetRoot() ? ObjectProperty("Root", "True", 3, ObjectProperty::Text) : ObjectProperty();
         },
     .listed = [](const QueryOp& q) { return q.GetRoot(); }},
    {.name = "Minimum Fit",
     .text = [](const QueryOp& q) { return FitText(q, "Minimum Fit"); },
     .set = [](QueryOp& q, const std::string& value) { return SetFitValue(q, "Minimum Fit", value); },
     .describe = [](const QueryOp& q) { return DescribeFitValue(q, "Minimum Fit"); },
     .listed = [](const QueryOp& q) { return HasFitValue(q, "Minimum Fit"); }},
    {.name = "Intercept",
     .text = [](const QueryOp& q) { return FitText(q, "Intercept"); },
     .set = [](QueryOp& q, const std::string& value) { return SetFitValue(q, "Intercept", value); },
     .describe = [](const QueryOp& q) { return DescribeFitValue(q, "Intercept"); },
     .listed = [](const QueryOp& q) { return HasFitValue(q, "Intercept"); }},
    // Set as Object's user texts.
    {.name = "Present",
     .text = [](const QueryOp& q) { return PresenceText(q, "Present"); },
     .access = 3,
     .describe = [](const QueryOp& q) { return DescribePresence(q, "Present"); },
     .listed = [](const QueryOp& q) { return HasText(q, "Present"); },
     .setInBase = true},
    {.name = "Absent",
     .text = [](const QueryOp& q) { return PresenceText(q, "Absent"); },
     .access = 3,
     .describe = [](const QueryOp& q) { return DescribePresence(q, "Absent"); },
     .listed = [](const QueryOp& q) { return HasText(q, "Absent"); },
     .setInBase = true},
};

} // namespace

std::string QueryOp::GetPropertyAsString(const std::string& name) const
{
    return kQueryOpShown.Text(*this, name, [&] { return Geometric3d::GetPropertyAsString(name); });
}

bool QueryOp::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kQueryOpShown.Set(*this, name, value, [&] { return Geometric3d::SetPropertyFromString(name, value); });
}

ObjectProperty QueryOp::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kQueryOpShown.Describe(*this, name, [&] { return Geometric3d::GetPropertyAsObjectProperty(name); });
}

// Object's list: the position "XYZ" is not offered, though it is read and set by name.
int QueryOp::GetProperties(ObjectPropertyArray& properties) const
{
    Object::GetProperties(properties);
    return kQueryOpShown.List(*this, properties);
}

} // namespace Halcyne
