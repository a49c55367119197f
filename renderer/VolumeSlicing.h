// The parts of volume drawing that need no OpenGL: the transfer table as texture bytes, the
// grid's unit axis directions and, for a view point, the slice normal that faces the viewer
// most directly, which fixes the axis the slices step along and whether they are drawn from
// the last index down (farthest first).
#pragma once

#include "core/Point3d.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Halcyne {
class VolumeGrid;
class VolumePrimitive;
}

// All three coordinates finite: the only points handed to OpenGL.
inline bool IsFiniteVolumePoint(const Halcyne::Point3d& p)
{
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

// Transfer tables are one-dimensional textures: a power of two from 2 to 1024 entries.
bool IsVolumeTableSize(std::size_t n);

// RGBA bytes of the primitive's transfer table, one entry per transfer-function entry, ramped
// through its colours. Shown entries take the opacity (0.7 when fast, else the primitive's
// transparency, clamped to 0..1), hidden ones none; with clipping outside the range the first
// and last entries of tables of 3 or more are hidden too. Empty for a size that is no texture
// size.
std::vector<uint8_t> MakeVolumeColorTable(const Halcyne::VolumePrimitive& p, bool fast);

struct VolumeSlicing {
    // The chosen normal: 0 a2×a0, 1 a0×a1, 2 a1×a2, 3 to 5 their negatives.
    int normal = 0;
    // The grid axis the slices step along: 0 first (x), 1 second (y), 2 third (z).
    int axis = 1;
    // Drawn from the last index down rather than from index 0 up.
    bool downward = false;
};

// The unit directions of the grid's three axes, through the cell matrix when the grid is
// skewed. False when they cannot be had: a skewed grid with a zero edge length, or a cell
// matrix that is not finite or is flat.
bool GetVolumeAxes(const Halcyne::VolumeGrid& grid, Halcyne::Point3d axes[3]);

// The normal with the smallest angle to the view point (a direction from the model origin);
// the first of equal angles wins, and a view point without a direction takes normal 0.
VolumeSlicing ChooseVolumeSlicing(const Halcyne::Point3d& viewPoint, const Halcyne::Point3d axes[3]);
