// The OpenGL renderer's state and frame: begin, draw lists once per eye, end.
#include "renderer/RenderGL.h"

#include "core/DisplayList3D.h"
#include "core/GraphicsAttributes.h"
#include "core/NComponentVolume.h"

#include <GL/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

using Halcyne::Color;
using Halcyne::DisplayList3D;
using Halcyne::Matrix4x4;
using Halcyne::Point2d;
using Halcyne::Point3d;

// Draws display lists with fixed-function OpenGL in frames: BeginRender makes the context current,
// clears and rewinds the kept-mesh slots, RenderDisplayList draws one list, and EndRender finishes
// and swaps. Each list gets a 3-D pass and then a 2-D annotation pass per eye, the first leaving
// callout anchors for the second. Spheres and cylinders go through BatchedGroup, which replays
// buffers of an earlier frame while a digest of their inputs is unchanged. A nonzero m_error makes
// all three frame steps return without drawing.
IMPLEMENT_DYNAMIC(CRender, CObject)
IMPLEMENT_DYNAMIC(CRender3D, CRender)
IMPLEMENT_DYNAMIC(CRenderGL, CRender3D)

namespace {
constexpr float kMinPerspectiveAngle = 5.0f;
constexpr float kMaxPerspectiveAngle = 160.0f;
constexpr double kMinEyeDistance = 0.1;

struct MeshSize {
    int slices;
    int stacks;
    int cylinderSides;
};
// Index 0 draws fast lists; 1..4 quality 0..3.
constexpr std::array<MeshSize, CRenderGL::kMeshes> kMeshSizes = {{
    {6, 4, 4},
    {10, 8, 12},
    {16, 10, 16},
    {24, 16, 24},
    {48, 32, 48},
}};

// The finite test is what rejects infinity; a NaN would fail the comparison as well.
bool PositiveFinite(float v) { return std::isfinite(v) && v > 0; }

// Chunks of kept meshes over all groups (each up to 1.75 MiB of vertices and 0.75 MiB of
// indices): about six million vertices, a ball-and-stick picture of 10^5 atoms at quality 0. A
// group that does not fit into what the others leave is drawn through a few chunks written
// again and again (each write waits until the driver has drawn what the chunk held).
constexpr int kKeptChunkBudget = 96;
// Also the least room for which keeping a group is tried; with less, the group streams.
constexpr int kStreamedChunks = 8;
// Groups a frame keeps meshes for (eyes times lists times the four batched kinds); later groups
// take the slots from the first again.
constexpr std::size_t kMaxKeptGroups = 64;

// A digest of what a group's meshes are made from.
class Digest {
public:
    // Depends on order as well as on values, because the running state is rotated and multiplied
    // after each one. Integers need an explicit cast to uint64_t, since an int converts equally
    // well to double and the call would be ambiguous.
    void Add(uint64_t v)
    {
        m_h ^= v * 0x9E3779B97F4A7C15ull;
        m_h = ((m_h << 27) | (m_h >> 37)) * 0xC2B2AE3D27D4EB4Full + 0x165667B19E3779F9ull;
    }
    // Hashes the bit pattern, so 0.0 and -0.0 count as different; the cost is one rebuild.
    void Add(double v) { Add(std::bit_cast<uint64_t>(v)); }
    void Add(const Point3d& p)
    {
        Add(p.GetX());
        Add(p.GetY());
        Add(p.GetZ());
    }
    void Add(const Color& c)
    {
        // One byte per channel: R 1, G 2, B 3, A 4 pack to 0x04030201.
        Add(static_cast<uint64_t>(c.GetR()) | static_cast<uint64_t>(c.GetG()) << 8 |
            static_cast<uint64_t>(c.GetB()) << 16 | static_cast<uint64_t>(c.GetA()) << 24);
    }
    void Add(const Matrix4x4& m)
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                Add(m.Get(i, j));
    }
    uint64_t Get() const { return m_h; }

private:
    uint64_t m_h = 0x84222325CBF29CE4ull;
};
} // namespace

CRenderGL::CRenderGL()
{
    // Both vectors follow the order of kMeshSizes, so one MeshIndex result addresses either.
    m_sphereMeshes.reserve(kMeshes);
    m_cylinderMeshes.reserve(kMeshes);
    for (const MeshSize& m : kMeshSizes) {
        m_sphereMeshes.emplace_back(m.slices, m.stacks);
        m_cylinderMeshes.emplace_back(m.cylinderSides, 1);
    }
    // A starting value; EnableLighting refreshes it from the renderer on each call.
    m_lights.SetIsHardwareAccelerated(false);
}

// Buffers still kept belong to a context that is gone by now: they are forgotten.
CRenderGL::~CRenderGL() { ReleaseMeshBuffers(false); }

// Pass true only while the context that owns the buffers is current, because OpenGL deletes names
// in the current context. With false the records are dropped and OpenGL is left alone.
void CRenderGL::ReleaseMeshBuffers(bool deleteBuffers)
{
    for (KeptMeshes& k : m_kept)
        MeshBatchGL::Release(k.target.chunks, deleteBuffers);
    m_kept.clear();
    m_nextKept = 0;
    m_batch.ReleaseOwn(deleteBuffers);
}

// Draws a group from kept chunks if its digest matches, or else runs append and captures what it
// batches. Slots are handed out in call order, so the nth group of a frame meets the nth slot; a
// changed number of lists or eyes shifts the pairing, but the digest decides on reuse. append must
// flush the batch before it returns, as the target is detached right afterwards.
template <typename Append>
void CRenderGL::BatchedGroup(uint64_t digest, Append&& append)
{
    if (m_picking || m_batch.IsCapturing()) {
        // Picking: each primitive draws itself under its own name.
        append();
        return;
    }
    if (m_nextKept >= kMaxKeptGroups)
        m_nextKept = 0;
    if (m_kept.size() <= m_nextKept)
        m_kept.resize(m_nextKept + 1);
    // Taken after the resize, which may move the elements and would leave an earlier reference
    // dangling.
    KeptMeshes& k = m_kept[m_nextKept++];
    if (k.kept && k.digest == digest) {
        MeshBatchGL::Draw(k.target.chunks.data(), k.target.used);
        return;
    }
    int others = 0;
    for (const KeptMeshes& o : m_kept)
        if (&o != &k)
            others += static_cast<int>(o.target.chunks.size());
    // With 90 chunks held by others, 6 remain, fewer than kStreamedChunks, so the group streams
    // through 8. With 40 held, 56 remain: a group that took 50 batches last time may use all 56,
    // while one that took 70 streams again.
    const int room = kKeptChunkBudget - others;
    // A group that did not fit the frame before streams, unless it fits now.
    const int limit = k.lastBatches > room || room < kStreamedChunks ? kStreamedChunks : room;
    m_batch.SetTarget(&k.target, limit);
    append();
    m_batch.SetTarget(nullptr, 0);
    // An overflowed target has had chunks overwritten during the frame, so it cannot be replayed
    // and must be built again.
    k.kept = !k.target.overflowed;
    k.digest = digest;
    // Remembered as the group's real need, which the next build compares with its room.
    k.lastBatches = k.target.flushes;
    // Chunks beyond what the budget leaves this group go (kept from a frame when it left more).
    if (static_cast<int>(k.target.chunks.size()) > limit) {
        // The surplus is copied out before the resize, which would otherwise drop the record of
        // buffers still to be deleted: 60 chunks under a limit of 8 release 52.
        std::vector<MeshChunkGL> extra(k.target.chunks.begin() + limit, k.target.chunks.end());
        k.target.chunks.resize(static_cast<std::size_t>(limit));
        MeshBatchGL::Release(extra, true);
    }
}

// Quality 0 gives 1 and quality 2 gives 3; 3 and any value outside 0..3, negatives included, give
// 4, the finest mesh.
int CRenderGL::MeshIndex(bool fast, int quality)
{
    if (fast)
        return 0;
    return (quality >= 0 && quality <= 2) ? quality + 1 : 4;
}

void CRenderGL::SetWindowSize(const CSize& size)
{
    if (m_error != 0 || size.cx <= 0 || size.cy <= 0)
        return;
    m_projection.SetWindowSize(size);
}

// Background and fog share one stored colour, so fogged geometry fades into the background.
Color CRenderGL::GetBkColor() const { return m_fog.GetColor(); }

void CRenderGL::SetBkColor(const Color& color) { m_fog.SetColor(color); }

void CRenderGL::SetViewSize(float size)
{
    if (PositiveFinite(size))
        m_projection.SetViewSize(size);
}

void CRenderGL::SetViewScale(float scale)
{
    if (PositiveFinite(scale))
        m_projection.SetViewScale(scale);
}

void CRenderGL::SetPerspectiveAngle(float degrees)
{
    // std::clamp would pass a NaN through, since both of its comparisons are false for one.
    if (std::isnan(degrees))
        degrees = kMinPerspectiveAngle;
    m_projection.SetPerspectiveAngle(std::clamp(degrees, kMinPerspectiveAngle, kMaxPerspectiveAngle));
}

float CRenderGL::GetViewingDistance() const
{
    return static_cast<float>(ProjectionGL::CameraDistance(m_projection.GetViewSize(), m_projection.GetPerspectiveAngle()));
}

float CRenderGL::GetStereoSeparationAdjFactor() const
{
    return static_cast<float>(m_projection.GetHardwareStereoSeparationAdjFactor());
}

float CRenderGL::GetStereoSkewAdjFactor() const
{
    return static_cast<float>(m_projection.GetHardwareStereoSkewAdjFactor());
}

void CRenderGL::GetModelMatrix(Matrix4x4* matrix) const
{
    if (matrix)
        *matrix = m_projection.GetModelMatrix();
}

void CRenderGL::SetModelMatrix(const Matrix4x4* matrix)
{
    if (matrix)
        m_projection.SetModelMatrix(*matrix);
}

bool CRenderGL::ModelToScreen(Point3d& p)
{
    // The context has to be current first, because Apply loads OpenGL matrices as well as
    // returning the combined one. On an error p keeps its value.
    MakeCurrent(true);
    if (m_error != 0)
        return false;
    p = p * m_projection.Apply(m_fog, m_clipPlanes, ProjectionGL::Mono, true);
    return true;
}

bool CRenderGL::ScreenToModel(Point3d& p)
{
    MakeCurrent(true);
    if (m_error != 0)
        return false;
    // A local copy, because Invert changes the matrix in place. The matrix is the one
    // ModelToScreen uses, for the Mono eye even in stereo, so the two conversions undo each other.
    Matrix4x4 m = m_projection.Apply(m_fog, m_clipPlanes, ProjectionGL::Mono, true);
    p = p * m.Invert();
    return true;
}

bool CRenderGL::ModelToScreen2d(Point3d& p)
{
    MakeCurrent(true);
    if (m_error != 0)
        return false;
    // Depth is flattened before and after the mapping, so nothing of the incoming z reaches the
    // result.
    const Point3d q = Point3d(p.GetX(), p.GetY(), 0) * m_projection.Apply2d(true);
    p = Point3d(q.GetX(), q.GetY(), 0);
    return true;
}

bool CRenderGL::ScreenToModel2d(Point3d& p)
{
    MakeCurrent(true);
    if (m_error != 0)
        return false;
    Matrix4x4 m = m_projection.Apply2d(true);
    const Point3d q = Point3d(p.GetX(), p.GetY(), 0) * m.Invert();
    p = Point3d(q.GetX(), q.GetY(), 0);
    return true;
}

// Takes over the settings listed here; window size, view scale, line width, antialiasing and clip
// planes keep their values.
void CRenderGL::SetGraphicsAttributes(const Halcyne::GraphicsAttributes& a)
{
    if (m_error != 0)
        return;
    SetBkColor(a.GetBkColor());
    SetFog(a.GetFog());
    for (int i = 0; i < LightGL::kMaxLights; ++i)
        SetLight(i, a.GetLight(i));
    SetModelMatrix(&a.GetMatrix());
    SetPerspectiveAngle(static_cast<float>(a.GetPerspectiveAngle()));
    // Clamped before the cast so that the enum holds a declared value: 7 becomes PixelPerspective
    // and -1 Orthographic.
    SetProjection(static_cast<Projection>(std::clamp(a.GetProjection(), 0, 3)));
    SetQuality(a.GetQuality());
    SetStereoAngle(static_cast<float>(a.GetStereoAngle()));
    SetStereoSeparationAdjFactor(static_cast<float>(a.GetStereoSeparationFactor()));
    SetStereoSkewAdjFactor(static_cast<float>(a.GetStereoSkewFactor()));
    SetStereo(a.GetStereo());
    SetViewSize(static_cast<float>(a.GetViewSize()));
}

void CRenderGL::SetError(int code)
{
    // The same code set again is not reported twice. Going back to 0 is silent, and the new code
    // is stored before ReportError runs.
    if (code == m_error)
        return;
    m_error = code;
    if (code != 0)
        ReportError();
}

void CRenderGL::EnableLighting(bool on)
{
    if (m_error != 0)
        return;
    // The flag must be set before Apply, since the constructor's false may no longer hold.
    m_lights.SetIsHardwareAccelerated(GetIsHardwareAccelerated());
    m_lights.SetEnabled(on);
    m_lights.Apply();
}

void CRenderGL::Clear()
{
    MakeCurrent(true);
    if (m_error != 0)
        return;
    if (IsDoubleBuffered())
        glDrawBuffer(GL_BACK);
    // Uses the clear colour left in the context, normally that of the last BeginRender.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFlush();
    // Blocks until the clear has been carried out, so the swap that follows shows a finished
    // buffer.
    glFinish();
    if (IsDoubleBuffered())
        SwapBuffers();
}

void CRenderGL::Render(const DisplayList3D* list)
{
    BeginRender();
    RenderDisplayList(list);
    EndRender();
}

void CRenderGL::Render(const std::vector<const DisplayList3D*>& lists)
{
    // One clear and one swap surround all lists, so they overlay each other in a single picture.
    BeginRender();
    for (const DisplayList3D* list : lists)
        RenderDisplayList(list);
    EndRender();
}

void CRenderGL::BeginRender()
{
    // A renderer whose context cannot be made current must not draw into whichever is.
    MakeCurrent(true);
    if (m_error != 0)
        return;
    // In a stereo context GL_BACK stands for the left and the right back buffer, so the clear
    // below empties the colour of both.
    if (IsDoubleBuffered())
        glDrawBuffer(GL_BACK);
    const CSize& size = GetWindowSize();
    glViewport(0, 0, size.cx, size.cy);
    const Color bk = m_fog.GetColor();
    glClearColor(bk.GetR() / 255.0f, bk.GetG() / 255.0f, bk.GetB() / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The pixel projections zoom by the view scale, which would change the length of normals and
    // with it the lighting; GL_NORMALIZE restores unit length.
    const bool pixels = GetProjection() == PixelOrthographic || GetProjection() == PixelPerspective;
    if (pixels)
        glEnable(GL_NORMALIZE);
    else
        glDisable(GL_NORMALIZE);
    // This scale also enters the sphere digest, so a new zoom rebuilds the kept spheres.
    for (SphereMeshGL& mesh : m_sphereMeshes)
        mesh.SetScale(pixels ? GetViewScale() : 1.0f);
    // Starts again at the first slot, so that this frame's groups meet the meshes the previous
    // frame kept for them.
    m_nextKept = 0;
}

void CRenderGL::RenderDisplayList(const DisplayList3D* list)
{
    if (!list || m_error != 0)
        return;
    // Each branch sets the whole state instead of relying on defaults, because an earlier list of
    // the same frame may have left the other branch's values.
    if (list->GetRenderMode() == DisplayList3D::Fast) {
        glDisable(GL_BLEND);
        glDisable(GL_LINE_SMOOTH);
        glLineWidth(1.0f);
        glPointSize(1.0f);
        glDepthFunc(GL_LESS);
    } else {
        glPointSize(m_lineWidth);
        glLineWidth(m_lineWidth);
        if (m_antialiasing && m_trueColor) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_LINE_SMOOTH);
            // Lets a fragment at equal depth blend over one already drawn, where GL_LESS would
            // drop it.
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_BLEND);
            glDisable(GL_LINE_SMOOTH);
            glDepthFunc(GL_LESS);
        }
    }
    RenderPrimitives(list);
}

void CRenderGL::EndRender()
{
    if (m_error != 0)
        return;
    glFlush();
    glFinish();
    if (IsDoubleBuffered())
        SwapBuffers();
}

// Draws the list once for mono, or twice for stereo: side by side in the halves of the window when
// split, into separate back buffers with hardware stereo. In each round the 3-D pass has to
// precede the 2-D pass, which relies on callout positions written by the first.
void CRenderGL::RenderPrimitives(const DisplayList3D* list)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);

    const CSize size = GetWindowSize();
    const int W = size.cx, H = size.cy;
    const bool hardware = m_projection.GetHardwareStereo();
    const bool split = m_projection.GetSplitScreenStereo();
    int eye = ProjectionGL::Mono;
    if (hardware) {
        glDrawBuffer(GL_BACK_LEFT);
        eye = ProjectionGL::Left;
    }
    const int width3d = split ? W / 2 : W;

    // The translation puts the origin of the annotation plane at the given x and at mid-height. In
    // a window 800 wide that is x 400 in mono, and 200 and 600 for the two halves.
    auto pass2d = [&](int translateX) {
        const Matrix4x4 full2d = m_projection.Apply2d(true);
        Matrix4x4 inverse2d = full2d;
        inverse2d.Invert();
        m_projection.Apply2dWindow(false);
        glTranslated(translateX, H / 2, 0);
        Do2DPrimitives(list, full2d, inverse2d);
    };

    Matrix4x4 full3d = m_projection.Apply(m_fog, m_clipPlanes, eye, true);
    glViewport(0, 0, width3d, H);
    Do3DPrimitives(list, full3d);
    if (split) {
        // Keeps annotations that reach past the middle out of the other eye's half. The test stays
        // on through the right eye's passes.
        glScissor(0, 0, W / 2, H);
        glEnable(GL_SCISSOR_TEST);
        pass2d(W / 4);
    } else {
        pass2d(W / 2);
    }

    if (!split && !hardware)
        return;

    if (split) {
        full3d = m_projection.Apply(m_fog, m_clipPlanes, ProjectionGL::Right, true);
        glViewport(W / 2, 0, W / 2, H);
        // Takes the odd column too: with W 801 the scissor starts at 400 and is 401 wide, while
        // the viewport is 400.
        glScissor(W / 2, 0, W - W / 2, H);
    } else {
        glDrawBuffer(GL_BACK_RIGHT);
        glViewport(0, 0, W, H);
        // The eyes share one depth buffer, and the left eye's depths would hide parts of the right
        // picture. Colour was cleared in BeginRender.
        glClear(GL_DEPTH_BUFFER_BIT);
        full3d = m_projection.Apply(m_fog, m_clipPlanes, ProjectionGL::Right, true);
    }
    Do3DPrimitives(list, full3d);
    pass2d(split ? 3 * W / 4 : W / 2);
    // glClear obeys the scissor, so leaving it on would confine the next frame's clear to the
    // right half.
    if (split)
        glDisable(GL_SCISSOR_TEST);
}

// Draws unlit lines, dots and text first, then lit opaque solids, then volumes, and transparent
// solids last, so that those blend over what lies behind them.
void CRenderGL::Do3DPrimitives(const DisplayList3D* list, const Matrix4x4& full3d)
{
    const DisplayList3D& l = *list;
    const bool fast = l.GetRenderMode() == DisplayList3D::Fast;
    // Reads back the matrix that Apply loaded, so the caller must run Apply for this eye just
    // before.
    double mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    m_modelView = Matrix4x4(mv);
    m_eye = EyeTransform(m_modelView);

    EnableLighting(false);
    for (int i = 0; i < l.GetNumLines(); ++i)
        Line(l.GetLine(i));
    for (int i = 0; i < l.GetNumDashedLines(); ++i)
        DashedLine(l.GetDashedLine(i));
    for (int i = 0; i < l.GetNumLineArrays(); ++i)
        LineArray(l.GetLineArray(i));
    for (int i = 0; i < l.GetNumDots(); ++i)
        Dot(l.GetDot(i));
    for (int i = 0; i < l.GetNumArcs(); ++i)
        Arc(l.GetArc(i));
    for (int i = 0; i < l.GetNumRect2D(); ++i)
        Rect2D(l.GetRect2D(i));
    for (int i = 0; i < l.GetNumText3D(); ++i)
        if (!l.GetText3D(i).GetIsAnnotation())
            Text3D(l.GetText3D(i));

    EnableLighting(true);
    Matrix4x4 inverse = m_modelView;
    inverse.Invert();
    // Eye distance measured from the front of the view: a viewing distance of 12 with view size 10
    // gives 7. A distance of 3 would give -2, so the floor of 0.1 keeps the eye in front.
    const double d = std::max(static_cast<double>(GetViewingDistance()) - GetViewSize() / 2.0, kMinEyeDistance);
    const Point3d eyePoint = Point3d(0, 0, d) * inverse;
    const Point3d viewPoint = Point3d(0, 0, 1) * inverse;
    const bool perspective = GetProjection() == Perspective || GetProjection() == PixelPerspective;
    // Perspective rays start from the eye point, while an orthographic view has one direction for
    // the whole scene.
    const Point3d& reference = perspective ? eyePoint : viewPoint;

    const bool cull = m_picking && m_pickCulling && m_pickRectActive;
    // Tests the enclosing box: centre x 4 with radius 0.5 spans 3.5 to 4.5. Culling needs
    // m_picking, and BatchedGroup keeps nothing while picking, so kept meshes are not missing
    // culled primitives.
    auto sphereMisses = [&](const Halcyne::SpherePrimitive& p) {
        const Point3d& c = p.GetCenter();
        const double r = p.GetRadius();
        return cull && MissesPickRect(Point3d(c.GetX() - r, c.GetY() - r, c.GetZ() - r),
                                      Point3d(c.GetX() + r, c.GetY() + r, c.GetZ() + r), full3d);
    };
    auto cylinderMisses = [&](const Halcyne::CylinderPrimitive& p) {
        const Point3d& a = p.GetEnd1();
        const Point3d& b = p.GetEnd2();
        const double r = p.GetRadius();
        // The box of both ends grown by the radius encloses the cylinder whatever its direction:
        // end x values 4 and 1 with radius 0.5 span 0.5 to 4.5.
        return cull && MissesPickRect(Point3d(std::min(a.GetX(), b.GetX()) - r, std::min(a.GetY(), b.GetY()) - r,
                                              std::min(a.GetZ(), b.GetZ()) - r),
                                      Point3d(std::max(a.GetX(), b.GetX()) + r, std::max(a.GetY(), b.GetY()) + r,
                                              std::max(a.GetZ(), b.GetZ()) + r),
                                      full3d);
    };

    // What the batched meshes depend on besides their primitives: the eye and the mesh.
    const int meshIndex = MeshIndex(fast, m_quality);
    Digest eyeDigest;
    // Turning the model changes this matrix and so rebuilds the batched groups; a still view
    // replays them.
    eyeDigest.Add(m_modelView);
    eyeDigest.Add(static_cast<uint64_t>(meshIndex));
    // Whatever Sphere reads to build vertices has to be added here, or stale meshes would be
    // replayed after it changes. The kind keeps opaque and transparent groups with equal contents
    // apart.
    auto sphereDigest = [&](int kind, int count, auto get) {
        Digest d = eyeDigest;
        d.Add(static_cast<uint64_t>(kind));
        d.Add(static_cast<double>(m_sphereMeshes[static_cast<std::size_t>(meshIndex)].GetScale()));
        d.Add(static_cast<uint64_t>(count));
        for (int i = 0; i < count; ++i) {
            const Halcyne::SpherePrimitive& p = get(i);
            d.Add(p.GetCenter());
            d.Add(p.GetRadius());
            d.Add(p.GetColor());
        }
        return d.Get();
    };
    auto cylinderDigest = [&](int kind, int count, auto get) {
        Digest d = eyeDigest;
        d.Add(static_cast<uint64_t>(kind));
        d.Add(static_cast<uint64_t>(GetProjection()));
        // Cylinder takes the reference point as an argument, so unlike spheres these meshes depend
        // on it.
        d.Add(reference);
        d.Add(static_cast<uint64_t>(count));
        for (int i = 0; i < count; ++i) {
            const Halcyne::CylinderPrimitive& p = get(i);
            d.Add(p.GetEnd1());
            d.Add(p.GetEnd2());
            d.Add(p.GetRadius());
            d.Add(p.GetColor1());
            d.Add(p.GetColor2());
            d.Add(static_cast<uint64_t>(p.GetIsCapped()));
        }
        return d.Get();
    };
    // The stated return type keeps a reference; plain deduction would copy each primitive.
    auto opaqueSphere = [&](int i) -> const Halcyne::SpherePrimitive& { return l.GetOpaqueSphere(i); };
    auto opaqueCylinder = [&](int i) -> const Halcyne::CylinderPrimitive& { return l.GetOpaqueCylinder(i); };
    auto transparentSphere = [&](int i) -> const Halcyne::SpherePrimitive& { return l.GetTransparentSphere(i); };
    auto transparentCylinder = [&](int i) -> const Halcyne::CylinderPrimitive& {
        return l.GetTransparentCylinder(i);
    };

    // While picking, the digest is not read, so 0 saves walking the primitives.
    BatchedGroup(m_picking ? 0 : sphereDigest(0, l.GetNumOpaqueSpheres(), opaqueSphere), [&] {
        for (int i = 0; i < l.GetNumOpaqueSpheres(); ++i)
            if (!sphereMisses(l.GetOpaqueSphere(i)))
                Sphere(l.GetOpaqueSphere(i), fast);
        // Runs inside the callback, while the kept target is still attached to the batch.
        FlushBatch();
    });
    for (int i = 0; i < l.GetNumOpaqueEllipsoids(); ++i)
        Ellipsoid(l.GetOpaqueEllipsoid(i), fast);
    BatchedGroup(m_picking ? 0 : cylinderDigest(1, l.GetNumOpaqueCylinders(), opaqueCylinder), [&] {
        for (int i = 0; i < l.GetNumOpaqueCylinders(); ++i)
            if (!cylinderMisses(l.GetOpaqueCylinder(i)))
                Cylinder(l.GetOpaqueCylinder(i), fast, reference);
        FlushBatch();
    });
    for (int i = 0; i < l.GetNumOpaqueTetrahedrons(); ++i)
        Tetrahedron(l.GetOpaqueTetrahedron(i));

    if (l.GetNumCones() > 0) {
        // Both faces of a cone are drawn, and two-sided lighting turns the normals for the back
        // faces. Both states are restored because the primitives that follow rely on culling.
        glDisable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        for (int i = 0; i < l.GetNumCones(); ++i)
            Cone(l.GetCone(i), fast);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
        glEnable(GL_CULL_FACE);
    }

    for (int i = 0; i < l.GetNumTriangles(); ++i)
        Triangle(l.GetTriangle(i));
    for (int i = 0; i < l.GetNumOpaqueTriangleMeshes(); ++i)
        if (l.GetOpaqueTriangleMesh(i).GetNumVertices() > 0)
            TriangleMesh(l.GetOpaqueTriangleMesh(i));

    // A grid missing the pick rectangle would cost a whole selection-mode drawing of its slices.
    auto volumeMisses = [&](const Halcyne::VolumePrimitive& p) {
        if (!cull || !p.GetVolume())
            return false;
        Point3d corners[8];
        p.GetVolume()->GetCorners(corners);
        // Starts inverted, so the first corner replaces both bounds.
        Point3d lo = Point3d::maximum, hi = Point3d::minimum;
        for (const Point3d& c : corners) {
            lo.Minimum(c);
            hi.Maximum(c);
        }
        return MissesPickRect(lo, hi, full3d);
    };
    // Volumes are drawn without lighting, once opaque depths are in place and before the
    // transparent solids.
    EnableLighting(false);
    for (int i = 0; i < l.GetNumVolume(); ++i)
        if (!volumeMisses(l.GetVolume(i)))
            Volume(l.GetVolume(i), fast, viewPoint);
    EnableLighting(true);

    BatchedGroup(m_picking ? 0 : sphereDigest(2, l.GetNumTransparentSpheres(), transparentSphere), [&] {
        for (int i = 0; i < l.GetNumTransparentSpheres(); ++i)
            if (!sphereMisses(l.GetTransparentSphere(i)))
                Sphere(l.GetTransparentSphere(i), fast);
        FlushBatch();
    });
    for (int i = 0; i < l.GetNumTransparentTetrahedrons(); ++i)
        Tetrahedron(l.GetTransparentTetrahedron(i));
    for (int i = 0; i < l.GetNumTransparentEllipsoids(); ++i)
        Ellipsoid(l.GetTransparentEllipsoid(i), fast);
    BatchedGroup(m_picking ? 0 : cylinderDigest(3, l.GetNumTransparentCylinders(), transparentCylinder), [&] {
        for (int i = 0; i < l.GetNumTransparentCylinders(); ++i)
            if (!cylinderMisses(l.GetTransparentCylinder(i)))
                Cylinder(l.GetTransparentCylinder(i), fast, reference);
        FlushBatch();
    });
    for (int i = 0; i < l.GetNumTransparentTriangleMeshes(); ++i)
        if (l.GetTransparentTriangleMesh(i).GetNumVertices() > 0)
            TriangleMesh(l.GetTransparentTriangleMesh(i));

    // Callouts learn where their anchor lands for the 2-D pass: the one write into a list.
    for (int i = 0; i < l.GetNumTextCallouts(); ++i) {
        auto& callout = const_cast<Halcyne::TextCalloutPrimitive&>(l.GetTextCallout(i));
        // Each eye overwrites the position, so the matching 2-D pass must run before the next 3-D
        // pass.
        callout.SetLocation2d(ProjectionGL::ModelToScreen(callout.GetLocation(), full3d));
    }
}

// Without a depth test, later shapes cover earlier ones, so the order of the loops is the stacking
// order: callouts lie over text boxes, and the track ball is drawn last.
void CRenderGL::Do2DPrimitives(const DisplayList3D* list, const Matrix4x4& full2d, const Matrix4x4& inverse2d)
{
    EnableLighting(false);
    // These two groups include the enable flags for depth test and fog, so the pop brings back
    // whatever the 3-D pass had set.
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_FOG_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    // Takes the annotation texts that the 3-D pass skips, so each text is drawn in one of the two.
    for (int i = 0; i < list->GetNumText3D(); ++i)
        if (list->GetText3D(i).GetIsAnnotation())
            Text2D(list->GetText3D(i));
    for (int i = 0; i < list->GetNumLineSegments(); ++i)
        LineSegment(list->GetLineSegment(i), full2d);
    for (int i = 0; i < list->GetNumPolylines(); ++i)
        Polyline(list->GetPolyline(i), full2d);
    for (int i = 0; i < list->GetNumRectangles(); ++i)
        Rectangle(list->GetRectangle(i), full2d);
    for (int i = 0; i < list->GetNumEllipses(); ++i)
        Ellipse(list->GetEllipse(i), full2d);
    for (int i = 0; i < list->GetNumTriangleShapes(); ++i)
        TriangleShape(list->GetTriangleShape(i), full2d);
    for (int i = 0; i < list->GetNumTextStrings(); ++i)
        TextString(list->GetTextString(i), full2d, inverse2d);
    Point2d lowerLeft, upperRight;
    for (int i = 0; i < list->GetNumTextBoxes(); ++i)
        TextBox(list->GetTextBox(i), lowerLeft, upperRight, full2d, inverse2d);
    for (int i = 0; i < list->GetNumTextCallouts(); ++i)
        TextCallout(list->GetTextCallout(i), full2d, inverse2d);
    TrackBall();
    // Lighting is not among the pushed groups, so it survives the pop and has to be switched back
    // here.
    EnableLighting(true);
    glPopAttrib();
}
