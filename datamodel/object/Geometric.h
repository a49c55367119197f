// Geometric objects: Geometric (an Object that can be moved, turned and transformed alone or
// with everything below it, and that bounds what lies below it) and Geometric3d (a Geometric
// that stores one 3-D position).
#pragma once

#include "core/Point3d.h"
#include "datamodel/object/Object.h"

namespace Halcyne {

class Color;
class Matrix4x4;

class Geometric : public EventMaskLevel<Geometric, Object> {
    HALCYNE_DECLARE_CLASS(Geometric)

public:
    // Code of Geometric's class type: the object moved.
    static constexpr unsigned short Moved = 1;

    void GetSetObjectProperties(PropertyArchive& archive) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // The origin here; derived classes keep the position.
    virtual Point3d GetXYZ() const;
    // Raises Moved.
    virtual void SetXYZ(const Point3d& position);
    virtual void Rotate(const Point3d& axis, const Point3d& centre, double degrees);
    virtual void Rotate(const Point3d& axis, double degrees);
    virtual void Transform(const Matrix4x4& matrix);
    virtual void Translate(const Point3d& offset);
    // The single move on this object and then on every geometric descendant in pre-order.
    virtual void RotateTree(const Point3d& axis, const Point3d& centre, double degrees);
    virtual void TranslateTree(const Point3d& offset);
    virtual void TransformTree(const Matrix4x4& matrix);
    // The mean position of the geometric descendants; the own position without any.
    virtual Point3d CalculateCenter() const;
    // The box of the geometric descendants' positions (upper corner first); the own position
    // twice without any.
    virtual void CalculateExtents(Point3d& upper, Point3d& lower) const;
    virtual Point3d GetAnnotationXYZ() const;

    // A pickable dot at the position with an unpickable cross of three short lines around it.
    void DisplayJack(const Color& color, uint32_t oid, DisplayList3D& list) const;

protected:
    Geometric();
    explicit Geometric(Object* parent);
    Geometric(const Geometric& other);

private:
    template <typename Move>
    void ApplyToTree(Move move);
};

class Geometric3d : public Geometric {
    HALCYNE_DECLARE_CLASS(Geometric3d)

public:
    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    Point3d GetXYZ() const override { return m_position; }
    void SetXYZ(const Point3d& position) override;

protected:
    Geometric3d();
    explicit Geometric3d(Object* parent);
    Geometric3d(const Geometric3d& other);

private:
    static const PropertyList<Geometric3d> kProperties;

    Point3d m_position;
};

} // namespace Halcyne
