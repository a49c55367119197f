// Splines. The basis matrix and the parameter table are kept per spline, so splines of
// different kinds and granularities can be used side by side.
#include "core/Spline.h"

namespace Halcyne {

// Evaluates smooth curves through or near a list of points, in two independent ways. The setters
// only store a parameter and raise m_recalcMatrix; GetCubicSpline then rebuilds the 4x4 matrix and
// the parameter table together and slides a four-point window along the input. GetHermiteSpline
// uses none of that state: it derives a tangent per point from its arguments and has Hermite1to4
// fill one segment at a time.
Spline::Spline(SplineType type) : m_type(type), m_tension(type == Cardinal ? 0.5 : 1.0) {}

void Spline::SetTension(double tension)
{
    m_tension = tension;
    m_recalcMatrix = true;
}

void Spline::SetBias(double bias)
{
    m_bias = bias;
    m_recalcMatrix = true;
}

// The parameter table depends on the granularity, and it is rebuilt under the same flag as the
// matrix, so the flag must be raised here too.
void Spline::SetGranularity(int granularity)
{
    m_granularity = granularity;
    m_recalcMatrix = true;
}

// Rows hold the coefficients of t cubed, t squared, t and 1; columns belong to the window's four
// points. The last row sums to delta and the others to 0, so after the division the weights sum to
// 1 for every t. With bias 1 and tension 0, delta is 12 and the weights at t = 0 are 1/6, 2/3, 1/6
// and 0.
void Spline::GetBetaMatrix()
{
    const double b1 = m_bias;
    const double b2 = m_tension;
    const double b1sq = b1 * b1;
    const double b1cu = b1sq * b1;
    const double rows[4][4] = {
        {-2 * b1cu, 2 * (b2 + b1cu + b1sq + b1), -2 * (b2 + b1sq + b1 + 1), 2},
        {6 * b1cu, -3 * (b2 + 2 * b1cu + 2 * b1sq), 3 * (b2 + 2 * b1sq), 0},
        {-6 * b1cu, 6 * (b1cu - b1), 6 * b1, 0},
        {2 * b1cu, b2 + 4 * (b1sq + b1), 2, 0},
    };
    const double delta = 2 * b1cu + 4 * b1sq + 4 * b1 + b2 + 2;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            m_matrix[r][c] = rows[r][c] / delta;
    }
}

// The curve passes through the window's middle points: t = 0 gives p1 and t = 1 would give p2,
// whatever the tension.
void Spline::GetCardinalMatrix()
{
    const double s = m_tension;
    const double rows[4][4] = {
        {-s, 2 - s, s - 2, s},
        {2 * s, s - 3, 3 - 2 * s, -s},
        {-s, 0, s, 0},
        {0, 1, 0, 0},
    };
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            m_matrix[r][c] = rows[r][c];
    }
}

// At tension 1 this is the uniform cubic B-spline. At 0 the outer points lose their weight and
// each window runs straight from p1 to p2.
void Spline::GetBsplineMatrix()
{
    const double a = m_tension;
    const double k = a / 6;
    const double rows[4][4] = {
        {-k, (12 - 9 * a) / 6, (9 * a - 12) / 6, k},
        {3 * k, (12 * a - 18) / 6, (18 - 15 * a) / 6, 0},
        {-3 * k, 0, 3 * k, 0},
        {k, (6 - 2 * a) / 6, k, 0},
    };
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            m_matrix[r][c] = rows[r][c];
    }
}

double Spline::Matrix(double p0, double p1, double p2, double p3, double t) const
{
    double row[4];
    for (int r = 0; r < 4; ++r)
        row[r] = m_matrix[r][0] * p0 + m_matrix[r][1] * p1 + m_matrix[r][2] * p2 + m_matrix[r][3] * p3;
    // Horner's scheme, so row[0] must be the cubic coefficient and row[3] the constant.
    return ((row[0] * t + row[1]) * t + row[2]) * t + row[3];
}

// Returns 1 even when it produces nothing, so callers must look at the curve's size to tell.
int Spline::GetCubicSpline(const Point3d::Array& points, Point3d::Array& curve)
{
    curve.clear();
    // A Hermite spline has no basis, and a granularity below 1 asks for no points.
    if (m_type == Hermite || m_granularity < 1 || points.size() < 4)
        return 1;
    if (m_recalcMatrix) {
        if (m_type == Beta)
            GetBetaMatrix();
        else if (m_type == Cardinal)
            GetCardinalMatrix();
        else
            GetBsplineMatrix();
        m_alpha.resize(static_cast<std::size_t>(m_granularity));
        // Granularity 4 gives 0, 0.25, 0.5 and 0.75; six input points make three windows and thus
        // 12 curve points.
        for (int i = 0; i < m_granularity; ++i)
            m_alpha[static_cast<std::size_t>(i)] = static_cast<double>(i) / m_granularity;
        m_recalcMatrix = false;
    }
    curve.reserve((points.size() - 3) * m_alpha.size());
    // t = 1 of a window is not evaluated: for the B-spline it is the next window's t = 0.
    for (std::size_t w = 0; w + 3 < points.size(); ++w) {
        const Point3d& a = points[w];
        const Point3d& b = points[w + 1];
        const Point3d& c = points[w + 2];
        const Point3d& d = points[w + 3];
        for (const double t : m_alpha) {
            curve.emplace_back(Matrix(a.GetX(), b.GetX(), c.GetX(), d.GetX(), t),
                               Matrix(a.GetY(), b.GetY(), c.GetY(), d.GetY(), t),
                               Matrix(a.GetZ(), b.GetZ(), c.GetZ(), d.GetZ(), t));
        }
    }
    return 1;
}

// The weights give exactly p0 at s = 0 and p1 at s = 1; t0 and t1 are the derivatives there. At s
// = 0.5 the weights are 0.5, 0.5, 0.125 and -0.125.
Point3d Spline::HermiteSingle(const Point3d& p0, const Point3d& p1, const Point3d& t0, const Point3d& t1, double s)
{
    const double s2 = s * s;
    const double s3 = s2 * s;
    const double h0 = 2 * s3 - 3 * s2 + 1;
    const double h1 = -2 * s3 + 3 * s2;
    const double h2 = s3 - 2 * s2 + s;
    const double h3 = s3 - s2;
    return Point3d(h0 * p0.GetX() + h1 * p1.GetX() + h2 * t0.GetX() + h3 * t1.GetX(),
                   h0 * p0.GetY() + h1 * p1.GetY() + h2 * t0.GetY() + h3 * t1.GetY(),
                   h0 * p0.GetZ() + h1 * p1.GetZ() + h2 * t0.GetZ() + h3 * t1.GetZ());
}

void Spline::Hermite1to4(const Point3d& p0, const Point3d& p1, const Point3d& t0, const Point3d& t1,
                         Point3d::Array& curve, int first, int steps)
{
    // The division by steps - 1 below needs at least two steps. A range that does not fit leaves
    // the curve untouched, as this method never resizes it.
    if (steps < 2 || first < 0 || static_cast<std::size_t>(first) + static_cast<std::size_t>(steps) > curve.size())
        return;
    for (int i = 0; i < steps; ++i) {
        const double s = static_cast<double>(i) / (steps - 1);
        curve[static_cast<std::size_t>(first + i)] = HermiteSingle(p0, p1, t0, t1, s);
    }
}

namespace {

// The plain cross product (no substitute for a zero result).
Point3d SplineCross(const Point3d& a, const Point3d& b)
{
    return Point3d(a.GetY() * b.GetZ() - a.GetZ() * b.GetY(), a.GetZ() * b.GetX() - a.GetX() * b.GetZ(),
                   a.GetX() * b.GetY() - a.GetY() * b.GetX());
}

} // namespace

// Returns the number of curve points written, which is less than curve.size(), so callers must use
// the count and not the size. Positive smoothing also moves the interior points in the caller's
// array.
int Spline::GetHermiteSpline(Point3d::Array& points, int count, Point3d::Array& curve, const Point3d* start,
                             const Point3d* end, int smoothing, int steps, double tangentScale)
{
    if (count < 2 || static_cast<std::size_t>(count) > points.size() || steps < 2)
        return 0;
    const auto n = static_cast<std::size_t>(count);
    // An upper bound that lets each Hermite1to4 call pass its range check.
    curve.resize(points.size() * (static_cast<std::size_t>(steps) + 1));

    // Directions and bend normals; with two points there is no interior, and the end values
    // are built from zero vectors.
    std::vector<Point3d> direction(n);
    std::vector<Point3d> bend(n);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        direction[i] = points[i + 1] - points[i - 1];
        bend[i] = SplineCross(points[i] - points[i - 1], points[i + 1] - points[i]);
    }
    // Without a start point, the first chord is turned away from its neighbour's direction: for
    // (0,0), (1,0), (1,1) it is (1,0) - 0.3 * (1,1) = (0.7,-0.3). This must run before the
    // normalizing below, since it uses raw lengths.
    direction[0] = start != nullptr ? points[0] - *start : (points[1] - points[0]) - 0.3 * direction[1];
    bend[0] = bend[1];
    direction[n - 1] = end != nullptr ? *end - points[n - 1] : (points[n - 1] - points[n - 2]) - 0.3 * direction[n - 2];
    bend[n - 1] = bend[n - 2];

    // The tangent leans about 11 degrees away from the bend.
    const double scale = static_cast<float>(tangentScale);
    std::vector<Point3d> tangent(n);
    for (std::size_t i = 0; i < n; ++i) {
        direction[i].Normalize();
        bend[i].Normalize();
        // An interior bend is perpendicular to its direction, and the squares of the two factors
        // sum to about 1, so the tangent's length stays close to scale.
        tangent[i] = (0.9816 * direction[i] - 0.1908 * bend[i]) * scale;
    }

    if (smoothing != 0) {
        // A negative value skips the moving of points but still replaces the tangents below.
        if (smoothing > 0) {
            std::vector<Point3d> smoothed(n);
            for (int round = 0; round < smoothing; ++round) {
                // Each round reads only the previous round's positions, hence the separate buffer.
                // Weights are 1/4, 1/2, 1/4, so heights 0, 4, 0 become 0, 2, 0; the end points
                // stay fixed.
                for (std::size_t i = 1; i + 1 < n; ++i)
                    smoothed[i] = 0.5 * (points[i] + 0.5 * (points[i - 1] + points[i + 1]));
                for (std::size_t i = 1; i + 1 < n; ++i)
                    points[i] = smoothed[i];
            }
        }
        // Taken from the moved points, so this has to follow the smoothing. The interior tangents
        // lose their lean; an end with a given start or end point keeps its earlier tangent.
        for (std::size_t i = 1; i + 1 < n; ++i)
            tangent[i] = points[i + 1] - points[i - 1];
        if (start == nullptr)
            tangent[0] = points[1] - points[0];
        if (end == nullptr)
            tangent[n - 1] = points[n - 1] - points[n - 2];
        for (Point3d& g : tangent)
            g = g.Normalize() * scale;
    }

    int first = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Neighbouring segments share a point and its tangent, so the curve has no kink at the
        // joint.
        Hermite1to4(points[i], points[i + 1], tangent[i], tangent[i + 1], curve, first, steps);
        // The next segment's first point overwrites this one's last.
        first += i + 2 < n ? steps - 1 : steps;
    }
    // With four points and five steps, first goes 0, 4, 8, 13: three segments of four points, plus
    // the final end point.
    return first;
}

} // namespace Halcyne
