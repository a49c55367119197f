// Shape objects, each drawing one primitive: SphereObject, CylinderObject (between two ends;
// its stored position stays put when the ends move) and TriangleMeshObject (a mesh handed to
// it). Sphere and cylinder raise change events of their own class type.
#pragma once

#include "core/SolidPrimitives.h"
#include "core/TriangleMeshPrimitive.h"
#include "datamodel/object/EventMaskLevel.h"
#include "datamodel/object/Geometric.h"

namespace Halcyne {

// Three scene objects that each keep one drawing primitive by value and plug it into the object
// tree's hooks for copying, storing, listing properties and drawing. Sphere and cylinder derive
// through EventMaskLevel with their own class as its argument, and each numbers its own change
// event. The mesh object sits directly on Geometric3d and has no event number. Read-only accessors
// expose the primitive, so changes have to pass through the object's own methods.
template <class C>
class PropertyList;

// Colour and radius are read straight from m_sphere, so there is no second copy to keep in step.
class SphereObject : public EventMaskLevel<SphereObject, Geometric3d> {
    HALCYNE_DECLARE_CLASS(SphereObject)

public:
    // CylinderObject uses the number 1 as well, so a listener must check the event's class type
    // together with this number.
    static constexpr unsigned short Changed = 1;

    explicit SphereObject(Object* parent);
    SphereObject& operator=(const SphereObject&) = delete;

    std::unique_ptr<Base> ShallowCopy() const override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    Color GetColor() const override { return m_sphere.GetColor(); }
    void SetColor(const Color& color) override;
    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;
    void SetXYZ(const Point3d& position) override;

    // The result is narrowed to float, so it may not compare equal to GetSphere().GetRadius().
    virtual float GetRadius() const { return static_cast<float>(m_sphere.GetRadius()); }
    virtual void SetRadius(float radius);
    // Goes through the virtual SetXYZ, so an override there also governs the centre.
    void SetCenter(const Point3d& centre) { SetXYZ(centre); }
    bool GetTransparent() const { return m_transparent; }
    // Stores the flag and nothing more: no event is raised from here.
    void SetTransparent(bool transparent) { m_transparent = transparent; }
    const SpherePrimitive& GetSphere() const { return m_sphere; }
    using EventMaskLevel::DoNotify;

protected:
    SphereObject();
    // Protected, so outside callers duplicate a sphere through ShallowCopy, which hands back an
    // owning pointer.
    SphereObject(const SphereObject& other);
    void NormalDisplay(DisplayList3D& list) override;

private:
    // One table for the whole class. A static member may be declared with an incomplete type,
    // which is why the forward declaration of PropertyList is enough here.
    static const PropertyList<SphereObject> kProperties;

    SpherePrimitive m_sphere;
    bool m_transparent = false;
};

// Two ends with a colour each share one radius. Where the ends are and where the object's position
// is are separate facts, so read GetEnd1 and GetEnd2 to find the drawn shape.
class CylinderObject : public EventMaskLevel<CylinderObject, Geometric3d> {
    HALCYNE_DECLARE_CLASS(CylinderObject)

public:
    static constexpr unsigned short Changed = 1;

    explicit CylinderObject(Object* parent);
    CylinderObject& operator=(const CylinderObject&) = delete;

    std::unique_ptr<Base> ShallowCopy() const override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    void SetColor(const Color& color) override;
    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;
    // Moves both ends by the change and stores the position.
    void SetXYZ(const Point3d& position) override;
    // These move the ends; the stored position stays.
    void Rotate(const Point3d& axis, const Point3d& centre, double degrees) override;
    // Both Rotate overloads are declared together because declaring only one would hide the other
    // from callers that hold a CylinderObject.
    void Rotate(const Point3d& axis, double degrees) override;
    void Transform(const Matrix4x4& matrix) override;
    void Translate(const Point3d& offset) override;

    virtual Color GetColor1() const { return m_cylinder.GetColor1(); }
    virtual Color GetColor2() const { return m_cylinder.GetColor2(); }
    virtual void SetColor1(const Color& color);
    virtual void SetColor2(const Color& color);
    virtual Point3d GetEnd1() const { return m_cylinder.GetEnd1(); }
    virtual Point3d GetEnd2() const { return m_cylinder.GetEnd2(); }
    virtual void SetEnd1(const Point3d& end);
    virtual void SetEnd2(const Point3d& end);
    virtual float GetRadius() const { return static_cast<float>(m_cylinder.GetRadius()); }
    virtual void SetRadius(float radius);
    bool GetTransparent() const { return m_transparent; }
    void SetTransparent(bool transparent) { m_transparent = transparent; }
    // A reference into this object: it follows later changes and must not outlive the cylinder.
    const CylinderPrimitive& GetCylinder() const { return m_cylinder; }
    using EventMaskLevel::DoNotify;

protected:
    CylinderObject();
    CylinderObject(const CylinderObject& other);
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<CylinderObject> kProperties;

    CylinderPrimitive m_cylinder;
    bool m_transparent = false;
};

// The mesh arrives through the constructor or from storage. No public setter replaces it, though
// the motion overrides remain available.
class TriangleMeshObject : public Geometric3d {
    HALCYNE_DECLARE_CLASS(TriangleMeshObject)

public:
    explicit TriangleMeshObject(Object* parent);
    TriangleMeshObject(Object* parent, const TriangleMeshPrimitive& mesh);
    // Public here, while the sphere and cylinder keep theirs protected.
    TriangleMeshObject(const TriangleMeshObject& other);
    TriangleMeshObject& operator=(const TriangleMeshObject&) = delete;

    std::unique_ptr<Base> ShallowCopy() const override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    void Rotate(const Point3d& axis, const Point3d& centre, double degrees) override;
    void Rotate(const Point3d& axis, double degrees) override;
    void Transform(const Matrix4x4& matrix) override;
    void Translate(const Point3d& offset) override;

    const TriangleMeshPrimitive& GetMesh() const { return m_mesh; }

protected:
    TriangleMeshObject();
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<TriangleMeshObject> kProperties;

    TriangleMeshPrimitive m_mesh;
};

} // namespace Halcyne
