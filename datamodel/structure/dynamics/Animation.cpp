// Animation: frame list, stepping, selection override, extents, copying and persistence.
#include "datamodel/structure/dynamics/Animation.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "datamodel/object/BaseCollection.h"
#include "datamodel/object/Event.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "platform/Archive.h"

#include <array>
#include <vector>

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(Animation, Object)

namespace {

constexpr uint8_t kAnimationDrawingHint = 1;

Object* AsAnimationFrame(Base* base)
{
    return base != nullptr && base->IsA(Object::classType) ? static_cast<Object*>(base) : nullptr;
}

} // namespace

Animation::Animation()
{
    SetDisplayStyle(1);
}

Animation::Animation(Object* parent) : Object(parent)
{
    SetDisplayStyle(1);
}

Animation::Animation(Object* parent, const BaseCollection& frames) : Animation(parent)
{
    AddFrameList(frames);
    ActivateFirstFrame();
}

// Refers to the same frames, with callbacks of its own, and takes over the current position and
// the active frame.
Animation::Animation(const Animation& other)
    : Object(other), m_upper(other.m_upper), m_lower(other.m_lower), m_extentsStale(other.m_extentsStale),
      m_selectionOverride(other.m_selectionOverride)
{
    const Object* current = other.GetIndexedFrame();
    for (Object* frame : other.m_frames.LiveFrames()) {
        AddFrameEvents(frame);
        m_frames.Append(frame);
    }
    m_frames.SetCurrent(m_frames.Find(current));
    if (other.IsActiveFrameLive())
        SetActiveFrame(other.m_activeFrame);
}

Animation::~Animation()
{
    RemoveAllFrames();
}

std::unique_ptr<Base> Animation::ShallowCopy() const
{
    return std::unique_ptr<Base>(new Animation(*this));
}

// Frame bookkeeping

void Animation::PruneDeadFrames()
{
    if (m_frames.Prune())
        m_extentsStale = true;
    if (m_activeFrame != nullptr && !IsActiveFrameLive())
        SetActiveFrame(nullptr);
}

// Identifiers are never reused: while the identifier resolves, the frame is there.
bool Animation::IsActiveFrameLive() const
{
    return m_activeFrame != nullptr && Base::GetObject(m_activeOid) != nullptr;
}

void Animation::SetActiveFrame(Object* frame)
{
    m_activeFrame = frame;
    m_activeOid = frame != nullptr ? frame->GetOID() : 0;
}

Object* Animation::GetActiveFrame() const
{
    return IsActiveFrameLive() ? m_activeFrame : nullptr;
}

Object* Animation::GetIndexedFrame() const
{
    return m_frames.GetCurrentFrame();
}

void Animation::SetIndexedFrame(Object* frame)
{
    m_frames.SetCurrent(FindFramePosition(frame));
}

void Animation::LoadIndexedFrame(Object* frame)
{
    if (m_frames.GetCurrent() == m_frames.End())
        SetIndexedFrame(frame);
}

bool Animation::CheckValidFrame(Object* frame)
{
    return frame != nullptr && FindFramePosition(frame) == m_frames.End() && frame->GetRoot() == GetRoot();
}

int Animation::GetFrameCount() const
{
    return m_frames.CountLive();
}

// Showing

void Animation::MakeFrameActive(Object* frame)
{
    if (frame != nullptr)
        frame->SetHint(kAnimationDrawingHint);
}

void Animation::MakeFrameInactive(Object* frame)
{
    if (frame != nullptr)
        frame->ClearHint(kAnimationDrawingHint);
}

void Animation::UpdateFrames()
{
    PruneDeadFrames();
    for (Object* frame : m_frames.Frames())
        MakeFrameInactive(frame);
    SetActiveFrame(nullptr);
    m_selectionOverride = false;
}

void Animation::DeactivateIndexedFrame()
{
    if (m_activeFrame == nullptr)
        return;
    if (IsActiveFrameLive())
        MakeFrameInactive(m_activeFrame);
    SetActiveFrame(nullptr);
}

void Animation::ActivateIndexedFrame()
{
    if (m_selectionOverride)
        UpdateFrames();
    if (IsActiveFrameLive())
        MakeFrameInactive(m_activeFrame);
    SetActiveFrame(GetIndexedFrame());
    MakeFrameActive(m_activeFrame);
}

void Animation::ActivateFrame(Object* frame)
{
    SetIndexedFrame(frame);
    ActivateIndexedFrame();
}

// Stepping

bool Animation::ActivateFirstFrame()
{
    return ActivateStep(&FrameList<Object>::IndexFirst);
}

bool Animation::ActivateLastFrame()
{
    return ActivateStep(&FrameList<Object>::IndexLast);
}

bool Animation::ActivateNextFrame()
{
    return ActivateStep(&FrameList<Object>::IndexNext);
}

bool Animation::ActivatePreviousFrame()
{
    return ActivateStep(&FrameList<Object>::IndexPrevious);
}

bool Animation::ActivateStep(bool (FrameList<Object>::*step)())
{
    DeactivateIndexedFrame();
    if (!(m_frames.*step)())
        return false;
    ActivateIndexedFrame();
    return true;
}

void Animation::ResetFrame()
{
    DeactivateIndexedFrame();
    m_frames.SetCurrent(m_frames.End());
}

// Frame list

void Animation::AddFrame(Object* frame)
{
    if (!CheckValidFrame(frame))
        return;
    AddFrameEvents(frame);
    m_frames.Append(frame);
    MakeFrameInactive(frame);
    m_extentsStale = true;
}

void Animation::RemoveFrame(Object* frame)
{
    const FramePosition position = FindFramePosition(frame);
    if (position != m_frames.End())
        RemoveFrameAt(position);
}

// The frame may be in destruction (removed by its deletion event): it is reached only as a node.
void Animation::RemoveFrameAt(FramePosition position)
{
    TreeNode* node = position->node;
    RemoveFrameEvents(node);
    if (position == m_frames.GetCurrent()) {
        bool shown = GetActiveFrame() != nullptr;
        if (m_activeFrame != nullptr && m_activeOid == position->oid) {
            node->ClearHint(kAnimationDrawingHint);
            SetActiveFrame(nullptr);
            shown = true;
        }
        ActivateNextFrame();
        if (!shown)
            DeactivateIndexedFrame();
    } else if (m_activeFrame != nullptr && m_activeOid == position->oid) {
        SetActiveFrame(nullptr);
    }
    // Stepping drops destroyed entries only; this one is live and still in place.
    m_frames.Erase(position);
    node->SetHint(kAnimationDrawingHint);
    m_extentsStale = true;
}

void Animation::AddFrameList(const BaseCollection& frames)
{
    Position position = frames.GetStartPosition();
    while (position != 0)
        AddFrame(frames.GetNext(position));
}

void Animation::RemoveFrameList(const BaseCollection& frames)
{
    Position position = frames.GetStartPosition();
    while (position != 0)
        RemoveFrame(frames.GetNext(position));
}

void Animation::ReplaceFrameList(const BaseCollection& frames)
{
    RemoveAllFrames();
    AddFrameList(frames);
}

void Animation::RemoveAllFrames()
{
    ResetFrame();
    PruneDeadFrames();
    while (!m_frames.Empty())
        RemoveFrameAt(m_frames.Begin());
}

// Drops every entry without touching the frames: they are already gone or belong to the
// animation this one was copied from.
void Animation::ForgetAllFrames()
{
    m_frames.Clear();
    SetActiveFrame(nullptr);
}

ListIterator<Object, FrameList<Object>::List> Animation::GetFrameIterator()
{
    PruneDeadFrames();
    return ListIterator<Object, FrameList<Object>::List>(&m_frames.Frames());
}

// Callbacks

void Animation::AddFrameEvents(TreeNode* frame)
{
    frame->RegisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &DeleteFrame, false, this, nullptr);
    // A tree registration: moves of the frame's atoms change the extents.
    frame->RegisterEvent(Geometric::classType, Geometric::Moved, &MoveFrame, true, this, nullptr);
    // A node registration: selecting an atom of a frame is not selecting the frame.
    frame->RegisterEvent(TreeNode::classType, TreeNode::SelectionChanged, &SelectFrame, false, this, nullptr);
}

void Animation::RemoveFrameEvents(TreeNode* frame)
{
    frame->UnregisterEvent(TreeNode::classType, TreeNode::NodeDeleted, &DeleteFrame, false, this, nullptr);
    frame->UnregisterEvent(Geometric::classType, Geometric::Moved, &MoveFrame, true, this, nullptr);
    frame->UnregisterEvent(TreeNode::classType, TreeNode::SelectionChanged, &SelectFrame, false, this, nullptr);
}

// The frame being destroyed has lost its derived parts already: it is found by address and
// touched only through TreeNode.
void Animation::RemoveFrameNode(TreeNode* node)
{
    const FramePosition position = m_frames.FindNode(node);
    if (position != m_frames.End())
        RemoveFrameAt(position);
}

void Animation::DeleteFrame(Event& event)
{
    auto* animation = static_cast<Animation*>(event.GetData());
    TreeNode* node = event.GetTreeNode(true);
    if (animation != nullptr && node != nullptr && event.CheckType(TreeNode::classType, TreeNode::NodeDeleted))
        animation->RemoveFrameNode(node);
}

void Animation::MoveFrame(Event& event)
{
    auto* animation = static_cast<Animation*>(event.GetData());
    TreeNode* node = event.GetTreeNode(true);
    if (animation != nullptr && node != nullptr && node->IsA(Object::classType) &&
        event.CheckType(Geometric::classType, Geometric::Moved))
        animation->UpdateExtents();
}

void Animation::SelectFrame(Event& event)
{
    auto* animation = static_cast<Animation*>(event.GetData());
    Object* frame = AsAnimationFrame(event.GetTreeNode(true));
    if (animation == nullptr || frame == nullptr || !event.CheckType(TreeNode::classType, TreeNode::SelectionChanged))
        return;
    if (frame->IsSelected())
        animation->ActivateSelectedFrame(frame);
    else
        animation->DeactivateSelectedFrame(frame);
}

void Animation::ActivateSelectedFrame(Object* frame)
{
    MakeFrameActive(frame);
    if (IsActiveFrameLive() && !m_activeFrame->IsSelected())
        DeactivateIndexedFrame();
    m_selectionOverride = true;
}

void Animation::DeactivateSelectedFrame(Object* frame)
{
    if (frame == m_activeFrame && IsActiveFrameLive())
        DeactivateIndexedFrame();
    else
        MakeFrameInactive(frame);
    PruneDeadFrames();
    for (Object* other : m_frames.Frames()) {
        if (other->IsSelected()) {
            m_selectionOverride = true;
            return;
        }
    }
    ActivateIndexedFrame();
    m_selectionOverride = true;
}

// Extents

void Animation::DisplayExtents(DisplayList3D& list)
{
    if (!CheckDisplayed())
        return;
    PruneDeadFrames();
    if (m_extentsStale)
        CalculateExtents();
    list.Add(DotPrimitive(m_upper, Color(0, 0, 0, 0), 0, GetOID()));
    list.Add(DotPrimitive(m_lower, Color(0, 0, 0, 0), 0, GetOID()));
}

namespace {

// The points a drawing of the subtree in the fast list would give as pick dots: the position of
// every drawn placed object. Follows Object::DisplayAll: a node without hint bit 1 is skipped with
// its subtree; a drawn node is one that CheckDisplayed accepts.
class AnimationExtentWalk {
public:
    void AddSubtree(Object* top)
    {
        std::vector<TreeNode*> stack{top};
        while (!stack.empty()) {
            TreeNode* node = stack.back();
            stack.pop_back();
            if (!node->IsA(Object::classType))
                continue;
            AddDrawn(static_cast<Object*>(node));
            for (int i = node->GetNumChildren() - 1; i >= 0; --i) {
                TreeNode* child = node->GetChild(i);
                if ((child->GetHints() & kAnimationDrawingHint) != 0)
                    stack.push_back(child);
            }
        }
    }

    void Add(const Point3d& p)
    {
        if (!m_any) {
            m_upper = Point3d::minimum;
            m_lower = Point3d::maximum;
            m_any = true;
        }
        m_upper.Maximum(p);
        m_lower.Minimum(p);
    }

    bool Any() const { return m_any; }
    const Point3d& Upper() const { return m_upper; }
    const Point3d& Lower() const { return m_lower; }

private:
    void AddDrawn(Object* object)
    {
        if (object->IsA(Conformation::classType)) {
            m_points.clear();
            static_cast<Conformation*>(object)->AddDrawnPositions(m_points);
            for (const Point3d& p : m_points)
                Add(p);
            return;
        }
        if (object->IsA(Geometric3d::classType) && object->CheckDisplayed())
            Add(static_cast<Geometric3d*>(object)->GetXYZ());
    }

    Point3d m_upper;
    Point3d m_lower;
    bool m_any = false;
    Point3d::Array m_points;
};

} // namespace

// The box of every frame as drawn when shown, from the positions of what it draws (the frame
// list is not drawn, and the frames' hint bits are left alone).
void Animation::CalculateExtents()
{
    PruneDeadFrames();
    AnimationExtentWalk walk;
    const Object* current = GetIndexedFrame();
    for (Object* frame : m_frames.Frames()) {
        // Other frames are drawn as if shown; the current one as it stands.
        if (frame == current && (frame->GetHints() & kAnimationDrawingHint) == 0)
            continue;
        const TreeNode* parent = frame->TreeNode::GetParent();
        if (parent != nullptr && !parent->CheckHint(kAnimationDrawingHint))
            continue;
        walk.AddSubtree(frame);
    }
    m_upper = walk.Any() ? walk.Upper() : Point3d(0, 0, 0);
    m_lower = walk.Any() ? walk.Lower() : Point3d(0, 0, 0);
    m_extentsStale = false;
}

// Copying

void Animation::DeepenShallowCopy()
{
    Object::DeepenShallowCopy();
    // The frames of the animation copied: its own copies were registered on them.
    const std::vector<Object*> sources = m_frames.LiveFrames();
    Object* sourceActive = GetActiveFrame();
    Object* sourceCurrent = GetIndexedFrame();
    for (Object* frame : sources)
        RemoveFrameEvents(frame);
    ForgetAllFrames();

    // Only frames inside the copied subtree are copied; copying any other would copy objects
    // outside it.
    const TreeNode* copyRoot = GetCopyRoot();
    auto copyOf = [copyRoot](Object* frame) -> Object* {
        if (frame == nullptr || (copyRoot != nullptr && frame != copyRoot && !frame->HasAncestor(copyRoot)))
            return nullptr;
        return AsAnimationFrame(frame->Copy());
    };
    for (Object* frame : sources)
        AddFrame(copyOf(frame));
    SetIndexedFrame(copyOf(sourceActive != nullptr ? sourceActive : sourceCurrent));
    if (m_frames.GetCurrent() != m_frames.End())
        ActivateIndexedFrame();
    else
        ActivateFirstFrame();
}

// Persistence

// Dead frames are dropped before the list is written. A damaged stream may name a frame twice;
// it is kept once.
const PropertyList<Animation> Animation::kProperties{NameMatch::IgnoreCase, {
    prop::Array("Frame List",
          [](Animation& a) -> const auto& {
              a.PruneDeadFrames();
              return a.m_frames.Frames();
          },
          [](Object* frame) { return PropertyStorageObject(frame); },
          [](Animation& a, PropertyArchive& archive) {
              Object* frame = AsAnimationFrame(archive.GetObjectValue());
              if (frame != nullptr && a.FindFramePosition(frame) == a.m_frames.End())
                  a.m_frames.Append(frame);
          }),
    prop::Value("Frame Index", [](const Animation& a) { return a.GetIndexedFrame(); },
          [](Animation& a, Base* frame) { a.LoadIndexedFrame(AsAnimationFrame(frame)); }),
    prop::Value("Active Frame", [](const Animation& a) { return a.GetActiveFrame(); },
          [](Animation& a, Base* object) {
              Object* frame = AsAnimationFrame(object);
              a.SetActiveFrame(a.FindFramePosition(frame) != a.m_frames.End() ? frame : nullptr);
          }),
}};

void Animation::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Object::GetSetObjectProperties(archive); });
    if (archive.GetMethodType() != PropertyArchive::EndObject)
        return;
    if (archive.IsLoading())
        archive.FinishObject(this); // the frames' subtrees are complete only then
    PostProcess(archive.IsStoring(), archive.GetArchive().GetObjectSchema());
}

void Animation::PostProcess(bool storing, unsigned /*schema*/)
{
    if (storing)
        return;
    // The registrations wait for FinishLoading, when every frame's subtree has been read.
}

void Animation::FinishLoading(unsigned schema)
{
    Object::FinishLoading(schema);
    FinishLoadedFrames();
}

// After a load: watch every frame, hide it, then show the current frame.
void Animation::FinishLoadedFrames()
{
    Object* current = GetIndexedFrame();
    const std::vector<Object*> loaded = m_frames.LiveFrames();
    ForgetAllFrames();
    const TreeNode* root = GetRoot();
    for (Object* frame : loaded) {
        // Only objects of this document are frames.
        if (frame->GetRoot() != root || FindFramePosition(frame) != m_frames.End())
            continue;
        AddFrameEvents(frame);
        m_frames.Append(frame);
        if (!frame->IsActive())
            frame->Activate();
        MakeFrameInactive(frame);
    }
    SetActiveFrame(nullptr);
    SetIndexedFrame(current);
    m_selectionOverride = false;
    m_extentsStale = true;
    if (m_frames.GetCurrent() == m_frames.End())
        ActivateFirstFrame();
    else
        ActivateIndexedFrame();
}

// Old documents: the frames as an object array, then fourteen bytes that are read and ignored.
// Nothing is written.
void Animation::Serialize(CArchive& ar)
{
    if (!ar.IsLoading())
        return;
    Object::Serialize(ar);
    const uint32_t count = ar.ReadCount();
    // Every object reference takes at least two bytes.
    ar.RequireBytes(uint64_t(count) * 2);
    // The frames belong to their parents, which claim them as their children.
    std::vector<Object*> frames;
    for (uint32_t i = 0; i < count; ++i)
        frames.push_back(static_cast<Object*>(ar.ReadObject(RUNTIME_CLASS(Object))));
    for (Object* frame : frames)
        AddFrame(frame);
    ActivateFirstFrame();
    std::array<uint8_t, 14> ignored{};
    ar.ReadExact(ignored.data(), ignored.size());
}

} // namespace Halcyne
