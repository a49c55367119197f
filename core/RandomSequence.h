// Reproducible pseudo-random numbers: a 15-bit linear congruential integer generator, uniform
// and normal real sequences on top of one, and the process-wide default generator (seed 1).
#pragma once

#include <cstdint>

namespace Halcyne {

class RandomInteger {
public:
    explicit RandomInteger(uint32_t seed = 1) : m_firstSeed(seed), m_nextSeed(seed) {}
    RandomInteger(const RandomInteger&) = default;
    RandomInteger& operator=(const RandomInteger&) = default;
    virtual ~RandomInteger() = default;

    virtual int GetMaximumValue() const { return 32767; }
    int operator()() { return CalcRandomNumber(m_nextSeed); }

    void Reset() { m_nextSeed = m_firstSeed; }
    uint32_t GetFirstSeed() const { return m_firstSeed; }
    uint32_t GetNextSeed() const { return m_nextSeed; }
    void SetNextSeed(uint32_t seed) { m_nextSeed = seed; }

    // The shared generator of every sequence built without one of its own.
    static RandomInteger& Default();
    static uint32_t GetDefaultSeed();
    // Returns the next seed the default generator had before.
    static uint32_t SetDefaultSeed(uint32_t seed);

private:
    virtual int CalcRandomNumber(uint32_t& seed);

    uint32_t m_firstSeed;
    uint32_t m_nextSeed;
};

class RandomSequence {
public:
    virtual ~RandomSequence() = default;
    virtual double operator()() = 0;
};

// Values lower + r*(upper-lower)/max on the 32768 steps of the generator; both bounds occur.
class UniformRandomSequence : public RandomSequence {
public:
    explicit UniformRandomSequence(double lower = 0, double upper = 1);
    UniformRandomSequence(RandomInteger& generator, double lower, double upper)
        : m_generator(&generator), m_upper(upper), m_lower(lower) {}
    UniformRandomSequence(const UniformRandomSequence&) = default;
    UniformRandomSequence& operator=(const UniformRandomSequence&) = default;

    double operator()() override;

private:
    RandomInteger* m_generator; // not owned
    double m_upper;
    double m_lower;
};

// Marsaglia's polar method; each value takes an even number of draws of the generator.
class NormalRandomSequence : public RandomSequence {
public:
    explicit NormalRandomSequence(double mean = 0, double sigma = 1);
    NormalRandomSequence(RandomInteger& generator, double mean, double sigma)
        : m_uniform(generator, 0, 1), m_mean(mean), m_sigma(sigma) {}
    NormalRandomSequence(const NormalRandomSequence&) = default;
    NormalRandomSequence& operator=(const NormalRandomSequence&) = default;

    double operator()() override;

private:
    UniformRandomSequence m_uniform;
    double m_mean;
    double m_sigma;
};

} // namespace Halcyne
