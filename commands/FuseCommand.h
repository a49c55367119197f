// CmdFuse joins two separate fragments into one, by fusing two atoms (one of each fragment)
// into one atom or two bonds into one bond. The structure classes do the geometry; the command
// chooses the atoms and bonds from the selection and merges the two molecules.
#pragma once

#include "datamodel/object/Command.h"

#include <memory>
#include <string>

namespace Halcyne {
class Atom;
class Bond;
class OrdCollection;
}

class CmdFuse : public Halcyne::Command {
public:
    // The bonds and atoms of a bond fusion: a1 and a2 the second bond's ends in the order they
    // go onto the first bond's, a3 and a4 neighbours that set the turn (either may be null).
    struct BondObjects {
        Halcyne::Bond* first = nullptr;
        Halcyne::Bond* second = nullptr;
        Halcyne::Atom* a1 = nullptr;
        Halcyne::Atom* a2 = nullptr;
        Halcyne::Atom* a3 = nullptr;
        Halcyne::Atom* a4 = nullptr;
    };

    CmdFuse() = default;
    CmdFuse(const CmdFuse&) = default;
    static std::unique_ptr<CmdFuse> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // False, moving nothing, unless the selection is two atoms, two bonds, or two bonds and two
    // atoms whose bond objects can be found, of two fragments in molecules.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Fuse"; }
    bool DisplayWaitCursor(Halcyne::ChemDoc*) const override { return true; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    virtual std::string GetMenuName(const Halcyne::ChemDoc* doc) const;

    static bool GetBondObjects(const Halcyne::OrdCollection& atoms, const Halcyne::OrdCollection& bonds,
                               BondObjects& out);
};
