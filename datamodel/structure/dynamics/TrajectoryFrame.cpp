// TrajectoryFrame: associations in insertion order, deletion watches, applying, copying and
// persistence.
#include "datamodel/structure/dynamics/TrajectoryFrame.h"

#include "datamodel/object/Event.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/dynamics/DeferredWatches.h"
#include "datamodel/structure/dynamics/ObjectFrame.h"

#include <vector>

namespace Halcyne {

// Pairs tree objects with the object frames that write into them, in one ordered list plus two
// hash indexes from node address to list position. Associate enters a pair in all three containers
// and RemoveAssociation takes it out of all three. Lookups compare the stored identifier as well
// as the address, because a destroyed object can leave its address to a new one. AddFrame watches
// a pair for deletion at once, while pairs read from a document stay unwatched until FinishLoading
// registers them.
HALCYNE_IMPLEMENT_CLASS(TrajectoryFrame, Object)

namespace {

// The class check makes the static_cast valid. Null or a base of another class gives null, which
// Associate refuses.
Object* AsAssociatedObject(Base* base)
{
    return base != nullptr && base->IsA(Object::classType) ? static_cast<Object*>(base) : nullptr;
}

ObjectFrame* AsAssociatedObjectFrame(Base* base)
{
    return base != nullptr && base->IsA(ObjectFrame::classType) ? static_cast<ObjectFrame*>(base) : nullptr;
}

} // namespace

bool TrajectoryFrame::Association::IsLive() const
{
    // Both lookups go by identifier, so the stored pointers are not read and may dangle here.
    return Base::GetObject(objectOid) != nullptr && Base::GetObject(frameOid) != nullptr;
}

TrajectoryFrame::TrajectoryFrame() = default;

// The Object part is copied whole (label, colour, identifier and user properties are kept).
TrajectoryFrame::TrajectoryFrame(const TrajectoryFrame& other) : Object(other)
{
    // The list and indexes cannot be copied member by member: the positions in the indexes would
    // point into the other frame's list, and no watch would carry this frame as its data.
    CopyFrameList(other);
}

TrajectoryFrame::~TrajectoryFrame()
{
    // While the flag is set no watch has been registered, so the containers can simply go.
    // Otherwise each watch holds a pointer to this frame and has to be taken back first.
    if (!m_watchesPending)
        RemoveAllFrames();
}

std::unique_ptr<Base> TrajectoryFrame::ShallowCopy() const
{
    // The copy constructor is protected, which std::make_unique could not reach.
    return std::unique_ptr<Base>(new TrajectoryFrame(*this));
}

// Associations

TrajectoryFrame::AssociationPosition TrajectoryFrame::FindByObject(const TreeNode* object)
{
    return FindIn(m_byObject, object, &Association::objectOid);
}

TrajectoryFrame::AssociationPosition TrajectoryFrame::FindByFrame(const TreeNode* frame)
{
    return FindIn(m_byFrame, frame, &Association::frameOid);
}

// A slot left by a destroyed object that had the node's address is dropped on the way.
TrajectoryFrame::AssociationPosition TrajectoryFrame::FindIn(AssociationIndex& index, const TreeNode* node,
                                                             uint32_t Association::*oid)
{
    const auto found = index.find(node);
    // Associate lets no null into an index, so a null node ends here, before its identifier is
    // asked for.
    if (found == index.end())
        return m_associations.end();
    const AssociationPosition position = found->second;
    // If the object with identifier 12 was destroyed unheard and a new one with identifier 40 got
    // its address, 12 differs from 40 and the old pair is removed instead of returned.
    if ((*position).*oid == node->GetOID())
        return position;
    RemoveAssociation(position);
    return m_associations.end();
}

void TrajectoryFrame::PruneDead()
{
    for (auto it = m_associations.begin(); it != m_associations.end();) {
        // Erasing from the list invalidates the erased position alone, so the next one is taken
        // beforehand.
        const auto next = std::next(it);
        if (!it->IsLive())
            RemoveAssociation(it);
        it = next;
    }
}

bool TrajectoryFrame::Associate(Object* object, ObjectFrame* frame)
{
    if (object == nullptr || frame == nullptr)
        return false;
    // One object has one frame and the reverse. The lookups also clear out stale pairs at these
    // addresses, so the index entries written below cannot replace a position still in use.
    if (FindByObject(object) != m_associations.end() || FindByFrame(frame) != m_associations.end())
        return false;
    m_associations.push_back(Association{object, object, object->GetOID(), frame, frame, frame->GetOID()});
    // List positions stay valid while other pairs come and go, which is what lets the indexes hold
    // them.
    const auto position = std::prev(m_associations.end());
    m_byObject[object] = position;
    m_byFrame[frame] = position;
    return true;
}

void TrajectoryFrame::Watch(const Association& association)
{
    // This frame travels as the event data, from which RemoveDeleted recovers it. Unwatch has to
    // pass the same arguments.
    association.objectNode->RegisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &DeleteObject, false, this,
                                          nullptr);
    association.frameNode->RegisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &DeleteFrame, false, this,
                                         nullptr);
}

// Either end may be in destruction: both are reached only as nodes, and a destroyed one is not
// touched at all.
void TrajectoryFrame::Unwatch(const Association& association)
{
    if (m_watchesPending)
        return;
    // The ends are checked separately, since one may be gone while the other still holds its
    // watch.
    if (Base::GetObject(association.objectOid) != nullptr)
        association.objectNode->UnregisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &DeleteObject, false,
                                                this, nullptr);
    if (Base::GetObject(association.frameOid) != nullptr)
        association.frameNode->UnregisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &DeleteFrame, false,
                                               this, nullptr);
}

void TrajectoryFrame::RemoveAssociation(AssociationPosition position)
{
    // The entry supplies the nodes to unwatch and the keys of both indexes, so it is erased last.
    Unwatch(*position);
    m_byObject.erase(position->objectNode);
    m_byFrame.erase(position->frameNode);
    m_associations.erase(position);
}

void TrajectoryFrame::AddFrame(Object* object, ObjectFrame* frame)
{
    // A new pair is at the back of the list. A refused one must not be watched, or the last pair
    // would be registered twice.
    if (Associate(object, frame))
        Watch(m_associations.back());
}

void TrajectoryFrame::RemoveFound(AssociationPosition position)
{
    if (position != m_associations.end())
        RemoveAssociation(position);
}

void TrajectoryFrame::RemoveObject(Object* object)
{
    RemoveFound(FindByObject(object));
}

void TrajectoryFrame::RemoveFrame(ObjectFrame* frame)
{
    RemoveFound(FindByFrame(frame));
}

void TrajectoryFrame::RemoveAllFrames()
{
    while (!m_associations.empty())
        RemoveAssociation(m_associations.begin());
}

void TrajectoryFrame::DeleteObject(Event& event)
{
    RemoveDeleted(event, &TrajectoryFrame::FindByObject);
}

void TrajectoryFrame::DeleteFrame(Event& event)
{
    RemoveDeleted(event, &TrajectoryFrame::FindByFrame);
}

void TrajectoryFrame::RemoveDeleted(Event& event, AssociationPosition (TrajectoryFrame::*find)(const TreeNode*))
{
    auto* trajectoryFrame = static_cast<TrajectoryFrame*>(event.GetData());
    TreeNode* node = event.GetTreeNode(true);
    // Removing the pair also takes back the watch on the surviving partner, because
    // RemoveAssociation unwatches both ends.
    if (trajectoryFrame != nullptr && node != nullptr && event.CheckType(TreeNode::classType, TreeNode::NodeDeleted))
        trajectoryFrame->RemoveFound((trajectoryFrame->*find)(node));
}

void TrajectoryFrame::Apply()
{
    PruneDead();
    // An object frame's Apply could destroy objects; walk a snapshot and check each pair.
    const std::vector<Association> pairs(m_associations.begin(), m_associations.end());
    // If the first pair's Apply destroys the second pair's object, the second is skipped and the
    // third still applied. A pair merely removed from the list meanwhile is applied all the same.
    for (const Association& association : pairs)
        if (association.IsLive())
            association.frame->Apply(association.object);
}

int TrajectoryFrame::GetFrameCount() const
{
    int count = 0;
    // A const method cannot prune as Apply does, so dead pairs stay in the list and are left out
    // of the count.
    for (const Association& association : m_associations)
        count += association.IsLive() ? 1 : 0;
    return count;
}

void TrajectoryFrame::AddFrameList(const OrdCollection& objects, const OrdCollection& frames)
{
    // The shorter collection sets the limit. An entry that is no object frame is skipped without
    // shifting the later pairs, as both collections share the index.
    for (int i = 0; i < objects.GetSize() && i < frames.GetSize(); ++i)
        if (ObjectFrame* frame = AsAssociatedObjectFrame(frames.GetAt(i)))
            AddFrame(objects.GetAt(i), frame);
}

void TrajectoryFrame::CopyFrameList(const TrajectoryFrame& other)
{
    // Own pairs are cleared before the other's are read, so the other has to be a different frame.
    RemoveAllFrames();
    for (const Association& association : other.m_associations)
        if (association.IsLive())
            AddFrame(association.object, association.frame);
}

// Copying: objects and object frames inside the copied subtree are replaced by their copies,
// others are kept (an object frame that is not copied stays shared).
void TrajectoryFrame::DeepenShallowCopy()
{
    Object::DeepenShallowCopy();
    const TreeNode* copyRoot = GetCopyRoot();
    OrdCollection objects;
    OrdCollection frames;
    // The loop below calls into both ends of each pair, so dead ones must be gone first.
    PruneDead();
    for (const Association& association : m_associations) {
        Object* object = association.object;
        Base* frame = association.frame;
        if (object->HasAncestor(copyRoot))
            object = AsAssociatedObject(object->Copy());
        if (association.frame->HasAncestor(copyRoot))
            frame = association.frame->Copy();
        objects.Add(object);
        frames.Add(AsAssociatedObjectFrame(frame));
    }
    // Keys and watches belong to the old nodes, so the pairs are rebuilt instead of edited. With
    // only the object of a pair inside the copied subtree, the new pair joins the copied object to
    // the original frame.
    RemoveAllFrames();
    AddFrameList(objects, frames);
}

// Persistence

// Each association is stored both ways; the reverse map adds only what the first one lacked.
const PropertyList<TrajectoryFrame> TrajectoryFrame::kProperties{NameMatch::IgnoreCase, {
    prop::Array("Frame List",
          [](TrajectoryFrame& f) -> const auto& {
              // Dead pairs go before their pointers reach the archive. The getter of Object List
              // is const and cannot prune, so it counts on this one having run.
              f.PruneDead();
              return f.m_associations;
          },
          [](const Association& a) { return PropertyStoragePair(a.object, a.frame); },
          [](TrajectoryFrame& f, PropertyArchive& archive) {
              // Associate is used and not AddFrame, because watches wait for FinishLoading.
              f.Associate(AsAssociatedObject(archive.GetObjectValue(0)),
                          AsAssociatedObjectFrame(archive.GetObjectValue(1)));
          }),
    prop::Array("Object List", [](const TrajectoryFrame& f) -> const auto& { return f.m_associations; },
          [](const Association& a) { return PropertyStoragePair(a.frame, a.object); },
          [](TrajectoryFrame& f, PropertyArchive& archive) {
              // The stored order is frame first, hence the swapped positions. A pair already
              // entered from Frame List is refused, so nothing is doubled.
              f.Associate(AsAssociatedObject(archive.GetObjectValue(1)),
                          AsAssociatedObjectFrame(archive.GetObjectValue(0)));
          }),
}};

void TrajectoryFrame::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Object::GetSetObjectProperties(archive); });
    DeferWatchesWhileLoading(*this, archive, m_watchesPending, [this] { RemoveAllFrames(); });
}

void TrajectoryFrame::FinishLoading(unsigned schema)
{
    Object::FinishLoading(schema);
    // Without pending watches the pairs were watched when added, and a second registration would
    // double them.
    if (!m_watchesPending)
        return;
    m_watchesPending = false;
    // Watch calls into both nodes, so pairs with a destroyed end have to go before the loop.
    PruneDead();
    for (const Association& association : m_associations)
        Watch(association);
}

} // namespace Halcyne
