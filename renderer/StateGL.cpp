// Lights, fog and clip planes in OpenGL.
#include "renderer/StateGL.h"

#include <GL/gl.h>

using Halcyne::Color;
using Halcyne::LightSource;

namespace {
// Every light's diffuse colour is dimmed so that several lights do not saturate.
constexpr float kDiffuseFactor = 0.8f;
// Fractions of the view size: a view size of 10 starts the fog at 2 and completes it at 12.
constexpr float kFogStart = 0.2f;
constexpr float kFogEnd = 1.2f;

float Channel(uint8_t byte) { return static_cast<float>(byte) / 255.0f; }
} // namespace

LightGL::LightGL() = default;

LightSource LightGL::GetLight(int i) const
{
    return m_lights[static_cast<std::size_t>(i >= 0 && i < kMaxLights ? i : 0)];
}

void LightGL::SetLight(int i, const LightSource& light)
{
    if (i >= 0 && i < kMaxLights)
        m_lights[static_cast<std::size_t>(i)] = light;
}

void LightGL::SetMaterial(const Color& c, float alpha) const
{
    // The colour's fourth byte is not read here; alpha comes separately so that UseColor3 can
    // force an opaque material.
    const float rgba[4] = {Channel(c.GetR()), Channel(c.GetG()), Channel(c.GetB()), alpha};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, rgba);
}

void LightGL::UseColor(const Color& c) const
{
    // Apply turns colour tracking on for this case, so glColor alone also changes the lit
    // material.
    if (m_hardwareAccelerated)
        glColor4ub(c.GetR(), c.GetG(), c.GetB(), c.GetA());
    else
        SetMaterial(c, Channel(c.GetA()));
}

void LightGL::UseColor3(const Color& c) const
{
    if (m_hardwareAccelerated)
        glColor4ub(c.GetR(), c.GetG(), c.GetB(), 255);
    else
        SetMaterial(c, 1.0f);
}

void LightGL::LoadLight(int k, const LightSource& light)
{
    const GLenum id = static_cast<GLenum>(GL_LIGHT0 + k);
    // OpenGL transforms a light's position by the modelview matrix current at the call. The
    // identity keeps it in eye coordinates, so the light stays put when the model turns. The
    // modelview stack must be the current one.
    glPushMatrix();
    glLoadIdentity();
    const Color& c = light.GetColor();
    const float diffuse[4] = {Channel(c.GetR()) * kDiffuseFactor, Channel(c.GetG()) * kDiffuseFactor,
                              Channel(c.GetB()) * kDiffuseFactor, kDiffuseFactor};
    glLightfv(id, GL_DIFFUSE, diffuse);
    const Halcyne::Point3d& p = light.GetPosition();
    // The zero w makes this a directional light: x, y and z give the direction towards it, not a
    // place.
    const float position[4] = {static_cast<float>(p.GetX()), static_cast<float>(p.GetY()),
                               static_cast<float>(p.GetZ()), 0.0f};
    glLightfv(id, GL_POSITION, position);
    // By default only OpenGL light 0 has a white specular colour, the others black. Copying it
    // gives each loaded light the same highlights.
    float specular[4];
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(id, GL_SPECULAR, specular);
    glEnable(id);
    glPopMatrix();
}

void LightGL::Apply() const
{
    if (m_enabled) {
        glShadeModel(GL_SMOOTH);
        glEnable(GL_LIGHTING);
        // Counts OpenGL lights, not array slots: with only lights 1 and 3 enabled, they load into
        // OpenGL lights 0 and 1, and the loop below switches off 2 and 3, which an earlier Apply
        // may have left on.
        int next = 0;
        for (const LightSource& light : m_lights)
            if (light.GetEnabled())
                LoadLight(next++, light);
        for (; next < kMaxLights; ++next)
            glDisable(static_cast<GLenum>(GL_LIGHT0 + next));
        if (m_hardwareAccelerated) {
            // The tracked properties are chosen before enabling, because enabling copies the
            // current colour into them at once.
            glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
            glEnable(GL_COLOR_MATERIAL);
        } else {
            // With tracking left on, the current colour would override what SetMaterial sets.
            glDisable(GL_COLOR_MATERIAL);
        }
    } else {
        glDisable(GL_LIGHTING);
        glShadeModel(GL_FLAT);
        if (m_hardwareAccelerated)
            glDisable(GL_COLOR_MATERIAL);
    }
    const float ambient[4] = {Channel(m_ambient.GetR()), Channel(m_ambient.GetG()), Channel(m_ambient.GetB()), 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

void FogGL::Apply(double viewSize) const
{
    if (m_enabled)
        glEnable(GL_FOG);
    else
        glDisable(GL_FOG);
    glFogf(GL_FOG_START, static_cast<float>(kFogStart * viewSize));
    glFogf(GL_FOG_END, static_cast<float>(kFogEnd * viewSize));
    const float rgba[4] = {Channel(m_color.GetR()), Channel(m_color.GetG()), Channel(m_color.GetB()), 1.0f};
    glFogfv(GL_FOG_COLOR, rgba);
}

void ClipPlaneGL::Apply(CRender3D::ClipPlaneType type) const
{
    // The slot number is also the OpenGL plane number, so planes of the other type keep their
    // state. glClipPlane transforms the equation by the current modelview matrix, so the caller
    // loads the matrix that suits the type first.
    for (int i = 0; i < kMaxClipPlanes; ++i) {
        const Entry& e = m_planes[static_cast<std::size_t>(i)];
        if (e.type != type)
            continue;
        const GLenum id = static_cast<GLenum>(GL_CLIP_PLANE0 + i);
        if (e.enabled) {
            double eq[4];
            e.plane.GetABCD(eq[0], eq[1], eq[2], eq[3]);
            glClipPlane(id, eq);
            glEnable(id);
        } else {
            glDisable(id);
        }
    }
}

void ClipPlaneGL::DisableAll()
{
    // Only OpenGL's switches change; the stored enabled flags remain, and a later Apply turns
    // those planes on again.
    for (int i = 0; i < kMaxClipPlanes; ++i)
        glDisable(static_cast<GLenum>(GL_CLIP_PLANE0 + i));
}
