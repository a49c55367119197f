// Trajectory: an ordered list of trajectory frames (stored states of objects of the tree) with a
// current frame; it applies the first, last, next or previous frame. It refers to its frames
// without owning them and forgets a frame that is destroyed.
#pragma once

#include "datamodel/object/Object.h"
#include "datamodel/structure/dynamics/FrameList.h"
#include "datamodel/structure/molecule/ListIterator.h"

namespace Halcyne {

class BaseCollection;
class Event;
class TrajectoryFrame;

class Trajectory : public Object {
    HALCYNE_DECLARE_CLASS(Trajectory)

public:
    Trajectory();
    // Removes its watches; the frames stay.
    ~Trajectory() override;
    Trajectory& operator=(const Trajectory&) = delete;

    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void GetSetObjectProperties(PropertyArchive& archive) override;
    void FinishLoading(unsigned schema) override;

    // Ignores null and a frame already held; the frame is watched for deletion.
    virtual void AddFrame(TrajectoryFrame* frame);
    // The current frame, when removed, leaves no current frame.
    virtual void RemoveFrame(TrajectoryFrame* frame);
    // Each moves the current frame and applies it; false when no frame is applied (an empty
    // list, or a step past either end, after which the next step starts at the other end).
    virtual bool ApplyFirstFrame();
    virtual bool ApplyLastFrame();
    virtual bool ApplyNextFrame();
    virtual bool ApplyPreviousFrame();
    virtual void ResetFrame();

    int GetFrameCount() const;

protected:
    bool ApplyIndexedFrame();
    TrajectoryFrame* GetIndexedFrame() const;
    void SetIndexedFrame(const TrajectoryFrame* frame);
    void IndexFirstFrame();
    void IndexLastFrame();
    void IndexNextFrame();
    void IndexPreviousFrame();
    // The frame's position in the list, or -1.
    int FindFrameIndex(const TrajectoryFrame* frame) const;
    // The frames in list order (destroyed ones dropped first).
    ListIterator<TrajectoryFrame, FrameList<TrajectoryFrame>::List> GetFrameIterator();
    void AddFrameList(const BaseCollection& frames);
    void CopyFrameList(const Trajectory& other);
    void RemoveAllFrames();

    static void DeleteTrajectoryFrame(Event& event);

private:
    static const PropertyList<Trajectory> kProperties;

    Trajectory(const Trajectory& other);

    void WatchFrame(TreeNode* frame);
    void UnwatchFrame(TreeNode* frame);
    // Removes the entry of a frame that may be in destruction.
    void RemoveFrameNode(TreeNode* node);

    FrameList<TrajectoryFrame> m_frames;
    bool m_watchesPending = false; // loaded frames are watched once the document is complete
};

} // namespace Halcyne
