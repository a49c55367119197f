// Tube, ring and arrow geometry of the chain drawing styles.
#include "datamodel/structure/biopolymer/ChainGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/Matrix3x3.h"
#include "core/NeighborList.h"
#include "core/SolidPrimitives.h"
#include "core/Spline.h"

namespace Halcyne {

namespace {


// Turns lists of points into cylinders, lines and triangle meshes on a display list. The ring and
// tube builders compute their vertices and add the result themselves, while the two arrow
// functions share BuildArrowGeometry, which fills arrays that they then colour and add as one
// mesh. Point counts are first clipped to the points present, and a list too short for its shape
// yields no geometry. In the arrows, smoothing overwrites the caller's points, so order matters:
// width directions are taken before it and point colours are matched after it.
Point3d GeometryUnit(const Point3d& v) { return Normalize(v); }

// A negative n passes through unchanged; the callers' minimum tests (n < 2 or n < 3) catch it
// along with short arrays.
int GeometryPointsUsed(const Point3d::Array& points, int n) { return std::min(n, static_cast<int>(points.size())); }

// A colour array shorter than the point list is allowed: with 3 colours for 5 points, points 3 and
// 4 come out white.
Color GeometryColorAt(const ColorArray& colors, int i)
{
    return i >= 0 && i < static_cast<int>(colors.size()) ? colors[i] : Color::White();
}

unsigned GeometryIdAt(const OIDArray& ids, int i)
{
    return i >= 0 && i < static_cast<int>(ids.size()) ? ids[i] : 0u;
}

// The flat-shaded normal of a triangle, turned to the side of the given normal.
Point3d GeometryFacingNormal(const Point3d& a, const Point3d& b, const Point3d& c, const Point3d& towards)
{
    Point3d n = Normal(a, b, c);
    if (n.Dot(towards) < 0)
        n = -n;
    return n;
}

}  // namespace

void DisplayConnector(const Point3d& first, const Color& firstColor, const Point3d& second,
                      const Color& secondColor, double radius, unsigned id, DisplayList3D& list)
{
    // The radius matters in Normal mode alone, since the line has a fixed width. A mode that is
    // neither Normal nor Fast adds nothing.
    if (list.GetRenderMode() == DisplayList3D::Normal)
        list.Add(CylinderPrimitive(first, firstColor, second, secondColor, radius, id));
    else if (list.GetRenderMode() == DisplayList3D::Fast)
        list.Add(LinePrimitive(first, firstColor, second, secondColor, 2, id));
}

void DisplayRingSlab(const Point3d::Array& points, int n, double thickness, const Color& color, unsigned id,
                     DisplayList3D& list)
{
    // Fewer than three points enclose no area and give the corner normals below no plane, so
    // nothing is drawn for them.
    n = GeometryPointsUsed(points, n);
    if (n < 3)
        return;
    const double t = thickness;

    double cx = 0, cy = 0, cz = 0;
    for (int i = 0; i < n; ++i) {
        cx += points[i].GetX();
        cy += points[i].GetY();
        cz += points[i].GetZ();
    }
    const Point3d centre(cx / n, cy / n, cz / n);

    // The rim lies t/2 outside the atom centres.
    std::vector<Point3d> rim(n), normals(n);
    for (int i = 0; i < n; ++i)
        rim[i] = points[i] + GeometryUnit(points[i] - centre) * (t / 2);
    // Each corner's normal comes from the corner and its two neighbours, with the indices wrapping
    // round the ring, so a puckered ring gets slightly different normals from corner to corner.
    for (int i = 0; i < n; ++i)
        normals[i] = Normal(rim[i], rim[(i + n - 1) % n], rim[(i + 1) % n]);
    // Each normal is turned to agree with the one before it, which has already been turned, so
    // corner 0 decides which side is the top. Without this, a corner could be raised while its
    // neighbour is lowered, the faces would cross, and the sum for the centre could cancel out.
    for (int i = 1; i < n; ++i)
        if (normals[i - 1].Dot(normals[i]) < 0)
            normals[i] = -normals[i];
    Point3d centreNormal;
    for (const auto& normal : normals)
        centreNormal += normal;
    centreNormal.Normalize();

    if (list.GetRenderMode() == DisplayList3D::Normal) {
        // Index n is the centre vertex of the fan: a six-membered ring has 7 vertices, 0 to 5 on
        // the rim and 6 in the middle, and 6 triangles per face.
        std::vector<VertexNormal> vertices(n + 1);
        std::vector<TriangleIndex> triangles(n);
        // Top face, t above the rim along each vertex's own normal.
        for (int i = 0; i < n; ++i)
            vertices[i] = VertexNormal(rim[i] + normals[i] * t, normals[i], color);
        vertices[n] = VertexNormal(centre + centreNormal * t, centreNormal, color);
        for (int i = 0; i < n; ++i)
            triangles[i] = TriangleIndex((i + 1) % n, i, n);
        list.Add(TriangleMeshPrimitive(vertices, triangles, id));

        // Bottom face, t below, facing the other way.
        for (int i = 0; i < n; ++i)
            vertices[i] = VertexNormal(rim[i] - normals[i] * t, -normals[i], color);
        vertices[n] = VertexNormal(centre - centreNormal * t, -centreNormal, color);
        // The corner order is the reverse of the top face's, so the winding agrees with the
        // negated normals.
        for (int i = 0; i < n; ++i)
            triangles[i] = TriangleIndex(n, i, (i + 1) % n);
        list.Add(TriangleMeshPrimitive(vertices, triangles, id));

        // Side wall, two flat triangles per edge facing away from the centre.
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const Point3d bi = rim[i] - normals[i] * t, ti = rim[i] + normals[i] * t;
            const Point3d bj = rim[j] - normals[j] * t, tj = rim[j] + normals[j] * t;
            const Point3d outward = bi - centre;
            // Both triangles of a wall panel get the normalised sum of their normals. The panel's
            // four corners need not lie in one plane, and a shared normal keeps the diagonal from
            // ti to bj from showing as a crease.
            const Point3d face = GeometryUnit(GeometryFacingNormal(bi, ti, bj, outward) + GeometryFacingNormal(ti, bj, tj, outward));
            list.Add(TrianglePrimitive(bi, ti, bj, face, color, id));
            list.Add(TrianglePrimitive(tj, bj, ti, face, color, id));
        }
        return;
    }

    // Modes other than Normal get a wire outline: top edge, bottom edge and upright at each
    // corner, so 18 lines for a six-membered ring.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const Point3d ti = rim[i] + normals[i] * t, bi = rim[i] - normals[i] * t;
        list.Add(LinePrimitive(ti, color, rim[j] + normals[j] * t, color, 1, id));
        list.Add(LinePrimitive(bi, color, rim[j] - normals[j] * t, color, 1, id));
        list.Add(LinePrimitive(ti, color, bi, color, 1, id));
    }
}

void DisplaySplineTube(Point3d::Array& points, const ColorArray& colors, int n, const Point3d* start,
                       const Point3d* end, int pointsPerInterval, int sides, double radius, double tangentScale,
                       int smoothingPasses, unsigned id, const OIDArray& ids, DisplayList3D& list)
{
    n = GeometryPointsUsed(points, n);
    // Each cap is a fan of sides - 2 triangles; the sampler needs two points per interval.
    if (n < 2 || sides < 3 || pointsPerInterval < 2)
        return;

    Spline spline(Spline::Hermite);
    Point3d::Array samples;
    const int written = spline.GetHermiteSpline(points, n, samples, start, end, smoothingPasses,
                                                 pointsPerInterval, tangentScale);
    // The reported count is held to the array's real size, so the loops below stay inside samples.
    // At least two samples are needed because the end tangents read samples[1] and samples[m - 2].
    const int m = std::min(written, static_cast<int>(samples.size()));
    if (m < 2)
        return;

    // The angles are the same for every ring, so they are worked out once. With 4 sides the
    // normals point along e1, e2, -e1 and -e2.
    std::vector<double> cosines(sides), sines(sides);
    for (int k = 0; k < sides; ++k) {
        const double angle = k * 2.0 * std::numbers::pi / sides;
        cosines[k] = std::cos(angle);
        sines[k] = std::sin(angle);
    }

    // There are m rings for the wall and two more for the caps. With m = 10 and 6 sides that makes
    // 72 vertices: 0 to 59 wall, 60 to 65 start cap, 66 to 71 end cap.
    std::vector<VertexNormal> vertices(static_cast<std::size_t>(m + 2) * sides);
    Point3d tangent = GeometryUnit(samples[1] - samples[0]);
    // Any direction across the first tangent can start the frame; later rings are derived from it,
    // so this choice merely sets where vertex 0 of each ring lies.
    Point3d up = tangent.Normal();
    Point3d across = GeometryUnit(tangent.Cross(up));
    for (int i = 0; i < m; ++i) {
        // Inner samples take the direction between their two neighbours; the ends have one
        // neighbour and use the single segment there.
        Point3d ti;
        if (i == 0)
            ti = GeometryUnit(samples[1] - samples[0]);
        else if (i == m - 1)
            ti = GeometryUnit(samples[m - 1] - samples[m - 2]);
        else
            ti = GeometryUnit(samples[i + 1] - samples[i - 1]);
        // Carry the frame along the curve so that the tube does not twist.
        Matrix3x3 turn;
        turn.SetRotation(tangent, ti);
        Point3d e1 = GeometryUnit(across * turn);
        Point3d e2 = GeometryUnit(up * turn);
        // Both axes are rebuilt from the new tangent by cross products, which keeps them at right
        // angles to it and to each other. Otherwise rounding errors from the repeated turns would
        // add up along a long tube and skew the rings.
        e1 = GeometryUnit(ti.Cross(e2));
        e2 = GeometryUnit(e1.Cross(ti));
        for (int k = 0; k < sides; ++k) {
            const Point3d normal = e1 * cosines[k] + e2 * sines[k];
            vertices[static_cast<std::size_t>(i) * sides + k] =
                VertexNormal(samples[i] + normal * radius, normal, Color());
        }
        // The next ring turns from this frame, so these three must be updated together, after the
        // ring is written.
        tangent = ti;
        across = e1;
        up = e2;
    }

    std::vector<TriangleIndex> triangles;
    // Room for the wall and both caps: 2·sides·(m - 1) + 2·(sides - 2) = 2·sides·m - 4 triangles,
    // 116 of the 120 reserved for m = 10 and 6 sides.
    triangles.reserve(static_cast<std::size_t>(2) * sides * m);
    for (int i = 0; i + 1 < m; ++i) {
        const int a = i * sides;
        for (int k = 0; k < sides; ++k) {
            const int next = (k + 1) % sides;
            triangles.emplace_back(a + k, a + sides + k, a + next);
            triangles.emplace_back(a + sides + k, a + sides + next, a + next);
        }
    }

    // End caps: copies of the first and last rings, fanned from their first vertex.
    const int startCap = m * sides, endCap = (m + 1) * sides;
    const Point3d startNormal = GeometryUnit(samples[0] - samples[1]);
    const Point3d endNormal = GeometryUnit(samples[m - 1] - samples[m - 2]);
    const Color firstColor = GeometryColorAt(colors, 0), lastColor = GeometryColorAt(colors, n - 1);
    // The caps need their own vertices because a vertex holds one normal: the wall's point
    // outwards from the axis, the caps' along it. Shared vertices would shade the rim as if it
    // were rounded.
    for (int k = 0; k < sides; ++k) {
        vertices[startCap + k] = VertexNormal(vertices[k].GetPoint(), startNormal, firstColor);
        vertices[endCap + k] =
            VertexNormal(vertices[static_cast<std::size_t>(m - 1) * sides + k].GetPoint(), endNormal, lastColor);
    }
    // The two fans run in opposite directions so that each cap faces away from the tube.
    for (int j = 0; j + 2 < sides; ++j) {
        triangles.emplace_back(startCap, startCap + j + 1, startCap + j + 2);
        triangles.emplace_back(endCap, endCap + j + 2, endCap + j + 1);
    }

    // Each point colours the rings around it; the caps take the end points' identifiers too.
    const bool perVertexIds = !ids.empty();
    OIDArray vertexIds;
    if (perVertexIds) {
        vertexIds.assign(vertices.size(), 0u);
        for (int k = 0; k < sides; ++k) {
            vertexIds[startCap + k] = GeometryIdAt(ids, 0);
            vertexIds[endCap + k] = GeometryIdAt(ids, n - 1);
        }
    }
    // Each point owns a band of rings centred on it, half a band at the ends. With m = 30 and n =
    // 4, ringsPerPoint is 10 and half is 5: point 0 takes rings 0 to 4, point 1 takes 5 to 14,
    // point 2 takes 15 to 24 and point 3 takes 25 to 29. The clamps cut off the parts before the
    // first ring and after the last.
    const int ringsPerPoint = m / (n - 1), half = ringsPerPoint / 2;
    const int ringVertices = m * sides;
    for (int i = 0; i < n; ++i) {
        const int from = std::clamp((i * ringsPerPoint - half) * sides, 0, ringVertices);
        const int to = std::clamp(((i + 1) * ringsPerPoint - half) * sides, 0, ringVertices);
        const Color color = GeometryColorAt(colors, i);
        for (int v = from; v < to; ++v) {
            vertices[v].SetColor(color);
            if (perVertexIds)
                vertexIds[v] = GeometryIdAt(ids, i);
        }
    }

    if (perVertexIds)
        list.Add(TriangleMeshPrimitive(vertices, triangles, vertexIds));
    else
        list.Add(TriangleMeshPrimitive(vertices, triangles, id));
}

void BuildArrowGeometry(Point3d::Array& points, const ArrowShape& shape, DisplayList3D& list, ArrowVertexArray& vertices,
                        ArrowTriangleArray& triangles)
{
    int n = shape.count;
    const double d1 = shape.tangentScale, d2 = shape.headHalfWidth, d3 = shape.shaftHalfWidth, d4 = shape.halfThickness;
    const int a = shape.intervalSamples, b = shape.smoothingPasses;
    const Color& color = shape.color;
    const unsigned id = shape.id;
    // Cleared before any early return, so a caller that reuses its arrays does not draw an earlier
    // arrow again.
    vertices.clear();
    triangles.clear();
    n = GeometryPointsUsed(points, n);
    if (n < 2)
        return;
    auto& P = points;

    // Width directions B and thickness directions H, from the points before smoothing.
    std::vector<Point3d> B(n), H(n);
    if (n == 2) {
        // No interior point to bend at: any direction across the one segment will do.
        const Point3d along = P[1] - P[0];
        B[0] = B[1] = GeometryUnit(along.Normal());
        H[0] = H[1] = GeometryUnit(along.Cross(B[0]));
    } else {
        // The cross product of two successive segments is perpendicular to the plane of the bend
        // at point i. The end points have no bend and borrow their neighbour's direction.
        for (int i = 1; i + 1 < n; ++i)
            B[i] = GeometryUnit((P[i] - P[i - 1]).Cross(P[i + 1] - P[i]));
        B[0] = B[1];
        B[n - 1] = B[n - 2];
        // In a zigzag chain the bend alternates, and so does the sign of the cross product.
        // Turning each direction to agree with its already turned predecessor keeps the ribbon
        // from flipping over at every point.
        for (int i = 1; i < n; ++i)
            if (B[i - 1].Dot(B[i]) < 0)
                B[i] = -B[i];
        for (int pass = 0; pass < 3; ++pass) {
            // The pass reads from a snapshot, so each average uses neighbours from the previous
            // pass and does not depend on the loop's direction.
            const std::vector<Point3d> before = B;
            for (int i = 1; i + 1 < n; ++i)
                B[i] = GeometryUnit(before[i - 1] + before[i] + before[i + 1]);
            B[0] = B[1];
            B[n - 1] = B[n - 2];
        }
        for (int i = 1; i + 1 < n; ++i)
            H[i] = GeometryUnit((P[i + 1] - P[i - 1]).Cross(B[i]));
        H[0] = H[1];
        H[n - 1] = H[n - 2];
    }

    // Each pass moves an inner point halfway to the midpoint of its neighbours and leaves the ends
    // fixed: 0, 1, 0 becomes 0, 0.5, 0. It has to follow the width directions, since it flattens
    // the very bends they are computed from.
    for (int pass = 0; pass < b; ++pass) {
        const std::vector<Point3d> before(P.begin(), P.begin() + n);
        for (int i = 1; i + 1 < n; ++i)
            P[i] = before[i - 1] * 0.25 + before[i] * 0.5 + before[i + 1] * 0.25;
    }

    // The outline uses the points directly, with no spline: rungs, centre line, both edges and the
    // head, 4n lines in all. The arrays stay empty, which tells the callers' loops there is
    // nothing to colour.
    if (list.GetRenderMode() == DisplayList3D::Fast) {
        auto line = [&](const Point3d& from, const Point3d& to) { list.Add(LinePrimitive(from, to, color, 2, id)); };
        for (int i = 0; i + 1 < n; ++i) {
            line(P[i] + B[i] * d3, P[i] - B[i] * d3);
            line(P[i], P[i + 1]);
        }
        for (int i = 1; i < n; ++i) {
            line(P[i] + B[i] * d3, P[i - 1] + B[i - 1] * d3);
            line(P[i] - B[i] * d3, P[i - 1] - B[i - 1] * d3);
        }
        const Point3d& base = P[n - 2];
        const Point3d& width = B[n - 2];
        line(P[n - 1], base + width * d2);
        line(P[n - 1], base - width * d2);
        line(base + width * d3, base + width * d2);
        line(base - width * d3, base - width * d2);
        return;
    }

    // The last two intervals divide by a - 2.
    if (a < 3)
        return;
    // K samples per interval give M along the arrow, stored in eight blocks of M: 0 to 3 for the
    // broad faces, 4 to 7 for the same positions with sideways normals. Twelve cap vertices
    // follow. With a = 6 and n = 5, K = 5, M = 20, caps = 160 and there are 172 vertices.
    const int K = a - 1;
    const int M = K * (n - 1);
    vertices.assign(static_cast<std::size_t>(8) * M + 12, VertexNormal());
    const int caps = 8 * M;
    const double headLength = (P[n - 2] - P[n - 1]).Length();

    Point3d T0 = GeometryUnit(P[1] - P[0]) * d1;
    for (int i = 0; i + 1 < n; ++i) {
        const bool lastInterval = i == n - 2;
        const bool shaftEnd = i == n - 3;
        // The tangent at the end of one interval becomes T0 of the next, so the pieces join
        // without a kink.
        const Point3d T1 = lastInterval ? GeometryUnit(P[i + 1] - P[i]) * d1 : GeometryUnit(P[i + 2] - P[i]) * d1;
        const Point3d capNormal = -GeometryUnit(T0);
        for (int j = 0; j < K; ++j) {
            const int s = K * i + j;
            // An ordinary interval stops short of u = 1, because the next one starts there: with a
            // = 6, u runs 0, 0.2 to 0.8. The last interval must reach the tip and runs 0, 0.25 to
            // 1. The last shaft interval is spaced the same way but stops at 0.99, just before the
            // head's first sample, so the width jumps almost at right angles.
            double u = static_cast<double>(j) / K;
            if (lastInterval || shaftEnd)
                u = static_cast<double>(j) / (a - 2);
            if (shaftEnd)
                u = std::min(u, 0.99);
            const Point3d Q = Spline::HermiteSingle(P[i], P[i + 1], T0, T1, u);
            const Point3d Hv = GeometryUnit(H[i + 1] * u + H[i] * (1 - u)) * d4;
            double w = d3;
            // The head narrows in proportion to the distance left to the tip: d2 at its base, half
            // of d2 at half the distance, 0 at the tip. A head of zero length gets width 0 instead
            // of a division by zero.
            if (lastInterval)
                w = headLength > 0 ? d2 * (Q - P[n - 1]).Length() / headLength : 0.0;
            const Point3d Wv = GeometryUnit(B[i + 1] * u + B[i] * (1 - u)) * w;
            for (int o = 0; o < 2; ++o) {
                for (int k = 0; k < 2; ++k) {
                    // o picks the broad face and k the side edge, so c numbers the four corners of
                    // the cross-section and selects the block within each group of four.
                    const int c = 2 * o + k;
                    const double sigma = o == 0 ? -1.0 : 1.0, tau = k == 0 ? -1.0 : 1.0;
                    const Point3d position = Q + Wv * tau + Hv * sigma;
                    vertices[s + c * M] = VertexNormal(position, GeometryUnit(Hv * sigma), Color());
                    vertices[s + (4 + c) * M] = VertexNormal(position, GeometryUnit(B[i] * tau), Color());
                    if (s == 0)
                        vertices[caps + c] = VertexNormal(position, capNormal, Color());
                    // Shoulder vertices are grouped by side, not by sample: for k = 0 the shaft
                    // fills caps + 4 and 5 and the head caps + 6 and 7; for k = 1 they fill 8, 9
                    // and 10, 11. Each group of four is then one quad for the cap loop at the end.
                    if (shaftEnd && j == K - 1)
                        vertices[caps + 4 + o + 4 * k] = VertexNormal(position, capNormal, Color());
                    if (lastInterval && j == 0)
                        vertices[caps + 6 + o + 4 * k] = VertexNormal(position, capNormal, Color());
                }
            }
        }
        T0 = T1;
    }
    // Without a shaft the shoulder caps collapse onto the base of the head.
    if (n == 2)
        for (int o = 0; o < 2; ++o)
            for (int k = 0; k < 2; ++k)
                vertices[caps + 4 + o + 4 * k] = vertices[caps + 6 + o + 4 * k];

    triangles.reserve(static_cast<std::size_t>(16) * M + 36);
    // Broad faces.
    for (int o = 0; o < 2; ++o) {
        for (int s = 0; s + 1 < M; ++s) {
            const int v = s + 2 * M * o;
            if (o == 0) {
                triangles.emplace_back(v, v + M, v + 1);
                triangles.emplace_back(v + M + 1, v + 1, v + M);
            } else {
                triangles.emplace_back(v, v + 1, v + M);
                triangles.emplace_back(v + M + 1, v + M, v + 1);
            }
        }
    }
    // Edges: smooth along the shaft, flat along the head. The step from shaft to head is closed
    // by the shoulder caps.
    const int shaftSamples = K * (n - 2);
    auto edgeTriangles = [&](int k, int e, int f) {
        if (k == 0) {
            triangles.emplace_back(e, e + 1, f);
            triangles.emplace_back(e + 1, f + 1, f);
        } else {
            triangles.emplace_back(e, f, e + 1);
            triangles.emplace_back(e + 1, f, f + 1);
        }
    };
    for (int k = 0; k < 2; ++k)
        for (int s = 0; s + 1 < shaftSamples; ++s)
            edgeTriangles(k, s + (4 + k) * M, s + (6 + k) * M);
    for (int k = 0; k < 2; ++k) {
        for (int s = shaftSamples; s + 1 < M; ++s) {
            const int e = s + (4 + k) * M, f = s + (6 + k) * M;
            edgeTriangles(k, e, f);
            // The vertex's present normal tells which side is outward, so it must be read before
            // it is overwritten. Neighbouring quads share vertices and the later write wins.
            const Point3d F1 = GeometryFacingNormal(vertices[e].GetPoint(), vertices[f].GetPoint(),
                                            vertices[e + 1].GetPoint(), vertices[e].GetNormal());
            for (int v : {e, f, e + 1})
                vertices[v].SetNormal(F1);
            const Point3d F2 = GeometryFacingNormal(vertices[e + 1].GetPoint(), vertices[f].GetPoint(),
                                            vertices[f + 1].GetPoint(), vertices[e + 1].GetNormal());
            for (int v : {e + 1, f, f + 1})
                vertices[v].SetNormal(F2);
        }
    }
    // Caps: the start, and the two shoulders from the shaft to the wider head.
    for (int q = 0; q < 3; ++q) {
        const int g = caps + 4 * q;
        // The third quad lies on the opposite side from the second, so its winding is mirrored.
        if (q < 2) {
            triangles.emplace_back(g, g + 2, g + 1);
            triangles.emplace_back(g + 1, g + 2, g + 3);
        } else {
            triangles.emplace_back(g, g + 1, g + 2);
            triangles.emplace_back(g + 1, g + 3, g + 2);
        }
    }
}

void DisplayArrow(Point3d::Array& points, int n, double d1, double d2, double d3, double d4, int a, int b,
                  const Color& color, unsigned id, DisplayList3D& list)
{
    ArrowVertexArray vertices;
    ArrowTriangleArray triangles;
    BuildArrowGeometry(points, ArrowShape{n, d1, d2, d3, d4, a, b, color, id}, list, vertices, triangles);
    // The builder leaves the vertices with a default colour. In Fast mode the arrays are empty and
    // the mesh added below has no triangles.
    for (auto& vertex : vertices)
        vertex.SetColor(color);
    list.Add(TriangleMeshPrimitive(vertices, triangles, id));
}

void DisplayMultiColorArrow(Point3d::Array& points, int n, double d1, double d2, double d3, double d4, int a, int b,
                            const ColorArray& colors, unsigned id, const OIDArray& ids, DisplayList3D& list)
{
    ArrowVertexArray vertices;
    ArrowTriangleArray triangles;
    // White and id serve the Fast outline; the mesh takes its colours and identifiers from the
    // loops below.
    BuildArrowGeometry(points, ArrowShape{n, d1, d2, d3, d4, a, b, Color::White(), id}, list, vertices, triangles);

    constexpr double kReach = 3.75;
    NeighborList grid(kReach, 1003);
    OIDArray vertexIds(vertices.size(), 0u);
    // Vertices enter the grid in array order, so the indices it returns can be used directly on
    // vertices and vertexIds.
    for (auto& vertex : vertices) {
        grid.Add(vertex.GetPoint());
        vertex.SetColor(Color::White());
    }
    // The builder clipped its own copy of n, so it is clipped again here. The points now hold
    // their smoothed positions, which are the ones the arrow was built around.
    n = GeometryPointsUsed(points, n);
    for (int j = 0; j < n; ++j) {
        std::vector<int> near;
        grid.GetNeighbors(points[j], near);
        for (const int v : near) {
            vertices[v].SetColor(GeometryColorAt(colors, j));
            vertexIds[v] = GeometryIdAt(ids, j);
        }
    }
    list.Add(TriangleMeshPrimitive(vertices, triangles, vertexIds));
}

}  // namespace Halcyne
