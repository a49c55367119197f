// Lines and band meshes of the protein ribbons.
#include "datamodel/structure/RibbonMesh.h"

#include "core/DisplayList3D.h"

namespace Halcyne::Protein {

namespace {

// Number of points every input agrees on (strands, normals and styles of one build).
std::size_t RibbonPointCount(const RibbonStrands& strands, const RibbonPointStyle& style)
{
    // The shortest input decides, so an index below the result is valid in all of them. With 10
    // colors, 9 ids and strands of 12 points the result is 9.
    std::size_t m = style.colors.size() < style.ids.size() ? style.colors.size() : style.ids.size();
    for (const Point3d::Array& strand : strands)
        m = strand.size() < m ? strand.size() : m;
    return m;
}

// Also limits the count by the normals, for the meshes that read them; line ribbons have none and
// use the version above.
std::size_t RibbonPointCount(const RibbonStrands& strands, const RibbonStrands& normals,
                             const RibbonPointStyle& style)
{
    std::size_t m = RibbonPointCount(strands, style);
    for (const Point3d::Array& normal : normals)
        m = normal.size() < m ? normal.size() : m;
    return m;
}

// Vertex identifiers and the four rows of vertices: top 0, top 4, bottom 0, bottom 4.
void SizeBandVertices(std::size_t m, RibbonMeshArrays& mesh)
{
    // Row r starts at r * m, so point j of a row is vertex r * m + j. The ids run parallel to the
    // vertices and need the same size.
    mesh.vertices.resize(4 * m);
    mesh.ids.resize(4 * m);
}

// Writes vertex and id together so the two arrays stay in step. The index must lie below 4 * m, as
// sized beforehand.
void SetBandVertex(RibbonMeshArrays& mesh, std::size_t at, const Point3d& position, const Point3d& normal,
                   const Color& color, uint32_t id)
{
    mesh.vertices[at] = VertexNormal(position, normal, color);
    mesh.ids[at] = id;
}

// The top and bottom faces shared by both bands.
void AddBandFaces(int m, RibbonMeshArrays& mesh)
{
    // Two triangles per face and step. For m = 3 and i = 0 the top gets (0, 3, 4) and (0, 4, 1),
    // the bottom (6, 10, 9) and (6, 7, 10). The bottom winds the other way round, so both faces
    // point outwards.
    for (int i = 0; i + 1 < m; ++i) {
        mesh.triangles.emplace_back(i, m + i, m + i + 1);
        mesh.triangles.emplace_back(i, m + i + 1, i + 1);
        mesh.triangles.emplace_back(2 * m + i, 3 * m + i + 1, 3 * m + i);
        mesh.triangles.emplace_back(2 * m + i, 2 * m + i + 1, 3 * m + i + 1);
    }
}

} // namespace

// Draws m - 1 segments per strand, each with the color and id of its starting point. Testing j + 1
// < m instead of j < m - 1 keeps the unsigned count from wrapping when m is 0.
void AddLineRibbon(const RibbonStrands& strands, const RibbonPointStyle& style, DisplayList3D& list)
{
    const std::size_t m = RibbonPointCount(strands, style);
    for (const Point3d::Array& S : strands)
        for (std::size_t j = 0; j + 1 < m; ++j)
            list.Add(LinePrimitive(S[j], S[j + 1], style.colors[j], 1, style.ids[j]));
}

// Only the outer strands 0 and 4 form the band, but every strand limits the point count, so a
// short middle strand shortens the mesh too.
void BuildFlatRibbonMesh(const RibbonStrands& strands, const RibbonStrands& normals, const RibbonPointStyle& style,
                         RibbonMeshArrays& mesh)
{
    const std::size_t m = RibbonPointCount(strands, normals, style);
    // Faces are appended, so those of an earlier build must go first. The vertices need no
    // clearing, since each one is overwritten after the resize.
    mesh.triangles.clear();
    SizeBandVertices(m, mesh);
    const Point3d::Array& S0 = strands[0];
    const Point3d::Array& S4 = strands[4];
    const Point3d::Array& N0 = normals[0];
    const Point3d::Array& N4 = normals[4];
    for (std::size_t j = 0; j < m; ++j) {
        const Color& c = style.colors[j];
        const uint32_t id = style.ids[j];
        SetBandVertex(mesh, j, S0[j], N0[j], c, id);
        SetBandVertex(mesh, m + j, S4[j], N4[j], c, id);
        // The bottom lies 0.1 below the top with reversed normals. Separate vertices let each side
        // be lit for its own direction.
        SetBandVertex(mesh, 2 * m + j, S0[j] - 0.1 * N0[j], -N0[j], c, id);
        SetBandVertex(mesh, 3 * m + j, S4[j] - 0.1 * N4[j], -N4[j], c, id);
    }
    // Four triangles per step. The test for 0 prevents m - 1 from wrapping to a huge unsigned
    // value.
    mesh.triangles.reserve(m > 0 ? 4 * (m - 1) : 0);
    AddBandFaces(static_cast<int>(m), mesh);
}

// Unlike the flat band, the strands run through the middle: top and bottom are moved 0.2 each way,
// which makes the band 0.4 thick, and the long edges are closed by side walls.
void BuildThickRibbonMesh(const RibbonStrands& strands, const RibbonStrands& normals, const RibbonPointStyle& style,
                          RibbonMeshArrays& mesh)
{
    const std::size_t m = RibbonPointCount(strands, normals, style);
    mesh.triangles.clear();
    SizeBandVertices(m, mesh);
    const Point3d::Array& S0 = strands[0];
    const Point3d::Array& S4 = strands[4];
    const Point3d::Array& N0 = normals[0];
    const Point3d::Array& N4 = normals[4];
    for (std::size_t j = 0; j < m; ++j) {
        const Color& c = style.colors[j];
        const uint32_t id = style.ids[j];
        // Unit vectors across the band, each pointing outwards at its own edge. Mixed with the
        // surface normal they give slanted normals, so the shading makes the edges look rounded.
        const Point3d O0 = Normalize(S0[j] - S4[j]);
        const Point3d O4 = Normalize(S4[j] - S0[j]);
        SetBandVertex(mesh, j, S0[j] + 0.2 * N0[j], Normalize(O0 + N0[j]), c, id);
        SetBandVertex(mesh, m + j, S4[j] + 0.2 * N4[j], Normalize(O4 + N4[j]), c, id);
        SetBandVertex(mesh, 2 * m + j, S0[j] - 0.2 * N0[j], Normalize(O0 - N0[j]), c, id);
        SetBandVertex(mesh, 3 * m + j, S4[j] - 0.2 * N4[j], Normalize(O4 - N4[j]), c, id);
    }
    const int mi = static_cast<int>(m);
    mesh.triangles.reserve(m > 0 ? 8 * (m - 1) : 0);
    // Each step adds four face triangles and then four for the walls. The walls reuse the face
    // vertices, which works because the slanted normals suit both. For m = 3 and i = 0 the wall
    // along strand 0 is (0, 7, 6) and (0, 1, 7), the one along strand 4 (3, 9, 10) and (3, 10, 4).
    for (int i = 0; i + 1 < mi; ++i) {
        mesh.triangles.emplace_back(i, mi + i, mi + i + 1);
        mesh.triangles.emplace_back(i, mi + i + 1, i + 1);
        mesh.triangles.emplace_back(2 * mi + i, 3 * mi + i + 1, 3 * mi + i);
        mesh.triangles.emplace_back(2 * mi + i, 2 * mi + i + 1, 3 * mi + i + 1);
        mesh.triangles.emplace_back(i, 2 * mi + i + 1, 2 * mi + i);
        mesh.triangles.emplace_back(i, i + 1, 2 * mi + i + 1);
        mesh.triangles.emplace_back(mi + i, 3 * mi + i, 3 * mi + i + 1);
        mesh.triangles.emplace_back(mi + i, 3 * mi + i + 1, mi + i + 1);
    }
}

void AddRibbonMesh(const RibbonMeshArrays& mesh, DisplayList3D& list)
{
    // No points, no primitive. A single point still gives four vertices and is added, though it
    // has no triangles.
    if (mesh.vertices.empty())
        return;
    list.Add(TriangleMeshPrimitive(mesh.vertices, mesh.triangles, mesh.ids));
}

} // namespace Halcyne::Protein
