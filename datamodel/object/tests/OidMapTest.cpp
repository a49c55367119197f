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

} // namespace
} // namespace Halcyne
