// Residue: a sub-unit tied to one record of the residue table, from which it takes its codes,
// names, hydrophobicity, pKa, colour and bond template. It adds a ribbon size and a PDB
// insertion code.
#pragma once

#include <string>

#include "datamodel/structure/biopolymer/ResidueData.h"
#include "datamodel/structure/molecule/SubUnit.h"

namespace Halcyne {

class Residue : public SubUnit {
    HALCYNE_DECLARE_CLASS(Residue)

public:
    explicit Residue(Object* parent);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    // The pool's record of the PDB name ("UNK" for any other), and the record's colour.
    virtual void SetType(const std::string& pdbName);
    // The first record of the type in the pool's order; the colour stays.
    virtual void SetType(ResidueStuff::ResidueType type);
    // Each getter has a fallback for a residue without a record.
    virtual ResidueStuff::ResidueType GetType() const;
    virtual std::string GetSymbol() const;
    // The one-letter code and the ID, "%s%d"; "" without a record.
    virtual std::string GetSymbolAndID() const;
    virtual std::string GetAbbreviation() const;
    virtual std::string GetLongName() const;
    virtual std::string GetPDBName() const;
    // BondNull without a record.
    virtual ResidueBondMethod GetBondMethod() const;
    // White without a record.
    virtual Color GetResidueColor() const;
    virtual float GetResiduepKa() const;
    // The text property "_IC", "" without one.
    virtual std::string GetInsertionCode() const;
    // An empty code removes "_IC".
    virtual void SetInsertionCode(const std::string& code);
    virtual float GetHydrophobicity() const;
    virtual float GetRibbonSize() const;
    virtual void SetRibbonSize(float size);

    // The residue-table colour.
    void SetDefaultColor() override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    const ResidueData* GetResidueData() const { return m_template; }

protected:
    Residue();
    // Copies the record and the ribbon size, so that an undo restores the sizes a user set.
    Residue(const Residue& other);

private:
    static const PropertyList<Residue> kProperties;

    Residue& operator=(const Residue&) { return *this; }

    const ResidueData* m_template = nullptr;  // owned by the residue pool
    float m_ribbonSize = 1.0f;
};

}  // namespace Halcyne
