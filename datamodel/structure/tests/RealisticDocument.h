// A small document with what users bring, built in code: a bonded protein chain (its peptide
// bonds made before the residues' own, as readers make them), a ligand with a ring and a
// double bond and a conformation of it, a crystal cell with symmetry that is built, and a
// trajectory of three steps. Used by the damaged-document tests and to make fuzz seeds.
#pragma once

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "datamodel/structure/dynamics/ObjectFrame.h"
#include "datamodel/structure/dynamics/Trajectory.h"
#include "datamodel/structure/dynamics/TrajectoryFrame.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/BackboneTestGeometry.h"

#include <cmath>
#include <string>

namespace Halcyne::realistic {

inline Atom3d* AddAtom(Object* parent, const char* symbol, const char* label, const Point3d& at)
{
    auto* atom = new Atom3d(parent, symbol);
    atom->SetLabel(label);
    atom->SetXYZ(at);
    return atom;
}

// An alanine chain of n residues: N, CA, C, O, CB and the amide H, bonded.
inline AminoAcidChain* AddProteinChain(Object* parent, std::size_t n)
{
    auto* chain = new AminoAcidChain(parent);
    chain->SetLabel("A");
    Atom3d* previousCarbon = nullptr;
    for (const Protein::BackboneResidue& b : backbone_fixture::AlphaHelix(n)) {
        auto* residue = new AminoAcid(chain);
        residue->SetType("ALA");
        Atom3d* nitrogen = AddAtom(residue, "N", "N", b.nitrogen);
        Atom3d* alpha = AddAtom(residue, "C", "CA", b.cAlpha);
        Atom3d* carbon = AddAtom(residue, "C", "C", b.carbon);
        Atom3d* oxygen = AddAtom(residue, "O", "O", b.oxygen);
        Atom3d* beta = AddAtom(residue, "C", "CB", b.cAlpha + Point3d(0.5f, 1.2f, 0.6f));
        if (previousCarbon != nullptr)
            previousCarbon->MakeBond(nitrogen, Bond::Single);
        nitrogen->MakeBond(alpha, Bond::Single);
        alpha->MakeBond(carbon, Bond::Single);
        carbon->MakeBond(oxygen, Bond::Double);
        alpha->MakeBond(beta, Bond::Single);
        if (b.hasHydrogen)
            nitrogen->MakeBond(AddAtom(residue, "H", "H", b.hydrogen), Bond::Single);
        previousCarbon = carbon;
    }
    return chain;
}

// Benzoic acid: an aromatic ring, a carboxyl with a double bond.
inline Molecule* AddLigand(Object* parent)
{
    auto* ligand = new Molecule(parent);
    ligand->SetLabel("BEZ");
    Atom3d* ring[6];
    for (int i = 0; i < 6; ++i) {
        const double angle = i * 3.14159265358979 / 3.0;
        ring[i] = AddAtom(ligand, "C", ("C" + std::to_string(i + 1)).c_str(),
                          Point3d(20 + 1.39 * std::cos(angle), 1.39 * std::sin(angle), 0));
    }
    for (int i = 0; i < 6; ++i)
        ring[i]->MakeBond(ring[(i + 1) % 6], Bond::Aromatic);
    Atom3d* carboxyl = AddAtom(ligand, "C", "C7", Point3d(22.9, 0, 0));
    ring[0]->MakeBond(carboxyl, Bond::Single);
    carboxyl->MakeBond(AddAtom(ligand, "O", "O1", Point3d(23.5, 1.1, 0)), Bond::Double);
    carboxyl->MakeBond(AddAtom(ligand, "O", "O2", Point3d(23.5, -1.1, 0)), Bond::Single);
    return ligand;
}

// A monoclinic cell in P 1 21/c 1 with a bonded pair of own atoms, built with packing.
inline Cell3d* AddCrystal(Object* parent)
{
    const double lengths[3] = {5.1, 6.2, 7.3};
    const double angles[3] = {90.0, 101.5, 90.0};
    auto* cell = new Cell3d(parent, angles, lengths, 14, "", 0);
    cell->SetLabel("cell");
    Atom3d* a = AddAtom(cell, "C", "C1", Point3d(0.1, 0.2, 0.3) * cell->GetFracToCart());
    Atom3d* b = AddAtom(cell, "O", "O1", Point3d(0.25, 0.2, 0.3) * cell->GetFracToCart());
    a->MakeBond(b, Bond::Double);
    cell->Build(Cell3d::BuildInfo(SymBuildDefault, 0.05, true, LatticeOffset(1, 1, 1)));
    return cell;
}

// Three steps over the ligand's first atoms, and a conformation of the ligand.
inline Trajectory* AddTrajectory(Object* parent, Molecule* ligand)
{
    auto* store = new Object(parent);
    store->SetLabel("frames");
    auto* trajectory = new Trajectory();
    trajectory->SetLabel("run");
    trajectory->SetParent(parent);
    for (int s = 1; s <= 3; ++s) {
        auto* step = new TrajectoryFrame();
        step->SetLabel("step" + std::to_string(s));
        step->SetParent(parent);
        for (int i = 0; i < 2; ++i) {
            auto* frame = new ObjectFrame();
            frame->SetParent(store);
            step->AddFrame(static_cast<Object*>(ligand->GetChild(i)), frame);
        }
        trajectory->AddFrame(step);
    }
    new Conformation(ligand, false);
    return trajectory;
}

inline void BuildDocument(ChemDoc& doc, std::size_t residues = 8)
{
    TreeRoot* root = doc.GetTreeRoot();
    AddProteinChain(root, residues);
    Molecule* ligand = AddLigand(root);
    AddCrystal(root);
    AddTrajectory(root, ligand);
}

} // namespace Halcyne::realistic
