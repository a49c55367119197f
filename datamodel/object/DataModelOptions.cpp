// DataModelOptions: the defaults of every option, the four default lights, and the exchange of
// options with a document.
#include "datamodel/object/DataModelOptions.h"

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/DataModelHooks.h"

namespace Halcyne {

// Sets up the options and moves them as a set between this object, a document, the defaults kept
// by ChemDoc and the GraphicsAttributes used for drawing. Construction has only the lights to fill
// in, since the other members carry initialisers. Light accessors check the index before touching
// the array. Applying graphics attributes also passes the quality on through hooks.
DataModelOptions::DataModelOptions()
{
    InitializeOptions();
}

void DataModelOptions::InitializeOptions()
{
    SetDefaultLights();
}

void DataModelOptions::SetDefaultLights()
{
    // Each grey is half the one before, rounded down: 255, 127, 63, 31. A larger kNumLights
    // without more entries here would leave the extra lights black.
    const int greys[kNumLights] = {255, 127, 63, 31};
    for (int i = 0; i < kNumLights; ++i)
        m_lights[i] = LightSource(Point3d(0, 0, 1), Color(greys[i], greys[i], greys[i], 0), i == 0);
}

bool DataModelOptions::GetLightEnabled(int i) const
{
    return IsLight(i) && m_lights[i].GetEnabled();
}

void DataModelOptions::SetLightEnabled(int i, bool enabled)
{
    if (IsLight(i))
        m_lights[i].SetEnabled(enabled);
}

Color DataModelOptions::GetLightingColor(int i) const
{
    return IsLight(i) ? m_lights[i].GetColor() : Color(0, 0, 0, 0);
}

void DataModelOptions::SetLightingColor(int i, const Color& color)
{
    if (IsLight(i))
        m_lights[i].SetColor(color);
}

Point3d DataModelOptions::GetLightingDirection(int i) const
{
    return IsLight(i) ? m_lights[i].GetPosition() : Point3d(0, 0, 0);
}

void DataModelOptions::SetLightingDirection(int i, const Point3d& direction)
{
    if (IsLight(i))
        m_lights[i].SetPosition(direction);
}

// These values repeat the member initialisers in the class, such as the view size of 18, so change
// both together. Options not named here, such as background and line width, keep their current
// values.
void DataModelOptions::SetSpecialDefaultValues()
{
    SetDefaultLights();
    m_hideHydrogens = false;
    m_modelMatrix = Matrix4x4(Matrix4x4::IdentityMatrix);
    m_useStereo = false;
    m_viewSize = 18.0f;
    m_zFarAdj = 0.0f;
    m_zNearAdj = 0.0f;
}

// Reads from the document into this object; UpdateOptions goes the other way.
void DataModelOptions::SetupOptions(const ChemDoc& doc)
{
    doc.GetOptions(*this);
}

void DataModelOptions::UpdateOptions(ChemDoc& doc) const
{
    doc.SetOptions(*this);
}

// Needs no document, as the defaults are reached through static functions of ChemDoc.
void DataModelOptions::SetupDefaultOptions()
{
    ChemDoc::GetDefaultOptions(*this);
}

void DataModelOptions::UpdateDefaultOptions() const
{
    ChemDoc::SetDefaultOptions(*this);
}

// Mirrors SetGraphicsAttributes item by item: an option added to one must be added to the other,
// or it is lost on a round trip. Switches for hydrogens, clean-up and aromaticity do not travel
// this way.
void DataModelOptions::GetGraphicsAttributes(GraphicsAttributes& a) const
{
    a.SetViewSize(GetViewSize());
    a.SetQuality(m_quality);
    a.SetProjection(m_projection);
    for (int i = 0; i < kNumLights; ++i)
        a.SetLight(i, m_lights[i]);
    a.SetFog(m_depthCue);
    a.SetStereo(m_useStereo);
    a.SetStereoAngle(GetStereoAngle());
    a.SetStereoSeparationFactor(GetStereoSeparationFactor());
    a.SetStereoSkewFactor(GetStereoSkewFactor());
    a.SetPerspectiveAngle(GetPerspectiveAngle());
    a.SetBkColor(m_background);
    a.SetLineWidth(GetLineWidth());
    a.SetFontScale(GetFontScale());
    a.SetFastRender(m_fastRender);
    a.SetZFarAdj(m_zFarAdj);
    a.SetZNearAdj(m_zNearAdj);
    a.SetMatrix(m_modelMatrix);
}

// Overwrites the drawing options without checking them against the limits, and leaves the
// model-building switches alone.
void DataModelOptions::SetGraphicsAttributes(const GraphicsAttributes& a)
{
    SetViewSize(a.GetViewSize());
    m_quality = a.GetQuality();
    m_projection = a.GetProjection();
    for (int i = 0; i < kNumLights; ++i)
        m_lights[i] = a.GetLight(i);
    m_depthCue = a.GetFog();
    m_useStereo = a.GetStereo();
    SetStereoAngle(a.GetStereoAngle());
    SetStereoSeparationFactor(a.GetStereoSeparationFactor());
    SetStereoSkewFactor(a.GetStereoSkewFactor());
    SetPerspectiveAngle(a.GetPerspectiveAngle());
    m_background = a.GetBkColor();
    SetLineWidth(a.GetLineWidth());
    SetFontScale(a.GetFontScale());
    m_fastRender = a.GetFastRender();
    m_zFarAdj = a.GetZFarAdj();
    m_zNearAdj = a.GetZNearAdj();
    m_modelMatrix = a.GetMatrix();
    // The pointer stays null until a hook is installed, hence the test. The quality set this way
    // is shared by the process, so the last options applied decide it for every document.
    if (DataModelHooks::setChainDisplayQuality != nullptr)
        DataModelHooks::setChainDisplayQuality(m_quality);
    if (DataModelHooks::setSurfaceDisplayQuality != nullptr)
        DataModelHooks::setSurfaceDisplayQuality(m_quality);
}

} // namespace Halcyne
