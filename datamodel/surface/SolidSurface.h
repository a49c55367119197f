// SolidSurface: the molecular surface of its atoms (solvent-excluded, soft or van der Waals,
// by display style), optionally limited to the patch of a set of context atoms, coloured by a
// scheme. The mesh is rebuilt and recoloured lazily, when drawn or copied after a change.
#pragma once

#include "core/ColorArray.h"
#include "core/TriangleMeshPrimitive.h"
#include "datamodel/surface/Surface.h"

#include <cstdint>
#include <vector>

namespace Halcyne {

class SolidSurface : public Surface {
    HALCYNE_DECLARE_CLASS(SolidSurface)

public:
    enum class SurfaceStyle : int { None = 0, SolventExcluded = 1, Soft = 2, VanDerWaals = 3 };

    SolidSurface(Object* parent, const OrdCollection& atoms);
    SolidSurface(Object* parent, const OrdCollection& atoms, const OrdCollection& context);
    SolidSurface& operator=(const SolidSurface&) = delete;
    ~SolidSurface() override;

    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void FinishLoading(unsigned schema) override;

    std::string GetColorScheme() const override { return m_colorScheme; }
    int GetColorSchemes(std::vector<std::string>& schemes) const override;
    void SetColorScheme(const std::string& scheme) override;
    void SetDisplayStyle(int style) override;
    void SetDisplayStyle(int style, unsigned classType, bool recursive, bool selectedOnly) override;
    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    Point3d GetXYZ() const override;
    Point3d GetAnnotationXYZ() const override { return GetXYZ(); }
    void Transform(const Matrix4x4& matrix) override;
    void Translate(const Point3d& offset) override;
    void DisplaySurface(DisplayList3D& list) override;

    virtual double GetProbeRadius() const { return m_probeRadius; }
    virtual void SetProbeRadius(double radius);
    virtual float GetVolume() const { return m_volume; }
    virtual float GetArea() const { return m_area; }

    const TriangleMeshPrimitive& GetTriangleMesh() const { return m_mesh; }
    TriangleMeshPrimitive& GetTriangleMesh() { return m_mesh; }
    const ColorArray& GetMappedColors() const { return m_mappedColors; }
    // The live context atoms, in order.
    std::vector<Object*> GetContextAtoms() const;
    using Surface::GetRegenerate;

protected:
    SolidSurface();
    SolidSurface(const SolidSurface& other);

    bool HasMappedColors() const { return m_hasMappedColors; }
    void SetHasMappedColors(bool has) { m_hasMappedColors = has; }
    static void EventUpdate(Event& event);
    void RegenerateMesh();
    void RecolorMesh();
    void NormalDisplay(DisplayList3D& list) override;
    void FastDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<SolidSurface> kProperties;

    void InitMembers();
    void WatchContext(Object* atom);
    void UnwatchContext(Object* atom);

    std::vector<uint32_t> m_context; // identifiers of the context atoms
    bool m_contextPending = false;   // loaded identifiers still to be resolved
    double m_probeRadius = 1.4;
    TriangleMeshPrimitive m_mesh;
    ColorArray m_mappedColors;
    bool m_hasMappedColors = false;
    std::string m_colorScheme = "Custom";
    float m_volume = 0;
    float m_area = 0;
};

} // namespace Halcyne
