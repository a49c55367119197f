// RandomState: the state advances in unsigned 32-bit arithmetic, which wraps as the two's-
// complement product did, and keeps its low 31 bits.
#include "formats/RandomState.h"

#include <cstdlib>

namespace Halcyne {

RandomState::~RandomState() = default;

void RandomState::Advance()
{
    const uint32_t next = 1103515245u * static_cast<uint32_t>(m_state) + 12345u;
    m_state = static_cast<int32_t>(next & 0x7FFFFFFFu);
}

double RandomState::randomDouble()
{
    Advance();
    return static_cast<double>(m_state % 16777215) / 16777214.0;
}

int RandomState::randomInt(int n)
{
    if (n == 0)
        return 0;
    Advance();
    // |n| without overflow for the most negative int.
    const uint32_t bound = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return static_cast<int>((static_cast<uint32_t>(m_state) >> 13) % bound);
}

} // namespace Halcyne
