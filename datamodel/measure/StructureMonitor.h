// StructureMonitor: the valence check. Atoms whose bond orders add up to more than their
// element and formal charge allow are marked with red rings, those with less, when asked, with
// cyan ones, optionally labelled "Over" and "Under". A tree monitor watches every atom below
// its parent, a selection monitor a set of atoms.
#pragma once

#include "datamodel/measure/GeometryMonitor.h"

#include <vector>

namespace Halcyne {

class Atom;
template <class C>
class ShownPropertyList;

class StructureMonitor : public GeometryMonitor {
    HALCYNE_DECLARE_CLASS(StructureMonitor)

public:
    // A tree monitor over every atom and bond below the parent.
    explicit StructureMonitor(Object* parent);
    // A selection monitor over the collection.
    StructureMonitor(Object* parent, const OrdCollection& atoms);

    std::unique_ptr<Base> ShallowCopy() const override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    // The base's object-graph form, then three bytes: the tree flag, show under-valence and
    // show labels.
    void Serialize(CArchive& ar) override;

    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;

    virtual bool GetDisplayUnderValence() const { return m_showUnder; }
    virtual void SetDisplayUnderValence(bool show) { m_showUnder = show; }
    virtual bool GetDisplayLabels() const { return m_showLabels; }
    virtual void SetDisplayLabels(bool show) { m_showLabels = show; }
    // The counts of the latest recalculation.
    virtual int GetNumUnderValenceAtoms() const { return static_cast<int>(m_under.size()); }
    virtual int GetNumOverValenceAtoms() const { return static_cast<int>(m_over.size()); }
    bool IsTreeMonitor() const { return m_tree; }

    // Every unclipped element becomes an item watched for its moves.
    void CollectAtoms(const OrdCollection& objects);

protected:
    StructureMonitor();
    StructureMonitor(const StructureMonitor& other);

    bool ShouldDeleteMonitor() const override { return false; }
    void Calculate() override;
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<StructureMonitor> kProperties;
    static const ShownPropertyList<StructureMonitor> kShown;

    void RegisterParentEvents(bool allEvents);
    void UnregisterParentEvents();
    // Three rings around the atom and, with labels on, the text at its label anchor.
    void DrawMark(const Atom& atom, const char* text, const Color& color, DisplayList3D& list) const;

    bool m_tree = false;
    bool m_showUnder = true;
    bool m_showLabels = false;
    // By identifier: an atom deleted since the recalculation is skipped.
    std::vector<uint32_t> m_over;
    std::vector<uint32_t> m_under;
};

} // namespace Halcyne
