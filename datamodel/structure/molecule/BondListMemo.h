// BondListMemo: what the hybridization walk over an atom's bonds found in the first bonds of a
// long list, kept for a few atoms per thread. Bonding by distance on a crowded spot gives atoms
// hundreds of bonds, and every new bond has both its ends perceived again; with the record the
// walk starts after the bonds it has already seen, so a list grown one bond at a time costs its
// length, not its square. A record holds only while its list has grown at its end and no bond
// changed kind: every other change of a long list, a change of a bond's kind and a bond read
// from a stream age all records at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Halcyne {

class Bond;
class Bondable;

class BondListMemo {
public:
    // Lists up to this long are walked whole and never age the records.
    static constexpr std::size_t kFrom = 16;

    struct Record {
        const Bondable* owner = nullptr;
        const Bond* last = nullptr; // the last bond seen
        uint64_t age = 0;
        int count = 0;   // bonds seen, none of which decides the walk at once
        int doubles = 0; // double bonds among them
    };

    // The slot for owner; it may hold another list's record or a stale one (see Holds).
    static Record& SlotFor(const Bondable* owner);
    // Whether the record in the slot describes the first bonds of owner's list of count bonds
    // now; bondAt answers the bond at a position of the list.
    template <class BondAt>
    static bool Holds(const Record& record, const Bondable* owner, int count, BondAt bondAt)
    {
        return record.owner == owner && record.age == Age() && record.count > 0 && record.count <= count &&
               bondAt(record.count - 1) == record.last;
    }
    static uint64_t Age() { return s_age.load(std::memory_order_relaxed); }
    // Every record made before is stale.
    static void Changed() { s_age.fetch_add(1, std::memory_order_relaxed); }

private:
    static std::atomic<uint64_t> s_age;
};

} // namespace Halcyne
