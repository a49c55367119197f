// Drawing carbon chains and rings in steps: CmdSproutChain draws a zigzag chain and
// CmdSproutRing a ring, as a new molecule or grown from an atom (a ring also onto a bond). Each
// step of a drag names the atoms the step before drew; its run deletes them and draws afresh,
// and Merge folds the steps into one history entry that replays as the drag ran.
#pragma once

#include "commands/AtomEditCommands.h"
#include "commands/CommandRuntime.h"

namespace Halcyne {
class Object;
class OrdCollection;
}

// What the chain and the ring share: references, drawing values, and the deletion of the
// previous step's atoms.
class CmdSproutBase : public CmdSketch {
public:
    // Replaces the collection's contents by the atoms the last run made, found in the
    // document given.
    void GetCreatedAtoms(const Halcyne::ChemDoc* doc, Halcyne::OrdCollection& atoms) const;

    const Halcyne::Point3d& GetOrigin() const { return m_origin; }
    const Halcyne::Point3d& GetDirection() const { return m_direction; }
    int GetCount() const { return m_count; }

protected:
    struct Drawing {
        Halcyne::Point3d origin;
        Halcyne::Point3d direction;
        int count = 0;
        bool flip = false;
        int displayStyle = 0;
    };
    CmdSproutBase() = default;
    CmdSproutBase(const Halcyne::Object* start, const Halcyne::OrdCollection& previous, const Drawing& drawing);
    CmdSproutBase(const CmdSproutBase&) = default;

    // Deselects everything and deletes the previous step's atoms (an emptied molecule with
    // them); false, changing nothing, for drawing values that cannot be drawn.
    bool BeginRun(Halcyne::ChemDoc* doc);
    // Takes over the later step's drawing values; the start and previous references stay
    // this entry's, which name objects of the state the entry replays from.
    void TakeDrawing(const CmdSproutBase& later);
    void KeepCreated(const Halcyne::OrdCollection& atoms);

    Halcyne::OIV m_start;
    Halcyne::OIV::Array m_previous;
    bool m_flip = false;
    Halcyne::Point3d m_origin;
    Halcyne::Point3d m_direction;
    int m_count = 0;
    Halcyne::OIV::Array m_created;
    int m_displayStyle = 0;
};

class CmdSproutChain : public CmdSproutBase {
    CMD_DECLARE_DYNAMIC(CmdSproutChain)

public:
    CmdSproutChain(const Halcyne::Object* start, const Halcyne::OrdCollection& previous,
                   const Halcyne::Point3d& origin, const Halcyne::Point3d& direction, int count, int flip,
                   int displayStyle, int orientToView);
    CmdSproutChain(const CmdSproutChain&) = default;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Sprout Chain"; }
    bool Merge(const Halcyne::Command* next) override;

private:
    bool m_orientToView = false;
};

class CmdSproutRing : public CmdSproutBase {
    CMD_DECLARE_DYNAMIC(CmdSproutRing)

public:
    CmdSproutRing(const Halcyne::Object* start, const Halcyne::OrdCollection& previous,
                  const Halcyne::Point3d& origin, const Halcyne::Point3d& direction, int ringSize, int flip,
                  int displayStyle);
    CmdSproutRing(const CmdSproutRing&) = default;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Sprout Ring"; }
    bool Merge(const Halcyne::Command* next) override;
};
