// PointFeature: types and colours, the best type of a selection, the "Type" property and the
// sphere. CentroidFeature: identity and copies.
#include "datamodel/measure/PointFeature.h"

#include "core/DisplayList3D.h"
#include "core/SolidPrimitives.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Halcyne {

// Gives a centroid monitor a type name that settles its colour, its annotation and the radius
// drawn around it. The name comes from the contents of a selection through GetBestType, or from
// typed text through TypeFromText, and both paths end in SetType, which stores it and takes the
// colour from a table. Loading writes the stored name straight into the member instead, so no
// colour is chosen there. The second class shares the centroid base but has no type, and it
// declines to suggest a value.
HALCYNE_IMPLEMENT_QUERY_TERM(PointFeature, CentroidMonitor)
HALCYNE_IMPLEMENT_QUERY_TERM(CentroidFeature, CentroidMonitor)

// The two hydrophobe shades are the fractions 0.294, 0.784 and 0.678 truncated to bytes.
const Color PointFeature::HydrophobeColor = Color::Cyan();
const Color PointFeature::HydrophobeAromaticColor = Color(74, 199, 255);
const Color PointFeature::HydrophobeAliphaticColor = Color(0, 172, 255);
const Color PointFeature::RingAromaticColor = Color(255, 162, 0);
const Color PointFeature::NegativeColor = Color::Blue();
const Color PointFeature::PositiveColor = Color::Red();
const Color PointFeature::CentroidColor = Color::Green();

namespace {

constexpr double kPointSphereRadius = 0.3;
constexpr float kHeadBlobRadius = 2.2f;
constexpr float kBlobRadius = 1.6f;

// Holds the address of a colour constant, so the colour is read at lookup and not copied into the
// table.
struct TypeColor {
    const char* type;
    const Color* color;
};

// Types that are not listed are green.
const TypeColor kTypeColors[] = {
    {"Charged_Negative", &PointFeature::NegativeColor},
    {"Charged_Positive", &PointFeature::PositiveColor},
    {"Ionizable_Negative", &PointFeature::NegativeColor},
    {"Ionizable_Positive", &PointFeature::PositiveColor},
    {"Hydrophobe", &PointFeature::HydrophobeColor},
    {"Hydrophobe_Aromatic", &PointFeature::HydrophobeAromaticColor},
    {"Hydrophobe_Aliphatic", &PointFeature::HydrophobeAliphaticColor},
    {"Ring_Aromatic_Vector", &PointFeature::RingAromaticColor},
    {"Ring_Aromatic_Normal", &PointFeature::RingAromaticColor},
    {"Ring_Aromatic_Centroid", &PointFeature::RingAromaticColor},
};

// Compares whole names with case, so "Hydrophobe" does not catch "Hydrophobe_Aromatic". Text
// outside the table, such as "Point" or "HBAcceptor_Head", ends up green unless it is one of the
// two donor names.
Color ColorOfType(const std::string& type)
{
    for (const TypeColor& entry : kTypeColors) {
        if (type == entry.type)
            return *entry.color;
    }
    if (type == "HBDonor_Head" || type == "HBDonor_Tail")
        return Color::Magenta();
    return Color::Green();
}

// Case counts here, so TypeFromText lowers the text first and passes its pieces in lower case.
bool TextHas(const std::string& text, const char* piece)
{
    return text.find(piece) != std::string::npos;
}

// Text that names no known type is refused and the feature keeps its type and colour. This is
// stricter than SetType, which stores any text.
bool SetTypeText(PointFeature& feature, const std::string& text)
{
    const std::string type = PointFeature::TypeFromText(text);
    if (type.empty())
        return false;
    feature.SetType(type);
    return true;
}

const ShownPropertyList<PointFeature> kPointFeatureShown{
    {"Type", [](const PointFeature& f) { return f.GetType(); }, SetTypeText, 3,
     [](const PointFeature& f) {
         // TypeFromText maps each of these choices back to itself, so a picked value is stored
         // unchanged. A name added here needs a matching rule there, or picking it would be
         // refused or turned into another type.
         ObjectProperty property("Type", f.GetType(), 3, ObjectProperty::Choice);
         property.SetAllValues({"Hydrophobe_Aromatic", "Hydrophobe_Aliphatic", "Hydrophobe", "Ionizable_Positive",
                                "Ionizable_Negative", "Charged_Positive", "Charged_Negative", "Centroid"});
         return property;
     }},
};

bool IsDrawablePoint(const Point3d& p)
{
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

} // namespace

const PropertyList<PointFeature> PointFeature::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&PointFeature::m_type>("PointFeature Type"),
}};

PointFeature::PointFeature(Object* parent) : CentroidMonitor(parent)
{
    // The stored type is still empty at this point, so the call gets past the equality test in
    // SetType and also sets the green colour.
    SetType("Point");
}

PointFeature::PointFeature(Object* parent, const OrdCollection& items) : CentroidMonitor(parent, items)
{
    // The type is judged from the items as passed in, not from what the base class kept of them.
    SetType(GetBestType(items));
}

void PointFeature::SetType(const std::string& type)
{
    // Setting the current type again must not reach SetColor, or a colour given to the feature
    // separately would be lost.
    if (type == m_type)
        return;
    m_type = type;
    SetColor(ColorOfType(type));
}

float PointFeature::GetBlobRadius() const
{
    return m_type == "HBAcceptor_Head" || m_type == "HBDonor_Head" ? kHeadBlobRadius : kBlobRadius;
}

std::string PointFeature::GetBestType(const OrdCollection& selection)
{
    std::vector<const Atom*> atoms;
    // Null entries and objects that are not 3D atoms are left out of the list but still count in
    // the selection size used below.
    for (int i = 0; i < selection.GetSize(); ++i) {
        const Object* o = selection.GetAt(i);
        if (o != nullptr && o->IsA(Atom3d::classType))
            atoms.push_back(static_cast<const Atom*>(o));
    }
    // Without atoms, a single object gives "Point"; an empty selection or several objects give
    // "Centroid".
    if (atoms.empty())
        return selection.GetSize() == 1 ? "Point" : "Centroid";
    if (atoms.size() == 1) {
        const Atom* atom = atoms.front();
        // Formal charge outranks the element: a nitrogen with charge +1 is "Charged_Positive" and
        // never reaches the bond test. A neutral nitrogen with three bonds gives
        // "Ionizable_Positive", with four "Centroid".
        const double charge = static_cast<double>(atom->GetFormalCharge());
        if (charge < 0)
            return "Charged_Negative";
        if (charge > 0)
            return "Charged_Positive";
        switch (atom->GetElementType()) {
        case ElementNitrogen:
            return atom->GetNumBonds() < 4 ? "Ionizable_Positive" : "Centroid";
        case ElementOxygen:
            return atom->GetNumHydrogens() == 1 ? "Ionizable_Negative" : "Hydrophobe";
        default:
            return "Centroid";
        }
    }
    // One atom outside a ring, or not sp2, settles the answer as "Hydrophobe". Six sp2 ring atoms
    // pass the whole loop and give "Hydrophobe_Aromatic".
    for (const Atom* atom : atoms) {
        if (!atom->IsInRing() || atom->GetHybridization() != Atom::Sp2)
            return "Hydrophobe";
    }
    return "Hydrophobe_Aromatic";
}

std::string PointFeature::TypeFromText(const std::string& text)
{
    std::string lower = text;
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values other than EOF, which a plain char can hold for non-ASCII text.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The tests run in a fixed order and the first family found wins, so "charged ion" is
    // ionizable, not charged. Within a family a missing qualifier still gives a type: "ion"
    // without "pos" becomes "Ionizable_Negative".
    if (TextHas(lower, "hyd")) {
        if (TextHas(lower, "arom"))
            return "Hydrophobe_Aromatic";
        return TextHas(lower, "alip") ? "Hydrophobe_Aliphatic" : "Hydrophobe";
    }
    if (TextHas(lower, "ion"))
        return TextHas(lower, "pos") ? "Ionizable_Positive" : "Ionizable_Negative";
    if (TextHas(lower, "charg"))
        return TextHas(lower, "pos") ? "Charged_Positive" : "Charged_Negative";
    if (TextHas(lower, "centr"))
        return "Centroid";
    return {};
}

bool PointFeature::CanCreate(const OrdCollection& selection)
{
    if (selection.GetSize() == 0)
        return false;
    int atoms = 0;
    int points = 0;
    // Counts atoms and point features separately and passes over nulls and other objects. One atom
    // is enough, and so are two point features.
    for (int i = 0; i < selection.GetSize(); ++i) {
        const Object* o = selection.GetAt(i);
        if (o == nullptr)
            continue;
        if (o->IsA(Atom::classType))
            ++atoms;
        if (o->IsA(PointFeature::classType))
            ++points;
    }
    // Other objects do not help a lone point feature: one point feature plus an object of another
    // kind is still refused.
    if (atoms == 0 && points == 1)
        return false;
    return atoms + points > 0;
}

bool PointFeature::SuggestedValue(const OrdCollection& selection, std::string& value)
{
    // The answer is true even for an empty selection, for which GetBestType gives "Centroid".
    value = GetBestType(selection);
    return true;
}

std::unique_ptr<Base> PointFeature::ShallowCopy() const
{
    // A refused copy comes back as null, so callers must test the result.
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new PointFeature(*this));
}

// The type is read as stored, without SetType: the stored colour stays.
void PointFeature::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { CentroidMonitor::GetSetObjectProperties(archive); });
}

void PointFeature::Serialize(CArchive& ar)
{
    CentroidMonitor::Serialize(ar);
    if (ar.IsStoring()) {
        // The type and then the position follow the base data; the reading branch must keep this
        // order, or stored documents no longer load.
        ar << m_type << GetXYZ();
        return;
    }
    Point3d position;
    ar >> m_type >> position;
    // The stored position is put in place before Calculate runs, so the recalculation starts from
    // it and not from the origin of the local variable.
    Geometric3d::SetXYZ(position);
    Calculate();
}

void PointFeature::NormalDisplay(DisplayList3D& list)
{
    const Point3d centre = GetXYZ();
    if (!IsDrawablePoint(centre))
        return;
    list.Add(SpherePrimitive(centre, kPointSphereRadius, GetDrawingColor(), GetOID()));
}

std::string PointFeature::GetPropertyAsString(const std::string& name) const
{
    // Names missing from the shown list are passed to the centroid monitor through the callback;
    // the setter and the description below work the same way.
    return kPointFeatureShown.Text(*this, name, [&] { return CentroidMonitor::GetPropertyAsString(name); });
}

bool PointFeature::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kPointFeatureShown.Set(*this, name, value,
                                  [&] { return CentroidMonitor::SetPropertyFromString(name, value); });
}

ObjectProperty PointFeature::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kPointFeatureShown.Describe(*this, name,
                                       [&] { return CentroidMonitor::GetPropertyAsObjectProperty(name); });
}

int PointFeature::GetProperties(ObjectPropertyArray& properties) const
{
    // The base class adds its properties first, then this class appends its own to the same array.
    CentroidMonitor::GetProperties(properties);
    return kPointFeatureShown.List(*this, properties);
}

CentroidFeature::CentroidFeature(Object* parent, const OrdCollection& items) : CentroidMonitor(parent, items) {}

bool CentroidFeature::SuggestedValue(const OrdCollection&, std::string&)
{
    return false;
}

std::unique_ptr<Base> CentroidFeature::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new CentroidFeature(*this));
}

} // namespace Halcyne
