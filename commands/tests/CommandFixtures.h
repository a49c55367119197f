// Documents the command tests run on, built in code: a small molecule with hydrogens, a protein
// chain, a nucleic-acid chain, a crystal cell, 3-D and screen labels and two 2-D shapes.
#pragma once

#include "core/Point2d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Geometric2d.h"

#include <string>

namespace Halcyne {
class Atom3d;
class Molecule;
class Object;
}

namespace commandtest {

// A 2-D annotation drawn as one segment from its position, two units right and one up.
class TestShape2d : public Halcyne::Geometric2d {
    HALCYNE_DECLARE_CLASS(TestShape2d)

public:
    TestShape2d();
    TestShape2d(Halcyne::Object* parent, const Halcyne::Point2d& at, const std::string& label);
    std::unique_ptr<Halcyne::Base> ShallowCopy() const override;

protected:
    TestShape2d(const TestShape2d& other);
    void NormalDisplay(Halcyne::DisplayList3D& list) override;
};

// Ethanol with its hydrogens, bonded, shifted by the offset; labels C1, C2, O, H1...
Halcyne::Molecule* AddEthanol(Halcyne::Object* parent, const Halcyne::Point3d& offset, const std::string& label);
// A chain of three nucleotides ("DA", "DC", "DG") with a few atoms each.
Halcyne::Object* AddNucleicAcidChain(Halcyne::Object* parent);

// What a fixture document holds.
enum class Fixture { Molecule, Protein, NucleicAcid, Cell, Annotations, Everything };
const char* FixtureName(Fixture fixture);
void BuildFixture(Halcyne::ChemDoc& doc, Fixture fixture);

// The first object of the tree with the label, or null.
Halcyne::Object* Find(const Halcyne::ChemDoc& doc, const std::string& label);

} // namespace commandtest
