// CRender and CRender3D: the abstract renderer that the viewer control drives. CRender holds
// the window geometry and background; CRender3D adds the 3-D view, lights, clip planes, fog,
// stereo, text metrics and drawing of display lists. Neither holds data; CRenderGL (OpenGL)
// implements them.
#pragma once

#include "platform/Object.h"
#include "core/OIDArray.h"
#include "platform/WinGeometry.h"

#include <cstdint>
#include <vector>

class OffscreenPicture;

namespace Halcyne {
class Color;
class DisplayList3D;
class Font;
class LightSource;
class Matrix4x4;
class Plane;
class Point2d;
class Point3d;
} // namespace Halcyne

class CRender : public CObject {
    DECLARE_DYNAMIC(CRender)
public:
    ~CRender() override = default;

    virtual const CSize& GetWindowSize() const = 0;
    virtual void SetWindowSize(int cx, int cy) = 0;
    // Ignored while in error or when a dimension is not positive.
    virtual void SetWindowSize(const CSize& size) = 0;
    // Does nothing: a renderer draws at the origin of its target.
    virtual void SetLocation(int, int) {}
    virtual Halcyne::Color GetBkColor() const = 0;
    virtual void SetBkColor(const Halcyne::Color& color) = 0;
    // Clears colour and depth (without setting the clear colour).
    virtual void Clear() = 0;
};

class CRender3D : public CRender {
    DECLARE_DYNAMIC(CRender3D)
public:
    // 0 and 1: the view size is in model units; 2 and 3: in window pixels zoomed by the view scale.
    enum Projection : int32_t { Orthographic = 0, Perspective = 1, PixelOrthographic = 2, PixelPerspective = 3 };
    // 0: the plane stays fixed in the view; 1: it turns with the model.
    enum ClipPlaneType : int32_t { ViewFixed = 0, ModelFixed = 1 };

    // Binds the renderer to an off-screen picture; true on success.
    virtual bool Create(OffscreenPicture* picture, int doubleBuffer) = 0;

    virtual float GetViewSize() const = 0;
    // Values that are not positive and finite are ignored.
    virtual void SetViewSize(float size) = 0;
    virtual float GetViewScale() const = 0;
    // Values that are not positive and finite are ignored.
    virtual void SetViewScale(float scale) = 0;
    // Percent of the depth range by which the near (far) plane moves inward.
    virtual float GetZNearAdj() const = 0;
    virtual void SetZNearAdj(float adj) = 0;
    virtual float GetZFarAdj() const = 0;
    virtual void SetZFarAdj(float adj) = 0;

    virtual int GetMaxLights() const = 0;
    // Out-of-range indices read light 0 and write nothing.
    virtual Halcyne::LightSource GetLight(int i) const = 0;
    virtual void SetLight(int i, const Halcyne::LightSource& light) = 0;
    virtual Halcyne::Color GetAmbientLight() const = 0;
    virtual void SetAmbientLight(const Halcyne::Color& color) = 0;

    virtual int GetMaxClipPlanes() const = 0;
    virtual const Halcyne::Plane& GetClipPlane(int i) const = 0;
    virtual void SetClipPlane(int i, const Halcyne::Plane& plane) = 0;
    virtual void SetClipPlaneEnabled(int i, bool enabled) = 0;
    virtual bool GetClipPlaneEnabled(int i) const = 0;
    virtual void SetClipPlaneType(int i, ClipPlaneType type) = 0;
    virtual ClipPlaneType GetClipPlaneType(int i) const = 0;

    // Depth cueing.
    virtual bool GetFog() const = 0;
    virtual void SetFog(bool on) = 0;
    virtual bool GetAntialiasing() const = 0;
    virtual void SetAntialiasing(bool on) = 0;
    // Split-screen stereo; false while hardware stereo is on.
    virtual bool GetStereo() const = 0;
    virtual void SetStereo(bool on) = 0;
    virtual float GetStereoAngle() const = 0;
    virtual void SetStereoAngle(float degrees) = 0;
    virtual float GetLineWidth() const = 0;
    virtual void SetLineWidth(float width) = 0;
    virtual float GetFontScale() const = 0;
    virtual void SetFontScale(float scale) = 0;
    virtual Projection GetProjection() const = 0;
    virtual void SetProjection(Projection projection) = 0;
    virtual float GetPerspectiveAngle() const = 0;
    // Clamped to 5..160 degrees; not-a-number becomes 5.
    virtual void SetPerspectiveAngle(float degrees) = 0;
    // Camera distance of the view size and perspective angle.
    virtual float GetViewingDistance() const = 0;
    virtual int GetQuality() const = 0;
    virtual void SetQuality(int quality) = 0;
    virtual void GetModelMatrix(Halcyne::Matrix4x4* matrix) const = 0;
    virtual void SetModelMatrix(const Halcyne::Matrix4x4* matrix) = 0;

    // Model coordinates to window pixels (origin top-left, y down, z the depth -1..1) and back.
    virtual bool ModelToScreen(Halcyne::Point3d& p) = 0;
    virtual bool ScreenToModel(Halcyne::Point3d& p) = 0;
    // The same for the 2-D annotation plane; z becomes 0.
    virtual bool ModelToScreen2d(Halcyne::Point3d& p) = 0;
    virtual bool ScreenToModel2d(Halcyne::Point3d& p) = 0;
    virtual void SetTrackBallRadius(int radius) = 0;
    virtual void Render(const Halcyne::DisplayList3D* list) = 0;

    // Pick-dot picking: appends the identifiers of the dots whose pixel lies inside the lasso
    // (window pixels, nonzero rule) within rect, the client rectangle; repeats of the identifier
    // appended just before are skipped. Returns the size of result.
    virtual int Pick(const Halcyne::DisplayList3D& list, const CRect& rect, const std::vector<CPoint>& lasso,
                     Halcyne::OIDArray& result);
    // The same with a point-in-rectangle test, on an emptied result.
    virtual int Pick(const Halcyne::DisplayList3D& list, const CRect& rect, Halcyne::OIDArray& result);

    virtual bool IsHardwareStereoAvailable() const { return false; }
    virtual void SetStereoSeparationAdjFactor(float) {}
    virtual float GetStereoSeparationAdjFactor() const { return 1.0f; }
    virtual void SetStereoSkewAdjFactor(float) {}
    virtual float GetStereoSkewAdjFactor() const { return 1.0f; }
    virtual bool IsDoubleBuffered() const { return false; }

protected:
    // The matrices from model and annotation-plane coordinates to window pixels, for mapping
    // many pick dots at once; false (the default) maps each dot through ModelToScreen.
    virtual bool GetScreenMatrices(Halcyne::Matrix4x4& full3d, Halcyne::Matrix4x4& full2d);
    // Window pixel of a pick dot; false when the projection fails or is not finite or beyond the
    // int range, so that nothing non-finite becomes an int. With matrices, they map the dot.
    bool DotPixel(Halcyne::Point3d p, bool twoD, const Halcyne::Matrix4x4* full, CPoint& pixel);

private:
    template <typename Inside>
    void PickDots(const Halcyne::DisplayList3D& list, const Inside& inside, Halcyne::OIDArray& result);
};
