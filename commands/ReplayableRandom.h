// Random draws that a replay repeats: the structure builders place hydrogens of a lone atom in
// a random orientation and the clean-up nudges atoms randomly before it starts, so a command
// replayed after an undo would not land where its live run did. While one of these lives, both
// process-wide generators run from fixed seeds; afterwards they continue where they were.
#pragma once

#include "core/RandomSequence.h"
#include "platform/RuntimeRandom.h"

#include <cstdint>

class ReplayableRandom {
public:
    ReplayableRandom()
        : m_sequenceSeed(Halcyne::RandomInteger::SetDefaultSeed(kSeed)), m_runtimeState(RuntimeRandState())
    {
        RuntimeSRand(kSeed);
    }
    ~ReplayableRandom()
    {
        Halcyne::RandomInteger::SetDefaultSeed(m_sequenceSeed);
        RuntimeSRand(m_runtimeState);
    }
    ReplayableRandom(const ReplayableRandom&) = delete;
    ReplayableRandom& operator=(const ReplayableRandom&) = delete;

private:
    static constexpr uint32_t kSeed = 1;
    uint32_t m_sequenceSeed;
    unsigned m_runtimeState;
};
