// Surface: the abstract base of molecular surfaces, a monitor whose items are the atoms it
// wraps, with transparency and wire-mesh flags and the two flags that say when the mesh must
// be rebuilt and when its colours must be mapped again. A deleted atom leaves the surface in
// place. The display quality of every surface build is class-wide.
#pragma once

#include "datamodel/measure/Monitor.h"

namespace Halcyne {

class Surface : public Monitor {
    HALCYNE_DECLARE_CLASS(Surface)

public:
    Surface(Object* parent, const OrdCollection& items);
    Surface& operator=(const Surface&) = delete;
    ~Surface() override;

    static void SetDisplayQuality(int quality);
    static int GetDisplayQuality();

    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The object colour, then the "Custom" scheme; the mapped colours must be redone.
    void SetColor(const Color& color) override;
    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    virtual bool GetTransparent() const { return m_transparent; }
    virtual void SetTransparent(bool transparent) { m_transparent = transparent; }
    virtual bool GetDisplayAsWireMesh() const { return m_wireMesh; }
    virtual void SetDisplayAsWireMesh(bool wire) { m_wireMesh = wire; }
    virtual void DisplaySurface(DisplayList3D& list) = 0;

    void SetRegenerate(bool regenerate) { m_regenerate = regenerate; }
    bool GetRecolor() const { return m_recolor; }

protected:
    Surface();
    Surface(const Surface& other);

    bool GetRegenerate() const { return m_regenerate; }
    void SetRecolor(bool recolor) { m_recolor = recolor; }
    bool ShouldDeleteMonitor() const override { return false; }

private:
    static const PropertyList<Surface> kProperties;
    static int s_displayQuality;

    bool m_transparent = true;
    bool m_wireMesh = false;
    bool m_regenerate = true;
    bool m_recolor = false;
};

} // namespace Halcyne
