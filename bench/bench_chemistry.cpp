// links: hemlar
// Ring perception with aromaticity over a protein-like molecule made in code: chains of
// residues with backbone hydrogens, where every residue carries a side chain of one of five
// kinds (alanine, serine, phenylalanine, histidine, tryptophan), so that a quarter of the atoms
// sit in benzene, imidazole and indole rings. From 10^4 to 10^6 atoms.
// The clean-up runs on the same residues laid out in space (short strands packed side by side,
// every hydrogen present): 1000 cycles at 10^3 and 10^4 atoms, and the working set's memory
// per atom up to 10^6 atoms.
#include "chemistry/Clean3d.h"
#include "chemistry/RingPerception.h"
#include "datamodel/object/TreeNode.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Halcyne;

struct Builder {
    Molecule* molecule;
    int made = 0;
    Atom3d* Add(const char* symbol)
    {
        auto* atom = new Atom3d(molecule, symbol); // owned by the molecule
        atom->SetXYZ(Point3d(0.01 * made, 0, 0));
        ++made;
        return atom;
    }
    void Ring(Atom3d* from, const char* symbols, const char* pattern, std::vector<Atom3d*>& ring)
    {
        // pattern: one bond letter per ring bond, '-' single and '=' double, closing bond last.
        ring.clear();
        for (const char* s = symbols; *s != 0; ++s)
            if (*s != ' ')
                ring.push_back(Add(*s == 'N' ? "N" : "C"));
        const int n = static_cast<int>(ring.size());
        for (int k = 0; k < n; ++k)
            ring[k]->MakeBond(ring[(k + 1) % n], pattern[k] == '=' ? Bond::Double : Bond::Single);
        from->MakeBond(ring[0], Bond::Single);
    }
};

std::unique_ptr<Molecule> BuildProtein(int atoms)
{
    TreeNode::SetEventNotify(false);
    auto molecule = std::make_unique<Molecule>(nullptr);
    Builder b{molecule.get()};
    Atom3d* previousC = nullptr;
    std::vector<Atom3d*> ring, second;
    for (int residue = 0; b.made < atoms; ++residue) {
        Atom3d* n = b.Add("N");
        Atom3d* ca = b.Add("C");
        Atom3d* c = b.Add("C");
        Atom3d* o = b.Add("O");
        n->MakeBond(ca, Bond::Single);
        ca->MakeBond(c, Bond::Single);
        c->MakeBond(o, Bond::Double);
        n->MakeBond(b.Add("H"), Bond::Single);
        ca->MakeBond(b.Add("H"), Bond::Single);
        if (previousC != nullptr && residue % 300 != 0)
            previousC->MakeBond(n, Bond::Single);
        previousC = c;
        Atom3d* cb = b.Add("C");
        ca->MakeBond(cb, Bond::Single);
        switch (residue % 5) {
        case 0: cb->MakeBond(b.Add("H"), Bond::Single); break;
        case 1: cb->MakeBond(b.Add("O"), Bond::Single); break;
        case 2: b.Ring(cb, "CCCCCC", "=-=-=-", ring); break;
        case 3: b.Ring(cb, "CNCNC", "=-=--", ring); ring[3]->MakeBond(b.Add("H"), Bond::Single); break;
        case 4:
            // Indole: a pyrrole ring fused to a benzene ring over ring[3]-ring[4].
            b.Ring(cb, "CCNCC", "=--=-", ring);
            ring[2]->MakeBond(b.Add("H"), Bond::Single);
            second = {b.Add("C"), b.Add("C"), b.Add("C"), b.Add("C")};
            ring[3]->MakeBond(second[0], Bond::Single);
            second[0]->MakeBond(second[1], Bond::Double);
            second[1]->MakeBond(second[2], Bond::Single);
            second[2]->MakeBond(second[3], Bond::Double);
            second[3]->MakeBond(ring[4], Bond::Single);
            break;
        }
    }
    TreeNode::SetEventNotify(true);
    return molecule;
}

// Heap bytes in use (glibc), to measure what a working set holds.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks and mapped large ones
}

// Residues in space: strands of 30 residues along x, 3.6 apart, strands 9 apart in y and z;
// side-chain rings as flat hexagons and pentagons beside their CB; then the structure model
// perceives hybridisations and adds every hydrogen.
std::unique_ptr<Molecule> BuildProteinInSpace(int atoms)
{
    TreeNode::SetEventNotify(false);
    auto molecule = std::make_unique<Molecule>(nullptr);
    std::vector<Atom3d*> all;
    const auto add = [&](const char* symbol, double x, double y, double z) {
        auto* atom = new Atom3d(molecule.get(), symbol); // owned by the molecule
        atom->SetXYZ(Point3d(x, y, z));
        all.push_back(atom);
        return atom;
    };
    const auto ring = [&](Atom3d* from, const char* symbols, const char* pattern, double x, double y, double z) {
        std::vector<Atom3d*> r;
        const int n = static_cast<int>(std::string(symbols).size());
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * k / n;
            r.push_back(add(symbols[k] == 'N' ? "N" : "C", x + 1.4 * std::cos(a), y + 1.4 + 1.4 * std::sin(a), z));
        }
        for (int k = 0; k < n; ++k)
            r[k]->MakeBond(r[(k + 1) % n], pattern[k] == '=' ? Bond::Double : Bond::Single);
        from->MakeBond(r[0], Bond::Single);
        return r;
    };
    const int residues = std::max(1, atoms / 15); // about 15 atoms each with hydrogens
    Atom3d* previousC = nullptr;
    for (int residue = 0; residue < residues; ++residue) {
        const int strand = residue / 30;
        const double x = 3.6 * (residue % 30);
        const double y = 9.0 * (strand % 8);
        const double z = 9.0 * (strand / 8);
        Atom3d* n = add("N", x, y, z);
        Atom3d* ca = add("C", x + 1.2, y + 0.8, z);
        Atom3d* c = add("C", x + 2.5, y, z);
        Atom3d* o = add("O", x + 2.5, y - 1.2, z);
        n->MakeBond(ca, Bond::Single);
        ca->MakeBond(c, Bond::Single);
        c->MakeBond(o, Bond::Double);
        if (previousC != nullptr && residue % 30 != 0)
            previousC->MakeBond(n, Bond::Single);
        previousC = c;
        Atom3d* cb = add("C", x + 1.2, y + 2.2, z + 0.5);
        ca->MakeBond(cb, Bond::Single);
        switch (residue % 5) {
        case 0: break;
        case 1: cb->MakeBond(add("O", x + 1.2, y + 3.4, z + 1.2), Bond::Single); break;
        case 2: ring(cb, "CCCCCC", "=-=-=-", x + 1.2, y + 3.6, z + 1.0); break;
        case 3: ring(cb, "CNCNC", "=-=--", x + 1.2, y + 3.6, z + 1.0); break;
        case 4: ring(cb, "CCNCC", "=--=-", x + 1.2, y + 3.6, z + 1.0); break;
        }
    }
    for (Atom3d* atom : all)
        atom->SetHybridization(Atom::PerceiveNow);
    for (Atom3d* atom : all)
        atom->UpdateHydrogens(Atom::AllHydrogens, true);
    TreeNode::SetEventNotify(true);
    return molecule;
}

int CountAtoms(const Molecule& molecule)
{
    return molecule.GetNumChildren(Atom3d::classType);
}

double MeanCoordinate(const Molecule& molecule)
{
    double sum = 0;
    int count = 0;
    for (int i = 0; i < molecule.GetNumChildren(); ++i) {
        const TreeNode* child = molecule.GetChild(i);
        if (!child->IsA(Atom3d::classType))
            continue;
        const Point3d p = static_cast<const Atom3d*>(child)->GetXYZ();
        sum += p.GetX() + p.GetY() + p.GetZ();
        count += 3;
    }
    return count > 0 ? sum / count : 0.0;
}

void BM_Clean_1000Cycles(benchmark::State& state)
{
    std::unique_ptr<Molecule> molecule = BuildProteinInSpace(static_cast<int>(state.range(0)));
    const int n = CountAtoms(*molecule);
    TreeNode::SetEventNotify(false);
    int cycles = 0;
    double bytes = 0;
    double energy = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        CleanAtoms clean;
        clean.SetApplyTo(molecule.get());
        clean.SetNumCycles(1000);
        clean.Clean();
        bytes = static_cast<double>(HeapInUse() - before);
        cycles = clean.GetEnergy().GetCycle() + 1;
        energy = clean.GetEnergy().GetTotalEnergy();
    }
    TreeNode::SetEventNotify(true);
    state.counters["atoms"] = n;
    state.counters["cycles"] = cycles;
    // The last cycle's energy and the mean coordinate: a change of results shows here.
    state.counters["energy"] = energy;
    state.counters["mean_coordinate"] = MeanCoordinate(*molecule);
    state.counters["bytes_per_atom"] = bytes / n;
    state.SetComplexityN(n);
}
BENCHMARK(BM_Clean_1000Cycles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity(benchmark::oN);

// The working set alone (terms, relation table, per-atom arrays, one pair list).
void BM_Clean_WorkingSetMemory(benchmark::State& state)
{
    std::unique_ptr<Molecule> molecule = BuildProteinInSpace(static_cast<int>(state.range(0)));
    const int n = CountAtoms(*molecule);
    TreeNode::SetEventNotify(false);
    double bytes = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        CleanAtoms clean;
        clean.SetApplyTo(molecule.get());
        clean.SetNumCycles(1);
        clean.Clean();
        bytes = static_cast<double>(HeapInUse() - before);
    }
    TreeNode::SetEventNotify(true);
    state.counters["atoms"] = n;
    state.counters["bytes_per_atom"] = bytes / n;
    state.SetComplexityN(n);
}
BENCHMARK(BM_Clean_WorkingSetMemory)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity(benchmark::oN);

void BM_RingPerception_Aromaticity(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TreeNode::SetEventNotify(false);
    unsigned aromatic = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Molecule> molecule = BuildProtein(n);
        TreeNode::SetEventNotify(false);
        state.ResumeTiming();
        RingPerception rp(molecule.get());
        rp.SetApplyPerception(true);
        rp.SetApplyAromaticity(true);
        rp.Perceive();
        aromatic = rp.GetNumAromaticRings();
        state.PauseTiming();
        molecule.reset();
        state.ResumeTiming();
    }
    TreeNode::SetEventNotify(true);
    state.counters["aromatic_rings"] = aromatic;
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RingPerception_Aromaticity)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity(benchmark::oN);

} // namespace
