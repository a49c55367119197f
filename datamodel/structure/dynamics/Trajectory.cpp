// Trajectory: frame list, stepping, deletion watches, copying and persistence.
#include "datamodel/structure/dynamics/Trajectory.h"

#include "datamodel/object/BaseCollection.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/dynamics/DeferredWatches.h"
#include "datamodel/structure/dynamics/TrajectoryFrame.h"

#include <vector>

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(Trajectory, Object)

namespace {

// Null and an object of another type both give null, so callers need one test.
TrajectoryFrame* AsTrajectoryFrame(Base* base)
{
    return base != nullptr && base->IsA(TrajectoryFrame::classType) ? static_cast<TrajectoryFrame*>(base) : nullptr;
}

} // namespace

Trajectory::Trajectory() = default;

// The Object part is copied whole (label, colour, identifier and user properties are kept).
Trajectory::Trajectory(const Trajectory& other) : Object(other)
{
    // The copy refers to the same frames as the source and puts its own watches on them.
    // DeepenShallowCopy later swaps in copied frames where that applies. During construction the
    // virtual AddFrame and RemoveFrame resolve to the versions of this class.
    CopyFrameList(other);
}

Trajectory::~Trajectory()
{
    // Frames read from a document get their watches in FinishLoading; while that is pending there
    // are none to take off.
    if (!m_watchesPending) {
        for (const auto& entry : m_frames.Frames())
            if (entry.IsLive())
                UnwatchFrame(entry.node);
    }
    m_frames.Clear();
}

std::unique_ptr<Base> Trajectory::ShallowCopy() const
{
    return std::unique_ptr<Base>(new Trajectory(*this));
}

// Watches

void Trajectory::WatchFrame(TreeNode* frame)
{
    frame->RegisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &DeleteTrajectoryFrame, false, this, nullptr);
}

void Trajectory::UnwatchFrame(TreeNode* frame)
{
    // The arguments must stay identical to those in WatchFrame, or the registration would not be
    // matched.
    frame->UnregisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &DeleteTrajectoryFrame, false, this, nullptr);
}

void Trajectory::DeleteTrajectoryFrame(Event& event)
{
    auto* trajectory = static_cast<Trajectory*>(event.GetData());
    TreeNode* node = event.GetTreeNode(true);
    if (trajectory != nullptr && node != nullptr && event.CheckType(TreeNode::classType, TreeNode::NodeDeleted))
        trajectory->RemoveFrameNode(node);
}

// The frame may be in destruction: it is reached only as a node.
void Trajectory::RemoveFrameNode(TreeNode* node)
{
    const auto position = m_frames.FindNode(node);
    if (position == m_frames.End())
        return;
    // Reached only for a node found in the list, so removing a frame that is not held does
    // nothing.
    UnwatchFrame(node);
    m_frames.Erase(position); // the current frame, when it was this one, becomes none
}

// Frame list

void Trajectory::AddFrame(TrajectoryFrame* frame)
{
    // Refusing duplicates keeps one watch per listed frame, which the single UnwatchFrame on
    // removal relies on.
    if (frame == nullptr || m_frames.Find(frame) != m_frames.End())
        return;
    WatchFrame(frame);
    m_frames.Append(frame);
}

void Trajectory::RemoveFrame(TrajectoryFrame* frame)
{
    if (frame != nullptr)
        RemoveFrameNode(frame);
}

void Trajectory::AddFrameList(const BaseCollection& frames)
{
    Position position = frames.GetStartPosition();
    // GetNext advances the position, and 0 ends the loop. Elements that are not trajectory frames
    // are skipped.
    while (position != 0)
        if (TrajectoryFrame* frame = AsTrajectoryFrame(frames.GetNext(position)))
            AddFrame(frame);
}

void Trajectory::CopyFrameList(const Trajectory& other)
{
    RemoveAllFrames();
    for (TrajectoryFrame* frame : other.m_frames.LiveFrames())
        AddFrame(frame);
    // Comes after the frames are added, because SetIndexedFrame looks the frame up in this
    // trajectory's own list.
    SetIndexedFrame(other.GetIndexedFrame());
}

void Trajectory::RemoveAllFrames()
{
    // Dead entries are dropped first, as they can no longer be unwatched. The others go through
    // RemoveFrame one by one, so each loses its watch and an overriding class sees each removal.
    m_frames.Prune();
    for (TrajectoryFrame* frame : m_frames.LiveFrames())
        RemoveFrame(frame);
}

int Trajectory::GetFrameCount() const
{
    return m_frames.CountLive();
}

ListIterator<TrajectoryFrame, FrameList<TrajectoryFrame>::List> Trajectory::GetFrameIterator()
{
    m_frames.Prune();
    return ListIterator<TrajectoryFrame, FrameList<TrajectoryFrame>::List>(&m_frames.Frames());
}

int Trajectory::FindFrameIndex(const TrajectoryFrame* frame) const
{
    int index = 0;
    for (const auto& entry : m_frames.Frames()) {
        // Positions are those of the stored list, in which dead entries still take a place until
        // the next Prune.
        if (entry.frame == frame && entry.IsLive())
            return index;
        ++index;
    }
    return -1;
}

// Current frame

TrajectoryFrame* Trajectory::GetIndexedFrame() const
{
    return m_frames.GetCurrentFrame();
}

void Trajectory::SetIndexedFrame(const TrajectoryFrame* frame)
{
    // A frame that is not in the list yields the end position, which stands for no current frame,
    // just as in ResetFrame.
    m_frames.SetCurrent(m_frames.Find(frame));
}

void Trajectory::IndexFirstFrame()
{
    m_frames.IndexFirst();
}

void Trajectory::IndexLastFrame()
{
    m_frames.IndexLast();
}

void Trajectory::IndexNextFrame()
{
    m_frames.IndexNext();
}

void Trajectory::IndexPreviousFrame()
{
    m_frames.IndexPrevious();
}

void Trajectory::ResetFrame()
{
    m_frames.SetCurrent(m_frames.End());
}

bool Trajectory::ApplyIndexedFrame()
{
    TrajectoryFrame* frame = GetIndexedFrame();
    if (frame == nullptr)
        return false;
    frame->Apply();
    return true;
}

bool Trajectory::ApplyFirstFrame()
{
    IndexFirstFrame();
    return ApplyIndexedFrame();
}

bool Trajectory::ApplyLastFrame()
{
    IndexLastFrame();
    return ApplyIndexedFrame();
}

bool Trajectory::ApplyNextFrame()
{
    // With the last of two frames current, this steps past the end, applies nothing and returns
    // false; the following call starts again at the first frame.
    IndexNextFrame();
    return ApplyIndexedFrame();
}

bool Trajectory::ApplyPreviousFrame()
{
    IndexPreviousFrame();
    return ApplyIndexedFrame();
}

// Copying: frames inside the copied subtree are replaced by their copies, others are kept.

void Trajectory::DeepenShallowCopy()
{
    Object::DeepenShallowCopy();
    // Noted before the list is emptied below, since removing the current frame leaves none.
    const TrajectoryFrame* current = GetIndexedFrame();
    const TreeNode* copyRoot = GetCopyRoot();
    OrdCollection frames;
    const TrajectoryFrame* currentCopy = nullptr;
    for (TrajectoryFrame* source : m_frames.LiveFrames()) {
        TrajectoryFrame* frame = source;
        if (source->HasAncestor(copyRoot)) {
            frame = AsTrajectoryFrame(source->Copy());
            // A frame inside the copied subtree that has no copy is left out; if it was the
            // current one, the copy ends up without a current frame.
            if (frame == nullptr)
                continue;
        }
        if (source == current)
            currentCopy = frame;
        frames.Add(frame);
    }
    // The new list is collected in full before the old one is dropped. Removing takes this
    // trajectory's watches off the source frames, and AddFrameList puts them on the replacements.
    // With F1 inside the subtree and current, and F2 outside, the result is the copy of F1,
    // current, followed by F2.
    RemoveAllFrames();
    AddFrameList(frames);
    SetIndexedFrame(currentCopy);
}

// Persistence

// Dead frames are dropped before the list is written.
const PropertyList<Trajectory> Trajectory::kProperties{NameMatch::IgnoreCase, {
    prop::Array("Frame List",
          [](Trajectory& t) -> const auto& {
              t.m_frames.Prune();
              return t.m_frames.Frames();
          },
          [](TrajectoryFrame* frame) { return PropertyStorageObject(frame); },
          [](Trajectory& t, PropertyArchive& archive) {
              // Appends directly instead of calling AddFrame, which would register a watch at
              // once; FinishLoading adds the watches for loaded frames.
              TrajectoryFrame* frame = AsTrajectoryFrame(archive.GetObjectValue());
              if (frame != nullptr && t.m_frames.Find(frame) == t.m_frames.End())
                  t.m_frames.Append(frame);
          }),
    prop::Value("Frame Index", [](const Trajectory& t) { return t.GetIndexedFrame(); },
          [](Trajectory& t, Base* frame) { t.SetIndexedFrame(AsTrajectoryFrame(frame)); }),
}};

void Trajectory::GetSetObjectProperties(PropertyArchive& archive)
{
    // The current frame is stored as an object, not as a number, and its setter searches m_frames,
    // so it takes effect only for a frame that is already listed.
    kProperties.Visit(*this, archive, [&] { Object::GetSetObjectProperties(archive); });
    DeferWatchesWhileLoading(*this, archive, m_watchesPending, [this] { RemoveAllFrames(); });
}

void Trajectory::FinishLoading(unsigned schema)
{
    Object::FinishLoading(schema);
    // Without pending watches the frames are already watched, and registering again would double
    // the entries.
    if (!m_watchesPending)
        return;
    m_watchesPending = false;
    // WatchFrame goes through each entry's node pointer, so dead entries have to be dropped before
    // the loop.
    m_frames.Prune();
    for (const auto& entry : m_frames.Frames())
        WatchFrame(entry.node);
}

} // namespace Halcyne
