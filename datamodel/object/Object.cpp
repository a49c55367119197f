// Object: attributes, events, the property protocol, drawing frame, colour schemes and searches.
#include "datamodel/object/Object.h"

#include "core/DisplayList3D.h"
#include "core/Point3d.h"
#include "datamodel/object/ClassNameTable.h"
#include "datamodel/object/Filter.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TextNumbers.h"
#include "datamodel/object/TreeWalk.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/NumberText.h"

#include "datamodel/object/OidSideTable.h"
#include "core/UniqueString.h"

#include <cstring>
#include <unordered_map>
#include <vector>


namespace Halcyne {

// Implements the base of the tree's objects: label, colour, style and local ID sit in the object
// itself, while user properties and scratch data live in side tables keyed by its OID, with bits
// in m_sideData telling which exist. User properties take one of two forms, a packed 64-bit word
// for a single number or a heap-allocated Property; the setters move from the first to the second
// when the word cannot hold the data. Text access goes through kObjectShown before it falls back
// to user properties. Drawing and searching walk the tree recursively, and two persistence paths
// share the same helpers for user properties.
HALCYNE_IMPLEMENT_CLASS(Object, TreeNode)

namespace {

// The test is on the prefix and ignores case, so "Selected" and "SELECTION" both match.
// GetPropertyAsString and SetPropertyFromString ask it first, so such names go to the selection
// state before the shown list or the user properties are looked at.
bool HasSelectPrefix(const std::string& name)
{
    return StartsWithNoCase(name, "select");
}

// User properties (owned here) and scratch words of the objects that have them, by identifier:
// a reader that gives every atom a property sets one slot per atom instead of hashing its
// address. Never destroyed: objects may still be destroyed while the program exits.
OidSideTable<Property*>& PropertyTables()
{
    static auto* tables = new OidSideTable<Property*>;
    return *tables;
}

// The words are the caller's raw pointers. Clearing a slot drops the pointer without freeing what
// it points to, unlike PropertyTables, whose entries DropUserProperties deletes.
OidSideTable<void*>& TempWords()
{
    static auto* words = new OidSideTable<void*>;
    return *words;
}

// The one-word form of a dictionary whose only entry is a long or a float with flags below 256:
// the value's 32 bits, the name's number (bits 32-47), the flags (48-55) and whether it is a
// float (bit 56). Zero is no entry.
OidSideTable<uint64_t>& ScalarWords()
{
    static auto* words = new OidSideTable<uint64_t>;
    return *words;
}

constexpr uint64_t kFloatBit = uint64_t{1} << 56;

// Names of one-word entries by number, 1 and up; numbers are never reused.
struct ScalarNames {
    // Slot 0 is taken by a null so that real names start at 1. That leaves number 0 free to mean
    // "no number", and it makes any packed word nonzero, even for the value 0 with flags 0.
    std::vector<const std::string*> names{nullptr};
    std::unordered_map<const std::string*, uint16_t> numbers;

    static ScalarNames& Get()
    {
        static auto* table = new ScalarNames;
        return *table;
    }
    // 0 when the numbers have run out.
    uint16_t NumberOf(const std::string* name)
    {
        if (const auto it = numbers.find(name); it != numbers.end())
            return it->second;
        // A number must fit in 16 bits. The vector starts with one entry, so the first name gets 1
        // and the last possible one 65535; after that the size is 65536 and further new names are
        // refused, while names already numbered keep working.
        if (names.size() > 0xFFFF)
            return 0;
        const auto number = static_cast<uint16_t>(names.size());
        names.push_back(name);
        numbers.emplace(name, number);
        return number;
    }
};

// Gives one pointer per distinct interned name, which lets the number map and ScalarNamed compare
// addresses instead of characters. A pointer that did not come from here would not match.
const std::string* InternedName(const std::string& name)
{
    return UniqueString(name).StringPtr();
}

// The word of a long or float value, or 0 when it cannot be one.
uint64_t ScalarWord(const std::string& name, uint32_t bits, bool isFloat, unsigned flags)
{
    // Flags have eight bits in the word. A value of 256 or more would spill into the float bit and
    // beyond, so it is turned away before a name number is spent on it.
    if (flags > 0xFF)
        return 0;
    const uint16_t number = ScalarNames::Get().NumberOf(InternedName(name));
    if (number == 0)
        return 0;
    // Example: the long 7 under name number 5 with flags 3 packs to 0x0003000500000007. The float
    // 1.0 with the same name and flags has the bits 0x3F800000 and also sets bit 56, giving
    // 0x010300053F800000. The value comes in as uint32_t, so a negative long such as -1 does not
    // sign-extend over the name and flags.
    return uint64_t{bits} | uint64_t{number} << 32 | uint64_t{flags} << 48 | (isFloat ? kFloatBit : 0);
}

// The word must be nonzero: number 0 leads to the null slot of the name list. The returned
// reference points at the interned string and not into the word or the side table, so it stays
// usable after the object's word is cleared.
const std::string& ScalarName(uint64_t word)
{
    return *ScalarNames::Get().names[(word >> 32) & 0xFFFF];
}

bool ScalarNamed(uint64_t word, const std::string& name)
{
    return &ScalarName(word) == InternedName(name);
}

unsigned ScalarFlags(uint64_t word)
{
    return static_cast<unsigned>((word >> 48) & 0xFF);
}

bool ScalarIsFloat(uint64_t word)
{
    return (word & kFloatBit) != 0;
}

int32_t ScalarLong(uint64_t word)
{
    return static_cast<int32_t>(static_cast<uint32_t>(word));
}

float ScalarFloat(uint64_t word)
{
    const auto bits = static_cast<uint32_t>(word);
    float value;
    // The bits are copied rather than converted, so the float comes back exactly as FloatBits took
    // it, NaN payloads and negative zero included. A cast from the integer would change the value
    // instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The word of a dictionary that holds one long or float, else 0.
uint64_t ScalarWordOf(const Property& table)
{
    // An empty table and one with two or more entries both answer 0, which sends the caller on to
    // the dictionary form. So does a single entry that is neither a long nor a float, or whose
    // flags or name do not fit in a word.
    if (table.GetNumProperties() != 1)
        return 0;
    const DataStorage* value = table.GetPropertyValue(0);
    int32_t integer = 0;
    float real = 0;
    if (value->Get(integer))
        return ScalarWord(table.GetPropertyName(0), static_cast<uint32_t>(integer), false, value->GetFlags());
    if (value->Get(real))
        return ScalarWord(table.GetPropertyName(0), FloatBits(real), true, value->GetFlags());
    return 0;
}

// A shared empty table that lets GetUserPropertyTable return a reference for objects without
// properties, with no table allocated for them. It is handed out as const because it stands for
// many objects at once.
const Property& NoProperties()
{
    static const auto* none = new Property;
    return *none;
}

// Narrows a tree node to Object and passes null through. The loops over GetChild test for null
// because a node in the tree need not be an Object.
Object* ObjectOf(TreeNode* node)
{
    return node != nullptr ? node->AsObject() : nullptr;
}

} // namespace

Object::Object() : m_color(Color::White()) {}

Object::Object(TreeNode* parent) : EventMaskLevel(parent), m_color(Color::White()) {}

// Object's event mask is one of its stored attributes: unlike the other levels', copies keep it.
Object::Object(const Object& other)
    : EventMaskLevel(other), m_color(other.m_color), m_displayStyle(other.m_displayStyle),
      m_localId(other.m_localId), m_label(other.m_label)
{
    LevelMask() = other.LevelMask();
    // The word is tried first because it can be copied as it is. Asking FindUserProperties first
    // would unfold the source's word into a dictionary and allocate one for each of the two
    // objects.
    if (const uint64_t word = other.Scalar())
        SetScalar(word);
    else if (const Property* properties = other.FindUserProperties()) {
        UserProperties() = *properties;
        // The copied values still refer to the objects of the source tree. They can be redirected
        // only once the copies of those objects exist, so this object is registered for a later
        // pass instead of being remapped here.
        if (properties->HasObjectValues())
            RemapAfterTreeCopy(this);
    }
}

// Replaces the OIDs held in object-valued properties by those of the copies, answering 0 for an
// object that has no copy. It depends on Base::FindCopy knowing the copies made so far. An object
// in word form holds just a number, so there is nothing to remap.
void Object::RemapTreeCopyReferences()
{
    if ((m_sideData & kHasProperties) == 0)
        return;
    UserProperties().RemapObjectValues([](uint32_t oid) {
        const Base* copy = Base::FindCopy(oid);
        return copy != nullptr ? copy->GetOID() : 0u;
    });
}

Object::~Object()
{
    // The side tables are keyed by OID and do not notice the object's end, so the entries must go
    // here, while GetOID can still be called. Otherwise the Property would leak and the slots
    // would keep stale pointers.
    DropSideData();
}

// Answers the dictionary for writing and creates it on first use. A value held as a word is moved
// into the new table first, so calling this on an object with a single number changes its storage
// but not its contents. Callers that merely read should test Scalar() beforehand.
Property& Object::UserProperties()
{
    if ((m_sideData & kHasProperties) != 0)
        return *PropertyTables().Find(GetOID());
    auto table = std::make_unique<Property>();
    if (const uint64_t word = Scalar()) {
        const std::string& name = ScalarName(word);
        if (ScalarIsFloat(word))
            table->SetProperty(name, ScalarFloat(word), ScalarFlags(word));
        else
            table->SetProperty(name, ScalarLong(word), ScalarFlags(word));
        // Clearing the word before the table is registered keeps the rule that an object has one
        // form or the other, not both. The name reference above survives this, since it refers to
        // the interned string.
        SetScalar(0);
    }
    // The unique_ptr keeps ownership until the slot and the flag are set, so an exception on the
    // way frees the table. After release, DropUserProperties is what deletes it.
    PropertyTables().Set(GetOID(), table.get());
    m_sideData = static_cast<uint8_t>(m_sideData | kHasProperties);
    return *table.release();
}

// Despite being const, this may change how the object stores its properties: a word is unfolded
// into a dictionary and stays that way. Null means that the object has neither form.
const Property* Object::FindUserProperties() const
{
    if ((m_sideData & kHasScalar) != 0)
        return &const_cast<Object*>(this)->UserProperties(); // the whole form, from now on
    if ((m_sideData & kHasProperties) == 0)
        return nullptr;
    return PropertyTables().Find(GetOID());
}

uint64_t Object::Scalar() const
{
    return (m_sideData & kHasScalar) != 0 ? ScalarWords().Find(GetOID()) : 0;
}

// Word and flag change together, since Scalar() trusts the flag and skips the table lookup without
// it. Passing 0 clears both. Callers make sure that no dictionary exists when they store a nonzero
// word.
void Object::SetScalar(uint64_t word)
{
    ScalarWords().Set(GetOID(), word);
    m_sideData = static_cast<uint8_t>(word != 0 ? (m_sideData | kHasScalar) : (m_sideData & ~kHasScalar));
}

// Tries to keep a number in word form and answers false when the caller must use the dictionary.
// With "a" = 1 held, setting "a" = 2 replaces the word; setting "b" = 2 is refused, and the
// caller's UserProperties() then moves "a" into a table before "b" is added.
bool Object::SetScalarProperty(const std::string& name, uint32_t bits, bool isFloat, unsigned flags)
{
    if ((m_sideData & kHasProperties) != 0)
        return false;
    const uint64_t word = ScalarWord(name, bits, isFloat, flags);
    if (word == 0)
        return false;
    if (const uint64_t held = Scalar(); held != 0 && &ScalarName(held) != &ScalarName(word))
        return false;
    SetScalar(word);
    return true;
}

// Removes whichever form is present and does nothing when there is none. The slot is reset after
// the delete so that the table keeps no dangling pointer, and the flag is cleared so that later
// reads do not look there.
void Object::DropUserProperties()
{
    if ((m_sideData & kHasScalar) != 0)
        SetScalar(0);
    if ((m_sideData & kHasProperties) == 0)
        return;
    delete PropertyTables().Find(GetOID());
    PropertyTables().Set(GetOID(), nullptr);
    m_sideData = static_cast<uint8_t>(m_sideData & ~kHasProperties);
}

const Property& Object::GetUserPropertyTable() const
{
    const Property* properties = FindUserProperties();
    return properties != nullptr ? *properties : NoProperties();
}

// Both forms must give the same bytes, because the loading side reads a dictionary without knowing
// which form was stored. The word branch therefore writes by hand the entry count, name, type, a
// count of 1, the flags as one byte, and the value. Any change to Property's stream format has to
// be repeated here.
void Object::StoreUserProperties(CArchive& ar)
{
    if (const uint64_t word = Scalar()) {
        // What the dictionary of that one entry writes.
        const unsigned flags = ScalarFlags(word);
        // Temporary values are not saved. As this would be the sole entry, the result is an empty
        // dictionary, written as the count 0.
        if ((flags & DataStorage::Temporary) != 0) {
            ar << int32_t{0};
            return;
        }
        ar << int32_t{1} << ScalarName(word);
        ar << static_cast<int32_t>(ScalarIsFloat(word) ? DataStorage::Float : DataStorage::Long) << int32_t{1}
           << static_cast<uint8_t>(flags);
        if (ScalarIsFloat(word))
            ar << ScalarFloat(word);
        else
            ar << ScalarLong(word);
        return;
    }
    if (const Property* properties = FindUserProperties()) {
        const_cast<Property*>(properties)->Serialize(ar);
        return;
    }
    ar << int32_t{0}; // what an empty table writes: its count
}

void Object::ResolveStreamObjects(const std::function<uint32_t(uint32_t)>& resolve)
{
    if ((m_sideData & kHasProperties) != 0)
        UserProperties().ResolveStreamObjects(resolve);
}

// Gives the object a copy of the loaded dictionary in the smallest form that holds it: one long or
// float becomes a word, an empty table becomes nothing at all, and the rest is copied whole. An
// old dictionary is dropped before the word is set, so the two forms do not coexist.
void Object::TakeUserProperties(const Property& loaded)
{
    if (const uint64_t word = ScalarWordOf(loaded)) {
        DropUserProperties();
        SetScalar(word);
    } else if (loaded.GetNumProperties() > 0) {
        UserProperties() = loaded;
    } else {
        DropUserProperties();
    }
}

void Object::DropSideData()
{
    DropUserProperties();
    if ((m_sideData & kHasTempData) != 0)
        TempWords().Set(GetOID(), nullptr);
    m_sideData = 0;
}

// Copies the attributes onto an existing object by writing the fields directly, so none of the
// change events that SetLabel, SetID or SetDisplayStyle send go out. The source's word is tried
// before its table, as in the copy constructor, to avoid unfolding it.
void Object::AssignAttributes(const Object& other)
{
    if (this == &other)
        return;
    m_color = other.m_color;
    m_label = other.m_label;
    m_localId = other.m_localId;
    if (const uint64_t word = other.Scalar()) {
        DropUserProperties();
        SetScalar(word);
    } else if (const Property* properties = other.FindUserProperties()) {
        UserProperties() = *properties;
    } else {
        TakeUserProperties(Property());
    }
    LevelMask() = other.LevelMask();
    m_displayStyle = other.m_displayStyle;
}

std::unique_ptr<Base> Object::ShallowCopy() const
{
    return std::unique_ptr<Base>(new Object(*this));
}

const Point3d& Object::DefaultPosition()
{
    static const Point3d origin(0, 0, 0);
    return origin;
}

bool Object::IsVisible() const
{
    return TreeNode::IsVisible();
}

// Attributes

std::string Object::GetLabel() const
{
    return m_label.Str();
}

void Object::SetLabel(const std::string& label)
{
    m_label.Assign(label);
    DoNotify(Object::classType, LabelChanged);
}

int Object::GetID() const
{
    return m_localId;
}

void Object::SetID(int id)
{
    m_localId = id;
    DoNotify(Object::classType, IdChanged);
}

Color Object::GetColor() const
{
    return m_color;
}

void Object::SetColor(const Color& color)
{
    m_color = color;
}

void Object::SetDefaultColor()
{
    m_color = Color::White();
}

int Object::GetDisplayStyle() const
{
    return m_displayStyle;
}

void Object::SetDisplayStyle(int style)
{
    // An unchanged style sends no event. The recursive overload relies on this too: applying a
    // style to a large tree notifies just for the objects whose style differs.
    if (static_cast<int>(m_displayStyle) == style)
        return;
    m_displayStyle = static_cast<uint8_t>(style);
    DoNotify(Object::classType, DisplayStyleChanged);
}

// The class and selection tests decide whether this object changes, not whether the walk goes on.
// An object that fails them still passes the call to its children, so matching objects below it
// are reached.
void Object::SetDisplayStyle(int style, unsigned classType, bool recursive, bool selectedOnly)
{
    if (IsA(classType) && (!selectedOnly || IsSelected()))
        SetDisplayStyle(style);
    if (!recursive)
        return;
    for (int i = 0; i < GetNumChildren(); ++i) {
        if (Object* child = GetChild(i))
            child->SetDisplayStyle(style, classType, recursive, selectedOnly);
    }
}

void* Object::GetTempData() const
{
    return (m_sideData & kHasTempData) != 0 ? TempWords().Find(GetOID()) : nullptr;
}

// Stores the caller's pointer without taking ownership. Clearing an object that has no scratch
// data skips the side table altogether, and the flag bit follows the pointer so that GetTempData
// can answer null without a lookup. With recursive set, the same pointer goes to all Object
// children and on down.
void Object::SetTempData(void* data, bool recursive)
{
    if (data != nullptr || (m_sideData & kHasTempData) != 0) {
        TempWords().Set(GetOID(), data);
        m_sideData = static_cast<uint8_t>(data != nullptr ? m_sideData | kHasTempData : m_sideData & ~kHasTempData);
    }
    if (!recursive)
        return;
    for (int i = 0; i < GetNumChildren(); ++i) {
        if (Object* child = GetChild(i))
            child->SetTempData(data, true);
    }
}

// Colour schemes

std::string Object::GetColorScheme() const
{
    return {};
}

int Object::GetColorSchemes(std::vector<std::string>& schemes) const
{
    schemes.emplace_back("Color Index");
    return static_cast<int>(schemes.size());
}

int Object::GetParentColorSchemes(std::vector<std::string>& schemes) const
{
    const Object* parent = GetParent();
    // The root is left out: a parent counts only if it has a parent itself. For a chain root, A,
    // B, C, the call on C adds the class names of B and then A, nearest first, and stops there.
    if (parent != nullptr && parent->TreeNode::GetParent() != nullptr) {
        schemes.push_back(parent->GetCommonName());
        parent->GetParentColorSchemes(schemes);
    }
    return static_cast<int>(schemes.size());
}

void Object::SetColorScheme(const std::string& name)
{
    if (name.empty() || FindClassInstanceCommon(name) == nullptr)
        return;
    const unsigned type = FindClassTypeCommon(name);
    const Object* holder = this;
    // The search starts with this object, so an object of the named class is coloured by its own
    // index. Otherwise the nearest ancestor of that class decides, which gives everything below
    // that ancestor the same colour. With no such object the colour stays as it was.
    while (holder != nullptr && !holder->IsA(type))
        holder = holder->GetParent();
    if (holder == nullptr)
        return;
    static const Color orange(255, 128, 0, 0);
    const Color table[8] = {Color::White(), Color::Cyan(), orange,         Color::Green(),
                            Color::Red(),   Color::Blue(), Color::Magenta(), Color::Grey()};
    // Colours repeat every eight indices: index 10 gives remainder 2 and so orange, index 8 gives
    // 0 and white again. In C++ the remainder of a negative index is negative or zero, so the sign
    // is tested before the table is used.
    const int remainder = holder->GetIndex() % 8;
    SetColor(remainder < 0 ? Color(0, 0, 0, 0) : table[remainder]);
}

// Property protocol

namespace {

// Used for "Label", which shares its functions with "Name". The alias can be read and set by name,
// but listing it as well would show the same value twice.
bool NeverListed(const Object&)
{
    return false;
}

ObjectProperty DescribeObjectName(const Object& o)
{
    return ObjectProperty("Name", o.GetLabel(), 3, ObjectProperty::Text);
}

bool SetObjectName(Object& o, const std::string& value)
{
    o.SetLabel(value);
    return true;
}

// Accepts "on" and "off". Any other word answers false and leaves the object as it was, so a
// caller can tell a refused value from an accepted one.
bool SetVisibleWord(Object& o, const std::string& value)
{
    if (PropertyNameIs(value, "on"))
        o.SetVisible(true);
    else if (PropertyNameIs(value, "off"))
        o.SetInvisible(true);
    else
        return false;
    return true;
}

bool SetStyleWord(Object& o, const std::string& value)
{
    if (PropertyNameIs(value, "None"))
        o.SetDisplayStyle(0);
    else if (PropertyNameIs(value, "Default"))
        o.SetDisplayStyle(1);
    else
        return false;
    return true;
}

// "Label" is another name of "Name"; the identifiers, the index and the path are shown only,
// and setting them makes a user property of that name.
const ShownPropertyList<Object> kObjectShown{
    {.name = "Name", .text = [](const Object& o) { return o.GetLabel(); }, .set = SetObjectName, .access = 3,
     .describe = DescribeObjectName},
    {.name = "Label", .text = [](const Object& o) { return o.GetLabel(); }, .set = SetObjectName, .access = 3,
     .describe = DescribeObjectName, .listed = NeverListed},
    {.name = "ID",
     .text = [](const Object& o) { return FormatText("%d", o.GetID()); },
     .set =
         [](Object& o, const std::string& value) {
             int id = 0;
             // Text that does not start with a number is refused before SetID, so the old ID stays
             // and no event is sent.
             if (!ReadLeadingInt(value, id))
                 return false;
             o.SetID(id);
             return true;
         },
     .access = 3,
     .describe = [](const Object& o) { return ObjectProperty("ID", static_cast<long>(o.GetID()), 3, ObjectProperty::Text); }},
    {.name = "LID",
     .text = [](const Object& o) { return FormatText("%d", static_cast<int>(o.GetLID())); },
     .setInBase = true,
     .describedInBase = true},
    {.name = "Color",
     .text = [](const Object& o) { return o.GetColor().GetRGBString(); },
     .set =
         [](Object& o, const std::string& value) {
             // Starts from the present colour rather than a fresh one, so whatever SetRGB leaves
             // untouched keeps its value.
             Color color = o.GetColor();
             color.SetRGB(value);
             o.SetColor(color);
             return true;
         },
     .access = 3,
     .describe = [](const Object& o) { return ObjectProperty("Color", o.GetColor(), 3, ObjectProperty::ColorValue); }},
    {.name = "Index",
     .text = [](const Object& o) { return FormatText("%d", o.GetIndex()); },
     .setInBase = true,
     .describedInBase = true},
    {.name = "oiv", .text = [](const Object& o) { return o.GetInvariant(); }, .setInBase = true, .describedInBase = true},
    {.name = "Parent",
     .text =
         [](const Object& o) {
             const Object* parent = o.GetParent();
             return parent != nullptr ? parent->GetLabel() : std::string();
         },
     .describe =
         [](const Object& o) {
             const Object* parent = o.GetParent();
             return parent != nullptr ? ObjectProperty("Parent", parent->GetLabel(), 1, ObjectProperty::Text)
                                      : ObjectProperty();
         },
     .listed = [](const Object& o) { return o.GetParent() != nullptr; }},
    {.name = "Visible", .text = nullptr, .set = SetVisibleWord},
    {.name = "Style", .text = nullptr, .set = SetStyleWord},
};

} // namespace

std::string Object::GetPropertyAsString(const std::string& name) const
{
    if (HasSelectPrefix(name))
        return IsSelected() ? "true" : "false";
    // The lambda is the fallback for names that the shown list does not answer. The built-in names
    // are therefore looked at first, and user properties after them.
    return kObjectShown.Text(*this, name, [&] { return UserPropertyText(name); });
}

// Any other name is a user property, or a class name: the path of the nearest object of that
// class around this one.
std::string Object::UserPropertyText(const std::string& name) const
{
    if (name.empty())
        return {};
    std::string text;
    // Reads the word directly, since going through the table would unfold it. A float is printed
    // with six decimals, so 0.5 reads "0.500000", while a long prints as a plain integer. If the
    // word has another name, the text stays empty and the class name search below follows.
    if (const uint64_t word = Scalar()) {
        if (ScalarNamed(word, name))
            text = ScalarIsFloat(word) ? FormatText("%f", static_cast<double>(ScalarFloat(word)))
                                       : FormatText("%d", ScalarLong(word));
    } else {
        text = GetUserPropertyTable().GetPropertyAsString(name);
    }
    if (!text.empty())
        return text;
    const unsigned type = FindClassTypeCommon(name);
    if (type == 0)
        return {};
    // Ancestors are asked before the object itself, so for an object inside another of the same
    // class the outer one's path is returned. The walk uses TreeNode's parents and not Object's,
    // so a node that is not an Object does not end it.
    for (const TreeNode* a = TreeNode::GetParent(); a != nullptr; a = a->GetParent()) {
        if (a->IsA(type))
            return a->GetInvariant();
    }
    return IsA(type) ? GetInvariant() : std::string();
}

bool Object::SetPropertyFromString(const std::string& name, const std::string& value)
{
    if (HasSelectPrefix(name)) {
        if (PropertyNameIs(value, "all"))
            SetSelect(true);
        else if (PropertyNameIs(value, "none"))
            UnSelect(true);
        else if (PropertyNameIs(value, "on") || PropertyNameIs(value, "true"))
            Select(false);
        else if (PropertyNameIs(value, "off") || PropertyNameIs(value, "false"))
            UnSelect(false);
        else
            return false;
        return true;
    }
    return kObjectShown.Set(*this, name, value, [&] {
        if (name.empty())
            return false;
        // The value goes to the dictionary, so a property held as a word is unfolded here even if
        // the new text is a number. An event is sent when the entry is new; changing an existing
        // one through text sends none from here. An unconvertible value answers false.
        const auto status = UserProperties().SetPropertyFromString(name, value, 6);
        if (status == Property::Created)
            DoNotify(Object::classType, UserPropertyCreated);
        return status != Property::NotConverted;
    });
}

ObjectProperty Object::GetPropertyAsObjectProperty(const std::string& name) const
{
    // For names outside the shown list, the lambda scans the user properties without regard to
    // case. The loop does not stop at a match, so of several names differing in case the last
    // readable one wins. Access is 3 for writable entries and 1 for the others. An empty property
    // means nothing was found.
    return kObjectShown.Describe(*this, name, [&] {
        ObjectProperty found;
        if (name.empty())
            return found;
        const Property& table = GetUserPropertyTable();
    const int n = table.GetNumProperties();
        for (int i = 0; i < n; ++i) {
            const std::string stored = table.GetPropertyName(i);
            if (EqualsNoCase(stored, name) && table.IsReadable(stored))
                found = ObjectProperty(stored, GetPropertyAsString(stored), table.IsWritable(stored) ? 3 : 1,
                                       ObjectProperty::Text);
        }
        return found;
    });
}

int Object::GetProperties(ObjectPropertyArray& properties) const
{
    return kObjectShown.List(*this, properties);
}

// Appends to the caller's array and answers its full size, so entries that were already there are
// counted too. Properties marked unreadable are skipped. Getting the table turns a word into a
// dictionary.
int Object::GetUserProperties(ObjectPropertyArray& properties) const
{
    const Property& table = GetUserPropertyTable();
    const int n = table.GetNumProperties();
    for (int i = 0; i < n; ++i) {
        const std::string stored = table.GetPropertyName(i);
        if (!table.IsReadable(stored))
            continue;
        properties.emplace_back(stored, GetPropertyAsString(stored), table.IsWritable(stored) ? 3 : 1,
                                ObjectProperty::Text);
    }
    return static_cast<int>(properties.size());
}

// User properties

bool Object::HasProperty(const std::string& name) const
{
    // A nonzero word is the object's entire set of user properties, so a different name can be
    // answered false at once. The GetProperty overloads rest on the same rule, and testing the
    // word first avoids building a table just to read it.
    if (const uint64_t word = Scalar())
        return ScalarNamed(word, name);
    return GetUserPropertyTable().HasProperty(name);
}

bool Object::GetProperty(const std::string& name, int32_t& value) const
{
    if (const uint64_t word = Scalar()) {
        // The type must match as well as the name: a float stored under this name is not converted
        // to a long, and value is left untouched. The float overload mirrors this.
        if (ScalarIsFloat(word) || !ScalarNamed(word, name))
            return false;
        value = ScalarLong(word);
        return true;
    }
    return GetUserPropertyTable().GetProperty(name, value);
}

bool Object::GetProperty(const std::string& name, float& value) const
{
    if (const uint64_t word = Scalar()) {
        if (!ScalarIsFloat(word) || !ScalarNamed(word, name))
            return false;
        value = ScalarFloat(word);
        return true;
    }
    return GetUserPropertyTable().GetProperty(name, value);
}

bool Object::GetProperty(const std::string& name, const char*& value) const
{
    if (Scalar() != 0)
        return false; // one long or float
    return GetUserPropertyTable().GetProperty(name, value);
}

bool Object::GetProperty(const std::string& name, Base*& value) const
{
    if (Scalar() != 0)
        return false; // one long or float
    return GetUserPropertyTable().GetProperty(name, value);
}

bool Object::GetProperty(const std::string& name, int32_t& count, const int32_t*& values) const
{
    if (Scalar() != 0)
        return false; // one long or float
    return GetUserPropertyTable().GetProperty(name, count, values);
}

bool Object::GetProperty(const std::string& name, int32_t& count, const float*& values) const
{
    if (Scalar() != 0)
        return false; // one long or float
    return GetUserPropertyTable().GetProperty(name, count, values);
}

bool Object::GetProperty(const std::string& name, int32_t& count, const uint8_t*& values) const
{
    if (Scalar() != 0)
        return false; // one long or float
    return GetUserPropertyTable().GetProperty(name, count, values);
}

void Object::SetProperty(const std::string& name)
{
    UserProperties().SetProperty(name);
    DoNotify(Object::classType, UserPropertySet, name.c_str());
}

void Object::SetProperty(const std::string& name, int32_t value, unsigned flags)
{
    // The word form is tried first, and the dictionary is touched only when it is refused. Either
    // way the event comes after the value is stored, so a listener that reads the property gets
    // the new value.
    if (!SetScalarProperty(name, static_cast<uint32_t>(value), false, flags))
        UserProperties().SetProperty(name, value, flags);
    DoNotify(Object::classType, UserPropertySet, name.c_str());
}

void Object::SetProperty(const std::string& name, float value, unsigned flags)
{
    if (!SetScalarProperty(name, FloatBits(value), true, flags))
        UserProperties().SetProperty(name, value, flags);
    DoNotify(Object::classType, UserPropertySet, name.c_str());
}

void Object::SetProperty(const std::string& name, const char* value, unsigned flags)
{
    // Text does not fit in a word, so this overload and the ones for objects and arrays go
    // straight to the dictionary. A number held as a word is moved into it by UserProperties() and
    // is kept beside the new entry.
    UserProperties().SetProperty(name, value, flags);
    DoNotify(Object::classType, UserPropertySet, name.c_str());
}

void Object::SetProperty(const std::string& name, const Base* value, unsigned flags)
{
    UserProperties().SetProperty(name, value, flags);
    DoNotify(Object::classType, UserPropertySet, name.c_str());
}

void Object::SetProperty(const std::string& name, int32_t count, const int32_t* values, unsigned flags)
{
    UserProperties().SetProperty(name, count, values, flags);
    DoNotify(Object::classType, UserPropertySet, name.c_str());
}

void Object::SetProperty(const std::string& name, int32_t count, const float* values, unsigned flags)
{
    UserProperties().SetProperty(name, count, values, flags);
    DoNotify(Object::classType, UserPropertySet, name.c_str());
}

void Object::SetProperty(const std::string& name, int32_t count, const uint8_t* values, unsigned flags)
{
    UserProperties().SetProperty(name, count, values, flags);
    DoNotify(Object::classType, UserPropertySet, name.c_str());
}

// Removing the single entry of a word empties the storage; in dictionary form the table stays
// allocated even if it becomes empty. Neither form is created when there is nothing to remove. The
// event is sent whether or not the name was found.
void Object::RemoveProperty(const std::string& name)
{
    if (const uint64_t word = Scalar()) {
        if (ScalarNamed(word, name))
            SetScalar(0);
    } else if ((m_sideData & kHasProperties) != 0) {
        UserProperties().RemoveProperty(name);
    }
    DoNotify(Object::classType, UserPropertyRemoved, name.c_str());
}

// Drawing frame

bool Object::CheckDisplayed() const
{
    return IsVisible() && IsActive() && GetDisplayStyle() != 0 && !IsClipped();
}

void Object::Display(DisplayList3D& list)
{
    if (!CheckDisplayed())
        return;
    // Render mode 1 selects the normal drawing and 2 the fast one; in other modes the object adds
    // nothing to the list.
    switch (list.GetRenderMode()) {
    case 1:
        NormalDisplay(list);
        break;
    case 2:
        FastDisplay(list);
        break;
    default:
        break;
    }
}

void Object::DisplayAll(DisplayList3D& list, bool selectedOnly)
{
    // A failed hint check cuts off the whole subtree. Failing CheckDisplayed inside Display does
    // not: it hides this object alone, and its children are still visited and decide for
    // themselves.
    if (!CheckHint(1))
        return;
    if (!selectedOnly || IsSelected())
        Display(list);
    for (int i = 0; i < GetNumChildren(); ++i) {
        if (Object* child = GetChild(i))
            child->DisplayAll(list, selectedOnly);
    }
}

void Object::DisplayExtents(DisplayList3D& list)
{
    Display(list);
}

void Object::DisplayAllExtents(DisplayList3D& list, bool selectedOnly)
{
    if (!selectedOnly || IsSelected())
        DisplayExtents(list);
    for (int i = 0; i < GetNumChildren(); ++i) {
        if (Object* child = GetChild(i))
            child->DisplayAllExtents(list, selectedOnly);
    }
}

void Object::NormalDisplay(DisplayList3D&) {}

// Falls back to the normal drawing, so a class without a fast form of its own looks the same in
// both render modes.
void Object::FastDisplay(DisplayList3D& list)
{
    NormalDisplay(list);
}

// Tree operations

Object* Object::GetParent() const
{
    return ObjectOf(TreeNode::GetParent());
}

Object* Object::GetChild(int index) const
{
    return ObjectOf(TreeNode::GetChild(index));
}

Object* Object::GetRoot() const
{
    return ObjectOf(TreeNode::GetRoot());
}

Object* Object::TreeCopy() const
{
    return static_cast<Object*>(TreeNode::TreeCopy());
}

Object* Object::FindCommonAncestor(const Object* other) const
{
    return ObjectOf(TreeNode::FindCommonAncestor(other));
}

// Finds the lowest common node that the filter accepts, which may be one of the two objects when
// it lies above the other. Both walks are first brought to the same depth and then climb in step,
// so they meet at the common node.
Object* Object::FindCommonAncestor(const Object* other, const Filter& filter) const
{
    if (other == nullptr)
        return nullptr;
    if (other == this && filter(this))
        return const_cast<Object*>(this);
    const TreeNode* a = this;
    const TreeNode* b = other;
    int da = GetNumAncestors();
    int db = other->GetNumAncestors();
    // With 5 ancestors on this side and 3 on the other, a climbs two steps and b none. Without
    // this, the lockstep climb would compare nodes of different depths and miss the meeting point.
    for (; da > db; --da)
        a = a->GetParent();
    for (; db > da; --db)
        b = b->GetParent();
    while (a != nullptr && b != nullptr) {
        if (a == b) {
            Object* candidate = ObjectOf(const_cast<TreeNode*>(a));
            // A refusal does not end the search. From here up both walks are on the same node, so
            // the higher common ancestors are offered to the filter one after another until one
            // passes or the top is reached.
            if (filter(candidate))
                return candidate;
        }
        a = a->GetParent();
        b = b->GetParent();
    }
    return nullptr;
}

// Searches

namespace {

// Looks at direct children in index order and returns the first that passes. Children that are not
// Objects come back as null from GetChild and are skipped before the test sees them.
template <typename Test>
Object* FindAmongChildren(const Object& o, Test test)
{
    for (int i = 0; i < o.GetNumChildren(); ++i) {
        Object* child = o.GetChild(i);
        if (child != nullptr && test(child))
            return child;
    }
    return nullptr;
}

// A refused object does not close its branch: the walk goes on into its children. The first match
// stops the walk and is the result.
template <typename Test>
Object* FindInDescendants(const Object& o, Test test)
{
    return WalkBelow(o, [&test](Object* child) { return test(child) ? WalkStep::Stop : WalkStep::Descend; });
}

// Goes upwards from the parent, so the nearest match wins and the object itself is not tested. It
// climbs by Object's GetParent and ends at the first null.
template <typename Test>
Object* FindAmongAncestors(const Object& o, Test test)
{
    for (Object* a = o.GetParent(); a != nullptr; a = a->GetParent()) {
        if (test(a))
            return a;
    }
    return nullptr;
}

} // namespace

// Defines five overloads of one search: by filter, by label, by ID, and by label or ID together
// with a class. They differ in the test they pass to the given walk, so a change to a walk applies
// to all five. In the last two the class is checked first, which saves fetching the label of
// objects of other classes.
#define HALCYNE_OBJECT_SEARCHES(Name, Walk)                                                           \
    Object* Object::Name(const Filter& filter) const                                                  \
    {                                                                                                 \
        return Walk(*this, [&](const Object* o) { return filter(o); });                               \
    }                                                                                                 \
    Object* Object::Name(const std::string& label) const                                              \
    {                                                                                                 \
        return Walk(*this, [&](const Object* o) { return o->GetLabel() == label; });                  \
    }                                                                                                 \
    Object* Object::Name(int id) const                                                                \
    {                                                                                                 \
        return Walk(*this, [&](const Object* o) { return o->GetID() == id; });                        \
    }                                                                                                 \
    Object* Object::Name(const std::string& label, unsigned classType) const                          \
    {                                                                                                 \
        return Walk(*this, [&](const Object* o) { return o->IsA(classType) && o->GetLabel() == label; }); \
    }                                                                                                 \
    Object* Object::Name(int id, unsigned classType) const                                            \
    {                                                                                                 \
        return Walk(*this, [&](const Object* o) { return o->IsA(classType) && o->GetID() == id; });   \
    }

// Expands to the fifteen public search methods, five for each direction: children, descendants and
// ancestors.
HALCYNE_OBJECT_SEARCHES(FindChild, FindAmongChildren)
HALCYNE_OBJECT_SEARCHES(FindDescendent, FindInDescendants)
HALCYNE_OBJECT_SEARCHES(FindAncestor, FindAmongAncestors)

#undef HALCYNE_OBJECT_SEARCHES

// Persistence

const PropertyList<Object> Object::kProperties{NameMatch::Exact, {
    prop::Block("Property", [](Object& o, CArchive& ar) { o.StoreUserProperties(ar); },
          [](Object& o, CArchive& ar) {
              int32_t count = 0;
              ar >> count;
              if (count <= 0) { // as most objects have: no table to make
                  o.DropUserProperties();
                  return;
              }
              // The count has already been taken from the archive, so the entries are read with
              // LoadEntries and not with Serialize, which would expect the count again. They go
              // into a temporary table so that TakeUserProperties can choose the form the object
              // keeps.
              Property loaded;
              loaded.LoadEntries(ar, count);
              o.TakeUserProperties(loaded);
              // Values that name other objects of the stream are handed to the block stream for
              // later resolution. This comes after TakeUserProperties because ResolveStreamObjects
              // works on the object's own dictionary, not on the temporary. Such values do not fit
              // in a word, so that dictionary exists.
              if (loaded.NamesStreamObjects())
                  PropertyArchive::GetBlockStream()->ResolveObjectValuesAtEnd(o);
          }),
    prop::Block("Color", [](const Object& o, CArchive& ar) { ar << o.m_color.GetRGB(); },
          [](Object& o, CArchive& ar) {
              uint32_t rgba = 0;
              ar >> rgba;
              o.m_color = Color(rgba);
          }),
    prop::Value("Label", [](const Object& o) { return o.m_label.Str(); },
                [](Object& o, const std::string& label) { o.m_label.Assign(label); }),
    prop::Field<&Object::m_localId, uint32_t>("LocalID"),
    prop::Value("UserEventMask", [](const Object& o) { return o.LevelMask(); }, [](Object& o, uint8_t mask) { o.LevelMask() = mask; }),
    prop::Field<&Object::m_displayStyle>("DisplayStyle"),
}};

void Object::GetSetObjectProperties(PropertyArchive& archive)
{
    // The lambda lets TreeNode handle its own properties, so this list needs to name just those
    // that Object adds.
    kProperties.Visit(*this, archive, [&] { TreeNode::GetSetObjectProperties(archive); });
}

void Object::Serialize(CArchive& ar)
{
    // The base part comes first in both directions. The stream has no names to find fields by, so
    // the order of the writes below (user properties, colour, label, ID, event mask, style) must
    // be matched exactly by the reads.
    TreeNode::Serialize(ar);
    if (ar.IsStoring()) {
        StoreUserProperties(ar);
        ar << m_color.GetRGB() << m_label.Str() << m_localId << LevelMask() << m_displayStyle;
        return;
    }
    // The dictionary is always read through a temporary, even when it is empty, to keep the
    // archive in step. TakeUserProperties then replaces whatever the object held before.
    Property properties;
    properties.Serialize(ar);
    uint32_t rgba = 0;
    std::string label;
    ar >> rgba >> label >> m_localId >> LevelMask() >> m_displayStyle;
    m_label.Assign(label);
    TakeUserProperties(properties);
    m_color = Color(rgba);
}

// Stores or loads count elements of an array that the caller provides; when loading, the pointers
// in it are overwritten. An object read back that is not an Object becomes null, so callers have
// to expect gaps.
void Object::SerializeObjects(CArchive& ar, Object** objects, int count)
{
    for (int i = 0; i < count; ++i) {
        if (ar.IsStoring())
            ar.WriteObject(objects[i]);
        else
            objects[i] = dynamic_cast<Object*>(ar.ReadObject(RUNTIME_CLASS(Object)));
    }
}

// Registry

const Base* Object::FindClassInstance(const char* name)
{
    // A null name answers null here and is not passed on to the table.
    return name != nullptr ? ClassNameTable::FindInstance(name) : nullptr;
}

const Base* Object::FindClassInstanceCommon(const std::string& name)
{
    return ClassNameTable::FindInstance(name);
}

unsigned Object::FindClassTypeCommon(const std::string& name)
{
    return ClassNameTable::FindType(name);
}

Object* Object::GetObject(uint32_t oid)
{
    Base* b = Base::GetObject(oid);
    // The OID may belong to something that is not an Object. The class check makes the static_cast
    // valid, and both an unknown OID and one of another class answer null.
    return b != nullptr && b->IsA(Object::classType) ? static_cast<Object*>(b) : nullptr;
}

} // namespace Halcyne
