// The drag tools: RotateTool turns the view (with Ctrl the selection) by track surface or track
// ball, TranslateTool moves the view (with Ctrl the selection), ZoomTool changes the view size
// by vertical drags. Each ignores the first two moves after the press; the first command runs
// at the third and starts the history entry that the rest of the drag joins.
#pragma once

#include "control/tools/MouseTool.h"

// Angles in degrees about the screen's x, y and z axes.
struct RotationAngles {
    double ax = 0;
    double ay = 0;
    double az = 0;
};

class RotateTool : public MouseTool {
public:
    static constexpr int kCommandId = 11001;
    static constexpr int kTrackSurface = 0;
    static constexpr int kTrackBall = 1;

    explicit RotateTool(MouseToolSite* site);

    int GetCommandId() const override { return kCommandId; }
    void Cancel(bool releaseCapture) override;
    void OnLButtonDown(unsigned flags, const CPoint& point) override;
    void OnLButtonUp(unsigned flags, const CPoint& point) override;
    void OnMouseMove(unsigned flags, const CPoint& point) override;

    // The centre and track-ball radius of a client rectangle of that right and bottom edge.
    static void ComputeTrackGeometry(int width, int height, CPoint& centre, int& radius);
    // False when no angles can be formed (a radius or client extent of 0, an unknown mode).
    static bool ComputeRotation(int mode, const CPoint& centre, int radius, const CPoint& p, const CPoint& last,
                                unsigned flags, RotationAngles& angles);

    const CPoint& GetCentre() const { return m_centre; }
    int GetRadius() const { return m_radius; }

private:
    CPoint m_centre;
    int m_radius = 0;
};

class TranslateTool : public MouseTool {
public:
    static constexpr int kCommandId = 11002;

    explicit TranslateTool(MouseToolSite* site);

    int GetCommandId() const override { return kCommandId; }
    void Cancel(bool releaseCapture) override;
    void OnMouseMove(unsigned flags, const CPoint& point) override;
    void OnLButtonUp(unsigned flags, const CPoint& point) override;
};

class ZoomTool : public MouseTool {
public:
    static constexpr int kCommandId = 11003;

    explicit ZoomTool(MouseToolSite* site);

    int GetCommandId() const override { return kCommandId; }
    void Cancel(bool releaseCapture) override;
    void OnMouseMove(unsigned flags, const CPoint& point) override;
    void OnLButtonUp(unsigned flags, const CPoint& point) override;

private:
    float m_zoomRate = 1.5f;
};
