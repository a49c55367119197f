// NearPoints: which of a fixed set of points lie within a squared distance of a position, in
// the set's own order. Contact monitors ask it for their candidates so that a search costs the
// points times their neighbours; the cells are the core grid's.
#pragma once

#include "core/Point3d.h"
#include "core/SpatialGrid.h"

#include <vector>

namespace Halcyne {

class NearPoints {
public:
    // largestSquaredLimit: the largest squared distance Find will be asked. When it is no
    // finite number every point is a candidate.
    NearPoints(std::vector<Point3d> positions, double largestSquaredLimit);

    // The indices of the points within the squared limit of the position (the limit itself
    // included), ascending. Points or positions that are not finite are near nothing.
    void Find(const Point3d& position, double squaredLimit, std::vector<int>& found) const;

    int GetSize() const { return static_cast<int>(m_positions.size()); }

private:
    std::vector<Point3d> m_positions;
    SpatialGrid m_grid;
    bool m_everyPoint;
};

} // namespace Halcyne
