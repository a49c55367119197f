// Mesh colouring by the nearest atom or by summed charges, through core's neighbour list.
#include "datamodel/surface/ColorMesh.h"

#include "core/ColorMap.h"
#include "core/NeighborList.h"
#include "core/TriangleMeshPrimitive.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace Halcyne {

namespace {

// Radius of the nearest-atom search, used by both classes.
constexpr double kNearestCutoff = 4.0;
constexpr double kPotentialCutoff = 12.5;
constexpr int kBuckets = 1003;
constexpr double kMinimumWidth = 0.1;
constexpr double kWiden = 0.05;

} // namespace

// Mirrors the end of larger magnitude about zero: values from -0.2 to 0.5 give -0.5 to 0.5, and
// values from 2 to 5 give -5 to 5. Ends of equal magnitude stay, so values that are all 2 go on to
// the widening and give 1.95 to 2.05.
void ColorMeshByProperty::ValueRange(const std::vector<double>& values, double& lo, double& hi)
{
    lo = hi = 0;
    // Without values the range is 0 to 0, not widened, and the end iterator that min_element would
    // return is not dereferenced.
    if (values.empty())
        return;
    lo = *std::min_element(values.begin(), values.end());
    hi = *std::max_element(values.begin(), values.end());
    if (std::fabs(lo) < std::fabs(hi))
        lo = -std::fabs(hi);
    else if (std::fabs(lo) > std::fabs(hi))
        hi = std::fabs(lo);
    // A nearly flat range is opened by 0.05 at both ends, so the map is not handed two equal ends:
    // -0.02 to 0.02 becomes -0.07 to 0.07.
    if (hi - lo < kMinimumWidth) {
        lo -= kWiden;
        hi += kWiden;
    }
}

ColorMeshByProperty::ColorMeshByProperty(const std::vector<Point3d>& positions, const std::vector<double>& values,
                                         Mode mode, TriangleMeshPrimitive& mesh, ColorMap& map)
{
    const std::size_t atoms = std::min(positions.size(), values.size());
    if (mesh.GetNumVertices() == 0 || atoms == 0)
        return;
    try {
        const std::size_t count = static_cast<std::size_t>(mesh.GetNumVertices());
        const double cutoff = mode == Mode::NearestAtom ? kNearestCutoff : kPotentialCutoff;
        std::vector<double> vertexValues(count, 0.0);
        NeighborList list(cutoff, kBuckets);
        // Atoms go in by index order, since the loops below use the numbers GetNeighbors returns
        // as indexes into positions and values.
        for (std::size_t a = 0; a < atoms; ++a)
            list.Add(positions[a]);
        std::vector<int> near;
        for (std::size_t v = 0; v < count; ++v) {
            const Point3d p = mesh.GetVertexAt(static_cast<int>(v)).GetPoint();
            near.clear();
            list.GetNeighbors(p, cutoff, near);
            if (mode == Mode::NearestAtom) {
                double best = std::numeric_limits<double>::max();
                std::size_t index = 0; // none near: the first atom's value
                for (const int a : near) {
                    // Squared distances order atoms as distances do, without a root; the strict
                    // comparison keeps the first found of two equally near atoms.
                    const double d2 = Distance2(positions[static_cast<std::size_t>(a)], p);
                    if (d2 < best) {
                        best = d2;
                        index = static_cast<std::size_t>(a);
                    }
                }
                vertexValues[v] = values[index];
            } else {
                double sum = 0;
                for (const int a : near) {
                    const double d2 = Distance2(positions[static_cast<std::size_t>(a)], p);
                    // An atom exactly on the vertex is left out, as it would divide by zero. A
                    // value of 0.5 at distance 2 adds 0.5 / 4 = 0.125.
                    if (d2 > 0)
                        sum += values[static_cast<std::size_t>(a)] / d2;
                }
                vertexValues[v] = sum;
            }
        }
        double lo = 0, hi = 0;
        ValueRange(vertexValues, lo, hi);
        map.SetBeginEnd(lo, hi);
        // Colours are written last: the range needs the values of all vertices, and an allocation
        // that fails earlier finds the mesh's colours untouched.
        mesh.UnlinkData();
        auto& vertices = mesh.GetVertexArray();
        for (std::size_t v = 0; v < count; ++v)
            vertices[v].SetColor(map.ColorAtValue(vertexValues[v]));
    } catch (const std::bad_alloc&) {
        // The vertices keep their colours.
    }
}

ColorMeshByAtom::ColorMeshByAtom(const std::vector<Point3d>& positions, const std::vector<Color>& colors,
                                 TriangleMeshPrimitive& mesh)
{
    const std::size_t atoms = std::min(positions.size(), colors.size());
    if (mesh.GetNumVertices() == 0 || atoms == 0)
        return;
    NeighborList list(kNearestCutoff, kBuckets);
    for (std::size_t a = 0; a < atoms; ++a)
        list.Add(positions[a]);
    mesh.UnlinkData();
    auto& vertices = mesh.GetVertexArray();
    std::vector<int> near;
    for (VertexNormal& vertex : vertices) {
        near.clear();
        const Point3d p = vertex.GetPoint();
        list.GetNeighbors(p, kNearestCutoff, near);
        double best = std::numeric_limits<double>::max();
        // Stays -1 when no atom lies within the cutoff, which selects white below; the
        // nearest-atom mode of ColorMeshByProperty falls back on atom 0 instead.
        int index = -1;
        for (const int a : near) {
            const double d2 = Distance2(positions[static_cast<std::size_t>(a)], p);
            if (d2 < best) {
                best = d2;
                index = a;
            }
        }
        vertex.SetColor(index >= 0 ? colors[static_cast<std::size_t>(index)] : Color::White());
    }
}

} // namespace Halcyne
