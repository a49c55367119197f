// BumpMonitor: pairs of atoms closer than their van der Waals radii allow, among the atoms
// below its parent (tree monitor) or among a set of atoms (selection monitor), found again at
// each recalculation and drawn as dashed lines. Each contact is recorded from both of its atoms.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"

#include <vector>

namespace Halcyne {

class Atom;

class BumpMonitor : public GeometryMonitor {
    HALCYNE_DECLARE_CLASS(BumpMonitor)

public:
    // A tree monitor over every atom below the parent.
    explicit BumpMonitor(Object* parent);
    // A selection monitor over the atoms of the collection.
    BumpMonitor(Object* parent, const OrdCollection& atoms);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The base's object-graph form, then one byte: the tree flag.
    void Serialize(CArchive& ar) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // The recorded contacts of the latest recalculation (twice the pairs).
    virtual int GetNumberOfBumps() const { return static_cast<int>(m_first.size()); }
    bool IsTreeMonitor() const { return m_tree; }

    // Every unclipped element becomes an item watched for its moves.
    void CollectAtoms(const OrdCollection& atoms);

protected:
    BumpMonitor();
    BumpMonitor(const BumpMonitor& other);

    bool ShouldDeleteMonitor() const override { return false; }
    void Calculate() override;
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<BumpMonitor> kProperties;

    void RegisterParentEvents(bool elementChanges);

    bool m_tree = false;
    // The contacts by identifier: an atom deleted since the recalculation is skipped.
    std::vector<uint32_t> m_first;
    std::vector<uint32_t> m_second;
};

} // namespace Halcyne
