// HBondMonitor: the hydrogen bonds among the atoms below its parent (tree monitor) or between
// a set of atoms and the rest (selection monitor), each drawn as a dashed line from the donor
// to the acceptor. The search takes its candidates from the core grid and tests them in the
// order a plain donor-by-acceptor scan would, so drawings cost the atoms times their
// neighbours.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"

#include <vector>

namespace Halcyne {

class Atom;
template <class C>
class ShownPropertyList;

class HBondMonitor : public GeometryMonitor {
    HALCYNE_DECLARE_CLASS(HBondMonitor)

public:
    static constexpr double kDefaultHydrogenLimit = 6.25; // 2.5 squared
    static constexpr double kDefaultHeavyLimit = 10.25;

    // A tree monitor over every atom below the parent.
    explicit HBondMonitor(Object* parent);
    // A selection monitor over the atoms of the collection; internal pairs them among
    // themselves too.
    HBondMonitor(Object* parent, const OrdCollection& atoms, bool internal);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The base's object-graph form, then one byte: the tree flag.
    void Serialize(CArchive& ar) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    // "Distance Criterion": a distance in (0, 100] sets both limits (squared; the heavy-atom
    // one 1.65 times the hydrogen one).
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // The count of the latest drawing.
    virtual int GetNumberOfHydrogenBonds() const { return m_count; }
    // The squared hydrogen-donor limit.
    virtual double GetDistanceCriterion() const { return m_hydrogenLimit; }
    // Takes a squared distance; the heavy-atom limit stays.
    virtual void SetDistanceCriterion(double squaredLimit) { m_hydrogenLimit = squaredLimit; }
    virtual bool GetDisplayInternalHBonds() const { return m_internal; }
    virtual void SetDisplayInternalHBonds(bool internal) { m_internal = internal; }
    // The squared limit when the donor is not a hydrogen.
    double GetHeavyAtomCriterion() const { return m_heavyLimit; }
    bool IsTreeMonitor() const { return m_tree; }

    // Both visible-or-displayed tests, the distance within the donor's limit (the limit itself
    // included), and no chain of four bonds or fewer between the two.
    bool IsHBondingPair(const Point3d& acceptorPosition, const Point3d& donorPosition, Atom* acceptor,
                        Atom* donor) const;
    void CollectDonorAtoms(const OrdCollection& atoms);
    void CollectAcceptorAtoms(const OrdCollection& atoms);

protected:
    HBondMonitor();
    HBondMonitor(const HBondMonitor& other);

    bool ShouldDeleteMonitor() const override { return false; }
    void Calculate() override;
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<HBondMonitor> kProperties;
    static const ShownPropertyList<HBondMonitor> kShown;

    // The limit for this donor.
    double LimitFor(const Atom* donor) const;
    void RegisterParentEvents();
    void Collect(const OrdCollection& atoms, bool (*wanted)(const Atom&));

    bool m_tree = false;
    bool m_internal = false;
    int m_count = 0;
    double m_hydrogenLimit = kDefaultHydrogenLimit;
    double m_heavyLimit = kDefaultHeavyLimit;
};

} // namespace Halcyne
