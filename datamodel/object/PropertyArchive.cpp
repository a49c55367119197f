// Object records of the property stream, written and read with explicit stacks.
#include "datamodel/object/PropertyArchive.h"

#include "core/Prefetch.h"
#include "datamodel/object/Base.h"
#include "datamodel/object/ClassHierarchy.h"
#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/Object.h"
#include "datamodel/object/ObjectStore.h"
#include "datamodel/object/OidSlots.h"
#include "datamodel/object/RuntimeMap.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "datamodel/object/TreeNode.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <algorithm>
#include <array>
#include <limits>
#include <atomic>
#include <bit>
#include <cstring>
#include <typeinfo>


namespace Halcyne {

namespace {
// The stream whose block is being written or read on this thread (GetBlockStream).
thread_local PropertyArchive* blockStream = nullptr;
} // namespace


namespace {

// Numbers every name interned by any archive of the process, never twice, so that a class's
// property list can remember what it found for a name across objects (PropertyList).
std::atomic<uint64_t> nextNameSerial{1};
// Numbers the entries of every property list.
std::atomic<uint32_t> nextEntryNumber{1};

const std::string& NoPropertyName()
{
    static const std::string empty;
    return empty;
}

// A reference to an object written before: the byte 0 and the compressed identifier, in one
// write (several to a record).
void WriteWrittenReference(CArchive& ar, uint32_t oid)
{
    uint8_t bytes[1 + CompressionInteger::kMaxBytes] = {0};
    ar.Write(bytes, static_cast<unsigned>(1 + CompressionInteger::Encode(oid, bytes + 1)));
}

} // namespace

struct PropertyArchive::Machine {
    // The buffer behind the archive that classes write their values to during a store pass.
    class ScratchBytes : public CFile {
    public:
        std::vector<uint8_t> bytes;

        void Write(const void* buffer, unsigned count) override
        {
            const auto* in = static_cast<const uint8_t*>(buffer);
            bytes.insert(bytes.end(), in, in + count);
        }
        uint64_t GetLength() const override { return bytes.size(); }
        uint64_t GetPosition() const override { return bytes.size(); }
        void Flush() override {}
    };

    // A file over bytes that stay where they are, for reading loaded blocks in place.
    class BlockView : public CFile {
    public:
        void Set(const uint8_t* data, std::size_t size)
        {
            m_data = data;
            m_size = size;
            m_position = 0;
        }
        unsigned Read(void* buffer, unsigned count) override
        {
            if (m_position >= m_size)
                return 0;
            const std::size_t n = std::min<std::size_t>(count, m_size - m_position);
            std::memcpy(buffer, m_data + m_position, n);
            m_position += n;
            return static_cast<unsigned>(n);
        }
        void Write(const void*, unsigned) override { AfxThrowNotSupportedException(); }
        uint64_t Seek(int64_t offset, unsigned from) override
        {
            const int64_t base = from == current ? static_cast<int64_t>(m_position)
                                 : from == end   ? static_cast<int64_t>(m_size)
                                                 : 0;
            if (base + offset < 0)
                throw CFileException(CFileException::badSeek);
            m_position = static_cast<std::size_t>(base + offset);
            return m_position;
        }
        uint64_t GetPosition() const override { return m_position; }
        uint64_t GetLength() const override { return m_size; }
        void Flush() override {}
        void Close() override { Set(nullptr, 0); }
        void Abort() override { Close(); }

    private:
        const uint8_t* m_data = nullptr;
        std::size_t m_size = 0;
        std::size_t m_position = 0;
    };
    // Blocks being written and read, each through one archive kept for the whole stream.
    std::unique_ptr<ScratchBytes> blockFile; // what a block's archive could not keep in its buffer
    std::unique_ptr<CArchive> blockWriter;
    bool blockWriting = false;
    std::unique_ptr<BlockView> blockView;
    std::unique_ptr<CArchive> blockReader;
    bool blockReading = false;
    // Blocks of planned properties, copied from the stream into the buffer of an archive
    // without a file.
    std::unique_ptr<CArchive> blockBytes;

    // Names that items and frames refer to, by number; the map's nodes keep their addresses.
    std::unordered_map<std::string, uint32_t> nameIds;
    std::vector<const std::string*> names;
    std::vector<uint64_t> serials; // by name number
    uint32_t InternSlow(const std::string& name)
    {
        const auto [it, added] = nameIds.try_emplace(name, static_cast<uint32_t>(names.size()));
        if (added) {
            names.push_back(&it->first);
            serials.push_back(nextNameSerial.fetch_add(1, std::memory_order_relaxed));
            successor.push_back(noName);
        }
        return it->second;
    }

    // Every object of a class asks for the same names in the same order (class names and
    // property names come in two interleaved runs), so each run remembers which name followed
    // which: a name is found by comparing it with the one expected, and hashed only when the
    // order changes.
    static constexpr uint32_t noName = static_cast<uint32_t>(-1);
    std::vector<uint32_t> successor; // by name number
    struct Run {
        uint32_t last = noName;
    };
    Run classRun, propertyRun;
    static bool Same(const std::string& a, const std::string& b)
    {
        return a.size() == b.size() && (a.empty() || a[0] == b[0]) &&
               std::memcmp(a.data(), b.data(), a.size()) == 0;
    }
    uint32_t InternInRun(Run& run, const std::string& name)
    {
        const uint32_t last = run.last;
        if (last != noName) {
            if (Same(*names[last], name))
                return last;
            const uint32_t expected = successor[last];
            if (expected != noName && Same(*names[expected], name)) {
                run.last = expected;
                return expected;
            }
        }
        const uint32_t id = InternSlow(name);
        if (last != noName)
            successor[last] = id;
        run.last = id;
        return id;
    }
    uint32_t InternClass(const std::string& name) { return InternInRun(classRun, name); }
    uint32_t InternProperty(const std::string& name) { return InternInRun(propertyRun, name); }

    // The names a property list hinted at (PropertyArchive::StoreHint): addresses of strings
    // alive while the hint stands, so an equal address is the same text.
    const std::string* hintClass = nullptr;
    uint32_t hintClassId = 0;
    const std::string* hintName = nullptr;
    uint32_t hintEntry = 0;
    std::vector<uint32_t> entryNames; // by entry number: name number plus one, 0 not yet
    uint32_t ClassOf(const std::string& name)
    {
        return &name == hintClass ? hintClassId : InternClass(name);
    }
    uint32_t PropertyOf(const std::string& name)
    {
        if (&name != hintName)
            return InternProperty(name);
        if (hintEntry >= entryNames.size())
            entryNames.resize(hintEntry + 1, 0);
        uint32_t& known = entryNames[hintEntry];
        if (known == 0)
            known = InternSlow(name) + 1;
        return known - 1;
    }

    // Storing: the names and kinds that the archive has settled for good, by class and
    // property name number; items for them are not collected, since they would write nothing.
    static constexpr uint8_t settledName = 1, settledType = 2;
    std::vector<std::vector<uint8_t>> settled;
    bool IsSettled(uint32_t cls, uint32_t name, uint8_t what) const
    {
        return cls < settled.size() && name < settled[cls].size() && (settled[cls][name] & what) != 0;
    }
    void Settle(uint32_t cls, uint32_t name, uint8_t what)
    {
        if (cls >= settled.size())
            settled.resize(cls + 1);
        std::vector<uint8_t>& row = settled[cls];
        if (name >= row.size())
            row.resize(name + 1, 0);
        row[name] |= what;
    }

    // Storing: by class name number, then property list entry number, 1 once the entry's name
    // and kind are settled for the class (StoreHint).
    std::vector<std::unique_ptr<std::vector<uint8_t>>> settledEntries;

    // Storing: what a class hands over during its store pass, in order. The value bytes go to
    // the scratch buffer; each item remembers how many buffer bytes came before it.
    struct WriteItem {
        enum class Op : uint8_t { Name, Type, Reference, Record };
        void* target = nullptr;    // the Base of a Reference, the Catalog of a Record
        uint32_t className = 0;    // name numbers
        uint32_t propertyName = 0;
        uint32_t bytesBefore = 0;  // counted from the start of the record's bytes
        uint32_t value = 0;        // the kind of a Type, the identifier of a Record
        Op op = Op::Name;
        bool isArray = false;
    };
    // One record being emitted: its items and buffer bytes, and how far emission has got.
    struct WriteFrame {
        Catalog* object = nullptr;
        std::size_t itemBegin = 0, itemEnd = 0, next = 0;
        uint64_t byteBegin = 0, byteEnd = 0, byteCursor = 0;
    };
    ClassHierarchy hierarchy; // of the record being opened, its room kept
    // The record being collected: its object, class name and the name's number.
    const Catalog* recordObject = nullptr;
    std::string recordClass;
    uint32_t recordClassId = 0;
    // Its row of settled entries (settledEntries), found by the first hint: every class level
    // of the record hints the record's class name.
    std::vector<uint8_t>* recordSettled = nullptr;
    std::unique_ptr<ScratchBytes> scratchFile;
    std::unique_ptr<CArchive> scratch;
    bool collecting = false;
    // The record's pass writes straight into the stream until its first reference that opens
    // a record of its own: only what comes from there on waits in the scratch buffer.
    bool direct = false;
    uint64_t collectStart = 0; // where the record being collected starts in the buffer
    std::vector<WriteItem> items; // items are copied out before anything adds to the list
    std::vector<WriteFrame> writeStack;

    // Loading: the load plan of each class, by class name number. A class's plan is for the
    // type of the first object made for it; an object of another type (a stream may give one
    // name different hierarchies) loads through the class levels every time.
    struct LoadTarget {
        enum class State : uint8_t { Unknown, General, Planned };
        State state = State::Unknown;
        const void* entry = nullptr;
        LoadProbe::Load load = nullptr;
        LoadProbe::Load resize = nullptr;
        LoadProbe::Read read = nullptr;
        LoadProbe::Block block = nullptr;
    };
    struct ClassPlan {
        const std::type_info* type = nullptr;
        std::vector<LoadTarget> targets; // by property name number
    };
    std::vector<ClassPlan> plans;
    bool IsPlanned(uint32_t cls, const Base& object)
    {
        if (cls >= plans.size())
            plans.resize(cls + 1);
        ClassPlan& plan = plans[cls];
        const std::type_info& type = typeid(object);
        if (plan.type == nullptr)
            plan.type = &type;
        return *plan.type == type;
    }
    LoadTarget& Target(uint32_t cls, uint32_t name)
    {
        std::vector<LoadTarget>& row = plans[cls].targets;
        if (name >= row.size())
            row.resize(name + 1);
        return row[name];
    }

    // Loading: one frame per record being read.
    // One cache line a frame: a chain of nested records ends back in frames last touched
    // before the whole chain below them was read, a line each. Names are found by number.
    struct alignas(64) ReadFrame {
        enum class Step : uint8_t { Property, Element, Reference, Deliver, End };
        Base* object = nullptr; // null when no class of the stored hierarchy is known
        std::size_t record = noOwner; // the object's place in loaded
        uint32_t classId = 0;
        uint32_t propertyId = 0;
        std::unique_ptr<Storage> payload;
        int count = 0, position = 0;
        int elementCount = 0, element = 0;
        int reference = 0;
        bool isArray = false;
        bool planned = false; // the object loads through its class's plan
        Step step = Step::Property;
    };
    std::vector<ReadFrame> readStack;

    // Loading through a schema dictionary: once it has answered the name at a position of a
    // class, or the kind of a class's property, it answers the same without reading until an
    // entry is made or a name is read, so the answers are kept here by number instead of
    // being asked for by name for every object.
    const SchemaDictionary* dictionary = nullptr;
    bool dictionaryChecked = false;
    uint64_t entriesMade = 0;
    struct NameAnswer {
        uint32_t name = noName;
        bool isArray = false;
    };
    std::vector<std::vector<NameAnswer>> nameAnswers; // by class number, then position
    std::vector<std::vector<int>> kindAnswers;        // by class and name number: kind + 1, 0 unknown
    void CheckDictionary()
    {
        if (dictionary != nullptr && dictionary->GetEntriesMade() != entriesMade) {
            entriesMade = dictionary->GetEntriesMade();
            nameAnswers.clear();
            kindAnswers.clear();
            knownClasses.clear();
            rows.clear();
        }
    }
    // The row of a planned class: by position, the name and kind the dictionary answered
    // there and what the name's entry does, kept once all are known, so that a record of the
    // class takes each value by its position alone. The row stands as long as the answers it
    // was made from: it is dropped with them.
    struct RowStep {
        uint32_t name = noName; // noName: no step yet
        int kind = -1;          // of each value; arrays ask per element
        bool isArray = false;
        bool plain = false;     // a planned plain value, read straight into its member
        LoadTarget target;
    };
    std::vector<std::vector<RowStep>> rows; // by class number, then position
    const RowStep* RowAt(uint32_t cls, int position) const
    {
        if (cls >= rows.size() || static_cast<std::size_t>(position) >= rows[cls].size())
            return nullptr;
        const RowStep& step = rows[cls][static_cast<std::size_t>(position)];
        return step.name != noName ? &step : nullptr;
    }
    void KeepStep(uint32_t cls, int position, uint32_t name, bool isArray, const LoadTarget& target)
    {
        const int kind = KnownKind(cls, name);
        if (kind < 0 && !isArray)
            return;
        if (cls >= rows.size())
            rows.resize(cls + 1);
        std::vector<RowStep>& row = rows[cls];
        if (static_cast<std::size_t>(position) >= row.size())
            row.resize(static_cast<std::size_t>(position) + 1);
        const bool plain = !isArray && target.state == LoadTarget::State::Planned && target.read != nullptr;
        row[static_cast<std::size_t>(position)] = RowStep{name, kind, isArray, plain, target};
    }
    // By class index of the stream: what opening a record of the class needs once the
    // dictionary has settled its hierarchy and property count, so that the hierarchy is
    // neither copied nor looked up by name and the object is made by the factory found for it.
    struct KnownClass {
        const ClassHierarchy* hierarchy = nullptr; // the dictionary's, null while unknown
        const AbstractFactory* factory = nullptr;  // made the object of the first record
        uint64_t factoryVersion = 0;
        const std::type_info* baseType = nullptr;  // a type of object known to be a Base
        uint32_t classId = 0;
        int count = 0;
    };
    std::vector<KnownClass> knownClasses;
    static constexpr uint32_t maxKnownClassIndex = 1u << 16;
    KnownClass* FindKnownClass(uint32_t index)
    {
        if (index == 0 || index >= knownClasses.size() || knownClasses[index].hierarchy == nullptr ||
            knownClasses[index].factoryVersion != RuntimeMap::GetVersion())
            return nullptr;
        return &knownClasses[index];
    }
    // The new object as a Base, or null: dynamic_cast's answer, asked once per type.
    static Base* AsBase(CObject* made, const std::type_info*& baseType)
    {
        if (made == nullptr)
            return nullptr;
        const std::type_info* type = &typeid(*made);
        if (type == baseType)
            return static_cast<Base*>(made);
        Base* base = dynamic_cast<Base*>(made);
        if (base != nullptr)
            baseType = type;
        return base;
    }
    const NameAnswer* KnownName(uint32_t cls, int position) const
    {
        if (cls >= nameAnswers.size() || position < 0 || static_cast<std::size_t>(position) >= nameAnswers[cls].size())
            return nullptr;
        const NameAnswer& answer = nameAnswers[cls][static_cast<std::size_t>(position)];
        return answer.name != noName ? &answer : nullptr;
    }
    void KeepName(uint32_t cls, int position, uint32_t name, bool isArray)
    {
        kindAnswers.clear(); // a name read may move where another name's kind is kept
        rows.clear(); // made from the answers just changed
        if (dictionary == nullptr || position < 0)
            return;
        if (cls >= nameAnswers.size())
            nameAnswers.resize(cls + 1);
        std::vector<NameAnswer>& row = nameAnswers[cls];
        if (static_cast<std::size_t>(position) >= row.size())
            row.resize(static_cast<std::size_t>(position) + 1);
        row[static_cast<std::size_t>(position)] = NameAnswer{name, isArray};
    }
    int KnownKind(uint32_t cls, uint32_t name) const
    {
        if (cls >= kindAnswers.size() || name >= kindAnswers[cls].size())
            return -1;
        return kindAnswers[cls][name] - 1;
    }
    void KeepKind(uint32_t cls, uint32_t name, int kind)
    {
        // The row keeps kind + 1 (0: none), so the largest int, which a damaged file can
        // name, is not kept; its payload is refused anyway.
        if (dictionary == nullptr || kind < 0 || kind == std::numeric_limits<int>::max())
            return;
        if (cls >= kindAnswers.size())
            kindAnswers.resize(cls + 1);
        std::vector<int>& row = kindAnswers[cls];
        if (name >= row.size())
            row.resize(name + 1, 0);
        row[name] = kind + 1;
    }

    // Payloads of one property element each, kept for the next element of their kind.
    static constexpr std::size_t kindCount = Storage::PairKind + 1;
    static constexpr std::size_t spareLimit = 1 << 14; // a record nested as deep as a chain holds one per level
    std::array<std::vector<std::unique_ptr<Storage>>, kindCount> spare;
    // An empty payload of a kind (as Storage::GetStorageObject makes it); an unknown kind
    // raises the archive exception: the size of the value is unknown, so nothing after it can
    // be read.
    std::unique_ptr<Storage> TakePayload(int kind, const CArchive& ar)
    {
        if (kind >= 0 && static_cast<std::size_t>(kind) < kindCount) {
            std::vector<std::unique_ptr<Storage>>& kept = spare[static_cast<std::size_t>(kind)];
            if (!kept.empty()) {
                std::unique_ptr<Storage> payload = std::move(kept.back());
                kept.pop_back();
                // Down a chain of nested records the kept payloads come out in turn, each last
                // touched as the chain before it ended: those next in line are asked for.
                if (!kept.empty())
                    __builtin_prefetch(kept.back().get());
                if (kept.size() >= 4)
                    __builtin_prefetch(kept[kept.size() - 4].get());
                return payload;
            }
        }
        switch (kind) {
        case Storage::ObjectKind: return std::make_unique<PropertyStorageObject>();
        case Storage::StringKind: return std::make_unique<PropertyStorageString>();
        case Storage::ArchiveKind: return std::make_unique<PropertyStorageArchive>();
        case Storage::PairKind: return std::make_unique<PropertyStoragePair>();
        case Storage::CharKind: return std::make_unique<PropertyStorageSimple<int8_t>>();
        case Storage::UCharKind: return std::make_unique<PropertyStorageSimple<uint8_t>>();
        case Storage::ShortKind: return std::make_unique<PropertyStorageSimple<int16_t>>();
        case Storage::UShortKind: return std::make_unique<PropertyStorageSimple<uint16_t>>();
        case Storage::IntKind:
        case Storage::LongKind:
            return std::make_unique<PropertyStorageSimple<int32_t>>(0, static_cast<Storage::StorageType>(kind));
        case Storage::UIntKind:
        case Storage::ULongKind:
            return std::make_unique<PropertyStorageSimple<uint32_t>>(0u, static_cast<Storage::StorageType>(kind));
        case Storage::FloatKind: return std::make_unique<PropertyStorageSimple<float>>();
        case Storage::DoubleKind: return std::make_unique<PropertyStorageSimple<double>>();
        case Storage::BoolKind: return std::make_unique<PropertyStorageSimple<bool>>();
        default: throw CArchiveException(CArchiveException::badSchema, ar.m_strFileName);
        }
    }
    // A planned reference to an object read before (or to none) reaches its entry in this
    // one payload instead of one taken from the spares and given back; a delivery that reads
    // nested records and meets another such reference takes a spare as before.
    PropertyStorageObject directReference;
    bool directReferenceBusy = false;

    // Every loaded payload overwrites its whole value (and each of its references) before a
    // class sees it, so a kept one carries nothing over.
    void GivePayload(std::unique_ptr<Storage> payload)
    {
        if (!payload)
            return;
        const auto kind = static_cast<std::size_t>(payload->GetStorageType());
        if (kind < kindCount && spare[kind].size() < spareLimit)
            spare[kind].push_back(std::move(payload));
    }

    // Objects made while loading, oldest first; the archive owns those not claimed.
    struct Loaded {
        Base* object = nullptr;
        uint32_t oid = 0;
        bool claimed = false;
        bool reserved = false;   // the top object of a read, handed to the caller
        bool inProgress = false; // its record is still being read
        std::size_t owner = noOwner; // the loaded object that claimed it
    };
    static constexpr std::size_t noOwner = static_cast<std::size_t>(-1);
    // Set once an object was claimed while its own record was still being read: from then on
    // claims are checked for ownership loops (none can form otherwise).
    bool claimedInProgress = false;
    // Records of a large load run into millions: in blocks, so that none is ever moved.
    class LoadedList {
    public:
        std::size_t size() const { return m_size; }
        Loaded& operator[](std::size_t i) { return m_blocks[i / kBlock][i % kBlock]; }
        const Loaded& operator[](std::size_t i) const { return m_blocks[i / kBlock][i % kBlock]; }
        void push_back(const Loaded& entry)
        {
            if (m_size == m_blocks.size() * kBlock)
                m_blocks.push_back(std::make_unique<Loaded[]>(kBlock));
            (*this)[m_size++] = entry;
        }
        // Only ever shrinks.
        void resize(std::size_t size)
        {
            m_size = std::min(size, m_size);
            m_blocks.resize((m_size + kBlock - 1) / kBlock);
        }

    private:
        static constexpr std::size_t kBlock = 4096;
        std::vector<std::unique_ptr<Loaded[]>> m_blocks;
        std::size_t m_size = 0;
    };
    LoadedList loaded;
    // By object identifier: the loaded object's place in loaded, plus one (0 for none), and
    // the subtree heights of loaded trees.
    OidSlots<uint32_t> loadedIndex;
    OidSlots<int> heights;
    // The place in loaded of the object with that identifier, or noOwner.
    std::size_t IndexOf(uint32_t oid) const
    {
        const uint32_t at = loadedIndex.Find(oid);
        return at != 0 ? at - 1 : noOwner;
    }
    void Record(Base* object, bool reserved, bool inProgress)
    {
        loadedIndex.Slot(object->GetOID()) = static_cast<uint32_t>(loaded.size() + 1);
        loaded.push_back(Loaded{object, object->GetOID(), false, reserved, inProgress, noOwner});
    }

    bool IsAlive(const Loaded& entry) const { return Base::GetObject(entry.oid) == entry.object; }

    uint64_t FlushScratch()
    {
        scratch->Flush();
        return scratchFile->bytes.size();
    }
    // An item of the record being collected, after the value bytes written so far (counted
    // with those still in the scratch archive's buffer, which is flushed once per record).
    WriteItem& AddItem(WriteItem::Op op)
    {
        WriteItem& item = items.emplace_back();
        item.op = op;
        item.bytesBefore = static_cast<uint32_t>(scratchFile->bytes.size() + scratch->GetBufferedWriteCount() - collectStart);
        return item;
    }

    // Drops what the top record has emitted already, before a nested record is collected
    // above it, so that a waiting record keeps only what it has still to send.
    void CompactTop()
    {
        if (writeStack.empty())
            return;
        WriteFrame& top = writeStack.back();
        // Only when the emitted part outweighs the rest, so that moving the rest stays linear.
        if (top.next - top.itemBegin < top.itemEnd - top.next)
            return;
        const uint64_t shift = top.byteCursor - top.byteBegin;
        std::vector<uint8_t>& buffer = scratchFile->bytes;
        buffer.erase(buffer.begin() + static_cast<long>(top.byteBegin), buffer.begin() + static_cast<long>(top.byteCursor));
        items.erase(items.begin() + static_cast<long>(top.itemBegin), items.begin() + static_cast<long>(top.next));
        top.itemEnd -= top.next - top.itemBegin;
        top.next = top.itemBegin;
        for (std::size_t i = top.itemBegin; i < top.itemEnd; ++i)
            items[i].bytesBefore -= static_cast<uint32_t>(shift);
        top.byteEnd -= shift;
        top.byteCursor = top.byteBegin;
    }

    // The record being stored meets its first nested record: what its pass writes from here
    // on is collected, to be emitted after that record.
    void EndDirect()
    {
        direct = false;
        CompactTop();
        directEndItem = items.size();
        collectStart = scratchFile->bytes.size() + scratch->GetBufferedWriteCount();
    }
    std::size_t directEndItem = 0;
};

PropertyArchive::PropertyArchive(CArchive& archive)
    : m_archive(archive), m_out(&archive), m_propertyName(&NoPropertyName()), m_machine(std::make_unique<Machine>())
{
}

PropertyArchive::~PropertyArchive()
{
    try {
        ResolveObjectValues();
    } catch (...) {
    }
    try {
        RunFinishList();
    } catch (...) {
        // Finishing hooks must not fail; the archive is going away either way.
    }
    try {
        DestroyLoaded(0);
    } catch (...) {
    }
}

bool PropertyArchive::IsStoring() const
{
    return m_archive.IsStoring();
}

void PropertyArchive::SetPropertyName(const std::string& name)
{
    const uint32_t id = m_machine->InternSlow(name);
    m_propertyName = m_machine->names[id];
    m_propertySerial = m_machine->serials[id];
}

void PropertyArchive::FinishObject(TreeNode* object)
{
    if (object != nullptr)
        m_finishList.push_back(object->GetOID());
}

void PropertyArchive::RunFinishList()
{
    const std::vector<uint32_t> list = std::move(m_finishList);
    m_finishList.clear();
    const unsigned schema = m_archive.GetObjectSchema();
    const bool loading = IsLoading();
    for (const uint32_t oid : list) {
        auto* node = dynamic_cast<TreeNode*>(Base::GetObject(oid));
        if (node == nullptr)
            continue;
        if (loading)
            node->FinishLoading(schema);
        else
            node->FinishStoring(schema);
    }
}

bool PropertyArchive::GetValue(std::string& value) const
{
    const auto* text = GetPropertyAs<PropertyStorageString>();
    if (text == nullptr)
        return false;
    value = text->GetData();
    return true;
}

Base* PropertyArchive::GetObjectValue(int position) const
{
    if (const auto* one = GetPropertyAs<PropertyStorageObject>())
        return position == 0 ? one->GetData() : nullptr;
    if (const auto* pair = GetPropertyAs<PropertyStoragePair>())
        return pair->GetData(position);
    return nullptr;
}

// ---- Storing

PropertyArchive::StoreHint::StoreHint(PropertyArchive& archive, const std::string& className)
    : m_archive(archive), m_outerClass(archive.m_machine->hintClass), m_outerClassId(archive.m_machine->hintClassId),
      m_outerName(archive.m_machine->hintName), m_outerEntry(archive.m_machine->hintEntry)
{
    Machine& m = *archive.m_machine;
    const bool recordClass = &className == &m.recordClass;
    m.hintClass = nullptr; // not yet: the class name is interned first
    m.hintClassId = recordClass ? m.recordClassId : m.InternClass(className);
    m.hintClass = &className;
    m.hintName = nullptr;
    if (!m.collecting)
        return;
    if (recordClass && m.recordSettled != nullptr) {
        m_settled = m.recordSettled;
        return;
    }
    if (m.hintClassId >= m.settledEntries.size())
        m.settledEntries.resize(m.hintClassId + 1);
    std::unique_ptr<std::vector<uint8_t>>& row = m.settledEntries[m.hintClassId];
    if (!row)
        row = std::make_unique<std::vector<uint8_t>>();
    m_settled = row.get();
    if (recordClass)
        m.recordSettled = m_settled;
}

PropertyArchive::StoreHint::~StoreHint()
{
    Machine& m = *m_archive.m_machine;
    m.hintClass = m_outerClass;
    m.hintClassId = m_outerClassId;
    m.hintName = m_outerName;
    m.hintEntry = m_outerEntry;
}

void PropertyArchive::StoreHint::SetEntry(const std::string& propertyName, uint32_t entryNumber)
{
    Machine& m = *m_archive.m_machine;
    m.hintName = entryNumber != 0 ? &propertyName : nullptr;
    m.hintEntry = entryNumber;
}

bool PropertyArchive::StoreHint::CheckSettled(uint32_t entryNumber) const
{
    const Machine& m = *m_archive.m_machine;
    if (entryNumber >= m.entryNames.size())
        return false;
    const uint32_t known = m.entryNames[entryNumber];
    if (known == 0 || !m.IsSettled(m.hintClassId, known - 1, Machine::settledName) ||
        !m.IsSettled(m.hintClassId, known - 1, Machine::settledType))
        return false;
    // Settled stays settled: the next objects of the class find it in the row.
    if (entryNumber >= m_settled->size())
        m_settled->resize(entryNumber + 1, 0);
    (*m_settled)[entryNumber] = 1;
    return true;
}

const std::string* PropertyArchive::GetStoringClassName(const Catalog* object) const
{
    const Machine& m = *m_machine;
    return m.collecting && object != nullptr && object == m.recordObject ? &m.recordClass : nullptr;
}

uint32_t PropertyArchive::NewEntryNumber()
{
    return nextEntryNumber.fetch_add(1, std::memory_order_relaxed);
}

PropertyArchive* PropertyArchive::GetBlockStream()
{
    return blockStream;
}

bool PropertyArchive::HoldsObject(const Base& object) const
{
    const Base* top = &object;
    if (const TreeNode* node = const_cast<Base&>(object).AsTreeNode()) {
        while (node->GetParent() != nullptr)
            node = node->GetParent();
        top = node;
    }
    return m_oidMap.Contains(top->GetOID()) || m_oidMap.Contains(object.GetOID());
}

CObject* PropertyArchive::KeepWhileStoring(std::unique_ptr<CObject> record)
{
    m_writtenReferences.push_back(std::move(record));
    return m_writtenReferences.back().get();
}

void PropertyArchive::ResolveObjectValuesAtEnd(const Base& holder)
{
    m_valueHolders.push_back(holder.GetOID());
}

void PropertyArchive::ResolveObjectValues()
{
    const std::vector<uint32_t> holders = std::move(m_valueHolders);
    m_valueHolders.clear();
    for (const uint32_t oid : holders) {
        if (Object* holder = Object::GetObject(oid))
            holder->ResolveStreamObjects([this](uint32_t identifier) { return GetOID(identifier); });
    }
}

PropertyArchive::BlockWriter::BlockWriter(PropertyArchive& archive) : m_archive(archive), m_outerStream(blockStream)
{
    blockStream = &archive;
    Machine& m = *archive.m_machine;
    if (m.blockWriting)
        return;
    if (!m.blockWriter) {
        m.blockFile = std::make_unique<Machine::ScratchBytes>();
        m.blockWriter = std::make_unique<CArchive>(m.blockFile.get(), CArchive::store, blockBufferSize);
    }
    m.blockWriting = true;
    m.blockWriter->SetObjectSchema(10);
    m_ar = m.blockWriter.get();
}

PropertyArchive::BlockWriter::~BlockWriter()
{
    blockStream = m_outerStream;
    if (m_ar == nullptr)
        return;
    Machine& m = *m_archive.m_machine;
    m.blockWriter->DiscardBufferedWrites();
    m.blockFile->bytes.clear();
    // An archive that wrote an object graph remembers its objects: the next block gets a new one.
    if (m.blockWriter->HasObjectGraph())
        m.blockWriter = std::make_unique<CArchive>(m.blockFile.get(), CArchive::store, blockBufferSize);
    m.blockWriting = false;
}

void PropertyArchive::BlockWriter::Store(const std::string& className, const std::string& propertyName)
{
    m_archive.WritePropertyName(className, propertyName, false);
    m_archive.WritePropertyType(className, propertyName, Storage::ArchiveKind);
    StoreValue();
}

void PropertyArchive::BlockWriter::StoreValue()
{
    Machine& m = *m_archive.m_machine;
    CArchive& out = m_archive.GetArchive();
    std::vector<uint8_t>& spilled = m.blockFile->bytes;
    if (spilled.empty()) {
        // A block of a few bytes never leaves the archive's buffer.
        const std::size_t size = m_ar->GetBufferedWriteCount();
        if (size == 4) {
            // One word, as an object's colour and its empty user-property table are: length
            // and word in one write.
            static_assert(std::endian::native == std::endian::little);
            uint8_t bytes[8] = {4, 0, 0, 0};
            std::memcpy(bytes + 4, m_ar->GetBufferedWriteData(), 4);
            out.Write(bytes, sizeof bytes);
            m_ar->DiscardBufferedWrites();
            return;
        }
        out << static_cast<int32_t>(size);
        if (size != 0)
            out.Write(m_ar->GetBufferedWriteData(), static_cast<unsigned>(size));
        m_ar->DiscardBufferedWrites();
        return;
    }
    m_ar->Flush();
    out << static_cast<int32_t>(spilled.size());
    out.Write(spilled.data(), static_cast<unsigned>(spilled.size()));
    spilled.clear();
}

PropertyArchive::BlockReader::BlockReader(PropertyArchive& archive, const uint8_t* data, std::size_t size)
    : m_archive(archive), m_outerStream(blockStream)
{
    blockStream = &archive;
    Machine& m = *archive.m_machine;
    if (m.blockReading)
        return;
    if (!m.blockReader) {
        m.blockView = std::make_unique<Machine::BlockView>();
        m.blockReader = std::make_unique<CArchive>(m.blockView.get(), CArchive::load, blockBufferSize);
    }
    m.blockReader->Flush(); // forgets what the last block left unread
    m.blockView->Set(data, size);
    m.blockReading = true;
    m.blockReader->SetObjectSchema(archive.GetArchive().GetObjectSchema());
    m_ar = m.blockReader.get();
}

PropertyArchive::BlockReader::~BlockReader()
{
    blockStream = m_outerStream;
    if (m_ar == nullptr)
        return;
    Machine& m = *m_archive.m_machine;
    m.blockView->Set(nullptr, 0);
    // Objects an object graph made belong to its archive, which goes with the block.
    if (m.blockReader->HasObjectGraph())
        m.blockReader.reset();
    m.blockReading = false;
}

void PropertyArchive::WritePropertyName(const std::string& className, const std::string& propertyName, bool isArray)
{
    Machine& m = *m_machine;
    if (!m.collecting) {
        EmitPropertyName(className, propertyName, isArray);
        return;
    }
    const uint32_t cls = m.ClassOf(className);
    const uint32_t name = m.PropertyOf(propertyName);
    if (m.IsSettled(cls, name, Machine::settledName))
        return; // it would write nothing
    if (m.direct) {
        if (EmitPropertyName(className, propertyName, isArray))
            m.Settle(cls, name, Machine::settledName);
        return;
    }
    Machine::WriteItem& item = m.AddItem(Machine::WriteItem::Op::Name);
    item.isArray = isArray;
    item.className = cls;
    item.propertyName = name;
}

void PropertyArchive::WritePropertyType(const std::string& className, const std::string& propertyName, int kind)
{
    Machine& m = *m_machine;
    if (!m.collecting) {
        EmitPropertyType(className, propertyName, kind);
        return;
    }
    const uint32_t cls = m.ClassOf(className);
    const uint32_t name = m.PropertyOf(propertyName);
    if (m.IsSettled(cls, name, Machine::settledType))
        return;
    if (m.direct) {
        if (EmitPropertyType(className, propertyName, kind))
            m.Settle(cls, name, Machine::settledType);
        return;
    }
    Machine::WriteItem& item = m.AddItem(Machine::WriteItem::Op::Type);
    item.value = static_cast<uint32_t>(kind);
    item.className = cls;
    item.propertyName = name;
}

void PropertyArchive::WriteObjectReference(Base* object)
{
    Machine& m = *m_machine;
    if (m.collecting) {
        if (m.direct) {
            if (object == nullptr) {
                m_archive << static_cast<uint8_t>(1);
                return;
            }
            if (IsOID(object->GetOID())) {
                WriteWrittenReference(m_archive, object->GetOID());
                return;
            }
            m.EndDirect();
            m_out = m.scratch.get();
        }
        m.AddItem(Machine::WriteItem::Op::Reference).target = object;
        return;
    }
    if (object == nullptr) {
        m_archive << static_cast<uint8_t>(1);
        return;
    }
    const uint32_t oid = object->GetOID();
    if (IsOID(oid)) {
        WriteWrittenReference(m_archive, oid);
        return;
    }
    m_archive << static_cast<uint8_t>(0);
    CompressionInteger::Write(int32_t{0}, m_archive);
    AddOIDMapEntry(oid, oid);
    WriteRecord(*object, oid);
}

void PropertyArchive::WriteRecord(Catalog& object, uint32_t oid)
{
    Machine& m = *m_machine;
    if (m.collecting) {
        if (m.direct) {
            m.EndDirect();
            m_out = m.scratch.get();
        }
        Machine::WriteItem& item = m.AddItem(Machine::WriteItem::Op::Record);
        item.target = &object;
        item.value = oid;
        return;
    }
    if (!m.scratch) {
        m.scratchFile = std::make_unique<Machine::ScratchBytes>();
        m.scratch = std::make_unique<CArchive>(m.scratchFile.get(), CArchive::store);
    }

    // Opens a record: its head goes out at once, its properties are collected.
    auto begin = [&](Catalog& target, uint32_t targetOid) {
        // Records nested deeper than a load reads are refused here: what is written must load.
        if (m.writeStack.size() >= m_maxNesting)
            throw CArchiveException(CArchiveException::generic, m_archive.m_strFileName);
        SetMethodType(BeginObject);
        target.GetSetObjectProperties(*this);
        CompressionInteger::Write(targetOid, m_archive);
        const std::string className = target.GetClassHierarchyName();
        // The hierarchy is built only for a class the stream has not introduced, and the
        // counting pass runs only while the count is still to be written.
        if (!WriteKnownClassHierarchy(className)) {
            ClassHierarchy& hierarchy = m.hierarchy;
            hierarchy.Clear();
            target.BuildClassHierarchy(hierarchy);
            WriteClassHierarchy(hierarchy);
        }
        if (WantsNumberOfProperties(className))
            WriteNumberOfProperties(className, target.GetNumberOfProperties(*this));

        m.scratch->SetObjectSchema(m_archive.GetObjectSchema());
        m.scratch->m_strFileName = m_archive.m_strFileName;
        m.recordObject = &target;
        m.recordClass = className;
        m.recordClassId = m.InternClass(className);
        m.recordSettled = nullptr;
        {
            struct CollectEnd {
                Machine& m;
                CArchive*& out;
                CArchive& stream;
                ~CollectEnd()
                {
                    m.collecting = false;
                    m.direct = false;
                    m.recordObject = nullptr;
                    out = &stream;
                }
            } collectEnd{m, m_out, m_archive};
            m.collecting = true;
            m.direct = true;
            m_out = &m_archive;
            SetMethodType(StoreProperties);
            target.GetSetObjectProperties(*this);
            if (!m.direct) {
                // The rest waits for the nested records its references open.
                Machine::WriteFrame frame;
                frame.object = &target;
                frame.itemBegin = frame.next = m.directEndItem;
                frame.byteBegin = frame.byteCursor = m.collectStart;
                frame.byteEnd = m.FlushScratch();
                frame.itemEnd = m.items.size();
                m.writeStack.push_back(frame);
                return;
            }
        }
        // Written in full already: the record ends here.
        SetMethodType(EndObject);
        target.GetSetObjectProperties(*this);
    };
    // Sends buffered value bytes to the stream.
    auto emitBytes = [&](uint64_t from, uint64_t to) {
        if (to > from)
            m_archive.Write(m.scratchFile->bytes.data() + from, static_cast<unsigned>(to - from));
    };

    const std::size_t base = m.writeStack.size();
    const std::size_t itemsAtStart = m.items.size();
    const uint64_t bytesAtStart = m.scratchFile->bytes.size();
    try {
        begin(object, oid);
        while (m.writeStack.size() > base) {
            Machine::WriteFrame& frame = m.writeStack.back();
            if (frame.next == frame.itemEnd) {
                // As in reading, a chain of references nests records thousands deep, and each
                // that ends returns to a frame, its next item, its bytes and the item's object
                // last touched before the whole chain below it: those of the frames a few levels
                // down are asked for while this one ends.
                if (const std::size_t depth = m.writeStack.size(); depth >= base + 8) {
                    __builtin_prefetch(&m.writeStack[depth - 8]);
                    const Machine::WriteFrame& below = m.writeStack[depth - 4];
                    if (below.next < m.items.size())
                        __builtin_prefetch(&m.items[below.next]);
                    if (below.byteCursor < m.scratchFile->bytes.size())
                        __builtin_prefetch(m.scratchFile->bytes.data() + below.byteCursor);
                    const Machine::WriteFrame& nearer = m.writeStack[depth - 3];
                    if (nearer.next < m.items.size())
                        if (const void* target = m.items[nearer.next].target)
                            PrefetchLines<2>(target);
                }
                emitBytes(frame.byteCursor, frame.byteEnd);
                Catalog* done = frame.object;
                m.items.resize(frame.itemBegin);
                m.scratchFile->bytes.resize(frame.byteBegin);
                m.writeStack.pop_back();
                SetMethodType(EndObject);
                done->GetSetObjectProperties(*this);
                continue;
            }
            const Machine::WriteItem item = m.items[frame.next++];
            const uint64_t itemStart = frame.byteBegin + item.bytesBefore;
            emitBytes(frame.byteCursor, itemStart);
            frame.byteCursor = itemStart;
            switch (item.op) {
            case Machine::WriteItem::Op::Name:
                if (EmitPropertyName(*m.names[item.className], *m.names[item.propertyName], item.isArray))
                    m.Settle(item.className, item.propertyName, Machine::settledName);
                break;
            case Machine::WriteItem::Op::Type:
                if (EmitPropertyType(*m.names[item.className], *m.names[item.propertyName], static_cast<int>(item.value)))
                    m.Settle(item.className, item.propertyName, Machine::settledType);
                break;
            case Machine::WriteItem::Op::Reference: {
                auto* object = static_cast<Base*>(item.target);
                if (object == nullptr) {
                    m_archive << static_cast<uint8_t>(1);
                    break;
                }
                const uint32_t refOid = object->GetOID();
                if (IsOID(refOid)) {
                    WriteWrittenReference(m_archive, refOid);
                } else {
                    // First reference: the object's record follows inline.
                    m_archive << static_cast<uint8_t>(0);
                    CompressionInteger::Write(int32_t{0}, m_archive);
                    AddOIDMapEntry(refOid, refOid);
                    begin(*object, refOid);
                }
                break;
            }
            case Machine::WriteItem::Op::Record:
                begin(*static_cast<Catalog*>(item.target), item.value);
                break;
            }
        }
    } catch (...) {
        m.writeStack.resize(base);
        m.items.resize(itemsAtStart);
        m.scratchFile->bytes.resize(bytesAtStart);
        throw;
    }
}

// ---- Loading

Base* PropertyArchive::RunReader(bool reserveTop)
{
    using Step = Machine::ReadFrame::Step;
    Machine& m = *m_machine;
    const std::size_t base = m.readStack.size();
    if (!m.dictionaryChecked) {
        // Only the dictionary's own answers are known to stand; a class of its own may differ.
        m.dictionaryChecked = true;
        if (typeid(*this) == typeid(SchemaDictionaryArchive))
            m.dictionary = &static_cast<const SchemaDictionaryArchive*>(this)->GetDictionary();
    }

    auto checkCount = [&](int32_t count) {
        if (count < 0)
            throw CArchiveException(CArchiveException::generic, m_archive.m_strFileName);
        // Every property and every element takes at least one byte.
        m_archive.RequireBytes(static_cast<uint64_t>(count));
    };
    // Opens a record: identifier, hierarchy, the object of the nearest known class, the count.
    auto push = [&](bool reserve) {
        if (m.readStack.size() >= m_maxNesting)
            throw CArchiveException(CArchiveException::generic, m_archive.m_strFileName);
        const uint32_t fileOid = CompressionInteger::ReadUnsignedInteger(m_archive);
        Machine::ReadFrame frame;
        std::unique_ptr<CObject> made;
        Base* object = nullptr;
        Machine::KnownClass* known = nullptr;
        uint32_t classIndex = 0;
        if (m.dictionary != nullptr) {
            m.CheckDictionary();
            classIndex = CompressionInteger::ReadUnsignedInteger(m_archive);
            known = m.FindKnownClass(classIndex);
        }
        if (known != nullptr) {
            frame.classId = known->classId;
            if (known->factory != nullptr)
                made = known->factory->CreateObject();
            if (!made)
                made = known->hierarchy->CreateMostKnownDerivedObject();
            object = Machine::AsBase(made.get(), known->baseType);
        } else {
            const ClassHierarchy hierarchy = m.dictionary != nullptr
                ? static_cast<SchemaDictionaryArchive*>(this)->ReadClassHierarchyAfterIndex(classIndex)
                : ReadClassHierarchy();
            m.CheckDictionary();
            frame.classId = m.InternClass(hierarchy.GetClassName());
            const AbstractFactory* factory = nullptr;
            for (const std::string& name : hierarchy.GetNames()) {
                factory = RuntimeMap::FindFactory(name);
                if (factory != nullptr && (made = factory->CreateObject()))
                    break;
                factory = nullptr;
            }
            const std::type_info* baseType = nullptr;
            object = Machine::AsBase(made.get(), baseType);
            if (classIndex != 0) {
                // Kept once the dictionary has the class's count: later records of the class
                // read no more than their index before their properties.
                // Streams number their classes from 1 as they introduce them; an index far beyond
                // that (a damaged stream's) is not kept, so the table stays within bounds.
                const SchemaDictionary::ClassEntry* entry = classIndex < Machine::maxKnownClassIndex
                    ? m.dictionary->FindIndexedEntry(classIndex) : nullptr;
                if (entry != nullptr && entry->propertyCount != -1) {
                    if (classIndex >= m.knownClasses.size())
                        m.knownClasses.resize(classIndex + 1);
                    m.knownClasses[classIndex] = Machine::KnownClass{&entry->hierarchy, factory, RuntimeMap::GetVersion(),
                                                                     baseType, frame.classId, entry->propertyCount};
                }
            }
        }
        if (object != nullptr) {
            (void)made.release();
            frame.record = m.loaded.size();
            m.Record(object, reserve, true);
            AddOIDMapEntry(fileOid, object->GetOID());
            SetMethodType(BeginObject);
            object->GetSetObjectProperties(*this);
            frame.object = object;
            frame.planned = m.IsPlanned(frame.classId, *object);
        }
        frame.count = known != nullptr ? known->count : ReadNumberOfProperties(*m.names[frame.classId]);
        checkCount(frame.count);
        m.readStack.push_back(std::move(frame));
    };

    // Hands the frame's loaded element to its object (a class may read nested records, so
    // the frame is looked up again afterwards) and moves on to the next element.
    auto deliverWith = [&](std::size_t frameAt, Storage* payload) {
        Machine::ReadFrame& f = m.readStack[frameAt];
        if (Base* object = f.object) {
            const int element = f.element;
            const bool firstOfArray = f.isArray && element == 0;
            const uint32_t classId = f.classId;
            const uint32_t propertyId = f.propertyId;
            const Machine::LoadTarget target =
                f.planned ? m.Target(classId, propertyId) : Machine::LoadTarget{Machine::LoadTarget::State::General};
            m_propertyName = m.names[propertyId];
            m_propertySerial = m.serials[propertyId];
            m_payload = payload;
            if (target.state == Machine::LoadTarget::State::Planned) {
                if (firstOfArray) {
                    SetArraySize(f.elementCount);
                    SetMethodType(ResizeArray);
                    if (target.resize != nullptr)
                        target.resize(target.entry, *object, *this);
                }
                SetArrayIndex(element);
                SetMethodType(LoadProperty);
                target.load(target.entry, *object, *this);
            } else {
                if (firstOfArray) {
                    SetArraySize(f.elementCount);
                    SetMethodType(ResizeArray);
                    object->GetSetObjectProperties(*this);
                }
                SetArrayIndex(element);
                SetMethodType(LoadProperty);
                if (target.state == Machine::LoadTarget::State::Unknown) {
                    // The first object of its class with this name: the lists say who takes it.
                    LoadProbe probe;
                    probe.object = object;
                    struct ProbeEnd {
                        PropertyArchive& archive;
                        LoadProbe* outer;
                        ~ProbeEnd() { archive.m_probe = outer; }
                    } probeEnd{*this, m_probe};
                    m_probe = &probe;
                    object->GetSetObjectProperties(*this);
                    m_probe = probeEnd.outer;
                    Machine::LoadTarget& found = m.Target(classId, propertyId);
                    found.state = probe.entry != nullptr ? Machine::LoadTarget::State::Planned
                                                         : Machine::LoadTarget::State::General;
                    found.entry = probe.entry;
                    found.load = probe.load;
                    found.resize = probe.resize;
                    found.read = probe.read;
                    found.block = probe.block;
                } else {
                    object->GetSetObjectProperties(*this);
                }
            }
            m_payload = nullptr;
        }
    };
    auto deliver = [&](std::size_t frameAt) {
        deliverWith(frameAt, m.readStack[frameAt].payload.get());
        Machine::ReadFrame& g = m.readStack[frameAt];
        m.GivePayload(std::move(g.payload));
        ++g.element;
        g.step = Step::Element;
    };
    // The frame's current property is the single reference to referent.
    auto deliverReference = [&](std::size_t frameAt, int kind, Base* referent) {
        if (m.directReferenceBusy) {
            Machine::ReadFrame& f = m.readStack[frameAt];
            f.payload = m.TakePayload(kind, m_archive);
            f.payload->SetReference(0, referent);
            deliver(frameAt);
            return;
        }
        struct Release {
            bool& busy;
            ~Release() { busy = false; }
        } release{m.directReferenceBusy};
        m.directReferenceBusy = true;
        m.directReference.SetData(referent);
        deliverWith(frameAt, &m.directReference);
        Machine::ReadFrame& g = m.readStack[frameAt];
        ++g.element;
        g.step = Step::Element;
    };

    // A planned record's positions that its class's row knows: plain values into their
    // members, references to objects read before (or none) and blocks to their entries. Stops
    // at the first position the row does not settle or whose value the entry would not take
    // as it comes; true when it stopped at an inline record, opened above the frame.
    // Makes the frame's current property the single value of a name; takeOne gives it an empty
    // payload as well.
    auto startOne = [](Machine::ReadFrame& r, uint32_t name) {
        r.propertyId = name;
        r.isArray = false;
        r.elementCount = 1;
        r.element = 0;
    };
    auto takeOne = [&](Machine::ReadFrame& r, uint32_t name, int kind) {
        startOne(r, name);
        r.payload = m.TakePayload(kind, m_archive);
    };
    auto readRow = [&](std::size_t frameAt) {
        using State = Machine::LoadTarget::State;
        for (;;) {
            Machine::ReadFrame& r = m.readStack[frameAt];
            if (r.classId >= m.rows.size())
                return false;
            const std::vector<Machine::RowStep>& row = m.rows[r.classId];
            const int settled = std::min(r.count, static_cast<int>(row.size()));
            Base& object = *r.object;
            // Plain values read nothing else, so the row and the frame stand while they run.
            const Machine::RowStep* step = nullptr;
            int position = r.position;
            for (; position < settled; ++position) {
                step = &row[static_cast<std::size_t>(position)];
                if (step->plain) {
                    if (!step->target.read(step->target.entry, object, m_archive, step->kind)) {
                        r.position = position;
                        return false; // read nothing: the general way drops it
                    }
                    continue;
                }
                if (step->name == Machine::noName || step->isArray || step->target.state != State::Planned) {
                    r.position = position;
                    return false;
                }
                break;
            }
            r.position = position;
            if (position >= settled)
                return false;
            const Machine::LoadTarget target = step->target; // the row may change below
            const uint32_t name = step->name;
            const int kind = step->kind;
            if (kind == Storage::ObjectKind) {
                uint8_t tag = 0;
                m_archive >> tag;
                uint32_t fileOid = 0;
                if (tag == 0)
                    fileOid = CompressionInteger::ReadUnsignedInteger(m_archive);
                if (tag == 0 && fileOid == 0) {
                    takeOne(r, name, kind);
                    r.reference = 0;
                    r.step = Step::Reference;
                    push(false);
                    return true;
                }
                startOne(r, name);
                // The delivery may read nested records.
                deliverReference(frameAt, kind, tag == 0 ? Base::GetObject(GetOID(fileOid)) : nullptr);
                Machine::ReadFrame& after = m.readStack[frameAt];
                after.step = Step::Property;
                ++after.position;
                continue;
            }
            if (kind != Storage::ArchiveKind || target.block == nullptr || m.blockReading)
                return false;
            int32_t length = 0;
            m_archive >> length;
            if (length < 0)
                throw CArchiveException(CArchiveException::generic, m_archive.m_strFileName);
            m_archive.RequireBytes(static_cast<uint64_t>(length));
            if (!m.blockBytes)
                m.blockBytes = std::make_unique<CArchive>(nullptr, CArchive::load, blockBufferSize);
            uint8_t* room = length > 0 ? m.blockBytes->ReplaceBufferedBytes(static_cast<std::size_t>(length)) : nullptr;
            if (room == nullptr) {
                // Empty (read by no one) or larger than the block buffer: through its payload.
                std::vector<uint8_t> bytes(static_cast<std::size_t>(length));
                if (length > 0)
                    m_archive.ReadExact(bytes.data(), bytes.size());
                takeOne(r, name, kind);
                static_cast<PropertyStorageArchive&>(*r.payload).SetData(std::move(bytes));
                deliver(frameAt);
                Machine::ReadFrame& after = m.readStack[frameAt];
                after.step = Step::Property;
                ++after.position;
                continue;
            }
            m_archive.ReadExact(room, static_cast<std::size_t>(length));
            CArchive& block = *m.blockBytes;
            block.SetObjectSchema(m_archive.GetObjectSchema());
            struct BlockEnd {
                Machine& m;
                PropertyArchive* outerStream;
                ~BlockEnd()
                {
                    blockStream = outerStream;
                    m.blockReading = false;
                    // Objects an object graph made belong to its archive, which goes with the block.
                    if (m.blockBytes->HasObjectGraph())
                        m.blockBytes.reset();
                }
            } blockEnd{m, blockStream};
            blockStream = this;
            m.blockReading = true;
            m_propertyName = m.names[name];
            m_propertySerial = m.serials[name];
            target.block(target.entry, object, block);
            ++m.readStack[frameAt].position;
        }
    };

    push(reserveTop);
    Base* result = nullptr;
    while (m.readStack.size() > base) {
        const std::size_t at = m.readStack.size() - 1;
        Machine::ReadFrame& f = m.readStack[at];
        switch (f.step) {
        case Step::Property:
        case Step::Element:
            // Plain values go from their name to the class without coming back to the switch.
            for (;;) {
                if (m.readStack[at].step == Step::Property && m.readStack[at].planned && readRow(at))
                    break; // an inline record was opened above the frame
                Machine::ReadFrame& cur = m.readStack[at];
                if (cur.step == Step::Property) {
                    if (cur.position >= cur.count) {
                        cur.step = Step::End;
                        break;
                    }
                    bool isArray = false;
                    if (const Machine::RowStep* step = cur.planned ? m.RowAt(cur.classId, cur.position) : nullptr) {
                        cur.propertyId = step->name;
                        isArray = step->isArray;
                    } else if (const Machine::NameAnswer* known = m.KnownName(cur.classId, cur.position)) {
                        cur.propertyId = known->name;
                        isArray = known->isArray;
                        if (cur.planned) {
                            const Machine::LoadTarget& target = m.Target(cur.classId, cur.propertyId);
                            if (target.state != Machine::LoadTarget::State::Unknown)
                                m.KeepStep(cur.classId, cur.position, cur.propertyId, isArray, target);
                        }
                    } else {
                        const std::string& className = *m.names[cur.classId];
                        cur.propertyId = m.InternProperty(ReadPropertyName(className, cur.position, isArray));
                        m.KeepName(cur.classId, cur.position, cur.propertyId, isArray);
                    }
                    cur.isArray = isArray;
                    cur.elementCount = 1;
                    if (isArray) {
                        cur.elementCount = CompressionInteger::ReadInteger(m_archive);
                        checkCount(cur.elementCount);
                    }
                    cur.element = 0;
                    cur.step = Step::Element;
                }
                if (cur.element >= cur.elementCount) {
                    ++cur.position;
                    cur.step = Step::Property;
                    continue;
                }
                if (cur.isArray && m.KnownName(cur.classId, cur.position) == nullptr) {
                    bool elementIsArray = false;
                    (void)ReadPropertyName(*m.names[cur.classId], cur.position, elementIsArray);
                }
                int kind = m.KnownKind(cur.classId, cur.propertyId);
                if (kind < 0) {
                    kind = ReadPropertyType(*m.names[cur.classId], *m.names[cur.propertyId]);
                    m.KeepKind(cur.classId, cur.propertyId, kind);
                }
                if (cur.planned) {
                    const Machine::LoadTarget& target = m.Target(cur.classId, cur.propertyId);
                    if (target.read != nullptr && !cur.isArray) {
                        // A planned plain value goes from the stream into its member.
                        if (target.read(target.entry, *cur.object, m_archive, kind)) {
                            ++cur.element;
                            continue;
                        }
                    } else if (kind == Storage::ObjectKind && target.state == Machine::LoadTarget::State::Planned) {
                        // A planned reference to an object read before, or to none, goes to its
                        // entry without the turns through the reference and delivery steps.
                        uint8_t tag = 0;
                        m_archive >> tag;
                        uint32_t fileOid = 0;
                        if (tag == 0)
                            fileOid = CompressionInteger::ReadUnsignedInteger(m_archive);
                        if (tag == 0 && fileOid == 0) {
                            // An inline record: read as the reference step reads it.
                            cur.payload = m.TakePayload(kind, m_archive);
                            cur.reference = 0;
                            cur.step = Step::Reference;
                            push(false);
                            break;
                        }
                        deliverReference(at, kind, tag == 0 ? Base::GetObject(GetOID(fileOid)) : nullptr);
                        continue;
                    }
                }
                cur.payload = m.TakePayload(kind, m_archive);
                cur.reference = 0;
                if (cur.payload->GetReferenceCount() > 0) {
                    cur.step = Step::Reference;
                    break;
                }
                cur.payload->Serialize(*m.names[cur.classId], *m.names[cur.propertyId], *this);
                deliver(at);
            }
            break;
        case Step::Reference: {
            if (f.reference >= f.payload->GetReferenceCount()) {
                f.step = Step::Deliver;
                break;
            }
            uint8_t tag = 0;
            m_archive >> tag;
            if (tag != 0) {
                f.payload->SetReference(f.reference++, nullptr);
                break;
            }
            const uint32_t fileOid = CompressionInteger::ReadUnsignedInteger(m_archive);
            if (fileOid != 0) {
                // Resolved through the identifier table: an object read before, or nothing.
                f.payload->SetReference(f.reference++, Base::GetObject(GetOID(fileOid)));
                break;
            }
            push(false); // an inline record; its object lands in this reference when it ends
            break;
        }
        case Step::Deliver:
            deliver(at);
            break;
        case Step::End: {
            // A chain of references (bond, atom, bond, ...) nests records thousands deep, and
            // they end one after another, each back in a frame, payload and object last touched
            // before the whole chain below it was read. While this one ends, the frames a few
            // levels down are asked for, and the payloads and objects of those asked for
            // before.
            if (const std::size_t depth = m.readStack.size(); depth >= base + 8) {
                __builtin_prefetch(&m.readStack[depth - 8]);
                __builtin_prefetch(reinterpret_cast<const char*>(&m.readStack[depth - 8]) + 64);
                const Machine::ReadFrame& below = m.readStack[depth - 4];
                __builtin_prefetch(below.payload.get());
                __builtin_prefetch(below.object);
            }
            Base* made = f.object;
            if (made != nullptr) {
                SetMethodType(EndObject);
                made->GetSetObjectProperties(*this);
                m.loaded[f.record].inProgress = false;
            }
            m.readStack.pop_back();
            if (m.readStack.size() == base) {
                result = made;
            } else {
                Machine::ReadFrame& holder = m.readStack.back();
                holder.payload->SetReference(holder.reference++, made);
            }
            break;
        }
        }
    }
    return result;
}

Base* PropertyArchive::ReadNested(bool reserveTop)
{
    Machine& m = *m_machine;
    const bool outermost = m.readStack.empty();
    const std::size_t base = m.readStack.size();
    const std::size_t firstLoaded = m.loaded.size();
    try {
        Base* top = RunReader(reserveTop);
        if (outermost)
            FinishLoadedTrees(firstLoaded);
        return top;
    } catch (...) {
        m.readStack.resize(base);
        if (outermost) {
            // A failed load leaves nothing behind.
            DestroyLoaded(firstLoaded);
            m.heights.Clear();
        }
        throw;
    }
}

std::unique_ptr<CObject> PropertyArchive::ReadTopRecord()
{
    if (IsStoring())
        return nullptr;
    Base* top = ReadNested(true);
    if (top == nullptr)
        return nullptr;
    Machine& m = *m_machine;
    const std::size_t index = m.IndexOf(top->GetOID());
    if (index != Machine::noOwner)
        m.loaded[index].claimed = true;
    return std::unique_ptr<CObject>(top);
}

Base* PropertyArchive::ReadObjectReference()
{
    uint8_t tag = 0;
    m_archive >> tag;
    if (tag != 0)
        return nullptr;
    const uint32_t fileOid = CompressionInteger::ReadUnsignedInteger(m_archive);
    if (fileOid != 0)
        return Base::GetObject(GetOID(fileOid));
    return ReadNested(false);
}

void PropertyArchive::FinishLoadedTrees(std::size_t from)
{
    Machine& m = *m_machine;
    // A parent link that no parent's children back is dropped: the node stays on its own. A
    // node that is held stays held when its parent's children are numbered (a child sits in
    // one slot only), so one pass judges each node as it comes and sets aside, to be judged
    // again at the end, those that look unheld (their parent may come later): a large load is
    // not read from memory twice.
    constexpr std::size_t ahead = 8; // records whose objects are asked for before their turn
    std::vector<TreeNode*> unheld;
    const std::size_t end = m.loaded.size();
    for (std::size_t i = from; i < end; ++i) {
        if (i + ahead < end)
            PrefetchLines<2>(m.loaded[i + ahead].object); // class and a node's links, across two lines
        if (!m.IsAlive(m.loaded[i]))
            continue;
        if (TreeNode* node = m.loaded[i].object->AsTreeNode()) {
            node->CompactLoadedChildren();
            if (!node->IsHeldByParent())
                unheld.push_back(node);
        }
    }
    for (TreeNode* node : unheld) {
        if (!node->IsHeldByParent()) {
            node->m_parent = nullptr;
            node->m_index = -1;
        }
    }
    m.heights.Clear();
}

bool PropertyArchive::Claim(CObject* object)
{
    auto* base = dynamic_cast<Base*>(object);
    return base != nullptr && Claim(base);
}

bool PropertyArchive::IsRecordOpen(const Base* object) const
{
    // Open records are the frames being read, a few deep: the outermost first, as a root is.
    for (const Machine::ReadFrame& frame : m_machine->readStack)
        if (frame.object == object)
            return object != nullptr;
    return false;
}

std::size_t PropertyArchive::GetLoadedRecordCount() const
{
    return m_machine->loaded.size();
}

bool PropertyArchive::Claim(Base* object)
{
    Machine& m = *m_machine;
    const std::size_t index = object != nullptr ? m.IndexOf(object->GetOID()) : Machine::noOwner;
    if (index == Machine::noOwner)
        return false;
    Machine::Loaded& entry = m.loaded[index];
    if (entry.claimed || entry.reserved || entry.object != object || !m.IsAlive(entry))
        return false;
    // The claimer is the object whose pass is running.
    std::size_t claimer = Machine::noOwner;
    if (!m.readStack.empty() && m.readStack.back().object != nullptr)
        claimer = m.readStack.back().record;
    if (entry.inProgress || m.claimedInProgress) {
        // An object may not come to own what owns it.
        constexpr int maxOwnerSteps = 4096;
        int steps = 0;
        for (std::size_t i = claimer; i != Machine::noOwner; i = m.loaded[i].owner) {
            if (i == index || ++steps > maxOwnerSteps)
                return false;
        }
        m.claimedInProgress = m.claimedInProgress || entry.inProgress;
    }
    entry.claimed = true;
    entry.owner = claimer;
    return true;
}

void PropertyArchive::KeepUnclaimed(std::unique_ptr<Base> object)
{
    if (!object)
        return;
    Machine& m = *m_machine;
    Base* raw = object.release();
    if (const std::size_t index = m.IndexOf(raw->GetOID());
        index != Machine::noOwner && m.loaded[index].object == raw && m.loaded[index].oid == raw->GetOID()) {
        Machine::Loaded& entry = m.loaded[index];
        entry.claimed = false;
        entry.owner = Machine::noOwner;
        return;
    }
    m.Record(raw, false, false);
}

std::vector<std::unique_ptr<CObject>> PropertyArchive::TakeUnclaimedObjects()
{
    Machine& m = *m_machine;
    std::vector<std::unique_ptr<CObject>> out;
    for (std::size_t i = 0; i < m.loaded.size(); ++i) {
        Machine::Loaded& entry = m.loaded[i];
        if (entry.claimed || entry.reserved || !m.IsAlive(entry))
            continue;
        entry.claimed = true;
        out.emplace_back(entry.object);
    }
    return out;
}

bool PropertyArchive::HasUnclaimedObjects() const
{
    const Machine& m = *m_machine;
    for (std::size_t i = 0; i < m.loaded.size(); ++i) {
        const Machine::Loaded& entry = m.loaded[i];
        if (!entry.claimed && !entry.reserved && m.IsAlive(entry))
            return true;
    }
    return false;
}

void PropertyArchive::DestroyLoaded(std::size_t from)
{
    Machine& m = *m_machine;
    // A load that kept every object it read (the usual end) destroys nothing: its objects
    // are not visited again, which at millions of records costs a pass through cold memory.
    bool anyToDestroy = false;
    for (std::size_t i = from; i < m.loaded.size() && !anyToDestroy; ++i)
        anyToDestroy = !m.loaded[i].claimed && m.IsAlive(m.loaded[i]);
    // Unbacked links go before anything does: what they name may be destroyed first, and an
    // object destroyed later, by its own entry or along with another (an atom takes its
    // bonds), would walk them. Held nodes' links too: a bond that a damaged stream made the
    // child of an atom it names but that does not list it goes with the atom, from within
    // the atom's destruction.
    for (std::size_t i = from; anyToDestroy && i < m.loaded.size(); ++i) {
        const Machine::Loaded& entry = m.loaded[i];
        if (m.IsAlive(entry))
            entry.object->ForgetUnbackedLinks();
    }
    for (std::size_t i = m.loaded.size(); i-- > from;) {
        Machine::Loaded entry = m.loaded[i];
        if (m.IndexOf(entry.oid) == i)
            m.loadedIndex.Reset(entry.oid);
        if (entry.claimed || !m.IsAlive(entry))
            continue; // owned elsewhere, or already gone with its owner
        std::unique_ptr<CObject> owned(entry.object);
        owned.reset();
    }
    m.loaded.resize(from);
}

void PropertyArchive::NoteLoadedChild(TreeNode* parent, TreeNode* child)
{
    Machine& m = *m_machine;
    int height = m.heights.Find(child->GetOID()) + 1;
    for (TreeNode* node = parent; node != nullptr; node = node->GetParent(), ++height) {
        int& stored = m.heights.Slot(node->GetOID());
        if (stored >= height)
            break;
        stored = height;
        if (height > TreeNode::kMaxLoadedTreeDepth)
            throw CArchiveException(CArchiveException::generic, m_archive.m_strFileName);
    }
}

// ---- The plain byte forms

void PropertyArchive::WriteClassHierarchy(const ClassHierarchy& hierarchy)
{
    ClassHierarchy copy(hierarchy);
    copy.Serialize(m_archive);
}

ClassHierarchy PropertyArchive::ReadClassHierarchy()
{
    ClassHierarchy hierarchy;
    hierarchy.Serialize(m_archive);
    return hierarchy;
}

bool PropertyArchive::WriteKnownClassHierarchy(const std::string&)
{
    return false;
}

bool PropertyArchive::WantsNumberOfProperties(const std::string&) const
{
    return true;
}

void PropertyArchive::WriteNumberOfProperties(const std::string&, int count)
{
    m_archive << static_cast<int32_t>(count);
}

int PropertyArchive::ReadNumberOfProperties(const std::string&)
{
    int32_t count = 0;
    m_archive >> count;
    return count;
}

bool PropertyArchive::EmitPropertyName(const std::string&, const std::string& propertyName, bool isArray)
{
    m_archive << propertyName << static_cast<int32_t>(isArray ? 1 : 0);
    return false; // written every time
}

std::string PropertyArchive::ReadPropertyName(const std::string&, int, bool& isArray)
{
    std::string name;
    int32_t flag = 0;
    m_archive >> name >> flag;
    isArray = flag == 1;
    return name;
}

bool PropertyArchive::EmitPropertyType(const std::string&, const std::string&, int kind)
{
    m_archive << static_cast<int32_t>(kind);
    return false;
}

int PropertyArchive::ReadPropertyType(const std::string&, const std::string&)
{
    int32_t kind = 0;
    m_archive >> kind;
    return kind;
}

} // namespace Halcyne
