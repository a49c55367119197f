// RandomState: the library's small seeded generator, a linear congruential sequence with a
// 31-bit state giving reals in [0, 1] and integers below a bound.
#pragma once

#include <cstdint>

namespace Halcyne {

class RandomState {
public:
    RandomState() = default;
    explicit RandomState(int32_t seed) : m_state(seed) {}
    RandomState(const RandomState&) = default;
    RandomState& operator=(const RandomState&) = default;
    virtual ~RandomState();

    // Advances; (state mod 16777215) / 16777214, so both 0 and 1 occur.
    virtual double randomDouble();
    // 0 for n = 0 without advancing; otherwise advances and answers 0 to |n| - 1.
    virtual int randomInt(int n);

    int32_t GetState() const { return m_state; }

private:
    void Advance();

    int32_t m_state = 333;
};

} // namespace Halcyne
