// Residue: a sub-unit with a residue-table record, ribbon size and insertion code.
#include "datamodel/structure/biopolymer/Residue.h"

#include <cmath>

#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/ObjectStore.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/biopolymer/ResidueBondTemplates.h"
#include "datamodel/structure/biopolymer/ResiduePool.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/NumberText.h"

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(Residue, SubUnit)

namespace {

const char* const kInsertionCodeKey = "_IC";

enum class ResidueField { Type, Symbol, SymbolAndID, Abbreviation, Hydrophobicity, RibbonSize, None };

struct ResidueFieldName {
    ResidueField field;
    const char* name;
};

// The shown properties, in the order they are listed.
constexpr ResidueFieldName kResidueFields[] = {
    {ResidueField::Type, "Type"},
    {ResidueField::Symbol, "1-Letter"},
    {ResidueField::SymbolAndID, "1-Letter & ID#"},
    {ResidueField::Abbreviation, "3-Letter"},
    {ResidueField::Hydrophobicity, "Hydrophobicity"},
    {ResidueField::RibbonSize, "Ribbon Size"},
};

ResidueField ResidueFieldOf(const std::string& name)
{
    for (const auto& entry : kResidueFields)
        if (PropertyNameIs(name, entry.name))
            return entry.field;
    return ResidueField::None;
}

const char* ResidueFieldName(ResidueField field)
{
    for (const auto& entry : kResidueFields)
        if (entry.field == field)
            return entry.name;
    return "";
}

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
        ar << static_cast<int32_t>(GetType());
    } else {
        int32_t type = 0;
        ar >> type;
        SetType(static_cast<ResidueStuff::ResidueType>(type));
    }
}

void Residue::GetSetObjectProperties(PropertyArchive& archive)
{
    static const std::string typeKey = "Residue Type";
    static const std::string ribbonKey = "Ribbon Size";
    const auto method = archive.GetMethodType();
    if (method == PropertyArchive::LoadProperty) {
        const std::string& name = archive.GetPropertyName();
        if (PropertyNameIs(name, typeKey)) {
            if (const auto* type = archive.GetPropertyAs<PropertyStorageSimple<int32_t>>())
                SetType(static_cast<ResidueStuff::ResidueType>(type->GetData()));
        } else if (PropertyNameIs(name, ribbonKey)) {
            // A size that is no number is dropped; the residue keeps its size.
            if (const auto* size = archive.GetPropertyAs<PropertyStorageSimple<float>>())
                if (std::isfinite(size->GetData()))
                    m_ribbonSize = size->GetData();
        } else {
            SubUnit::GetSetObjectProperties(archive);
        }
        return;
    }
    SubUnit::GetSetObjectProperties(archive);
    if (method == PropertyArchive::StoreProperties) {
        StoreProperty(archive, GetClassHierarchyName(), typeKey, PropertyStorageSimple<int32_t>(GetType()));
        StoreProperty(archive, GetClassHierarchyName(), ribbonKey, PropertyStorageSimple<float>(m_ribbonSize));
    } else if (method == PropertyArchive::CountProperties) {
        archive.IncrementNumberOfProperties();
        archive.IncrementNumberOfProperties();
    }
}

void Residue::SetType(const std::string& pdbName)
{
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
    return m_template != nullptr ? m_template->GetBondMethod() : &BondNull;
}

Color Residue::GetResidueColor() const { return m_template != nullptr ? m_template->GetColor() : Color::White(); }

float Residue::GetResiduepKa() const { return m_template != nullptr ? m_template->GetpKa() : 0.0f; }

float Residue::GetHydrophobicity() const { return m_template != nullptr ? m_template->GetHydrophobicity() : 0.0f; }

std::string Residue::GetInsertionCode() const
{
    const char* code = nullptr;
    if (GetProperty(kInsertionCodeKey, code) && code != nullptr)
        return code;
    return {};
}

void Residue::SetInsertionCode(const std::string& code)
{
    if (code.empty())
        RemoveProperty(kInsertionCodeKey);
    else
        SetProperty(kInsertionCodeKey, code.c_str(), 0);
}

float Residue::GetRibbonSize() const { return m_ribbonSize; }

void Residue::SetRibbonSize(float size) { m_ribbonSize = size; }

void Residue::SetDefaultColor() { SetColor(GetResidueColor()); }

ObjectProperty Residue::GetPropertyAsObjectProperty(const std::string& name) const
{
    if (name.empty())
        return {};
    const ResidueField field = ResidueFieldOf(name);
    const char* shown = ResidueFieldName(field);
    switch (field) {
    case ResidueField::Type:
    case ResidueField::Symbol:
    case ResidueField::SymbolAndID:
    case ResidueField::Abbreviation:
        return ObjectProperty(shown, GetPropertyAsString(shown), 1, ObjectProperty::Text);
    case ResidueField::Hydrophobicity:
        return ObjectProperty(shown, GetHydrophobicity(), 1, ObjectProperty::Text);
    case ResidueField::RibbonSize:
        return ObjectProperty(shown, GetRibbonSize(), 3, ObjectProperty::Text);
    case ResidueField::None:
        break;
    }
    return SubUnit::GetPropertyAsObjectProperty(name);
}

int Residue::GetProperties(ObjectPropertyArray& properties) const
{
    SubUnit::GetProperties(properties);
    for (const auto& entry : kResidueFields)
        properties.push_back(GetPropertyAsObjectProperty(entry.name));
    return static_cast<int>(properties.size());
}

std::string Residue::GetPropertyAsString(const std::string& name) const
{
    if (name.empty())
        return {};
    switch (ResidueFieldOf(name)) {
    case ResidueField::Type: return GetLongName();
    case ResidueField::Symbol: return GetSymbol();
    // Formats the symbol directly: a residue without a record shows its ID alone.
    case ResidueField::SymbolAndID: return FormatText("%s%d", GetSymbol().c_str(), GetID());
    case ResidueField::Abbreviation: return GetAbbreviation();
    case ResidueField::Hydrophobicity: return FormatText("%.3f", GetHydrophobicity());
    case ResidueField::RibbonSize: return FormatText("%.2f", GetRibbonSize());
    case ResidueField::None: break;
    }
    return SubUnit::GetPropertyAsString(name);
}

bool Residue::SetPropertyFromString(const std::string& name, const std::string& value)
{
    if (name.empty())
        return false;
    switch (ResidueFieldOf(name)) {
    case ResidueField::RibbonSize: {
        // One number from the start, blanks before it skipped and the rest ignored. Infinity
        // and not-a-number are no sizes.
        double size = 0;
        if (ParseDouble(value, size) == 0 || !std::isfinite(static_cast<float>(size)))
            return false;
        SetRibbonSize(static_cast<float>(size));
        return true;
    }
    case ResidueField::None: return SubUnit::SetPropertyFromString(name, value);
    default: return false;
    }
}

}  // namespace Halcyne
