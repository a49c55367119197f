// BondListMemo: the records, per thread, in an open table by owner that grows with the number of
// long lists perceived; a stale record's slot is taken again.
#include "datamodel/structure/molecule/BondListMemo.h"

#include <vector>

namespace Halcyne {

// Records made before the first change hold age 0, which is never current.
std::atomic<uint64_t> BondListMemo::s_age{1};

namespace {

struct Table {
    std::vector<BondListMemo::Record> slots;
    std::size_t taken = 0; // slots with an owner, stale ones included
};

std::size_t Home(const Bondable* owner, std::size_t mask)
{
    const auto bits = static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(owner) >> 4);
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

// Keeps the current records, in a table twice their number or more.
void Rebuild(Table& table)
{
    const uint64_t age = BondListMemo::Age();
    std::vector<BondListMemo::Record> current;
    for (const BondListMemo::Record& r : table.slots)
        if (r.owner != nullptr && r.age == age)
            current.push_back(r);
    std::size_t size = 64;
    while (size < 4 * current.size())
        size *= 2;
    table.slots.assign(size, BondListMemo::Record{});
    table.taken = 0;
    const std::size_t mask = size - 1;
    for (const BondListMemo::Record& r : current) {
        std::size_t i = Home(r.owner, mask);
        while (table.slots[i].owner != nullptr)
            i = (i + 1) & mask;
        table.slots[i] = r;
        ++table.taken;
    }
}

} // namespace

BondListMemo::Record& BondListMemo::SlotFor(const Bondable* owner)
{
    thread_local Table table;
    if (2 * (table.taken + 1) > table.slots.size())
        Rebuild(table);
    const uint64_t age = Age();
    const std::size_t mask = table.slots.size() - 1;
    for (std::size_t i = Home(owner, mask);; i = (i + 1) & mask) {
        Record& r = table.slots[i];
        if (r.owner == owner)
            return r;
        if (r.owner == nullptr || r.age != age) {
            if (r.owner == nullptr)
                ++table.taken;
            r = Record{};
            r.owner = owner;
            return r;
        }
    }
}

} // namespace Halcyne
