// PropertyArchive: the visitor handed to each class's GetSetObjectProperties, and the writer and
// reader of object records in the property stream.
//
// Record of one object: its identifier (compressed), its class hierarchy, its number of
// properties, then each property: name and array flag, storage kind and value; an array gives
// its element count (compressed) and then name, kind and value per element. An object is written
// in full where it is first referenced and as its identifier afterwards; a null reference is
// the byte 1.
//
// Records nest where they are first referenced (a chain of bonded atoms nests as deep as the
// chain is long). Neither direction recurses natively: while storing, a record's properties go
// straight into the stream until its first reference that opens a record of its own; the rest
// is collected (names, kinds and references as items, value bytes in a buffer) and emitted from
// an explicit stack of records after that record, so GetArchive() answers that buffer for the
// rest of the store pass (ask it again after writing a reference); while loading, records are
// read from an explicit stack of frames. Nesting past
// GetMaxNesting() is refused with CArchiveException.
//
// Objects made while loading belong to the archive until a class claims the ones it will own
// (ClaimLoaded); ReadProperties hands the top object to its caller. When a load fails, every
// object it made is destroyed; objects that no one claimed are destroyed with the archive
// unless the caller takes them (TakeUnclaimedObjects).
#pragma once

#include "datamodel/object/OidMap.h"
#include "datamodel/object/Storage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CArchive;
class CObject;

namespace Halcyne {

class Base;
class Catalog;
class ClassHierarchy;
class TreeNode;

class PropertyArchive {
public:
    enum MethodType : int {
        StoreProperties = 0, // write each property
        LoadProperty = 1,    // take the value of the current property when it is one's own
        CountProperties = 2, // IncrementNumberOfProperties once per property written (an array once)
        ResizeArray = 3,     // size one's own array property to GetArraySize
        BeginObject = 4,
        EndObject = 5,
    };

    static constexpr std::size_t defaultMaxNesting = std::size_t{1} << 22;

    explicit PropertyArchive(CArchive& archive);
    PropertyArchive(const PropertyArchive&) = delete;
    PropertyArchive& operator=(const PropertyArchive&) = delete;
    // Runs the finish list, then destroys the loaded objects no one claimed.
    virtual ~PropertyArchive();

    // The underlying archive; during a store pass, the buffer that collects the value bytes.
    CArchive& GetArchive() { return *m_out; }
    bool IsStoring() const;
    bool IsLoading() const { return !IsStoring(); }

    MethodType GetMethodType() const { return m_method; }
    void SetMethodType(MethodType method) { m_method = method; }
    const std::string& GetPropertyName() const { return *m_propertyName; }
    // A number for the current name, the same for the same interned name and never given to
    // another name in the process; 0 when there is none.
    uint64_t GetPropertyNameSerial() const { return m_propertySerial; }
    void SetPropertyName(const std::string& name);
    // The payload of the current property while loading; valid for one pass only.
    Storage* GetProperty() const { return m_payload; }
    void SetProperty(Storage* payload) { m_payload = payload; }
    int GetArrayIndex() const { return m_arrayIndex; }
    void SetArrayIndex(int index) { m_arrayIndex = index; }
    int GetArraySize() const { return m_arraySize; }
    void SetArraySize(int size) { m_arraySize = size; }

    int GetNumberOfProperties() const { return m_propertyCount; }
    void ResetNumberOfProperties() { m_propertyCount = 0; }
    void IncrementNumberOfProperties() { ++m_propertyCount; }

    // The object-identifier map: written identifiers while storing, file identifier to the
    // identifier of the object made for it while loading.
    void AddOIDMapEntry(uint32_t key, uint32_t value) { m_oidMap.Set(key, value); }
    uint32_t GetOID(uint32_t key) const { return m_oidMap.Find(key); }
    bool IsOID(uint32_t key) const { return m_oidMap.Contains(key); }

    // Objects whose FinishLoading or FinishStoring runs when the archive is destroyed.
    void FinishObject(TreeNode* object);

    // Object values of user dictionaries, which live in byte blocks of the stream
    // (DataStorage). The stream whose block is being written or read on this thread; null
    // outside any.
    static PropertyArchive* GetBlockStream();
    // Storing: whether the object is part of what the stream holds: a node of a tree whose
    // top the stream has written or is writing, or an object it has written.
    bool HoldsObject(const Base& object) const;
    // Storing: keeps a record written into a block alive until the stream ends, so that no
    // other record is ever made at its address while a block's object graph remembers it.
    CObject* KeepWhileStoring(std::unique_ptr<CObject> record);
    // Loading: the object's user dictionary names objects by their stream identifiers; they
    // are resolved once the stream has read every object, before the finish list runs.
    void ResolveObjectValuesAtEnd(const Base& holder);

    template <typename T>
    void ChangeArraySize(std::vector<T>& array) const
    {
        array.resize(m_arraySize > 0 ? static_cast<std::size_t>(m_arraySize) : 0);
    }
    void ChangeArraySize(std::string*) const {}

    // The current payload as the kind a class expects; null, or false with the value
    // untouched, for any other kind, so that a damaged stream never hands a class a payload of
    // the wrong kind.
    template <typename P>
    static constexpr Storage::Form FormOf()
    {
        if constexpr (requires { P::kForm; })
            return P::kForm;
        else
            return Storage::Form::Other;
    }
    template <typename P>
    P* GetPropertyAs() const
    {
        if constexpr (FormOf<P>() != Storage::Form::Other) {
            // A payload's form is set by the payload class that made it, and no payload class
            // derives from another: only a payload of a class of its own needs the cast.
            if (m_payload == nullptr)
                return nullptr;
            if (m_payload->GetForm() == P::kForm)
                return static_cast<P*>(m_payload);
            return m_payload->GetForm() == Storage::Form::Other ? dynamic_cast<P*>(m_payload) : nullptr;
        } else {
            return dynamic_cast<P*>(m_payload);
        }
    }
    template <typename T>
    bool GetValue(T& value) const
    {
        const auto* simple = GetPropertyAs<PropertyStorageSimple<T>>();
        if (simple == nullptr)
            return false;
        value = simple->GetData();
        return true;
    }
    bool GetValue(std::string& value) const;
    // The object a reference payload refers to (position 1: the second of a pair); null for none.
    Base* GetObjectValue(int position = 0) const;

    // Load plans (PropertyList): while the first object of a class loads a name, the property
    // lists of its class levels report here which entry took it (the report ends the probe);
    // later objects of the class hand that name to the entry directly.
    struct LoadProbe {
        using Load = void (*)(const void* entry, Base& object, PropertyArchive& archive);
        using Read = bool (*)(const void* entry, Base& object, CArchive& ar, int kind);
        using Block = void (*)(const void* entry, Base& object, CArchive& ar);
        const Base* object = nullptr; // whose load is probed
        int visits = 0;               // lists asked so far
        bool fromOwnClass = false;    // the first list asked was the object's own class's
        const void* entry = nullptr;
        Load load = nullptr;
        Load resize = nullptr;
        Read read = nullptr;
        Block block = nullptr;
    };
    LoadProbe* GetLoadProbe() const { return m_probe; }
    void EndLoadProbe() { m_probe = nullptr; }

    // The names a property list passes while it stores its entries, recognised by address so
    // that their text is not compared again for every object. The class name is the list's
    // own copy for the pass; an entry's name lives as long as its list, and the entry's number
    // (NewEntryNumber) is never given to another. The hints end with the object.
    class StoreHint {
    public:
        StoreHint(PropertyArchive& archive, const std::string& className);
        StoreHint(const StoreHint&) = delete;
        StoreHint& operator=(const StoreHint&) = delete;
        ~StoreHint();
        void SetEntry(const std::string& propertyName, uint32_t entryNumber);
        // Whether the name and kind of the entry have been settled for the class: writing
        // them again would put nothing into the stream.
        bool IsSettled(uint32_t entryNumber) const
        {
            if (m_settled == nullptr)
                return false;
            return (entryNumber < m_settled->size() && (*m_settled)[entryNumber] != 0) || CheckSettled(entryNumber);
        }

    private:
        bool CheckSettled(uint32_t entryNumber) const;

        PropertyArchive& m_archive;
        std::vector<uint8_t>* m_settled = nullptr; // the class's row of settled entries, while collecting
        const std::string* m_outerClass;
        uint32_t m_outerClassId;
        const std::string* m_outerName;
        uint32_t m_outerEntry;
    };
    static uint32_t NewEntryNumber();
    // While a record's properties are being collected: its class name, kept by the archive,
    // when object is the record's object (a property list then need not ask the object for
    // it level by level); null otherwise.
    const std::string* GetStoringClassName(const Catalog* object) const;

    // A byte block written into a buffer the archive keeps for blocks, then stored as the
    // property's block payload (kind 2: 32-bit length and bytes), the same bytes as an
    // archive over a memory file of its own (object schema 10) would give. GetArchive() is
    // null while another block is being written: the caller then makes its own.
    class BlockWriter {
    public:
        explicit BlockWriter(PropertyArchive& archive);
        BlockWriter(const BlockWriter&) = delete;
        BlockWriter& operator=(const BlockWriter&) = delete;
        ~BlockWriter();
        CArchive* GetArchive() const { return m_ar; }
        void Store(const std::string& className, const std::string& propertyName);
        // The block's length and bytes alone, for a name and kind the archive has settled.
        void StoreValue();

    private:
        PropertyArchive& m_archive;
        PropertyArchive* m_outerStream;
        CArchive* m_ar = nullptr;
    };
    // An archive reading a loaded block in place, with the stream's object schema; null while
    // another block is being read.
    class BlockReader {
    public:
        BlockReader(PropertyArchive& archive, const uint8_t* data, std::size_t size);
        BlockReader(const BlockReader&) = delete;
        BlockReader& operator=(const BlockReader&) = delete;
        ~BlockReader();
        CArchive* GetArchive() const { return m_ar; }

    private:
        PropertyArchive& m_archive;
        PropertyArchive* m_outerStream;
        CArchive* m_ar = nullptr;
    };

    // Storing, as GetSetObjectProperties and the payloads call them.
    void WritePropertyName(const std::string& className, const std::string& propertyName, bool isArray);
    void WritePropertyType(const std::string& className, const std::string& propertyName, int kind);
    void WriteObjectReference(Base* object);
    // Loading one reference outside the record reader (an inline record is read in full).
    Base* ReadObjectReference();

    // Takes the ownership of an object this archive made while loading, for the object whose
    // pass is running; null when the object is not the archive's to give (someone claimed it,
    // it is the top object, it was not made here) or when the object owns, through what it
    // claimed, the object claiming it.
    template <typename T>
    std::unique_ptr<T> ClaimLoaded(T* object)
    {
        return std::unique_ptr<T>(Claim(object) ? object : nullptr);
    }
    // The loaded objects no one claimed, oldest first; the archive no longer destroys them.
    // They may own one another (an atom destroys its bonds): destroy them one at a time with
    // their liveness in view, or better leave them to the archive.
    std::vector<std::unique_ptr<CObject>> TakeUnclaimedObjects();
    // Whether a loaded object is still alive that no one claimed.
    bool HasUnclaimedObjects() const;
    // Records that parent now holds child, and refuses a loaded tree deeper than the bound.
    void NoteLoadedChild(TreeNode* parent, TreeNode* child);

    std::size_t GetMaxNesting() const { return m_maxNesting; }
    void SetMaxNesting(std::size_t levels) { m_maxNesting = levels; }

    // The byte forms of hierarchies, counts, names and kinds; the schema dictionary archive
    // replaces them.
    virtual void WriteClassHierarchy(const ClassHierarchy& hierarchy);
    virtual ClassHierarchy ReadClassHierarchy();
    // Writes the short form of a class the stream has introduced already and answers true;
    // false (nothing written) when the full hierarchy has to follow.
    virtual bool WriteKnownClassHierarchy(const std::string& className);
    // Whether WriteNumberOfProperties would write anything for the class now.
    virtual bool WantsNumberOfProperties(const std::string& className) const;
    virtual void WriteNumberOfProperties(const std::string& className, int count);
    virtual int ReadNumberOfProperties(const std::string& className);
    virtual std::string ReadPropertyName(const std::string& className, int position, bool& isArray);
    virtual int ReadPropertyType(const std::string& className, const std::string& propertyName);

protected:
    // Writing a property's name and flag, and its kind, at its place in the stream. True when
    // what was asked is settled for good: every later call for the same class and property
    // name writes nothing, so the archive may leave such calls out.
    virtual bool EmitPropertyName(const std::string& className, const std::string& propertyName, bool isArray);
    virtual bool EmitPropertyType(const std::string& className, const std::string& propertyName, int kind);
    // The underlying archive, also during a store pass.
    CArchive& Stream() { return m_archive; }

private:
    friend class Catalog;
    friend class TreeNode;
    struct Machine;

    void WriteRecord(Catalog& object, uint32_t oid);
    std::unique_ptr<CObject> ReadTopRecord();
    Base* ReadNested(bool reserveTop);
    Base* RunReader(bool reserveTop);
    void FinishLoadedTrees(std::size_t from);
    bool Claim(CObject* object);
    bool Claim(Base* object);
    // Whether the object's record is open in this load: its end is still to come.
    bool IsRecordOpen(const Base* object) const;
    // How many records this load has read so far.
    std::size_t GetLoadedRecordCount() const;
    // Takes an object back that a class let go of during a load: it stays alive like the
    // loaded objects no one claimed.
    void KeepUnclaimed(std::unique_ptr<Base> object);
    void RunFinishList();
    void ResolveObjectValues();
    void DestroyLoaded(std::size_t from);

    CArchive& m_archive;
    CArchive* m_out; // what GetArchive answers: the stream, or the scratch buffer of a record
    MethodType m_method = BeginObject;
    const std::string* m_propertyName;
    uint64_t m_propertySerial = 0;
    Storage* m_payload = nullptr;
    LoadProbe* m_probe = nullptr;
    int m_arrayIndex = 0;
    int m_arraySize = 0;
    int m_propertyCount = 0;
    OidMap m_oidMap;
    std::vector<uint32_t> m_finishList; // identifiers, so that destroyed objects are skipped
    std::vector<uint32_t> m_valueHolders; // identifiers of objects whose values name stream objects
    std::vector<std::unique_ptr<CObject>> m_writtenReferences;
    std::size_t m_maxNesting = defaultMaxNesting;
    std::unique_ptr<Machine> m_machine;
};

} // namespace Halcyne
