// Residue: a sub-unit with a residue-table record, ribbon size and insertion code.
#include "datamodel/structure/biopolymer/Residue.h"

#include <cmath>

#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/biopolymer/ResidueBondTemplates.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/NumberText.h"

namespace Halcyne {

// Ties a sub-unit to a shared record of the residue pool and answers questions about codes, names,
// colour and chemistry from that record. The two SetType overloads choose the record; the getters
// read through it and return a neutral value while none is set. Ribbon size is the residue's own
// field, and the insertion code lives in the general property store. Shown properties go through
// kResidueShown, with SubUnit as the fallback.
HALCYNE_IMPLEMENT_CLASS(Residue, SubUnit)

namespace {

const char* const kInsertionCodeKey = "_IC";

// The shown properties, in the order they are listed.
const ShownPropertyList<Residue> kResidueShown{
    {"Type", [](const Residue& r) { return r.GetLongName(); }},
    {"1-Letter", [](const Residue& r) { return r.GetSymbol(); }},
    // Formats the symbol directly: a residue without a record shows its ID alone.
    {"1-Letter & ID#", [](const Residue& r) { return FormatText("%s%d", r.GetSymbol().c_str(), r.GetID()); }},
    {"3-Letter", [](const Residue& r) { return r.GetAbbreviation(); }},
    {"Hydrophobicity", [](const Residue& r) { return FormatText("%.3f", r.GetHydrophobicity()); }, nullptr, 1,
     [](const Residue& r) { return ObjectProperty("Hydrophobicity", r.GetHydrophobicity(), 1, ObjectProperty::Text); }},
    {"Ribbon Size", [](const Residue& r) { return FormatText("%.2f", r.GetRibbonSize()); },
     [](Residue& r, const std::string& value) {
         // One number from the start, blanks before it skipped and the rest ignored. Infinity
         // and not-a-number are no sizes.
         double size = 0;
         // Finiteness is tested after narrowing to float, the type that is stored: 1e300 is a
         // finite double but too large for a float, so it is refused. Zero and negative sizes
         // pass.
         if (ParseDouble(value, size) == 0 || !std::isfinite(static_cast<float>(size)))
             return false;
         r.SetRibbonSize(static_cast<float>(size));
         return true;
     },
     3, [](const Residue& r) { return ObjectProperty("Ribbon Size", r.GetRibbonSize(), 3, ObjectProperty::Text); }},
};

}  // namespace

Residue::Residue() = default;

Residue::Residue(Object* parent) : SubUnit(parent) {}

Residue::Residue(const Residue& other)
    : SubUnit(other), m_template(other.m_template), m_ribbonSize(other.m_ribbonSize)
{
}

std::unique_ptr<Base> Residue::ShallowCopy() const { return std::unique_ptr<Base>(new Residue(*this)); }

void Residue::Serialize(CArchive& ar)
{
    SubUnit::Serialize(ar);
    if (ar.IsStoring()) {
        // Only the type number is written, not the PDB name. A record chosen by name may therefore
        // come back as another record of the same type, the pool's first. The ribbon size is not
        // in this stream.
        ar << static_cast<int32_t>(GetType());
    } else {
        int32_t type = 0;
        ar >> type;
        // The overload by type is used on purpose of its effect: it does not touch the colour, so
        // one already loaded by the base class survives.
        SetType(static_cast<ResidueStuff::ResidueType>(type));
    }
}

// A ribbon size that is no number is dropped; the residue keeps its size.
const PropertyList<Residue> Residue::kProperties{NameMatch::IgnoreCase, {
    prop::Value("Residue Type", [](const Residue& r) { return static_cast<int32_t>(r.GetType()); },
          [](Residue& r, int32_t type) { r.SetType(static_cast<ResidueStuff::ResidueType>(type)); }),
    prop::Field<&Residue::m_ribbonSize, float, prop::IsFiniteValue>("Ribbon Size"),
}};

void Residue::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { SubUnit::GetSetObjectProperties(archive); });
}

void Residue::SetType(const std::string& pdbName)
{
    // The lookup must yield a record, since its colour is read at once. Unknown names rely on the
    // pool's "UNK" record for this.
    m_template = ResiduePool::GetResiduePool()->GetResidueData(pdbName);
    SetColor(m_template->GetColor());
}

void Residue::SetType(ResidueStuff::ResidueType type)
{
    m_template = ResiduePool::GetResiduePool()->GetResidueData(type);
}

ResidueStuff::ResidueType Residue::GetType() const
{
    return m_template != nullptr ? m_template->GetType() : ResidueStuff::Unknown;
}

std::string Residue::GetSymbol() const { return m_template != nullptr ? m_template->GetSymbol() : std::string(); }

std::string Residue::GetSymbolAndID() const
{
    // Without a record the ID is dropped as well. For symbol A and ID 12 the result is "A12"; with
    // no record it is empty, where the shown property "1-Letter & ID#" gives "12".
    if (m_template == nullptr)
        return {};
    return FormatText("%s%d", m_template->GetSymbol().c_str(), GetID());
}

std::string Residue::GetAbbreviation() const
{
    return m_template != nullptr ? m_template->GetAbbreviation() : std::string();
}

std::string Residue::GetLongName() const { return m_template != nullptr ? m_template->GetName() : std::string(); }

std::string Residue::GetPDBName() const { return m_template != nullptr ? m_template->GetPDBName() : std::string(); }

ResidueBondMethod Residue::GetBondMethod() const
{
    // BondNull stands in for a missing method, so callers receive a function in place of a null
    // pointer.
    return m_template != nullptr ? m_template->GetBondMethod() : &BondNull;
}

Color Residue::GetResidueColor() const { return m_template != nullptr ? m_template->GetColor() : Color::White(); }

float Residue::GetResiduepKa() const { return m_template != nullptr ? m_template->GetpKa() : 0.0f; }

float Residue::GetHydrophobicity() const { return m_template != nullptr ? m_template->GetHydrophobicity() : 0.0f; }

std::string Residue::GetInsertionCode() const
{
    const char* code = nullptr;
    // A property that is present but holds a null pointer counts as absent, because a std::string
    // must not be built from null.
    if (GetProperty(kInsertionCodeKey, code) && code != nullptr)
        return code;
    return {};
}

void Residue::SetInsertionCode(const std::string& code)
{
    // Removing the property keeps "no code" in one form, instead of storing an empty text.
    if (code.empty())
        RemoveProperty(kInsertionCodeKey);
    else
        SetProperty(kInsertionCodeKey, code.c_str(), 0);
}

float Residue::GetRibbonSize() const { return m_ribbonSize; }

void Residue::SetRibbonSize(float size) { m_ribbonSize = size; }

// Resets to white when the residue has no record.
void Residue::SetDefaultColor() { SetColor(GetResidueColor()); }

ObjectProperty Residue::GetPropertyAsObjectProperty(const std::string& name) const
{
    // The lambda is the way out for names that are not in the table, so inherited properties stay
    // reachable. Text and Set below use it alike.
    return kResidueShown.Describe(*this, name, [&] { return SubUnit::GetPropertyAsObjectProperty(name); });
}

int Residue::GetProperties(ObjectPropertyArray& properties) const
{
    // The inherited properties are added first, so the residue's own follow them in the array.
    SubUnit::GetProperties(properties);
    return kResidueShown.List(*this, properties);
}

std::string Residue::GetPropertyAsString(const std::string& name) const
{
    return kResidueShown.Text(*this, name, [&] { return SubUnit::GetPropertyAsString(name); });
}

bool Residue::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kResidueShown.Set(*this, name, value, [&] { return SubUnit::SetPropertyFromString(name, value); });
}

}  // namespace Halcyne
