// ChiralityMonitor: labels the stereo centres among the carbon atoms below its parent ("R",
// "S", "ProR", "ProS") with 3-D text on each atom. It watches every atom, bond, positioned
// object and new node below the parent (and below each chiral atom's parent) and collects the
// centres afresh at the next drawing after any change. The atoms are held by identifier, so a
// deleted atom is simply no longer found.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace Halcyne {

class Atom3d;

class ChiralityMonitor : public GeometryMonitor {
    HALCYNE_DECLARE_CLASS(ChiralityMonitor)

public:
    // Watches the parent's subtree; green.
    explicit ChiralityMonitor(Object* parent);
    ~ChiralityMonitor() override;
    ChiralityMonitor& operator=(const ChiralityMonitor&) = delete;

    // Always a copy: the monitor goes with the molecule it watches, though that is an item.
    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The base's data, then the tree flag as one byte.
    void Serialize(CArchive& ar) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    // "Chiral atoms" is read only.
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    // The labels the last drawing added.
    virtual int GetNumberOfChiralAtoms() const { return m_numChiralAtoms; }
    bool GetTreeMonitor() const { return m_treeMonitor; }
    // The atoms found by the last calculation that still exist, in the order found.
    std::vector<Atom3d*> GetChiralAtoms() const;

protected:
    ChiralityMonitor() = default;
    // The found atoms are not copied: the copy collects its own.
    ChiralityMonitor(const ChiralityMonitor& other);

    // Carbon stereo centres of the collection join the set (their parents are watched too);
    // atoms found not to be centres leave it.
    void CollectChiralAtoms(const std::vector<Atom3d*>& atoms);
    void Calculate() override;
    void NormalDisplay(DisplayList3D& list) override;
    bool ShouldDeleteMonitor() const override { return false; }

private:
    static const PropertyList<ChiralityMonitor> kProperties;

    // The four subtree events, on the object or off it.
    void WatchSubtree(Object* object, bool on);

    bool m_treeMonitor = false;
    std::vector<uint32_t> m_chiralAtoms;          // identifiers, in the order found
    std::unordered_set<uint32_t> m_chiralMembers; // the same, for membership
    int m_numChiralAtoms = 0;
};

} // namespace Halcyne
