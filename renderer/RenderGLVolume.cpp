// Volume drawing: a scalar grid as translucent slices, back to front, across the grid axis that
// faces the viewer most directly. Each value becomes a coordinate into the transfer table,
// loaded as a one-dimensional texture; the fast form draws every point as a 2-pixel dot.
#include "renderer/RenderGL.h"

#include "renderer/VolumeSlicing.h"

#include "core/NComponentVolume.h"
#include "core/VolumePrimitive.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

using Halcyne::Point3d;

namespace {
constexpr float kVolumePointSize = 2;

// The grid cut for one view: the slices step along `axis`; within a slice, rows run along
// `rowAxis` and columns along `columnAxis`. A point's position is the slice's offset plus the
// steps of its row and column, so every position is a sum of a few precomputed pieces.
struct VolumeCut {
    const float* values = nullptr;
    std::array<int, 3> counts{};
    std::array<int, 3> strides{}; // elements per index step along each axis (k fastest)
    int axis = 0, rowAxis = 1, columnAxis = 2;
    std::array<std::vector<Point3d>, 3> steps; // per axis, the offset of each index
    double displayMin = 0;
    double scale = 1;
};

// The texture coordinate of a value; NaN stays NaN (the caller leaves that point out). Beyond
// the range the clamped texture shows the end entries, so the coordinate is clamped first and
// nothing infinite reaches OpenGL.
float VolumeTexCoord(float value, const VolumeCut& cut)
{
    const double t = (value - cut.displayMin) * cut.scale;
    if (std::isnan(t))
        return t;
    return static_cast<float>(std::clamp(t, 0.0, 1.0));
}

void VolumeVertex(const Point3d& p, float texCoord)
{
    glTexCoord1f(texCoord);
    glVertex3f(static_cast<float>(p.GetX()), static_cast<float>(p.GetY()), static_cast<float>(p.GetZ()));
}

// Texture coordinates of one row of a slice.
void ReadVolumeRow(const VolumeCut& cut, int slice, int row, std::vector<float>& out)
{
    const float* first = cut.values + static_cast<std::ptrdiff_t>(slice) * cut.strides[cut.axis] +
                         static_cast<std::ptrdiff_t>(row) * cut.strides[cut.rowAxis];
    const std::ptrdiff_t stride = cut.strides[cut.columnAxis];
    for (std::size_t c = 0; c < out.size(); ++c)
        out[c] = VolumeTexCoord(first[static_cast<std::ptrdiff_t>(c) * stride], cut);
}

void DrawVolumePoints(const VolumeCut& cut, int slice, const Point3d& offset, std::vector<float>& row)
{
    glBegin(GL_POINTS);
    for (int r = 0; r < cut.counts[cut.rowAxis]; ++r) {
        ReadVolumeRow(cut, slice, r, row);
        const Point3d rowOffset = offset + cut.steps[cut.rowAxis][static_cast<std::size_t>(r)];
        for (std::size_t c = 0; c < row.size(); ++c)
            if (!std::isnan(row[c]))
                VolumeVertex(rowOffset + cut.steps[cut.columnAxis][c], row[c]);
    }
    glEnd();
}

// One strip per pair of neighbouring rows. Each row is read once: the next row's buffer becomes
// the current one of the following strip. A column with a value that is not a number breaks
// the strip, so no triangle touches it.
void DrawVolumeStrips(const VolumeCut& cut, int slice, const Point3d& offset, std::vector<float>& current,
                      std::vector<float>& next)
{
    const int rows = cut.counts[cut.rowAxis];
    if (rows < 2)
        return;
    ReadVolumeRow(cut, slice, 0, current);
    for (int r = 0; r + 1 < rows; ++r) {
        ReadVolumeRow(cut, slice, r + 1, next);
        const Point3d here = offset + cut.steps[cut.rowAxis][static_cast<std::size_t>(r)];
        const Point3d there = offset + cut.steps[cut.rowAxis][static_cast<std::size_t>(r) + 1];
        bool open = false;
        for (std::size_t c = 0; c < current.size(); ++c) {
            if (std::isnan(current[c]) || std::isnan(next[c])) {
                if (open)
                    glEnd();
                open = false;
                continue;
            }
            if (!open)
                glBegin(GL_TRIANGLE_STRIP);
            open = true;
            const Point3d& column = cut.steps[cut.columnAxis][c];
            VolumeVertex(here + column, current[c]);
            VolumeVertex(there + column, next[c]);
        }
        if (open)
            glEnd();
        std::swap(current, next);
    }
}
} // namespace

void CRenderGL::Volume(const Halcyne::VolumePrimitive& p, bool fast, const Point3d& viewPoint)
{
    const Halcyne::NComponentVolume<float>* grid = p.GetVolume();
    if (!grid)
        return;
    glLoadName(p.GetID());

    // Ends that are not finite would make every coordinate infinite or not a number.
    const double displayMin = p.GetDisplayMin();
    const double displayMax = p.GetDisplayMax();
    const double range = displayMax - displayMin;
    if (!std::isfinite(displayMin) || !std::isfinite(displayMax) || range == 0)
        return;
    const std::vector<uint8_t> table = MakeVolumeColorTable(p, fast);
    if (table.empty())
        return;
    const int points = grid->GetNumPoints();
    if (points <= 0 || grid->GetNumComponents() < 1 ||
        grid->GetComponent(0).size() != static_cast<std::size_t>(points))
        return;
    Point3d axes[3];
    if (!GetVolumeAxes(*grid, axes))
        return;
    Point3d corners[8];
    grid->GetCorners(corners);
    if (!std::all_of(corners, corners + 8, IsFiniteVolumePoint))
        return;

    const VolumeSlicing slicing = ChooseVolumeSlicing(viewPoint, axes);
    VolumeCut cut;
    cut.values = grid->GetComponent(0).data();
    cut.counts = {grid->GetNumPointsX(), grid->GetNumPointsY(), grid->GetNumPointsZ()};
    cut.strides = {grid->GetNumPointsY() * grid->GetNumPointsZ(), grid->GetNumPointsZ(), 1};
    cut.axis = slicing.axis;
    cut.rowAxis = slicing.axis == 0 ? 1 : 0;
    cut.columnAxis = slicing.axis == 2 ? 1 : 2;
    cut.displayMin = displayMin;
    cut.scale = range > 0 ? 1 / range : 1;

    // Orthogonal grids move the model-view to each slice and place points by spacing × index;
    // skewed ones place every point through the cell matrix (affine, so per-axis offsets add).
    const bool orthogonal = grid->IsOrthogonal();
    const std::vector<float>* coordinates[3] = {&grid->GetX(), &grid->GetY(), &grid->GetZ()};
    const Point3d base = orthogonal ? Point3d::origin : grid->ToPosition(Point3d::origin);
    for (int a = 0; a < 3; ++a) {
        const Point3d unit = a == 0 ? Point3d::iVector : a == 1 ? Point3d::jVector : Point3d::kVector;
        auto& steps = cut.steps[static_cast<std::size_t>(a)];
        steps.reserve(coordinates[a]->size());
        for (const float coordinate : *coordinates[a])
            steps.push_back(orthogonal ? unit * coordinate : grid->ToPosition(unit * coordinate) - base);
        if (!std::all_of(steps.begin(), steps.end(), IsFiniteVolumePoint))
            return;
    }

    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_POINT_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_1D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, static_cast<GLsizei>(table.size() / 4), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 table.data());
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_1D);
    // Slices are translucent whatever the list's blending: without it hidden entries would cover.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (fast)
        glPointSize(kVolumePointSize);

    const int slices = cut.counts[cut.axis];
    const double spacing = cut.axis == 0 ? grid->GetSpacingX() : cut.axis == 1 ? grid->GetSpacingY() : grid->GetSpacingZ();
    const Point3d stepAxis = axes[cut.axis] * (slicing.downward ? -spacing : spacing);
    std::vector<float> current(static_cast<std::size_t>(cut.counts[cut.columnAxis]));
    std::vector<float> next(current.size());
    if (orthogonal) {
        glPushMatrix();
        const Point3d first = grid->GetOriginPoint() + (slicing.downward ? cut.steps[cut.axis].back() : Point3d::origin);
        glTranslated(first.GetX(), first.GetY(), first.GetZ());
    }
    for (int n = 0; n < slices; ++n) {
        const int slice = slicing.downward ? slices - 1 - n : n;
        const Point3d offset = orthogonal ? Point3d::origin : base + cut.steps[cut.axis][static_cast<std::size_t>(slice)];
        if (fast)
            DrawVolumePoints(cut, slice, offset, current);
        else
            DrawVolumeStrips(cut, slice, offset, current, next);
        if (orthogonal)
            glTranslated(stepAxis.GetX(), stepAxis.GetY(), stepAxis.GetZ());
    }
    if (orthogonal)
        glPopMatrix();

    glPopClientAttrib();
    glPopAttrib(); // texturing off, culling, blending and point size as they were
    glFlush();
    glDeleteTextures(1, &texture);
}
