// CrystalBuildGuard: the density checks before a reader builds a crystal. Sites are folded
// into the cell and counted per cube of the core's spatial grid.
#include "formats/CrystalBuildGuard.h"

#include "core/Matrix3x3.h"
#include "core/SpatialGrid.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/crystal/SymmetryOp.h"
#include "datamodel/structure/molecule/Atom3d.h"

#include <cmath>
#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Halcyne {

namespace {
namespace crystal_guard {

// Decides whether a read cell is sparse enough to be built. CrystalFitsItsCell walks the objects
// below the cell and takes each atom it meets to fractional coordinates. The atom and its operator
// images become folded integer keys, whose distinct ones add to a running total held against a
// limit derived from CellVolume. The atom's own site is also counted in a hash map of grid cubes.
// The first site that breaks a limit ends the walk, so a hopelessly crowded file costs little
// time.
struct CubeHash {
    std::size_t operator()(const SpatialGrid::CellKey& k) const
    {
        // Unsigned: a huge cell gives cube coordinates whose signed products overflow.
        const auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
        return static_cast<std::size_t>(u(k.x) * 73856093u ^ u(k.y) * 19349663u ^ u(k.z) * 83492791u);
    }
};

// A fractional point folded into [0, 1) and rounded to a thousandth, as a key.
std::array<std::int64_t, 3> FoldedKey(const Point3d& f)
{
    std::array<std::int64_t, 3> key{};
    for (int k = 0; k < 3; ++k) {
        double v = f[k] - std::floor(f[k]);
        // Thousandths make equal sites compare equal despite rounding: -0.25 folds to 0.75 and
        // gives 750, while 0.9996 rounds up to 1000 and wraps to 0, meeting a site at 0.0.
        v = std::round(v * 1000.0);
        key[static_cast<std::size_t>(k)] = static_cast<std::int64_t>(v >= 1000.0 ? 0.0 : v);
    }
    return key;
}

// Triclinic volume, a·b·c times the root of the angle factor; three right angles make the factor
// 1. Angles that close no cell give a negative factor, which becomes volume 0, so the first atom
// exceeds the limit.
double CellVolume(const Cell3d& cell)
{
    constexpr double kRadians = M_PI / 180.0;
    const double ca = std::cos(cell.GetAlpha() * kRadians);
    const double cb = std::cos(cell.GetBeta() * kRadians);
    const double cg = std::cos(cell.GetGamma() * kRadians);
    const double factor = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    return cell.GetA() * cell.GetB() * cell.GetC() * std::sqrt(factor > 0 ? factor : 0);
}

} // namespace crystal_guard
} // namespace

bool CrystalFitsItsCell(const Cell3d& cell)
{
    using namespace crystal_guard;
    const Symmetry* symmetry = cell.GetSymmetry();
    const int operators = symmetry != nullptr ? symmetry->GetNumSymmetryOps() : 0;
    const double limit = kMaxImagesPerCubicAngstrom * CellVolume(cell);
    const Matrix3x3 toFrac = cell.GetCartToFrac();
    const Matrix3x3 toCart = cell.GetFracToCart();
    const SpatialGrid grid(1.0);
    std::unordered_map<SpatialGrid::CellKey, int, CubeHash> cubes;
    double images = 0;
    bool crowded = false;
    std::vector<std::array<std::int64_t, 3>> keys;
    WalkBelow(cell, [&](Object* node) {
        if (node->GetClassType() != Atom3d::classType)
            return WalkStep::Descend;
        const Point3d site = toFrac.Transform(static_cast<const Atom3d*>(node)->GetXYZ());
        if (!std::isfinite(site.GetX()) || !std::isfinite(site.GetY()) || !std::isfinite(site.GetZ()) ||
            std::fabs(site.Sum()) > 1e9) {
            crowded = true; // a site no cell holds
            return WalkStep::Stop;
        }
        keys.clear();
        // The site goes in itself, so a cell without operators still counts it; the identity's
        // copy falls out as a duplicate.
        keys.push_back(FoldedKey(site));
        for (int k = 0; k < operators; ++k) {
            Point3d image;
            symmetry->GetSymmetryOp(k)->Transform(site, image);
            keys.push_back(FoldedKey(image));
        }
        // std::unique drops only neighbouring equals, so the keys must be sorted first.
        std::sort(keys.begin(), keys.end());
        images += static_cast<double>(std::unique(keys.begin(), keys.end()) - keys.begin());
        Point3d f = site;
        for (int k = 0; k < 3; ++k)
            f[k] = static_cast<float>(f[k] - std::floor(f[k]));
        SpatialGrid::CellKey cube;
        // The total is tested first; the ninth own atom in one cube also stops the walk.
        if (images > limit || (grid.CellOf(f * toCart, cube) && ++cubes[cube] > kMaxSitesPerCubicAngstrom)) {
            crowded = true;
            return WalkStep::Stop;
        }
        return WalkStep::Descend;
    });
    // No total exceeds an infinite or NaN limit, so such a cell is refused here.
    return !crowded && std::isfinite(limit);
}

} // namespace Halcyne
