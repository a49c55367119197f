// PlaneMonitor: the two-item and the fitted plane, and their drawings.
#include "datamodel/measure/PlaneMonitor.h"

#include "core/DisplayList3D.h"
#include "core/Matrix3x3.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/OrdCollection.h"

namespace Halcyne {

// Turns the positions of the watched items into four corners, a normal and a centre, which are
// kept until an item's change makes them stale. The getters and both drawings call Recalculate
// first, so callers need no order of their own. Two positions give a square around the first item,
// and three or more give a fitted rectangle. The centre is stored as the base's position.
HALCYNE_IMPLEMENT_CLASS(PlaneMonitor, GeometryMonitor)

namespace {

constexpr uint8_t kPlaneTransparency = 127;
// How far the back face lies behind the front one, along the normal.
constexpr double kBackFaceGap = 0.01;

// The points of the selection with its empty slots left out (extraction stops at one).
void ExtractPlanePoints(const OrdCollection& selection, OrdCollection& points)
{
    OrdCollection present;
    for (int i = 0; i < selection.GetSize(); ++i) {
        if (selection.GetAt(i) != nullptr)
            present.Add(selection.GetAt(i));
    }
    GeometryMonitor::ExtractObjects(present, points, 0);
}

// The plain cross product: a zero product stays zero (the core's stands in a normal).
Point3d PlainCross(const Point3d& a, const Point3d& b)
{
    return Point3d(a.GetY() * b.GetZ() - a.GetZ() * b.GetY(), a.GetZ() * b.GetX() - a.GetX() * b.GetZ(),
                   a.GetX() * b.GetY() - a.GetY() * b.GetX());
}

} // namespace

PlaneMonitor::PlaneMonitor(Object* parent, const OrdCollection& selection) : GeometryMonitor(parent)
{
    OrdCollection points;
    ExtractPlanePoints(selection, points);
    for (int i = 0; i < points.GetSize(); ++i) {
        Object* point = points.GetAt(i);
        // Objects without a position are left out, as there would be no coordinates to fit.
        if (point != nullptr && point->IsA(Geometric::classType))
            RegisterTreeEvent(point, Geometric::classType, Geometric::Moved, false, nullptr);
    }
}

PlaneMonitor::PlaneMonitor(Object* parent, Object* first, Object* second) : GeometryMonitor(parent)
{
    // The order matters: the first item becomes the centre of the square and the second only gives
    // the direction.
    for (Object* item : {first, second}) {
        if (item != nullptr && item->IsA(Geometric::classType))
            RegisterTreeEvent(item, Geometric::classType, Geometric::Moved, false, nullptr);
    }
}

// The fit is not copied: the copy is stale and fits its own items.
PlaneMonitor::PlaneMonitor(const PlaneMonitor& other) : GeometryMonitor(other) {}

bool PlaneMonitor::CanCreate(const OrdCollection& selection)
{
    OrdCollection points;
    ExtractPlanePoints(selection, points);
    return points.GetSize() > 2;
}

bool PlaneMonitor::SuggestedValue(const OrdCollection& selection, std::string& value)
{
    OrdCollection points;
    ExtractPlanePoints(selection, points);
    // With exactly three points the text stays as the caller passed it, although the result is
    // still true.
    if (points.GetSize() >= 4)
        value = "0.5";
    return points.GetSize() > 2;
}

std::unique_ptr<Base> PlaneMonitor::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new PlaneMonitor(*this));
}

void PlaneMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    GeometryMonitor::GetSetObjectProperties(archive);
}

Point3d PlaneMonitor::Corner(int index) const
{
    // Recalculation fills cached members, hence the cast in a const getter. The index is not
    // checked and must be 0 to 3.
    const_cast<PlaneMonitor*>(this)->Recalculate();
    return m_corners[index];
}

Point3d PlaneMonitor::GetNormal() const
{
    const_cast<PlaneMonitor*>(this)->Recalculate();
    return m_normal;
}

Point3d PlaneMonitor::GetCenter() const
{
    const_cast<PlaneMonitor*>(this)->Recalculate();
    // The base is named because this class's GetXYZ calls GetCenter and would recurse.
    return Geometric3d::GetXYZ();
}

bool PlaneMonitor::HasPlane() const
{
    const_cast<PlaneMonitor*>(this)->Recalculate();
    return m_fitted;
}

void PlaneMonitor::Calculate()
{
    // Only the items that are present and positioned take part.
    Point3d::Array positions;
    for (int i = 0; i < GetNumItemsMonitoring(); ++i) {
        if (const Geometric* item = GetGeometricItem(i))
            positions.push_back(item->GetXYZ());
    }
    // The count is of positions found, not of items, so a list with empty slots can fall to the
    // two-item case or to none.
    m_fitted = positions.size() >= 2;
    if (!m_fitted) {
        for (Point3d& corner : m_corners)
            corner = Point3d();
        m_normal = Point3d();
        SetNeedsRecalc(false);
        return;
    }
    if (positions.size() == 2) {
        // A square of half-diagonal 1 about the first item; the reference direction turns with
        // the first item's position vector.
        const Point3d a = positions[0];
        const Point3d d = positions[1] - a;
        const Point3d u = a.Normal();
        // For a = (1, 0, 0) and a second item at (1, 0, 2), d is (0, 0, 2) and the corner offsets
        // are (0, 1, 0), (-1, 0, 0), (0, -1, 0) and (1, 0, 0), in order around the square.
        m_corners[0] = Normalize(PlainCross(d, u));
        m_corners[1] = Normalize(PlainCross(d, m_corners[0]));
        m_corners[2] = Normalize(PlainCross(-d, u));
        m_corners[3] = Normalize(PlainCross(-d, m_corners[0]));
        // The shift to the first item waits until all four offsets exist, because corners 1 and 3
        // are built from corner 0 as a pure direction.
        for (Point3d& corner : m_corners)
            corner = corner + a;
        m_normal = Normalize(d);
    } else {
        Matrix3x3::BestFittingPlane(positions, m_corners);
    }
    const Point3d centre = (m_corners[0] + m_corners[1] + m_corners[2] + m_corners[3]) / 4.0;
    // Two items already have their normal along d. For a fit, its side follows from the order of
    // the first two corners.
    if (positions.size() != 2)
        m_normal = Normalize(PlainCross(m_corners[0] - centre, m_corners[1] - centre));
    // The base is named because the override here ignores its argument.
    Geometric3d::SetXYZ(centre);
    SetNeedsRecalc(false);
}

void PlaneMonitor::NormalDisplay(DisplayList3D& list)
{
    // The test recalculates when stale, so the members read below are current.
    if (!HasPlane())
        return;
    Color color = GetDrawingColor();
    color.SetA(kPlaneTransparency);
    const Point3d n = m_normal;
    TriangleMeshPrimitive::VertexArray vertices;
    for (const Point3d& corner : m_corners)
        vertices.emplace_back(corner, n, color);
    // These become vertices 4 to 7, each behind the front vertex numbered four lower, with the
    // normal reversed.
    for (const Point3d& corner : m_corners)
        vertices.emplace_back(corner - n * kBackFaceGap, -n, color);
    // The back triangles run the opposite way round: 0, 1, 2 in front is matched by 5, 4, 6
    // behind, so each face is wound towards its own side.
    const TriangleMeshPrimitive::TriangleArray triangles{{0, 1, 2}, {2, 3, 0}, {5, 4, 6}, {7, 6, 4}};
    list.Add(TriangleMeshPrimitive(vertices, triangles, GetOID()));
}

void PlaneMonitor::FastDisplay(DisplayList3D& list)
{
    if (!HasPlane())
        return;
    const Color color = GetDrawingColor();
    const Point3d* p = m_corners;
    // The four sides come first, then the two diagonals.
    const int edges[6][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}};
    for (const auto& edge : edges)
        list.Add(LinePrimitive(p[edge[0]], p[edge[1]], color, 1, GetOID()));
}

} // namespace Halcyne
