// HarmonicAtomRestraint: the force-field term that restrains a set of atoms harmonically (a
// force constant, mass weighting on or off). It keeps and draws its atoms as the fixed-atom
// constraint does and deletes itself when its last atom goes.
#pragma once

#include "datamodel/measure/Constraint.h"

namespace Halcyne {

class HarmonicAtomRestraint : public Restraint {
    HALCYNE_DECLARE_CLASS(HarmonicAtomRestraint)

public:
    // The atoms among the objects, each once.
    explicit HarmonicAtomRestraint(const BaseCollection& objects);
    HarmonicAtomRestraint(Object* parent, const BaseCollection& objects);
    ~HarmonicAtomRestraint() override;

    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void FinishLoading(unsigned schema) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    virtual void GetAtoms(BaseCollection& out) const;
    virtual double GetForceConstant() const { return m_forceConstant; }
    virtual void SetForceConstant(double value) { m_forceConstant = value; }
    virtual bool CheckUseMassWeighting() const { return m_useMassWeighting; }
    virtual void SetUseMassWeighting(bool on) { m_useMassWeighting = on; }
    virtual LogicalIdentifierSet GetLogicalAtoms() const;

protected:
    HarmonicAtomRestraint();
    explicit HarmonicAtomRestraint(Object* parent);
    HarmonicAtomRestraint(const HarmonicAtomRestraint& other);

    std::string FormatLabel(const std::string& label) const override { return "Harmonic:" + label; }
    // Deletes the restraint when a deletion leaves it without atoms.
    void AtomChanged(Event& event) override;
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<HarmonicAtomRestraint> kProperties;

    ConstraintAtomSet m_atoms{*this};
    // Loaded atoms by identifier, added once the document is in place.
    std::vector<uint32_t> m_loadedAtoms;
    double m_forceConstant = 1.0;
    bool m_useMassWeighting = true;
};

} // namespace Halcyne
