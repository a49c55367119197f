// DataStorage: one typed value of an object's user properties (a number, a string, an array, an
// object) with access flags, and its archive form.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>

class CArchive;
class CObject;

namespace Halcyne {

class Base;

class DataStorage {
public:
    enum Type : int32_t {
        Empty = 0,
        Pointer = 1,   // an untyped pointer, not owned; after loading only its 4 stored bytes
        Long = 2,      // 32-bit integer
        LongArray = 3,
        Float = 4,
        FloatArray = 5,
        String = 6,    // the characters and a terminating zero
        ByteArray = 7,
        ObjectValue = 8, // an object's identifier; an object other than a tree node read from
                         // an archive is owned
    };
    enum Flag : unsigned { Temporary = 1, Readable = 2, Writable = 4 };

    // Empty and readable.
    DataStorage();
    explicit DataStorage(int32_t value, unsigned flags = Readable);
    explicit DataStorage(float value, unsigned flags = Readable);
    DataStorage(void* pointer, unsigned flags);
    DataStorage(int32_t count, const int32_t* values, unsigned flags);
    DataStorage(int32_t count, const float* values, unsigned flags);
    DataStorage(int32_t count, const uint8_t* values, unsigned flags);
    // A null text gives count 0 and no characters.
    DataStorage(const char* text, unsigned flags);
    // The object's identifier, 0 for null.
    DataStorage(const Base* object, unsigned flags);

    // Flags and value; blocks are duplicated; a copy refers to an owned object without owning it.
    DataStorage(const DataStorage& other);
    DataStorage& operator=(const DataStorage& other);
    DataStorage(DataStorage&& other) noexcept;
    DataStorage& operator=(DataStorage&& other) noexcept;
    ~DataStorage();

    Type GetType() const { return m_type; }
    int32_t GetCount() const { return m_count; }

    // True and the value when the type matches, else false with the arguments untouched.
    bool Get(int32_t& value) const;
    bool Get(int32_t& count, const int32_t*& values) const;
    bool Get(float& value) const;
    bool Get(int32_t& count, const float*& values) const;
    // A pointer value read from an archive is opaque data and gives null.
    bool Get(void*& pointer) const;
    // A string without a terminating zero (damaged input) reads as "".
    bool Get(const char*& text) const;
    bool Get(int32_t& count, const uint8_t*& bytes) const;
    // The object found again through the stored identifier; null once it is gone.
    bool Get(Base*& object) const;

    // "%d", "%f" or "%s" of a long, float or string; empty for other types.
    std::string GetAsString() const;
    // "%*d", "%*.*f" or "%*s" with the width (and precision).
    std::string GetAsString(int32_t width, int32_t precision) const;
    // Stores the flags, then: a string takes the text; a long or float reads a number from the
    // front of the text (leading blanks skipped, the rest ignored) and keeps its value when
    // there is none. Answers whether the value was set.
    bool SetFromString(const std::string& text, unsigned flags);

    bool IsPrivate() const { return m_flags == 0; }
    void SetPrivate(bool on);
    bool IsTemporary() const { return (m_flags & Temporary) != 0; }
    bool IsReadable() const { return (m_flags & Readable) != 0; }
    bool IsWritable() const { return (m_flags & Writable) != 0; }
    void SetTemporary(bool on) { SetFlag(Temporary, on); }
    void SetReadable(bool on) { SetFlag(Readable, on); }
    void SetWritable(bool on) { SetFlag(Writable, on); }
    unsigned GetFlags() const { return m_flags; }

    // Type and count (32-bit), the flags' low byte, then the value: 4 bytes for a long, float or
    // pointer, the object in the archive's object form, the bytes of a block. Reading checks
    // the block size against the bytes left and raises CArchiveException on damage, leaving
    // this value as it was.
    //
    // In a block of a property stream (a document) an object is a node of the tree the stream
    // holds, not a copy of it: its object form would drag its parent and children, the whole
    // tree, into the value. Such a value is written as a reference record of the class
    // "XXStreamReference" (the object's identifier in the stream, 32-bit) and read as that
    // identifier, which the stream resolves once all of it is read (ResolveStreamObject);
    // until then the value gives null. An object outside the stream's tree is written as null:
    // it is no part of the document.
    void Serialize(CArchive& ar);

    // Whether the value names an object by its identifier in a stream still being read.
    bool NamesStreamObject() const { return (m_state & StreamIdentifier) != 0; }
    // Turns a stream identifier into the identifier of the object read for it (0: none).
    template <typename Resolve>
    void ResolveStreamObject(Resolve resolve)
    {
        if (NamesStreamObject()) {
            m_value.bits = resolve(m_value.bits);
            m_state = 0;
        }
    }
    // The identifier of the object value; 0 for null, for any other type and while unresolved.
    uint32_t GetObjectIdentifier() const { return m_type == ObjectValue ? Oid() : 0; }
    // Names another object instead (a copy's counterpart); only for object values.
    void SetObjectIdentifier(uint32_t oid);

    // The byte size of the value: 4 for the scalars, the block's size for arrays and strings.
    int64_t GetSize() const;

protected:
    void CopyData(const DataStorage& other);
    void DeleteData();

private:
    // An object value read from an archive, which this value owns.
    struct OwnedObject;
    enum State : uint8_t {
        PointerFromArchive = 1, // m_value.bits holds the 4 bytes a pointer was stored as
        OwnsObject = 2,         // m_value.owned holds the identifier and the object
        StreamIdentifier = 4,   // m_value.bits holds an identifier of the stream being read
    };

    void SetFlag(unsigned bit, bool on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }
    bool HasBlock() const;
    const uint8_t* Block() const { return HasBlock() ? m_value.block : nullptr; }
    // A new block of that many bytes from the data (none for 0 bytes).
    void SetBlock(const void* data, std::size_t bytes);
    uint32_t Oid() const;
    void StoreObject(CArchive& ar) const;
    void LoadObject(CArchive& ar);

    // An importer gives every atom a value or two: one value is three words, and only arrays,
    // strings and owned objects take a block of their own.
    int32_t m_count = 0;
    Type m_type = Empty;
    unsigned m_flags = Readable;
    uint8_t m_state = 0;
    union Value {
        uint64_t word = 0;  // clears every byte; empty braces would clear only the first member
        int32_t integer;
        float real;
        void* pointer;      // in-process pointer value
        uint32_t bits;      // an object's identifier, or a pointer's stored bytes
        uint8_t* block;     // owned; GetSize() bytes
        OwnedObject* owned; // owned
    } m_value{};
};

} // namespace Halcyne
