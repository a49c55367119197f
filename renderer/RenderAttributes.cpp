// Render attribute records.
#include "renderer/RenderAttributes.h"

// Changes one property of a light by reading the whole light, altering that property and writing
// it back, so the others survive.
RenderAttributes::RenderAttributes()
{
    m_lights.SetLight(0, Halcyne::LightSource(Halcyne::Point3d(0, 0, 1), Halcyne::Color::White(), true));
}

void RenderAttributes::SetLightColor(int i, const Halcyne::Color& color)
{
    // Refused here, because an index out of range would otherwise read light 0.
    if (i < 0 || i >= GetMaxLights())
        return;
    // A copy: the record changes when SetLight stores it back.
    Halcyne::LightSource light = m_lights.GetLight(i);
    light.SetColor(color);
    m_lights.SetLight(i, light);
}

void RenderAttributes::SetLightPosition(int i, const Halcyne::Point3d& position)
{
    if (i < 0 || i >= GetMaxLights())
        return;
    Halcyne::LightSource light = m_lights.GetLight(i);
    light.SetPosition(position);
    m_lights.SetLight(i, light);
}

void RenderAttributes::SetLightEnabled(int i, bool on)
{
    if (i < 0 || i >= GetMaxLights())
        return;
    Halcyne::LightSource light = m_lights.GetLight(i);
    light.SetEnabled(on);
    m_lights.SetLight(i, light);
}
