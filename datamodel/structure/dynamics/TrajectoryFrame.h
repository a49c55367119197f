// TrajectoryFrame: one step of a trajectory, a set of associations from objects of the tree to
// the object frames that hold their state at that step; Apply writes every object frame into
// its object. Associations keep the order in which they were made, which is the order of
// applying and of the stored document. Objects and object frames are not owned; each is watched
// for deletion, and a destroyed one takes its association with it.
#pragma once

#include "datamodel/object/Object.h"

#include <cstdint>
#include <list>
#include <unordered_map>

namespace Halcyne {

class Event;
class ObjectFrame;
class OrdCollection;

class TrajectoryFrame : public Object {
    HALCYNE_DECLARE_CLASS(TrajectoryFrame)

public:
    TrajectoryFrame();
    // Removes its watches; objects and object frames stay.
    ~TrajectoryFrame() override;
    TrajectoryFrame& operator=(const TrajectoryFrame&) = delete;

    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void FinishLoading(unsigned schema) override;

    // Ignores null arguments, an object that has a frame already and a frame that belongs to
    // an object already.
    void AddFrame(Object* object, ObjectFrame* frame);
    void RemoveObject(Object* object);
    void RemoveFrame(ObjectFrame* frame);
    // Every object frame writes its state into its object, in association order.
    void Apply();
    int GetFrameCount() const;

protected:
    // Derived frames (the dynamics frame of the chemistry library) start from these.
    TrajectoryFrame(const TrajectoryFrame& other);
    void CopyFrameList(const TrajectoryFrame& other);

private:
    static const PropertyList<TrajectoryFrame> kProperties;

    struct Association {
        Object* object;
        TreeNode* objectNode; // the same objects as nodes, safe to use while they are destroyed
        uint32_t objectOid;
        ObjectFrame* frame;
        TreeNode* frameNode;
        uint32_t frameOid;

        // Identifiers are never reused: both resolve exactly while both objects exist.
        bool IsLive() const;
    };
    using AssociationPosition = std::list<Association>::iterator;
    using AssociationIndex = std::unordered_map<const TreeNode*, AssociationPosition>;

    void AddFrameList(const OrdCollection& objects, const OrdCollection& frames);
    void RemoveAllFrames();
    // Enters an association without watching it (loading).
    bool Associate(Object* object, ObjectFrame* frame);
    void Watch(const Association& association);
    void Unwatch(const Association& association);
    void RemoveAssociation(AssociationPosition position);
    // Removes the association unless the position is the end.
    void RemoveFound(AssociationPosition position);
    // Drops associations of destroyed objects without touching them.
    void PruneDead();
    AssociationPosition FindByObject(const TreeNode* object);
    AssociationPosition FindByFrame(const TreeNode* frame);
    // The association of the node in one of the two indexes, checked by its identifier there.
    AssociationPosition FindIn(AssociationIndex& index, const TreeNode* node, uint32_t Association::*oid);

    static void DeleteObject(Event& event);
    static void DeleteFrame(Event& event);
    // The deletion event of an object or an object frame: its association, found by find, goes.
    static void RemoveDeleted(Event& event, AssociationPosition (TrajectoryFrame::*find)(const TreeNode*));

    std::list<Association> m_associations;
    AssociationIndex m_byObject;
    AssociationIndex m_byFrame;
    bool m_watchesPending = false; // loaded associations are watched once the document is complete
};

} // namespace Halcyne
