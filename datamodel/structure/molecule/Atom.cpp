// Atom: labels, shown properties, colour schemes, crystallographic parameters, element change
// and display sizes, shared by every kind of atom.
#include "datamodel/structure/molecule/Atom.h"

#include "core/AnisotropicDisplacement.h"
#include "core/Color.h"
#include "core/ColorMap.h"
#include "core/Point3d.h"
#include "core/Rational.h"
#include "core/StringUtils.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TextNumbers.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/elements/ElementRefType.h"
#include "platform/NumberText.h"

namespace Halcyne {

namespace {

// Gives atoms their labels, properties editable as text, colour schemes and display sizes. Shown
// properties are read, set and described by name through one table, kAtomShown, whose entries call
// the atom's own getters and setters; names it does not hold go on to Bondable. Occupancy and the
// displacement parameters are kept as object properties under keys such as "_OCC", so the presence
// of a key decides what is listed and which colour schemes are offered. ChangeElement goes further
// than the "Element" entry: it also renews the label, clears the formal charge and may move the
// atom.
const char* const kAtomStyleNames[] = {
    "None", "Line", "Stick", "BallAndStick", "CPK", "Polyhedron", "LineSingle", "StickSingle",
    "BallAndStickSingle", "ScaledBallAndStick", "ScaledBallAndStickSingle",
};

// Entry h - 1 names hybridization value h, from 1 to 11, so the order has to follow
// HybridizationType: "Octahedral" at index 8 is value 9.
const char* const kHybridizationNames[] = {
    "Sp", "Sp2", "Sp3", "SquarePlanar", "TrigonalBipyramid", "SquarePyramid", "TrigonalAntiprism",
    "TrigonalPrism", "Octahedral", "PentagonalBipyramid", "SquareAntiprism",
};

// Six U values, then their six sigmas, in the parameter order of SetAnisotropicDisplacement and of
// the AnisotropicDisplacement constructor. The loops pair keys and values by index, so a
// reordering here would mix up the components.
const char* const kAdpKeys[12] = {
    "_ADPU11", "_ADPU22", "_ADPU33", "_ADPU12", "_ADPU13", "_ADPU23",
    "_ADPSU11", "_ADPSU22", "_ADPSU33", "_ADPSU12", "_ADPSU13", "_ADPSU23",
};

// A float kept as an object property only while it differs from its default value.
float StoredFloatOr(const Object& o, const char* key, float fallback)
{
    float value = fallback;
    return o.GetProperty(key, value) ? value : fallback;
}

void SetStoredFloat(Object& o, const char* key, float value, float fallback)
{
    // The comparison is exact: setting occupancy to 1.0 removes "_OCC", and GetProperties then
    // stops listing it, while 0.999 is stored.
    if (value == fallback)
        o.RemoveProperty(key);
    else
        o.SetProperty(key, value, 0);
}

} // namespace

HALCYNE_IMPLEMENT_ABSTRACT_CLASS(Atom, Bondable)

Atom::Atom() = default;

Atom::Atom(Object* parent)
    : Bondable(parent)
{
}

Atom::Atom(const Atom& other)
    : Bondable(other)
{
}

Atom::~Atom() = default;

const char* Atom::StyleName(int style)
{
    // Style numbers index the table directly, 0 for "None" to 10 for "ScaledBallAndStickSingle";
    // other numbers give an empty string, not null.
    return style >= 0 && style <= 10 ? kAtomStyleNames[style] : "";
}

std::string Atom::FormedLabel() const
{
    // The number is the index plus one, so a carbon at index 4 is "C5". The label is formed anew
    // at each call and follows a change of index or element.
    return GetElementSymbol() + FormatText("%d", GetIndex() + 1);
}

std::string Atom::GetLabel() const
{
    std::string label = Object::GetLabel();
    return label.empty() ? FormedLabel() : label;
}

// Avoids a copy when the atom has its own label. Otherwise the view points into formed, so the
// caller has to keep that string alive and unchanged for as long as it uses the view.
std::string_view Atom::GetLabelText(std::string& formed) const
{
    const std::string_view own = OwnLabel();
    if (!own.empty())
        return own;
    formed = FormedLabel();
    return formed;
}

void Atom::ChangeElement(const std::string& symbol)
{
    // The element has to be set first, because the colour, the label and the covalent radius below
    // are read from the new one.
    SetElement(symbol);
    SetColor(GetElement()->GetColor());
    // Replaces a label given by the user as well, and stores the formed text as the atom's own
    // label, which no longer follows its index.
    SetLabel(FormedLabel());
    SetFormalCharge(0, 0);
    if (HasProperty("nLP"))
        RemoveProperty("nLP");
    // With a single neighbour the bond can be given its new length by moving this atom alone; with
    // more, the move would disturb the other bonds, so the position stays.
    if (GetNumAttached() == 1) {
        Bondable* neighbor = GetAttached(0);
        // A neighbour is a Bondable and need not be an atom; the cast below is valid only after
        // this check.
        if (neighbor && neighbor->IsA(Atom::classType)) {
            const Atom* other = static_cast<const Atom*>(neighbor);
            const Point3d from = other->GetXYZ();
            const double length = other->GetCovalentRadius() + GetCovalentRadius();
            // The neighbour stays put and the direction of the bond is kept; only its length
            // changes. Covalent radii of 0.77 and 0.75 put this atom 1.52 from the neighbour.
            SetXYZ(from + ChangeLength(GetXYZ() - from, length));
        }
    }
}

float Atom::GetOccupancy() const { return StoredFloatOr(*this, "_OCC", 1.0f); }

void Atom::SetOccupancy(float occupancy) { SetStoredFloat(*this, "_OCC", occupancy, 1.0f); }

float Atom::GetIsotropicDisplacement() const { return StoredFloatOr(*this, "_IDP", 0.0f); }

void Atom::SetIsotropicDisplacement(float displacement) { SetStoredFloat(*this, "_IDP", displacement, 0.0f); }

AnisotropicDisplacement Atom::GetAnisotropicDisplacement() const
{
    float v[12];
    for (int i = 0; i < 12; ++i) {
        // Zeroed before the read, so a component without a stored value counts as 0.
        v[i] = 0.0f;
        GetProperty(kAdpKeys[i], v[i]);
    }
    return AnisotropicDisplacement(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
}

void Atom::SetAnisotropicDisplacement(float u11, float u22, float u33, float u12, float u13, float u23,
                                      float s11, float s22, float s33, float s12, float s13, float s23)
{
    const float v[12] = {u11, u22, u33, u12, u13, u23, s11, s22, s33, s12, s13, s23};
    // All twelve keys are written, zeros included, unlike occupancy, whose default is not stored.
    // An atom given only zeros therefore still has an anisotropic displacement.
    for (int i = 0; i < 12; ++i)
        SetProperty(kAdpKeys[i], v[i], 0);
}

void Atom::SetAnisotropicDisplacement(const AnisotropicDisplacement& d)
{
    SetAnisotropicDisplacement(d.GetU11(), d.GetU22(), d.GetU33(), d.GetU12(), d.GetU13(), d.GetU23(),
                               d.GetSigu11(), d.GetSigu22(), d.GetSigu33(), d.GetSigu12(), d.GetSigu13(),
                               d.GetSigu23());
}

bool Atom::HasAnisotropicDisplacement() const
{
    // One key stands for the set, since the setter writes all twelve together.
    return HasProperty("_ADPU11");
}

float Atom::GetDisplaySize() const
{
    // Styles 2, 5 and 7 are the stick forms and the polyhedron, 3 and 8 the ball and stick forms,
    // 4 is CPK and 9 and 10 are the scaled balls. "None" and the two line styles have no size.
    switch (GetDisplayStyle()) {
    case 2: case 5: case 7:
        return GetStickRadius();
    case 3: case 8:
        return GetBallSize();
    case 4:
        return GetVDWRadius() * GetCPKScale();
    case 9: case 10:
        // A van der Waals radius of 1.6 with a ball size of 0.5 gives 0.6.
        return GetVDWRadius() * GetBallSize() * 0.75f;
    default:
        return 0.0f;
    }
}

Point3d Atom::GetAnnotationXYZ() const
{
    // Placed 0.1 beyond the display size along z, so the annotation lies outside the drawn atom;
    // for styles without a size the offset is just 0.1.
    return GetXYZ() + Point3d(0.0, 0.0, GetDisplaySize() + 0.1);
}

std::string Atom::GetChiralityAsString()
{
    std::string text;
    switch (GetChirality(true)) {
    case ChiralityUndetermined: text = "?"; break;
    case ChiralityR: text = "R"; break;
    case ChiralityS: text = "S"; break;
    case ChiralityProR: text = "ProR"; break;
    case ChiralityProS: text = "ProS"; break;
    default: break;
    }
    int32_t mark = 0;
    if (GetProperty("ChiralityPlus", mark)) {
        if (mark == ChiralityMarkStar)
            text += "*";
        else if (mark == ChiralityMarkQuery)
            text += "?";
    }
    return text;
}

std::string Atom::GetHybridizationAsString() const
{
    // Shows the perceived hybridization; values outside 1 to 11 become "None", which keeps the
    // index inside the table.
    const int h = PerceiveHybridization();
    return h >= 1 && h <= 11 ? kHybridizationNames[h - 1] : "None";
}

void Atom::SetHybridizationAsString(const std::string& text)
{
    for (int h = 1; h <= 11; ++h)
        if (EqualsNoCase(text, kHybridizationNames[h - 1])) {
            SetHybridization(static_cast<HybridizationType>(h));
            return;
        }
    // "None" is not in the table, so it ends here like any unknown text and clears the
    // hybridization.
    SetHybridization(NoHybridization);
}

// Shown properties.

namespace {

// The numerator carries the sign: 1 gives "+1", -2 gives "-2" and 1/2 gives "+1/2". A zero
// numerator or denominator gives empty text.
std::string FormalChargeText(const Atom& atom)
{
    const Rational charge = atom.GetFormalCharge();
    const int n = charge.GetNumerator();
    const int d = charge.GetDenominator();
    if (d == 1)
        return n != 0 ? FormatText("%+d", n) : std::string();
    return d != 0 && n != 0 ? FormatText("%+d/%d", n, d) : std::string();
}

// A crystallographic value: one number, else nothing is set.
template <void (Atom::*Set)(float)>
bool SetCrystallographic(Atom& atom, const std::string& value)
{
    float number = 0.0f;
    if (!StringUtils::StringToReal(value.c_str(), number))
        return false;
    (atom.*Set)(number);
    return true;
}

// Used by the "Occupancy" and "Isotropic Displacement" entries, so that List leaves out the two
// that GetProperties adds itself and neither appears twice.
bool NeverListed(const Atom&)
{
    return false;
}

// Occupancy and displacement are listed as text, and only while stored (Atom::GetProperties).
const ShownPropertyList<Atom> kAtomShown{
    {"Element", [](const Atom& a) { return a.GetElement() != nullptr ? a.GetElement()->GetName() : std::string(); },
     [](Atom& a, const std::string& value) {
         // The look-up does not return null: an unknown name yields "?", so the atom gets the
         // unknown element's type and the call still reports success.
         a.SetElement(ElementFactory::GetElementFactory()->FindElementByName(value)->GetType());
         if (a.GetElement() != nullptr)
             a.SetColor(a.GetElement()->GetColor());
         return true;
     },
     3, [](const Atom& a) { return ObjectProperty("Element", ElementRefType(a.GetElement()), 3, ObjectProperty::ElementValue); }},
    {"Hybridization", [](const Atom& a) { return a.GetHybridizationAsString(); },
     [](Atom& a, const std::string& value) {
         a.SetHybridizationAsString(value);
         return true;
     },
     3,
     [](const Atom& a) {
         ObjectProperty property("Hybridization", a.GetHybridizationAsString(), 3, ObjectProperty::Choice);
         // Offers three common choices; the setter accepts all eleven names.
         property.SetAllValues({"Sp", "Sp2", "Sp3"});
         return property;
     }},
    {"PartialCharge", [](const Atom& a) { return FormatText("%.3f", a.GetCharge()); },
     [](Atom& a, const std::string& value) {
         double charge = 0.0;
         if (!ReadLeadingDoubles(value, &charge, 1))
             return false;
         a.SetCharge(charge);
         return true;
     },
     3},
    {"FormalCharge", FormalChargeText},
    // Reading the chirality perceives it and stores the result.
    {"Chirality", [](const Atom& a) { return const_cast<Atom&>(a).GetChiralityAsString(); }},
    {"Occupancy", [](const Atom& a) { return FormatText("%.2f", a.GetOccupancy()); },
     SetCrystallographic<&Atom::SetOccupancy>, 1,
     [](const Atom& a) { return ObjectProperty("Occupancy", a.GetOccupancy(), 1, ObjectProperty::Text); }, NeverListed},
    {"Isotropic Displacement", [](const Atom& a) { return FormatText("%.2f", a.GetIsotropicDisplacement()); },
     SetCrystallographic<&Atom::SetIsotropicDisplacement>, 1,
     [](const Atom& a) {
         return ObjectProperty("Isotropic Displacement", a.GetIsotropicDisplacement(), 1, ObjectProperty::Text);
     },
     NeverListed},
};

} // namespace

std::string Atom::GetPropertyAsString(const std::string& name) const
{
    return kAtomShown.Text(*this, name, [&] { return Bondable::GetPropertyAsString(name); });
}

bool Atom::SetPropertyFromString(const std::string& name, const std::string& value)
{
    // The style is set by its name here; it is shown by number as everywhere.
    if (PropertyNameIs(name, "Style")) {
        // Only names match, ignoring case, so a number such as "3" counts as unknown. An unknown
        // name sets style 0 and returns false, so false does not mean that the atom is unchanged.
        for (int style = 0; style <= 10; ++style)
            if (EqualsNoCase(value, kAtomStyleNames[style])) {
                SetDisplayStyle(style);
                return true;
            }
        SetDisplayStyle(0);
        return false;
    }
    return kAtomShown.Set(*this, name, value, [&] { return Bondable::SetPropertyFromString(name, value); });
}

ObjectProperty Atom::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kAtomShown.Describe(*this, name, [&] { return Bondable::GetPropertyAsObjectProperty(name); });
}

int Atom::GetProperties(ObjectPropertyArray& properties) const
{
    // The base class adds its entries first, then the table, then the stored crystallographic
    // values. The result is the size of the whole array, including entries the caller had in it
    // before.
    Bondable::GetProperties(properties);
    kAtomShown.List(*this, properties);
    for (const char* name : {"Occupancy", "Isotropic Displacement"}) {
        const bool present = HasProperty(PropertyNameIs(name, "Occupancy") ? "_OCC" : "_IDP");
        if (present)
            properties.emplace_back(name, GetPropertyAsString(name), 1, ObjectProperty::Text);
    }
    return static_cast<int>(properties.size());
}

// Colour schemes.

int Atom::GetColorSchemes(std::vector<std::string>& schemes) const
{
    schemes.insert(schemes.end(), {"Element", "Parent Color", "Charge"});
    // Without a stored value the displacement reads as 0, so the scheme would tell nothing about
    // this atom.
    if (HasProperty("_IDP"))
        schemes.push_back("Isotropic Displacement");
    GetParentColorSchemes(schemes);
    return static_cast<int>(schemes.size());
}

void Atom::SetColorScheme(const std::string& name)
{
    if (name.empty())
        return;
    if (EqualsNoCase(name, "Element")) {
        if (GetElement() != nullptr)
            SetColor(GetElement()->GetColor());
    } else if (EqualsNoCase(name, "Parent Color")) {
        // Without a parent the colour stays.
        if (const Object* parent = GetParent())
            SetColor(parent->GetColor());
    } else if (EqualsNoCase(name, "Chirality")) {
        // Only R, S and undetermined centres get a colour of their own; ProR, ProS and atoms
        // without chirality turn white.
        switch (GetChirality(true)) {
        case ChiralityR: SetColor(Color::Red()); break;
        case ChiralityS: SetColor(Color::Blue()); break;
        case ChiralityUndetermined: SetColor(Color::Yellow()); break;
        default: SetColor(Color::White()); break;
        }
    } else if (EqualsNoCase(name, "Charge")) {
        ColorMap map(99);
        // The range is symmetric, so a neutral atom falls on the white middle, with red towards -1
        // and blue towards 1.
        map.SetBeginEnd(-1.0, 1.0);
        map.Ramp(Color::Red(), Color::White(), Color::Blue(), true);
        SetColor(map.ColorAtValue(GetCharge()));
    } else if (EqualsNoCase(name, "Isotropic Displacement")) {
        ColorMap map(99);
        // Here blue is the low end: 0 is blue, 20 is the white middle and 40 is red.
        map.SetBeginEnd(0.0, 40.0);
        map.Ramp(Color::Blue(), Color::White(), Color::Red(), true);
        SetColor(map.ColorAtValue(GetIsotropicDisplacement()));
    } else {
        Bondable::SetColorScheme(name);
    }
}


} // namespace Halcyne
