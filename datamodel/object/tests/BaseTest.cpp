// Object identifiers, deep copies and common names.
#include "datamodel/object/Base.h"
#include "datamodel/object/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>
#include <stdexcept>

namespace Halcyne {

// Checks how objects take identifiers from one process-wide counter, how an identifier leads back
// to its object, and what copying does with shared, chained and refused objects. The struct
// forwards to the counter's testing hooks, so a test can move the counter to its end and put it
// back. LinkedCopy supplies the graphs: ShallowCopy duplicates the pointers as they are, and
// DeepenShallowCopy then replaces them with copies of their targets. Copies come back as raw
// pointers without an owner, so the tests wrap them in unique_ptr.
struct BaseTestAccess {
    static uint32_t LastOID() { return Base::LastOIDForTesting(); }
    static void SetLastOID(uint32_t oid) { Base::SetLastOIDForTesting(oid); }
};

namespace {

using Testing::TestRecord;

// A record whose copies follow its link: copying a graph copies each object once.
class LinkedCopy : public Base {
public:
    // Has to be spelled out: declaring the copy constructor below suppresses the implicit default
    // one.
    LinkedCopy() = default;
    LinkedCopy* link = nullptr;
    bool refuse = false;

    std::unique_ptr<Base> ShallowCopy() const override
    {
        // Null is how a class declines to be copied; Copy passes it on to its caller.
        if (refuse)
            return nullptr;
        // Not make_unique, which could not reach the protected copy constructor.
        return std::unique_ptr<Base>(new LinkedCopy(*this));
    }
    void DeepenShallowCopy() override
    {
        Base::DeepenShallowCopy();
        // Until this line the copy still points at the source's own target. A refused target
        // answers null, which the cast keeps, so the link ends null.
        if (link != nullptr)
            link = static_cast<LinkedCopy*>(link->Copy());
    }

protected:
    LinkedCopy(const LinkedCopy&) = default;
};

TEST(ObjectIdentity, FirstObjectOfTheProcessHasIdentifierOneAndIdentifiersGrow)
{
    // The first object built in the process is a class prototype, built while the libraries load.
    const Base* first = Base::GetObject(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetClassInstance(), first);

    const TestRecord a;
    const TestRecord b;
    EXPECT_GT(a.GetOID(), 1u);
    // Holds only while no other object is built between a and b.
    EXPECT_EQ(b.GetOID(), a.GetOID() + 1);
    EXPECT_EQ(Base::GetObject(a.GetOID()), &a);
}

TEST(ObjectIdentity, DestroyedAndUnknownIdentifiersResolveToNull)
{
    uint32_t gone = 0;
    {
        const TestRecord r;
        // Read while the object lives; the number outlasts it and is looked up after the scope
        // ends.
        gone = r.GetOID();
    }
    EXPECT_EQ(Base::GetObject(gone), nullptr);
    EXPECT_EQ(Base::GetObject(0), nullptr);
    const TestRecord later;
    EXPECT_GT(later.GetOID(), gone); // never handed out again
    EXPECT_EQ(Base::GetObject(std::numeric_limits<uint32_t>::max()), nullptr);
}

TEST(ObjectIdentity, ManyObjectsComeAndGoAcrossTheTable)
{
    // Enough objects to span several pages of the table, destroyed out of order: every third
    // one and a whole run in the middle go; the rest, and the objects made afterwards, resolve.
    std::vector<std::unique_ptr<TestRecord>> records;
    for (int i = 0; i < 20000; ++i)
        records.push_back(std::make_unique<TestRecord>());
    std::vector<uint32_t> gone;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i % 3 == 0 || (i > 5000 && i < 15000 && i != 9000)) {
            gone.push_back(records[i]->GetOID());
            // Leaves a null slot instead of shortening the vector, so the loop below can tell the
            // survivors apart.
            records[i].reset();
        }
    }
    const TestRecord later;
    for (const auto& r : records) {
        if (r) {
            ASSERT_EQ(Base::GetObject(r->GetOID()), r.get());
        }
    }
    for (uint32_t oid : gone)
        ASSERT_EQ(Base::GetObject(oid), nullptr);
    EXPECT_EQ(Base::GetObject(later.GetOID()), &later);
    // The newest object holds the highest identifier so far, so the one after it belongs to nobody
    // yet.
    EXPECT_EQ(Base::GetObject(later.GetOID() + 1), nullptr);
}

TEST(ObjectIdentity, ExhaustedCounterFailsInsteadOfWrapping)
{
    const uint32_t saved = BaseTestAccess::LastOID();
    // The next object takes the maximum, 4294967295, and the construction after it must throw
    // instead of starting again at 0.
    BaseTestAccess::SetLastOID(std::numeric_limits<uint32_t>::max() - 1);
    {
        const TestRecord last;
        EXPECT_EQ(last.GetOID(), std::numeric_limits<uint32_t>::max());
        EXPECT_THROW(TestRecord(), std::overflow_error);
    }
    // The counter is shared by the process: left at its end, every later construction would throw.
    BaseTestAccess::SetLastOID(saved);
}

// The child exits with 0 only if the counter still advances by one, an object made after the
// switch does not resolve, and one made before it still does.
TEST(ObjectIdentity, IdentifiersStayCountedAndResolvableOnlyThroughTheTable)
{
    // Switching identifiers off is one-way for the process: check it in a child process.
    EXPECT_EXIT(
        {
            const TestRecord before;
            Base::EnableOIDValidation(false);
            Base::EnableOIDValidation(true); // stays off
            const TestRecord after;
            const bool ok = after.GetOID() == before.GetOID() + 1 && Base::GetObject(after.GetOID()) == nullptr &&
                            Base::GetObject(before.GetOID()) == &before;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ObjectIdentity, CopyGetsANewIdentifier)
{
    const TestRecord r;
    std::unique_ptr<Base> shallow = r.ShallowCopy();
    std::unique_ptr<Base> deep(r.Copy());
    ASSERT_TRUE(shallow && deep);
    EXPECT_NE(shallow->GetOID(), r.GetOID());
    EXPECT_NE(deep->GetOID(), r.GetOID());
    EXPECT_NE(deep->GetOID(), shallow->GetOID());
}

TEST(ObjectIdentity, CopyOfAGraphCopiesSharedObjectsOnce)
{
    // a -> c <- b, and b also reached from a through a second holder: one copy of c.
    LinkedCopy c;
    LinkedCopy b;
    b.link = &c;
    struct Pair : public LinkedCopy {
        LinkedCopy* other = nullptr;
        // The inherited version would build a plain LinkedCopy and lose the second pointer.
        std::unique_ptr<Base> ShallowCopy() const override { return std::unique_ptr<Base>(new Pair(*this)); }
        void DeepenShallowCopy() override
        {
            LinkedCopy::DeepenShallowCopy();
            // Followed without a null test, so other must be set before a Pair is copied.
            other = static_cast<LinkedCopy*>(other->Copy());
        }
    } a;
    a.link = &c;
    a.other = &b;
    std::unique_ptr<Base> copyA(a.Copy());
    auto* pa = dynamic_cast<Pair*>(copyA.get());
    ASSERT_NE(pa, nullptr);
    std::unique_ptr<Base> copyB(pa->other);
    // The copy of c is owned through this pointer only. The link of the copied b leads to the same
    // object, and a second owner would delete it twice.
    std::unique_ptr<Base> copyC(pa->link);
    EXPECT_NE(pa->link, &c);
    EXPECT_EQ(pa->other->link, pa->link);
}

TEST(ObjectIdentity, CopyOfALongChainDoesNotExhaustTheStack)
{
    std::vector<std::unique_ptr<LinkedCopy>> chain;
    for (int i = 0; i < 20000; ++i) {
        chain.push_back(std::make_unique<LinkedCopy>());
        if (i > 0)
            chain[static_cast<std::size_t>(i - 1)]->link = chain.back().get();
    }
    std::vector<std::unique_ptr<Base>> copies;
    // One call reaches all 20000 records through their links, so nesting one call per link would
    // go 20000 levels deep.
    copies.emplace_back(chain.front()->Copy());
    // Each copy is handed to the vector before its link is read; it stays alive there, so the step
    // to the next one is valid.
    for (auto* c = static_cast<LinkedCopy*>(copies.back().get())->link; c != nullptr; c = c->link)
        copies.emplace_back(c);
    EXPECT_EQ(copies.size(), chain.size());
}

TEST(ObjectIdentity, RefusedCopyAnswersNull)
{
    LinkedCopy r;
    r.refuse = true;
    EXPECT_EQ(r.Copy(), nullptr);
    LinkedCopy holder;
    holder.link = &r;
    std::unique_ptr<Base> copy(holder.Copy());
    // Only the refused target is missing; the holder itself is still copied.
    EXPECT_EQ(static_cast<LinkedCopy*>(copy.get())->link, nullptr);
}

TEST(ObjectIdentity, CommonNames)
{
    EXPECT_EQ(Base::GetCommonName("NoSuchClass"), "");
    EXPECT_EQ(Base::GetCommonName("XXTreeNode"), "TreeNode");
    EXPECT_EQ(TestRecord().GetCommonName(), "TestRecord");
    const TestRecord r;
    // Null and empty names are turned down with 0.
    EXPECT_EQ(r.SetCommonName(nullptr), 0);
    EXPECT_EQ(r.SetCommonName(""), 0);
    EXPECT_EQ(Base::FindClassType(""), 0u);
}

} // namespace
} // namespace Halcyne
