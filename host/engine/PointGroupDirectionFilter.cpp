// Binning the directions that may carry an atom onto one of its partners by a rotoinversion.
#include "host/engine/PointGroupDirectionFilter.h"

#include <algorithm>
#include <cmath>

namespace PointGroup {

namespace {

// The direction of the face point (u, v) of a face, as MayPass bins it.
Vec3 FacePoint(int face, double u, double v)
{
    const double sign = face % 2 == 0 ? 1.0 : -1.0;
    switch (face / 2) {
    case 0: return {sign, u, v};
    case 1: return {v, sign, u};
    default: return {u, v, sign};
    }
}

double AngleBetween(const Vec3& a, const Vec3& b)
{
    return std::atan2(VecLength(VecCross(a, b)), VecDot(a, b));
}

}  // namespace

PointGroupDirectionFilter::PointGroupDirectionFilter(const Vec3& pivot, const std::vector<Vec3>& partners,
                                                     double tol, int order, int bins)
    : bins_(std::max(bins, 1)), kept_(static_cast<size_t>(6) * bins_ * bins_, 1)
{
    const double chordScale = 2.0 * std::sin(kPi / std::max(order, 1));
    if (order < 2 || !(tol >= 0.0) || !(chordScale > 1e-6))
        return;  // keeps every direction
    const double pivotLength = VecLength(pivot);
    const double reach = std::sqrt(3.0) * tol + 1e-9 * (pivotLength + 1.0);

    struct Partner {
        Vec3 band;       // P - w: the axis is nearly perpendicular to it
        double bandLength;
        double ringLow;  // bounds of |P x u|
        double ringHigh;
    };
    std::vector<Partner> conditions;
    for (const Vec3& q : partners) {
        const Vec3 w = VecNegate(q);
        const Vec3 band = VecSub(pivot, w);
        const double chord = VecLength(band);
        conditions.push_back({band, chord, (chord - reach) / chordScale, (chord + reach) / chordScale});
    }

    for (int face = 0; face < 6; ++face)
        for (int iu = 0; iu < bins_; ++iu)
            for (int iv = 0; iv < bins_; ++iv) {
                const double u0 = -1.0 + 2.0 * iu / bins_;
                const double u1 = -1.0 + 2.0 * (iu + 1) / bins_;
                const double v0 = -1.0 + 2.0 * iv / bins_;
                const double v1 = -1.0 + 2.0 * (iv + 1) / bins_;
                Vec3 centre;
                VecNormalize(FacePoint(face, 0.5 * (u0 + u1), 0.5 * (v0 + v1)), centre);
                double radius = 0.0;
                for (const double cu : {u0, u1})
                    for (const double cv : {v0, v1})
                        radius = std::max(radius, AngleBetween(centre, FacePoint(face, cu, cv)));
                radius = radius * 1.001 + 1e-9;  // rounding in binning and in these angles
                const double ring = VecLength(VecCross(pivot, centre));
                const double ringSlack = pivotLength * radius;
                bool keep = false;
                for (const Partner& c : conditions) {
                    if (std::fabs(VecDot(centre, c.band)) > reach + radius * c.bandLength)
                        continue;
                    if (ring < c.ringLow - ringSlack || ring > c.ringHigh + ringSlack)
                        continue;
                    keep = true;
                    break;
                }
                kept_[(static_cast<size_t>(face) * bins_ + iu) * bins_ + iv] = keep ? 1 : 0;
            }
}

}  // namespace PointGroup
