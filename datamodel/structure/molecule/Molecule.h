// Molecule: the tree node that groups the atoms of one molecule. It keeps only a 2-D flag;
// atom count, formula, composition, weights, volume and centre of mass are computed on demand
// from the atoms below it and shown as read-only properties.
#pragma once

#include "datamodel/object/Geometric.h"
#include "datamodel/structure/molecule/Atom.h"

#include <string>

namespace Halcyne {

class Molecule : public Geometric3d {
    HALCYNE_DECLARE_CLASS(Molecule)

public:
    explicit Molecule(Object* parent);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;
    Point3d GetXYZ() const override;
    Point3d GetAnnotationXYZ() const override;

    // Formula with implicit hydrogens: carbon, hydrogen, then by atomic number ("C6 H12 O6").
    virtual std::string CalculateMolFormula() const;
    virtual float CalculateMolWeight() const;
    virtual double CalculateExactWeight() const;
    // Mass fractions in the formula's order ("H: 0.112, O: 0.888").
    virtual std::string CalculateComposition() const;
    virtual int CalculateNumberAtoms() const;
    // Van der Waals spheres less the overlaps of bonded pairs, times 0.95 (cubic angstrom).
    virtual double CalculateFastVolume() const;
    virtual Point3d CalculateCenterOfMass() const;
    virtual void AddHydrogens(Atom::HydrogenSet set);
    virtual void RemoveHydrogens(Atom::HydrogenSet set);

    void Set2D(bool is2D) { m_is2D = is2D; }
    bool Is2D() const { return m_is2D; }
    // Whether a direct child is a 2-D conformation.
    bool Has2D() const;
    // Tells a 2-D conformation among the children: set by the conformation class, which lives in
    // a wing above this one; while it is unset no child is one.
    static bool (*isTwoDConformation)(const Object& child);

protected:
    Molecule();
    Molecule(const Molecule& other);

private:
    static const PropertyList<Molecule> kProperties;

    bool m_is2D = false;
};

} // namespace Halcyne
