// Test fixtures: protein backbones built from bond lengths, angles and torsions.
#pragma once

#include "core/Point3d.h"
#include "datamodel/structure/biopolymer/BackboneHydrogenBonds.h"

#include <cmath>
#include <vector>

namespace backbone_fixture {

using Halcyne::Point3d;

// The point d with |cd| = length, angle bcd and dihedral abcd in degrees.
inline Point3d PlaceAtom(const Point3d& a, const Point3d& b, const Point3d& c, double length, double angle,
                         double torsion)
{
    const double rad = 3.14159265358979323846 / 180.0;
    const Point3d bc = Halcyne::Normalize(c - b);
    const Point3d n = Halcyne::Normalize(Halcyne::CrossProduct(b - a, bc));
    const Point3d m = Halcyne::CrossProduct(n, bc);
    const double x = -length * std::cos(angle * rad);
    const double y = length * std::sin(angle * rad) * std::cos(torsion * rad);
    const double z = length * std::sin(angle * rad) * std::sin(torsion * rad);
    return c + x * bc + y * m + z * n;
}

// A backbone of n residues with the given torsions (phi, psi per residue), trans peptides,
// carbonyl oxygens and placed amide hydrogens.
inline std::vector<Halcyne::Protein::BackboneResidue> BuildBackbone(const std::vector<double>& phi,
                                                                    const std::vector<double>& psi)
{
    const std::size_t n = phi.size();
    std::vector<Halcyne::Protein::BackboneResidue> r(n);
    r[0].nitrogen = Point3d(0, 0, 0);
    r[0].cAlpha = Point3d(1.458, 0, 0);
    r[0].carbon = PlaceAtom(Point3d(0, 1, 0), r[0].nitrogen, r[0].cAlpha, 1.525, 111.2, -60);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        r[i + 1].nitrogen = PlaceAtom(r[i].nitrogen, r[i].cAlpha, r[i].carbon, 1.329, 116.2, psi[i]);
        r[i + 1].cAlpha = PlaceAtom(r[i].cAlpha, r[i].carbon, r[i + 1].nitrogen, 1.458, 121.7, 180);
        r[i + 1].carbon = PlaceAtom(r[i].carbon, r[i + 1].nitrogen, r[i + 1].cAlpha, 1.525, 111.2, phi[i + 1]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        r[i].hasCAlpha = r[i].hasNitrogen = r[i].hasCarbon = r[i].hasOxygen = true;
        r[i].oxygen = PlaceAtom(r[i].nitrogen, r[i].cAlpha, r[i].carbon, 1.231, 120.5, psi[i] + 180);
        if (i > 0) {
            r[i].hasHydrogen = true;
            r[i].hydrogen = Halcyne::Protein::PlaceAmideHydrogen(r[i].nitrogen, r[i - 1].carbon, r[i].cAlpha);
        }
    }
    return r;
}

inline std::vector<Halcyne::Protein::BackboneResidue> AlphaHelix(std::size_t n)
{
    return BuildBackbone(std::vector<double>(n, -57.0), std::vector<double>(n, -47.0));
}

} // namespace backbone_fixture
