// The display list: filing by transparency, combining lists, pick dots and identifier renumbering.
#include "core/DisplayList3D.h"

#include "core/Matrix3x3.h"
#include "core/NComponentVolume.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace Halcyne {

// Adding a list, Clear and GetNumPrim all walk this tuple, so an array missing from it would be
// neither copied, emptied nor counted. The return type is deduced, so the definition has to stand
// above those three uses. The pick-dot and identifier methods name their arrays themselves, and a
// new array must be added there by hand.
constexpr auto DisplayList3D::Arrays()
{
    return std::make_tuple(
        &DisplayList3D::m_lines, &DisplayList3D::m_dashedLines, &DisplayList3D::m_lineArrays,
        &DisplayList3D::m_opaqueTetrahedra, &DisplayList3D::m_transparentTetrahedra, &DisplayList3D::m_opaqueSpheres,
        &DisplayList3D::m_transparentSpheres, &DisplayList3D::m_opaqueEllipsoids,
        &DisplayList3D::m_transparentEllipsoids, &DisplayList3D::m_opaqueCylinders,
        &DisplayList3D::m_transparentCylinders, &DisplayList3D::m_cones, &DisplayList3D::m_triangles,
        &DisplayList3D::m_opaqueMeshes, &DisplayList3D::m_transparentMeshes, &DisplayList3D::m_dots,
        &DisplayList3D::m_arcs, &DisplayList3D::m_texts3D, &DisplayList3D::m_rects2D, &DisplayList3D::m_volumes,
        &DisplayList3D::m_lineSegments, &DisplayList3D::m_polylines, &DisplayList3D::m_rectangles,
        &DisplayList3D::m_ellipses, &DisplayList3D::m_triangleShapes, &DisplayList3D::m_textStrings,
        &DisplayList3D::m_textBoxes, &DisplayList3D::m_textCallouts);
}

namespace {

// The index is read after the push, so the first element of an empty array gives 0.
template <typename Array, typename P>
int AppendPrimitive(Array& v, const P& p)
{
    v.push_back(p);
    return static_cast<int>(v.size()) - 1;
}

// A fourth colour byte of 0 files the primitive as opaque and anything above 0 as transparent. The
// index counts within the chosen array only, so the first opaque and the first transparent sphere
// both return 0.
template <typename P>
int FilePrimitive(PrimitiveArray<P>& opaque, PrimitiveArray<P>& transparent, const P& p, const Color& deciding)
{
    return AppendPrimitive(deciding.GetA() > 0 ? transparent : opaque, p);
}

// The same rule for kinds kept in a std::vector, which here are the meshes. Template deduction
// needs the container spelled out, hence a second overload.
template <typename P>
int FilePrimitive(std::vector<P>& opaque, std::vector<P>& transparent, const P& p, const Color& deciding)
{
    return AppendPrimitive(deciding.GetA() > 0 ? transparent : opaque, p);
}

template <typename P>
void AppendAllPrimitives(std::vector<P>& to, const std::vector<P>& from)
{
    // std::vector::insert does not accept a range of the vector itself, so a list added to itself
    // takes the element-by-element path below.
    if (&to != &from) {
        to.insert(to.end(), from.begin(), from.end());
        return;
    }
    // The count is fixed before anything is pushed. Testing against to.size() in the loop would
    // never end, because each push moves the end; with n = 3 the array stops at 6.
    const std::size_t n = to.size();
    to.reserve(2 * n); // no reallocation below, so to[i] stays valid while it is copied
    for (std::size_t i = 0; i < n; ++i)
        to.push_back(to[i]);
}

// Nothing here tells the two arrays apart: when a list is added to itself, the range given to
// append lies in the storage of to, and append has to cope with that.
template <typename P>
void AppendAllPrimitives(PrimitiveArray<P>& to, const PrimitiveArray<P>& from)
{
    to.append(from.begin(), from.size());
}

// The colour and the 1 match the dots built for the line sink and for ForEachPickDot. They must
// stay alike, or the ways of obtaining pick dots would yield different dots.
void AddPickDot(DisplayList3D::DotArray& dots, const Point3d& p, unsigned id)
{
    dots.emplace_back(p, Color(), 1, id);
}

// A line is picked at each end that has an identifier.
template <class Emit>
void AddLineEnds(const LinePrimitive& line, Emit&& emit)
{
    // Identifier 0 means none, and each end is tested by itself: a line with identifiers 5 and 0
    // gives one dot, at its first end.
    if (line.GetID1() != 0)
        emit(line.GetEnd1(), line.GetID1());
    if (line.GetID2() != 0)
        emit(line.GetEnd2(), line.GetID2());
}

// Annotation points have two coordinates; they become pick dots in the plane z = 0.
Point3d PickPlanePoint(const Point2d& p)
{
    return Point3d(p.GetX(), p.GetY(), 0.0);
}

// The eight corners of a grid's box in pick-dot order.
template <class Emit>
void AddVolumeCorners(Emit& emit, const VolumeGrid& grid, unsigned id)
{
    const float* o = grid.GetOrigin();
    const float* f = grid.GetFarCorner();
    // Each row selects, per axis, the near (0) or far (1) side of the box. The rows go round the
    // lower face and then round the upper one; their order is the order of the dots.
    static constexpr int kUnitCube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                       {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // With three right angles the corners are mixed directly from origin and far corner: row {1,
    // 0, 0} gives (f[0], o[1], o[2]). The comparison is exact, so an angle only slightly off 90
    // takes the general path.
    if (grid.GetAlpha() == 90.0f && grid.GetBeta() == 90.0f && grid.GetGamma() == 90.0f) {
        for (const auto& c : kUnitCube)
            emit(Point3d(c[0] ? f[0] : o[0], c[1] ? f[1] : o[1], c[2] ? f[2] : o[2]), id);
        return;
    }
    // The edge lengths of the grid are intervals times spacing, for example 20 intervals of 0.5
    // give 10. The product is formed in double although the spacing is handed in for conversion.
    const Point3d lengths(grid.GetNumIntervalsX() * static_cast<double>(grid.GetSpacingX()),
                          grid.GetNumIntervalsY() * static_cast<double>(grid.GetSpacingY()),
                          grid.GetNumIntervalsZ() * static_cast<double>(grid.GetSpacingZ()));
    Matrix3x3 cell;
    cell.FractionalToCartesian(lengths.GetX(), lengths.GetY(), lengths.GetZ(), grid.GetAlpha(), grid.GetBeta(),
                               grid.GetGamma());
    const Point3d origin(o[0], o[1], o[2]);
    // For a skewed cell each corner is first measured along the cell axes, then divided by the
    // edge lengths to get fractions, and the cell matrix turns these into Cartesian points. With
    // length 10 and origin 2 along an axis, the far side is (1 * 10 + 2) / 10 = 1.2. The origin
    // therefore counts along the cell axes, not in Cartesian directions.
    for (const auto& c : kUnitCube) {
        const Point3d corner(c[0], c[1], c[2]);
        emit(((corner * lengths + origin) / lengths) * cell, id);
    }
}

} // namespace

// With a sink set, the line is reduced to its pick dots and not stored. The value returned is then
// a running number that no getter can use as an index.
int DisplayList3D::Add(const LinePrimitive& p)
{
    if (!m_lineSink)
        return AppendPrimitive(m_lines, p);
    AddLineEnds(p, [this](const Point3d& end, unsigned id) { m_lineSink(DotPrimitive(end, Color(), 1, id)); });
    // The number carries on from the lines handed over so far: if three stored lines were streamed
    // when the sink was set, the next Add returns 3.
    return m_streamedLines++;
}
int DisplayList3D::Add(const DashedLinePrimitive& p) { return AppendPrimitive(m_dashedLines, p); }
int DisplayList3D::Add(const LineArrayPrimitive& p) { return AppendPrimitive(m_lineArrays, p); }
int DisplayList3D::Add(const TetrahedronPrimitive& p)
{
    return FilePrimitive(m_opaqueTetrahedra, m_transparentTetrahedra, p, p.GetColor());
}
int DisplayList3D::Add(const SpherePrimitive& p)
{
    return FilePrimitive(m_opaqueSpheres, m_transparentSpheres, p, p.GetColor());
}
int DisplayList3D::Add(const EllipsoidPrimitive& p)
{
    return FilePrimitive(m_opaqueEllipsoids, m_transparentEllipsoids, p, p.GetColor());
}
// Only the first of the cylinder's colours is asked; a different transparency in its other half
// does not change where it is filed.
int DisplayList3D::Add(const CylinderPrimitive& p)
{
    return FilePrimitive(m_opaqueCylinders, m_transparentCylinders, p, p.GetColor1());
}
int DisplayList3D::Add(const ConePrimitive& p) { return AppendPrimitive(m_cones, p); }
int DisplayList3D::Add(const TrianglePrimitive& p) { return AppendPrimitive(m_triangles, p); }
int DisplayList3D::Add(const TriangleMeshPrimitive& p)
{
    // The first vertex decides for the whole mesh. A mesh without vertices has none to read, so a
    // default Color decides instead.
    const Color deciding = p.GetNumVertices() > 0 ? p.GetVertexAt(0).GetColor() : Color();
    return FilePrimitive(m_opaqueMeshes, m_transparentMeshes, p, deciding);
}
int DisplayList3D::Add(const DotPrimitive& p) { return AppendPrimitive(m_dots, p); }
int DisplayList3D::Add(const ArcPrimitive& p) { return AppendPrimitive(m_arcs, p); }
int DisplayList3D::Add(ArcPrimitive&& p)
{
    // The named parameter p is an lvalue, and AppendPrimitive takes a const reference; without
    // this push of std::move(p) the points would be copied.
    m_arcs.push_back(std::move(p));
    return static_cast<int>(m_arcs.size()) - 1;
}
int DisplayList3D::Add(const Text3DPrimitive& p) { return AppendPrimitive(m_texts3D, p); }
int DisplayList3D::Add(const Rect2DPrimitive& p) { return AppendPrimitive(m_rects2D, p); }
int DisplayList3D::Add(const VolumePrimitive& p) { return AppendPrimitive(m_volumes, p); }
int DisplayList3D::Add(const LineSegmentPrimitive& p) { return AppendPrimitive(m_lineSegments, p); }
int DisplayList3D::Add(const PolylinePrimitive& p) { return AppendPrimitive(m_polylines, p); }
int DisplayList3D::Add(const RectanglePrimitive& p) { return AppendPrimitive(m_rectangles, p); }
int DisplayList3D::Add(const EllipsePrimitive& p) { return AppendPrimitive(m_ellipses, p); }
int DisplayList3D::Add(const TriangleShapePrimitive& p) { return AppendPrimitive(m_triangleShapes, p); }
int DisplayList3D::Add(const TextStringPrimitive& p) { return AppendPrimitive(m_textStrings, p); }
int DisplayList3D::Add(const TextBoxPrimitive& p) { return AppendPrimitive(m_textBoxes, p); }
int DisplayList3D::Add(const TextCalloutPrimitive& p) { return AppendPrimitive(m_textCallouts, p); }

// Each array of other is appended to the same member here, in the order of Arrays.
void DisplayList3D::Add(const DisplayList3D& other)
{
    const auto append = [this](auto& to, const auto& from) {
        // The test is made at compile time, so the call to Add(line) is compiled for the line
        // array alone. The const and the reference have to be stripped from the type first, or the
        // comparison would never match.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(from)>, PrimitiveArray<LinePrimitive>>) {
            // While streaming, the lines of the other list go through Add one by one, so their
            // dots reach the sink and nothing lands in m_lines. The return leaves the lambda for
            // this array only; the remaining arrays are still appended.
            if (m_lineSink) {
                for (const LinePrimitive& line : from)
                    Add(line);
                return;
            }
        }
        AppendAllPrimitives(to, from);
    };
    std::apply([&](auto... member) { (append(this->*member, other.*member), ...); }, Arrays());
}

void DisplayList3D::StreamLinePickDots(std::function<void(const DotPrimitive&)> sink)
{
    // The sink is stored before the existing lines are walked, because the lambda below calls
    // m_lineSink. Those lines are reported first, in their order, ahead of any line added later.
    m_lineSink = std::move(sink);
    // An empty function just ends streaming. The running number is left as it is and goes on from
    // there if a sink is set again.
    if (!m_lineSink)
        return;
    for (const LinePrimitive& line : m_lines)
        AddLineEnds(line, [this](const Point3d& end, unsigned id) { m_lineSink(DotPrimitive(end, Color(), 1, id)); });
    // Adding rather than assigning keeps the numbering going over several rounds: 5 lines streamed
    // earlier and 3 stored now make 8. If one sink replaces another, m_lines is already empty and
    // the count stays.
    m_streamedLines += Count(m_lines);
    m_lines.clear();
    // Clearing alone commonly keeps the capacity; giving up the memory of the lines is the point
    // of streaming, so it is asked for explicitly.
    m_lines.shrink_to_fit();
}

// The sink survives, so a streaming list goes on streaming after Clear; only the numbering of
// streamed lines restarts at 0.
void DisplayList3D::Clear()
{
    std::apply([&](auto... member) { ((this->*member).clear(), ...); }, Arrays());
    m_streamedLines = 0;
}

int DisplayList3D::GetNumPrim() const
{
    std::size_t n = 0;
    std::apply([&](auto... member) { ((n += (this->*member).size()), ...); }, Arrays());
    // The fold has counted each mesh as one element. That share is taken out again before the
    // vertices are added: 4 spheres and one mesh of 100 vertices give 5 - 1 + 100 = 104. The
    // subtraction cannot wrap, since the meshes are part of the sum.
    n -= m_opaqueMeshes.size() + m_transparentMeshes.size();
    for (const auto* meshes : {&m_opaqueMeshes, &m_transparentMeshes})
        for (const TriangleMeshPrimitive& mesh : *meshes)
            n += static_cast<std::size_t>(mesh.GetNumVertices());
    return static_cast<int>(n);
}

int DisplayList3D::GetPickDots(DotArray& dots) const
{
    dots.clear();

    // Reserve the most dots the walk can add, so the array is allocated once.
    std::size_t bound = 2 * m_lines.size() + 3 * m_dashedLines.size() +
                        4 * (m_opaqueTetrahedra.size() + m_transparentTetrahedra.size()) + m_opaqueSpheres.size() +
                        m_transparentSpheres.size() + m_opaqueEllipsoids.size() + m_transparentEllipsoids.size() +
                        3 * (m_opaqueCylinders.size() + m_transparentCylinders.size()) + m_dots.size() +
                        3 * m_triangles.size() + m_texts3D.size() + m_rects2D.size() + 8 * m_volumes.size();
    // Each line of an array can give two dots, one for each end.
    for (const LineArrayPrimitive& a : m_lineArrays)
        bound += 2 * a.GetLineArray().size();
    // An opaque mesh gives up to four dots for each triangle, three corners and a centroid, while
    // a transparent one gives one per vertex and one per triangle. For 100 vertices and 196
    // triangles that is 784 against 296.
    for (const TriangleMeshPrimitive& mesh : m_opaqueMeshes)
        bound += 4 * static_cast<std::size_t>(mesh.GetNumTriangles());
    for (const TriangleMeshPrimitive& mesh : m_transparentMeshes)
        bound += static_cast<std::size_t>(mesh.GetNumVertices() + mesh.GetNumTriangles());
    for (const ArcPrimitive& arc : m_arcs)
        bound += static_cast<std::size_t>(arc.GetNumPoints());
    // The bound has to follow any change in WalkPickDots. Too small a value still gives correct
    // dots, but the array is then reallocated while it fills.
    dots.reserve(bound);

    WalkPickDots([&dots](const Point3d& p, unsigned id) { AddPickDot(dots, p, id); });
    return static_cast<int>(dots.size());
}

// Each dot is built on the fly and lives only for the call. The visitor runs while the arrays are
// being iterated, so it must not add to this list or clear it.
void DisplayList3D::ForEachPickDot(const std::function<void(const DotPrimitive&)>& visit) const
{
    WalkPickDots([&visit](const Point3d& p, unsigned id) { visit(DotPrimitive(p, Color(), 1, id)); });
}

// The order of the loops is a contract: lines have to come first, because streamed line dots
// followed by this walk must equal the full sequence. Cones and the two-dimensional shapes give no
// dots here.
template <class Emit>
void DisplayList3D::WalkPickDots(Emit&& emit) const
{
    const auto addLineEnds = [&emit](const LinePrimitive& line) { AddLineEnds(line, emit); };
    for (const LinePrimitive& line : m_lines)
        addLineEnds(line);
    // A dashed line has one identifier for the whole, and can be picked at both ends and in the
    // middle.
    for (const DashedLinePrimitive& line : m_dashedLines) {
        if (line.GetID() == 0)
            continue;
        emit(line.GetEnd1(), line.GetID());
        emit(line.GetEnd2(), line.GetID());
        emit(line.GetEnd1().MidPoint(line.GetEnd2()), line.GetID());
    }
    for (const LineArrayPrimitive& array : m_lineArrays) {
        // The identifier of the array only decides whether its lines are visited; the dots carry
        // the identifiers of the individual lines, tested end by end.
        if (array.GetID() == 0)
            continue;
        for (const LinePrimitive& line : array.GetLineArray())
            addLineEnds(line);
    }
    // Looping over pointers to the two arrays lets one body serve both without copying them;
    // opaque primitives come before transparent ones. The same pattern returns below.
    for (const auto* tetrahedra : {&m_opaqueTetrahedra, &m_transparentTetrahedra}) {
        for (const TetrahedronPrimitive& t : *tetrahedra) {
            if (t.GetID() == 0)
                continue;
            Point3d v[4];
            t.GetTetrahedronVertices(v[0], v[1], v[2], v[3]);
            for (const Point3d& p : v)
                emit(p, t.GetID());
        }
    }
    for (const auto* spheres : {&m_opaqueSpheres, &m_transparentSpheres})
        for (const SpherePrimitive& s : *spheres)
            if (s.GetID() != 0)
                emit(s.GetCenter(), s.GetID());
    for (const auto* ellipsoids : {&m_opaqueEllipsoids, &m_transparentEllipsoids})
        for (const EllipsoidPrimitive& e : *ellipsoids)
            if (e.GetID() != 0)
                emit(e.GetCenter(), e.GetID());
    for (const auto* cylinders : {&m_opaqueCylinders, &m_transparentCylinders}) {
        for (const CylinderPrimitive& c : *cylinders) {
            // The cylinder's own identifier gates all three dots. The ends then carry their own
            // identifiers and only the midpoint carries the cylinder's.
            if (c.GetID() == 0)
                continue;
            emit(c.GetEnd1(), c.GetEnd1ID());
            emit(c.GetEnd1().MidPoint(c.GetEnd2()), c.GetID());
            emit(c.GetEnd2(), c.GetEnd2ID());
        }
    }
    for (const DotPrimitive& d : m_dots)
        if (d.GetID() != 0)
            emit(d.GetCoord(), d.GetID());
    for (const TrianglePrimitive& t : m_triangles) {
        if (t.GetID() == 0)
            continue;
        emit(t.GetEnd1(), t.GetID());
        emit(t.GetEnd2(), t.GetID());
        emit(t.GetEnd3(), t.GetID());
    }
    // Meshes: triangles with an index outside the vertex array are skipped.
    for (const TriangleMeshPrimitive& mesh : m_opaqueMeshes) {
        const std::size_t numVertices = static_cast<std::size_t>(mesh.GetNumVertices());
        for (const TriangleIndex& t : mesh.GetTriangleArray()) {
            // The cast to unsigned turns a negative index into a huge one (-1 becomes 4294967295),
            // so the single upper comparison below rejects both kinds of bad index.
            const std::size_t a = static_cast<uint32_t>(t[0]), b = static_cast<uint32_t>(t[1]),
                              c = static_cast<uint32_t>(t[2]);
            if (a >= numVertices || b >= numVertices || c >= numVertices)
                continue;
            const unsigned ia = mesh.VertexOID(a), ib = mesh.VertexOID(b), ic = mesh.VertexOID(c);
            // A triangle is dropped only when none of its corners has an identifier; one
            // identified corner is enough to keep it.
            if (ia == 0 && ib == 0 && ic == 0)
                continue;
            const Point3d& pa = mesh.GetVertexAt(static_cast<int>(a)).GetPoint();
            const Point3d& pb = mesh.GetVertexAt(static_cast<int>(b)).GetPoint();
            const Point3d& pc = mesh.GetVertexAt(static_cast<int>(c)).GetPoint();
            emit(pa, ia);
            emit(pb, ib);
            emit(pc, ic);
            // The centroid takes the identifier of the first corner. Corners are emitted per
            // triangle, so two triangles sharing an edge give 8 dots, with the shared vertices
            // repeated.
            emit((pa + pb + pc) / 3.0, ia);
        }
    }
    for (const TriangleMeshPrimitive& mesh : m_transparentMeshes) {
        const std::size_t numVertices = static_cast<std::size_t>(mesh.GetNumVertices());
        // Unlike in opaque meshes, each identified vertex is emitted once, however many triangles
        // use it, and the centroids follow afterwards. Four identified vertices and two triangles
        // give 6 dots.
        for (std::size_t i = 0; i < numVertices; ++i)
            if (const unsigned id = mesh.VertexOID(i); id != 0)
                emit(mesh.GetVertexAt(static_cast<int>(i)).GetPoint(), id);
        for (const TriangleIndex& t : mesh.GetTriangleArray()) {
            const std::size_t a = static_cast<uint32_t>(t[0]), b = static_cast<uint32_t>(t[1]),
                              c = static_cast<uint32_t>(t[2]);
            if (a >= numVertices || b >= numVertices || c >= numVertices)
                continue;
            const Point3d& pa = mesh.GetVertexAt(static_cast<int>(a)).GetPoint();
            const Point3d& pb = mesh.GetVertexAt(static_cast<int>(b)).GetPoint();
            const Point3d& pc = mesh.GetVertexAt(static_cast<int>(c)).GetPoint();
            emit((pa + pb + pc) / 3.0, mesh.VertexOID(a));
        }
    }
    for (const ArcPrimitive& arc : m_arcs)
        if (arc.GetID() != 0)
            for (int i = 0; i < arc.GetNumPoints(); ++i)
                emit(arc.GetPointAt(i), arc.GetID());
    // Annotation texts are left to GetPickDots2D, which tests the opposite condition, so a text
    // with an identifier appears in exactly one of the two sets.
    for (const Text3DPrimitive& text : m_texts3D)
        if (!text.GetIsAnnotation() && text.GetID() != 0)
            emit(text.GetPosition(), text.GetID());
    for (const Rect2DPrimitive& rect : m_rects2D)
        if (rect.GetID() != 0)
            emit(rect.GetCoord(), rect.GetID());
    // A volume without its grid (as after loading) has no box to offer.
    for (const VolumePrimitive& volume : m_volumes)
        if (volume.GetID() != 0 && volume.GetVolume())
            AddVolumeCorners(emit, *volume.GetVolume(), volume.GetID());
}

int DisplayList3D::GetPickDots2D(DotArray& dots) const
{
    dots.clear();
    // These factors are the most dots each kind can give in the loops below, so the array does not
    // grow while it fills.
    std::size_t bound = m_texts3D.size() + 4 * (m_rectangles.size() + m_ellipses.size()) +
                        3 * m_triangleShapes.size() + m_textStrings.size() + m_textBoxes.size() +
                        m_textCallouts.size() + 2 * m_lineSegments.size();
    for (const PolylinePrimitive& line : m_polylines)
        bound += line.GetPoints().size();
    dots.reserve(bound);

    for (const Text3DPrimitive& text : m_texts3D)
        if (text.GetIsAnnotation() && text.GetID() != 0)
            AddPickDot(dots, text.GetPosition(), text.GetID());
    for (const LineSegmentPrimitive& segment : m_lineSegments) {
        if (segment.GetID() == 0)
            continue;
        const Point2d::Array& points = segment.GetPoints();
        // At most two points are used, in line with the reserve of two per segment, and a segment
        // holding fewer is not read past its end.
        for (std::size_t i = 0; i < points.size() && i < 2; ++i)
            AddPickDot(dots, PickPlanePoint(points[i]), segment.GetID());
    }
    for (const PolylinePrimitive& line : m_polylines)
        if (line.GetID() != 0)
            for (const Point2d& p : line.GetPoints())
                AddPickDot(dots, PickPlanePoint(p), line.GetID());
    for (const RectanglePrimitive& rect : m_rectangles) {
        if (rect.GetID() == 0)
            continue;
        // The origin is one corner and the size runs from it: origin (1, 2) with size (4, 3) gives
        // (1, 2), (5, 2), (5, 5) and (1, 5).
        const double x = rect.GetOrigin().GetX(), y = rect.GetOrigin().GetY();
        const double w = rect.GetSize().GetX(), h = rect.GetSize().GetY();
        AddPickDot(dots, Point3d(x, y, 0), rect.GetID());
        AddPickDot(dots, Point3d(x + w, y, 0), rect.GetID());
        AddPickDot(dots, Point3d(x + w, y + h, 0), rect.GetID());
        AddPickDot(dots, Point3d(x, y + h, 0), rect.GetID());
    }
    for (const EllipsePrimitive& ellipse : m_ellipses) {
        if (ellipse.GetID() == 0)
            continue;
        // Here the origin is the middle and the size counts from there to each side, so the dots
        // are the corners of the enclosing box. Origin (1, 2) with size (4, 3) gives (5, 5), (-3,
        // 5), (-3, -1) and (5, -1).
        const double x = ellipse.GetOrigin().GetX(), y = ellipse.GetOrigin().GetY();
        const double w = ellipse.GetSize().GetX(), h = ellipse.GetSize().GetY();
        AddPickDot(dots, Point3d(x + w, y + h, 0), ellipse.GetID());
        AddPickDot(dots, Point3d(x - w, y + h, 0), ellipse.GetID());
        AddPickDot(dots, Point3d(x - w, y - h, 0), ellipse.GetID());
        AddPickDot(dots, Point3d(x + w, y - h, 0), ellipse.GetID());
    }
    for (const TriangleShapePrimitive& shape : m_triangleShapes) {
        if (shape.GetID() == 0)
            continue;
        AddPickDot(dots, PickPlanePoint(shape.GetPoint1()), shape.GetID());
        AddPickDot(dots, PickPlanePoint(shape.GetPoint2()), shape.GetID());
        AddPickDot(dots, PickPlanePoint(shape.GetPoint3()), shape.GetID());
    }
    for (const TextStringPrimitive& text : m_textStrings)
        if (text.GetID() != 0)
            AddPickDot(dots, PickPlanePoint(text.GetOrigin()), text.GetID());
    for (const TextBoxPrimitive& box : m_textBoxes)
        if (box.GetID() != 0)
            AddPickDot(dots, PickPlanePoint(box.GetOrigin()), box.GetID());
    for (const TextCalloutPrimitive& callout : m_textCallouts)
        if (callout.GetID() != 0)
            AddPickDot(dots, PickPlanePoint(callout.GetOrigin()), callout.GetID());

    return static_cast<int>(dots.size());
}

namespace {

// Sets the ID of every primitive of the arrays given.
template <typename... Arrays>
void SetPrimitiveIDs(unsigned id, Arrays&... arrays)
{
    auto set = [id](auto& v) {
        for (auto& p : v)
            p.SetID(id);
    };
    (set(arrays), ...);
}

} // namespace

void DisplayList3D::TranslateOIDs(const OIDMap& map)
{
    if (map.empty())
        return;
    // One lookup per identifier, and one without an entry is kept. With the map {1 to 2, 2 to 3},
    // 1 becomes 2 and stays 2.
    const auto translated = [&map](unsigned id) {
        const auto it = map.find(id);
        return it == map.end() ? id : it->second;
    };
    const auto translateIDs = [&](auto&... arrays) {
        auto each = [&](auto& v) {
            // The qualified call runs the base class version, so only the primitive's own
            // identifier changes, whatever a derived SetID does besides.
            for (auto& p : v)
                p.GraphicsPrimitive::SetID(translated(p.GetID()));
        };
        (each(arrays), ...);
    };

    for (LinePrimitive& line : m_lines) {
        line.SetID1(translated(line.GetID1()));
        line.SetID2(translated(line.GetID2()));
    }
    for (auto* cylinders : {&m_opaqueCylinders, &m_transparentCylinders}) {
        for (CylinderPrimitive& c : *cylinders) {
            // The base version matters here: the cylinder's own SetID would overwrite both end
            // identifiers before the next two lines read them.
            c.GraphicsPrimitive::SetID(translated(c.GetID()));
            c.SetEnd1ID(translated(c.GetEnd1ID()));
            c.SetEnd2ID(translated(c.GetEnd2ID()));
        }
    }
    for (auto* meshes : {&m_opaqueMeshes, &m_transparentMeshes}) {
        for (TriangleMeshPrimitive& mesh : *meshes) {
            mesh.SetID(translated(mesh.GetID()));
            if (!mesh.OIDsInUse())
                continue;
            // Detach before writing, and only when something changes: the record may be shared
            // with the mesh an object keeps.
            const std::vector<uint32_t>& oids = mesh.m_data->oids;
            bool changes = false;
            // Being a key is enough to count as a change; the mapped value is not compared. The
            // scan stops at the first hit.
            for (uint32_t id : oids)
                if (map.count(id)) {
                    changes = true;
                    break;
                }
            if (!changes)
                continue;
            // Detaching may give the mesh a new record, so the loop runs over what WritableOIDs
            // returns and not over the oids reference taken before.
            for (uint32_t& id : mesh.WritableOIDs())
                id = translated(id);
        }
    }
    // Lines, cylinders and meshes are absent because the loops above have handled them. Running
    // them through again would translate twice, taking 1 to 3 under the map {1 to 2, 2 to 3}.
    translateIDs(m_dashedLines, m_lineArrays, m_opaqueTetrahedra, m_transparentTetrahedra, m_opaqueSpheres,
                 m_transparentSpheres, m_opaqueEllipsoids, m_transparentEllipsoids, m_triangles, m_dots, m_arcs,
                 m_texts3D, m_rects2D, m_volumes, m_lineSegments, m_polylines, m_rectangles, m_ellipses,
                 m_triangleShapes, m_textStrings, m_textBoxes, m_textCallouts);
}

void DisplayList3D::SetOID(unsigned id)
{
    for (LinePrimitive& line : m_lines)
        line.SetID1(id);
    for (auto* meshes : {&m_opaqueMeshes, &m_transparentMeshes}) {
        for (TriangleMeshPrimitive& mesh : *meshes) {
            mesh.SetID(id);
            if (!mesh.OIDsInUse())
                continue;
            const std::vector<uint32_t>& oids = mesh.m_data->oids;
            bool changes = false;
            // One differing entry is enough to require writing. A mesh whose entries all equal id
            // already keeps its possibly shared record.
            for (uint32_t old : oids)
                if (old != id) {
                    changes = true;
                    break;
                }
            if (changes) {
                // The length is read before WritableOIDs is called, because oids refers to the
                // record held before detaching.
                const std::size_t n = oids.size();
                mesh.WritableOIDs().assign(n, id);
            }
        }
    }
    // The cylinders' SetID also sets both end identifiers.
    SetPrimitiveIDs(id, m_dashedLines, m_lineArrays, m_opaqueTetrahedra, m_transparentTetrahedra, m_opaqueSpheres,
           m_transparentSpheres, m_opaqueEllipsoids, m_transparentEllipsoids, m_opaqueCylinders,
           m_transparentCylinders, m_triangles, m_dots, m_arcs, m_texts3D, m_rects2D, m_volumes, m_lineSegments,
           m_polylines, m_rectangles, m_ellipses, m_triangleShapes, m_textStrings, m_textBoxes, m_textCallouts);
}

} // namespace Halcyne
