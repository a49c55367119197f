// The integer generator, the uniform and normal sequences and the default generator.
#include "core/RandomSequence.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Halcyne {
namespace {

// Counts the draws made through it.
class CountingGenerator : public RandomInteger {
public:
    // Equals the 0x7FFF mask applied in CalcRandomNumber, so it is the largest value a draw can
    // give. The two must change together.
    int GetMaximumValue() const override { return 32767; }
    int draws = 0;

private:
    int CalcRandomNumber(uint32_t& seed) override
    {
        ++draws;
        // Unsigned arithmetic wraps modulo 2^32, which the recurrence relies on. The draw comes
        // from the upper half of the seed: from seed 1 the new seed is 1103527590, and shifting it
        // right by 16 gives 16838.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    }
};

TEST(RandomInteger, SequenceFromSeedOne)
{
    RandomInteger generator;
    EXPECT_EQ(generator(), 16838);
    EXPECT_EQ(generator(), 5758);
    EXPECT_EQ(generator(), 10113);
    EXPECT_EQ(generator(), 17515);
    // The seed keeps all 32 bits, not just the last draw: 3295386429 >> 16 is 50283, and masking
    // that to 15 bits gives the 17515 above.
    EXPECT_EQ(generator.GetNextSeed(), 3295386429u);
    EXPECT_EQ(generator.GetFirstSeed(), 1u);
    generator.Reset();
    EXPECT_EQ(generator(), 16838);
}

TEST(UniformRandomSequence, MapsDrawsOntoTheRange)
{
    RandomInteger generator;
    UniformRandomSequence unit(generator, 0, 1);
    // The first draw divided by the maximum: 16838 / 32767 = 0.5138707, and 360 times that is
    // 184.99344.
    EXPECT_NEAR(unit(), 0.5138707, 1e-7);
    generator.Reset();
    UniformRandomSequence degrees(generator, 0, 360);
    EXPECT_NEAR(degrees(), 184.99344, 1e-5);
    UniformRandomSequence copy(degrees); // shares the generator
    generator.Reset();
    EXPECT_NEAR(copy(), 184.99344, 1e-5);
}

TEST(RandomInteger, DefaultSeedDrivesDefaultSequences)
{
    const uint32_t before = RandomInteger::GetDefaultSeed();
    // The default seed is shared state, so the old value is kept and put back at the end for the
    // tests that follow.
    const uint32_t previous = RandomInteger::SetDefaultSeed(7);
    EXPECT_EQ(previous, before);
    RandomInteger reference(7);
    // A range as wide as the generator's own maximum makes the scale one, so the sequence returns
    // the raw draw.
    UniformRandomSequence seq(0, 32767);
    EXPECT_DOUBLE_EQ(seq(), reference());
    EXPECT_EQ(RandomInteger::Default().GetFirstSeed(), 1u);
    RandomInteger::SetDefaultSeed(previous);
}

TEST(NormalRandomSequence, UsesAnEvenNumberOfDrawsAndHasTheGivenMoments)
{
    CountingGenerator generator;
    NormalRandomSequence normal(generator, 2, 3);
    double sum = 0, sum2 = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const int before = generator.draws;
        const double v = normal();
        EXPECT_EQ((generator.draws - before) % 2, 0);
        sum += v;
        sum2 += v * v;
    }
    const double mean = sum / n;
    // The mean of 20000 values with deviation 3 has a standard error of about 0.021, so 0.1 leaves
    // ample room.
    EXPECT_NEAR(mean, 2, 0.1);
    EXPECT_NEAR(std::sqrt(sum2 / n - mean * mean), 3, 0.1);
}

} // namespace
} // namespace Halcyne
