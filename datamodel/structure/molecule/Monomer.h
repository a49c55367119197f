// Monomer: a sub-unit that can mark some of its atoms as backbone atoms and reports its weight.
#pragma once

#include "datamodel/structure/molecule/SubUnit.h"

namespace Halcyne {

class OrdCollection;

class Monomer : public SubUnit {
    HALCYNE_DECLARE_CLASS(Monomer)

public:
    explicit Monomer(Object* parent);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    // Gives every object of the collection the integer property "_Backbone" 1.
    virtual void AssignBackboneAtoms(const OrdCollection& atoms);
    // Appends the direct child atoms carrying "_Backbone", in child order; how many.
    virtual int GetBackboneAtoms(OrdCollection& atoms) const;
    virtual int GetNumberBackboneAtoms() const;
    // The summed atomic weights of the atoms below, image atoms left out.
    virtual float CalculateWeight() const;

    // Adds the read-only "Monomer Weight".
    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

protected:
    Monomer();
    Monomer(const Monomer& other);

private:
    Monomer& operator=(const Monomer&) { return *this; }
};

}  // namespace Halcyne
