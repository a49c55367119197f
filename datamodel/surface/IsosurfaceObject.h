// IsosurfaceObject: shows a volume grid as a surface at one level (solid or wire), as contour
// lines on the grid's x-z planes, or as a colour-mapped volume. The geometry is a cache of
// grid, level, flip, style and display box, rebuilt when next drawn after any of them changes.
// Contours made from an object share its grid.
#pragma once

#include "core/BoolArray.h"
#include "core/ColorArray.h"
#include "core/LinePrimitives.h"
#include "core/Matrix4x4.h"
#include "core/TriangleMeshPrimitive.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/surface/VolumeReference.h"

namespace Halcyne {

template <class C>
class PropertyList;
class IsoSurface;

class IsosurfaceObject : public Geometric3d {
    HALCYNE_DECLARE_CLASS(IsosurfaceObject)

public:
    enum class Style : int { Off = 0, Solid = 1, TriangleMesh = 2, QuadMesh = 3, Volume = 4 };

    explicit IsosurfaceObject(Object* parent);
    IsosurfaceObject& operator=(const IsosurfaceObject&) = delete;
    ~IsosurfaceObject() override;

    std::unique_ptr<Base> ShallowCopy() const override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    void SetDisplayStyle(int style, unsigned classType, bool recursive, bool selectedOnly) override;
    void SetDisplayStyle(int style) override;
    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;
    void DisplayExtents(DisplayList3D& list) override;

    // The grid's origin.
    Point3d GetXYZ() const override;
    Point3d GetAnnotationXYZ() const override;
    // The geometry stays where the grid places it.
    void Rotate(const Point3d& axis, const Point3d& centre, double degrees) override;
    void Rotate(const Point3d& axis, double degrees) override;
    void Transform(const Matrix4x4& matrix) override;
    void Translate(const Point3d& offset) override;

    // A new object under this one's parent at the level, sharing the grid, over the whole grid.
    virtual IsosurfaceObject* CreateContour(double isovalue);
    virtual void UseVolumeFromSurface(const IsosurfaceObject* source);
    virtual void DisplayQuadMeshExtents(DisplayList3D& list);
    virtual void ColorQuadMesh();
    virtual void ColorTriangleMesh();
    virtual void Regenerate();

    float GetIsovalue() const { return m_isovalue; }
    void SetIsovalue(float value);
    float GetLineWidth() const { return m_lineWidth; }
    void SetLineWidth(float width);
    bool GetFlipNormal() const { return m_flipNormal; }
    void SetFlipNormal(bool flip);
    bool GetTransparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    bool GetBoundary() const { return m_displayBoundary; }
    void SetBoundary(bool boundary) { m_displayBoundary = boundary; }
    bool GetRegenerate() const { return m_regenerate; }

    void SetVolume(const NComponentVolume<float>& volume);
    const NComponentVolume<float>& GetVolume() const { return m_volume.GetVolume(); }
    const VolumeWrapper& GetVolumeWrapper() const { return m_volume; }
    void SetDisplayExtent(const Point3d& a, const Point3d& b);
    void GetDisplayExtent(Point3d& start, Point3d& end) const;
    void ResetDisplayExtent();
    void DescribeVolume(float& minimum, float& maximum) const;
    void DescribeVolume(float& minimum, float& maximum, int bins, std::vector<int>& histogram) const;

    // Displayed window, clip flag, colour ramp, transparency and per-band visibility.
    struct VolumeDisplay {
        float low = 0;
        float high = 0;
        bool clipOutsideRange = false;
        ColorArray colors;
        float transparency = 0.3f;
        BoolArray transferFunction;
    };
    void SetVolumetricDisplayProperties(const VolumeDisplay& display);
    VolumeDisplay GetVolumetricDisplayProperties() const;
    float GetDataMinimum() const { return m_dataMin; }
    float GetDataMaximum() const { return m_dataMax; }

    const std::string GetGridType() const;
    void SetGridType(const std::string& type);

    const TriangleMeshPrimitive& GetTriangleMesh() const { return m_mesh; }
    const LineArrayPrimitive& GetQuadMesh() const { return m_quadMesh; }

protected:
    IsosurfaceObject();
    IsosurfaceObject(const IsosurfaceObject& other);

    void NormalDisplay(DisplayList3D& list) override;
    void AddVolumeBoundary(const Color& color, DisplayList3D& list) const;
    void PreProcess(bool storing, uint32_t schema);
    void PostProcess(bool storing, uint32_t schema);

private:
    static const PropertyList<IsosurfaceObject> kProperties;

    void InitDefaults();
    // The contoured box in model terms: true when it lies in the grid.
    bool ClipDisplayExtent(Point3d& start, Point3d& end) const;
    void RegenerateTriangleMesh(const IsoSurface& builder);
    void RegenerateQuadMesh(const IsoSurface& builder);
    Color DrawColor() const;

    TriangleMeshPrimitive m_mesh;
    VolumeWrapper m_volume;
    float m_isovalue = 0;
    float m_lineWidth = 1.0f;
    Point3d m_extentStart;
    Point3d m_extentEnd;
    Point3d m_contourMin;
    Point3d m_contourMax;
    bool m_flipNormal = true;
    bool m_regenerate = true;
    bool m_transparent = false;
    bool m_displayBoundary = false;
    Matrix4x4 m_transform{Matrix4x4::IdentityMatrix};
    bool m_isTransformed = false;
    bool m_asWireMesh = false;
    LineArrayPrimitive m_quadMesh;
    float m_displayMin = 0;
    float m_displayMax = 0;
    bool m_clipOutsideRange = false;
    ColorArray m_colors;
    float m_volumeTransparency = 0.3f;
    BoolArray m_transferFunction;
    float m_dataMin = 0;
    float m_dataMax = 0;
};

} // namespace Halcyne
