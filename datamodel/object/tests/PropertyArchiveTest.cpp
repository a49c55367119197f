// The property stream: compressed integers, record bytes in both archive kinds, references,
// unknown classes, deep nesting and damaged input.
#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/PropertyArchive.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "datamodel/object/tests/TestClasses.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Halcyne {
namespace {

using Bytes = std::vector<uint8_t>;
using Testing::TestFutureRecord;
using Testing::TestListed;
using Testing::TestListedByHand;
using Testing::TestRecord;
using Testing::TestTree;

// Expected stream bytes, piece by piece.
struct ByteBuilder {
    Bytes bytes;
    ByteBuilder& u8(std::initializer_list<int> values)
    {
        for (int v : values)
            bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    ByteBuilder& i32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    ByteBuilder& c(uint32_t v) // compressed
    {
        if (v < 255)
            return u8({static_cast<int>(v)});
        bytes.push_back(0xFF);
        return i32(static_cast<int32_t>(v));
    }
    ByteBuilder& str(const std::string& s)
    {
        bytes.push_back(static_cast<uint8_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
};

enum class Kind { Plain, Dictionary };

std::unique_ptr<PropertyArchive> MakeArchive(Kind kind, CArchive& ar)
{
    if (kind == Kind::Dictionary)
        return std::make_unique<SchemaDictionaryArchive>(ar);
    return std::make_unique<PropertyArchive>(ar);
}

// Writes the object's record as the document does: the object's identifier is known first.
Bytes Write(Kind kind, Base& object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        auto archive = MakeArchive(kind, ar);
        archive->AddOIDMapEntry(object.GetOID(), object.GetOID());
        object.WriteProperties(*archive, object.GetOID());
    }
    return file.Detach();
}

// Reads one record; the objects no one claimed are handed out too.
struct Loaded {
    std::unique_ptr<CObject> top;
    std::vector<std::unique_ptr<CObject>> others;
};

Loaded Read(Kind kind, const Bytes& bytes, std::size_t maxNesting = PropertyArchive::defaultMaxNesting)
{
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    ar.SetObjectSchema(10);
    auto archive = MakeArchive(kind, ar);
    archive->SetMaxNesting(maxNesting);
    Loaded loaded;
    loaded.top = Catalog::ReadProperties(*archive);
    loaded.others = archive->TakeUnclaimedObjects();
    EXPECT_EQ(ar.BytesLeft(), 0u);
    return loaded;
}

TEST(CompressedIntegers, Bytes)
{
    struct Case {
        int64_t value;
        Bytes bytes;
    };
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00, 0x00, 0x00}},
        {65536, {0xFF, 0x00, 0x00, 0x01, 0x00}},
        {-1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0xFFFFFFFFLL, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            if (c.value < 0)
                CompressionInteger::Write(static_cast<int32_t>(c.value), ar);
            else
                CompressionInteger::Write(static_cast<uint32_t>(c.value), ar);
        }
        EXPECT_EQ(file.Data(), c.bytes);
        CMemFile in(c.bytes);
        CArchive ar(&in, CArchive::load);
        EXPECT_EQ(CompressionInteger::ReadUnsignedInteger(ar), static_cast<uint32_t>(c.value));
        ar.PutBack(c.bytes.size());
        EXPECT_EQ(CompressionInteger::ReadInteger(ar), static_cast<int32_t>(c.value));
    }
}

// Two records of one class: r1 refers to r2 under "Next" (r2 written inline there) and to
// itself and r2 under "Ends".
struct TwoRecords {
    TestRecord r1;
    TestRecord r2;
    TwoRecords()
    {
        r1.selected = r2.selected = true;
        r1.count = 300;
        r1.label = "ab";
        r1.next = &r2;
        r1.values = {5};
        r1.second = &r1;
        r1.blob = {1, 2};
        r2.first = &r1;
        r2.second = &r2;
    }
};

TEST(PropertyArchive, DictionaryStreamWritesNamesFlagsAndKindsOncePerClass)
{
    TwoRecords t;
    const uint32_t o1 = t.r1.GetOID();
    const uint32_t o2 = t.r2.GetOID();
    ByteBuilder b;
    b.c(o1).c(0).c(1).i32(2).str("TestRecord").str("Base").c(7);
    b.str("Selected").u8({0x00, 0x0D, 0x01});
    b.str("Count").u8({0, 7}).c(300);
    b.str("Name").u8({0, 1}).str("ab");
    b.str("Next").u8({0, 0}).u8({0}).c(0);
    {
        // r2, inline: identifier and class index; names already known take no bytes.
        b.c(o2).c(1);
        b.u8({0x01}); // "Selected" of a later object: the value alone
        b.c(0);       // Count
        b.str("");    // Name
        b.u8({1});    // Next: null
        b.str("Values").c(1).c(0); // a name first met here; empty, so no kind yet
        b.str("Ends").c(0).c(14).u8({0}).c(o1).u8({0}).c(o2);
        b.str("Blob").c(0).c(2).i32(0);
    }
    b.c(1).c(9).i32(5);               // Values of r1: count, the kind before the first element, value
    b.u8({1}).u8({0}).c(o1);          // Ends of r1: null, then itself
    b.i32(2).u8({1, 2});              // Blob
    EXPECT_EQ(Write(Kind::Dictionary, t.r1), b.bytes);
}

TEST(PropertyArchive, PlainStreamWritesEveryNameFlagAndKind)
{
    TestTree node;
    node.tag = 7;
    ByteBuilder b;
    b.c(node.GetOID()).i32(3).str("TestTree").str("TreeNode").str("Base").i32(3);
    b.str("Parent").i32(0).i32(0).u8({1});
    b.str("Children").i32(1).c(0);
    b.str("Tag").i32(0).i32(7).c(7);
    EXPECT_EQ(Write(Kind::Plain, node), b.bytes);
}

TEST(PropertyArchive, RecordsReadBackWithSharedReferencesResolvedToOneObject)
{
    for (const Kind kind : {Kind::Plain, Kind::Dictionary}) {
        TwoRecords t;
        const int before = TestRecord::live;
        {
            Loaded loaded = Read(kind, Write(kind, t.r1));
            auto* r1 = dynamic_cast<TestRecord*>(loaded.top.get());
            ASSERT_NE(r1, nullptr);
            ASSERT_EQ(loaded.others.size(), 1u);
            auto* r2 = dynamic_cast<TestRecord*>(loaded.others[0].get());
            ASSERT_NE(r2, nullptr);
            EXPECT_TRUE(r1->selected && r2->selected);
            EXPECT_EQ(r1->count, 300);
            EXPECT_EQ(r1->label, "ab");
            EXPECT_EQ(r1->values, std::vector<int32_t>{5});
            EXPECT_EQ(r1->blob, (std::vector<uint8_t>{1, 2}));
            EXPECT_EQ(r1->next, r2);
            EXPECT_EQ(r1->first, nullptr);
            EXPECT_EQ(r1->second, r1);
            EXPECT_EQ(r2->first, r1);
            EXPECT_EQ(r2->second, r2);
            EXPECT_EQ(r2->next, nullptr);
            EXPECT_TRUE(r2->values.empty());
            // An empty array runs neither the resize pass nor a load pass.
            const std::vector<int> r2Passes = {PropertyArchive::BeginObject, 1, 1, 1, 1, 1, 1, PropertyArchive::EndObject};
            EXPECT_EQ(r2->passes, r2Passes);
            EXPECT_EQ(TestRecord::live, before + 2);
        }
        EXPECT_EQ(TestRecord::live, before);
    }
}

// The top record registers its own identifier: references back to it (from itself and from
// records written under it) load as the one top object, also when the writer did not register
// it beforehand.
TEST(PropertyArchive, BackReferencesToTheTopRecordLoadAsTheTopObject)
{
    for (const Kind kind : {Kind::Plain, Kind::Dictionary}) {
        TwoRecords t;
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            auto archive = MakeArchive(kind, ar);
            t.r1.WriteProperties(*archive, t.r1.GetOID());
        }
        const Bytes bytes = file.Detach();
        EXPECT_EQ(bytes, Write(kind, t.r1)); // the same bytes as with the identifier known first
        const int before = TestRecord::live;
        {
            Loaded loaded = Read(kind, bytes);
            auto* r1 = dynamic_cast<TestRecord*>(loaded.top.get());
            ASSERT_NE(r1, nullptr);
            ASSERT_EQ(loaded.others.size(), 1u);
            auto* r2 = dynamic_cast<TestRecord*>(loaded.others[0].get());
            ASSERT_NE(r2, nullptr);
            EXPECT_EQ(r1->second, r1);
            EXPECT_EQ(r1->next, r2);
            EXPECT_EQ(r2->first, r1);
            EXPECT_EQ(TestRecord::live, before + 2);
        }
        EXPECT_EQ(TestRecord::live, before);
    }
}

TEST(PropertyArchive, UnknownMostDerivedClassLoadsAsTheNearestKnownOne)
{
    for (const Kind kind : {Kind::Plain, Kind::Dictionary}) {
        TestRecord head;
        TestFutureRecord future;
        TestRecord tail;
        TestFutureRecord future2;
        head.next = &future;
        future.count = 42;
        future.next = &tail;
        tail.label = "tail";
        tail.next = &future2;
        future2.count = 43;
        Loaded loaded = Read(kind, Write(kind, head));
        auto* h = dynamic_cast<TestRecord*>(loaded.top.get());
        ASSERT_NE(h, nullptr);
        auto* f = dynamic_cast<TestRecord*>(h->next);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->count, 42);
        EXPECT_EQ(f->GetClassHierarchyName(), "TestRecord");
        auto* t = dynamic_cast<TestRecord*>(f->next);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->label, "tail");
        ASSERT_NE(t->next, nullptr);
        EXPECT_EQ(static_cast<TestRecord*>(t->next)->count, 43);
    }
}

TEST(PropertyArchive, AMillionLinkedRecordsNestAndLoadWithoutNativeRecursion)
{
    constexpr int n = 1000000;
    std::vector<std::unique_ptr<TestRecord>> chain;
    chain.reserve(n);
    for (int i = 0; i < n; ++i) {
        chain.push_back(std::make_unique<TestRecord>());
        chain.back()->count = i;
        if (i > 0)
            chain[static_cast<std::size_t>(i - 1)]->next = chain.back().get();
    }
    const Bytes bytes = Write(Kind::Dictionary, *chain.front());
    chain.clear();
    Loaded loaded = Read(Kind::Dictionary, bytes);
    ASSERT_EQ(loaded.others.size(), static_cast<std::size_t>(n - 1));
    int length = 0;
    for (auto* r = dynamic_cast<TestRecord*>(loaded.top.get()); r != nullptr; r = static_cast<TestRecord*>(r->next)) {
        ASSERT_EQ(r->count, length);
        ++length;
    }
    EXPECT_EQ(length, n);
}

Bytes ChainBytes(int n)
{
    std::vector<std::unique_ptr<TestRecord>> chain;
    for (int i = 0; i < n; ++i) {
        chain.push_back(std::make_unique<TestRecord>());
        if (i > 0)
            chain[static_cast<std::size_t>(i - 1)]->next = chain.back().get();
    }
    return Write(Kind::Dictionary, *chain.front());
}

TEST(PropertyArchive, NestingPastTheBoundIsRefusedAndLeavesNothing)
{
    const Bytes bytes = ChainBytes(200);
    const int before = TestRecord::live;
    EXPECT_NO_THROW(Read(Kind::Dictionary, bytes, 200));
    try {
        Read(Kind::Dictionary, bytes, 199);
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::generic);
    }
    EXPECT_EQ(TestRecord::live, before);
}

// A damaged stream raises the archive exception at once and leaves no object behind.
void ExpectRefused(Kind kind, const Bytes& bytes, int cause = -1)
{
    const int records = TestRecord::live;
    const int trees = TestTree::live;
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    try {
        auto archive = MakeArchive(kind, ar);
        Catalog::ReadProperties(*archive);
        ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
        if (cause >= 0) {
            EXPECT_EQ(e.m_cause, cause);
        }
    }
    EXPECT_EQ(TestRecord::live, records);
    EXPECT_EQ(TestTree::live, trees);
}

TEST(PropertyArchive, EveryTruncationOfAValidStreamIsRefused)
{
    for (const Kind kind : {Kind::Plain, Kind::Dictionary}) {
        TwoRecords t;
        const Bytes bytes = Write(kind, t.r1);
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            SCOPED_TRACE(n);
            ExpectRefused(kind, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)));
        }
    }
}

TEST(PropertyArchive, DamagedStreamsAreRefusedAtOnce)
{
    const auto head = [](int count) {
        ByteBuilder b;
        b.c(1).c(0).c(1).i32(2).str("TestRecord").str("Base").c(static_cast<uint32_t>(count));
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    };
    std::vector<Case> cases;
    cases.push_back({"unknown storage kind", head(1).str("Selected").c(0).c(15).u8({1}).bytes, CArchiveException::badSchema});
    cases.push_back({"class index never introduced", ByteBuilder().c(1).c(5).bytes, CArchiveException::badIndex});
    cases.push_back({"negative property count", head(-1).u8({0, 0, 0, 0, 0, 0}).bytes, CArchiveException::generic});
    cases.push_back({"property count beyond the bytes", head(100).u8({0, 0}).bytes, CArchiveException::endOfFile});
    cases.push_back({"negative element count", head(1).str("Values").c(1).c(static_cast<uint32_t>(-3)).u8({0, 0, 0}).bytes,
                     CArchiveException::generic});
    cases.push_back({"element count beyond the bytes", head(1).str("Values").c(1).c(1000).u8({0, 0, 0}).bytes,
                     CArchiveException::endOfFile});
    cases.push_back({"negative block length", head(1).str("Blob").c(0).c(2).i32(-1).bytes, CArchiveException::generic});
    cases.push_back({"block longer than the bytes", head(1).str("Blob").c(0).c(2).i32(1 << 30).u8({1}).bytes,
                     CArchiveException::endOfFile});
    cases.push_back({"hierarchy longer than the bytes", ByteBuilder().c(1).c(0).c(1).i32(1 << 30).str("x").bytes,
                     CArchiveException::endOfFile});
    cases.push_back({"inline record cut short", head(1).str("Next").c(0).c(0).u8({0}).c(0).c(2).bytes,
                     CArchiveException::endOfFile});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(Kind::Dictionary, c.bytes, c.cause);
    }
}

TEST(PropertyArchive, ReferencesToUnreadObjectsAreNullAndUnknownRecordsAreConsumed)
{
    ByteBuilder b;
    b.c(1).c(0).c(1).i32(2).str("TestRecord").str("Base").c(2);
    b.str("Next").c(0).c(0).u8({0}).c(77); // a file identifier never read
    b.str("Ends").c(0).c(14).u8({0}).c(0); // first: an inline record of a class nobody knows
    b.c(2).c(0).c(2).i32(1).str("Nobody").c(1).str("Next").c(0).c(0).u8({0}).c(1);
    b.u8({0}).c(2); // second: that record's identifier
    Loaded loaded = Read(Kind::Dictionary, b.bytes);
    auto* r = dynamic_cast<TestRecord*>(loaded.top.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->next, nullptr);
    EXPECT_EQ(r->first, nullptr);
    EXPECT_EQ(r->second, nullptr);
    EXPECT_TRUE(loaded.others.empty());
}

TEST(PropertyArchive, AClassIntroducedAgainStartsItsSchemaAfresh)
{
    // The inner record brings its class in again under a new index: from there on the class's
    // names and kinds are the new ones, for the inner record and for the rest of the outer.
    ByteBuilder b;
    b.c(1).c(0).c(1).i32(2).str("TestRecord").str("Base").c(2);
    b.str("Next").c(0).c(0).u8({0}).c(0);
    b.c(2).c(0).c(2).i32(2).str("TestRecord").str("Base").c(2);
    b.str("Count").c(0).c(7).c(5);
    b.str("Selected").c(0).c(13).u8({1});
    b.u8({1}); // the outer record's second property: "Selected" now, its kind known
    Loaded loaded = Read(Kind::Dictionary, b.bytes);
    auto* outer = dynamic_cast<TestRecord*>(loaded.top.get());
    ASSERT_NE(outer, nullptr);
    auto* inner = dynamic_cast<TestRecord*>(outer->next);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->count, 5);
    EXPECT_TRUE(inner->selected);
    EXPECT_TRUE(outer->selected);
    EXPECT_EQ(outer->count, 0);
}

TEST(PropertyArchive, AClassIndexGivenToAnotherClassMakesLaterRecordsOfTheNewClass)
{
    // Records of a known class index are opened from what the first of them found; an index
    // introduced again for another class must make the later records of the new class.
    ByteBuilder b;
    b.c(1).c(0).c(1).i32(2).str("TestRecord").str("Base").c(1);
    b.str("Next").c(0).c(0).u8({0}).c(0);
    b.c(2).c(1).u8({0}).c(0);
    b.c(3).c(1).u8({0}).c(0);
    b.c(4).c(0).c(1).i32(2).str("TestListed").str("Base").c(2);
    b.str("Count").c(0).c(7).c(9);
    b.str("Next").c(0).c(0).u8({0}).c(0);
    b.c(5).c(1).c(11).u8({1});
    Loaded loaded = Read(Kind::Dictionary, b.bytes);
    Base* record = dynamic_cast<Base*>(loaded.top.get());
    for (int depth = 0; depth < 3; ++depth) {
        auto* r = dynamic_cast<TestRecord*>(record);
        ASSERT_NE(r, nullptr) << depth;
        record = r->next;
    }
    auto* listed = dynamic_cast<TestListed*>(record);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->count, 9);
    auto* last = dynamic_cast<TestListed*>(listed->next);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->count, 11);
    EXPECT_EQ(last->next, nullptr);
}

TEST(PropertyArchive, AnObjectWithoutPropertiesWritesItsHeadAndCountZero)
{
    Base plain;
    ByteBuilder b;
    b.c(plain.GetOID()).c(0).c(1).i32(1).str("Base").c(0);
    EXPECT_EQ(Write(Kind::Dictionary, plain), b.bytes);
    // Base has no factory: the record is read and yields nothing.
    Loaded loaded = Read(Kind::Dictionary, b.bytes);
    EXPECT_EQ(loaded.top, nullptr);
}

TEST(PropertyArchive, BoolReadsAnyNonzeroByteAsTrue)
{
    ByteBuilder b;
    b.c(1).c(0).c(1).i32(2).str("TestRecord").str("Base").c(1).str("Selected").c(0).c(13).u8({7});
    Loaded loaded = Read(Kind::Dictionary, b.bytes);
    EXPECT_TRUE(dynamic_cast<TestRecord*>(loaded.top.get())->selected);
}

TEST(PropertyArchive, APayloadOfAnotherKindIsNeverHandedToTheClass)
{
    // "Count" stored as a string and "Next" as a number: the class keeps its defaults.
    ByteBuilder b;
    b.c(1).c(0).c(1).i32(2).str("TestRecord").str("Base").c(2);
    b.str("Count").c(0).c(1).str("12");
    b.str("Next").c(0).c(7).c(5);
    Loaded loaded = Read(Kind::Dictionary, b.bytes);
    auto* r = dynamic_cast<TestRecord*>(loaded.top.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->count, 0);
    EXPECT_EQ(r->next, nullptr);
}

// ---- Load plans: later records of a listed class load as the first one did

// The head of a plain record of a listed class.
void ListedHead(ByteBuilder& b, uint32_t oid, bool byHand, int32_t count)
{
    b.c(oid);
    if (byHand)
        b.i32(3).str("TestListedByHand").str("TestListed").str("Base");
    else
        b.i32(2).str("TestListed").str("Base");
    b.i32(count);
}

// One plain property's name, flag and kind.
void PlainName(ByteBuilder& b, const std::string& name, int kind, bool isArray = false)
{
    b.str(name).i32(isArray ? 1 : 0);
    if (!isArray)
        b.i32(kind);
}

TEST(PropertyArchive, LaterRecordsOfAListedClassTakeWhatTheFirstWouldHaveTaken)
{
    // Three records of one class, each bringing its names with other kinds, cases and values.
    ByteBuilder b;
    ListedHead(b, 1, false, 5);
    PlainName(b, "Count", 7), b.c(5);
    PlainName(b, "Size", 11), b.i32(0x3FC00000); // 1.5
    PlainName(b, "Name", 1), b.str("a");
    PlainName(b, "Values", 0, true), b.c(2);
    PlainName(b, "Values", 9), b.i32(10);
    PlainName(b, "Values", 9), b.i32(11);
    PlainName(b, "Next", 0), b.u8({0}).c(0);
    ListedHead(b, 2, false, 5);
    PlainName(b, "count", 9), b.i32(-3);         // another case, four plain bytes: taken
    PlainName(b, "Size", 11), b.i32(0x7FC00000); // not a number: dropped
    PlainName(b, "Name", 7), b.c(4);             // a number for a text: dropped
    PlainName(b, "Values", 0, true), b.c(2);
    PlainName(b, "Values", 9), b.i32(20);
    PlainName(b, "Values", 1), b.str("x");       // an element of another kind: dropped
    PlainName(b, "Next", 0), b.u8({0}).c(0);
    ListedHead(b, 3, false, 4);
    PlainName(b, "Count", 8), b.c(4);            // unsigned for a signed count: dropped
    PlainName(b, "Size", 12), b.i32(0).i32(0);   // a double for a float: dropped
    PlainName(b, "Unknown", 7), b.c(1);
    PlainName(b, "Next", 0), b.u8({1});

    const int before = TestListed::live;
    {
        Loaded loaded = Read(Kind::Plain, b.bytes);
        auto* r1 = dynamic_cast<TestListed*>(loaded.top.get());
        ASSERT_NE(r1, nullptr);
        ASSERT_EQ(loaded.others.size(), 2u);
        auto* r2 = dynamic_cast<TestListed*>(loaded.others[0].get());
        auto* r3 = dynamic_cast<TestListed*>(loaded.others[1].get());
        ASSERT_NE(r2, nullptr);
        ASSERT_NE(r3, nullptr);
        EXPECT_EQ(r1->count, 5);
        EXPECT_EQ(r1->size, 1.5f);
        EXPECT_EQ(r1->label, "a");
        EXPECT_EQ(r1->values, (std::vector<int32_t>{10, 11}));
        EXPECT_EQ(r1->next, r2);
        EXPECT_EQ(r2->count, -3);
        EXPECT_EQ(r2->size, 1.0f);
        EXPECT_EQ(r2->label, "");
        EXPECT_EQ(r2->values, (std::vector<int32_t>{20, 0}));
        EXPECT_EQ(r2->next, r3);
        EXPECT_EQ(r3->count, 0);
        EXPECT_EQ(r3->size, 1.0f);
        EXPECT_EQ(r3->next, nullptr);
        EXPECT_EQ(TestListed::live, before + 3);
    }
    EXPECT_EQ(TestListed::live, before);
}

TEST(PropertyArchive, ASubclassWithoutAListOfItsOwnSeesEveryLoadPass)
{
    ByteBuilder b;
    ListedHead(b, 1, false, 2);
    PlainName(b, "Count", 7), b.c(1);
    PlainName(b, "Next", 0), b.u8({0}).c(0);
    for (uint32_t oid = 2; oid <= 3; ++oid) {
        ListedHead(b, oid, true, 2);
        PlainName(b, "Count", 7), b.c(oid);
        PlainName(b, "Next", 0), b.u8({0}).c(0);
    }
    ListedHead(b, 4, false, 1);
    PlainName(b, "Count", 7), b.c(4);
    Loaded loaded = Read(Kind::Plain, b.bytes);
    auto* r1 = dynamic_cast<TestListed*>(loaded.top.get());
    ASSERT_NE(r1, nullptr);
    ASSERT_EQ(loaded.others.size(), 3u);
    auto* h2 = dynamic_cast<TestListedByHand*>(loaded.others[0].get());
    auto* h3 = dynamic_cast<TestListedByHand*>(loaded.others[1].get());
    auto* r4 = dynamic_cast<TestListed*>(loaded.others[2].get());
    ASSERT_NE(h2, nullptr);
    ASSERT_NE(h3, nullptr);
    ASSERT_NE(r4, nullptr);
    EXPECT_EQ(r1->count, 1);
    EXPECT_EQ(h2->count, 102);
    EXPECT_EQ(h3->count, 103);
    EXPECT_EQ(h2->loadPasses, 2);
    EXPECT_EQ(h3->loadPasses, 2);
    EXPECT_EQ(r4->count, 4);
    EXPECT_EQ(r1->next, h2);
    EXPECT_EQ(h3->next, r4);
}

// A chain of listed records written and read back in both archive kinds; every truncation of
// it is refused and leaves nothing behind.
TEST(PropertyArchive, ListedRecordsReadBackAndEveryTruncationIsRefused)
{
    for (const Kind kind : {Kind::Plain, Kind::Dictionary}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TestListed r[3];
        for (int i = 0; i < 3; ++i) {
            r[i].count = 300 * i - 7;
            r[i].size = 0.5f + static_cast<float>(i);
            r[i].label = std::string(static_cast<std::size_t>(i), 'n');
            r[i].values.assign(static_cast<std::size_t>(i), i);
            r[i].next = i < 2 ? &r[i + 1] : nullptr;
        }
        const Bytes bytes = Write(kind, r[0]);
        {
            Loaded loaded = Read(kind, bytes);
            const TestListed* at = dynamic_cast<TestListed*>(loaded.top.get());
            for (int i = 0; i < 3; ++i) {
                ASSERT_NE(at, nullptr);
                EXPECT_EQ(at->count, r[i].count);
                EXPECT_EQ(at->size, r[i].size);
                EXPECT_EQ(at->label, r[i].label);
                EXPECT_EQ(at->values, r[i].values);
                at = dynamic_cast<const TestListed*>(at->next);
            }
            EXPECT_EQ(at, nullptr);
        }
        const int before = TestListed::live;
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            SCOPED_TRACE(n);
            ExpectRefused(kind, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)));
            EXPECT_EQ(TestListed::live, before);
        }
    }
}

// Once the dictionary has settled a class's names and kinds, later records write the values
// alone: blocks (one longer than the block buffer), references and arrays of references. A
// record goes straight into the stream up to its first reference that opens a record, and
// the rest of it follows that record.
TEST(PropertyArchive, SettledBlocksAndReferencesWriteTheirValuesAlone)
{
    using Testing::TestLinked;
    TestLinked r1, r2, r3;
    r1.count = 1;
    r1.links = {&r2};
    r1.tail = 10;
    r2.count = 300;
    for (int i = 0; i < 300; ++i)
        r2.blob.push_back(static_cast<uint8_t>(i * 7));
    r2.owner = &r1;
    r2.links = {nullptr, &r3};
    r2.tail = 20;
    r3.count = 3;
    r3.blob = {9, 8, 7, 6};
    r3.owner = &r2;
    r3.tail = 30;
    const uint32_t o1 = r1.GetOID(), o2 = r2.GetOID(), o3 = r3.GetOID();

    ByteBuilder b;
    b.c(o1).c(0).c(1).i32(2).str("TestLinked").str("Base").c(5);
    b.str("Count").c(0).c(7).c(1);
    b.str("Blob").c(0).c(2).i32(0);
    b.str("Owner").c(0).c(0).u8({1});
    b.str("Links").c(1).c(1).c(0).u8({0}).c(0); // the kind comes with the first element
    {
        b.c(o2).c(1);
        b.c(300);
        b.i32(300);
        b.bytes.insert(b.bytes.end(), r2.blob.begin(), r2.blob.end());
        b.u8({0}).c(o1);
        b.c(2).u8({1}).u8({0}).c(0);
        {
            b.c(o3).c(1);
            b.c(3);
            b.i32(4).u8({9, 8, 7, 6});
            b.u8({0}).c(o2);
            b.c(0);
            b.str("Tail").c(0).c(7).c(30); // first written by the innermost record
        }
        b.c(20);
    }
    b.c(10);
    const Bytes bytes = Write(Kind::Dictionary, r1);
    EXPECT_EQ(bytes, b.bytes);

    for (const Kind kind : {Kind::Plain, Kind::Dictionary}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Loaded loaded = Read(kind, kind == Kind::Dictionary ? bytes : Write(kind, r1));
        const auto* l1 = dynamic_cast<const TestLinked*>(loaded.top.get());
        ASSERT_NE(l1, nullptr);
        ASSERT_EQ(l1->links.size(), 1u);
        const auto* l2 = dynamic_cast<const TestLinked*>(l1->links[0]);
        ASSERT_NE(l2, nullptr);
        ASSERT_EQ(l2->links.size(), 2u);
        const auto* l3 = dynamic_cast<const TestLinked*>(l2->links[1]);
        ASSERT_NE(l3, nullptr);
        EXPECT_EQ(l2->links[0], nullptr);
        EXPECT_EQ(l1->owner, nullptr);
        EXPECT_EQ(l2->owner, l1);
        EXPECT_EQ(l3->owner, l2);
        EXPECT_EQ(l2->blob, r2.blob);
        EXPECT_EQ(l3->blob, r3.blob);
        EXPECT_EQ((std::vector<int32_t>{l1->count, l2->count, l3->count}), (std::vector<int32_t>{1, 300, 3}));
        EXPECT_EQ((std::vector<int32_t>{l1->tail, l2->tail, l3->tail}), (std::vector<int32_t>{10, 20, 30}));
    }
}

// ---- Trees through the loading primitives

TEST(PropertyArchive, TreesLoadWithTheirLinksAndFinishHooks)
{
    auto root = std::make_unique<TestTree>();
    root->tag = 1;
    auto* a = new TestTree(root.get());
    a->tag = 2;
    auto* b = new TestTree(root.get());
    b->tag = 3;
    auto* c = new TestTree(b);
    c->tag = 4;
    Loaded loaded = Read(Kind::Dictionary, Write(Kind::Dictionary, *root));
    auto* r = dynamic_cast<TestTree*>(loaded.top.get());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(loaded.others.empty()); // every node is held by its parent
    ASSERT_EQ(r->GetNumChildren(), 2);
    auto* la = static_cast<TestTree*>(r->GetChild(0));
    auto* lb = static_cast<TestTree*>(r->GetChild(1));
    EXPECT_EQ(la->tag, 2);
    EXPECT_EQ(lb->tag, 3);
    EXPECT_EQ(la->GetParent(), r);
    EXPECT_EQ(lb->GetIndex(), 1);
    ASSERT_EQ(lb->GetNumChildren(), 1);
    EXPECT_EQ(static_cast<TestTree*>(lb->GetChild(0))->tag, 4);
    EXPECT_EQ(r->GetParent(), nullptr);
    // The finish list ran when the archive went, with the archive's schema.
    EXPECT_EQ(la->finished, std::vector<unsigned>{10});
}

TEST(PropertyArchive, DamagedTreeLinksAreRefusedAndLeaveNothing)
{
    // Node x is listed as a child of both a and b; b lists the root as its child.
    auto root = std::make_unique<TestTree>();
    auto* a = new TestTree(root.get());
    auto* b = new TestTree(root.get());
    auto* x = new TestTree(a);
    b->fakeLinks = true;
    b->fakeParent = root.get();
    b->fakeChildren = {x, root.get()};
    const int before = TestTree::live;
    ExpectRefused(Kind::Dictionary, Write(Kind::Dictionary, *root), CArchiveException::generic);
    EXPECT_EQ(TestTree::live, before);
}

TEST(PropertyArchive, ChildrenReplacedDuringALoadStayAliveForTheReferencesToThem)
{
    // A damaged record lists "Children" twice: the second sizing lets go of the child the first
    // took, which the stream then refers to again.
    const auto head = [](ByteBuilder& b, uint32_t id, int count) {
        b.c(id).i32(3).str("TestTree").str("TreeNode").str("Base").i32(count);
    };
    ByteBuilder b;
    head(b, 1, 3);
    b.str("Children").i32(1).c(1).str("Children").i32(0).i32(0).u8({0}).c(0);
    head(b, 2, 0);
    b.str("Children").i32(1).c(1).str("Children").i32(0).i32(0).u8({0}).c(2);
    b.str("Tag").i32(0).i32(7).c(5);
    const int before = TestTree::live;
    {
        Loaded loaded = Read(Kind::Plain, b.bytes);
        auto* top = dynamic_cast<TestTree*>(loaded.top.get());
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->tag, 5);
        ASSERT_EQ(top->GetNumChildren(), 1);
        EXPECT_EQ(top->GetChild(0)->GetParent(), top);
        EXPECT_TRUE(loaded.others.empty());
        EXPECT_EQ(TestTree::live, before + 2);
    }
    EXPECT_EQ(TestTree::live, before);
}

TEST(PropertyArchive, TreesDeeperThanTheBoundAreRefused)
{
    auto root = std::make_unique<TestTree>();
    TreeNode* tip = root.get();
    for (int i = 0; i < TreeNode::kMaxLoadedTreeDepth + 1; ++i)
        tip = new TestTree(tip);
    const Bytes bytes = Write(Kind::Dictionary, *root);
    ExpectRefused(Kind::Dictionary, bytes, CArchiveException::generic);
}

} // namespace
} // namespace Halcyne
