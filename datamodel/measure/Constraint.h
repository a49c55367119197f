// Constraints and restraints: the force-field terms a document carries from one program to the
// next. Nothing here computes with them; they are read with documents, copied with them, drawn
// as rings around their atoms, edited through their properties, saved again, and they delete
// themselves when atoms they depend on are deleted.
//
// Constraint: the base (enabled flag, label prefix, atom markers). Restraint: the base of the
// restraints (their own colour). FixedAtomConstraint: a watched set of atoms, which the
// harmonic atom restraint shares.
#pragma once

#include "datamodel/object/Geometric.h"
#include "datamodel/structure/molecule/AtomSet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Halcyne {

class Constraint;
class Monitor;
template <class C>
class PropertyList;

// The atoms of a constraint: each handled deletion is reported to the owner afterwards.
class ConstraintAtomSet : public AtomSet {
public:
    explicit ConstraintAtomSet(Constraint& owner) : m_owner(&owner) {}
    // The same atoms, watched for the new owner.
    ConstraintAtomSet(Constraint& owner, const ConstraintAtomSet& other) : AtomSet(other), m_owner(&owner) {}
    ConstraintAtomSet(const ConstraintAtomSet&) = delete;
    ConstraintAtomSet& operator=(const ConstraintAtomSet&) = delete;

    // The atoms in the set's order.
    std::vector<Atom*> GetAtomList() const;
    // Within a tree copy: the counterparts of the atoms inside the copy, in order; the others go.
    void RepointToCopies();
    // Once a load is complete: the objects the stored identifiers still name, in order; the
    // identifiers are then forgotten.
    void AddLoaded(std::vector<uint32_t>& oids);

protected:
    void ProcessAtomEvent(Event& e) override;

private:
    Constraint* m_owner;
};

class Constraint : public Geometric {
    HALCYNE_DECLARE_CLASS(Constraint)

public:
    // Opaque blue.
    static constexpr Color kConstraintColor{0, 0, 255, 0};

    Constraint& operator=(const Constraint&) = delete;

    void GetSetObjectProperties(PropertyArchive& archive) override;
    ObjectProperty GetPropertyAsObjectProperty(const std::string& name) const override;
    int GetProperties(ObjectPropertyArray& properties) const override;
    std::string GetPropertyAsString(const std::string& name) const override;
    bool SetPropertyFromString(const std::string& name, const std::string& value) override;
    // The stored label behind the kind's prefix.
    std::string GetLabel() const override;

    // The flag changes nothing else: no event, no change in drawing.
    virtual bool CheckEnabled() const { return m_enabled; }
    virtual void Disable() { m_enabled = false; }
    virtual void Enable() { m_enabled = true; }
    virtual Color GetDefaultColor() const { return kConstraintColor; }

    // The mean position of the atoms among the objects; the origin without any.
    static Point3d CalculateAtomCentroid(const BaseCollection& objects);
    // Three rings around each visible, displayed, active atom among the objects, a little
    // larger than the atom as drawn, tagged with the identifier.
    static void DisplayAtomMarkers(const BaseCollection& objects, unsigned oid, const Color& colour,
                                   DisplayList3D& list);

protected:
    Constraint();
    explicit Constraint(Object* parent);
    Constraint(const Constraint& other) = default;

    // The label unchanged; a kind puts its prefix in front.
    virtual std::string FormatLabel(const std::string& label) const { return label; }
    // After the atom set handled an event of one of its atoms; nothing here.
    virtual void AtomChanged(Event& event);
    // Deletes this constraint when its parent holds it, unless the node whose deletion causes
    // it lies below the constraint (the constraint's own deletion is then under way).
    void DeleteSelf(const TreeNode* cause);

private:
    friend class ConstraintAtomSet;
    static const PropertyList<Constraint> kProperties;

    bool m_enabled = true;
};

class Restraint : public Constraint {
    HALCYNE_DECLARE_CLASS(Restraint)

public:
    // Opaque light blue.
    static constexpr Color kRestraintColor{0, 200, 255, 0};

    Color GetColor() const override { return AdjustColor(Constraint::GetColor()); }
    Color GetDefaultColor() const override { return kRestraintColor; }

protected:
    Restraint();
    explicit Restraint(Object* parent);
    // A copy watches what its own monitors give it, nothing of the source's.
    Restraint(const Restraint& other) : Constraint(other) {}

    // The hook through which a kind could tint its colour; unchanged here.
    virtual Color AdjustColor(const Color& c) const { return c; }

    // The restraints that measure with private monitors end when an item of those monitors is
    // deleted; they watch the items themselves (a monitor no tree holds never deletes itself).
    void WatchForDeletion(Object* item);
    void StopWatching();
    // The monitor the current loaded reference names, for a restraint to own: only a monitor of
    // that class that no parent holds and that nothing else has taken; null for any other.
    static std::unique_ptr<Monitor> ClaimLoadedMonitor(PropertyArchive& archive, unsigned classType);

private:
    static void WatchedDeleted(Event& event);

    std::vector<std::pair<TreeNode*, uint32_t>> m_watched;
};

class FixedAtomConstraint : public Constraint {
    HALCYNE_DECLARE_CLASS(FixedAtomConstraint)

public:
    // The atoms among the objects, each once.
    explicit FixedAtomConstraint(const BaseCollection& objects);
    FixedAtomConstraint(Object* parent, const BaseCollection& objects);
    ~FixedAtomConstraint() override;

    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void FinishLoading(unsigned schema) override;

    virtual void GetAtoms(BaseCollection& out) const;
    virtual LogicalIdentifierSet GetLogicalAtoms() const;

protected:
    FixedAtomConstraint();
    explicit FixedAtomConstraint(Object* parent);
    FixedAtomConstraint(const FixedAtomConstraint& other);

    std::string FormatLabel(const std::string& label) const override { return "Fixed:" + label; }
    // Deletes the constraint when a deletion leaves it without atoms.
    void AtomChanged(Event& event) override;
    void NormalDisplay(DisplayList3D& list) override;

private:
    static const PropertyList<FixedAtomConstraint> kProperties;

    ConstraintAtomSet m_atoms{*this};
    // Loaded atoms by identifier, added once the document is in place.
    std::vector<uint32_t> m_loadedAtoms;
};

} // namespace Halcyne
