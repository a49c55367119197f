// Secondary structure from the hydrogen bonds of a protein backbone, after Kabsch and Sander:
// electrostatic N-H...O=C energies, turns from bonds 3, 4 and 5 residues apart, helices from
// runs of turns, sheets from bridge ladders and bulges. Free functions over the backbone atoms
// of one chain; SecondaryPredict gathers them from the amino acids.
#pragma once

#include "core/Point3d.h"
#include "datamodel/structure/biopolymer/ProteinSecondaryStructure.h"

#include <string>
#include <vector>

namespace Halcyne::Protein {

// The backbone of one residue, in chain order.
struct BackboneResidue {
    bool hasCAlpha = false;
    bool hasNitrogen = false;
    bool hasCarbon = false;   // the carbonyl carbon
    bool hasOxygen = false;   // the carbonyl oxygen
    bool hasHydrogen = false; // the amide hydrogen, read or placed
    bool isProline = false;
    Point3d cAlpha;
    Point3d nitrogen;
    Point3d carbon;
    Point3d oxygen;
    Point3d hydrogen;
};

// For the N-H of each residue the two lowest energies (kcal/mol) and the residues whose C=O
// gives them; an acceptor equal to the residue itself with energy 0 is none.
struct HydrogenBondTable {
    std::vector<int> acceptor1, acceptor2;
    std::vector<double> energy1, energy2;

    void Reset(std::size_t n);
    std::size_t size() const { return acceptor1.size(); }
    // The C=O of residue a accepts a bond from the N-H of residue b (energy below -0.5).
    bool HBond(int a, int b) const;
};

// The amide hydrogen one unit from the nitrogen n on the bisector pointing away from its two
// bonded neighbours a and b, in the single precision of Point3d.
Point3d PlaceAmideHydrogen(const Point3d& n, const Point3d& a, const Point3d& b);

// Energies of every donor (neither residue 0 nor a proline, with a C-alpha atom and an amide
// hydrogen) with the acceptors whose C-alpha atoms lie closer than 8 to its own, found through
// a neighbour grid.
void ComputeHydrogenBonds(const std::vector<BackboneResidue>& residues, HydrogenBondTable& bonds);

// The structure letter of every residue from the bonds: 'C' coil, 'T' turn, 'G' 3-10 helix,
// 'H' alpha helix, 'I' pi helix, 'E' strand.
std::string AssignStructureLetters(const HydrogenBondTable& bonds);

// Up to two bridge partners per residue (-1 for none), each parallel ('P') or antiparallel
// ('A'). A residue's first bridge fills slot 1, every later one slot 2.
struct BridgeTable {
    std::vector<int> partner1, partner2;
    std::string type1, type2;

    explicit BridgeTable(std::size_t n) : partner1(n, -1), partner2(n, -1), type1(n, ' '), type2(n, ' ') {}
    void Record(int at, int partner, char type);
};

// The bridges of every pair i < j (1 <= i, i + 4 <= j <= n - 2), in the order of i and then
// j, parallel before antiparallel; the partners are taken from the bonds, so the work is
// linear in the residues.
void FindBridges(const HydrogenBondTable& bonds, BridgeTable& bridges);

// 'E' Sheet; 'G', 'H', 'I' Helix; 'T' Turn; anything else Coil.
SecondaryStructure SecondaryStructureFromLetter(char letter);

// Energies, letters and environments in one: one environment per residue.
std::vector<SecondaryStructure> AssignSecondaryStructure(const std::vector<BackboneResidue>& residues);

} // namespace Halcyne::Protein
