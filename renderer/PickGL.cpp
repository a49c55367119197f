// Selection-mode picking of CRenderGL and the trackball circle. Mesa runs selection mode on the
// CPU, so spheres and cylinders whose screen bounds miss the pick rectangle are left out before
// any OpenGL call; the hits, and their order, are those of drawing everything.
#include "renderer/RenderGL.h"

#include "core/DisplayList3D.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

using Halcyne::Matrix4x4;
using Halcyne::Point3d;

namespace {
// Entries of the first selection buffer; an overflow doubles it up to the last size.
constexpr std::size_t kSelectBufferEntries = 2000;
// Pick tests this limit before it doubles, so from 2000 the sizes run through 65,536,000, still
// below 2^26 = 67,108,864, to 131,072,000, where it gives up.
constexpr std::size_t kMaxSelectBufferEntries = std::size_t{1} << 26;
} // namespace

// Projects the eight corners of the box lo..hi to window pixels and compares their bounds with
// m_pickRect. While w is positive at all corners, the image of the box lies within those bounds,
// so true means that nothing inside can be hit; doubtful cases return false and the primitive is
// drawn.
bool CRenderGL::MissesPickRect(const Point3d& lo, const Point3d& hi, const Matrix4x4& full3d) const
{
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose lo or hi for x, y and z: corner 5 (binary 101) is high
        // x, low y, high z.
        const double x = (corner & 1) ? hi.GetX() : lo.GetX();
        const double y = (corner & 2) ? hi.GetY() : lo.GetY();
        const double z = (corner & 4) ? hi.GetZ() : lo.GetZ();
        // Points are row vectors here, so the translation sits in row 3 and w comes from column 3.
        const double w = x * full3d.Get(0, 3) + y * full3d.Get(1, 3) + z * full3d.Get(2, 3) + full3d.Get(3, 3);
        // A corner at or behind the eye has no bounded image: keep the primitive.
        if (!(w > 1e-12))
            return false;
        const double sx = (x * full3d.Get(0, 0) + y * full3d.Get(1, 0) + z * full3d.Get(2, 0) + full3d.Get(3, 0)) / w;
        const double sy = (x * full3d.Get(0, 1) + y * full3d.Get(1, 1) + z * full3d.Get(2, 1) + full3d.Get(3, 1)) / w;
        if (!std::isfinite(sx) || !std::isfinite(sy))
            return false;
        minX = std::min(minX, sx);
        maxX = std::max(maxX, sx);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
    }
    // One pixel of slack for rasterisation at the edges.
    return maxX < m_pickRect.left - 1 || minX > m_pickRect.right + 1 || maxY < m_pickRect.top - 1 ||
           minY > m_pickRect.bottom + 1;
}

// Draws the list in selection mode, first the 3-D and then the 2-D primitives, and repeats the
// whole pass with a larger buffer while the hits overflow it. Returns the number of names put into
// result.
int CRenderGL::Pick(const Halcyne::DisplayList3D& list, const CRect& rect, Halcyne::OIDArray& result)
{
    if (m_error != 0)
        return 0;
    MakeCurrent(true);
    if (m_error != 0)
        return 0;
    // Cleared only after both error checks, so an early return of 0 leaves the caller's array as
    // it was.
    result.clear();

    const CSize size = GetWindowSize();
    const int H = size.cy;
    const int w = m_projection.GetSplitScreenStereo() ? size.cx / 2 : size.cx;
    // m_pickRect keeps y down, to match full3d in MissesPickRect, while gluPickMatrix wants y up.
    // With H = 600, top 100 and bottom 120 become 500 and 480, which NormalizeRect puts in order.
    m_pickRect = rect;
    m_pickRect.NormalizeRect();
    CRect flipped(rect.left, H - rect.top, rect.right, H - rect.bottom);
    flipped.NormalizeRect();
    const double cx = flipped.left + flipped.Width() / 2;
    const double cy = flipped.top + flipped.Height() / 2;
    // A plain click gives a rectangle without area; gluPickMatrix needs a positive size, so one
    // pixel is the least.
    const double pw = std::max(flipped.Width(), 1);
    const double ph = std::max(flipped.Height(), 1);

    std::vector<GLuint> buffer(kSelectBufferEntries);
    GLint hits = -1;
    for (;;) {
        // OpenGL refuses a new selection buffer while in selection mode, so this must come before
        // glRenderMode(GL_SELECT) and, on a retry, after the return to GL_RENDER.
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        m_picking = true;
        m_pickRectActive = true;
        glInitNames();
        // Puts a 0 at the bottom of the name stack; the loop over the records drops zero names
        // again.
        glPushName(0);

        glViewport(0, 0, w, H);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);

        // The full matrix is read back from OpenGL, so it must be taken before gluPickMatrix
        // changes the projection. The second Apply, without loading the identity, then multiplies
        // the same view onto the pick matrix.
        const Matrix4x4 full3d = m_projection.Apply(m_fog, m_clipPlanes, ProjectionGL::Mono, true);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPickMatrix(cx, cy, pw, ph, viewport);
        m_projection.Apply(m_fog, m_clipPlanes, ProjectionGL::Mono, false);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        Do3DPrimitives(&list, full3d);

        const Matrix4x4 full2d = m_projection.Apply2d(true);
        Matrix4x4 inverse2d = full2d;
        inverse2d.Invert();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPickMatrix(cx, cy, pw, ph, viewport);
        m_projection.Apply2dWindow(true);
        Do2DPrimitives(&list, full2d, inverse2d);

        // Leaving selection mode returns the number of hit records, or a negative value when the
        // buffer overflowed.
        hits = glRenderMode(GL_RENDER);
        m_picking = false;
        m_pickRectActive = false;
        if (hits >= 0 || buffer.size() >= kMaxSelectBufferEntries)
            break;
        buffer.assign(buffer.size() * 2, 0);
    }

    // Records: name count, minimum and maximum depth, names.
    std::size_t at = 0;
    // If even the last buffer overflowed, hits is negative, the loop does not run and the result
    // stays empty. A record of 2, minimum, maximum, 0, 7 adds just the 7; a name hit twice is
    // added twice.
    for (GLint h = 0; h < hits && at + 3 <= buffer.size(); ++h) {
        const std::size_t names = buffer[at];
        at += 3;
        for (std::size_t k = 0; k < names && at < buffer.size(); ++k, ++at)
            if (buffer[at] != 0)
                result.push_back(buffer[at]);
    }
    return static_cast<int>(result.size());
}

// On failure neither output is touched. Apply2d runs last, so the matrices of the annotation plane
// are the ones left in OpenGL.
bool CRenderGL::GetScreenMatrices(Matrix4x4& full3d, Matrix4x4& full2d)
{
    MakeCurrent(true);
    if (m_error != 0)
        return false;
    full3d = m_projection.Apply(m_fog, m_clipPlanes, ProjectionGL::Mono, true);
    full2d = m_projection.Apply2d(true);
    return true;
}

void CRenderGL::TrackBall()
{
    // A visual aid only: it names nothing and is left out of picking.
    if (m_trackBallRadius <= 0 || m_picking)
        return;
    // Built on the first call and kept; the radius enters through glScaled, so a new radius needs
    // no new circle.
    static const Halcyne::ArcPrimitive circle(Point3d(0, 0, 0), Point3d(0, 0, 1), Point3d(1, 0, 0), 360, 720,
                                              Halcyne::Color(0, 180, 0), 2, 0);
    glPushMatrix();
    const bool smoothOff = m_antialiasing && m_trueColor;
    if (smoothOff)
        glDisable(GL_LINE_SMOOTH);
    glLineWidth(4);
    const double r = m_trackBallRadius;
    glScaled(r, r, r);
    const Halcyne::Color& c = circle.GetColor();
    glColor3ub(c.GetR(), c.GetG(), c.GetB());
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < circle.GetNumPoints(); ++i) {
        const Point3d& p = circle.GetPointAt(i);
        glVertex3d(p.GetX(), p.GetY(), p.GetZ());
    }
    glEnd();
    if (smoothOff)
        glEnable(GL_LINE_SMOOTH);
    // The line width is not part of the matrix stack, so glPopMatrix would not bring it back.
    glLineWidth(m_lineWidth);
    glPopMatrix();
}
