// Animation: turns other objects of the same document into the frames of a flip-book. Only one
// frame is shown at a time (display hint bit 1 set on it, cleared on the others); stepping hides
// the shown frame and shows the next. The animation refers to its frames without owning them,
// watches them for deletion, selection and moves, and draws nothing but two extent dots.
//
// A frame destroyed while event notification was off is not heard of: every frame is kept with
// its object identifier and checked through the identifier table before use, and dropped when
// it is gone.
#pragma once

#include "core/Point3d.h"
#include "datamodel/object/Object.h"
#include "datamodel/structure/dynamics/FrameList.h"
#include "datamodel/structure/molecule/ListIterator.h"

#include <cstdint>

namespace Halcyne {

class BaseCollection;
class Event;

class Animation : public Object {
    HALCYNE_DECLARE_CLASS(Animation)

public:
    Animation();
    explicit Animation(Object* parent);
    // Adds the collection's objects as frames and shows the first.
    Animation(Object* parent, const BaseCollection& frames);
    // Shows every former frame again and leaves no callback behind.
    ~Animation() override;
    Animation& operator=(const Animation&) = delete;

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void FinishLoading(unsigned schema) override;
    // Two dots at the corners of the box around every frame.
    void DisplayExtents(DisplayList3D& list) override;

    // Stepping; each answers whether a frame is now shown. Stepping past either end shows
    // nothing and answers false; the next step starts again at the other end.
    bool ActivateFirstFrame();
    bool ActivateLastFrame();
    bool ActivateNextFrame();
    bool ActivatePreviousFrame();

    // Ignores null, a frame already held and an object of another document tree.
    void AddFrame(Object* frame);
    void RemoveFrame(Object* frame);
    void AddFrameList(const BaseCollection& frames);
    void RemoveFrameList(const BaseCollection& frames);
    // Replaces the frames; nothing is shown until the next activation.
    void ReplaceFrameList(const BaseCollection& frames);
    void RemoveAllFrames();
    // Hides the shown frame and forgets the current position.
    void ResetFrame();

    int GetFrameCount() const;

protected:
    Animation(const Animation& other);

    void ActivateFrame(Object* frame);
    void ActivateIndexedFrame();
    void DeactivateIndexedFrame();
    // Hides the current frame, moves by step and shows the frame reached, if any.
    bool ActivateStep(bool (FrameList<Object>::*step)());
    void ActivateSelectedFrame(Object* frame);
    void DeactivateSelectedFrame(Object* frame);
    void AddFrameEvents(TreeNode* frame);
    void RemoveFrameEvents(TreeNode* frame);
    void CalculateExtents();
    void UpdateExtents() { m_extentsStale = true; }
    bool CheckValidFrame(Object* frame);
    // The frames in list order (destroyed ones dropped first).
    ListIterator<Object, FrameList<Object>::List> GetFrameIterator();
    Object* GetActiveFrame() const;
    Object* GetIndexedFrame() const;
    void SetIndexedFrame(Object* frame);
    void LoadIndexedFrame(Object* frame);
    static void MakeFrameActive(Object* frame);
    static void MakeFrameInactive(Object* frame);
    void UpdateFrames();

    static void DeleteFrame(Event& event);
    static void MoveFrame(Event& event);
    static void SelectFrame(Event& event);

private:
    static const PropertyList<Animation> kProperties;

    using FramePosition = FrameList<Object>::Position;

    void PostProcess(bool storing, unsigned schema);
    void FinishLoadedFrames();
    FramePosition FindFramePosition(const Object* frame) { return m_frames.Find(frame); }
    void RemoveFrameAt(FramePosition position);
    void RemoveFrameNode(TreeNode* node);
    void PruneDeadFrames();
    // Drops every entry without touching the frames.
    void ForgetAllFrames();
    bool IsActiveFrameLive() const;
    void SetActiveFrame(Object* frame);

    Object* m_activeFrame = nullptr;
    uint32_t m_activeOid = 0;
    FrameList<Object> m_frames;
    Point3d m_upper;
    Point3d m_lower;
    bool m_extentsStale = true;
    bool m_selectionOverride = false;
};

} // namespace Halcyne
