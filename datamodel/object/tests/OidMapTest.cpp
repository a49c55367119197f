// The identifier map of a property stream: sequential, scattered and earlier identifiers.
#include "datamodel/object/OidMap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Halcyne {
namespace {

TEST(OidMap, SequentialScatteredAndEarlierKeysAnswerAlike)
{
    OidMap map;
    EXPECT_FALSE(map.Contains(5000));
    EXPECT_EQ(map.Find(5000), 0u);
    map.Set(5000, 0); // a value of 0 is still an entry
    EXPECT_TRUE(map.Contains(5000));
    map.Set(100, 7);            // before the first key
    map.Set(4000000000u, 8);    // far away
    map.Set(60000, 9);          // beyond reach for now
    for (uint32_t key = 5001; key < 5001 + 40000; ++key)
        map.Set(key, key * 2);  // the array grows over 60000 and takes it in
    EXPECT_EQ(map.Find(100), 7u);
    EXPECT_EQ(map.Find(4000000000u), 8u);
    EXPECT_EQ(map.Find(60000), 9u);
    EXPECT_EQ(map.Find(30000), 60000u);
    EXPECT_TRUE(map.Contains(5000));
    EXPECT_FALSE(map.Contains(99));
    EXPECT_FALSE(map.Contains(45001));
    map.Set(60000, 10); // replaced, not added
    EXPECT_EQ(map.Find(60000), 10u);
    map.Set(100, 11);
    EXPECT_EQ(map.Find(100), 11u);
}

// A document's root is made long before the atoms of its latest load: a long run far above the
// first key, scattered keys among the run, and the one value a page slot cannot hold.
TEST(OidMap, RunsFarFromTheFirstKeyAndScatteredKeysAnswerAlike)
{
    OidMap map;
    map.Set(100, 1);
    constexpr uint32_t kRun = 5000000;
    for (uint32_t key = kRun; key < kRun + 300000; ++key)
        map.Set(key, key - kRun);
    for (uint32_t key = 0; key < 2000; ++key)
        map.Set(3000000000u + key * 4096u, key); // a page each: most go to the hash map
    map.Set(kRun + 7, UINT32_MAX);
    map.Set(3000000000u, UINT32_MAX);
    EXPECT_EQ(map.Find(100), 1u);
    EXPECT_EQ(map.Find(kRun), 0u);
    EXPECT_TRUE(map.Contains(kRun));
    EXPECT_EQ(map.Find(kRun + 299999), 299999u);
    EXPECT_FALSE(map.Contains(kRun + 300000));
    EXPECT_FALSE(map.Contains(kRun - 1));
    EXPECT_FALSE(map.Contains(101));
    EXPECT_EQ(map.Find(kRun + 7), UINT32_MAX);
    EXPECT_EQ(map.Find(3000000000u), UINT32_MAX);
    EXPECT_EQ(map.Find(3000000000u + 1999u * 4096u), 1999u);
    EXPECT_FALSE(map.Contains(3000000000u + 1));
    map.Set(kRun + 7, 3); // back from the hash map into its page
    EXPECT_EQ(map.Find(kRun + 7), 3u);
    map.Set(3000000000u, 4);
    EXPECT_EQ(map.Find(3000000000u), 4u);
    EXPECT_EQ(map.Find(3000000000u + 4096u), 1u);
}

// A key on every page, downwards from the first and then upwards: the directory grows both ways.
TEST(OidMap, KeysAPageApartInBothDirectionsAnswerAlike)
{
    OidMap map;
    constexpr uint32_t kStart = 1u << 31;
    for (uint32_t i = 0; i < 50000; ++i)
        map.Set(kStart - i * 1024u, i);
    for (uint32_t i = 1; i < 50000; ++i)
        map.Set(kStart + i * 1024u + 3u, i + 7);
    for (uint32_t i = 0; i < 50000; i += 997) {
        EXPECT_EQ(map.Find(kStart - i * 1024u), i);
        EXPECT_FALSE(map.Contains(kStart - i * 1024u + 1u));
    }
    for (uint32_t i = 1; i < 50000; i += 991)
        EXPECT_EQ(map.Find(kStart + i * 1024u + 3u), i + 7);
}

} // namespace
} // namespace Halcyne
