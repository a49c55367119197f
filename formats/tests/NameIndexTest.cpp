// NameIndex: names set, replaced and found across growth and constant-time clearing.
#include "formats/NameIndex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Halcyne::NameIndex;

TEST(NameIndex, SetFindReplaceAndClear)
{
    NameIndex<int> index;
    EXPECT_EQ(index.Find("a"), nullptr);
    // Enough names to grow the table several times; prefixes of one another stay apart.
    for (int i = 0; i < 1000; ++i)
        index.Set("C." + std::to_string(i), i);
    index.Set("", -1);
    index.Set("C.1", 111);
    for (int i = 0; i < 1000; ++i) {
        const int* found = index.Find("C." + std::to_string(i));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, i == 1 ? 111 : i) << i;
    }
    ASSERT_NE(index.Find(""), nullptr);
    EXPECT_EQ(*index.Find(""), -1);
    EXPECT_EQ(index.Find("C."), nullptr);
    EXPECT_EQ(index.Find("C.1000"), nullptr);
    // After clearing, the large table answers only for what is set again.
    for (int round = 0; round < 3; ++round) {
        index.Clear();
        EXPECT_EQ(index.Find("C.5"), nullptr);
        index.Set("C.5", round);
        ASSERT_NE(index.Find("C.5"), nullptr);
        EXPECT_EQ(*index.Find("C.5"), round);
        EXPECT_EQ(index.Find("C.6"), nullptr);
    }
}

} // namespace
