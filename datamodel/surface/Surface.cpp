// Surface base: flags, the class-wide display quality, properties and stored forms.
#include "datamodel/surface/Surface.h"

#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/DataModelHooks.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "platform/Archive.h"

namespace Halcyne {

// Holds the state that molecular surfaces share and exposes it as shown properties edited as text,
// as named stored properties and as one byte in the binary archive. Requests by name go to the
// shown table, with a base class supplied as the fallback. A colour change passes through
// SetColor, which also raises the flag asking for the mapped colours to be redone. The display
// quality stands apart as one static value, reached through a hook that is installed during static
// initialisation.
HALCYNE_IMPLEMENT_ABSTRACT_CLASS(Surface, Monitor)

int Surface::s_displayQuality = 1;

namespace {

// The data-model options pass the graphics quality on to every surface build.
const bool kQualityHookSet = (DataModelHooks::setSurfaceDisplayQuality = &Surface::SetDisplayQuality, true);

std::string TrueFalse(bool value)
{
    return value ? "True" : "False";
}

const ShownPropertyList<Surface> kSurfaceShown{
    {"Transparency", [](const Surface& s) { return TrueFalse(s.GetTransparent()); },
     [](Surface& s, const std::string& v) {
         // Text other than "true", compared without case, switches transparency off and still
         // counts as accepted: "TRUE" gives true, "yes" gives false, and both calls return true.
         s.SetTransparent(EqualsNoCase(v, "true"));
         return true;
     },
     3, [](const Surface& s) { return ObjectProperty("Transparency", s.GetTransparent(), 3, ObjectProperty::Boolean); }},
    {"Display As WireMesh", [](const Surface& s) { return TrueFalse(s.GetDisplayAsWireMesh()); },
     [](Surface& s, const std::string& v) {
         s.SetDisplayAsWireMesh(EqualsNoCase(v, "true"));
         return true;
     },
     3,
     [](const Surface& s) {
         return ObjectProperty("Display As WireMesh", s.GetDisplayAsWireMesh(), 3, ObjectProperty::Boolean);
     }},
};

} // namespace

const PropertyList<Surface> Surface::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&Surface::m_transparent>("Surface Transparent"),
    prop::Field<&Surface::m_wireMesh>("Surface WireMesh"),
}};

Surface::Surface()
{
    (void)kQualityHookSet;
    // The qualified call names the version that virtual dispatch would reach from this constructor
    // anyway. The surface starts white, in the "Custom" scheme and with the recolour flag raised.
    Surface::SetColor(Color::White());
}

Surface::Surface(Object* parent, const OrdCollection& items) : Monitor(parent, items)
{
    Surface::SetColor(Color::White());
}

Surface::Surface(const Surface& other) = default;

Surface::~Surface() = default;

void Surface::SetDisplayQuality(int quality)
{
    s_displayQuality = quality;
}

int Surface::GetDisplayQuality()
{
    return s_displayQuality;
}

void Surface::SetColor(const Color& color)
{
    Object::SetColor(color);
    SetColorScheme("Custom");
    m_recolor = true;
}

void Surface::Serialize(CArchive& ar)
{
    Monitor::Serialize(ar);
    if (ar.IsStoring()) {
        // One byte follows the Monitor data, and loading reads it back at the same place and
        // width, so both branches must change together. The wire-mesh flag is not part of this
        // form; the named property list carries it.
        ar << static_cast<uint8_t>(m_transparent ? 1 : 0);
        return;
    }
    uint8_t transparent = 0;
    ar >> transparent;
    m_transparent = transparent != 0;
}

void Surface::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Monitor::GetSetObjectProperties(archive); });
}

ObjectProperty Surface::GetPropertyAsObjectProperty(const std::string& name) const
{
    if (name.empty())
        return ObjectProperty();
    return kSurfaceShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int Surface::GetProperties(ObjectPropertyArray& properties) const
{
    Geometric::GetProperties(properties);
    return kSurfaceShown.List(*this, properties);
}

std::string Surface::GetPropertyAsString(const std::string& name) const
{
    if (name.empty())
        return std::string();
    return kSurfaceShown.Text(*this, name, [&] { return Monitor::GetPropertyAsString(name); });
}

bool Surface::SetPropertyFromString(const std::string& name, const std::string& value)
{
    if (name.empty())
        return false;
    return kSurfaceShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

} // namespace Halcyne
