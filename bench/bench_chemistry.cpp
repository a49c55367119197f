// links: hemlar
// Ring perception with aromaticity over a protein-like molecule made in code: chains of
// residues with backbone hydrogens, where every residue carries a side chain of one of five
// kinds (alanine, serine, phenylalanine, histidine, tryptophan), so that a quarter of the atoms
// sit in benzene, imidazole and indole rings. From 10^4 to 10^6 atoms.
#include "chemistry/RingPerception.h"
#include "datamodel/object/TreeNode.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <benchmark/benchmark.h>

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
