// Storage: the payload of one property value in the property stream, and its kinds. A payload
// knows its storage kind and the bytes of its value; when storing it first hands its kind to the
// archive, when loading it reads the value only (the kind was read to make it).
//
//   kind  payload                             bytes of the value
//   0     PropertyStorageObject               object reference
//   1     PropertyStorageString               string form
//   2     PropertyStorageArchive              32-bit length, then the bytes
//   3-6   PropertyStorageSimple<int8_t, uint8_t, int16_t, uint16_t>   1, 1, 2, 2 bytes
//   7, 8  PropertyStorageSimple<int32_t, uint32_t>   compressed integer
//   9, 10 PropertyStorageSimple<int32_t, uint32_t>   4 bytes
//   11-13 PropertyStorageSimple<float, double, bool> 4, 8, 1 bytes (a bool reads any nonzero as true)
//   14    PropertyStoragePair                 two object references
#pragma once

#include "platform/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Halcyne {

class Base;
class PropertyArchive;

class Storage : public CObject {
public:
    enum StorageType : int {
        ObjectKind = 0,
        StringKind = 1,
        ArchiveKind = 2,
        CharKind = 3,
        UCharKind = 4,
        ShortKind = 5,
        UShortKind = 6,
        IntKind = 7,
        UIntKind = 8,
        LongKind = 9,
        ULongKind = 10,
        FloatKind = 11,
        DoubleKind = 12,
        BoolKind = 13,
        PairKind = 14,
    };

    // Which payload class made the object (the one its constructor names), so that the loaders
    // of the property passes tell payloads apart without a dynamic_cast per value.
    enum class Form : uint8_t {
        Other, Int8, UInt8, Int16, UInt16, Int32, UInt32, Float, Double, Bool, Object, Pair, String, Block
    };

    explicit Storage(StorageType kind) : m_kind(kind) {}
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    StorageType GetStorageType() const { return m_kind; }
    Form GetForm() const { return m_form; }

    // The class library's archive operation does nothing for a payload.
    void Serialize(CArchive& ar) override;
    // Storing: the kind to the archive, then the value. Loading: the value.
    virtual void Serialize(const std::string& className, const std::string& propertyName, PropertyArchive& archive) = 0;

    // Object references the payload carries (1 for kind 0, 2 for kind 14, else 0).
    virtual int GetReferenceCount() const { return 0; }
    virtual void SetReference(int position, Base* object);

    // Loading: reads the kind and answers an empty payload of it; null when storing. An unknown
    // kind raises CArchiveException: the stream cannot be followed past it.
    static std::unique_ptr<Storage> GetStorageObject(const std::string& className, const std::string& propertyName,
                                                     PropertyArchive& archive);

protected:
    static void WriteCompressedInteger(int32_t value, CArchive& ar);
    static void WriteCompressedInteger(uint32_t value, CArchive& ar);
    static int32_t ReadCompressedInteger(CArchive& ar);
    static uint32_t ReadCompressedUnsignedInteger(CArchive& ar);

    void SetForm(Form form) { m_form = form; }

private:
    static std::unique_ptr<Storage> CreateSimpleStorage(StorageType kind);

    StorageType m_kind;
    Form m_form = Form::Other;
};

// The form of the plain payload of a value type.
template <typename T> inline constexpr Storage::Form simpleStorageForm = Storage::Form::Other;
template <> inline constexpr Storage::Form simpleStorageForm<int8_t> = Storage::Form::Int8;
template <> inline constexpr Storage::Form simpleStorageForm<uint8_t> = Storage::Form::UInt8;
template <> inline constexpr Storage::Form simpleStorageForm<int16_t> = Storage::Form::Int16;
template <> inline constexpr Storage::Form simpleStorageForm<uint16_t> = Storage::Form::UInt16;
template <> inline constexpr Storage::Form simpleStorageForm<int32_t> = Storage::Form::Int32;
template <> inline constexpr Storage::Form simpleStorageForm<uint32_t> = Storage::Form::UInt32;
template <> inline constexpr Storage::Form simpleStorageForm<float> = Storage::Form::Float;
template <> inline constexpr Storage::Form simpleStorageForm<double> = Storage::Form::Double;
template <> inline constexpr Storage::Form simpleStorageForm<bool> = Storage::Form::Bool;

// The storage kind a value type takes unless told otherwise.
template <typename T> inline constexpr Storage::StorageType defaultStorageKind = Storage::ObjectKind;
template <> inline constexpr Storage::StorageType defaultStorageKind<int8_t> = Storage::CharKind;
template <> inline constexpr Storage::StorageType defaultStorageKind<uint8_t> = Storage::UCharKind;
template <> inline constexpr Storage::StorageType defaultStorageKind<int16_t> = Storage::ShortKind;
template <> inline constexpr Storage::StorageType defaultStorageKind<uint16_t> = Storage::UShortKind;
template <> inline constexpr Storage::StorageType defaultStorageKind<int32_t> = Storage::IntKind;
template <> inline constexpr Storage::StorageType defaultStorageKind<uint32_t> = Storage::UIntKind;
template <> inline constexpr Storage::StorageType defaultStorageKind<float> = Storage::FloatKind;
template <> inline constexpr Storage::StorageType defaultStorageKind<double> = Storage::DoubleKind;
template <> inline constexpr Storage::StorageType defaultStorageKind<bool> = Storage::BoolKind;

// A plain value. The kind decides the bytes: 7 and 8 are compressed, 9 and 10 four plain bytes.
template <typename T>
class PropertyStorageSimple : public Storage {
public:
    static constexpr Form kForm = simpleStorageForm<T>;

    explicit PropertyStorageSimple(T value = T(), StorageType kind = defaultStorageKind<T>)
        : Storage(kind), m_value(value)
    {
        SetForm(kForm);
    }
    T GetData() const { return m_value; }
    void SetData(T value) { m_value = value; }

    using Storage::Serialize;
    void Serialize(const std::string& className, const std::string& propertyName, PropertyArchive& archive) override;
    // The bytes of a value of the kind, as Serialize stores them after the kind.
    static void WriteValue(T value, StorageType kind, CArchive& ar);

private:
    T m_value;
};

extern template class PropertyStorageSimple<int8_t>;
extern template class PropertyStorageSimple<uint8_t>;
extern template class PropertyStorageSimple<int16_t>;
extern template class PropertyStorageSimple<uint16_t>;
extern template class PropertyStorageSimple<int32_t>;
extern template class PropertyStorageSimple<uint32_t>;
extern template class PropertyStorageSimple<float>;
extern template class PropertyStorageSimple<double>;
extern template class PropertyStorageSimple<bool>;

// One object reference (not owned).
class PropertyStorageObject : public Storage {
public:
    static constexpr Form kForm = Form::Object;

    explicit PropertyStorageObject(Base* object = nullptr) : Storage(ObjectKind), m_object(object) { SetForm(kForm); }
    Base* GetData() const { return m_object; }
    void SetData(Base* object) { m_object = object; }

    using Storage::Serialize;
    void Serialize(const std::string& className, const std::string& propertyName, PropertyArchive& archive) override;
    int GetReferenceCount() const override { return 1; }
    void SetReference(int position, Base* object) override;

private:
    Base* m_object;
};

// Two object references (not owned); position 0 is the first, any other the second.
class PropertyStoragePair : public Storage {
public:
    static constexpr Form kForm = Form::Pair;

    PropertyStoragePair(Base* first = nullptr, Base* second = nullptr)
        : Storage(PairKind), m_first(first), m_second(second)
    {
        SetForm(kForm);
    }
    Base* GetData(int position) const { return position == 0 ? m_first : m_second; }
    void SetData(int position, Base* object) { (position == 0 ? m_first : m_second) = object; }

    using Storage::Serialize;
    void Serialize(const std::string& className, const std::string& propertyName, PropertyArchive& archive) override;
    int GetReferenceCount() const override { return 2; }
    void SetReference(int position, Base* object) override { SetData(position, object); }

private:
    Base* m_first;
    Base* m_second;
};

class PropertyStorageString : public Storage {
public:
    static constexpr Form kForm = Form::String;

    explicit PropertyStorageString(std::string text = {}) : Storage(StringKind), m_text(std::move(text))
    {
        SetForm(kForm);
    }
    const std::string& GetData() const { return m_text; }
    void SetData(std::string text) { m_text = std::move(text); }

    using Storage::Serialize;
    void Serialize(const std::string& className, const std::string& propertyName, PropertyArchive& archive) override;

private:
    std::string m_text;
};

// A block of bytes the payload owns.
class PropertyStorageArchive : public Storage {
public:
    static constexpr Form kForm = Form::Block;

    explicit PropertyStorageArchive(std::vector<uint8_t> bytes = {}) : Storage(ArchiveKind), m_bytes(std::move(bytes))
    {
        SetForm(kForm);
    }
    const uint8_t* GetData() const { return m_bytes.data(); }
    int GetLength() const { return static_cast<int>(m_bytes.size()); }
    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }
    void SetData(std::vector<uint8_t> bytes) { m_bytes = std::move(bytes); }

    using Storage::Serialize;
    void Serialize(const std::string& className, const std::string& propertyName, PropertyArchive& archive) override;

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace Halcyne
