// Generators and sequences of RandomSequence.h.
#include "core/RandomSequence.h"

#include <cmath>

namespace Halcyne {

// A draw advances the 32-bit seed held in a RandomInteger and returns 15 bits of it, which the
// real sequences then scale. Sequences built without a generator share the one from Default, so a
// draw by one changes what the others get next.
RandomInteger& RandomInteger::Default()
{
    // Built on first use so that static initialisers of other libraries may draw from it.
    static RandomInteger generator(1);
    return generator;
}

uint32_t RandomInteger::GetDefaultSeed()
{
    return Default().GetNextSeed();
}

uint32_t RandomInteger::SetDefaultSeed(uint32_t seed)
{
    RandomInteger& generator = Default();
    const uint32_t previous = generator.m_nextSeed;
    // Only the running seed changes: Reset still returns to m_firstSeed.
    generator.m_nextSeed = seed;
    return previous;
}

int RandomInteger::CalcRandomNumber(uint32_t& seed)
{
    // The product wraps modulo 2^32. Seed 1 becomes 1103527590, whose bits 16 to 30 give 16838.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
}

UniformRandomSequence::UniformRandomSequence(double lower, double upper)
    : m_generator(&RandomInteger::Default()), m_upper(upper), m_lower(lower)
{
}

double UniformRandomSequence::operator()()
{
    const double r = (*m_generator)();
    return m_lower + r * (m_upper - m_lower) / m_generator->GetMaximumValue();
}

NormalRandomSequence::NormalRandomSequence(double mean, double sigma)
    : m_uniform(RandomInteger::Default(), 0, 1), m_mean(mean), m_sigma(sigma)
{
}

double NormalRandomSequence::operator()()
{
    double u = 0;
    double s = 0;
    // Points outside the unit circle are drawn again. With the odd maximum 32767, u cannot be 0,
    // so s stays above 0 for the logarithm and the division.
    do {
        u = 2 * m_uniform() - 1;
        const double v = 2 * m_uniform() - 1;
        s = u * u + v * v;
    } while (s > 1);
    return u * std::sqrt(-2 * std::log(s) / s) * m_sigma + m_mean;
}

} // namespace Halcyne
