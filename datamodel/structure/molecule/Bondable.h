// Bondable: the node of the molecular graph, a placed object that owns a list of bonds to other
// bondable objects, with the graph queries of the whole system (neighbours, fragments, paths,
// terminal and ring tests) and MakeBond, the one way to make a bond.
#pragma once

#include "datamodel/object/Geometric.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/BondList.h"

#include <vector>

namespace Halcyne {

class BaseCollection;
class Filter;
class SetCollection;

class Bondable : public Geometric3d {
    HALCYNE_DECLARE_CLASS(Bondable)

public:
    ~Bondable() override;

    int GetNumBonds() const { return static_cast<int>(m_bonds.size()); }
    int GetNumAttached() const { return static_cast<int>(m_bonds.size()); }
    // The index must be below GetNumBonds().
    Bond* GetBond(int index) const { return m_bonds[static_cast<std::size_t>(index)]; }

    // The other end of the bond at that position.
    Bondable* GetAttached(int index) const;
    // Writes at most max other ends, in list order; returns how many.
    int GetAttached(const Bondable** out, int max) const;
    void GetAttached(BaseCollection& collection) const;
    void GetAttached(BaseCollection& collection, const Filter& filter) const;
    // The index of the first bond whose other end is other, or -1.
    int GetAttachedPosition(const Bondable* other) const;

    Bond* FindBond(const Bondable* other) const;
    bool IsBonded(const Bondable* other) const { return FindBond(other) != nullptr; }
    // An existing bond only changes type; a new one goes under the nearest common ancestor.
    Bond* MakeBond(Bondable* other, Bond::BondType type);
    // As above, but a new bond goes under parent.
    Bond* MakeBond(Object* parent, Bondable* other, Bond::BondType type);

    // The connected fragment of this object, walked depth first in bond-list order. Barrier
    // atoms and bonds are not crossed; with includeBarriers they are added to the results.
    void GetFragment(SetCollection* atoms, SetCollection* bonds, const SetCollection* barrierAtoms,
                     const SetCollection* barrierBonds, bool includeBarriers) const;
    bool IsInSameFragment(const Bondable* other) const;
    // Whether some walk of length - 1 bonds ends at other (or, with acceptShorter, at most
    // length - 1 bonds away).
    bool HasPathOfLength(const Bondable* other, int length, bool acceptShorter) const;
    virtual bool IsTerminal() const { return m_bonds.size() < 2; }
    virtual bool IsInRing() const;
    bool HasNoVisibleBonds() const;

    // Merges other into this object (BondFusing.cpp): other's bonds are remade on this object
    // with their types and ring flags, and other is deleted.
    void Fuse(Bondable* other);

    void Activate() override;
    void Deactivate() override;
    void SetClipped(bool clipped) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void FinishTreeCopy() override;
    void Serialize(CArchive& ar) override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

protected:
    friend class Bond;

    Bondable();
    explicit Bondable(Object* parent);
    // Copies the placed part. Outside a TreeCopy the copy starts without bonds; within one it
    // keeps the original's bond list as places that the bonds' copies take (so that each atom
    // keeps its bond order through checkpoints), and what no copy took is dropped when the
    // TreeCopy ends.
    Bondable(const Bondable& other);
    // Graph nodes are not assigned.
    Bondable& operator=(const Bondable&) { return *this; }

    // MakeBond for a caller that has just found no bond to other.
    Bond* MakeNewBond(Bondable* other, Bond::BondType type);

    virtual void AddBond(Bond* bond) { m_bonds.push_back(bond); }
    virtual void RemoveBond(int index);
    virtual void RemoveBond(Bond* bond);
    virtual void RemoveAllBonds();

private:
    static const PropertyList<Bondable> kProperties;

    // Takes a bond read from a stream into the list (see Bond::LinkLoaded).
    void TakeLoadedBond(Base* object);
    // Keeps exactly one entry of the bond, adding it when absent.
    void KeepBondOnce(Bond* bond);
    void DropBond(Bond* bond);
    // Puts the copy of a bond where its original stands in the list, or at the end.
    void TakeCopiedBond(const Bond* original, Bond* copy);
    // Before a long list changes other than at its end: hybridization walks start again.
    void AgeMemo() const;

    // May share its tail with the next class level's fields.
    [[no_unique_address]] BondList m_bonds;
};

} // namespace Halcyne
