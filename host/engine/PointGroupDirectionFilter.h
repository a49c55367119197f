// PointGroupDirectionFilter: a cheap, exact pre-test for the improper-axis search over every
// triple of atoms. It answers "cannot pass" for nearly every direction without a square root,
// and never for a direction whose rotoinversion test could succeed.
//
// Why it holds: let P be an atom and Q an atom of its kind that must receive P's image -R(P)
// (R the turn by theta about the unit axis u), within tol per coordinate, so within
// d = sqrt(3) tol in space. With w = -Q, |R(P) - w| <= d. A turn keeps the part along u, so
// |u.(P - w)| <= d (a band about a great circle); and it moves P by the chord 2 sin(theta/2)
// |P x u|, so |P x u| lies within d / (2 sin(theta/2)) of |w - P| / (2 sin(theta/2)) (a ring
// about P's direction). Directions are binned on the six faces of a cube; a bin is kept when
// for some Q both conditions hold somewhere in it (each moves by at most r |v| over a bin of
// angular radius r), so the answer for a direction in a dropped bin is certainly "fails".
#pragma once

#include "host/engine/PointGroupMath.h"

#include <cstdint>
#include <vector>

namespace PointGroup {

class PointGroupDirectionFilter {
public:
    // pivot: the atom P; partners: every atom that could receive its image (its kind, at its
    // distance from the centre); order: of the rotoinversion; bins: per cube-face side.
    PointGroupDirectionFilter(const Vec3& pivot, const std::vector<Vec3>& partners, double tol, int order, int bins);

    // False only when no rotoinversion of the order about this direction (any length, either
    // sign) can map the pivot onto a partner.
    bool MayPass(const Vec3& direction) const
    {
        const double ax = direction.x < 0 ? -direction.x : direction.x;
        const double ay = direction.y < 0 ? -direction.y : direction.y;
        const double az = direction.z < 0 ? -direction.z : direction.z;
        int face;
        double u, v, scale;
        if (ax >= ay && ax >= az) {
            face = direction.x > 0 ? 0 : 1;
            scale = ax;
            u = direction.y;
            v = direction.z;
        } else if (ay >= az) {
            face = direction.y > 0 ? 2 : 3;
            scale = ay;
            u = direction.z;
            v = direction.x;
        } else {
            face = direction.z > 0 ? 4 : 5;
            scale = az;
            u = direction.x;
            v = direction.y;
        }
        if (!(scale > 1e-300))
            return true;  // no direction to bin: keep
        // u / scale and v / scale lie in [-1, 1] (up to rounding, which the clamp takes).
        const double inverse = 1.0 / scale;
        const double ru = u * inverse;
        const double rv = v * inverse;
        if (!(ru >= -2.0 && ru <= 2.0 && rv >= -2.0 && rv <= 2.0))
            return true;  // not a number (an overflowed product): keep
        const double half = 0.5 * bins_;
        const int iu = Clamp(static_cast<int>((ru + 1.0) * half));
        const int iv = Clamp(static_cast<int>((rv + 1.0) * half));
        return kept_[(static_cast<size_t>(face) * bins_ + iu) * bins_ + iv] != 0;
    }

private:
    int Clamp(int i) const { return i < 0 ? 0 : i >= bins_ ? bins_ - 1 : i; }

    int bins_;
    std::vector<uint8_t> kept_;
};

}  // namespace PointGroup
