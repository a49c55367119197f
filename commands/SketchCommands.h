// Drawing a structure atom by atom: CmdSketchAtom adds an atom bonded to an existing one at a
// given place, CmdSketchBond bonds two existing atoms (merging their molecules and chains) and
// CmdSproutAtom grows a terminal atom again from its one neighbour with a chosen element and
// bond type. Atoms are referred to by OIV, found again at every run.
#pragma once

#include "commands/AtomEditCommands.h"

class CmdSketchAtom : public CmdSketch {
public:
    CmdSketchAtom(const Halcyne::Atom3d* parent, const Halcyne::Point3d& position, const std::string& element,
                  long bondType);
    CmdSketchAtom(const CmdSketchAtom&) = default;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // False, changing nothing, when the parent is gone or element or bond type is unknown.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Sketch Atom"; }
    // The atom the last run made, found in the document given; null when there is none.
    Halcyne::Atom3d* GetCreatedAtom(const Halcyne::ChemDoc* doc) const;

private:
    Halcyne::OIV m_parent;
    std::string m_element = "C";
    long m_bondType = 1;
    Halcyne::Point3d m_position;
    Halcyne::OIV m_created;
};

class CmdSketchBond : public CmdSketch {
public:
    CmdSketchBond(const Halcyne::Atom3d* first, const Halcyne::Atom3d* second, long bondType);
    CmdSketchBond(const CmdSketchBond&) = default;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // False, changing nothing, when an atom is gone, both are one atom or the type is unknown.
    // Only molecules merge: an atom outside any molecule brings the loose part of its fragment
    // into the other atom's molecule; the root and other containers stay.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Sketch Bond"; }

private:
    Halcyne::OIV m_first;
    Halcyne::OIV m_second;
    long m_bondType = 1;
};

class CmdSproutAtom : public CmdSketch {
public:
    CmdSproutAtom(const Halcyne::Atom3d* parent, const std::string& element, long bondType);
    CmdSproutAtom(const CmdSproutAtom&) = default;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Sprout Atom"; }

private:
    Halcyne::OIV m_parent;
    std::string m_element = "C";
    long m_bondType = 1;
};
