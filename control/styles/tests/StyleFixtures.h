// Documents for the style pages and the label dialog, built in code: bonded molecules drawn in
// a chosen atom style, a protein chain (or its C-alpha atoms alone), a nucleic-acid chain,
// atom labels, a crystal cell and molecular surfaces.
#pragma once

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/tests/RealisticDocument.h"
#include "datamodel/surface/Annotation.h"
#include "datamodel/surface/SolidSurface.h"

#include <string>
#include <vector>

namespace styletest {

using namespace Halcyne;
using Halcyne::realistic::AddAtom;

// A bonded chain of n carbons, each atom drawn in the style.
inline Molecule* AddCarbonChain(Object* parent, int n, long style, double y = 0)
{
    auto* molecule = new Molecule(parent);
    molecule->SetLabel("chain");
    Atom3d* previous = nullptr;
    for (int i = 0; i < n; ++i) {
        Atom3d* atom = AddAtom(molecule, "C", ("C" + std::to_string(i + 1)).c_str(), Point3d(1.5 * i, y, 0));
        if (previous != nullptr)
            previous->MakeBond(atom, Bond::Single);
        previous = atom;
    }
    for (int i = 0; i < molecule->GetNumChildren(); ++i)
        molecule->GetChild(i)->SetDisplayStyle(style);
    return molecule;
}

// A protein chain whose residues hold their C-alpha atoms only.
inline AminoAcidChain* AddCAlphaChain(Object* parent, int n)
{
    auto* chain = new AminoAcidChain(parent);
    chain->SetLabel("CA");
    for (int i = 0; i < n; ++i) {
        auto* residue = new AminoAcid(chain);
        residue->SetType("GLY");
        AddAtom(residue, "C", "CA", Point3d(3.8 * i, 10, 0));
    }
    return chain;
}

inline Object* AddNucleicChain(Object* parent, double x = 10)
{
    auto* chain = new NucleicAcidChain(parent);
    chain->SetLabel("B");
    const char* names[] = {"DA", "DC", "DG"};
    for (int i = 0; i < 3; ++i) {
        auto* residue = new NucleicAcid(chain);
        residue->SetType(names[i]);
        residue->SetLabel(names[i]);
        const Point3d base(x + 3.4 * i, 5, 0);
        Atom3d* p = AddAtom(residue, "P", "P", base);
        Atom3d* c = AddAtom(residue, "C", "C1'", base + Point3d(1.2, 1.0, 0.3));
        p->MakeBond(c, Bond::Single);
    }
    return chain;
}

inline SolidSurface* AddSurface(Molecule* molecule)
{
    const OrdCollection atoms(DescendentIterator(molecule, Atom::classType, false));
    return new SolidSurface(molecule, atoms);
}

// Labels every atom of the molecule with the text.
inline void LabelAtoms(Molecule* molecule, const std::string& text)
{
    std::vector<Geometric*> atoms;
    for (int i = 0; i < molecule->GetNumChildren(); ++i)
        if (auto* atom = dynamic_cast<Atom3d*>(molecule->GetChild(i)))
            atoms.push_back(atom);
    for (Geometric* atom : atoms)
        Annotation::Create(atom, text);
}

} // namespace styletest
