// PropertyList: a class's stored properties, declared once in stream order. Each entry names a
// property and says how its value goes into the property stream and how a loaded value comes
// back; the count, store, load and array-resize passes of GetSetObjectProperties are run from
// the list, so a class writes code of its own only for what is irregular (the begin and end of
// a record, checks on loaded values).
//
// The list is one const table per class, made once at start-up; objects carry nothing. An
// entry's address (or its position in the list) is its identity for the life of the process.
//
//   const PropertyList<Molecule> Molecule::kProperties{NameMatch::IgnoreCase, {
//       prop::Field<&Molecule::m_is2D>("Molecule Is 2d"),
//   }};
//   void Molecule::GetSetObjectProperties(PropertyArchive& archive)
//   {
//       kProperties.Visit(*this, archive, [&] { Geometric3d::GetSetObjectProperties(archive); });
//   }
//
// The list is a private static member, so that its entries reach private members. Entry forms
// (namespace prop; C is the class; lambdas capture nothing, they become plain functions):
//   Field<&C::m>(name [, kind])            a member as a plain value of its type; enums as int32
//   Field<&C::m, Stored>(name [, kind])    ... written as Stored (an int32_t member as uint32_t)
//   Field<&C::m, Stored, accept>(name)     ... a loaded value is taken only when accept(value)
//   Element<&C::m, i>(name [, kind])       element i of an array member, as its own type
//   Value(name, get, set [, kind])         get(const C&) -> T, set(C&, T); a T that points to a
//                                          Base is an object reference, set then takes Base*
//   Block(name, write, read)               a byte block: write(const C&, CArchive&) (or C&),
//                                          read(C&, CArchive&); an empty block is not read
//   Array(name, elements, payloadOf, take [, resize])   elements(C&) -> range,
//                                          payloadOf(element) -> payload, take(C&, archive) per
//                                          loaded element, resize(C&, archive) before them
//   Custom(name, store, load [, isArray])  store(C&, archive, cls, name), load(C&, archive)
//   Reference(name, get, load)             get(const C&) -> pointer to a Base, stored as an
//                                          object reference; load(C&, archive)
//
// Load plans: the first object of a class whose record brings a name runs the load pass down
// its class levels as usual, and the list whose entry takes the name reports that entry to the
// archive; the same name of later objects of that class goes to the entry straight away
// (plain values are read into their member without a payload). So a class's own code in
// GetSetObjectProperties acts on the begin and end passes only, never on the load or resize
// pass of a name; a class without a list of its own is never planned.
#pragma once

#include "datamodel/object/ObjectStore.h"
#include "datamodel/object/TextCompare.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Halcyne {

class Base;

// How a loaded property's name is matched against the list.
enum class NameMatch : uint8_t { Exact, IgnoreCase };

template <class C>
struct StoredProperty {
    using Store = void (*)(C&, PropertyArchive&, const std::string& cls, const StoredProperty&);
    using Take = void (*)(C&, PropertyArchive&);
    // Reads a plain value of the stored kind straight from the stream into the object (a C,
    // given as a load plan holds it); false, with nothing read, for a kind whose payload the
    // entry would not take.
    using Read = PropertyArchive::LoadProbe::Read;
    // Writes the value alone, for a name and kind the archive has settled: the bytes of a
    // plain value or a block, a reference, an array's count and references.
    using Write = void (*)(C&, PropertyArchive&, Storage::StorageType kind);
    // Reads a non-empty byte block's contents into the object (a C) from an archive over its bytes.
    using BlockRead = PropertyArchive::LoadProbe::Block;

    std::string name;
    Storage::StorageType kind = Storage::ObjectKind; // of plain values; blocks and arrays say their own
    bool isArray = false;
    Store store = nullptr;
    Take load = nullptr;
    Take resize = nullptr; // arrays sized before their elements arrive
    Read read = nullptr;   // plain values only
    Write write = nullptr; // plain values, references, blocks and arrays of references
    BlockRead block = nullptr; // blocks only
    uint32_t number = 0;   // for the life of the process, given by the list
    // The load as a load plan calls it, made for the codec so that a planned value costs one
    // call; null in an entry made by hand (the plan then goes through the list's forwarding).
    PropertyArchive::LoadProbe::Load plannedLoad = nullptr;
};

template <class C>
class PropertyList {
public:
    using Entry = StoredProperty<C>;

    PropertyList(NameMatch match, std::initializer_list<Entry> entries) : m_entries(entries), m_match(match)
    {
        for (Entry& entry : m_entries)
            entry.number = PropertyArchive::NewEntryNumber();
    }
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;

    int GetSize() const { return static_cast<int>(m_entries.size()); }
    const Entry& operator[](int index) const { return m_entries[static_cast<std::size_t>(index)]; }

    // The entry of a stored name; null when the name is not this class's.
    const Entry* Find(const std::string& name) const
    {
        for (const Entry& entry : m_entries) {
            if (m_match == NameMatch::Exact ? name == entry.name : EqualsNoCase(name, entry.name))
                return &entry;
        }
        return nullptr;
    }
    // The entry of the archive's current name. Every object of a load asks each of its class
    // levels about each of its names: what a name's serial found is remembered, so that the
    // names are compared once per list, not once per object.
    const Entry* Find(const PropertyArchive& archive) const
    {
        const uint64_t serial = archive.GetPropertyNameSerial();
        if (serial == 0 || serial > kSerialMask)
            return Find(archive.GetPropertyName());
        std::atomic<uint64_t>& slot = m_found[serial % m_found.size()];
        uint64_t known = slot.load(std::memory_order_relaxed);
        if ((known & kSerialMask) != serial) {
            const Entry* entry = Find(archive.GetPropertyName());
            const uint64_t at = entry != nullptr ? static_cast<uint64_t>(entry - m_entries.data()) + 1 : 0;
            known = serial | (at << kSerialBits);
            slot.store(known, std::memory_order_relaxed);
        }
        const uint64_t at = known >> kSerialBits;
        return at != 0 ? &m_entries[static_cast<std::size_t>(at - 1)] : nullptr;
    }

    // One pass of the archive. basePass runs the base class's pass: before this class's
    // properties when storing and counting, instead of them for a name that is not in the list,
    // and for every other pass.
    template <class BasePass>
    void Visit(C& self, PropertyArchive& archive, BasePass basePass) const
    {
        switch (archive.GetMethodType()) {
        case PropertyArchive::LoadProperty: {
            const Entry* entry = Find(archive);
            if (PropertyArchive::LoadProbe* probe = archive.GetLoadProbe(); probe != nullptr && probe->object == &self)
                Report(self, archive, *probe, entry);
            if (entry != nullptr) {
                entry->load(self, archive);
                return;
            }
            break;
        }
        case PropertyArchive::ResizeArray:
            if (const Entry* entry = Find(archive)) {
                if (entry->resize != nullptr)
                    entry->resize(self, archive);
                return;
            }
            break;
        case PropertyArchive::StoreProperties: {
            basePass();
            // The record's class name as the archive keeps it, unless self is another object.
            std::string own;
            const std::string* cls = archive.GetStoringClassName(&self);
            if (cls == nullptr) {
                own = self.GetClassHierarchyName();
                cls = &own;
            }
            PropertyArchive::StoreHint hint(archive, *cls);
            for (const Entry& entry : m_entries) {
                // Its name and kind would write nothing: the value goes out alone (into the
                // archive of the moment: a reference that opens a record switches it).
                if (entry.write != nullptr && hint.IsSettled(entry.number)) {
                    entry.write(self, archive, entry.kind);
                    continue;
                }
                hint.SetEntry(entry.name, entry.number);
                entry.store(self, archive, *cls, entry);
            }
            return;
        }
        case PropertyArchive::CountProperties:
            basePass();
            for (std::size_t i = 0; i < m_entries.size(); ++i)
                archive.IncrementNumberOfProperties();
            return;
        default:
            break;
        }
        basePass();
    }

private:
    // Load plans: what the first object of a class found for a name. Only a pass that reached
    // this list first from the object's own class (no class level without a list above it)
    // is planned.
    static void Report(C& self, PropertyArchive& archive, PropertyArchive::LoadProbe& probe, const Entry* entry)
    {
        if (probe.visits++ == 0)
            probe.fromOwnClass = typeid(self) == typeid(C);
        if (entry == nullptr)
            return;
        archive.EndLoadProbe(); // the entry's own load may read nested records
        if (!probe.fromOwnClass)
            return;
        probe.entry = entry;
        probe.load = entry->plannedLoad != nullptr ? entry->plannedLoad : &PlannedLoad;
        probe.resize = entry->resize != nullptr ? &PlannedResize : nullptr;
        probe.read = entry->read;
        probe.block = entry->block;
    }
    static void PlannedLoad(const void* entry, Base& object, PropertyArchive& archive)
    {
        static_cast<const Entry*>(entry)->load(static_cast<C&>(object), archive);
    }
    static void PlannedResize(const void* entry, Base& object, PropertyArchive& archive)
    {
        static_cast<const Entry*>(entry)->resize(static_cast<C&>(object), archive);
    }

    // A remembered finding: the name's serial in the low bits, the entry's place plus one (0:
    // not this list's) above them, in one word so that no reader sees half of one.
    static constexpr int kSerialBits = 48;
    static constexpr uint64_t kSerialMask = (uint64_t{1} << kSerialBits) - 1;

    std::vector<Entry> m_entries;
    NameMatch m_match;
    mutable std::array<std::atomic<uint64_t>, 16> m_found{};
};

namespace property_list_detail {

template <class M>
struct MemberOf;
template <class C, class V>
struct MemberOf<V C::*> {
    using Class = C;
    using Value = V;
};

// What a member of type V is written as unless told: enums as 32-bit integers.
template <class V>
using DefaultStored = std::conditional_t<std::is_enum_v<V>, int32_t, V>;

// The class and value type of a captureless, non-generic lambda's call.
template <class F>
struct Call;
template <class L, class R, class... A>
struct Call<R (L::*)(A...) const> {
    using Result = R;
    using First = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
    using Last = std::remove_cvref_t<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>>;
};
template <class L>
using CallOf = Call<decltype(&L::operator())>;

template <class T>
constexpr bool isReference = std::is_pointer_v<T> && std::is_base_of_v<Base, std::remove_cv_t<std::remove_pointer_t<T>>>;

// A codec's functions in the form a load plan calls them (the entry is known by then).
template <class C, auto Load>
void PlannedLoadOf(const void*, Base& object, PropertyArchive& archive)
{
    Load(static_cast<C&>(object), archive);
}
template <class C, auto Read>
bool PlannedReadOf(const void*, Base& object, CArchive& ar, int kind)
{
    return Read(static_cast<C&>(object), ar, kind);
}
template <class C, auto Read>
void PlannedBlockOf(const void*, Base& object, CArchive& ar)
{
    Read(static_cast<C&>(object), ar);
}

// An entry with the load as its plan calls it.
template <class Codec>
StoredProperty<typename Codec::Class> WithPlan(StoredProperty<typename Codec::Class> entry)
{
    entry.plannedLoad = &PlannedLoadOf<typename Codec::Class, &Codec::Load>;
    return entry;
}

// The bytes of a plain value alone, as WriteValue puts them after the name and kind (the
// payload's WriteValue, written out here so that it inlines: a 32-bit integer of the int and
// unsigned kinds compressed, anything else as its archive form).
template <class T>
void WritePlain(CArchive& ar, const T& value, Storage::StorageType kind)
{
    if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t>) {
        if (kind == Storage::IntKind || kind == Storage::UIntKind) {
            CompressionInteger::Write(static_cast<uint32_t>(value), ar);
            return;
        }
    }
    ar << value;
}

// What StoreProperty writes with the payload of the value, without making the payload.
template <class T>
void WriteValue(PropertyArchive& archive, const std::string& cls, const std::string& name, const T& value,
                Storage::StorageType kind)
{
    archive.WritePropertyName(cls, name, false);
    if constexpr (std::is_same_v<T, std::string>) {
        archive.WritePropertyType(cls, name, Storage::StringKind);
        archive.GetArchive() << value;
    } else if constexpr (isReference<T>) {
        archive.WritePropertyType(cls, name, Storage::ObjectKind);
        archive.WriteObjectReference(const_cast<Base*>(static_cast<const Base*>(value)));
    } else {
        archive.WritePropertyType(cls, name, kind);
        PropertyStorageSimple<T>::WriteValue(value, kind, archive.GetArchive());
    }
}

// The loaded value as T; false (value untouched) when the payload is of another kind.
template <class T>
bool ReadValue(PropertyArchive& archive, T& value)
{
    if constexpr (isReference<T>) {
        value = archive.GetObjectValue();
        return true;
    } else {
        return archive.GetValue(value);
    }
}

// Values that a load plan reads without a payload: the types of the plain payloads and text.
template <class T>
inline constexpr bool isPlain = simpleStorageForm<T> != Storage::Form::Other || std::is_same_v<T, std::string>;

// Reads a value of the stored kind as the payload of that kind reads it, when that payload is
// the one a T is taken from (ReadValue); false, with nothing read, for any other kind.
template <class T>
bool ReadPlain(CArchive& ar, int kind, T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        if (kind != Storage::StringKind)
            return false;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        if (kind == Storage::IntKind) {
            value = CompressionInteger::ReadInteger(ar);
            return true;
        }
        if (kind != Storage::LongKind)
            return false;
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        if (kind == Storage::UIntKind) {
            value = CompressionInteger::ReadUnsignedInteger(ar);
            return true;
        }
        if (kind != Storage::ULongKind)
            return false;
    } else {
        if (kind != defaultStorageKind<T>)
            return false;
    }
    ar >> value;
    return true;
}

template <auto Member, class Stored, auto Accept>
struct FieldCodec {
    using Class = typename MemberOf<decltype(Member)>::Class;
    using Value = typename MemberOf<decltype(Member)>::Value;

    static void Store(Class& self, PropertyArchive& archive, const std::string& cls, const StoredProperty<Class>& entry)
    {
        WriteValue<Stored>(archive, cls, entry.name, static_cast<Stored>(self.*Member), entry.kind);
    }
    static void Load(Class& self, PropertyArchive& archive)
    {
        Stored value{};
        if (!ReadValue(archive, value))
            return;
        if constexpr (!std::is_null_pointer_v<decltype(Accept)>) {
            if (!Accept(value))
                return;
        }
        self.*Member = static_cast<Value>(value);
    }
    static void Write(Class& self, PropertyArchive& archive, Storage::StorageType kind)
    {
        WritePlain<Stored>(archive.GetArchive(), static_cast<Stored>(self.*Member), kind);
    }
    static constexpr typename StoredProperty<Class>::Write WriteOrNone()
    {
        if constexpr (isPlain<Stored>)
            return &Write;
        else
            return nullptr;
    }
    static bool Read(Class& self, CArchive& ar, int kind)
    {
        Stored value{};
        if (!ReadPlain(ar, kind, value))
            return false;
        if constexpr (!std::is_null_pointer_v<decltype(Accept)>) {
            if (!Accept(value))
                return true;
        }
        self.*Member = static_cast<Value>(value);
        return true;
    }
    static constexpr typename StoredProperty<Class>::Read ReadOrNone()
    {
        if constexpr (isPlain<Stored>)
            return &PlannedReadOf<Class, &Read>;
        else
            return nullptr;
    }
};

template <auto Member, std::size_t Index>
struct ElementCodec {
    using Class = typename MemberOf<decltype(Member)>::Class;
    using Value = std::remove_cvref_t<decltype((std::declval<Class&>().*Member)[Index])>;

    static void Store(Class& self, PropertyArchive& archive, const std::string& cls, const StoredProperty<Class>& entry)
    {
        WriteValue<Value>(archive, cls, entry.name, (self.*Member)[Index], entry.kind);
    }
    static void Load(Class& self, PropertyArchive& archive) { ReadValue(archive, (self.*Member)[Index]); }
    static void Write(Class& self, PropertyArchive& archive, Storage::StorageType kind)
    {
        WritePlain<Value>(archive.GetArchive(), (self.*Member)[Index], kind);
    }
    static constexpr typename StoredProperty<Class>::Write WriteOrNone()
    {
        if constexpr (isPlain<Value>)
            return &Write;
        else
            return nullptr;
    }
    static bool Read(Class& self, CArchive& ar, int kind)
    {
        Value value{};
        if (!ReadPlain(ar, kind, value))
            return false;
        (self.*Member)[Index] = value;
        return true;
    }
    static constexpr typename StoredProperty<Class>::Read ReadOrNone()
    {
        if constexpr (isPlain<Value>)
            return &PlannedReadOf<Class, &Read>;
        else
            return nullptr;
    }
};

template <class Get, class Set>
struct ValueCodec {
    using Class = typename CallOf<Get>::First;
    using Value = typename CallOf<Get>::Result;

    static void Store(Class& self, PropertyArchive& archive, const std::string& cls, const StoredProperty<Class>& entry)
    {
        WriteValue<Value>(archive, cls, entry.name, Get{}(self), entry.kind);
    }
    static void Load(Class& self, PropertyArchive& archive)
    {
        typename CallOf<Set>::Last value{};
        if (ReadValue(archive, value))
            Set{}(self, value);
    }
    static void Write(Class& self, PropertyArchive& archive, Storage::StorageType kind)
    {
        if constexpr (isReference<Value>)
            archive.WriteObjectReference(const_cast<Base*>(static_cast<const Base*>(Get{}(self))));
        else
            WritePlain<Value>(archive.GetArchive(), Get{}(self), kind);
    }
    static constexpr typename StoredProperty<Class>::Write WriteOrNone()
    {
        if constexpr (isPlain<Value> || isReference<Value>)
            return &Write;
        else
            return nullptr;
    }
    static bool Read(Class& self, CArchive& ar, int kind)
    {
        typename CallOf<Set>::Last value{};
        if (!ReadPlain(ar, kind, value))
            return false;
        Set{}(self, value);
        return true;
    }
    static constexpr typename StoredProperty<Class>::Read ReadOrNone()
    {
        if constexpr (isPlain<typename CallOf<Set>::Last>)
            return &PlannedReadOf<Class, &Read>;
        else
            return nullptr;
    }
};

template <class Write, class Read>
struct BlockCodec {
    using Class = typename CallOf<Read>::First;

    static void Store(Class& self, PropertyArchive& archive, const std::string& cls, const StoredProperty<Class>& entry)
    {
        StoreBlock(archive, cls, entry.name, [&self](CArchive& ar) { Write{}(self, ar); });
    }
    static void Load(Class& self, PropertyArchive& archive)
    {
        ReadBlock(archive, [&self](CArchive& ar) { Read{}(self, ar); });
    }
    static void Settled(Class& self, PropertyArchive& archive, Storage::StorageType)
    {
        StoreBlockValue(archive, [&self](CArchive& ar) { Write{}(self, ar); });
    }
    static void ReadFrom(Class& self, CArchive& ar) { Read{}(self, ar); }
};

template <class Elements, class PayloadOf, class Take, class Resize>
struct ArrayCodec {
    using Class = typename CallOf<Take>::First;

    static void Store(Class& self, PropertyArchive& archive, const std::string& cls, const StoredProperty<Class>& entry)
    {
        StoreArrayProperty(archive, cls, entry.name, Elements{}(self), PayloadOf{});
    }
    static void Load(Class& self, PropertyArchive& archive) { Take{}(self, archive); }
    static void SizeArray(Class& self, PropertyArchive& archive) { Resize{}(self, archive); }
    // Elements given as references: the count, then each reference without its payload.
    static void Settled(Class& self, PropertyArchive& archive, Storage::StorageType)
    {
        const auto& elements = Elements{}(self);
        CompressionInteger::Write(static_cast<int32_t>(std::size(elements)), archive.GetArchive());
        for (const auto& element : elements)
            archive.WriteObjectReference(PayloadOf{}(element).GetData());
    }
    static constexpr typename StoredProperty<Class>::Write WriteOrNone()
    {
        using Payload = decltype(PayloadOf{}(*std::begin(Elements{}(std::declval<Class&>()))));
        if constexpr (std::is_same_v<std::remove_cvref_t<Payload>, PropertyStorageObject>)
            return &Settled;
        else
            return nullptr;
    }
};

template <class StoreF, class LoadF>
struct CustomCodec {
    using Class = typename CallOf<LoadF>::First;

    static void Store(Class& self, PropertyArchive& archive, const std::string& cls, const StoredProperty<Class>& entry)
    {
        StoreF{}(self, archive, cls, entry.name);
    }
    static void Load(Class& self, PropertyArchive& archive) { LoadF{}(self, archive); }
};

template <class Get, class LoadF>
struct ReferenceCodec {
    using Class = typename CallOf<LoadF>::First;

    static Base* Target(Class& self) { return const_cast<Base*>(static_cast<const Base*>(Get{}(self))); }
    static void Store(Class& self, PropertyArchive& archive, const std::string& cls, const StoredProperty<Class>& entry)
    {
        WriteValue<Base*>(archive, cls, entry.name, Target(self), Storage::ObjectKind);
    }
    static void Load(Class& self, PropertyArchive& archive) { LoadF{}(self, archive); }
    static void Settled(Class& self, PropertyArchive& archive, Storage::StorageType)
    {
        archive.WriteObjectReference(Target(self));
    }
};

} // namespace property_list_detail

// The entry forms of a list.
namespace prop {

// An accept test for loaded sizes and radii: a value that is no finite number is dropped.
inline bool IsFiniteValue(float value)
{
    return std::isfinite(value);
}

template <auto Member, class Stored = property_list_detail::DefaultStored<
                           typename property_list_detail::MemberOf<decltype(Member)>::Value>,
          auto Accept = nullptr>
StoredProperty<typename property_list_detail::MemberOf<decltype(Member)>::Class>
Field(const char* name, Storage::StorageType kind = defaultStorageKind<Stored>)
{
    using Codec = property_list_detail::FieldCodec<Member, Stored, Accept>;
    return property_list_detail::WithPlan<Codec>(
        {name, kind, false, &Codec::Store, &Codec::Load, nullptr, Codec::ReadOrNone(), Codec::WriteOrNone()});
}

template <auto Member, std::size_t Index,
          class Stored = std::remove_cvref_t<decltype((std::declval<typename property_list_detail::MemberOf<
                                                           decltype(Member)>::Class&>().*Member)[Index])>>
StoredProperty<typename property_list_detail::MemberOf<decltype(Member)>::Class>
Element(const char* name, Storage::StorageType kind = defaultStorageKind<Stored>)
{
    using Codec = property_list_detail::ElementCodec<Member, Index>;
    return property_list_detail::WithPlan<Codec>(
        {name, kind, false, &Codec::Store, &Codec::Load, nullptr, Codec::ReadOrNone(), Codec::WriteOrNone()});
}

template <class Get, class Set>
StoredProperty<typename property_list_detail::CallOf<Get>::First>
Value(const char* name, Get, Set,
      Storage::StorageType kind = defaultStorageKind<typename property_list_detail::CallOf<Get>::Result>)
{
    using Codec = property_list_detail::ValueCodec<Get, Set>;
    return property_list_detail::WithPlan<Codec>(
        {name, kind, false, &Codec::Store, &Codec::Load, nullptr, Codec::ReadOrNone(), Codec::WriteOrNone()});
}

template <class Write, class Read>
StoredProperty<typename property_list_detail::CallOf<Read>::First> Block(const char* name, Write, Read)
{
    using Codec = property_list_detail::BlockCodec<Write, Read>;
    return property_list_detail::WithPlan<Codec>(
        {name, Storage::ArchiveKind, false, &Codec::Store, &Codec::Load, nullptr, nullptr, &Codec::Settled,
         &property_list_detail::PlannedBlockOf<typename Codec::Class, &Codec::ReadFrom>});
}

template <class Elements, class PayloadOf, class Take>
StoredProperty<typename property_list_detail::CallOf<Take>::First> Array(const char* name, Elements, PayloadOf, Take)
{
    using Class = typename property_list_detail::CallOf<Take>::First;
    using Codec = property_list_detail::ArrayCodec<Elements, PayloadOf, Take, void (*)(Class&, PropertyArchive&)>;
    return property_list_detail::WithPlan<Codec>(
        {name, Storage::ObjectKind, true, &Codec::Store, &Codec::Load, nullptr, nullptr, Codec::WriteOrNone()});
}

template <class Elements, class PayloadOf, class Take, class Resize>
StoredProperty<typename property_list_detail::CallOf<Take>::First> Array(const char* name, Elements, PayloadOf, Take,
                                                                         Resize)
{
    using Codec = property_list_detail::ArrayCodec<Elements, PayloadOf, Take, Resize>;
    return property_list_detail::WithPlan<Codec>({name, Storage::ObjectKind, true, &Codec::Store, &Codec::Load,
                                                  &Codec::SizeArray, nullptr, Codec::WriteOrNone()});
}

template <class StoreF, class LoadF>
StoredProperty<typename property_list_detail::CallOf<LoadF>::First> Custom(const char* name, StoreF, LoadF,
                                                                          bool isArray = false)
{
    using Codec = property_list_detail::CustomCodec<StoreF, LoadF>;
    return property_list_detail::WithPlan<Codec>({name, Storage::ObjectKind, isArray, &Codec::Store, &Codec::Load, nullptr});
}

// An object reference that loads by hand: get(const C&) -> pointer to a Base, load(C&, archive).
template <class Get, class LoadF>
StoredProperty<typename property_list_detail::CallOf<LoadF>::First> Reference(const char* name, Get, LoadF)
{
    using Codec = property_list_detail::ReferenceCodec<Get, LoadF>;
    return property_list_detail::WithPlan<Codec>(
        {name, Storage::ObjectKind, false, &Codec::Store, &Codec::Load, nullptr, nullptr, &Codec::Settled});
}

} // namespace prop

} // namespace Halcyne
