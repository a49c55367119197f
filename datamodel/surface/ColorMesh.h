// Colouring of surface meshes from the atoms they wrap: ColorMeshByAtom (the colour of the
// nearest atom within 4.0, else white) and ColorMeshByProperty (the value of the nearest atom,
// or a potential summed over the atoms within 12.5, through a colour map over a range centred
// on zero). Each does all its work in its constructor.
#pragma once

#include "core/Color.h"
#include "core/Point3d.h"

#include <vector>

namespace Halcyne {

class ColorMap;
class TriangleMeshPrimitive;

class ColorMeshByProperty {
public:
    enum class Mode : int { NearestAtom = 0, Potential = 2 };
    // Positions and values run in parallel (the shorter one counts).
    ColorMeshByProperty(const std::vector<Point3d>& positions, const std::vector<double>& values, Mode mode,
                        TriangleMeshPrimitive& mesh, ColorMap& map);
    // The range the colour map gets for these vertex values.
    static void ValueRange(const std::vector<double>& vertexValues, double& lo, double& hi);
};

class ColorMeshByAtom {
public:
    ColorMeshByAtom(const std::vector<Point3d>& positions, const std::vector<Color>& colors,
                    TriangleMeshPrimitive& mesh);
};

} // namespace Halcyne
