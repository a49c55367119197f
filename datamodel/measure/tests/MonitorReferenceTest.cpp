// Distances, angles, signed dihedrals and centroids of 1000 random geometries against numpy (the fixture and the
// script that made it: testdata/monitor_reference.txt, make_monitor_reference.py), and the
// values measured after setting a distance or an angle.
#include "datamodel/measure/AngleMonitor.h"
#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/DihedralMonitor.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/tests/StructureTestUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace Halcyne {
namespace {

// Tolerances for coordinates and lengths, and for angles in degrees. They leave room for rounding
// in the fixture's text and in stored coordinates.
constexpr double kLength = 1e-4;
constexpr double kDegrees = 0.01;

// One fixture line in reading order: twelve coordinates, four elements, then eleven numbers. The
// distance uses the first two atoms, the angle the first three, and the dihedral and both centres
// use all four.
struct Row {
    double xyz[12];
    std::string elements[4];
    double distance, angle, mean[3], mass[3], wantDistance, wantAngle, dihedral;
};

std::vector<Row> ReadRows()
{
    // A file that cannot be opened yields no rows, which the row count in the test then reports.
    std::ifstream in(std::string(HALCYNE_TESTDATA) + "/monitor_reference.txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        Row r{};
        for (double& v : r.xyz)
            s >> v;
        for (std::string& e : r.elements)
            s >> e;
        s >> r.distance >> r.angle >> r.mean[0] >> r.mean[1] >> r.mean[2] >> r.mass[0] >> r.mass[1] >> r.mass[2] >>
            r.wantDistance >> r.wantAngle >> r.dihedral;
        // A failed extraction leaves the stream failed for the rest of the line, so this one check
        // covers every field. A short or malformed line is dropped and shows up as a count below
        // 1000.
        if (s)
            rows.push_back(r);
    }
    return rows;
}

TEST(MonitorReferenceTest, ValuesAgreeWithNumpy)
{
    const std::vector<Row> rows = ReadRows();
    ASSERT_EQ(rows.size(), 1000u);
    // Counts data rows from 1. Comments and blank lines in the fixture are not included, so it can
    // be lower than the line number in the file.
    int line = 0;
    for (const Row& r : rows) {
        ++line;
        auto holder = StructureTest::MakeHolder();
        Atom3d* atoms[4];
        OrdCollection all;
        for (int i = 0; i < 4; ++i) {
            atoms[i] = StructureTest::AddAtom(holder.get(), r.elements[i].c_str(),
                                              Point3d(r.xyz[3 * i], r.xyz[3 * i + 1], r.xyz[3 * i + 2]));
            all.Add(atoms[i]);
        }
        auto* distance = new DistanceMonitor(holder.get(), atoms[0], atoms[1]);
        auto* angle = new AngleMonitor(holder.get(), atoms[0], atoms[1], atoms[2]);
        auto* centroid = new CentroidMonitor(holder.get(), all);
        auto* dihedral = new DihedralMonitor(holder.get(), atoms[0], atoms[1], atoms[2], atoms[3]);
        // The reference values belong to the original coordinates, so they are compared before the
        // setters further down move atoms.
        EXPECT_NEAR(dihedral->GetAngle(), r.dihedral, kDegrees) << line;
        EXPECT_NEAR(distance->GetDistance(), r.distance, kLength) << line;
        EXPECT_NEAR(angle->GetAngle(), r.angle, kDegrees) << line;
        // Taken by value before the switch to mass weighting, because the same monitor then gives
        // the other centre.
        const Point3d mean = centroid->GetCenter();
        centroid->SetCenterOfMass(true);
        const Point3d mass = centroid->GetCenter();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(mean[k], r.mean[k], kLength) << line;
            EXPECT_NEAR(mass[k], r.mass[k], kLength) << line;
        }

        distance->SetDistance(r.wantDistance);
        // Measured on the atoms themselves, which shows that the setter moved them and did not
        // just store the wanted number.
        EXPECT_NEAR(Distance(atoms[0]->GetXYZ(), atoms[1]->GetXYZ()), r.wantDistance, kLength) << line;
        // Goes through the text property, as an edit by name would. std::to_string keeps six
        // decimals, far finer than the angle tolerance. The wanted distance is not checked again
        // after this.
        ASSERT_TRUE(angle->SetPropertyFromString("Angle", std::to_string(r.wantAngle)));
        EXPECT_NEAR(Angle(atoms[0]->GetXYZ(), atoms[1]->GetXYZ(), atoms[2]->GetXYZ()), r.wantAngle, kDegrees)
            << line;
        // The monitor must also notice the move it caused itself and not return the angle it had
        // measured earlier.
        EXPECT_NEAR(angle->GetAngle(), r.wantAngle, kDegrees) << line;
    }
}

} // namespace
} // namespace Halcyne
