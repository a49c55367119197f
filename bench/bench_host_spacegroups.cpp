// links: lodrix_core
//
// The host's space-group table: building all 230 records and formatting the text of every
// operation of every setting (what filling the information dialog's lists costs), and expanding a
// 100-atom asymmetric unit in Fm-3m (19,200 images would pass the engine's limit, so the unit is
// split into jobs of 52 atoms, as the engine takes them).
#include "host/engine/NumberText.h"
#include "host/engine/SpaceGroupExpansion.h"
#include "host/engine/SpaceGroupInfoText.h"
#include "host/engine/SpaceGroupRecord.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

using namespace Lodrix;

namespace {

void BM_AllRecordsAndOperationTexts(benchmark::State& state)
{
    std::size_t characters = 0;
    for (auto _ : state) {
        characters = 0;
        for (int n = 1; n <= 230; ++n) {
            const SpaceGroupRecord group(n);
            for (int setting : {1, 2})
                for (int k = 0; k < group.GetOperationCount(setting); ++k)
                    characters += group.FormatOperation(setting, k).size();
        }
        benchmark::DoNotOptimize(characters);
    }
    state.counters["characters"] = static_cast<double>(characters);
}
BENCHMARK(BM_AllRecordsAndOperationTexts)->Unit(benchmark::kMillisecond);

void BM_InformationTextsOfEverySetting(benchmark::State& state)
{
    for (auto _ : state)
        for (int n = 1; n <= 230; ++n) {
            const SpaceGroupRecord group(n);
            benchmark::DoNotOptimize(WyckoffText(group, 1).size() + GeneralPositionsText(group, 1).size());
        }
}
BENCHMARK(BM_InformationTextsOfEverySetting)->Unit(benchmark::kMillisecond);

std::string AsymmetricUnit(int first, int count)
{
    std::mt19937 random(11 + first);
    std::uniform_real_distribution<double> coordinate(0.0, 0.25);
    std::string text = "#Written by Lodrix v1.3.0\n#Space Group: Fm-3m\n\n12 12 12 90 90 90 #Cell Parameters\n\n0 1\n";
    for (int i = 0; i < count; ++i) {
        const double x = coordinate(random), y = coordinate(random), z = coordinate(random);
        const bool special = (first + i) % 5 == 0;  // some atoms on (x, x, x)
        text += "C" + std::to_string(first + i) + "  " + FormatFixed(x, 16) + " " + FormatFixed(special ? x : y, 16) +
                " " + FormatFixed(special ? x : z, 16) + "\n";
    }
    return text;
}

void BM_ExpandHundredAtomsInFm3m(benchmark::State& state)
{
    const std::string parts[] = {AsymmetricUnit(0, 50), AsymmetricUnit(50, 50)};
    std::size_t atoms = 0;
    for (auto _ : state) {
        atoms = 0;
        for (const std::string& part : parts) {
            const TextResult result = ExpandBySpaceGroup(ExpansionInput{part, "Fm-3m", {}, {12, 12, 12, 90, 90, 90}, {}});
            if (!result.ok()) {
                state.SkipWithError("expansion refused");
                break;
            }
            for (char c : result.text)
                atoms += c == '\n';
        }
        if (state.error_occurred())
            break;
    }
    state.counters["lines_written"] = static_cast<double>(atoms);
}
BENCHMARK(BM_ExpandHundredAtomsInFm3m)->Unit(benchmark::kMillisecond);

}  // namespace
