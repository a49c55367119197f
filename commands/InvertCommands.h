// Stereo inversion: CmdInvert mirrors what is selected (whole molecules through a plane, double
// bonds outside rings between cis and trans, stereo centres by swapping substituents and
// relaxing the neighbourhood); CmdStereochemistry sets an atom to a requested chirality,
// inverting it when it has the opposite one, or sets and clears the extra marks.
#pragma once

#include "core/Matrix4x4.h"
#include "datamodel/object/Command.h"
#include "datamodel/structure/molecule/Atom.h"

#include <memory>
#include <string>
#include <vector>

namespace Halcyne {
class Atom3d;
class Bond;
}

class CmdInvert : public Halcyne::Command {
public:
    CmdInvert() = default;
    CmdInvert(const CmdInvert&) = default;
    static std::unique_ptr<CmdInvert> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Invert"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

    virtual std::string GetMenuName(const Halcyne::ChemDoc* doc) const;
    // Each molecule reflected through the plane z = its centre's z.
    virtual void InvertSelectedMolecules(const std::vector<Halcyne::Object*>& molecules);
    // Non-ring bonds of order between 1 and 2.5: the smaller side turned half round the bond.
    virtual void InvertBond(const std::vector<Halcyne::Bond*>& bonds);
    virtual void InvertAtoms(const std::vector<Halcyne::Atom3d*>& atoms);
    virtual void InvertOneAtom(Halcyne::Atom3d* atom);
    // The atoms reachable from start without entering across or across's other neighbours.
    virtual int CollectAtoms(std::vector<Halcyne::Atom3d*>& out, Halcyne::Atom3d* start, Halcyne::Atom3d* across);
    virtual void TransformAtoms(const std::vector<Halcyne::Atom3d*>& atoms, const Halcyne::Matrix4x4& matrix);
    virtual bool CheckForAtoms(const Halcyne::ChemDoc* doc) const;
    virtual bool CheckForBonds(const Halcyne::ChemDoc* doc) const;
    virtual bool CheckForMolecules(const Halcyne::ChemDoc* doc) const;

    // Relaxes the atoms within 8 bonds of the atom, holding the atom and everything further.
    void CleanAroundAtom(Halcyne::Atom3d* atom);
};

class CmdStereochemistry : public CmdInvert {
public:
    explicit CmdStereochemistry(Halcyne::Atom::Chirality chirality = Halcyne::Atom::ChiralityUndetermined)
        : m_chirality(chirality)
    {
    }
    CmdStereochemistry(const CmdStereochemistry&) = default;
    static std::unique_ptr<CmdStereochemistry> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Inverts only between R and S or ProR and ProS; 6 and 7 set their mark; any other
    // request moves nothing and clears the mark.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Change Stereochemistry"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

private:
    Halcyne::Atom::Chirality m_chirality;
};
