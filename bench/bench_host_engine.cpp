// links: lodrix_core
//
// The host's coordinate engine: a full cell of 9,999 images generated from an asymmetric unit by
// the 192 operations of an F-centred cubic group, folded into the cell with duplicates dropped,
// and the same job over growing asymmetric units to show that the cost grows linearly with the
// images generated (no all-pairs duplicate scan).
#include "host/engine/CoordinateEngine.h"
#include "host/engine/NumberText.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>

using namespace Lodrix;

namespace {

// The 48 signed permutation matrices times the four F-centring translations, in the
// operations grammar.
std::string CubicFOperations()
{
    const std::array<std::array<int, 3>, 6> permutations = {
        {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
    const double centring[4][3] = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
    std::string text;
    for (const auto& c : centring)
        for (const auto& p : permutations)
            for (int signs = 0; signs < 8; ++signs) {
                text += "\r\n%\r\n";
                for (int row = 0; row < 3; ++row) {
                    for (int column = 0; column < 3; ++column) {
                        const int value = p[row] == column ? ((signs >> row) & 1 ? -1 : 1) : 0;
                        text += FormatFixed(value, 16) + " ";
                    }
                    text += FormatFixed(c[row], 16) + "\r\n";
                }
            }
    return text + "\nEND";
}

// A fractional working file: atoms on special positions (many images coincide) and general ones.
std::string AsymmetricUnit(int atoms)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0.0, 0.5);
    std::string text = "#Written by Lodrix v1.3.0\n#Space Group: Fm-3m\n\n10.0 10.0 10.0 90 90 90 #Cell Parameters\n\n0 1\n";
    const char* names[] = {"C", "N", "O", "S", "Fe"};
    for (int i = 0; i < atoms; ++i) {
        const double x = coordinate(random), y = coordinate(random), z = coordinate(random);
        const bool special = i % 4 == 0;
        text += std::string(names[i % 5]) + std::to_string(i) + " " + FormatFixed(x, 16) + " " +
                FormatFixed(special ? x : y, 16) + " " + FormatFixed(special ? x : z, 16) + "\n";
    }
    return text;
}

void RunFullCell(benchmark::State& state, int atoms)
{
    const std::string job = MakeJobText(AsymmetricUnit(atoms));
    const std::string operations = CubicFOperations();
    const EngineJob engineJob{job, operations, CoordinateKind::Fractional, {10, 10, 10, 90, 90, 90}, {1, 1, 1}, true, {}};
    std::size_t bytes = 0;
    for (auto _ : state) {
        const TextResult result = RunCoordinateEngine(engineJob);
        if (!result.ok()) {
            state.SkipWithError("engine refused the job");
            break;
        }
        bytes = result.text.size();
        benchmark::DoNotOptimize(result.text.data());
    }
    state.counters["images"] = static_cast<double>(atoms) * 192;
    state.counters["result_bytes"] = static_cast<double>(bytes);
    state.SetComplexityN(static_cast<long>(atoms) * 192);
}

// 52 atoms x 192 operations = 9,984 images, the most below the engine's limit.
void BM_FullCellFromAsymmetricUnit(benchmark::State& state) { RunFullCell(state, 52); }
BENCHMARK(BM_FullCellFromAsymmetricUnit)->Unit(benchmark::kMillisecond);

void BM_FullCellScaling(benchmark::State& state) { RunFullCell(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_FullCellScaling)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Arg(52)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Cartesian to fractional conversion of 9,999 atoms.
void BM_ConvertCartesianToFractional(benchmark::State& state)
{
    std::string work = "#p\n\nt\n\n0 1\n";
    for (int i = 0; i < 9999; ++i)
        work += "C " + std::to_string(i * 0.013) + " " + std::to_string(i * 0.007) + " 1.5\n";
    const std::string job = MakeJobText(work);
    const EngineJob engineJob{job, "", CoordinateKind::Cartesian, {50, 60, 70, 90, 100, 90}, {0, 0, 0}, false, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(RunCoordinateEngine(engineJob).text.size());
}
BENCHMARK(BM_ConvertCartesianToFractional)->Unit(benchmark::kMillisecond);

}  // namespace
