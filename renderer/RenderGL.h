// CRenderGL: the OpenGL renderer. It keeps the view (ProjectionGL), fog, clip planes, lights,
// quality, line width and font scale, and draws a frame: BeginRender clears, RenderDisplayList
// sets blend, depth and width state and draws every 3-D kind, then every 2-D kind, once per
// eye, EndRender finishes. Opaque kinds come before transparent ones (no depth sorting). The
// context itself (Create, MakeCurrent, fonts) comes from a subclass.
#pragma once

#include "core/Color.h"
#include "core/Matrix4x4.h"
#include "core/Point2d.h"
#include "core/Point3d.h"
#include "renderer/MeshGL.h"
#include "renderer/ProjectionGL.h"
#include "renderer/Render.h"
#include "renderer/StateGL.h"

#include <array>
#include <vector>

namespace Halcyne {
class ConePrimitive;
class CylinderPrimitive;
class DashedLinePrimitive;
class DotPrimitive;
class EllipsoidPrimitive;
class GraphicsAttributes;
class LineArrayPrimitive;
class LinePrimitive;
class ArcPrimitive;
class Rect2DPrimitive;
class EllipsePrimitive;
class LineSegmentPrimitive;
class PolylinePrimitive;
class RectanglePrimitive;
class TextBoxPrimitive;
class TextCalloutPrimitive;
class TextStringPrimitive;
class TriangleShapePrimitive;
class VolumePrimitive;
class UnlitShapePrimitive;
class SpherePrimitive;
class TetrahedronPrimitive;
class Text3DPrimitive;
class TriangleMeshPrimitive;
class TrianglePrimitive;
} // namespace Halcyne

class CRenderGL : public CRender3D {
    DECLARE_DYNAMIC(CRenderGL)
public:
    static constexpr int kMeshes = 5; // 0 for fast lists, 1..4 for quality 0..3

    CRenderGL();
    ~CRenderGL() override;
    CRenderGL(const CRenderGL&) = delete;
    CRenderGL& operator=(const CRenderGL&) = delete;

    // CRender
    const CSize& GetWindowSize() const override { return m_projection.GetWindowSize(); }
    void SetWindowSize(int cx, int cy) override { SetWindowSize(CSize(cx, cy)); }
    void SetWindowSize(const CSize& size) override;
    Halcyne::Color GetBkColor() const override;
    void SetBkColor(const Halcyne::Color& color) override;
    void Clear() override;

    // CRender3D
    float GetViewSize() const override { return static_cast<float>(m_projection.GetViewSize()); }
    void SetViewSize(float size) override;
    float GetViewScale() const override { return static_cast<float>(m_projection.GetViewScale()); }
    void SetViewScale(float scale) override;
    float GetZNearAdj() const override { return static_cast<float>(m_projection.GetZNearAdj()); }
    void SetZNearAdj(float adj) override { m_projection.SetZNearAdj(adj); }
    float GetZFarAdj() const override { return static_cast<float>(m_projection.GetZFarAdj()); }
    void SetZFarAdj(float adj) override { m_projection.SetZFarAdj(adj); }
    int GetMaxLights() const override { return m_lights.GetMaxLights(); }
    Halcyne::LightSource GetLight(int i) const override { return m_lights.GetLight(i); }
    void SetLight(int i, const Halcyne::LightSource& light) override { m_lights.SetLight(i, light); }
    Halcyne::Color GetAmbientLight() const override { return m_lights.GetAmbientLight(); }
    void SetAmbientLight(const Halcyne::Color& color) override { m_lights.SetAmbientLight(color); }
    int GetMaxClipPlanes() const override { return m_clipPlanes.GetMaxClipPlanes(); }
    const Halcyne::Plane& GetClipPlane(int i) const override { return m_clipPlanes.GetPlane(i); }
    void SetClipPlane(int i, const Halcyne::Plane& plane) override { m_clipPlanes.SetPlane(i, plane); }
    void SetClipPlaneEnabled(int i, bool on) override { m_clipPlanes.SetEnabled(i, on); }
    bool GetClipPlaneEnabled(int i) const override { return m_clipPlanes.GetEnabled(i); }
    void SetClipPlaneType(int i, ClipPlaneType type) override { m_clipPlanes.SetType(i, type); }
    ClipPlaneType GetClipPlaneType(int i) const override { return m_clipPlanes.GetType(i); }
    bool GetFog() const override { return m_fog.GetEnabled(); }
    void SetFog(bool on) override { m_fog.SetEnabled(on); }
    bool GetAntialiasing() const override { return m_antialiasing; }
    void SetAntialiasing(bool on) override { m_antialiasing = on; }
    bool GetStereo() const override { return m_projection.GetSplitScreenStereo(); }
    void SetStereo(bool on) override { m_projection.SetSplitScreenStereo(on); }
    float GetStereoAngle() const override { return static_cast<float>(m_projection.GetSplitScreenStereoAngle()); }
    void SetStereoAngle(float degrees) override { m_projection.SetSplitScreenStereoAngle(degrees); }
    float GetLineWidth() const override { return m_lineWidth; }
    void SetLineWidth(float width) override { m_lineWidth = width; }
    float GetFontScale() const override { return m_fontScale; }
    void SetFontScale(float scale) override { m_fontScale = scale; }
    Projection GetProjection() const override { return m_projection.GetProjection(); }
    void SetProjection(Projection projection) override { m_projection.SetProjection(projection); }
    float GetPerspectiveAngle() const override { return static_cast<float>(m_projection.GetPerspectiveAngle()); }
    void SetPerspectiveAngle(float degrees) override;
    float GetViewingDistance() const override;
    int GetQuality() const override { return m_quality; }
    void SetQuality(int quality) override { m_quality = quality; }
    void GetModelMatrix(Halcyne::Matrix4x4* matrix) const override;
    void SetModelMatrix(const Halcyne::Matrix4x4* matrix) override;
    bool ModelToScreen(Halcyne::Point3d& p) override;
    bool ScreenToModel(Halcyne::Point3d& p) override;
    bool ModelToScreen2d(Halcyne::Point3d& p) override;
    bool ScreenToModel2d(Halcyne::Point3d& p) override;
    void SetTrackBallRadius(int radius) override { m_trackBallRadius = radius; }
    int GetTrackBallRadius() const { return m_trackBallRadius; }
    void Render(const Halcyne::DisplayList3D* list) override;
    using CRender3D::Pick;
    // Selection-mode picking inside rect (window pixels, top-left origin), eye 0 only: every
    // non-zero name of every hit, in hit order with repeats. A selection buffer that overflows
    // grows and the pick runs again. Empty while in error.
    int Pick(const Halcyne::DisplayList3D& list, const CRect& rect, Halcyne::OIDArray& result) override;
    void SetStereoSeparationAdjFactor(float f) override { m_projection.SetHardwareStereoSeparationAdjFactor(f); }
    float GetStereoSeparationAdjFactor() const override;
    void SetStereoSkewAdjFactor(float f) override { m_projection.SetHardwareStereoSkewAdjFactor(f); }
    float GetStereoSkewAdjFactor() const override;

    // Hardware stereo is taken only when the target offers it.
    virtual bool GetHardwareStereo() const { return m_projection.GetHardwareStereo(); }
    virtual void SetHardwareStereo(bool on) { m_projection.SetHardwareStereo(on && IsHardwareStereoAvailable()); }
    // Copies background, fog, lights 0..3, matrix, perspective angle, projection, quality,
    // stereo settings and view size; nothing while in error.
    virtual void SetGraphicsAttributes(const Halcyne::GraphicsAttributes& attributes);
    virtual void Render(const std::vector<const Halcyne::DisplayList3D*>& lists);
    // Shows a non-zero error where the target can.
    virtual void ReportError() {}
    // Stores the code; a new non-zero code is reported.
    virtual void SetError(int code);
    int GetError() const { return m_error; }
    virtual bool GetIsHardwareAccelerated() const { return false; }

    // The frame. In error none of them makes an OpenGL call.
    virtual void BeginRender();
    virtual void RenderDisplayList(const Halcyne::DisplayList3D* list);
    virtual void EndRender();
    virtual bool SwapBuffers() = 0;
    // Makes this renderer's context current; a failure sets the error, success clears it.
    virtual void MakeCurrent(bool current) = 0;
    virtual int GetFontHeight(const Halcyne::Font& font) = 0;
    virtual int GetFontDescent(const Halcyne::Font& font) = 0;
    virtual int GetFontAscent(const Halcyne::Font& font) = 0;
    virtual void GetStringRectangle(const Halcyne::Font& font, const char* text, Halcyne::Point2d& lowerLeft,
                                    Halcyne::Point2d& upperRight, float& scale) = 0;
    // First of the font's 256 lists, made on first request; 0 when there are none.
    virtual unsigned GetBitmapDisplayList(const Halcyne::Font& font) = 0;
    virtual unsigned GetPolygonDisplayList(const Halcyne::Font& font) = 0;

    // Lighting on or off with the target's colour handling; nothing while in error.
    void EnableLighting(bool on);

    const SphereMeshGL& GetSphereMesh(int i) const { return m_sphereMeshes[static_cast<std::size_t>(i)]; }
    const CylinderMeshGL& GetCylinderMesh(int i) const { return m_cylinderMeshes[static_cast<std::size_t>(i)]; }
    // The mesh index of a primitive: 0 when fast, else 1..4 by quality (other values use 4).
    static int MeshIndex(bool fast, int quality);

protected:
    virtual void RenderPrimitives(const Halcyne::DisplayList3D* list);
    virtual void Do2DPrimitives(const Halcyne::DisplayList3D* list, const Halcyne::Matrix4x4& full2d,
                                const Halcyne::Matrix4x4& inverse2d);
    virtual void Do3DPrimitives(const Halcyne::DisplayList3D* list, const Halcyne::Matrix4x4& full3d);

    // One operation per kind; each names its primitive for picking first. Spheres and cylinders
    // go into the batch, which the caller flushes (FlushBatch) before anything else is drawn.
    virtual void Line(const Halcyne::LinePrimitive& p);
    virtual void DashedLine(const Halcyne::DashedLinePrimitive& p);
    virtual void LineArray(const Halcyne::LineArrayPrimitive& p);
    virtual void Dot(const Halcyne::DotPrimitive& p);
    virtual void Text2D(const Halcyne::Text3DPrimitive& p);
    virtual void Text2D(const char* text, float x, float y, const Halcyne::Font& font, const Halcyne::Color& color,
                        unsigned oid);
    virtual void Text3D(const Halcyne::Text3DPrimitive& p);
    virtual void Tetrahedron(const Halcyne::TetrahedronPrimitive& p);
    virtual void Sphere(const Halcyne::SpherePrimitive& p, bool fast);
    virtual void Ellipsoid(const Halcyne::EllipsoidPrimitive& p, bool fast);
    virtual void Cylinder(const Halcyne::CylinderPrimitive& p, bool fast, const Halcyne::Point3d& reference);
    virtual void CylinderHalf(const Halcyne::CylinderPrimitive& p, bool fast, const Halcyne::Point3d& reference);
    virtual void Cone(const Halcyne::ConePrimitive& p, bool fast);
    virtual void Triangle(const Halcyne::TrianglePrimitive& p);
    virtual void TriangleMesh(const Halcyne::TriangleMeshPrimitive& p);
    virtual void Arc(const Halcyne::ArcPrimitive& p);
    virtual void Rect2D(const Halcyne::Rect2DPrimitive& p);
    // A grid as translucent slices, farthest first, across the grid axis that faces viewPoint
    // (seen from the model origin) most directly; fast draws 2-pixel points at opacity 0.7.
    // Nothing for a missing or unusable grid, an empty or non-finite display range, or a
    // transfer table that is no texture size.
    virtual void Volume(const Halcyne::VolumePrimitive& p, bool fast, const Halcyne::Point3d& viewPoint);

    // The 2-D annotation kinds, in view-centred pixels (y up) of the 2-D pass; M2 maps the
    // annotation plane to window pixels. Sizes are pixels and keep under zoom.
    virtual void LineSegment(const Halcyne::LineSegmentPrimitive& p, const Halcyne::Matrix4x4& full2d);
    // Points already in view-centred pixels (callout leaders).
    virtual void LineSegment(const Halcyne::LineSegmentPrimitive& p);
    virtual void Polyline(const Halcyne::PolylinePrimitive& p, const Halcyne::Matrix4x4& full2d);
    virtual void Rectangle(const Halcyne::RectanglePrimitive& p, const Halcyne::Matrix4x4& full2d);
    virtual void Ellipse(const Halcyne::EllipsePrimitive& p, const Halcyne::Matrix4x4& full2d);
    virtual void TriangleShape(const Halcyne::TriangleShapePrimitive& p, const Halcyne::Matrix4x4& full2d);
    virtual void TextString(const Halcyne::TextStringPrimitive& p, const Halcyne::Matrix4x4& full2d,
                            const Halcyne::Matrix4x4& inverse2d);
    // lowerLeft and upperRight receive the text's corners relative to the box's top-left corner.
    virtual void TextBox(const Halcyne::TextBoxPrimitive& p, Halcyne::Point2d& lowerLeft, Halcyne::Point2d& upperRight,
                         const Halcyne::Matrix4x4& full2d, const Halcyne::Matrix4x4& inverse2d);
    virtual void TextCallout(const Halcyne::TextCalloutPrimitive& p, const Halcyne::Matrix4x4& full2d,
                             const Halcyne::Matrix4x4& inverse2d);

public:
    // One word-wrapped text layout in a box of width boxWidth pixels, top-left at origin.
    struct TextBoxLayout {
        Halcyne::Point2d origin;
        const char* text = nullptr;
        unsigned listBase = 0;
        const Halcyne::Font* font = nullptr;
        Halcyne::Color color;
        double boxWidth = 0;
        bool draw = false;
    };
    // Lays out (and, when asked, draws) the words: a word that does not fit starts a new line,
    // a line feed straight after a word starts a new line per feed; lowerLeft and upperRight
    // receive the text's extent relative to the origin.
    void Text2DBox(const TextBoxLayout& layout, Halcyne::Point2d& lowerLeft, Halcyne::Point2d& upperRight);

protected:
    // A point of the annotation plane in view-centred pixels.
    Halcyne::Point2d Map2d(const Halcyne::Point2d& p, const Halcyne::Matrix4x4& full2d) const;
    // Fills (stippled when asked) and then outlines the polygon in a shape's colours.
    void FillAndOutline(const Halcyne::UnlitShapePrimitive& p, const std::vector<Halcyne::Point2d>& corners);

    // Mono eye, as ModelToScreen and ModelToScreen2d map; false while in error.
    bool GetScreenMatrices(Halcyne::Matrix4x4& full3d, Halcyne::Matrix4x4& full2d) override;
    void FlushBatch() { m_batch.Flush(); }
    // Deletes the GL buffers that meshes are kept in (the context current), or forgets them (the
    // context destroyed): the subclass that owns the context calls it before the context goes.
    void ReleaseMeshBuffers(bool deleteBuffers);
    // While picking: true when the model-space box [lo, hi] projects wholly outside the pick
    // rectangle, so the primitive cannot be hit and costs no selection-mode drawing.
    bool MissesPickRect(const Halcyne::Point3d& lo, const Halcyne::Point3d& hi, const Halcyne::Matrix4x4& full3d) const;
    // The trackball circle, at the end of the 2-D pass; nothing when the radius is 0.
    void TrackBall();
    // Calls one list per byte of the text from base; base 0 calls nothing.
    static void CallFontLists(unsigned base, const char* text);

    ProjectionGL m_projection;
    FogGL m_fog;
    bool m_antialiasing = true;
    ClipPlaneGL m_clipPlanes;
    LightGL m_lights;
    int m_quality = 0;
    float m_lineWidth = 1.6f;
    float m_fontScale = 1.0f;
    bool m_trueColor = false;
    bool m_picking = false;
    // Selection mode draws on the CPU, so primitives off the pick rectangle are skipped.
    bool m_pickCulling = true;
    CRect m_pickRect; // window pixels, top-left origin, normalised
    bool m_pickRectActive = false; // only Pick sets a pick rectangle
    int m_trackBallRadius = 0;
    int m_error = 0;
    std::vector<SphereMeshGL> m_sphereMeshes;
    std::vector<CylinderMeshGL> m_cylinderMeshes;
    // The model-view of the eye being drawn, read once per eye for the kinds that face the viewer
    // and for the batched spheres and cylinders.
    Halcyne::Matrix4x4 m_modelView{Halcyne::Matrix4x4::IdentityMatrix};
    EyeTransform m_eye;
    // Spheres and cylinders gather here in eye coordinates (except while picking, where each
    // needs its own name); Do3DPrimitives flushes the batch at the end of every group.
    MeshBatchGL m_batch;

private:
    // The batched spheres or cylinders of one group of a frame (an eye's opaque spheres, say),
    // kept in GL buffers with a digest of what they were made from: a frame whose group has the
    // same digest (the same primitives, eye, quality and facing) sends the kept buffers again.
    struct KeptMeshes {
        MeshBatchGL::Target target;
        uint64_t digest = 0;
        bool kept = false;
        int lastBatches = 0; // batches the group took in the frame before
    };
    // Draws a group through the next kept slot; append adds the group's primitives to m_batch.
    template <typename Append>
    void BatchedGroup(uint64_t digest, Append&& append);
    std::vector<KeptMeshes> m_kept;
    std::size_t m_nextKept = 0;
};
