// PDBSerialMap: atoms by serial for CONECT, the table and the hash map behind one answer.
#include "formats/PDBSerialMap.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace Halcyne;

namespace {

// Stand-ins for atoms: the map only keeps the pointers.
Atom* Fake(int k)
{
    static std::vector<char> slots(64);
    return reinterpret_cast<Atom*>(&slots[static_cast<std::size_t>(k)]);
}

TEST(PDBSerialMap, EverySerialGivesTheAtomLastSetForIt)
{
    PDBSerialMap map;
    map.Reserve(4);
    map.Set(1, Fake(1));
    map.Set(2, Fake(2));
    map.Set(-7, Fake(3));          // negative: the hash map
    map.Set(INT_MAX, Fake(4));     // far beyond the atoms: the hash map
    map.Set(100000, Fake(5));      // past the table's reach for five atoms
    map.Set(2, Fake(6));           // a repeated serial: the later atom
    EXPECT_EQ(map.Find(1), Fake(1));
    EXPECT_EQ(map.Find(2), Fake(6));
    EXPECT_EQ(map.Find(-7), Fake(3));
    EXPECT_EQ(map.Find(INT_MAX), Fake(4));
    EXPECT_EQ(map.Find(100000), Fake(5));
    EXPECT_EQ(map.Find(0), nullptr);
    EXPECT_EQ(map.Find(3), nullptr);
    EXPECT_EQ(map.Find(99999), nullptr);

    // Once the table reaches a serial first kept in the hash map, a later atom of it wins.
    for (int serial = 3; serial <= 60000; ++serial)
        map.Set(serial, Fake(7));
    map.Set(100000, Fake(8));
    EXPECT_EQ(map.Find(100000), Fake(8));
    EXPECT_EQ(map.Find(60000), Fake(7));

    map.Clear();
    EXPECT_EQ(map.Find(1), nullptr);
    EXPECT_EQ(map.Find(-7), nullptr);
    EXPECT_EQ(map.Find(100000), nullptr);
}

// The next entry of a file starts over: no serial of the last one answers, new ones do.
TEST(PDBSerialMap, ForgetLeavesNoSerialOfTheLastEntry)
{
    PDBSerialMap map;
    for (int serial = 1; serial <= 36; ++serial)
        map.Set(serial, Fake(1));
    map.Set(-2, Fake(2));
    map.Set(INT_MAX, Fake(3));
    map.Forget();
    for (const int serial : {1, 2, 36, -2, INT_MAX})
        EXPECT_EQ(map.Find(serial), nullptr) << serial;
    map.Set(2, Fake(4));
    map.Set(INT_MAX, Fake(5));
    EXPECT_EQ(map.Find(2), Fake(4));
    EXPECT_EQ(map.Find(1), nullptr);
    EXPECT_EQ(map.Find(3), nullptr);
    EXPECT_EQ(map.Find(INT_MAX), Fake(5));
}

} // namespace
