// The shared geometry of the protein ribbons: five parallel strands across the width of the
// band, built from guide points placed on the peptide planes of a run of residues, smoothed by
// a uniform cubic B-spline, with a normal per strand point and the residue that owns it.
// Free functions over plain arrays; the amino-acid chain feeds them its backbone atoms.
#pragma once

#include "core/Point3d.h"
#include "datamodel/structure/biopolymer/ProteinSecondaryStructure.h"

#include <array>
#include <vector>

namespace Halcyne {

class Spline;

namespace Protein {

constexpr int kRibbonStrands = 5;
// Strand 0 and strand 4 are the edges of the band; 1 to 3 lie evenly between them.
using RibbonStrands = std::array<Point3d::Array, kRibbonStrands>;

// One residue of a run as the guide points need it.
struct RibbonResidue {
    bool hasCAlpha = false;
    bool hasOxygen = false;
    Point3d cAlpha;
    Point3d oxygen; // the carbonyl oxygen
    SecondaryStructure environment = Coil;
    double halfWidth = 0; // the residue's ribbon size times the chain's display size
};

// The ribbon spline's granularity for a display quality 0 to 3 (5, 10, 15, 30); any other
// quality keeps the current one.
int RibbonGranularity(int quality, int current);

// The guide points of a run: for each usable pair of neighbouring residues (both with a
// C-alpha atom, the first with its oxygen) five points across the peptide plane, shifted out
// of helices and turns, and reversed across the band where it would flip over; a start point
// before the first pair and an end point after the last. Returns the index of the last pair's
// points (the number of usable pairs); below 2 the guides are incomplete and make no ribbon.
// `ribbonResidues` receives the run index of every residue that owns guide points, followed by
// the last residue of the run. Fewer than three residues give -1 and touch nothing.
int BuildRibbonGuides(const std::vector<RibbonResidue>& residues, RibbonStrands& guides,
                      std::vector<int>& ribbonResidues);

// Each strand through its guide points with the spline (a B-spline gives granularity points
// per window of four guides).
void BuildRibbonStrands(Spline& spline, const RibbonStrands& guides, RibbonStrands& strands);

// For each of the m strand points the position, within the ribbon residue list of `count`
// entries, of the residue that owns it: the first h = g / 2 points belong to the first
// residue, the last h to the last, the others to residue (j + g) / g.
void AssignRibbonOwners(int m, int granularity, int count, std::vector<int>& owners);

// A normal for every strand point, all five strands pointing to the same side of the band
// (across the band from strand 0 towards strand 4, crossed with the strand's direction).
void ComputeRibbonNormals(const RibbonStrands& strands, RibbonStrands& normals);

} // namespace Protein
} // namespace Halcyne
