// links: hemlar
// sources: platform/*.cpp core/*.cpp datamodel/object/*.cpp datamodel/structure/elements/*.cpp datamodel/structure/molecule/*.cpp datamodel/structure/biopolymer/*.cpp datamodel/structure/crystal/*.cpp datamodel/structure/dynamics/*.cpp datamodel/measure/*.cpp datamodel/surface/*.cpp chemistry/*.cpp
//
// Arbitrary bytes into the readers of the property stream. The first byte chooses the reader:
// 0 the schema dictionary archive, 1 the plain property archive, 2 a user-property dictionary,
// 3 the archive's object graph, 4 the whole content of a document (header, version, tree and
// view block, in any of the versions a document reads). Whatever is read is written again, and
// what is written must read back (for dictionaries, to the same bytes).
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/Property.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "datamodel/object/TreeNode.h"
#include "datamodel/object/TreeRoot.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Halcyne {

// A tree node (with the tree node's own properties) and a property of every storage kind, a
// user-property block and, in the old object form, a peer and owned parts.
class FuzzNode : public TreeNode {
    HALCYNE_DECLARE_CLASS(FuzzNode)
public:
    bool flag = false;
    int8_t small = 0;
    int16_t shortValue = 0;
    uint16_t unsignedShort = 0;
    uint8_t byte = 0;
    int32_t number = 0;
    uint32_t plain = 0;
    float single = 0;
    double real = 0;
    std::string name;
    // In the property form this travels as one opaque block of bytes, made by UserBytes; in the
    // old object form it is written straight into the stream.
    Property user;
    // first and second are plain pointers saved together as the pair "Ends". The node does not
    // delete what they point to.
    Base* first = nullptr;
    Base* second = nullptr;
    // The load branch only fills slots that exist, so the vector must get its length from the
    // ResizeArray call before any element arrives.
    std::vector<float> points;
    // Read without being claimed, so the node never owns it; the objects in parts are claimed and
    // die with the node.
    CObject* peer = nullptr;
    std::vector<std::unique_ptr<CObject>> parts;

    void GetSetObjectProperties(PropertyArchive& ar) override;
    void Serialize(CArchive& ar) override;
};

HALCYNE_IMPLEMENT_CLASS(FuzzNode, TreeNode)

namespace {

// Writes a name and then its value. The name is always marked as not an array; the array "Points"
// writes its own header and uses this for the single elements.
template <typename P>
void Put(PropertyArchive& ar, const std::string& cls, const char* key, P&& payload)
{
    ar.WritePropertyName(cls, key, false);
    payload.Serialize(cls, key, ar);
}

// Packs the dictionary through an archive of its own. Schema 10 matches the one WriteRecord sets,
// because the load branch opens the block with the schema of the surrounding archive. The inner
// scope ends the archive before the bytes are taken from the file.
std::vector<uint8_t> UserBytes(Property& user)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.SetObjectSchema(10);
        user.Serialize(ar);
    }
    return file.Detach();
}

} // namespace

// One method serves every phase of the property archive. When loading, each call handles the
// single property the archive stands at, and names not known here go on to Base. In the other
// phases Base goes first and this class adds its share. A new field needs a load branch, a Put and
// a higher count below.
void FuzzNode::GetSetObjectProperties(PropertyArchive& ar)
{
    if (ar.GetMethodType() == PropertyArchive::LoadProperty) {
        const std::string& key = ar.GetPropertyName();
        if (key == "Flag") {
            ar.GetValue(flag);
        } else if (key == "Small") {
            ar.GetValue(small);
        } else if (key == "Short") {
            ar.GetValue(shortValue);
        } else if (key == "UShort") {
            ar.GetValue(unsignedShort);
        } else if (key == "Byte") {
            ar.GetValue(byte);
        } else if (key == "Number") {
            ar.GetValue(number);
        } else if (key == "Plain") {
            ar.GetValue(plain);
        } else if (key == "Single") {
            ar.GetValue(single);
        } else if (key == "Real") {
            ar.GetValue(real);
        } else if (key == "Name") {
            ar.GetValue(name);
        } else if (key == "User") {
            if (const auto* block = ar.GetPropertyAs<PropertyStorageArchive>()) {
                CMemFile file(block->GetBytes());
                CArchive in(&file, CArchive::load);
                // The nested archive does not share the outer one's schema, so it is handed over
                // before the dictionary is read.
                in.SetObjectSchema(ar.GetArchive().GetObjectSchema());
                user.Serialize(in);
            }
        } else if (key == "Ends") {
            // The pair holds two references under one name; the index picks the end, in the order
            // PropertyStoragePair was given them.
            first = ar.GetObjectValue(0);
            second = ar.GetObjectValue(1);
        } else if (key == "Points") {
            float v = 0;
            const int at = ar.GetArrayIndex();
            // An element outside the array is dropped instead of growing it: with three points,
            // index 3 or -1 changes nothing.
            if (ar.GetValue(v) && at >= 0 && at < static_cast<int>(points.size()))
                points[static_cast<std::size_t>(at)] = v;
        } else {
            Base::GetSetObjectProperties(ar);
        }
        return;
    }
    Base::GetSetObjectProperties(ar);
    const std::string cls = GetClassHierarchyName();
    switch (ar.GetMethodType()) {
    case PropertyArchive::StoreProperties:
        Put(ar, cls, "Flag", PropertyStorageSimple<bool>(flag));
        Put(ar, cls, "Small", PropertyStorageSimple<int8_t>(small));
        Put(ar, cls, "Short", PropertyStorageSimple<int16_t>(shortValue));
        Put(ar, cls, "UShort", PropertyStorageSimple<uint16_t>(unsignedShort));
        Put(ar, cls, "Byte", PropertyStorageSimple<uint8_t>(byte));
        Put(ar, cls, "Number", PropertyStorageSimple<int32_t>(number));
        // The storage kind is given explicitly here, while the other simple values leave it to
        // their type.
        Put(ar, cls, "Plain", PropertyStorageSimple<uint32_t>(plain, Storage::ULongKind));
        Put(ar, cls, "Single", PropertyStorageSimple<float>(single));
        Put(ar, cls, "Real", PropertyStorageSimple<double>(real));
        Put(ar, cls, "Name", PropertyStorageString(name));
        Put(ar, cls, "User", PropertyStorageArchive(UserBytes(user)));
        Put(ar, cls, "Ends", PropertyStoragePair(first, second));
        // An array is a header marked as such, then the element count as a compressed integer,
        // then each element under its own repeated name. Two points therefore give the name
        // "Points" three times.
        ar.WritePropertyName(cls, "Points", true);
        CompressionInteger::Write(static_cast<int32_t>(points.size()), ar.GetArchive());
        for (const float p : points)
            Put(ar, cls, "Points", PropertyStorageSimple<float>(p));
        break;
    case PropertyArchive::CountProperties:
        // One for each name stored above, from "Flag" to "Points". The array counts once however
        // many elements it has, so the number does not depend on the data.
        for (int i = 0; i < 13; ++i)
            ar.IncrementNumberOfProperties();
        break;
    case PropertyArchive::ResizeArray:
        if (ar.GetPropertyName() == "Points")
            ar.ChangeArraySize(points);
        break;
    case PropertyArchive::EndObject:
        if (ar.IsLoading())
            ar.FinishObject(this);
        break;
    default:
        break;
    }
}

// The old object form has no names, so the reading half must take the fields in exactly the order
// the writing half puts them: peer, part count, parts, number, user.
void FuzzNode::Serialize(CArchive& ar)
{
    // The tree node's own older form is read-only; this class writes its own fields alone.
    Base::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObject(peer);
        ar.WriteCount(static_cast<uint32_t>(parts.size()));
        for (const auto& part : parts)
            ar.WriteObject(part.get());
        ar << number;
        user.Serialize(ar);
        return;
    }
    // No class is demanded for the peer, whereas each part below is requested as a Base.
    peer = ar.ReadObject(nullptr);
    const uint32_t count = ar.ReadCount();
    // Checked before the loop so that a huge count in a short input is refused at once. The
    // product is taken in 64 bits: a count of 0x80000000 times 2 would wrap to 0 in 32 bits and
    // pass.
    ar.RequireBytes(uint64_t{count} * 2); // each part takes at least its tag
    for (uint32_t i = 0; i < count; ++i) {
        CObject* part = ar.ReadObject(RUNTIME_CLASS(Base));
        // Only an object the archive agrees to hand over is kept, so parts can end up shorter than
        // the stored count.
        if (auto owned = ar.ClaimObject(part))
            parts.push_back(std::move(owned));
    }
    ar >> number;
    user.Serialize(ar);
}

namespace {

[[noreturn]] void Fail()
{
    __builtin_trap();
}

// The same choice must be used for writing a record and for reading it back, which is why both
// sides come through here.
std::unique_ptr<PropertyArchive> MakePropertyArchive(bool dictionary, CArchive& ar)
{
    if (dictionary)
        return std::make_unique<SchemaDictionaryArchive>(ar);
    return std::make_unique<PropertyArchive>(ar);
}

// Writes the object as a document writes its root.
std::vector<uint8_t> WriteRecord(bool dictionary, Base& object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.SetObjectSchema(10);
        auto archive = MakePropertyArchive(dictionary, ar);
        // Maps the root's identifier to itself before the write, which is then given that same
        // identifier.
        archive->AddOIDMapEntry(object.GetOID(), object.GetOID());
        object.WriteProperties(*archive, object.GetOID());
    }
    return file.Detach();
}

// Reads every value of a dictionary back through each accessor.
void ReadEveryValue(const Property& p)
{
    // The index only serves to find each name; the values are then asked for by name, in every
    // type, whatever type is stored. An accessor that does not fit is expected to return false.
    for (int i = 0; i < p.GetNumProperties(); ++i) {
        const std::string name = p.GetPropertyName(i);
        (void)p.GetPropertyAsString(name);
        (void)p.GetPropertyAsString(name, 6, 2);
        int32_t n = 0;
        float f = 0;
        void* pointer = nullptr;
        const char* text = nullptr;
        const int32_t* longs = nullptr;
        const float* floats = nullptr;
        const uint8_t* bytes = nullptr;
        Base* object = nullptr;
        // Gathers something from behind each returned pointer, so that the memory is really read
        // and not just its address obtained.
        uint64_t sum = 0;
        // Reads the last element, since a count that is too large shows there first: for n = 4 it
        // is index 3. This relies on n being at least 1 whenever the pointer is not null.
        if (p.GetProperty(name, n, longs) && longs != nullptr)
            sum += static_cast<uint32_t>(longs[n - 1]);
        if (p.GetProperty(name, n, floats) && floats != nullptr)
            sum += static_cast<uint64_t>(floats[n - 1] != 0);
        if (p.GetProperty(name, n, bytes) && bytes != nullptr)
            sum += bytes[n - 1];
        // Building a string walks the text up to its terminator.
        if (p.GetProperty(name, text))
            sum += std::string(text).size();
        if (p.GetProperty(name, object) && object != nullptr)
            sum += object->GetOID();
        sum += p.GetProperty(name, n) ? 1 : 0;
        sum += p.GetProperty(name, f) ? 1 : 0;
        sum += p.GetProperty(name, pointer) && pointer == nullptr ? 1 : 0;
        if (sum == 0xDEADBEEF)
            std::abort();
    }
}

void FuzzPropertyStream(bool dictionary, const uint8_t* data, std::size_t size)
{
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    // A bare record carries no document header here, so the schema is set by hand, to the value
    // WriteRecord uses.
    ar.SetObjectSchema(10);
    std::unique_ptr<CObject> top;
    // Destroyed before the top object, one at a time: they may own one another.
    struct Others {
        std::vector<std::unique_ptr<CObject>> objects;
        ~Others() { DestroyEach(objects); }
    } held;
    // Locals are destroyed in reverse order, so held must stay declared after top.
    std::vector<std::unique_ptr<CObject>>& others = held.objects;
    {
        auto archive = MakePropertyArchive(dictionary, ar);
        try {
            top = Catalog::ReadProperties(*archive);
        } catch (const CArchiveException&) {
            return;
        }
        // Taken while the archive still exists. The objects must outlive the write further down,
        // because the top object can refer to them through plain pointers such as first and
        // second.
        others = archive->TakeUnclaimedObjects();
    }
    // Only a Base can write properties, so any other object, or none, ends the run without a
    // finding.
    auto* base = dynamic_cast<Base*>(top.get());
    if (base == nullptr)
        return;
    for (const auto& object : others) {
        if (const auto* node = dynamic_cast<const FuzzNode*>(object.get()))
            ReadEveryValue(node->user);
    }
    if (const auto* node = dynamic_cast<const FuzzNode*>(base))
        ReadEveryValue(node->user);
    // What was read must write, and what was written must read.
    const std::vector<uint8_t> again = WriteRecord(dictionary, *base);
    CMemFile file2(again);
    CArchive ar2(&file2, CArchive::load);
    ar2.SetObjectSchema(10);
    auto archive2 = MakePropertyArchive(dictionary, ar2);
    try {
        auto copy = Catalog::ReadProperties(*archive2);
        // The reader must use up exactly what the writer produced. The first read has no such
        // check, so arbitrary input may have bytes left over.
        if (!copy || ar2.BytesLeft() != 0)
            Fail();
    } catch (const CArchiveException&) {
        Fail();
    }
}

// Leaves the archive at its default schema, as the reads in FuzzUserProperties do, unlike
// UserBytes.
std::vector<uint8_t> StoreUserProperties(Property& p)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        p.Serialize(ar);
    }
    return file.Detach();
}

void FuzzUserProperties(const uint8_t* data, std::size_t size)
{
    Property p;
    try {
        CMemFile file(data, size);
        CArchive ar(&file, CArchive::load);
        p.Serialize(ar);
    } catch (const CArchiveException&) {
        return;
    }
    ReadEveryValue(p);
    // Written, read and written again: the same bytes.
    const std::vector<uint8_t> first = StoreUserProperties(p);
    Property q;
    try {
        CMemFile file(first);
        CArchive ar(&file, CArchive::load);
        q.Serialize(ar);
    } catch (const CArchiveException&) {
        Fail();
    }
    if (StoreUserProperties(q) != first)
        Fail();
}

void FuzzObjectGraph(const uint8_t* data, std::size_t size)
{
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    // Objects can contain objects, as the parts of a FuzzNode do, and each level is a nested call.
    // The limit turns excessive nesting into an archive exception before the call stack runs out.
    ar.SetMaxObjectDepth(2000);
    try {
        // Results are ignored and nothing is claimed. Reading ends when the bytes run out or the
        // archive refuses them, and both are acceptable outcomes.
        while (ar.BytesLeft() > 0)
            ar.ReadObject(nullptr);
    } catch (const CArchiveException&) {
    }
}

std::vector<uint8_t> SaveDocument(ChemDoc& doc)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
    }
    return file.Detach();
}

// Counts the top node too, so a root with two children gives 3. The explicit stack keeps a very
// deep tree from using up the call stack.
int CountNodes(const TreeNode& top)
{
    int n = 0;
    std::vector<const TreeNode*> stack{&top};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        ++n;
        for (int i = 0; i < node->GetNumChildren(); ++i)
            stack.push_back(node->GetChild(i));
    }
    return n;
}

void FuzzDocument(const uint8_t* data, std::size_t size)
{
    ChemDoc doc;
    try {
        CMemFile file(data, size);
        CArchive ar(&file, CArchive::load);
        doc.Serialize(ar);
    } catch (const CArchiveException&) {
        // A failed load leaves the document as it was.
        if (doc.GetTreeRoot() == nullptr || doc.GetTreeRoot()->GetNumChildren() != 0)
            Fail();
        return;
    }
    // What was read must write, and what was written must read to a tree of the same size.
    const std::vector<uint8_t> written = SaveDocument(doc);
    ChemDoc again;
    try {
        CMemFile file(written);
        CArchive ar(&file, CArchive::load);
        again.Serialize(ar);
        if (ar.BytesLeft() != 0)
            Fail();
    } catch (const CArchiveException&) {
        Fail();
    }
    // Compares only the number of nodes, not their contents.
    if (CountNodes(*again.GetTreeRoot()) != CountNodes(*doc.GetTreeRoot()))
        Fail();
}

} // namespace
} // namespace Halcyne

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Safe to read only after the check for empty input. The remainder spreads all byte values
    // over the five readers, so 7 selects reader 2. A one-byte input passes size 0 on, which every
    // reader must accept.
    const uint8_t mode = data[0] % 5;
    switch (mode) {
    case 0: Halcyne::FuzzPropertyStream(true, data + 1, size - 1); break;
    case 1: Halcyne::FuzzPropertyStream(false, data + 1, size - 1); break;
    case 2: Halcyne::FuzzUserProperties(data + 1, size - 1); break;
    case 3: Halcyne::FuzzObjectGraph(data + 1, size - 1); break;
    default: Halcyne::FuzzDocument(data + 1, size - 1); break;
    }
    return 0;
}
