// Process-wide rand-compatible generator; seed 1 until RuntimeSRand is called.
#include "platform/RuntimeRandom.h"

#include <cstdint>

namespace {
uint32_t g_state = 1;
}

int RuntimeRand()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

void RuntimeSRand(unsigned seed)
{
    g_state = seed;
}

unsigned RuntimeRandState()
{
    return g_state;
}
