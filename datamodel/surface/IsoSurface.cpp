// Marching cubes with shared edge vertices, and contour lines on the cells' y faces.
#include "datamodel/surface/IsoSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace Halcyne {

namespace {

// Corner n of a cell: its offset from the cell's lowest point.
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Edge e (1..12, index e - 1): its lower and upper corner.
constexpr int kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                     {7, 6}, {4, 7}, {0, 4}, {1, 5}, {3, 7}, {2, 6}};
// Faces: four corners in cyclic order and the edges joining corner i to corner i + 1.
constexpr int kFaceCorners[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
// The last entry closes the ring, so a change in kFaceCorners needs the matching change here: face
// {0, 1, 5, 4} ends with edge 9, which joins corners 4 and 0.
constexpr int kFaceEdges[6][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 10, 5, 9}, {3, 12, 7, 11}, {4, 11, 8, 9}, {2, 12, 6, 10}};
// The largest box side that 16-bit edge records can index.
constexpr int kMaxBoxPoints = 65535;
// Records are added beyond the first estimate in growing steps.
constexpr std::size_t kRecordStep = 100;

struct Vec {
    double x, y, z;
};

Vec EdgeMidpoint(int e)
{
    const int* p = kCorner[kEdgeCorners[e - 1][0]];
    const int* q = kCorner[kEdgeCorners[e - 1][1]];
    return {(p[0] + q[0]) * 0.5, (p[1] + q[1]) * 0.5, (p[2] + q[2]) * 0.5};
}

// Derives the triangles of one case from its eight corner bits (bit n set: corner n inside): faces
// give links between crossed edges, links close into loops, loops are oriented and cut into fans.
// For case 1, where corner 0 alone is inside, edges 1, 4 and 9 link into one loop, which ends up
// as the triangle 9, 4, 1.
IsoSurface::CaseRow BuildRow(int caseIndex)
{
    auto inside = [caseIndex](int corner) { return ((caseIndex >> corner) & 1) != 0; };
    // Each crossed edge meets two face segments; collect both neighbours.
    std::array<std::vector<int>, 13> links;
    for (int f = 0; f < 6; ++f) {
        const int* c = kFaceCorners[f];
        const int* g = kFaceEdges[f];
        std::vector<int> crossed;
        for (int i = 0; i < 4; ++i)
            if (inside(c[i]) != inside(c[(i + 1) % 4]))
                crossed.push_back(i);
        if (crossed.size() == 2) {
            links[g[crossed[0]]].push_back(g[crossed[1]]);
            links[g[crossed[1]]].push_back(g[crossed[0]]);
        } else if (crossed.size() == 4) {
            // Diagonal inside corners: each is cut off by itself.
            for (int i = 0; i < 4; ++i) {
                if (!inside(c[i]))
                    continue;
                // Edges i - 1 and i of the face meet at the inside corner i; linking them
                // separates it from the other inside corner. The neighbour cell sees the same four
                // corner states on this face and makes the same choice, so the surface has no gap
                // there.
                const int a = g[(i + 3) % 4];
                const int b = g[i];
                links[a].push_back(b);
                links[b].push_back(a);
            }
        }
    }
    IsoSurface::CaseRow row;
    std::array<bool, 13> used{};
    for (int start = 1; start <= 12; ++start) {
        if (used[start] || links[start].empty())
            continue;
        std::vector<int> loop{start};
        used[start] = true;
        int previous = 0;
        int current = start;
        for (;;) {
            // Goes on to the link it did not come from. A crossed edge lies on two faces and has
            // one link from each, and two edges share at most one face, so the two links differ
            // and the walk comes back to start after three or more edges. The initial previous of
            // 0 matches no edge number.
            const int next = links[current][0] != previous ? links[current][0] : links[current][1];
            if (next == start)
                break;
            loop.push_back(next);
            used[next] = true;
            previous = current;
            current = next;
        }
        // Orientation, decided on the loop's first segment and the face it lies on: with the
        // face's outward normal n and the segment's direction d, n x d points to the face's
        // inside part. Both cells at a face then run its segment in opposite directions.
        {
            const int a = loop[0];
            const int b = loop[1];
            int face = -1;
            for (int f = 0; f < 6 && face < 0; ++f) {
                const int* g = kFaceEdges[f];
                const bool hasA = std::find(g, g + 4, a) != g + 4;
                const bool hasB = std::find(g, g + 4, b) != g + 4;
                if (hasA && hasB)
                    face = f;
            }
            // Adding a quarter of each corner less 0.125 gives the face centre minus the cell
            // centre, which is an outward normal: (0, 0, -0.5) for the face at z = 0.
            Vec n{0, 0, 0};
            for (int i = 0; i < 4; ++i) {
                const int* c = kCorner[kFaceCorners[face][i]];
                n.x += c[0] * 0.25 - 0.125;
                n.y += c[1] * 0.25 - 0.125;
                n.z += c[2] * 0.25 - 0.125;
            }
            const Vec pa = EdgeMidpoint(a);
            const Vec pb = EdgeMidpoint(b);
            const Vec d{pb.x - pa.x, pb.y - pa.y, pb.z - pa.z};
            auto insideEnd = [&](int e) {
                const int lo = kEdgeCorners[e - 1][0];
                return kCorner[inside(lo) ? lo : kEdgeCorners[e - 1][1]];
            };
            const int* ia = insideEnd(a);
            const int* ib = insideEnd(b);
            // Points from the middle of the segment to the middle of the two inside ends, that is,
            // into the inside part of the face.
            const Vec w{(ia[0] + ib[0]) * 0.5 - (pa.x + pb.x) * 0.5, (ia[1] + ib[1]) * 0.5 - (pa.y + pb.y) * 0.5,
                        (ia[2] + ib[2]) * 0.5 - (pa.z + pb.z) * 0.5};
            const Vec side{n.y * d.z - n.z * d.y, n.z * d.x - n.x * d.z, n.x * d.y - n.y * d.x};
            // A negative dot product means the segment runs against the rule above. Reversing all
            // but the first element turns the loop round while it still starts at the same edge.
            if (side.x * w.x + side.y * w.y + side.z * w.z < 0)
                std::reverse(loop.begin() + 1, loop.end());
        }
        // Fan from the lowest vertical edge (9 to 12), else from the lowest edge, but never
        // with a diagonal inside a cube face: the neighbour cell may lay its own diagonal there.
        auto shareFace = [](int a, int b) {
            for (const auto& g : kFaceEdges)
                if (std::find(g, g + 4, a) != g + 4 && std::find(g, g + 4, b) != g + 4)
                    return true;
            return false;
        };
        const std::size_t k = loop.size();
        // Tests the diagonals a fan from this position would draw, to the loop members two or more
        // steps away on both sides; a triangle has none and passes.
        auto fanOk = [&](std::size_t at) {
            for (std::size_t i = 2; i + 1 < k; ++i)
                if (shareFace(loop[at], loop[(at + i) % k]))
                    return false;
            return true;
        };
        std::size_t apex = 0;
        int best = 1000;
        for (std::size_t i = 0; i < k; ++i) {
            // Lower is better: edges 9 to 12 rank 0 to 3, edges 1 to 8 rank 21 to 28, and a fan
            // with a diagonal in a face adds 100, so it is taken just when the loop has no other.
            // The starting 1000 exceeds all ranks.
            const int rank = (loop[i] >= 9 ? loop[i] - 9 : loop[i] + 20) + (fanOk(i) ? 0 : 100);
            if (rank < best) {
                best = rank;
                apex = i;
            }
        }
        std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(apex), loop.end());
        // A loop of n edges gives n - 2 triangles around the apex now at the front; five edges
        // give three. count runs on across all loops of the case.
        for (std::size_t i = 1; i + 1 < loop.size(); ++i) {
            row.edges[static_cast<std::size_t>(row.count * 3 + 0)] = static_cast<int8_t>(loop[0]);
            row.edges[static_cast<std::size_t>(row.count * 3 + 1)] = static_cast<int8_t>(loop[i]);
            row.edges[static_cast<std::size_t>(row.count * 3 + 2)] = static_cast<int8_t>(loop[i + 1]);
            ++row.count;
        }
    }
    return row;
}

// Vertex numbers handed on to later cells, -1 where none was stored. What the four places mean
// depends on the array the Slots sit in; the keep calls and source in BuildTriangleMesh must agree
// on it.
struct Slots {
    int n[4] = {-1, -1, -1, -1};
};

} // namespace

const std::array<IsoSurface::CaseRow, 256>& IsoSurface::CaseTable()
{
    static const std::array<CaseRow, 256> kTable = [] {
        std::array<CaseRow, 256> rows;
        for (int c = 0; c < 256; ++c)
            rows[static_cast<std::size_t>(c)] = BuildRow(c);
        return rows;
    }();
    return kTable;
}

IsoSurface::IsoSurface(float isovalue, const NComponentVolume<float>& grid, bool flip)
    : m_grid(grid), m_isovalue(isovalue), m_flip(flip)
{
    Setup(Point3d(), Point3d(), true);
}

IsoSurface::IsoSurface(float isovalue, const NComponentVolume<float>& grid, const Point3d& start, const Point3d& end,
                       bool flip)
    : m_grid(grid), m_isovalue(isovalue), m_flip(flip)
{
    Setup(start, end, false);
}

// Fixes the box of grid points to contour and counts the inside values in it. Early returns leave
// m_bx, m_by and m_bz at their initial values.
void IsoSurface::Setup(const Point3d& start, const Point3d& end, bool wholeGrid)
{
    m_NX = m_grid.GetNumPointsX();
    m_NY = m_grid.GetNumPointsY();
    m_NZ = m_grid.GetNumPointsZ();
    // A component array shorter than the point count would let the reads below run past its end,
    // so such a grid is refused before m_values is set.
    if (m_grid.GetNumComponents() < 1 || m_grid.GetNumPoints() == 0 ||
        static_cast<int64_t>(m_grid.GetComponent(0).size()) < m_grid.GetNumPoints())
        return; // nothing to contour
    m_values = m_grid.GetComponent(0).data();
    if (wholeGrid) {
        m_i1 = m_NX - 1;
        m_j1 = m_NY - 1;
        m_k1 = m_NZ - 1;
    } else {
        m_grid.GetGridIndex(start, m_i0, m_j0, m_k0);
        m_grid.GetGridIndex(end, m_i1, m_j1, m_k1);
        m_i0 = std::clamp(m_i0, 0, m_NX - 1);
        m_j0 = std::clamp(m_j0, 0, m_NY - 1);
        m_k0 = std::clamp(m_k0, 0, m_NZ - 1);
        m_i1 = std::clamp(m_i1, 0, m_NX - 1);
        m_j1 = std::clamp(m_j1, 0, m_NY - 1);
        m_k1 = std::clamp(m_k1, 0, m_NZ - 1);
    }
    if (m_i1 < m_i0 || m_j1 < m_j0 || m_k1 < m_k0)
        return; // an inverted box builds nothing
    const int bx = m_i1 - m_i0 + 1;
    const int by = m_j1 - m_j0 + 1;
    const int bz = m_k1 - m_k0 + 1;
    if (bx > kMaxBoxPoints || by > kMaxBoxPoints || bz > kMaxBoxPoints)
        return;
    m_bx = bx;
    m_by = by;
    m_bz = bz;
    for (int a = 0; a < m_bx; ++a)
        for (int b = 0; b < m_by; ++b) {
            // Values lie with z running fastest and x slowest: point (i, j, k) is at (i * m_NY +
            // j) * m_NZ + k, so a step of c walks along one z column.
            const float* column = m_values + ((m_i0 + a) * m_NY + (m_j0 + b)) * m_NZ + m_k0;
            for (int c = 0; c < m_bz; ++c)
                m_insideCount += IsInside(column[c]) ? 1 : 0;
        }
}

// Gradient at a box point by differences between its two neighbours, or between the point and its
// one neighbour at the border of the box. Values outside the box are not used even where the grid
// has them. At coordinates 0, 1, 3 with values 2, 4, 11 the middle point gets (11 - 2) / 3 = 3 and
// the first (4 - 2) / 1 = 2.
Point3d IsoSurface::Gradient(int a, int b, int c) const
{
    const std::vector<float>& X = m_grid.GetX();
    const std::vector<float>& Y = m_grid.GetY();
    const std::vector<float>& Z = m_grid.GetZ();
    auto axis = [](int at, int count, int base, const std::vector<float>& coords, auto value) {
        if (count < 2)
            return 0.0;
        const int lo = at > 0 ? at - 1 : 0;
        const int hi = at < count - 1 ? at + 1 : count - 1;
        const double span = coords[static_cast<std::size_t>(base + hi)] - coords[static_cast<std::size_t>(base + lo)];
        return (static_cast<double>(value(hi)) - value(lo)) / span;
    };
    const double gx = axis(a, m_bx, m_i0, X, [&](int v) { return Value(v, b, c); });
    const double gy = axis(b, m_by, m_j0, Y, [&](int v) { return Value(a, v, c); });
    const double gz = axis(c, m_bz, m_k0, Z, [&](int v) { return Value(a, b, v); });
    return Point3d(gx, gy, gz);
}

// Works in passes: case number per cell, exact triangle count, triangles over numbered edge
// crossings, then position and normal per crossing. The caller's arrays are replaced at the very
// end, so the early returns and a failed allocation leave them as they were.
void IsoSurface::BuildTriangleMesh(std::vector<VertexNormal>& vertices, std::vector<TriangleIndex>& triangles) const
{
    if (IsEmpty())
        return;
    try {
        const auto& table = CaseTable();
        const std::size_t cx = static_cast<std::size_t>(m_bx - 1);
        const std::size_t cy = static_cast<std::size_t>(m_by - 1);
        const std::size_t cz = static_cast<std::size_t>(m_bz - 1);
        // Classify: one case byte per box cell.
        std::vector<uint8_t> flags(static_cast<std::size_t>(m_bx) * m_by * m_bz);
        for (int a = 0; a < m_bx; ++a)
            for (int b = 0; b < m_by; ++b)
                for (int c = 0; c < m_bz; ++c)
                    flags[(static_cast<std::size_t>(a) * m_by + b) * m_bz + c] = IsInside(Value(a, b, c)) ? 1 : 0;
        // A box one point thick along some axis has no cells, so total stays 0.
        std::vector<uint8_t> cases(cx * cy * cz);
        int64_t total = 0;
        for (std::size_t a = 0; a < cx; ++a)
            for (std::size_t b = 0; b < cy; ++b)
                for (std::size_t c = 0; c < cz; ++c) {
                    unsigned index = 0;
                    for (int n = 0; n < 8; ++n) {
                        const std::size_t p = ((a + kCorner[n][0]) * m_by + b + kCorner[n][1]) * m_bz + c + kCorner[n][2];
                        index |= static_cast<unsigned>(flags[p]) << n;
                    }
                    cases[(a * cy + b) * cz + c] = static_cast<uint8_t>(index);
                    total += table[index].count;
                }
        flags.clear();
        flags.shrink_to_fit();
        if (total == 0)
            return;
        if (total > std::numeric_limits<int32_t>::max())
            return;
        std::vector<TriangleIndex> outTriangles(static_cast<std::size_t>(total));
        std::vector<EdgeRecord> records;
        records.reserve(static_cast<std::size_t>(total) + kRecordStep);

        // Vertex numbers shared with the neighbours along a, b and c.
        Slots previous;
        // previous is the cell at a - 1, rowCache[a] the one at b - 1 and the layerCache entry the
        // one at c - 1, which holds just while c is the outer and a the inner loop. Slots are not
        // cleared between rows or layers: source guards them by a, b and c above 0, and a shared
        // edge that is crossed here was crossed in the neighbour too, so its slot is fresh.
        std::vector<Slots> rowCache(static_cast<std::size_t>(m_bx));
        std::vector<Slots> layerCache(static_cast<std::size_t>(m_bx) * m_by);
        std::size_t nextTriangle = 0;
        for (int c = 0; c < m_bz - 1; ++c)
            for (int b = 0; b < m_by - 1; ++b)
                for (int a = 0; a < m_bx - 1; ++a) {
                    const unsigned index = cases[(static_cast<std::size_t>(a) * cy + b) * cz + c];
                    if (index == 0 || index == 255)
                        continue;
                    Slots& row = rowCache[static_cast<std::size_t>(a)];
                    Slots& layer = layerCache[static_cast<std::size_t>(a) * m_by + b];
                    int number[13];
                    std::fill(std::begin(number), std::end(number), -1);
                    // Finds the vertex number of an edge shared with a cell already done: edge 1
                    // here is edge 5 of the cell at c - 1 or edge 3 of the one at b - 1. Edges 6,
                    // 7 and 12 are shared with later cells alone and fall to the default.
                    auto source = [&](int e) -> int {
                        switch (e) {
                        case 1: return c > 0 ? layer.n[0] : (b > 0 ? row.n[0] : -1);
                        case 2: return c > 0 ? layer.n[1] : -1;
                        case 3: return c > 0 ? layer.n[2] : -1;
                        case 4: return c > 0 ? layer.n[3] : (a > 0 ? previous.n[0] : -1);
                        case 5: return b > 0 ? row.n[1] : -1;
                        case 8: return a > 0 ? previous.n[1] : -1;
                        case 9: return b > 0 ? row.n[2] : (a > 0 ? previous.n[2] : -1);
                        case 10: return b > 0 ? row.n[3] : -1;
                        case 11: return a > 0 ? previous.n[3] : -1;
                        default: return -1;
                        }
                    };
                    const CaseRow& caseRow = table[index];
                    for (int t = 0; t < caseRow.count; ++t) {
                        int corners[3];
                        for (int v = 0; v < 3; ++v) {
                            const int e = caseRow.edges[static_cast<std::size_t>(t * 3 + v)];
                            // The order matters: a number already used in this cell, then a
                            // neighbour's, then a new record. Making the record first would give
                            // several vertices at one place instead of a shared one.
                            if (number[e] < 0)
                                number[e] = source(e);
                            if (number[e] < 0) {
                                if (records.size() == records.capacity())
                                    records.reserve(records.capacity() + std::max(kRecordStep, records.capacity() / 2));
                                const int* p = kCorner[kEdgeCorners[e - 1][0]];
                                const int* q = kCorner[kEdgeCorners[e - 1][1]];
                                EdgeRecord r;
                                for (int k = 0; k < 3; ++k) {
                                    const int base = k == 0 ? a : (k == 1 ? b : c);
                                    r.p[k] = static_cast<uint16_t>(base + p[k]);
                                    r.q[k] = static_cast<uint16_t>(base + q[k]);
                                }
                                number[e] = static_cast<int>(records.size());
                                records.push_back(r);
                            }
                            corners[v] = number[e];
                        }
                        outTriangles[nextTriangle++].Set(corners[0], corners[1], corners[2]);
                    }
                    auto keep = [&](int e, int& slot) {
                        if (number[e] >= 0)
                            slot = number[e];
                    };
                    // Runs after all reads of the slots for this cell, since the same entries held
                    // the neighbours' numbers. Edges 6, 7 and 12 are stored twice because later
                    // neighbours in two different directions ask for them.
                    keep(2, previous.n[0]);
                    keep(3, row.n[0]);
                    keep(5, layer.n[0]);
                    keep(6, previous.n[1]);
                    keep(6, layer.n[1]);
                    keep(7, layer.n[2]);
                    keep(7, row.n[1]);
                    keep(8, layer.n[3]);
                    keep(10, previous.n[2]);
                    keep(11, row.n[2]);
                    keep(12, previous.n[3]);
                    keep(12, row.n[3]);
                }
        cases.clear();
        cases.shrink_to_fit();

        const std::vector<float>& X = m_grid.GetX();
        const std::vector<float>& Y = m_grid.GetY();
        const std::vector<float>& Z = m_grid.GetZ();
        std::vector<VertexNormal> outVertices(records.size());
        for (std::size_t n = 0; n < records.size(); ++n) {
            const EdgeRecord& r = records[n];
            const float vp = Value(r.p[0], r.p[1], r.p[2]);
            const float vq = Value(r.q[0], r.q[1], r.q[2]);
            // Fraction of the way from p to q at which the isovalue lies: values 1 and 3 with
            // isovalue 1.5 give 0.25.
            double t = (static_cast<double>(m_isovalue) - vp) / (static_cast<double>(vq) - vp);
            if (!std::isfinite(t))
                t = 0.5; // a non-finite end: the middle of the edge
            t = std::clamp(t, 0.0, 1.0);
            const std::size_t pi = static_cast<std::size_t>(m_i0 + r.p[0]), qi = static_cast<std::size_t>(m_i0 + r.q[0]);
            const std::size_t pj = static_cast<std::size_t>(m_j0 + r.p[1]), qj = static_cast<std::size_t>(m_j0 + r.q[1]);
            const std::size_t pk = static_cast<std::size_t>(m_k0 + r.p[2]), qk = static_cast<std::size_t>(m_k0 + r.q[2]);
            const Point3d point(X[pi] + (X[qi] - X[pi]) * t, Y[pj] + (Y[qj] - Y[pj]) * t, Z[pk] + (Z[qk] - Z[pk]) * t);
            const Point3d gp = Gradient(r.p[0], r.p[1], r.p[2]);
            const Point3d gq = Gradient(r.q[0], r.q[1], r.q[2]);
            // The normal is the gradient interpolated by the same fraction, so it points towards
            // rising values unless flipped.
            Point3d normal = gp + (gq - gp) * t;
            if (!std::isfinite(normal.GetX()) || !std::isfinite(normal.GetY()) || !std::isfinite(normal.GetZ()))
                normal = Point3d();
            if (m_flip)
                normal = -normal;
            normal.Normalize();
            outVertices[n].SetPoint(point);
            outVertices[n].SetNormal(normal);
        }
        // Swapping the outer corners reverses the winding, to go with the negated normals.
        if (m_flip)
            for (TriangleIndex& tri : outTriangles)
                std::swap(tri[0], tri[2]);
        vertices = std::move(outVertices);
        triangles = std::move(outTriangles);
    } catch (const std::bad_alloc&) {
        // Out of memory: the arrays keep what they had.
    }
}

// Appends segments where the isovalue crosses the face at the lower y of a cell, for all cells of
// the box; lines already in the array stay. Unlike the mesh walk it uses whole-grid indexes, so
// the box offsets are in the loop bounds.
void IsoSurface::BuildContourLines(std::vector<LinePrimitive>& lines) const
{
    if (m_values == nullptr || m_bx < 1)
        return;
    const std::vector<float>& X = m_grid.GetX();
    const std::vector<float>& Y = m_grid.GetY();
    const std::vector<float>& Z = m_grid.GetZ();
    const Color blue(0, 0, 255, 0);
    auto at = [&](int i, int j, int k) {
        return m_values[static_cast<std::size_t>((i * m_NY + j) * m_NZ + k)];
    };
    // Same interpolation as for mesh vertices, with u the value at p and w the value at q: u 1, w
    // 3 and isovalue 1.5 between 10 and 20 give 12.5.
    auto crossing = [&](float u, float w, double p, double q) {
        double t = (static_cast<double>(m_isovalue) - u) / (static_cast<double>(w) - u);
        if (!std::isfinite(t))
            t = 0.5;
        return p + std::clamp(t, 0.0, 1.0) * (q - p);
    };
    auto crossed = [&](float u, float w) { return IsInside(u) != IsInside(w); };
    for (int i = m_i0; i < m_i1; ++i)
        for (int j = m_j0; j < m_j1; ++j)
            for (int k = m_k0; k < m_k1; ++k) {
                const float A = at(i, j, k), B = at(i + 1, j, k), C = at(i + 1, j, k + 1), D = at(i, j, k + 1);
                const double y = Y[static_cast<std::size_t>(j)];
                const double x0 = X[static_cast<std::size_t>(i)], x1 = X[static_cast<std::size_t>(i + 1)];
                const double z0 = Z[static_cast<std::size_t>(k)], z1 = Z[static_cast<std::size_t>(k + 1)];
                Point3d points[4];
                int m = 0;
                // The four sides are tested in order round the face, A-B, B-C, C-D, D-A, each
                // adding at most one point, so four places suffice.
                if (crossed(A, B))
                    points[m++] = Point3d(crossing(A, B, x0, x1), y, z0);
                if (crossed(B, C))
                    points[m++] = Point3d(x1, y, crossing(B, C, z0, z1));
                if (crossed(D, C))
                    points[m++] = Point3d(crossing(D, C, x0, x1), y, z1);
                if (crossed(A, D))
                    points[m++] = Point3d(x0, y, crossing(A, D, z0, z1));
                for (int s = 0; s + 1 < m; ++s)
                    lines.emplace_back(points[s], points[s + 1], blue, 1, 0u);
            }
}

} // namespace Halcyne
