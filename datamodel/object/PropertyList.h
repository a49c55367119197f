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
//       Field<&Molecule::m_is2D>("Molecule 2D"),
//   }};
//   void Molecule::GetSetObjectProperties(PropertyArchive& archive)
//   {
//       kProperties.Visit(*this, archive, [&] { Geometric3d::GetSetObjectProperties(archive); });
//   }
//
// Entry forms (C is the class; lambdas capture nothing and are named by their type only):
//   Field<&C::m>(name [, kind])            a member as a plain value of its type; enums as 32-bit
//   Field<&C::m, Stored>(name [, kind])    ... written as Stored (int32_t member as uint32_t)
//   Field<&C::m, Stored, accept>(name)     ... a loaded value is taken only when accept(v)
//   Value(name, get, set [, kind])         get(const C&) -> T, set(C&, T); a T that points to a
//                                          Base is written as an object reference
//   Block(name, write, read)               a byte block: write(const C&, CArchive&),
//                                          read(C&, CArchive&); an empty block is not read
//   Array(name, elements, payloadOf, take [, resize])   elements(C&) -> range,
//                                          payloadOf(element) -> payload, take(C&, archive) per
//                                          loaded element, resize(C&, archive) before them
//   Custom(name, store, load [, isArray])  store(C&, archive, cls, name), load(C&, archive)
#pragma once

#include "datamodel/object/ObjectStore.h"
#include "datamodel/object/TextCompare.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace Halcyne {

class Base;

// How a loaded property's name is matched against the list.
enum class NameMatch : uint8_t { Exact, IgnoreCase };

template <class C>
struct StoredProperty {
    using Store = void (*)(C&, PropertyArchive&, const std::string& cls, const StoredProperty&);
    using Take = void (*)(C&, PropertyArchive&);

    std::string name;
    Storage::StorageType kind = Storage::ObjectKind; // of plain values; blocks and arrays say their own
    bool isArray = false;
    Store store = nullptr;
    Take load = nullptr;
    Take resize = nullptr; // arrays sized before their elements arrive
};

template <class C>
class PropertyList {
public:
    using Entry = StoredProperty<C>;

    PropertyList(NameMatch match, std::initializer_list<Entry> entries) : m_entries(entries), m_match(match) {}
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

    // One pass of the archive. basePass runs the base class's pass: before this class's
    // properties when storing and counting, instead of them for a name that is not in the list,
    // and for every other pass.
    template <class BasePass>
    void Visit(C& self, PropertyArchive& archive, BasePass basePass) const
    {
        switch (archive.GetMethodType()) {
        case PropertyArchive::LoadProperty:
            if (const Entry* entry = Find(archive.GetPropertyName())) {
                entry->load(self, archive);
                return;
            }
            break;
        case PropertyArchive::ResizeArray:
            if (const Entry* entry = Find(archive.GetPropertyName())) {
                if (entry->resize != nullptr)
                    entry->resize(self, archive);
                return;
            }
            break;
        case PropertyArchive::StoreProperties: {
            basePass();
            const std::string cls = self.GetClassHierarchyName();
            for (const Entry& entry : m_entries)
                entry.store(self, archive, cls, entry);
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
    std::vector<Entry> m_entries;
    NameMatch m_match;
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

template <class T>
void WriteValue(PropertyArchive& archive, const std::string& cls, const std::string& name, const T& value,
                Storage::StorageType kind)
{
    if constexpr (std::is_same_v<T, std::string>)
        StoreProperty(archive, cls, name, PropertyStorageString(value));
    else if constexpr (isReference<T>)
        StoreProperty(archive, cls, name, PropertyStorageObject(const_cast<Base*>(static_cast<const Base*>(value))));
    else
        StoreProperty(archive, cls, name, PropertyStorageSimple<T>(value, kind));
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
};

template <class Write, class Read>
struct BlockCodec {
    using Class = typename CallOf<Read>::First;

    static void Store(Class& self, PropertyArchive& archive, const std::string& cls, const StoredProperty<Class>& entry)
    {
        const Class& reading = self;
        StoreProperty(archive, cls, entry.name,
                      PropertyStorageArchive(MakeBlock([&reading](CArchive& ar) { Write{}(reading, ar); })));
    }
    static void Load(Class& self, PropertyArchive& archive)
    {
        ReadBlock(archive, [&self](CArchive& ar) { Read{}(self, ar); });
    }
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

} // namespace property_list_detail

template <auto Member, class Stored = property_list_detail::DefaultStored<
                           typename property_list_detail::MemberOf<decltype(Member)>::Value>,
          auto Accept = nullptr>
StoredProperty<typename property_list_detail::MemberOf<decltype(Member)>::Class>
Field(const char* name, Storage::StorageType kind = defaultStorageKind<Stored>)
{
    using Codec = property_list_detail::FieldCodec<Member, Stored, Accept>;
    return {name, kind, false, &Codec::Store, &Codec::Load, nullptr};
}

template <class Get, class Set>
StoredProperty<typename property_list_detail::CallOf<Get>::First>
Value(const char* name, Get, Set,
      Storage::StorageType kind = defaultStorageKind<typename property_list_detail::CallOf<Get>::Result>)
{
    using Codec = property_list_detail::ValueCodec<Get, Set>;
    return {name, kind, false, &Codec::Store, &Codec::Load, nullptr};
}

template <class Write, class Read>
StoredProperty<typename property_list_detail::CallOf<Read>::First> Block(const char* name, Write, Read)
{
    using Codec = property_list_detail::BlockCodec<Write, Read>;
    return {name, Storage::ArchiveKind, false, &Codec::Store, &Codec::Load, nullptr};
}

template <class Elements, class PayloadOf, class Take>
StoredProperty<typename property_list_detail::CallOf<Take>::First> Array(const char* name, Elements, PayloadOf, Take)
{
    using Class = typename property_list_detail::CallOf<Take>::First;
    using Codec = property_list_detail::ArrayCodec<Elements, PayloadOf, Take, void (*)(Class&, PropertyArchive&)>;
    return {name, Storage::ObjectKind, true, &Codec::Store, &Codec::Load, nullptr};
}

template <class Elements, class PayloadOf, class Take, class Resize>
StoredProperty<typename property_list_detail::CallOf<Take>::First> Array(const char* name, Elements, PayloadOf, Take,
                                                                         Resize)
{
    using Codec = property_list_detail::ArrayCodec<Elements, PayloadOf, Take, Resize>;
    return {name, Storage::ObjectKind, true, &Codec::Store, &Codec::Load, &Codec::SizeArray};
}

template <class StoreF, class LoadF>
StoredProperty<typename property_list_detail::CallOf<LoadF>::First> Custom(const char* name, StoreF, LoadF,
                                                                          bool isArray = false)
{
    using Codec = property_list_detail::CustomCodec<StoreF, LoadF>;
    return {name, Storage::ObjectKind, isArray, &Codec::Store, &Codec::Load, nullptr};
}

} // namespace Halcyne
