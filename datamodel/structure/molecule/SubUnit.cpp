// SubUnit: a placed group of atoms with a free type text.
#include "datamodel/structure/molecule/SubUnit.h"

#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "platform/Archive.h"

namespace Halcyne {

// Implements a grouping node that stores a type text and takes its position from the objects below
// it. The text travels by two routes, the binary archive in Serialize and the named property table
// in GetSetObjectProperties, and both end in m_type. Property display and editing go past the
// geometric base straight to Object.
HALCYNE_IMPLEMENT_CLASS(SubUnit, Geometric3d)

SubUnit::SubUnit() = default;

SubUnit::SubUnit(Object* parent) : Geometric3d(parent) {}

SubUnit::SubUnit(const SubUnit& other) : Geometric3d(other), m_type(other.m_type) {}

std::unique_ptr<Base> SubUnit::ShallowCopy() const { return std::unique_ptr<Base>(new SubUnit(*this)); }

void SubUnit::Serialize(CArchive& ar)
{
    // The base part comes first in both directions, and the type text follows it. Changing the
    // order, or only one branch, makes stored archives unreadable.
    Geometric3d::Serialize(ar);
    if (ar.IsStoring())
        ar << m_type.Str();
    else {
        // Reading goes through a temporary string because the member is a CompactText, filled
        // through Assign.
        std::string type;
        ar >> type;
        m_type.Assign(type);
    }
}

const PropertyList<SubUnit> SubUnit::kProperties{NameMatch::IgnoreCase, {
    prop::Value("SubUnit Type", [](const SubUnit& s) { return s.m_type.Str(); },
                [](SubUnit& s, const std::string& type) { s.m_type.Assign(type); }),
}};

void SubUnit::GetSetObjectProperties(PropertyArchive& archive)
{
    // Base properties are reached only through this callback; dropping it would lose them from the
    // archive.
    kProperties.Visit(*this, archive, [&] { Geometric3d::GetSetObjectProperties(archive); });
}

int SubUnit::GetColorSchemes(std::vector<std::string>& schemes) const { return static_cast<int>(schemes.size()); }

void SubUnit::SetColorScheme(const std::string& name)
{
    // An empty name leaves the current colour as it is.
    if (!name.empty())
        SetColor(Color::White());
}

// A sub-unit shows no property of its own, nor Geometric's position: its protocol is Object's.
namespace {
// The list is empty, and the fallbacks below name Object explicitly. Calling Geometric3d there
// instead would bring the position back.
const ShownPropertyList<SubUnit> kSubUnitShown{};
} // namespace

ObjectProperty SubUnit::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kSubUnitShown.Describe(*this, name, [&] { return Object::GetPropertyAsObjectProperty(name); });
}

int SubUnit::GetProperties(ObjectPropertyArray& properties) const
{
    Object::GetProperties(properties);
    return kSubUnitShown.List(*this, properties);
}

std::string SubUnit::GetPropertyAsString(const std::string& name) const
{
    return kSubUnitShown.Text(*this, name, [&] { return Object::GetPropertyAsString(name); });
}

bool SubUnit::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kSubUnitShown.Set(*this, name, value, [&] { return Object::SetPropertyFromString(name, value); });
}

// Computed on each call and not cached, so it follows the objects below as they move. Once there
// is a Geometric descendant, the stored position no longer shows through this getter.
Point3d SubUnit::GetXYZ() const
{
    // The centre falls back on the position itself, which for a sub-unit is the centre.
    if (!HasDescendent(Geometric::classType))
        return Geometric3d::GetXYZ();
    return CalculateCenter();
}

}  // namespace Halcyne
