// The C runtime's rand/srand as the original runtime computed them (RAND_MAX 32767, linear
// congruential x = x*214013 + 2531011, result bits 16..30), one generator per process.
#pragma once

inline constexpr int RUNTIME_RAND_MAX = 32767;

int RuntimeRand();
void RuntimeSRand(unsigned seed);
// The generator's state: RuntimeSRand of it continues the sequence from here.
unsigned RuntimeRandState();
