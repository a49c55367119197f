// Smooth curves through a sequence of points: cubic splines evaluated window by window with a
// 4 x 4 basis (beta, cardinal, B-spline; protein ribbons) and Hermite curves through every
// point (tubes). Evaluation is in double; points are stored as Point3d.
#pragma once

#include "core/Point3d.h"

#include <vector>

namespace Halcyne {

class Spline {
public:
    enum SplineType { Beta = 0, Cardinal = 1, BSpline = 2, Hermite = 3 };

    // Granularity 6, bias 0, tension 1 (0.5 for Cardinal, which makes it Catmull-Rom).
    explicit Spline(SplineType type);

    void SetTension(double tension);
    void SetBias(double bias);
    void SetGranularity(int granularity);
    int GetGranularity() const { return m_granularity; }

    // The curve through the windows of four consecutive points: granularity points per window,
    // (n - 3) x granularity in all, none for fewer than four points. Always returns 1.
    int GetCubicSpline(const Point3d::Array& points, Point3d::Array& curve);
    // The Hermite curve through the first `count` points: (count - 1) x (steps - 1) + 1 points
    // written from the start of `curve` (which is sized for points.size() x (steps + 1) and not
    // trimmed); returns that number. Start and end points, when given, set the end tangents.
    // Positive smoothing rounds move the interior points (of the caller's array) towards their
    // neighbours first. Writes nothing and returns 0 for fewer than two points, a count beyond
    // the array or fewer than two steps.
    int GetHermiteSpline(Point3d::Array& points, int count, Point3d::Array& curve, const Point3d* start,
                         const Point3d* end, int smoothing, int steps, double tangentScale);
    // The cubic Hermite point at s of the segment from p0 to p1 with tangents t0 and t1.
    static Point3d HermiteSingle(const Point3d& p0, const Point3d& p1, const Point3d& t0, const Point3d& t1, double s);

protected:
    void GetBetaMatrix();
    void GetCardinalMatrix();
    void GetBsplineMatrix();
    // One coordinate of a window at t.
    double Matrix(double p0, double p1, double p2, double p3, double t) const;
    // Writes `steps` points of one Hermite segment from curve[first] on (nothing for fewer than
    // two steps or too short a curve).
    static void Hermite1to4(const Point3d& p0, const Point3d& p1, const Point3d& t0, const Point3d& t1,
                            Point3d::Array& curve, int first, int steps);

private:
    SplineType m_type;
    int m_granularity = 6;
    double m_tension = 1.0;
    double m_bias = 0.0;

    // The basis and parameter table of this spline, rebuilt after a setter changed them.
    double m_matrix[4][4] = {};
    std::vector<double> m_alpha;
    bool m_recalcMatrix = true;
};

} // namespace Halcyne
