// MonitorEntryIndex against a plain map under random adds and removals: removals shift later
// entries of a probe run back, which is where such a table goes wrong.
#include "datamodel/measure/MonitorEntryIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace Halcyne {
namespace {

// Addresses only: the index hashes and compares them, never reads through them.
const TreeNode* FakeNode(std::uintptr_t k)
{
    // The offset keeps key 0 away from the null pointer, and steps of 16 keep the addresses
    // distinct and spaced like aligned objects: key 1 gives 0x10010.
    return reinterpret_cast<const TreeNode*>(0x10000 + 16 * k);
}

TEST(MonitorEntryIndexTest, AgreesWithAMapUnderRandomChanges)
{
    // A fixed seed repeats the same sequence of operations, so the key count and step in a failure
    // message are enough to reproduce it.
    std::mt19937 random(7);
    // Few keys make long position lists for one node; many keys make a fuller table with more
    // collisions between nodes.
    for (const std::uintptr_t keys : {3u, 40u, 700u}) {
        MonitorEntryIndex index;
        std::map<const TreeNode*, std::vector<uint32_t>> expected;
        uint32_t position = 0;
        for (int step = 0; step < 20000; ++step) {
            const TreeNode* node = FakeNode(random() % keys);
            switch (random() % 4) {
            // Two of four outcomes add, which offsets the removals and lets entries build up.
            case 0:
            case 1:
                index.Add(node, position);
                // The increment comes after both containers have received the same value.
                // Positions therefore rise, and the front of a node's list is its earliest one.
                expected[node].push_back(position++);
                break;
            case 2: {
                const uint32_t first = index.TakeFirst(node);
                auto found = expected.find(node);
                if (found == expected.end()) {
                    ASSERT_EQ(first, MonitorEntryIndex::kNone);
                    break;
                }
                ASSERT_EQ(first, found->second.front());
                found->second.erase(found->second.begin());
                // An emptied list must leave the map, since a missing key stands for kNone below
                // and front() on an empty vector is undefined.
                if (found->second.empty())
                    expected.erase(found);
                break;
            }
            default: {
                auto found = expected.find(node);
                const std::vector<uint32_t> all = index.TakeAll(node);
                // Order counts as well as content: positions come back as they were added, and an
                // unknown node gives an empty vector.
                ASSERT_EQ(all, found == expected.end() ? std::vector<uint32_t>{} : found->second);
                if (found != expected.end())
                    expected.erase(found);
            }
            }
            // The steps above check just the node they touch. This sweep over the whole key range
            // finds entries of other nodes that a removal has lost or misplaced.
            if (step % 97 == 0) {
                for (std::uintptr_t k = 0; k < keys; ++k) {
                    const auto found = expected.find(FakeNode(k));
                    ASSERT_EQ(index.First(FakeNode(k)),
                              found == expected.end() ? MonitorEntryIndex::kNone : found->second.front())
                        << "keys " << keys << " step " << step;
                }
            }
        }
        index.Clear();
        EXPECT_FALSE(index.Contains(FakeNode(0)));
        EXPECT_FALSE(index.Contains(nullptr));
    }
}

} // namespace
} // namespace Halcyne
