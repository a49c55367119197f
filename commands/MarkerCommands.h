// CmdAddMarker: terminal atoms give way to marker pseudo-atoms, an R-group or the head or tail
// link point of a polymer unit, which take the atom's place in the bond graph 1.55 Å from its
// one neighbour. CmdChangeElement turns markers back into atoms.
#pragma once

#include "datamodel/object/Command.h"

#include <memory>

class CmdAddMarker : public Halcyne::Command {
public:
    enum MarkerType : int32_t { MarkerRGroup = 1, MarkerHead = 2, MarkerTail = 3 };

    explicit CmdAddMarker(MarkerType type) : m_type(type) {}
    CmdAddMarker(const CmdAddMarker&) = default;
    // "RGroup", "Head", "Tail" in any case; anything else an R-group.
    static std::unique_ptr<CmdAddMarker> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // False when no selected atom has at most one neighbour (nothing recorded).
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override;
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    MarkerType GetType() const { return m_type; }

protected:
    CmdAddMarker() = default;

private:
    MarkerType m_type = static_cast<MarkerType>(0);
};
