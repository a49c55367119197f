// ShapeFeature: the query term that describes a molecular shape: spheres (centres and radii)
// drawn as one translucent surface around their union, and a similarity tolerance that is
// stored and edited (nothing compares shapes). It copies coordinates when made and follows no
// atom. Moves collect in a pending matrix that is applied to the centres when the shape is
// next read or drawn; the surface is rebuilt when it is next drawn.
#pragma once

#include "core/Matrix4x4.h"
#include "core/Point3d.h"
#include "core/TriangleMeshPrimitive.h"
#include "datamodel/measure/QueryFeature.h"
#include "datamodel/object/Geometric.h"

#include <string>
#include <vector>

namespace Halcyne {

template <class C>
class PropertyList;

// The surface of the union of the spheres, about sqrt(r^2 + 0.2) from each centre, at the
// process-wide surface quality. The pairs that exist are used when the counts differ; any value
// that is no finite number, or a grid beyond the surface cap, gives an empty mesh.
void BuildShapeMesh(const Point3d::Array& positions, const std::vector<float>& radii, TriangleMeshPrimitive& mesh);

class ShapeFeature : public Geometric3d, public QueryFeature {
    HALCYNE_DECLARE_CLASS(ShapeFeature)

public:
    // One sphere per selected atom, in selection order, except a hydrogen whose one neighbour
    // is a carbon; label "Shape", display style 1.
    ShapeFeature(Object* parent, const OrdCollection& selection);
    ShapeFeature(Object* parent, const Point3d::Array& positions, const std::vector<float>& radii);
    ShapeFeature& operator=(const ShapeFeature&) = delete;

    // Some atom is selected and the selection holds every atom below its common ancestor.
    static bool CanCreate(const OrdCollection& selection);

    std::unique_ptr<Base> ShallowCopy() const override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The surface is rebuilt in the new colour.
    void SetColor(const Color& color) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // The mean of the centres as they were before the pending transform, once it is applied
    // (the origin until then).
    Point3d GetXYZ() const override;
    void Rotate(const Point3d& axis, const Point3d& centre, double degrees) override;
    void Rotate(const Point3d& axis, double degrees) override;
    // Collected: a later transform applies after the earlier ones.
    void Transform(const Matrix4x4& matrix) override;
    void Translate(const Point3d& offset) override;
    Point3d GetAnnotationXYZ() const override { return GetXYZ(); }

    // Where the spheres are: a pending transform is applied first.
    virtual const Point3d::Array& GetPositions() const;
    virtual const std::vector<float>& GetRadii() const { return m_radii; }
    virtual double GetSimilarityTolerance() const { return m_tolerance; }
    virtual void SetSimilarityTolerance(double tolerance) { m_tolerance = tolerance; }

    bool IsTransformPending() const { return m_transformPending; }
    const Matrix4x4& GetPendingTransform() const { return m_pending; }

protected:
    ShapeFeature();
    ShapeFeature(const ShapeFeature& other);

    void NormalDisplay(DisplayList3D& list) override;
    // Radius of a sphere by element (1.949 + 0.08 per hydrogen for carbon; 2.0 for the rest).
    virtual float GetRadiiFromAtomicNumber(int atomicNumber, int hydrogens) const;
    // Applies a pending transform and rebuilds the surface, when due.
    void Regenerate();

private:
    static const PropertyList<ShapeFeature> kProperties;

    void ApplyPendingTransform() const;

    mutable Point3d::Array m_positions;
    std::vector<float> m_radii;
    bool m_regenerate = true;
    TriangleMeshPrimitive m_mesh;
    mutable Matrix4x4 m_pending{Matrix4x4::IdentityMatrix};
    mutable bool m_transformPending = true;
    double m_tolerance = 0.5;
};

} // namespace Halcyne
