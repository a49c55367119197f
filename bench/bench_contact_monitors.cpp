// links: brisane
// Tree hydrogen-bond and bump monitors on generated proteins with hydrogens (alanine-like
// residues of ten atoms, chains of 50 laid as strands 4.8 apart, sheets stacked
// 6 apart: about 0.1 atoms per cubic ångström, backbone N-H...O=C bonds between strands):
// every atom moved, then the monitor recalculated and drawn; and the monitor drawn again with
// nothing changed. Both grow linearly with the atoms. With HALCYNE_BENCH_PDB_DIR set, each
// protein is also written there as contact_<atoms>.pdb for bench/peer_gemmi_contacts.py.
#include "core/DisplayList3D.h"
#include "datamodel/measure/BumpMonitor.h"
#include "datamodel/measure/HBondMonitor.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Halcyne;

namespace {

constexpr int kAtomsPerResidue = 10;
constexpr int kResiduesPerStrand = 50;
constexpr int kStrandsPerSheet = 20;
constexpr double kRise = 3.3;
constexpr double kStrandGap = 4.8;
constexpr double kSheetGap = 6.0;
constexpr double kStrandShift = 2.2;

struct ResidueAtom {
    const char* name;
    const char* element;
    double x, y, z;
    int bondedTo; // index within the residue, -1 for none
};

// An alanine-like residue: the amide hydrogen points to the next strand, the carbonyl oxygen
// to the previous one.
const ResidueAtom kResidue[kAtomsPerResidue] = {
    {"N", "N", 0.0, 0.0, 0.0, -1},    {"H", "H", 0.0, 1.0, 0.0, 0},     {"CA", "C", 1.1, -0.4, 0.0, 0},
    {"HA", "H", 1.1, -1.0, 0.8, 2},   {"CB", "C", 1.3, -0.9, -1.4, 2},  {"HB1", "H", 2.3, -1.2, -1.6, 4},
    {"HB2", "H", 0.8, -1.8, -1.6, 4}, {"HB3", "H", 1.0, -0.3, -2.2, 4}, {"C", "C", 2.2, 0.5, 0.0, 2},
    {"O", "O", 2.2, -1.7, 0.3, 8},
};

struct Protein {
    std::unique_ptr<Molecule> molecule;
    std::vector<Atom3d*> atoms;
};

// Each strand is shifted along x so that its oxygens face the amide hydrogens of the strand
// before, 2.1 apart.
Protein BuildProtein(int atoms)
{
    Protein p;
    p.molecule = std::make_unique<Molecule>(nullptr);
    p.atoms.reserve(static_cast<std::size_t>(atoms));
    const int residues = atoms / kAtomsPerResidue;
    Object* chain = nullptr;
    Atom3d* previousC = nullptr;
    for (int r = 0; r < residues; ++r) {
        const int inStrand = r % kResiduesPerStrand;
        const int strand = r / kResiduesPerStrand;
        const int row = strand % kStrandsPerSheet;
        const int sheet = strand / kStrandsPerSheet;
        if (inStrand == 0) {
            chain = new Object(p.molecule.get());
            previousC = nullptr;
        }
        auto* residue = new Object(chain);
        const double x0 = kRise * inStrand - kStrandShift * row;
        const double y0 = kStrandGap * row;
        const double z0 = kSheetGap * sheet;
        Atom3d* made[kAtomsPerResidue];
        for (int k = 0; k < kAtomsPerResidue; ++k) {
            const ResidueAtom& a = kResidue[k];
            made[k] = new Atom3d(residue, a.element);
            made[k]->SetXYZ(Point3d(x0 + a.x, y0 + a.y, z0 + a.z));
            made[k]->SetLabel(a.name);
            if (a.bondedTo >= 0)
                made[a.bondedTo]->MakeBond(made[k], k == 9 ? Bond::Double : Bond::Single);
            p.atoms.push_back(made[k]);
        }
        if (previousC != nullptr)
            previousC->MakeBond(made[0], Bond::Single);
        previousC = made[8];
    }
    return p;
}

// The protein as PDB ATOM records, for the peer script.
void WritePdb(const Protein& p, int atoms)
{
    const char* dir = std::getenv("HALCYNE_BENCH_PDB_DIR");
    if (dir == nullptr)
        return;
    const std::string path = std::string(dir) + "/contact_" + std::to_string(atoms) + ".pdb";
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
        return;
    const char* chainIds = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (std::size_t i = 0; i < p.atoms.size(); ++i) {
        const Atom3d* a = p.atoms[i];
        const std::size_t residue = i / kAtomsPerResidue;
        const std::size_t chain = residue / kResiduesPerStrand;
        const Point3d xyz = a->GetXYZ();
        std::fprintf(f, "ATOM  %5zu %-4s ALA %c%4zu    %8.3f%8.3f%8.3f  1.00  0.00          %2s\n", (i + 1) % 100000,
                     kResidue[i % kAtomsPerResidue].name, chainIds[chain % 62], residue % kResiduesPerStrand + 1,
                     xyz.GetX(), xyz.GetY(), xyz.GetZ(), kResidue[i % kAtomsPerResidue].element);
    }
    std::fprintf(f, "END\n");
    std::fclose(f);
}

template <class M>
void MoveAndDraw(benchmark::State& state, int (*found)(const M&))
{
    const int atoms = static_cast<int>(state.range(0));
    Protein p = BuildProtein(atoms);
    WritePdb(p, atoms);
    auto* monitor = new M(p.molecule.get());
    double shift = 0.01;
    int count = 0;
    for (auto _ : state) {
        for (Atom3d* atom : p.atoms)
            atom->SetXYZ(atom->GetXYZ() + Point3d(shift, 0, 0));
        DisplayList3D list;
        monitor->Display(list);
        count = found(*monitor);
        benchmark::DoNotOptimize(list.GetNumDashedLines());
        shift = -shift;
    }
    state.SetComplexityN(atoms);
    state.counters["atoms"] = atoms;
    state.counters["found"] = count;
}

template <class M>
void Redraw(benchmark::State& state, int (*found)(const M&))
{
    const int atoms = static_cast<int>(state.range(0));
    Protein p = BuildProtein(atoms);
    auto* monitor = new M(p.molecule.get());
    DisplayList3D first;
    monitor->Display(first);
    for (auto _ : state) {
        DisplayList3D list;
        monitor->Display(list);
        benchmark::DoNotOptimize(list.GetNumDashedLines());
    }
    state.SetComplexityN(atoms);
    state.counters["atoms"] = atoms;
    state.counters["found"] = found(*monitor);
}

int HBonds(const HBondMonitor& m)
{
    return m.GetNumberOfHydrogenBonds();
}

int Bumps(const BumpMonitor& m)
{
    return m.GetNumberOfBumps();
}

void BM_HBondMonitorMoveAndDraw(benchmark::State& state)
{
    MoveAndDraw<HBondMonitor>(state, HBonds);
}
void BM_HBondMonitorRedraw(benchmark::State& state)
{
    Redraw<HBondMonitor>(state, HBonds);
}
void BM_BumpMonitorMoveAndDraw(benchmark::State& state)
{
    MoveAndDraw<BumpMonitor>(state, Bumps);
}
void BM_BumpMonitorRedraw(benchmark::State& state)
{
    Redraw<BumpMonitor>(state, Bumps);
}

#define CONTACT_SIZES ->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)
BENCHMARK(BM_HBondMonitorMoveAndDraw) CONTACT_SIZES;
BENCHMARK(BM_HBondMonitorRedraw) CONTACT_SIZES;
BENCHMARK(BM_BumpMonitorMoveAndDraw) CONTACT_SIZES;
BENCHMARK(BM_BumpMonitorRedraw) CONTACT_SIZES;

} // namespace
