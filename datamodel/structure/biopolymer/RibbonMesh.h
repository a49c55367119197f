// The primitives of the three ribbon styles over the strands of RibbonGeometry: five
// polylines (line ribbon), a thin two-sided band (flat ribbon) and a closed band 0.4 thick
// with normals tilted outward at its edges (thick ribbon). Point j of every strand takes the
// colour and object identifier of its owner residue, given here per point.
#pragma once

#include "core/Color.h"
#include "core/OIDArray.h"
#include "core/TriangleMeshPrimitive.h"
#include "datamodel/structure/biopolymer/RibbonGeometry.h"

#include <vector>

namespace Halcyne {

class DisplayList3D;

namespace Protein {

// Per strand point: the owner's colour (the selection colour when it is selected) and its
// identifier.
struct RibbonPointStyle {
    std::vector<Color> colors;
    OIDArray ids;
};

// Reusable storage of the band meshes.
struct RibbonMeshArrays {
    TriangleMeshPrimitive::VertexArray vertices;
    TriangleMeshPrimitive::TriangleArray triangles;
    OIDArray ids;
};

// 5(m - 1) lines of width 1, each in the colour and identifier of its first point.
void AddLineRibbon(const RibbonStrands& strands, const RibbonPointStyle& style, DisplayList3D& list);

// 4m vertices and 4(m - 1) triangles: the top on the edge strands, the bottom 0.1 below.
void BuildFlatRibbonMesh(const RibbonStrands& strands, const RibbonStrands& normals, const RibbonPointStyle& style,
                         RibbonMeshArrays& mesh);
// 4m vertices and 8(m - 1) triangles: top and bottom 0.2 off the edge strands, and the two
// edges; vertex normals lean 45 degrees outward so that lighting rounds the edges.
void BuildThickRibbonMesh(const RibbonStrands& strands, const RibbonStrands& normals, const RibbonPointStyle& style,
                          RibbonMeshArrays& mesh);

// One mesh with per-vertex identifiers; nothing for an empty mesh.
void AddRibbonMesh(const RibbonMeshArrays& mesh, DisplayList3D& list);

} // namespace Protein
} // namespace Halcyne
