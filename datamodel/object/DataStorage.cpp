// Typed values of user properties.
#include "datamodel/object/DataStorage.h"

#include "datamodel/object/Base.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/TreeNode.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/NumberText.h"

#include <cfloat>
#include <cstring>
#include <limits>
#include <memory>

namespace Halcyne {

namespace {

// Holds one value as a type tag, a count, access flags, a state byte and a union; tag and state
// together decide which union member is live. Blocks and objects claimed from an archive are
// owned, and DeleteData releases them, judging by the tag still in place, so it has to run before
// the tag changes. Object values otherwise carry just an identifier, which Oid() yields and Get
// looks up again. Serialize writes the value in place but reads into a temporary that replaces
// this value at the end. The helpers up front parse numbers and define the record that stands for
// an object inside a property stream.
const char kEmptyText[] = "";

// The part of the text a stream extraction of a number reads: blanks, a sign, digits, a point
// and digits, and an exponent when digits follow it. Empty when there are no digits.
std::string_view NumberPrefix(std::string_view text, bool fraction)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const std::size_t start = i;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t mantissa = digits();
    if (fraction && i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // Digits on either side of the point count, so ".5" passes while "-" and "." give an empty
    // result.
    if (mantissa == 0)
        return {};
    if (fraction && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is tried with a second index, so that "7e+" falls back to "7" instead of
        // taking a letter with no digits behind it.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            i = j;
            digits();
        }
    }
    return text.substr(start, i - start);
}

bool ReadLongFromFront(std::string_view text, int32_t& value)
{
    const std::string_view number = NumberPrefix(text, false);
    long parsed = 0;
    bool overflow = false;
    // The parser has to consume the whole prefix, and the range test matters where long has 64
    // bits: "3000000000" fails here and value stays untouched.
    if (number.empty() || ParseLong(number, parsed, 10, &overflow) != number.size() || overflow ||
        parsed < std::numeric_limits<int32_t>::min() || parsed > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

bool ReadFloatFromFront(std::string_view text, float& value)
{
    const std::string_view number = NumberPrefix(text, true);
    double parsed = 0;
    // Written as a negated range so that a NaN fails too. A double beyond the float range, such as
    // 1e39, is refused before the narrowing cast.
    if (number.empty() || ParseDouble(number, parsed) != number.size() || !(parsed >= -FLT_MAX && parsed <= FLT_MAX))
        return false;
    value = static_cast<float>(parsed);
    return true;
}

// Zero marks a type that keeps no block; HasBlock relies on this to know whether the union holds
// an array to free.
constexpr int64_t ElementSize(DataStorage::Type type)
{
    switch (type) {
    case DataStorage::LongArray:
    case DataStorage::FloatArray: return 4;
    case DataStorage::String:
    case DataStorage::ByteArray: return 1;
    default: return 0;
    }
}

// An object value inside a property stream: the identifier of an object the stream holds.
// A data-model class, so that the value's object slot accepts it.
class StreamReference : public Base {
public:
    static const CRuntimeClass classStreamReference;
    const CRuntimeClass* GetRuntimeClass() const override { return &classStreamReference; }
    static CObject* Create() { return new StreamReference; }

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << identifier;
        else
            ar >> identifier;
    }

    uint32_t identifier = 0;
};

const CRuntimeClass StreamReference::classStreamReference = {
    "XXStreamReference", static_cast<int>(sizeof(StreamReference)), 1, &StreamReference::Create, RUNTIME_CLASS(Base)};
const CRuntimeClassRegistration streamReferenceRegistration(&StreamReference::classStreamReference);

} // namespace

// Lives behind a raw pointer so that the union stays trivially copyable and a move can take the
// word as it is. DeleteData is what frees it.
struct DataStorage::OwnedObject {
    uint32_t oid = 0;
    std::unique_ptr<CObject> object;
};

DataStorage::DataStorage() = default;

DataStorage::DataStorage(int32_t value, unsigned flags) : m_count(1), m_type(Long), m_flags(flags)
{
    m_value.integer = value;
}

DataStorage::DataStorage(float value, unsigned flags) : m_count(1), m_type(Float), m_flags(flags)
{
    m_value.real = value;
}

DataStorage::DataStorage(void* pointer, unsigned flags) : m_count(1), m_type(Pointer), m_flags(flags)
{
    m_value.pointer = pointer;
}

// A count of zero or less, or null values, leaves an empty array of this type: Get still succeeds,
// with count 0 and a null pointer.
DataStorage::DataStorage(int32_t count, const int32_t* values, unsigned flags) : m_type(LongArray), m_flags(flags)
{
    if (count > 0 && values != nullptr) {
        m_count = count;
        SetBlock(values, static_cast<std::size_t>(count) * 4);
    }
}

DataStorage::DataStorage(int32_t count, const float* values, unsigned flags) : m_type(FloatArray), m_flags(flags)
{
    if (count > 0 && values != nullptr) {
        m_count = count;
        SetBlock(values, static_cast<std::size_t>(count) * 4);
    }
}

DataStorage::DataStorage(int32_t count, const uint8_t* values, unsigned flags) : m_type(ByteArray), m_flags(flags)
{
    if (count > 0 && values != nullptr) {
        m_count = count;
        SetBlock(values, static_cast<std::size_t>(count));
    }
}

DataStorage::DataStorage(const char* text, unsigned flags) : m_type(String), m_flags(flags)
{
    if (text != nullptr) {
        // The count includes the terminating zero: "abc" gives 4 and "" gives 1, which keeps an
        // empty text distinct from a null one.
        const std::size_t n = std::strlen(text) + 1;
        m_count = static_cast<int32_t>(n);
        SetBlock(text, n);
    }
}

DataStorage::DataStorage(const Base* object, unsigned flags) : m_count(1), m_type(ObjectValue), m_flags(flags)
{
    // Just the identifier is kept, so the value neither owns the object nor extends its life.
    m_value.bits = object != nullptr ? object->GetOID() : 0;
}

DataStorage::DataStorage(const DataStorage& other) : m_flags(other.m_flags)
{
    // The member initializers have already made this value empty, so the release inside CopyData
    // finds nothing to free.
    CopyData(other);
}

DataStorage& DataStorage::operator=(const DataStorage& other)
{
    if (this != &other) {
        m_flags = other.m_flags;
        CopyData(other);
    }
    return *this;
}

DataStorage::DataStorage(DataStorage&& other) noexcept
    : m_count(other.m_count), m_type(other.m_type), m_flags(other.m_flags), m_state(other.m_state),
      m_value(other.m_value)
{
    // The source must forget the block or owned object, or both destructors would free it. Its
    // flags stay as they were.
    other.m_type = Empty;
    other.m_count = 0;
    other.m_state = 0;
    other.m_value = Value{};
}

DataStorage& DataStorage::operator=(DataStorage&& other) noexcept
{
    if (this != &other) {
        DeleteData();
        m_count = other.m_count;
        m_type = other.m_type;
        m_flags = other.m_flags;
        m_state = other.m_state;
        m_value = other.m_value;
        other.m_type = Empty;
        other.m_count = 0;
        other.m_state = 0;
        other.m_value = Value{};
    }
    return *this;
}

DataStorage::~DataStorage()
{
    DeleteData();
}

bool DataStorage::HasBlock() const
{
    return ElementSize(m_type) != 0 && m_value.block != nullptr;
}

uint32_t DataStorage::Oid() const
{
    // A stream identifier belongs to the numbering of the stream, so it must not be looked up
    // among the live objects before it is resolved.
    if ((m_state & StreamIdentifier) != 0)
        return 0;
    return (m_state & OwnsObject) != 0 ? m_value.owned->oid : m_value.bits;
}

void DataStorage::SetObjectIdentifier(uint32_t oid)
{
    if (m_type != ObjectValue)
        return;
    // Frees an object owned so far and clears the state; otherwise Oid() would go on reading the
    // union as an owned record or a stream identifier.
    DeleteData();
    m_value.bits = oid;
}

void DataStorage::SetBlock(const void* data, std::size_t bytes)
{
    uint8_t* block = nullptr;
    // The new block is filled before the old one is freed, so data may point into the current
    // block, and a failed allocation leaves that block in place.
    if (bytes > 0) {
        block = new uint8_t[bytes];
        std::memcpy(block, data, bytes);
    }
    if (HasBlock())
        delete[] m_value.block;
    m_value.block = block;
}

// Leaves type and count alone; callers set them afterwards. Clearing state and union makes a
// second call harmless.
void DataStorage::DeleteData()
{
    if (HasBlock())
        delete[] m_value.block;
    else if ((m_state & OwnsObject) != 0)
        delete m_value.owned;
    m_state = 0;
    m_value = Value{};
}

void DataStorage::CopyData(const DataStorage& other)
{
    if (&other == this)
        return;
    DeleteData();
    // The type changes after the release, because HasBlock would otherwise judge the old union
    // content by the new type.
    m_type = other.m_type;
    m_count = other.m_count;
    if (other.HasBlock()) {
        SetBlock(other.m_value.block, static_cast<std::size_t>(other.GetSize()));
        return;
    }
    if ((other.m_state & OwnsObject) != 0) {
        m_value.bits = other.Oid(); // the copy refers to the object; only the original owns one it read
        return;
    }
    // What remains is a scalar, a plain identifier or an array without a block. The state goes
    // along, so a copy of an unresolved stream reference is unresolved too and needs its own
    // ResolveStreamObject call.
    m_state = other.m_state;
    m_value = other.m_value;
}

int64_t DataStorage::GetSize() const
{
    switch (m_type) {
    case Pointer:
    case Long:
    case Float:
    case ObjectValue: return 4;
    case LongArray:
    case FloatArray:
    case String:
    // Multiplied in 64 bits: 1,000,000,000 floats take 4,000,000,000 bytes, more than an int32_t
    // can hold.
    case ByteArray: return m_count > 0 ? int64_t{m_count} * ElementSize(m_type) : 0;
    default: return 0;
    }
}

bool DataStorage::Get(int32_t& value) const
{
    if (m_type != Long)
        return false;
    value = m_value.integer;
    return true;
}

// The pointer handed out borrows the value's own block and is valid until the value is changed,
// moved from or destroyed.
bool DataStorage::Get(int32_t& count, const int32_t*& values) const
{
    if (m_type != LongArray)
        return false;
    count = m_count;
    values = reinterpret_cast<const int32_t*>(Block());
    return true;
}

bool DataStorage::Get(float& value) const
{
    if (m_type != Float)
        return false;
    value = m_value.real;
    return true;
}

bool DataStorage::Get(int32_t& count, const float*& values) const
{
    if (m_type != FloatArray)
        return false;
    count = m_count;
    values = reinterpret_cast<const float*>(Block());
    return true;
}

bool DataStorage::Get(void*& pointer) const
{
    if (m_type != Pointer)
        return false;
    pointer = (m_state & PointerFromArchive) != 0 ? nullptr : m_value.pointer;
    return true;
}

bool DataStorage::Get(const char*& text) const
{
    if (m_type != String)
        return false;
    const uint8_t* block = Block();
    // The search stays within the block's size, so three bytes "abc" with no zero yield the empty
    // text instead of a read past the end.
    const bool terminated =
        block != nullptr && std::memchr(block, 0, static_cast<std::size_t>(GetSize())) != nullptr;
    text = terminated ? reinterpret_cast<const char*>(block) : kEmptyText;
    return true;
}

bool DataStorage::Get(int32_t& count, const uint8_t*& bytes) const
{
    if (m_type != ByteArray)
        return false;
    count = m_count;
    bytes = Block();
    return true;
}

bool DataStorage::Get(Base*& object) const
{
    if (m_type != ObjectValue)
        return false;
    object = Base::GetObject(Oid());
    return true;
}

std::string DataStorage::GetAsString() const
{
    const char* text = nullptr;
    switch (m_type) {
    case Long: return FormatText("%d", m_value.integer);
    case Float: return FormatText("%f", static_cast<double>(m_value.real));
    // Goes through Get for its terminator check; characters after the first zero are dropped.
    case String: return Get(text) ? std::string(text) : std::string();
    default: return {};
    }
}

// The width is a minimum and never truncates; width 6 and precision 2 turn 3.14159 into "  3.14".
// Precision affects floats alone.
std::string DataStorage::GetAsString(int32_t width, int32_t precision) const
{
    const char* text = nullptr;
    switch (m_type) {
    case Long: return FormatText("%*d", width, m_value.integer);
    case Float: return FormatText("%*.*f", width, precision, static_cast<double>(m_value.real));
    case String: return Get(text) ? FormatText("%*s", width, text) : std::string();
    default: return {};
    }
}

// The type decides how the text is read and never changes here. For a long, "12abc" stores 12 and
// answers true, while "abc" answers false, though the flags are already replaced.
bool DataStorage::SetFromString(const std::string& text, unsigned flags)
{
    m_flags = flags;
    switch (m_type) {
    case String:
        m_count = static_cast<int32_t>(text.size() + 1);
        SetBlock(text.c_str(), text.size() + 1);
        return true;
    case Float: return ReadFloatFromFront(text, m_value.real);
    case Long: return ReadLongFromFront(text, m_value.integer);
    default: return false;
    }
}

void DataStorage::StoreObject(CArchive& ar) const
{
    Base* object = Base::GetObject(Oid());
    PropertyArchive* stream = PropertyArchive::GetBlockStream();
    // With no property stream active, the object itself goes into the archive, or null if the
    // identifier no longer finds one.
    if (stream == nullptr || object == nullptr) {
        ar.WriteObject(object);
        return;
    }
    if (!stream->HoldsObject(*object)) {
        ar.WriteObject(nullptr);
        return;
    }
    auto reference = std::make_unique<StreamReference>();
    reference->identifier = object->GetOID();
    // The stream takes over the record, which therefore outlives this call.
    ar.WriteObject(stream->KeepWhileStoring(std::move(reference)));
}

// Expects the fresh value that Serialize prepares: each early return leaves identifier and state
// at zero, which reads as a null object.
void DataStorage::LoadObject(CArchive& ar)
{
    CObject* object = ar.ReadObject(RUNTIME_CLASS(Base));
    // Tested before the cast to Base, since a StreamReference is a Base as well and would pass for
    // a real object.
    if (const auto* reference = dynamic_cast<const StreamReference*>(object)) {
        // Resolved when the stream has read every object; outside a stream it names nothing.
        if (PropertyArchive::GetBlockStream() != nullptr && reference->identifier != 0) {
            m_value.bits = reference->identifier;
            m_state = StreamIdentifier;
        }
        return;
    }
    auto* base = dynamic_cast<Base*>(object);
    if (base == nullptr)
        return;
    TreeNode* node = base->AsTreeNode();
    if (node != nullptr && PropertyArchive::GetBlockStream() != nullptr) {
        // A copy of a node (and through it of its tree) inside a block: no part of the
        // document, and gone with the block's archive.
        return;
    }
    // A node belongs to the tree that holds it; another object is owned by this value when it
    // is the first to read it, and a later reference only refers.
    std::unique_ptr<CObject> owned = node != nullptr ? nullptr : ar.ClaimObject(object);
    if (owned != nullptr) {
        m_value.owned = new OwnedObject{base->GetOID(), std::move(owned)};
        m_state = OwnsObject;
    } else {
        m_value.bits = base->GetOID();
    }
}

void DataStorage::SetPrivate(bool on)
{
    // Private means no flags at all. Switching it off changes nothing, as the earlier flags are
    // not remembered; setting a flag ends the private state.
    if (on)
        m_flags = 0;
}

void DataStorage::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(m_type) << m_count << static_cast<uint8_t>(m_flags & 0xFF);
        switch (m_type) {
        case Long: ar << m_value.integer; break;
        case Float: ar << m_value.real; break;
        case Pointer:
            // Only the 4 bytes the value had; no reader turns them back into a pointer.
            ar << ((m_state & PointerFromArchive) != 0
                       ? m_value.bits
                       : static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_value.pointer)));
            break;
        case ObjectValue: StoreObject(ar); break;
        case LongArray:
        case FloatArray:
        case String:
        case ByteArray:
            if (HasBlock())
                ar.Write(m_value.block, static_cast<unsigned>(GetSize()));
            break;
        default: break;
        }
        return;
    }

    int32_t type = 0;
    int32_t count = 0;
    uint8_t flags = 0;
    ar >> type >> count >> flags;
    // Checked before the cast to Type, so that the switches work on a declared enumerator.
    if (type < Empty || type > ObjectValue)
        throw CArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // Reading fills a temporary; if the archive throws midway, its destructor frees what was read
    // and this value is unchanged.
    DataStorage value;
    value.m_type = static_cast<Type>(type);
    value.m_count = count;
    value.m_flags = flags;
    switch (value.m_type) {
    case Long: ar >> value.m_value.integer; break;
    case Float: ar >> value.m_value.real; break;
    case Pointer:
        ar >> value.m_value.bits;
        value.m_state = PointerFromArchive;
        break;
    case ObjectValue: value.LoadObject(ar); break;
    case LongArray:
    case FloatArray:
    case String:
    case ByteArray: {
        if (count < 0)
            throw CArchiveException(CArchiveException::generic, ar.m_strFileName);
        const int64_t bytes = int64_t{count} * ElementSize(value.m_type);
        // Comes before the allocation, so a damaged count cannot request gigabytes that the
        // archive does not hold.
        ar.RequireBytes(static_cast<uint64_t>(bytes));
        if (bytes > 0) {
            // Stored in the value before reading, so that the block is freed if ReadExact throws.
            value.m_value.block = new uint8_t[static_cast<std::size_t>(bytes)];
            ar.ReadExact(value.m_value.block, static_cast<std::size_t>(bytes));
        }
        break;
    }
    default: break;
    }
    *this = std::move(value);
}

} // namespace Halcyne
