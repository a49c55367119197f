// A document for the surface, isosurface, label and annotation commands: the full command
// fixture (protein, ligand molecules, labels) with two molecular surfaces, an isosurface on an
// orthogonal grid with a contour, one on a skewed grid, and a 2-D annotation layer with texts.
#pragma once

#include "datamodel/object/ChemDoc.h"

namespace Halcyne {
template <typename T>
class NComponentVolume;
}

namespace commandtest {

// Labels: surfaces "surfA", "surfB"; isosurfaces "isoOrtho", "isoContour", "isoSkew"; the
// layer "2-D Annotations" with texts "text1", "box1".
void BuildSurfaceDocument(Halcyne::ChemDoc& doc);
// A 6 x 5 x 4 interval grid, spacing 0.5, origin (-1, -0.5, 0.25), values x + 2y - z; with
// skew, cell angles 80, 95, 110.
Halcyne::NComponentVolume<float> SurfaceFixtureGrid(bool skew);

} // namespace commandtest
