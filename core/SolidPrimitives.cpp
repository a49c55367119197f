// Archive forms and motions of the lit solids.
#include "core/SolidPrimitives.h"

#include "platform/Archive.h"

namespace Halcyne {

// Writes and reads the lit solids as a fixed sequence of fields, the lit base first. Storing
// happens directly in Serialize; loading passes the class's Load to
// PrimitiveArchive::LoadIntoCopy. The archive calls carry no field names, so the order in each
// Load must mirror the storing branch of its Serialize. Cylinders can also be moved, with both
// rotations going through Transform.
void SpherePrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeLit(ar);
        m_center.Serialize(ar);
        ar << m_radius;
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &SpherePrimitive::Load);
}

void SpherePrimitive::Load(CArchive& ar)
{
    SerializeLit(ar);
    m_center.Serialize(ar);
    ar >> m_radius;
}

void EllipsoidPrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeLit(ar);
        m_center.Serialize(ar);
        // Size goes before matrix, and Load reads them back in that order.
        ar << m_size << m_matrix;
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &EllipsoidPrimitive::Load);
}

void EllipsoidPrimitive::Load(CArchive& ar)
{
    SerializeLit(ar);
    m_center.Serialize(ar);
    ar >> m_size >> m_matrix;
}

void CylinderPrimitive::Rotate(const Point3d& axis, const Point3d& center, double degrees)
{
    Transform(Matrix4x4(axis, center, degrees));
}

void CylinderPrimitive::Rotate(const Point3d& axis, double degrees)
{
    Transform(Matrix4x4(axis, degrees));
}

void CylinderPrimitive::Transform(const Matrix4x4& m)
{
    // The point stands on the left of the matrix, so a combined motion is multiplied in the order
    // it is applied. SetPoint replaces only the position of the end.
    m_end1.SetPoint(m_end1.GetPoint() * m);
    m_end2.SetPoint(m_end2.GetPoint() * m);
}

void CylinderPrimitive::Translate(const Point3d& d)
{
    m_end1.SetPoint(m_end1.GetPoint() + d);
    m_end2.SetPoint(m_end2.GetPoint() + d);
}

void CylinderPrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeLit(ar);
        SerializeEnds(ar);
        ar << m_radius;
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &CylinderPrimitive::Load);
}

void CylinderPrimitive::Load(CArchive& ar)
{
    SerializeLit(ar);
    SerializeEnds(ar);
    ar >> m_radius;
}

void ConePrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeLit(ar);
        ar << m_base << m_tip;
        // The colour goes through the StoreColor and LoadColor pair and sits between the tip and
        // the radius.
        PrimitiveArchive::StoreColor(ar, m_color);
        ar << m_radius;
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &ConePrimitive::Load);
}

void ConePrimitive::Load(CArchive& ar)
{
    SerializeLit(ar);
    ar >> m_base >> m_tip;
    m_color = PrimitiveArchive::LoadColor(ar);
    ar >> m_radius;
}

void TrianglePrimitive::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        SerializeLit(ar);
        for (const Point3d* corner : {&m_end1, &m_end2, &m_end3}) {
            // The triangle keeps bare points and one colour, so a temporary Vertex is built per
            // corner to write the vertex form; the same colour is written three times.
            Vertex v(*corner, m_color);
            v.Serialize(ar);
        }
        ar << m_normal;
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &TrianglePrimitive::Load);
}

void TrianglePrimitive::Load(CArchive& ar)
{
    SerializeLit(ar);
    // Corners are read into temporaries, since the members are plain points and cannot take a
    // Vertex. They are copied over only after the normal has been read.
    Vertex corners[3];
    for (Vertex& v : corners)
        v.Serialize(ar);
    ar >> m_normal;
    m_end1 = corners[0].GetPoint();
    m_end2 = corners[1].GetPoint();
    m_end3 = corners[2].GetPoint();
    m_color = corners[0].GetColor();
}

bool operator==(const TrianglePrimitive& a, const TrianglePrimitive& b)
{
    // Corners are compared position by position: the same triangle with its corners listed in
    // another order is unequal. The lit base, with its identifier, is not compared.
    return a.GetEnd1() == b.GetEnd1() && a.GetEnd2() == b.GetEnd2() && a.GetEnd3() == b.GetEnd3() &&
           a.GetNormal() == b.GetNormal();
}

} // namespace Halcyne
