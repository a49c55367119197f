// Commands that change single atoms and bonds in place: bond type, element, formal charge,
// hybridization, hydrogens, and a lone new atom. CmdSketch holds the hydrogen bookkeeping that
// the change and sketch commands share: whether the edited atoms carry hydrogens (to rebuild
// them afterwards) and whether any of those is shown (to show the rebuilt ones).
#pragma once

#include "core/Point3d.h"
#include "datamodel/object/Command.h"
#include "datamodel/object/OIV.h"
#include "datamodel/structure/molecule/Atom.h"

#include <memory>
#include <string>

namespace Halcyne {
class Atom3d;
class TreeRoot;
}

class CmdSketch : public Halcyne::Command {
public:
    // Whether the element table knows the symbol, and whether the value names a bond type.
    static bool IsKnownElement(const std::string& symbol);
    static bool IsBondType(long type);

protected:
    CmdSketch() = default;
    CmdSketch(const CmdSketch&) = default;

    // Sets hasHydrogens when the atom is a hydrogen or carries one, and hydrogensShown when
    // one of those is active; nothing once hydrogensShown is set.
    static void UpdateHydrogenInfo(const Halcyne::Atom3d* atom, bool& hasHydrogens, bool& hydrogensShown);
    // With hasHydrogens, rebuilds the atom's hydrogens and shows or hides them.
    static void UpdateHydrogens(Halcyne::Atom3d* atom, bool hasHydrogens, bool hydrogensShown);
};

class CmdChangeBondType : public CmdSketch {
public:
    // 0 cycles single, double, triple; otherwise a Bond::BondType value.
    explicit CmdChangeBondType(int type) : m_type(type) {}
    CmdChangeBondType(const CmdChangeBondType&) = default;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // False, changing nothing, for a type that is no bond type.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Change Bond Type"; }
    int GetType() const { return m_type; }

private:
    int m_type = 0;
};

class CmdChangeElement : public CmdSketch {
public:
    explicit CmdChangeElement(const std::string& element) : m_element(element) {}
    CmdChangeElement(const CmdChangeElement&) = default;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // False, changing nothing, for a symbol the element table does not know.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Change Element"; }

private:
    std::string m_element = "C";
};

class CmdChangeFormalCharge : public CmdSketch {
public:
    // 0 resets the charge; otherwise the step is added to the whole charge.
    explicit CmdChangeFormalCharge(long step) : m_step(step) {}
    CmdChangeFormalCharge(const CmdChangeFormalCharge&) = default;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Change Formal Charge"; }

private:
    long m_step = 0;
};

class CmdHybridization : public Halcyne::Command {
public:
    explicit CmdHybridization(Halcyne::Atom::HybridizationType type = Halcyne::Atom::PerceiveNow) : m_type(type) {}
    CmdHybridization(const CmdHybridization&) = default;
    // "sp"/"linear" 1 ... "squareantiprism" 11, case-insensitive; anything else 12 (perceive).
    static std::unique_ptr<CmdHybridization> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Change Hybridization"; }
    Halcyne::Atom::HybridizationType GetType() const { return m_type; }

private:
    Halcyne::Atom::HybridizationType m_type;
};

class CmdHydrogens : public Halcyne::Command {
public:
    enum hOperation : int32_t { hAdd = 1, hRemove = 2, hShow = 3, hHide = 4 };

    explicit CmdHydrogens(hOperation operation = hAdd, Halcyne::Atom::HydrogenSet set = Halcyne::Atom::AllHydrogens)
        : m_operation(operation), m_set(set)
    {
    }
    CmdHydrogens(const CmdHydrogens&) = default;
    // "add", "addpolar", "show", "delete", "hide" (any case); anything else adds all.
    static std::unique_ptr<CmdHydrogens> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override;
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    hOperation GetOperation() const { return m_operation; }
    Halcyne::Atom::HydrogenSet GetSet() const { return m_set; }

private:
    hOperation m_operation;
    Halcyne::Atom::HydrogenSet m_set;
};

class CmdCreateAtom : public Halcyne::Command {
public:
    CmdCreateAtom(const Halcyne::Point3d& position, const std::string& element, long hybridization, int displayStyle)
        : m_position(position), m_element(element), m_hybridization(hybridization), m_displayStyle(displayStyle)
    {
    }
    CmdCreateAtom(const CmdCreateAtom&) = default;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // False, changing nothing, for an unknown element.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Create Atom"; }
    // The atom the last run made, found in the document given; null before a run or when it
    // is gone.
    Halcyne::Atom3d* GetCreatedAtom(const Halcyne::ChemDoc* doc) const;

private:
    Halcyne::Point3d m_position;
    std::string m_element = "C";
    long m_hybridization = 0;
    int m_displayStyle = 0;
    Halcyne::OIV m_created;
};
