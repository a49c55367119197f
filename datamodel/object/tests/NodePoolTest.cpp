// The node pool: blocks that never overlap, slabs that go back to the heap once empty, and a
// second thread that may make and destroy nodes beside the first.
#include "datamodel/object/NodePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace Halcyne {
namespace {

struct Block {
    unsigned char* memory;
    std::size_t size;
    unsigned char mark;
};

void Fill(const Block& b) { std::memset(b.memory, b.mark, b.size); }

bool Intact(const Block& b)
{
    return std::all_of(b.memory, b.memory + b.size, [&](unsigned char c) { return c == b.mark; });
}

// Blocks of several sizes made and given back in random order, each filled with its own mark
// and checked before it goes: an overlap or a block handed out twice changes a mark.
TEST(NodePool, BlocksNeverOverlapAndEmptySlabsGoBack)
{
    NodePool::Slabs& pool = NodePool::Pool();
    const std::size_t bytesBefore = pool.BytesHeld();
    const std::vector<std::size_t> sizes = {8, 16, 24, 120, 152, 200, 432, 1000, NodePool::kLargestPooled,
                                            NodePool::kLargestPooled + 1, 5000};
    std::mt19937 random(11);
    std::vector<Block> live;
    for (int round = 0; round < 3; ++round) {
        // Enough for several slabs of each size, then most of them given back.
        for (int i = 0; i < 6000; ++i) {
            const std::size_t size = sizes[random() % sizes.size()];
            Block b{static_cast<unsigned char*>(pool.Allocate(size)), size, static_cast<unsigned char>(random())};
            // As aligned as an object of that size can need.
            ASSERT_EQ(reinterpret_cast<uintptr_t>(b.memory) % (size % 16 == 0 ? 16 : 8), 0u) << size;
            Fill(b);
            live.push_back(b);
        }
        std::shuffle(live.begin(), live.end(), random);
        while (live.size() > 500) {
            ASSERT_TRUE(Intact(live.back())) << live.back().size;
            pool.Release(live.back().memory, live.back().size);
            live.pop_back();
        }
    }
    for (const Block& b : live) {
        ASSERT_TRUE(Intact(b)) << b.size;
        pool.Release(b.memory, b.size);
    }
    // One empty region of slabs is kept at most.
    EXPECT_LE(pool.BytesHeld(), bytesBefore + 1024 * 1024);
}

TEST(NodePool, TwoThreadsShareIt)
{
    NodePool::Slabs& pool = NodePool::Pool();
    auto work = [&pool](unsigned seed, bool* ok) {
        std::mt19937 random(seed);
        std::vector<Block> live;
        for (int i = 0; i < 20000; ++i) {
            if (!live.empty() && random() % 3 == 0) {
                const std::size_t at = random() % live.size();
                *ok = *ok && Intact(live[at]);
                pool.Release(live[at].memory, live[at].size);
                live[at] = live.back();
                live.pop_back();
                continue;
            }
            Block b{nullptr, 48 + 16 * (random() % 3), static_cast<unsigned char>(seed + i)};
            b.memory = static_cast<unsigned char*>(pool.Allocate(b.size));
            Fill(b);
            live.push_back(b);
        }
        for (const Block& b : live) {
            *ok = *ok && Intact(b);
            pool.Release(b.memory, b.size);
        }
    };
    bool firstOk = true, secondOk = true;
    std::thread second(work, 2u, &secondOk);
    work(1u, &firstOk);
    second.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
}

} // namespace
} // namespace Halcyne
