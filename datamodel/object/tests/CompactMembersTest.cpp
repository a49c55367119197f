// The one-word members of the tree objects (text, vector) and what objects keep beside them
// (user properties, scratch words): behaviour as the plain forms they replace.
#include "datamodel/object/CompactText.h"
#include "datamodel/object/CompactVector.h"
#include "datamodel/object/MemberTable.h"
#include "datamodel/object/OidNumbers.h"
#include "datamodel/object/OidSideTable.h"
#include "datamodel/object/Object.h"
#include "datamodel/object/Property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Halcyne {
namespace {

// Checks the compact storage forms by giving them and a plain standard container the same
// operations and comparing the results. Text is held against std::string, the vector against
// std::vector, the identifier tables against std::map and the member table against a list of
// indices. User properties and scratch words are tested through Object itself, copies and
// destroyed objects included. The random generators have fixed seeds, so a failing step can be
// repeated. A step added to one side must be added to the other as well, or the two drift apart.
TEST(CompactText, KeepsEveryTextAcrossTheInlineLimit)
{
    // Shared texts among them, and texts that differ from one only at the end or in length.
    CompactText::Share("Hydrophobic");
    CompactText::Share(std::string(40, 'x'));
    CompactText::Share("short");
    // 1234567 and 12345678 lie on either side of the inline limit. The texts with zero bytes are
    // built with an explicit length, since a plain literal would end at the first zero.
    const std::vector<std::string> texts = {
        "", "C", "CA", "1234567", "12345678", std::string("A\0B", 3), std::string(7, '\0'),
        std::string(40, 'x'), "HN", std::string(300, 'y'), "Hydrophobic", "Hydrophobia", "Hydrophobic ",
        "Hydrophobic", std::string(41, 'x'), "short", ""};
    // One object goes through the whole list, so each Assign has to replace whatever form the
    // preceding text left behind.
    CompactText text;
    for (const std::string& t : texts) {
        text.Assign(t);
        EXPECT_EQ(text.Str(), t);
        const CompactText copy(text);
        EXPECT_EQ(copy.Str(), t);
        CompactText assigned;
        // The target starts with a long text, so the assignment must give up existing storage and
        // not merely fill an empty object.
        assigned.Assign("something longer than seven");
        assigned = text;
        EXPECT_EQ(assigned.Str(), t);
        // Changing one object must not reach those it was copied from; assigning from copy
        // afterwards would bring a damaged text to light.
        assigned.Assign("Hydrophobic");
        EXPECT_EQ(assigned.Str(), "Hydrophobic");
        assigned = copy;
        EXPECT_EQ(assigned.Str(), t);
    }
}

TEST(CompactText, TakesAPieceOfItself)
{
    // Two characters, seven, and thirty-three: well inside the inline limit, right at it, and far
    // beyond it.
    for (const std::string& t : {std::string("CA"), std::string("1234567"), std::string(30, 'z') + "end"}) {
        CompactText text;
        text.Assign(t);
        // The view points into the text's own storage, so Assign must not free or overwrite that
        // before it has read the characters.
        text.Assign(text.View());
        EXPECT_EQ(text.Str(), t);
        // Source and destination now overlap, shifted by one: 1234567 becomes 234567.
        text.Assign(text.View().substr(1));
        EXPECT_EQ(text.Str(), t.substr(1));
        text = text;
        EXPECT_EQ(text.Str(), t.substr(1));
    }
}

// Every operation the tree uses, in random order, against std::vector.
TEST(CompactVector, BehavesAsStdVector)
{
    std::mt19937 random(7);
    // Elements that can only be moved: one duplicated or dropped while the storage shifts would
    // show up as a wrong value or a double delete.
    CompactVector<std::unique_ptr<int>> compact;
    std::vector<std::unique_ptr<int>> plain;
    int next = 0;
    for (int step = 0; step < 4000; ++step) {
        const std::size_t n = plain.size();
        switch (random() % 7) {
        case 0:
        case 1:
            // Both sides get the same number, so only the second use advances next.
            compact.emplace_back(std::make_unique<int>(next));
            plain.emplace_back(std::make_unique<int>(next++));
            break;
        case 2: {
            // The position may equal n, which inserts at the end.
            const std::size_t at = n == 0 ? 0 : random() % (n + 1);
            compact.insert(compact.begin() + at, std::make_unique<int>(next));
            plain.insert(plain.begin() + static_cast<long>(at), std::make_unique<int>(next++));
            break;
        }
        case 3:
            if (n > 0) {
                const std::size_t at = random() % n;
                compact.erase(compact.begin() + at);
                plain.erase(plain.begin() + static_cast<long>(at));
            }
            break;
        case 4:
            if (n > 0) {
                const std::size_t from = random() % n;
                // The end lies between from and n inclusive: with n = 5 and from = 3 it is 3, 4 or
                // 5, so empty ranges and ranges reaching the end both occur.
                const std::size_t to = from + random() % (n - from + 1);
                compact.erase(compact.begin() + from, compact.begin() + to);
                plain.erase(plain.begin() + static_cast<long>(from), plain.begin() + static_cast<long>(to));
            }
            break;
        case 5: {
            // Anything from 0 to n + 2, so the resize mostly shrinks and now and then adds one or
            // two null elements.
            const std::size_t count = random() % (n + 3);
            compact.resize(count);
            plain.resize(count);
            break;
        }
        default:
            // Clearing is kept to steps divisible by 50, otherwise the vectors would seldom grow
            // long. An empty vector is left alone, as pop_back on it is undefined.
            if (n > 0 && step % 50 == 0) {
                compact.clear();
                plain.clear();
            } else if (n > 0) {
                compact.pop_back();
                plain.pop_back();
            }
        }
        // Sizes are settled first, so that the indexing below stays inside both vectors.
        ASSERT_EQ(compact.size(), plain.size());
        ASSERT_GE(compact.capacity(), compact.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            // Resizing leaves null pointers behind, so nullness is compared before anything is
            // dereferenced.
            ASSERT_EQ(compact[i] == nullptr, plain[i] == nullptr) << "step " << step << " at " << i;
            if (plain[i]) {
                ASSERT_EQ(*compact[i], *plain[i]) << "step " << step << " at " << i;
            }
        }
    }
}

TEST(ObjectSideData, UserPropertiesStayWithTheirObject)
{
    auto first = std::make_unique<Object>(nullptr);
    first->SetProperty("charge", 1.5f, 6);
    Object second(nullptr);
    EXPECT_FALSE(second.HasProperty("charge"));
    // An object without properties still answers a table, an empty one.
    EXPECT_EQ(second.GetUserPropertyTable().GetNumProperties(), 0);

    // A copy has its own table.
    std::unique_ptr<Base> copy = first->ShallowCopy();
    auto* copied = static_cast<Object*>(copy.get());
    copied->SetProperty("charge", 2.5f, 6);
    float value = 0;
    ASSERT_TRUE(first->GetProperty("charge", value));
    EXPECT_EQ(value, 1.5f);
    ASSERT_TRUE(copied->GetProperty("charge", value));
    EXPECT_EQ(value, 2.5f);

    // Objects made where a destroyed one was find nothing of its.
    first.reset();
    copy.reset();
    // Keeping the new objects alive makes each take a different address, which raises the chance
    // of landing where the destroyed ones were.
    std::vector<std::unique_ptr<Object>> later;
    for (int i = 0; i < 64; ++i) {
        later.push_back(std::make_unique<Object>(nullptr));
        EXPECT_FALSE(later.back()->HasProperty("charge"));
        EXPECT_EQ(later.back()->GetUserPropertyTable().GetNumProperties(), 0);
    }
}

TEST(ObjectSideData, ScratchWordsAreSetAndClearedOverATree)
{
    Object root(nullptr);
    auto* child = new Object(&root);
    auto* grandchild = new Object(child);
    int mark = 0;
    // With true the word goes to the whole subtree, with false to that one object. This is why the
    // grandchild keeps its mark when the child's is cleared below.
    root.SetTempData(&mark, true);
    EXPECT_EQ(root.GetTempData(), &mark);
    EXPECT_EQ(grandchild->GetTempData(), &mark);
    child->SetTempData(nullptr, false);
    EXPECT_EQ(child->GetTempData(), nullptr);
    EXPECT_EQ(grandchild->GetTempData(), &mark);

    // A copy starts without one.
    std::unique_ptr<Base> copy = grandchild->ShallowCopy();
    EXPECT_EQ(static_cast<Object*>(copy.get())->GetTempData(), nullptr);

    root.SetTempData(nullptr, true);
    EXPECT_EQ(root.GetTempData(), nullptr);
    EXPECT_EQ(grandchild->GetTempData(), nullptr);
}

// Listed pages and full ones, in identifier order and scattered, set, changed and cleared: the
// table answers as a map does, across the point where a page takes its full array.
TEST(OidSideTable, AnswersAsAMapAcrossListedAndFullPages)
{
    std::mt19937 random(5);
    for (const uint32_t spread : {40u, 300u, 1024u, 5000u}) {
        OidSideTable<uint64_t> table;
        std::map<uint32_t, uint64_t> model;
        for (int i = 0; i < 4000; ++i) {
            // Every third step uses the step number itself, so 0, 3, 6 and so on arrive in
            // ascending order; the others are scattered below spread. A small spread sets the same
            // identifiers over and over.
            const uint32_t oid = i % 3 == 0 ? static_cast<uint32_t>(i) : static_cast<uint32_t>(random() % spread);
            // Zero means nothing is held, so storing it must act like an erase in the model. About
            // one step in four does so.
            const uint64_t value = random() % 4 == 0 ? 0 : random() + 1;
            table.Set(oid, value);
            if (value == 0)
                model.erase(oid);
            else
                model[oid] = value;
        }
        // Covers every identifier the loop above can produce, and those never set, which must
        // answer 0.
        for (uint32_t oid = 0; oid < 5000; ++oid) {
            const auto it = model.find(oid);
            ASSERT_EQ(table.Find(oid), it == model.end() ? 0 : it->second) << spread << " " << oid;
        }
        std::vector<uint32_t> held;
        for (const auto& [oid, value] : model)
            held.push_back(oid);
        // Removal in random order empties the pages unevenly instead of one after another.
        std::shuffle(held.begin(), held.end(), random);
        for (std::size_t k = 0; k < held.size(); ++k) {
            table.Set(held[k], 0);
            if (k % 97 == 0) {
                // After removal k, the identifiers at positions 0 to k must answer 0 and the rest
                // their old values. Checking on every 97th removal only keeps the quadratic cost
                // down.
                for (std::size_t j = 0; j < held.size(); ++j)
                    ASSERT_EQ(table.Find(held[j]), j <= k ? 0 : model[held[j]]) << spread;
            }
        }
    }
}

// Numbers by identifier against a map: inside the array's range, below and above it, numbers
// set again, and a range too wide for an array; what was never set answers none.
TEST(OidNumbers, AnswersAsAMapInsideAndOutsideTheRange)
{
    // A filled range, a range of one, a range whose low end lies above its high end, and one of
    // four thousand million identifiers for ten entries. The answers must not depend on which of
    // these was announced.
    const struct Case {
        uint32_t low, high;
        std::size_t count;
    } cases[] = {{1000, 1999, 1000}, {1000, 1000, 1}, {7, 5, 3}, {0, 4000000000u, 10}};
    std::mt19937 random(11);
    for (const Case& c : cases) {
        OidNumbers numbers(c.low, c.high, c.count);
        std::map<uint32_t, int> model;
        for (int i = 0; i < 3000; ++i) {
            // Four steps in five fall in 900 to 2099, which reaches past both ends of 1000 to
            // 1999; the fifth may be any 32-bit identifier.
            const uint32_t oid = i % 5 == 0 ? static_cast<uint32_t>(random()) : 900 + static_cast<uint32_t>(random() % 1200);
            numbers.Set(oid, i);
            model[oid] = i;
        }
        for (uint32_t oid = 0; oid < 2500; ++oid) {
            const auto it = model.find(oid);
            ASSERT_EQ(numbers.Find(oid), it == model.end() ? OidNumbers::kNone : it->second) << c.low << " " << oid;
        }
        // The sweep above ends at 2499, so the far identifiers are checked from the model.
        for (const auto& [oid, number] : model)
            ASSERT_EQ(numbers.Find(oid), number) << c.low << " " << oid;
    }
    EXPECT_EQ(OidNumbers().Find(1), OidNumbers::kNone);
}

// Insertions, removals and walks against a plain list in insertion order: every member found,
// no removed one, and the walk in the order the members came. The small round empties the
// table again and again (an empty table holds no storage and must come back to life).
TEST(MemberTable, WalksInInsertionOrderThroughRemovalsAndGrowth)
{
    // One step in eraseOneIn, on average, erases and the others insert; the full comparison runs
    // on every check-th step.
    struct Round {
        std::size_t objects, reserved;
        unsigned eraseOneIn;
        int check;
    };
    // The first round grows from nothing, the second starts with room for 2500 of 3000 objects,
    // and the third juggles three objects and is compared after every step.
    for (const Round round : {Round{3000, 0, 3, 1000}, Round{3000, 2500, 3, 1000}, Round{3, 0, 2, 1}}) {
        std::vector<int> objects(round.objects);
        // The keys are addresses of ints dressed up as Object pointers. They serve as identities
        // only and must not be dereferenced; the vector is not resized, so they stay valid.
        auto key = [&objects](std::size_t i) { return reinterpret_cast<const Object*>(&objects[i]); };
        std::mt19937 random(9);
        MemberTable table;
        table.Reserve(round.reserved);
        std::vector<std::size_t> order;
        for (int step = 0; step < 20000; ++step) {
            const std::size_t i = random() % objects.size();
            const bool present = std::find(order.begin(), order.end(), i) != order.end();
            if (random() % round.eraseOneIn != 0) {
                // Insert answers whether the member is new. A repeated one keeps its place in the
                // walk, so the model is left unchanged too.
                ASSERT_EQ(table.Insert(key(i), static_cast<uint32_t>(i)), !present);
                if (!present)
                    order.push_back(i);
            } else {
                // Erasing an absent member answers false and must leave the order alone.
                ASSERT_EQ(table.Erase(key(i)), present);
                if (present)
                    order.erase(std::find(order.begin(), order.end(), i));
            }
            if (step % round.check != 0)
                continue;
            ASSERT_EQ(table.Size(), order.size());
            ASSERT_EQ(table.Empty(), order.empty());
            std::vector<std::size_t> walked;
            table.ForEach([&](const MemberTable::Entry& entry) {
                // The stored value is the object's index, which lets the walk be compared with the
                // model and the key be rebuilt from it.
                walked.push_back(entry.value);
                EXPECT_EQ(entry.key, key(entry.value));
            });
            ASSERT_EQ(walked, order);
            std::vector<std::size_t> valued;
            table.ForEachValue([&](const Object*, uint32_t& value) { valued.push_back(value); });
            ASSERT_EQ(valued, order);
            // The walk that looks ahead visits the same members, and looks only at members
            // still to come.
            std::vector<std::size_t> ahead;
            walked.clear();
            table.ForEachAhead<4>(
                [&](const Object* later) {
                    const auto at = std::find(order.begin(), order.end(), *table.Find(later));
                    ASSERT_NE(at, order.end());
                    ahead.push_back(static_cast<std::size_t>(at - order.begin()));
                    // walked.size() counts the members already visited: after five visits,
                    // positions 0 to 4 are done and a look ahead must land on 5 or later.
                    EXPECT_GE(ahead.back(), walked.size());
                },
                [&](const MemberTable::Entry& entry) { walked.push_back(entry.value); });
            ASSERT_EQ(walked, order);
            // Asks for every object, not just the members, so a removed entry that can still be
            // found is caught.
            for (std::size_t j = 0; j < objects.size(); ++j) {
                const bool member = std::find(order.begin(), order.end(), j) != order.end();
                ASSERT_EQ(table.Contains(key(j)), member);
                ASSERT_EQ(table.FindAddress(key(j)) != nullptr, member);
                ASSERT_EQ(table.Find(key(j)) != nullptr, member);
            }
        }
    }
}

} // namespace
} // namespace Halcyne
