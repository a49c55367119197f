// The schematic cartoon of a protein chain: the chain cut into coil, helix, sheet and turn
// segments by its residues' environments, each helix a least-squares cylinder with two cones,
// each strand a flat arrow and each coil or turn a thin smooth tube. Free functions over the
// residues' C-alpha atoms; the amino-acid chain collects them.
#pragma once

#include "core/Color.h"
#include "core/Point3d.h"
#include "datamodel/structure/biopolymer/CAlphaTrace.h"
#include "datamodel/structure/biopolymer/ProteinSecondaryStructure.h"

#include <vector>

namespace Halcyne {

class DisplayList3D;

namespace Protein {

// Residues first to last, both included, of one element of the cartoon.
struct SchematicSegment {
    int first = 0;
    int last = 0;
    SecondaryStructure environment = Coil;
    friend bool operator==(const SchematicSegment&, const SchematicSegment&) = default;
};

struct SchematicResidue {
    bool hasCAlpha = false;
    Point3d cAlpha;
    SecondaryStructure environment = Coil;
    Color color;
};

// The schematic's pair for a display quality 0 to 3 (5, 8, 14, 20 for both); any other
// quality keeps the current pair.
Tessellation SchematicTessellation(int quality, Tessellation current);

// Cuts the chain at every change of environment. A coil reaches one residue into each
// neighbouring element; a two-residue strand takes one residue from the coil before it; where
// two elements meet without a coil, a linking coil of the two meeting residues is recorded
// before the element that closes there.
void SegmentSchematic(const std::vector<SecondaryStructure>& environments, std::vector<SchematicSegment>& segments);

// The points (1.5 t, 0, 0), t = 0 .. c - 1, superposed on the c points by least squares: c
// points 1.5 apart on the fitted axis. Nothing for fewer than two points.
void FitHelixAxis(const Point3d::Array& points, Point3d::Array& axis);

// Radius of the helix cylinders and cones.
constexpr float kSchematicHelixRadius = 2.0f * 0.98f;

// One helix on its fitted axis (at least two points): an open cylinder from the first to the
// last axis point, a cone at the start whose tip lies inside the cylinder and one pointing out
// of the end. Returns the start cone's tip.
Point3d AddSchematicHelix(const Point3d::Array& axis, const Color& color, uint32_t chainID, DisplayList3D& list);

// A strand arrow or a coil tube of the cartoon, to be built by the arrow and tube builders.
struct SchematicPiece {
    enum Kind { Arrow, Tube };
    Kind kind = Tube;
    Point3d::Array points; // the anchors of the segment's residues that have a C-alpha atom
    Color color;
    bool hasStart = false; // the anchor that sets a tube's start tangent
    bool hasEnd = false;   // and its end tangent
    Point3d start;
    Point3d end;
};

// Draws the helices of the cartoon into the list and lists the arrows and tubes still to build,
// in segment order. Nothing for fewer than three residues. Segment colours are the selection
// colour when the chain is selected, else the colour of each segment's middle residue. A helix
// with a single C-alpha atom has no axis: it draws nothing and moves no anchor.
void PlanSchematic(const std::vector<SchematicResidue>& residues, bool chainSelected, uint32_t chainID,
                   DisplayList3D& list, std::vector<SchematicPiece>& pieces);

// The whole cartoon: the planned helices, then each strand of more than two points as an arrow
// (3.8, 1.9, 1.3, 0.3; 4 samples, 3 smoothing passes) and each coil or turn as a tube of
// radius 0.4 (tangent scale 2, 3 smoothing passes) with the schematic tessellation.
void AddSchematic(const std::vector<SchematicResidue>& residues, bool chainSelected, uint32_t chainID,
                  Tessellation tessellation, DisplayList3D& list);

} // namespace Protein
} // namespace Halcyne
