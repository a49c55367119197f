// Slice choice for volume drawing.
#include "renderer/VolumeSlicing.h"

#include "core/ColorMap.h"
#include "core/NComponentVolume.h"
#include "core/VolumePrimitive.h"

#include <algorithm>
#include <cmath>

using Halcyne::Point3d;

namespace {
constexpr std::size_t kMinTableSize = 2;
constexpr std::size_t kMaxTableSize = 1024;
// Opacity of every shown entry of a fast volume.
constexpr double kFastOpacity = 0.7;
constexpr double kFullAlpha = 255;
// Below this triple product of the unit axes the cell is flat: its slices have no direction.
constexpr double kFlatCell = 1e-6;
} // namespace

bool IsVolumeTableSize(std::size_t n)
{
    return n >= kMinTableSize && n <= kMaxTableSize && (n & (n - 1)) == 0;
}

std::vector<uint8_t> MakeVolumeColorTable(const Halcyne::VolumePrimitive& p, bool fast)
{
    const Halcyne::BoolArray& transfer = p.GetTransferFunction();
    const std::size_t n = transfer.size();
    if (!IsVolumeTableSize(n))
        return {};
    Halcyne::ColorMap map(static_cast<int>(n));
    map.SetBeginEnd(0, 1);
    map.Ramp(p.GetColors(), true);
    // A transparency that is not a number shows nothing rather than reaching an integer cast.
    const double transparency = std::isnan(p.GetTransparency()) ? 0.0 : std::clamp<double>(p.GetTransparency(), 0, 1);
    const auto shown = static_cast<uint8_t>((fast ? kFastOpacity : transparency) * kFullAlpha);
    const bool clipEnds = p.GetClipOutsideRange() && n >= 3;
    std::vector<uint8_t> table(4 * n);
    for (std::size_t j = 0; j < n; ++j) {
        const Halcyne::Color c = map.ColorAtIndex(static_cast<int>(j));
        uint8_t* entry = &table[4 * j];
        entry[0] = c.GetR();
        entry[1] = c.GetG();
        entry[2] = c.GetB();
        const bool end = j == 0 || j == n - 1;
        entry[3] = (clipEnds && end) || !transfer[j] ? 0 : shown;
    }
    return table;
}

bool GetVolumeAxes(const Halcyne::VolumeGrid& grid, Point3d axes[3])
{
    if (grid.IsOrthogonal()) {
        axes[0] = Point3d::iVector;
        axes[1] = Point3d::jVector;
        axes[2] = Point3d::kVector;
        return true;
    }
    // The skewed position divides by the edge lengths, so a flat edge leaves no grid to draw.
    const double lengths[3] = {grid.GetNumIntervalsX() * static_cast<double>(grid.GetSpacingX()),
                               grid.GetNumIntervalsY() * static_cast<double>(grid.GetSpacingY()),
                               grid.GetNumIntervalsZ() * static_cast<double>(grid.GetSpacingZ())};
    for (const double length : lengths)
        if (!(length > 0) || !std::isfinite(length))
            return false;
    Point3d corners[8];
    grid.GetCorners(corners);
    // Corners 1, 3 and 4 are the neighbours of corner 0 along the first, second and third axis.
    constexpr int kNeighbour[3] = {1, 3, 4};
    for (int a = 0; a < 3; ++a) {
        axes[a] = corners[kNeighbour[a]] - corners[0];
        const double length = axes[a].Length();
        if (!IsFiniteVolumePoint(axes[a]) || !(length > 0) || !std::isfinite(length))
            return false;
        axes[a] /= length;
    }
    const double volume = axes[0].Dot(axes[1].Cross(axes[2]));
    return std::isfinite(volume) && std::abs(volume) > kFlatCell;
}

VolumeSlicing ChooseVolumeSlicing(const Point3d& viewPoint, const Point3d axes[3])
{
    // The step axis of each normal: a2×a0 steps along the second axis, a0×a1 along the third,
    // a1×a2 along the first.
    constexpr int kStepAxis[3] = {1, 2, 0};
    Point3d normals[6];
    normals[0] = axes[2].Cross(axes[0]);
    normals[1] = axes[0].Cross(axes[1]);
    normals[2] = axes[1].Cross(axes[2]);
    for (int i = 0; i < 3; ++i)
        normals[i + 3] = -normals[i];

    const double viewLength = viewPoint.Length();
    VolumeSlicing slicing;
    double bestCosine = -2; // below any cosine, so the first finite one wins
    for (int i = 0; i < 6; ++i) {
        const double denominator = normals[i].Length() * viewLength;
        const double cosine = normals[i].Dot(viewPoint) / denominator;
        // The smallest angle is the largest cosine; ties keep the first.
        if (denominator > 0 && std::isfinite(cosine) && cosine > bestCosine) {
            bestCosine = cosine;
            slicing.normal = i;
        }
    }
    slicing.axis = kStepAxis[slicing.normal % 3];
    slicing.downward = slicing.normal >= 3;
    return slicing;
}
