// Line and plane fits against numpy.linalg.svd (testdata/fit_reference.txt, written by
// make_fit_reference.py): directions and normals equal the principal axes up to sign, rod ends
// lie 1.0 beyond the extreme projections, rectangle extents agree, and a set always gives the
// same signs.
#include "datamodel/measure/LineMonitor.h"
#include "datamodel/measure/PlaneMonitor.h"

#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "datamodel/measure/tests/GeometricMonitorTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Halcyne {
namespace {

using geomtest::AtomsAt;
using geomtest::ChildrenOf;
using geomtest::ExpectPointNear;

struct FitCase {
    std::vector<Point3d> points;
    Point3d axis1, axis3;
    double plus1 = 0, minus1 = 0, plus2 = 0, minus2 = 0;
};

std::vector<FitCase> ReadFitCases()
{
    std::vector<FitCase> cases;
    std::ifstream in(std::string(HALCYNE_TESTDATA) + "/fit_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        FitCase c;
        int n = 0;
        fields >> n;
        double x, y, z;
        for (int i = 0; i < n && fields >> x >> y >> z; ++i)
            c.points.emplace_back(x, y, z);
        fields >> x >> y >> z;
        c.axis1 = Point3d(x, y, z);
        fields >> x >> y >> z;
        c.axis3 = Point3d(x, y, z);
        fields >> c.plus1 >> c.minus1 >> c.plus2 >> c.minus2;
        if (fields)
            cases.push_back(c);
    }
    return cases;
}

// |a . b| for unit vectors: 1 when they agree up to sign.
double AxisAlignment(const Point3d& a, const Point3d& b)
{
    return std::fabs(a.GetX() * b.GetX() + a.GetY() * b.GetY() + a.GetZ() * b.GetZ());
}

TEST(FitReferenceTest, LineDirectionsAndEndsMatchNumpy)
{
    const auto cases = ReadFitCases();
    ASSERT_EQ(cases.size(), 1000u);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        const FitCase& c = cases[k];
        auto holder = StructureTest::MakeHolder();
        auto* line = new LineMonitor(holder.get(), AtomsAt(holder.get(), c.points));
        const Point3d p0 = line->GetP0(), p1 = line->GetP1();
        ASSERT_NEAR(AxisAlignment(Normalize(p0 - p1), c.axis1), 1.0, 1e-5);
        // Each end lies 1.0 beyond the extreme projection on its side of the centroid.
        Point3d centroid;
        for (const Point3d& p : c.points)
            centroid = centroid + p;
        centroid = centroid / static_cast<double>(c.points.size());
        const Point3d axis = Normalize(p0 - p1);
        const auto along = [&](const Point3d& p) {
            const Point3d d = p - centroid;
            return d.GetX() * axis.GetX() + d.GetY() * axis.GetY() + d.GetZ() * axis.GetZ();
        };
        const bool axisAgrees = axis.GetX() * c.axis1.GetX() + axis.GetY() * c.axis1.GetY() +
                                    axis.GetZ() * c.axis1.GetZ() > 0;
        ASSERT_NEAR(along(p0), (axisAgrees ? c.plus1 : c.minus1) + 1.0, 1e-4);
        ASSERT_NEAR(-along(p1), (axisAgrees ? c.minus1 : c.plus1) + 1.0, 1e-4);
        auto* again = new LineMonitor(holder.get(), AtomsAt(holder.get(), c.points));
        ASSERT_EQ(again->GetP0(), p0);
    }
}

TEST(FitReferenceTest, PlaneNormalsAndRectanglesMatchNumpy)
{
    const auto cases = ReadFitCases();
    ASSERT_EQ(cases.size(), 1000u);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        const FitCase& c = cases[k];
        auto holder = StructureTest::MakeHolder();
        auto* plane = new PlaneMonitor(holder.get(), AtomsAt(holder.get(), c.points));
        const Point3d normal = plane->GetNormal();
        ASSERT_NEAR(normal.Length(), 1.0, 1e-6);
        ASSERT_NEAR(AxisAlignment(normal, c.axis3), 1.0, 1e-5);
        // P0-P1 runs along the first axis, P1-P2 along the second.
        ASSERT_NEAR((plane->GetP0() - plane->GetP1()).Length(), c.plus1 + c.minus1, 1e-4);
        ASSERT_NEAR((plane->GetP1() - plane->GetP2()).Length(), c.plus2 + c.minus2, 1e-4);
        ASSERT_NEAR(AxisAlignment(Normalize(plane->GetP0() - plane->GetP1()), c.axis1), 1.0, 1e-5);
        // The same set fitted again gives the same corners, signs included.
        auto* again = new PlaneMonitor(holder.get(), AtomsAt(holder.get(), c.points));
        ASSERT_EQ(again->GetP0(), plane->GetP0());
        ASSERT_EQ(again->GetNormal(), plane->GetNormal());
    }
}

} // namespace
} // namespace Halcyne
