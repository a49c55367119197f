// Lines and band meshes of the protein ribbons.
#include "datamodel/structure/biopolymer/RibbonMesh.h"

#include "core/DisplayList3D.h"

#include <array>

namespace Halcyne::Protein {

namespace {

// Number of points every input agrees on (strands, normals and styles of one build).
std::size_t RibbonPointCount(const RibbonStrands& strands, const RibbonPointStyle& style)
{
    // The shortest array sets the count, so no index below it can run past a colour, an identifier
    // or a strand point. One empty array makes the count 0.
    std::size_t m = style.colors.size() < style.ids.size() ? style.colors.size() : style.ids.size();
    for (const Point3d::Array& strand : strands)
        m = strand.size() < m ? strand.size() : m;
    return m;
}

std::size_t RibbonPointCount(const RibbonStrands& strands, const RibbonStrands& normals,
                             const RibbonPointStyle& style)
{
    // The line ribbon needs no normals and uses the other overload; the band meshes also index the
    // normals, so these may shorten the count further.
    std::size_t m = RibbonPointCount(strands, style);
    for (const Point3d::Array& normal : normals)
        m = normal.size() < m ? normal.size() : m;
    return m;
}

// One band vertex before its colour and identifier are added.
struct BandVertex {
    Point3d position;
    Point3d normal;
};

// Both bands: four rows of m vertices (top 0, top 4, bottom 0, bottom 4), laid out per point by
// `rows` from the two edge strands and their normals, then the top and bottom faces; the thick
// band also closes its two edges, step by step along the strand.
template <class Rows>
void BuildBandMesh(const RibbonStrands& strands, const RibbonStrands& normals, const RibbonPointStyle& style,
                   bool closeEdges, RibbonMeshArrays& mesh, Rows rows)
{
    // Rows lie one after another, so point j of row r is vertex r * m + j; with m = 3, point 1 of
    // row 2 is vertex 7. The triangle indices below rely on this layout.
    const std::size_t m = RibbonPointCount(strands, normals, style);
    // Triangles are appended, so those of an earlier build must go first. Vertices and identifiers
    // are only resized, because the loop below overwrites each of their 4m slots.
    mesh.triangles.clear();
    mesh.vertices.resize(4 * m);
    mesh.ids.resize(4 * m);
    const Point3d::Array& S0 = strands[0];
    const Point3d::Array& S4 = strands[4];
    const Point3d::Array& N0 = normals[0];
    const Point3d::Array& N4 = normals[4];
    for (std::size_t j = 0; j < m; ++j) {
        const std::array<BandVertex, 4> row = rows(S0[j], S4[j], N0[j], N4[j]);
        for (std::size_t r = 0; r < 4; ++r) {
            mesh.vertices[r * m + j] = VertexNormal(row[r].position, row[r].normal, style.colors[j]);
            mesh.ids[r * m + j] = style.ids[j];
        }
    }
    const int mi = static_cast<int>(m);
    // m is unsigned, so m - 1 would wrap to a huge reservation for an empty band; the test on m
    // prevents that.
    mesh.triangles.reserve(m > 0 ? (closeEdges ? 8 : 4) * (m - 1) : 0);
    for (int i = 0; i + 1 < mi; ++i) {
        // The corner order makes each face look outward. The top turns as across the band times
        // along the strand, the same sense as the strand normals, and the bottom is wound the
        // other way. With m = 3 the first step gives (0, 3, 4), (0, 4, 1), (6, 10, 9) and (6, 7,
        // 10).
        mesh.triangles.emplace_back(i, mi + i, mi + i + 1);
        mesh.triangles.emplace_back(i, mi + i + 1, i + 1);
        mesh.triangles.emplace_back(2 * mi + i, 3 * mi + i + 1, 3 * mi + i);
        mesh.triangles.emplace_back(2 * mi + i, 2 * mi + i + 1, 3 * mi + i + 1);
        if (!closeEdges)
            continue;
        // The edge walls reuse the vertices of the faces instead of adding their own, so a face
        // and its wall share one normal at the corner. With m = 3 the first step adds (0, 7, 6),
        // (0, 1, 7), (3, 9, 10) and (3, 10, 4). The two ends across the width stay open.
        mesh.triangles.emplace_back(i, 2 * mi + i + 1, 2 * mi + i);
        mesh.triangles.emplace_back(i, i + 1, 2 * mi + i + 1);
        mesh.triangles.emplace_back(mi + i, 3 * mi + i, 3 * mi + i + 1);
        mesh.triangles.emplace_back(mi + i, 3 * mi + i + 1, mi + i + 1);
    }
}

} // namespace

void AddLineRibbon(const RibbonStrands& strands, const RibbonPointStyle& style, DisplayList3D& list)
{
    // The loop tests j + 1 < m rather than j < m - 1, which would wrap for m = 0. Three points
    // give two lines per strand, ten in all, and the last point's colour goes unused.
    const std::size_t m = RibbonPointCount(strands, style);
    for (const Point3d::Array& S : strands)
        for (std::size_t j = 0; j + 1 < m; ++j)
            list.Add(LinePrimitive(S[j], S[j + 1], style.colors[j], 1, style.ids[j]));
}

void BuildFlatRibbonMesh(const RibbonStrands& strands, const RibbonStrands& normals, const RibbonPointStyle& style,
                         RibbonMeshArrays& mesh)
{
    BuildBandMesh(strands, normals, style, false, mesh,
                  [](const Point3d& s0, const Point3d& s4, const Point3d& n0, const Point3d& n4) {
                      // The bottom gets negated normals so that it is lit from its own side. The
                      // offset is 0.1 only for normals of unit length.
                      return std::array<BandVertex, 4>{{{s0, n0}, {s4, n4}, {s0 - 0.1 * n0, -n0}, {s4 - 0.1 * n4, -n4}}};
                  });
}

void BuildThickRibbonMesh(const RibbonStrands& strands, const RibbonStrands& normals, const RibbonPointStyle& style,
                          RibbonMeshArrays& mesh)
{
    BuildBandMesh(strands, normals, style, true, mesh,
                  [](const Point3d& s0, const Point3d& s4, const Point3d& n0, const Point3d& n4) {
                      // o0 and o4 point out of the band at either edge. With s0 at the origin, s4
                      // at (2, 0, 0) and normals (0, 0, 1), o0 is (-1, 0, 0), and the top vertex
                      // sits at z = 0.2 with normal (-0.71, 0, 0.71).
                      const Point3d o0 = Normalize(s0 - s4);
                      const Point3d o4 = Normalize(s4 - s0);
                      return std::array<BandVertex, 4>{{{s0 + 0.2 * n0, Normalize(o0 + n0)},
                                                        {s4 + 0.2 * n4, Normalize(o4 + n4)},
                                                        {s0 - 0.2 * n0, Normalize(o0 - n0)},
                                                        {s4 - 0.2 * n4, Normalize(o4 - n4)}}};
                  });
}

void AddRibbonMesh(const RibbonMeshArrays& mesh, DisplayList3D& list)
{
    if (mesh.vertices.empty())
        return;
    list.Add(TriangleMeshPrimitive(mesh.vertices, mesh.triangles, mesh.ids));
}

} // namespace Halcyne::Protein
