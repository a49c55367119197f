// The small state objects of the OpenGL renderer: LightGL (four light sources, the ambient
// light and how a primitive's colour becomes a material), FogGL (depth cueing; its colour is
// also the background) and ClipPlaneGL (six user clip planes fixed in the view or the model).
// Plain copyable values; Apply issues the OpenGL calls in the current context.
#pragma once

#include "core/Color.h"
#include "core/GraphicsAttributes.h"
#include "renderer/Render.h"

#include <array>

class LightGL {
public:
    static constexpr int kMaxLights = 4;

    LightGL();
    virtual ~LightGL() = default;
    LightGL(const LightGL&) = default;
    LightGL& operator=(const LightGL&) = default;

    // True: colours go through colour tracking; false: they are set as materials.
    bool GetIsHardwareAccelerated() const { return m_hardwareAccelerated; }
    void SetIsHardwareAccelerated(bool on) { m_hardwareAccelerated = on; }
    bool GetEnabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    int GetMaxLights() const { return kMaxLights; }
    // Out of range: a copy of light 0.
    Halcyne::LightSource GetLight(int i) const;
    // Out of range: ignored.
    void SetLight(int i, const Halcyne::LightSource& light);
    const Halcyne::Color& GetAmbientLight() const { return m_ambient; }
    void SetAmbientLight(const Halcyne::Color& color) { m_ambient = color; }

    // The colour with its fourth byte as alpha, and the colour as opaque.
    void UseColor(const Halcyne::Color& c) const;
    void UseColor3(const Halcyne::Color& c) const;
    // A colour whose fourth byte is non-zero goes through UseColor, else UseColor3.
    void UseLitColor(const Halcyne::Color& c) const
    {
        if (c.GetA() != 0)
            UseColor(c);
        else
            UseColor3(c);
    }

    // Lighting on or off; enabled lights are packed onto OpenGL lights 0, 1, ... in order.
    void Apply() const;

private:
    // Loads one light into OpenGL light k, in eye coordinates.
    static void LoadLight(int k, const Halcyne::LightSource& light);
    void SetMaterial(const Halcyne::Color& c, float alpha) const;

    bool m_hardwareAccelerated = false;
    bool m_enabled = false;
    std::array<Halcyne::LightSource, kMaxLights> m_lights;
    Halcyne::Color m_ambient{51, 51, 51};
};

class FogGL {
public:
    virtual ~FogGL() = default;

    bool GetEnabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; }
    const Halcyne::Color& GetColor() const { return m_color; }
    void SetColor(const Halcyne::Color& color) { m_color = color; }

    // Linear fog from 0.2 S to 1.2 S in the fog colour, on or off by the flag.
    void Apply(double viewSize) const;

private:
    bool m_enabled = false;
    Halcyne::Color m_color;
};

class ClipPlaneGL {
public:
    static constexpr int kMaxClipPlanes = 6;

    virtual ~ClipPlaneGL() = default;

    int GetMaxClipPlanes() const { return kMaxClipPlanes; }
    // Out of range: false, type 0, plane 0; setters do nothing.
    bool GetEnabled(int i) const { return InRange(i) && m_planes[i].enabled; }
    void SetEnabled(int i, bool on)
    {
        if (InRange(i))
            m_planes[i].enabled = on;
    }
    CRender3D::ClipPlaneType GetType(int i) const { return InRange(i) ? m_planes[i].type : CRender3D::ViewFixed; }
    void SetType(int i, CRender3D::ClipPlaneType type)
    {
        if (InRange(i))
            m_planes[i].type = type;
    }
    const Halcyne::Plane& GetPlane(int i) const { return m_planes[InRange(i) ? i : 0].plane; }
    void SetPlane(int i, const Halcyne::Plane& plane)
    {
        if (InRange(i))
            m_planes[i].plane = plane;
    }

    // Sets and switches the planes of this type (a x + b y + c z + d >= 0 stays visible).
    void Apply(CRender3D::ClipPlaneType type) const;
    static void DisableAll();

private:
    static bool InRange(int i) { return i >= 0 && i < kMaxClipPlanes; }

    struct Entry {
        bool enabled = false;
        CRender3D::ClipPlaneType type = CRender3D::ViewFixed;
        Halcyne::Plane plane;
    };
    std::array<Entry, kMaxClipPlanes> m_planes;
};
