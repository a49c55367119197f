// Graphics attributes, lights and planes: defaults and archive forms.
#include "core/GraphicsAttributes.h"

#include "core/Vertex.h"
#include "platform/Archive.h"

#include <tuple>

namespace Halcyne {

LightSource::LightSource() : m_position(0, 0, 1), m_color(Color::White())
{
}

void LightSource::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        PrimitiveArchive::StoreColor(ar, m_color);
        ar << m_position << static_cast<uint8_t>(m_enabled ? 1 : 0);
        return;
    }
    // Nothing is consumed on this path, so a caller that reads several lights must not count on
    // bytes for them.
    if (!PrimitiveArchive::HasSchema7Fields(ar))
        return;
    const Color color = PrimitiveArchive::LoadColor(ar);
    Point3d position;
    uint8_t enabled = 0;
    ar >> position >> enabled;
    m_color = color;
    m_position = position;
    m_enabled = enabled != 0;
}

GraphicsAttributes::GraphicsAttributes() = default;

LightSource GraphicsAttributes::GetLight(int i) const
{
    if (i < 0 || i >= kNumLights)
        return LightSource();
    return m_lights[i];
}

void GraphicsAttributes::SetLight(int i, const LightSource& light)
{
    if (i >= 0 && i < kNumLights)
        m_lights[i] = light;
}

// Yields references to the members, so one list serves both directions. Its order is the stored
// format: moving or adding a field makes existing archives load wrongly.
auto GraphicsAttributes::StoredViewFields()
{
    return std::tie(m_viewSize, m_quality, m_projection, m_fog, m_stereo, m_stereoAngle, m_perspectiveAngle,
                    m_lineWidth, m_fontScale, m_fastRender, m_stereoSeparationFactor, m_stereoSkewFactor, m_matrix,
                    m_zFarAdj, m_zNearAdj);
}

void GraphicsAttributes::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        PrimitiveArchive::StoreColor(ar, m_bkColor);
        ar << static_cast<uint32_t>(kNumLights);
        for (LightSource& light : m_lights)
            light.Serialize(ar);
        std::apply([&ar](const auto&... field) { (ar << ... << field); }, StoredViewFields());
        return;
    }
    PrimitiveArchive::LoadIntoCopy(*this, ar, &GraphicsAttributes::Load);
}

void GraphicsAttributes::Load(CArchive& ar)
{
    m_bkColor = PrimitiveArchive::LoadColor(ar);
    // An unset schema passes this unsigned test but fails the signed one in HasSchema7Fields: the
    // count is read, the lights are skipped and the view fields still load.
    if (ar.GetObjectSchema() < 7)
        return;
    uint32_t count = 0;
    ar >> count;
    // A light that reads nothing (schema unset) makes any count read nothing.
    if (PrimitiveArchive::HasSchema7Fields(ar)) {
        // One light is a u32 colour, a position and one byte. The 64-bit product cannot wrap for a
        // huge count; with 12-byte points, four lights need 4 * 17 = 68 bytes.
        ar.RequireBytes(uint64_t{count} * (4 + PrimitiveArchive::PointSize(ar) + 1));
        for (uint32_t i = 0; i < count; ++i) {
            LightSource light;
            light.Serialize(ar);
            // Lights past the fourth are still read, to bring the archive to the view fields. With
            // fewer than four stored, the remaining slots keep their values.
            if (i < static_cast<uint32_t>(kNumLights))
                m_lights[i] = light;
        }
    }
    std::apply([&ar](auto&... field) { (ar >> ... >> field); }, StoredViewFields());
}

void Plane::Set(const Point3d& point, const Point3d& normal)
{
    m_a = normal.GetX();
    m_b = normal.GetY();
    m_c = normal.GetZ();
    // Chosen so that the point satisfies the equation: point (0, 0, 5) with normal (0, 0, 2) gives
    // D = -10, and 2 * 5 - 10 = 0.
    m_d = -DotProduct(normal, point);
}

} // namespace Halcyne
