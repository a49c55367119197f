// Object graphs of the archive: tags, indices, classes, ownership of what is read, damage.
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/Object.h"
#include "platform/tests/StoredBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using platform_test::Bytes;
using platform_test::StoredBytes;

// A node that owns the node after it and refers to any other.
class GraphNode : public CObject {
    DECLARE_SERIAL(GraphNode)
public:
    GraphNode() { ++live; }
    ~GraphNode() override { --live; }
    // Counts the nodes alive, so the tests can compare it before and after to find one leaked or
    // destroyed twice.
    static inline int live = 0;

    int32_t value = 0;
    std::unique_ptr<CObject> next;
    // Refers without owning: the node it points to must be kept alive by another node, the archive
    // or the test.
    CObject* peer = nullptr;
    uint32_t schemaSeen = 0;

    void Serialize(CArchive& ar) override
    {
        // Both branches must handle value, next and peer in the same order, as the stream does not
        // name its fields.
        if (ar.IsStoring()) {
            ar << value;
            ar.WriteObject(next.get());
            ar.WriteObject(peer);
            return;
        }
        schemaSeen = ar.GetObjectSchema();
        ar >> value;
        // The archive owns what it reads until it is claimed. The claim gives null when the object
        // already has an owner, so next may stay empty even though an object was read.
        next = ar.ClaimObject(ar.ReadObject(RUNTIME_CLASS(GraphNode)));
        // A null class accepts an object of any class. The result is not claimed, so an object
        // reached only through peer remains the archive's.
        peer = ar.ReadObject(nullptr);
    }
};

// Inherits Serialize, so its bytes differ from a GraphNode's only in the class they name.
class OtherNode : public GraphNode {
    DECLARE_SERIAL(OtherNode)
};

class FixedSchemaNode : public CObject {
    DECLARE_SERIAL(FixedSchemaNode)
};

// Registered below with a null creation function, so the archive can find the class by name but
// cannot make an object of it.
class NoCreation : public CObject {
    DECLARE_DYNAMIC(NoCreation)
};

// The two versionable classes store schema 10 without the flag. FixedSchemaNode lacks the flag, so
// a stream with any schema but 3 is to be refused.
IMPLEMENT_SERIAL(GraphNode, CObject, 10 | VERSIONABLE_SCHEMA)
IMPLEMENT_SERIAL(OtherNode, GraphNode, 10 | VERSIONABLE_SCHEMA)
IMPLEMENT_SERIAL(FixedSchemaNode, CObject, 3)
IMPLEMENT_RUNTIMECLASS(NoCreation, CObject, 3, nullptr)

Bytes Le16(uint16_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

Bytes Le32(uint32_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Builds the tag of a class met for the first time: FFFF, the schema, the name's length and the
// name without a closing zero. For XXGraphNode and 10 that is FF FF 0A 00 0B 00 and 11 letters.
Bytes NewClass(const char* name, uint16_t schema)
{
    const std::string text = name;
    return Join({Le16(0xFFFF), Le16(schema), Le16(static_cast<uint16_t>(text.size())), Bytes(text.begin(), text.end())});
}

TEST(ObjectGraph, BytesOfNewClassesObjectsAndBackReferences)
{
    auto a = std::make_unique<GraphNode>();
    a->value = 7;
    auto b = std::make_unique<GraphNode>();
    b->value = 8;
    b->peer = a.get();
    a->next = std::move(b);
    // Node b is written inside a, between a's value and a's peer. Its class is already known, so
    // 0x8001 is enough: class index 1 with the high bit set. The zeros are b's next, a's peer and
    // the null written last.
    const Bytes bytes = StoredBytes([&](CArchive& ar) {
        ar.WriteObject(a.get());
        ar.WriteObject(nullptr);
    });
    // Class 1, object a 2, object b 3; b refers back to a by its index.
    const Bytes expected = Join({NewClass("XXGraphNode", 10), Le32(7), Le16(0x8001), Le32(8), Le16(0), Le16(2),
                                 Le16(0), Le16(0)});
    EXPECT_EQ(bytes, expected);

    const int before = GraphNode::live;
    {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        // A schema unlike the stored 10 shows both that objects see their class's own and that the
        // archive's is put back afterwards.
        ar.SetObjectSchema(5);
        std::unique_ptr<CObject> top = ar.ClaimObject(ar.ReadObject(RUNTIME_CLASS(GraphNode)));
        EXPECT_EQ(ar.ReadObject(nullptr), nullptr);
        auto* ra = dynamic_cast<GraphNode*>(top.get());
        ASSERT_NE(ra, nullptr);
        auto* rb = dynamic_cast<GraphNode*>(ra->next.get());
        ASSERT_NE(rb, nullptr);
        EXPECT_EQ(ra->value, 7);
        EXPECT_EQ(rb->value, 8);
        // This reference is read while a is itself still being read, so an object must have its
        // index before its Serialize runs.
        EXPECT_EQ(rb->peer, ra);
        EXPECT_EQ(ra->schemaSeen, 10u); // each object reads within its class's stored schema
        EXPECT_EQ(ar.GetObjectSchema(), 5u);
        EXPECT_EQ(ar.ClaimObject(ra), nullptr); // claimed once only
        EXPECT_EQ(GraphNode::live, before + 2);
    }
    EXPECT_EQ(GraphNode::live, before);
}

TEST(ObjectGraph, BigIndicesTakeTheLongForms)
{
    // Classes and objects share one numbering. With the class at 1, these 32767 nodes take 2 to
    // 0x8000, and the last of them no longer fits a 16-bit tag, whose high bit marks a class.
    std::vector<std::unique_ptr<GraphNode>> nodes(0x7FFF);
    for (auto& n : nodes)
        n = std::make_unique<GraphNode>();
    OtherNode late;
    OtherNode later;
    const Bytes bytes = StoredBytes([&](CArchive& ar) {
        for (auto& n : nodes)
            ar.WriteObject(n.get()); // indices 2 .. 0x8000
        ar.WriteObject(&late);       // class 0x8001, object 0x8002
        ar.WriteObject(&later);
        ar.WriteObject(nodes.back().get());
    });
    // The second OtherNode names its class by the long class form, the last back reference by
    // the long object form.
    const Bytes expectedEnd = Join({Le16(0x7FFF), Le32(0x80008001u), Le32(0), Le16(0), Le16(0), Le16(0x7FFF), Le32(0x8000)});
    // In the long form 0x7FFF announces a 32-bit tag, whose top bit marks a class: 0x80008001 is
    // class 0x8001, while 0x8000 is an object.
    ASSERT_GE(bytes.size(), expectedEnd.size());
    EXPECT_EQ(Bytes(bytes.end() - static_cast<long>(expectedEnd.size()), bytes.end()), expectedEnd);

    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    CObject* last = nullptr;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        last = ar.ReadObject(RUNTIME_CLASS(GraphNode));
    // Asking for the base class has to accept an object of a derived one.
    EXPECT_NE(dynamic_cast<OtherNode*>(ar.ReadObject(RUNTIME_CLASS(GraphNode))), nullptr);
    EXPECT_NE(dynamic_cast<OtherNode*>(ar.ReadObject(RUNTIME_CLASS(OtherNode))), nullptr);
    // The long back reference must give the very object read earlier, not a second copy.
    EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(GraphNode)), last);
}

TEST(ObjectGraph, ObjectsNeverComeToOwnEachOther)
{
    // a's next is b, and b's next is a again: b may hold a, but a may then not hold b.
    const Bytes bytes = Join({NewClass("XXGraphNode", 10), Le32(1), Le16(0x8001), Le32(2), Le16(2), Le16(0), Le16(0)});
    const int before = GraphNode::live;
    {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        CObject* a = ar.ReadObject(RUNTIME_CLASS(GraphNode));
        auto* na = dynamic_cast<GraphNode*>(a);
        ASSERT_NE(na, nullptr);
        // While a is being read, b claims a first. When a then tries to claim b it gets null, as
        // two objects owning each other would never be freed.
        EXPECT_EQ(na->next, nullptr);
        EXPECT_EQ(ar.ClaimObject(a), nullptr); // b holds it
        // Both nodes still exist: the archive keeps b, b keeps a, and both go when the archive
        // does.
        EXPECT_EQ(GraphNode::live, before + 2);
    }
    EXPECT_EQ(GraphNode::live, before);
}

TEST(ObjectGraph, ClassesWithoutASchemaCannotBeWritten)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // Uses none of the class macros, so it has no schema to write; the archive must throw instead
    // of storing something unreadable.
    class Plain : public CObject {
    } plain;
    EXPECT_THROW(ar.WriteObject(&plain), CNotSupportedException);
}

TEST(ObjectGraph, DamagedGraphsAreRefusedAndLeaveNothing)
{
    const Bytes node = NewClass("XXGraphNode", 10);
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
        const CRuntimeClass* requested;
    };
    // Some cases depend on the numbering. After one new node, index 1 is its class and 2 the
    // object, so an object tag of 1 names a class. The truncated object ends after its next field
    // has named a class but before that node's value, and the truncated name promises 11 letters
    // and gives 2.
    const Case cases[] = {
        {"unregistered class", NewClass("XXNoSuchClass", 10), CArchiveException::badClass, nullptr},
        {"class name too long", NewClass("XXAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 10),
         CArchiveException::badClass, nullptr},
        {"wrong schema of a fixed class", NewClass("XXFixedSchemaNode", 4), CArchiveException::badSchema, nullptr},
        {"class that cannot be created", NewClass("XXNoCreation", 3), CArchiveException::badClass, nullptr},
        {"object index never read", Le16(5), CArchiveException::badIndex, nullptr},
        {"class index 0", Le16(0x8000), CArchiveException::badIndex, nullptr},
        {"class index never read", Le16(0x8003), CArchiveException::badIndex, nullptr},
        {"object index naming a class", Join({node, Le32(1), Le16(1), Le16(0)}), CArchiveException::badIndex, nullptr},
        {"object of another class", node, CArchiveException::badClass, RUNTIME_CLASS(OtherNode)},
        {"truncated object", Join({node, Le32(1), Le16(0x8001)}), CArchiveException::endOfFile, nullptr},
        {"truncated name", Join({Le16(0xFFFF), Le16(10), Le16(11), Bytes{'X', 'X'}}), CArchiveException::endOfFile,
         nullptr},
    };
    // Confirms what the case of the class that cannot be created relies on: creation yields null,
    // which the archive must turn into badClass.
    EXPECT_EQ(NoCreation().GetRuntimeClass()->CreateObject(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = GraphNode::live;
        {
            CMemFile file(c.bytes);
            CArchive ar(&file, CArchive::load);
            try {
                ar.ReadObject(c.requested);
                // Unlike FAIL, this does not leave the test, so the count below and the remaining
                // cases are still checked.
                ADD_FAILURE() << "no exception";
            } catch (const CArchiveException& e) {
                EXPECT_EQ(e.m_cause, c.cause);
            }
        }
        // A node begun before the damage was found must be gone along with the archive.
        EXPECT_EQ(GraphNode::live, before);
    }
}

// Stores a chain of n nodes linked through next, with values from 0 to n-1, and returns its bytes.
Bytes ChainGraph(int n)
{
    auto head = std::make_unique<GraphNode>();
    GraphNode* tip = head.get();
    for (int i = 1; i < n; ++i) {
        tip->next = std::make_unique<GraphNode>();
        tip = static_cast<GraphNode*>(tip->next.get());
        tip->value = i;
    }
    Bytes bytes = StoredBytes([&](CArchive& ar) { ar.WriteObject(head.get()); });
    // Unlink iteratively: the chain's own destructors would nest as deep as it is long.
    std::unique_ptr<CObject> rest = std::move(head->next);
    // The move empties the old node's next before that node is destroyed, so each destructor finds
    // nothing left to follow.
    while (rest)
        rest = std::move(static_cast<GraphNode*>(rest.get())->next);
    return bytes;
}

TEST(ObjectGraph, DeepGraphsReadOnLargeStacksUpToTheBound)
{
    constexpr int n = 50000;
    const Bytes bytes = ChainGraph(n);
    const int before = GraphNode::live;
    {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        // Each node reads its next from within its own Serialize, so 50000 nodes mean calls nested
        // that deep.
        std::unique_ptr<CObject> top = ar.ClaimObject(ar.ReadObject(RUNTIME_CLASS(GraphNode)));
        int length = 0;
        for (auto* p = dynamic_cast<GraphNode*>(top.get()); p != nullptr; p = static_cast<GraphNode*>(p->next.get()))
            ASSERT_EQ(p->value, length++);
        EXPECT_EQ(length, n);
        // The loaded chain has to be taken apart in a loop as well, before top is destroyed.
        std::unique_ptr<CObject> rest = std::move(static_cast<GraphNode*>(top.get())->next);
        while (rest)
            rest = std::move(static_cast<GraphNode*>(rest.get())->next);
    }
    {
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        // With the bound at 1000 the same bytes must fail with an exception long before the chain
        // ends.
        ar.SetMaxObjectDepth(1000);
        try {
            ar.ReadObject(RUNTIME_CLASS(GraphNode));
            ADD_FAILURE() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::generic);
        }
        // The objects read so far belong to the archive and go with it, deepest first.
    }
    // Covers both blocks: the chain unlinked by hand and the partial one left to the archive.
    EXPECT_EQ(GraphNode::live, before);
}

} // namespace
