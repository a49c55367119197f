// Tessellated spheres and cylinders.
#include "renderer/MeshGL.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using Halcyne::Matrix4x4;
using Halcyne::Point3d;

namespace {
// Directions closer than this to parallel give a half tube no facing side.
constexpr double kParallelEps = 1e-6;

bool IsPerspective(int projection) { return projection == 1 || projection == 3; }
} // namespace

SphereMeshGL::SphereMeshGL(int slices, int stacks) : m_slices(std::max(slices, 3)), m_stacks(std::max(stacks, 2))
{
    m_v.reserve(3 * static_cast<std::size_t>(m_slices * (m_stacks - 1)));
    for (int i = 1; i < m_stacks; ++i) {
        const double theta = std::numbers::pi * i / m_stacks;
        for (int j = 0; j < m_slices; ++j) {
            const double phi = 2 * std::numbers::pi * j / m_slices;
            m_v.push_back(static_cast<float>(std::cos(phi) * std::sin(theta)));
            m_v.push_back(static_cast<float>(std::sin(phi) * std::sin(theta)));
            m_v.push_back(static_cast<float>(std::cos(theta)));
        }
    }
}

int SphereMeshGL::CountVertices(bool frontHalfOnly) const
{
    const int fan = m_slices + 2;
    const int lastRow = frontHalfOnly ? m_stacks / 2 : m_stacks - 1;
    const int bands = std::max(lastRow - 1, 0);
    return fan * (frontHalfOnly ? 1 : 2) + bands * (2 * m_slices + 2);
}

void SphereMeshGL::DrawUnit(double radius, bool frontHalfOnly) const
{
    const float r = static_cast<float>(radius);
    auto vertex = [r](const float* v) {
        glNormal3fv(v);
        glVertex3f(r * v[0], r * v[1], r * v[2]);
    };

    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(0, 0, 1);
    glVertex3f(0, 0, r);
    for (int j = 0; j < m_slices; ++j)
        vertex(V(j, 1));
    vertex(V(0, 1));
    glEnd();

    int lastRow = m_stacks - 1;
    if (frontHalfOnly) {
        lastRow = m_stacks / 2;
    } else {
        glBegin(GL_TRIANGLE_FAN);
        glNormal3f(0, 0, -1);
        glVertex3f(0, 0, -r);
        for (int j = m_slices - 1; j >= 0; --j)
            vertex(V(j, m_stacks - 1));
        vertex(V(m_slices - 1, m_stacks - 1));
        glEnd();
    }

    for (int i = 1; i < lastRow; ++i) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int j = 0; j < m_slices; ++j) {
            vertex(V(j, i));
            vertex(V(j, i + 1));
        }
        vertex(V(0, i));
        vertex(V(0, i + 1));
        glEnd();
    }
}

void SphereMeshGL::Draw(double radius, const Point3d& c, bool frontHalfOnly, const Matrix4x4& mv) const
{
    // The model-view translated to the centre, with its rotation replaced by the scale: the
    // same matrix that translating and reading back would give, computed here.
    const double x = c.GetX(), y = c.GetY(), z = c.GetZ();
    double m[16] = {};
    m[0] = m[5] = m[10] = m_scale;
    for (int k = 0; k < 3; ++k)
        m[12 + k] = x * mv.Get(0, k) + y * mv.Get(1, k) + z * mv.Get(2, k) + mv.Get(3, k);
    m[15] = x * mv.Get(0, 3) + y * mv.Get(1, 3) + z * mv.Get(2, 3) + mv.Get(3, 3);
    glPushMatrix();
    glLoadMatrixd(m);
    DrawUnit(radius, frontHalfOnly);
    glPopMatrix();
}

void SphereMeshGL::DrawEllipsoid(const Point3d& c, const Point3d& semiAxes, const Matrix4x4& orientation) const
{
    glEnable(GL_NORMALIZE);
    glPushMatrix();
    glTranslated(c.GetX(), c.GetY(), c.GetZ());
    glMultMatrixd(orientation);
    glScaled(semiAxes.GetX(), semiAxes.GetY(), semiAxes.GetZ());
    DrawUnit(1.0, false);
    glPopMatrix();
    glDisable(GL_NORMALIZE);
}

CylinderMeshGL::CylinderMeshGL(int sides, int segments) : m_sides(std::max(sides, 2)), m_segments(std::max(segments, 1))
{
    for (int k = 0; k < m_sides; ++k) {
        const double a = 2 * std::numbers::pi * k / m_sides;
        m_cosSin.push_back(static_cast<float>(std::cos(a)));
        m_cosSin.push_back(static_cast<float>(std::sin(a)));
    }
}

void CylinderMeshGL::Draw(double radius, const Point3d& e1, const Point3d& e2, bool halfTube, int projection,
                          const Point3d& reference) const
{
    Point3d axis = e2 - e1;
    const double length = axis.Length();
    if (!(length > 0) || !std::isfinite(length))
        return;

    Matrix4x4 frame(Matrix4x4::IdentityMatrix);
    if (halfTube) {
        const Point3d d = axis / length;
        Point3d a = IsPerspective(projection) ? reference - e1.MidPoint(e2) : reference;
        const double aLen = a.Length();
        Point3d b;
        if (aLen > 0) {
            a /= aLen;
            b = Point3d(d.GetY() * a.GetZ() - d.GetZ() * a.GetY(), d.GetZ() * a.GetX() - d.GetX() * a.GetZ(),
                        d.GetX() * a.GetY() - d.GetY() * a.GetX());
        }
        const double bLen = b.Length();
        if (bLen > kParallelEps) {
            b /= bLen;
            const Point3d c(b.GetY() * d.GetZ() - b.GetZ() * d.GetY(), b.GetZ() * d.GetX() - b.GetX() * d.GetZ(),
                            b.GetX() * d.GetY() - b.GetY() * d.GetX());
            frame.Set(c.GetX(), c.GetY(), c.GetZ(), 0, b.GetX(), b.GetY(), b.GetZ(), 0, d.GetX(), d.GetY(), d.GetZ(),
                      0, e1.GetX(), e1.GetY(), e1.GetZ(), 1);
        } else {
            halfTube = false; // the reference lies along the axis: no side faces the viewer
        }
    }

    glPushMatrix();
    if (halfTube) {
        glMultMatrixd(frame);
        glRotated(-90, 0, 0, 1);
    } else {
        glTranslated(e1.GetX(), e1.GetY(), e1.GetZ());
        frame.SetRotation(axis);
        glMultMatrixd(frame);
    }

    const float r = static_cast<float>(radius);
    const int K = halfTube ? m_sides / 2 : m_sides;
    const float L = static_cast<float>(length / m_segments);
    for (int s = 0; s < m_segments; ++s) {
        const float z0 = L * static_cast<float>(s);
        const float z1 = z0 + L;
        glBegin(GL_TRIANGLE_STRIP);
        for (int k = 0; k < K; ++k) {
            const float c = m_cosSin[2 * static_cast<std::size_t>(k)];
            const float sn = m_cosSin[2 * static_cast<std::size_t>(k) + 1];
            glNormal3f(c, sn, 0);
            glVertex3f(r * c, r * sn, z1);
            glVertex3f(r * c, r * sn, z0);
        }
        // Closing pair: 180 degrees for a half tube, back to the start for a full one.
        const float c = halfTube ? -1.0f : m_cosSin[0];
        const float sn = halfTube ? 0.0f : m_cosSin[1];
        glNormal3f(c, sn, 0);
        glVertex3f(r * c, r * sn, z1);
        glVertex3f(r * c, r * sn, z0);
        glEnd();
    }
    glPopMatrix();
}
