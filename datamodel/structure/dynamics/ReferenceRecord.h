// ReferenceRecord: what every conformation over one reference object shares. It lists the
// reference's atoms and bonds in one fixed order (index i of a conformation's arrays belongs to
// atom i here), keeps per bond the atoms that move when the bond is turned, and watches the
// reference, its atoms and its bonds: when one of them is destroyed (and, for a record made for
// a 2-D conformation, when an atom changes element or a bond its type) every conformation over
// the reference is destroyed. One record per reference, in a process-wide table; it lives as
// long as a conformation is attached to it.
//
// Members destroyed while event notification was off are never reported: each is kept with its
// object identifier, looked up through the identifier table before use and treated as absent
// when gone; nothing gone is ever touched, not even to unregister from it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Halcyne {

class Atom;
class Bond;
class Conformation;
class Event;
class Object;
class TreeNode;

class ReferenceRecord {
public:
    ReferenceRecord(const ReferenceRecord&) = delete;
    ReferenceRecord& operator=(const ReferenceRecord&) = delete;
    // Removes every watch of the record from what is still there.
    virtual ~ReferenceRecord();

    // The reference's record (made when there is none) with the conformation added; null for a
    // null argument.
    static ReferenceRecord* AttachConformation(Object* reference, Conformation* conformation);
    // Takes the conformation out; the record ends with its last conformation.
    static void DetachConformation(ReferenceRecord* record, Conformation* conformation);
    // Moves the conformation (a copy being deepened) from this record to the record of the
    // copied reference, which is filled from this one's order; the new record, or null when the
    // reference has no copy.
    ReferenceRecord* RebindConformation(Conformation* conformation);

    // The reference, or null once it is gone.
    Object* GetReference();
    int GetAtomCount();
    // Null for an atom that is gone.
    Atom* GetAtom(int index);
    int GetAtomIndex(const TreeNode* atom);
    int GetBondCount();
    Bond* GetBond(int index);
    int GetBondIndex(const TreeNode* bond);
    // The atoms that turn with the bond, the bond's end on their side first; -1 stands for an
    // atom outside the reference.
    int GetMovingAtomCount(int bondIndex);
    int GetMovingAtomIndex(int bondIndex, int k);
    bool Is2D() const { return m_is2D; }

    // The record of a reference, or null (for tests and diagnostics).
    static ReferenceRecord* Find(const Object* reference);

private:
    template <typename T>
    struct Member {
        T* object;
        TreeNode* node;
        uint32_t oid;
    };
    using MovingAtoms = std::vector<int>;

    ReferenceRecord(Object* reference, bool is2D);

    void BuildLists();
    void ClearLists();
    void AddAtom(Atom* atom);
    void AddBond(Bond* bond);
    void WatchNode(TreeNode* node);
    // Fills the node-to-index maps from the lists: most records (a conformation made, applied
    // and dropped) are never asked for an index.
    void IndexMembers();
    // The moving atoms of one bond, computed on first use.
    const MovingAtoms& GetMovingAtoms(int bondIndex);
    MovingAtoms BuildMovingAtoms(Bond* bond);
    bool IsReferenceLive() const;

    static void InvalidateConformations(Event& event);

    std::vector<Conformation*> m_conformations; // in the order they attached; not owned
    Object* m_reference;
    TreeNode* m_referenceNode;
    uint32_t m_referenceOid;
    std::vector<Member<Atom>> m_atoms;
    std::unordered_map<const TreeNode*, int> m_atomIndex;
    std::vector<Member<Bond>> m_bonds;
    std::unordered_map<const TreeNode*, int> m_bondIndex;
    std::vector<MovingAtoms> m_moving;
    std::vector<bool> m_movingBuilt;
    bool m_dirty = true;
    bool m_indexed = false;
    bool m_is2D;
};

} // namespace Halcyne
