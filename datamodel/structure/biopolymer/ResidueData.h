// ResidueData: one record of the residue pool, made from one row of the built-in residue table.
// Only the pool fills records; a record never changes afterwards and is never stored.
#pragma once

#include <string>

#include "core/Color.h"
#include "datamodel/structure/biopolymer/ResidueStuff.h"
#include "platform/Object.h"

namespace Halcyne {

class Residue;
class ResiduePool;

// A bond template: bonds the atoms of one residue; 1 when every required bond was made.
using ResidueBondMethod = int (*)(Residue*);

class ResidueData : public CObject {
public:
    ResidueData() = default;
    ResidueData& operator=(const ResidueData&) = default;
    ~ResidueData() override = default;

    ResidueStuff::ResidueType GetType() const { return m_type; }
    ResidueStuff::LSType GetLSType() const { return m_lsType; }
    const std::string& GetPDBName() const { return m_pdbName; }
    const std::string& GetSymbol() const { return m_symbol; }
    const std::string& GetAbbreviation() const { return m_abbreviation; }
    const std::string& GetName() const { return m_name; }
    float GetHydrophobicity() const { return m_hydrophobicity; }
    float GetpKa() const { return m_pKa; }
    const Color& GetColor() const { return m_color; }
    ResidueBondMethod GetBondMethod() const { return m_bondMethod; }

private:
    friend class ResiduePool;

    ResidueData(const ResidueData&) = default;

    void SetType(ResidueStuff::ResidueType type) { m_type = type; }
    void SetLSType(ResidueStuff::LSType lsType) { m_lsType = lsType; }
    void SetPDBName(const std::string& name) { m_pdbName = name; }
    void SetSymbol(const std::string& symbol) { m_symbol = symbol; }
    void SetAbbreviation(const std::string& abbreviation) { m_abbreviation = abbreviation; }
    void SetName(const std::string& name) { m_name = name; }
    void SetHydrophobicity(float value) { m_hydrophobicity = value; }
    void SetpKa(float value) { m_pKa = value; }
    void SetColor(const Color& color) { m_color = color; }
    void SetBondMethod(ResidueBondMethod method) { m_bondMethod = method; }

    ResidueStuff::ResidueType m_type = ResidueStuff::Unknown;
    ResidueStuff::LSType m_lsType = ResidueStuff::NoClass;
    std::string m_pdbName;
    std::string m_symbol;
    std::string m_abbreviation;
    std::string m_name;
    float m_hydrophobicity = 0;
    float m_pKa = 0;
    ResidueBondMethod m_bondMethod = nullptr;
    Color m_color;
};

}  // namespace Halcyne
