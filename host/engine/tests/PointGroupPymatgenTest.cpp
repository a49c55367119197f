// The point groups of the test molecules, after random rigid motions, against pymatgen's
// PointGroupAnalyzer (Debian python3-pymatgen) at the same distance tolerance. Skipped when
// the system Python has no pymatgen.
#include "host/engine/PointGroupAnalysis.h"
#include "host/engine/tests/PointGroupMolecules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

// A named namespace keeps the using-directives out of the other files of a unity batch.
namespace PointGroupPymatgenTests {

using namespace PointGroup;
using namespace PointGroupTest;


// Checks point group symbols by running an independent analyzer in a separate Python process. Test
// molecules are built, moved at random and analysed in C++, while the same coordinates go out as
// numbered XYZ files. One Python run then reads those files in command-line order, and its output
// lines are paired by position with the C++ results. Names, results and file arguments must
// therefore be appended in the same order.
constexpr const char* kPython = "/usr/bin/python3";

// Reads XYZ files named on the command line and prints one Schoenflies symbol per line.
constexpr const char* kScript = R"(import sys
from pymatgen.core import Molecule
from pymatgen.symmetry.analyzer import PointGroupAnalyzer
tolerance = float(sys.argv[1])
for path in sys.argv[2:]:
    print(PointGroupAnalyzer(Molecule.from_file(path), tolerance=tolerance).sch_symbol)
)";

bool HavePymatgen()
{
    const std::string command = std::string(kPython) + " -c 'import pymatgen.symmetry.analyzer' >/dev/null 2>&1";
    // The path is tested first, so no shell starts where that interpreter is missing. A zero
    // status then means the import itself succeeded, because a failed import makes Python exit
    // with a nonzero status.
    return std::filesystem::exists(kPython) && std::system(command.c_str()) == 0;
}

std::string RunCommand(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    pclose(pipe);
    return output;
}

void WriteXyz(const PointGroupMolecule& m, const std::filesystem::path& path)
{
    std::ofstream out(path);
    // Twelve significant digits replace the stream's default of six, which keeps rounding in the
    // file far below the 0.01 tolerance both analyses use.
    out.precision(12);
    out << m.labels.size() << "\nmolecule\n";
    for (size_t i = 0; i < m.labels.size(); ++i)
        out << m.labels[i] << ' ' << m.positions[i].x << ' ' << m.positions[i].y << ' ' << m.positions[i].z << '\n';
}

TEST(PointGroupPymatgen, SameGroupsAsPymatgenAfterRigidMotions)
{
    if (!HavePymatgen())
        GTEST_SKIP() << "python3-pymatgen is not installed";
    const std::vector<std::pair<const char*, std::function<PointGroupMolecule()>>> molecules = {
        {"water", Water},
        {"trans-dichloroethylene", TransDichloroethylene},
        {"ethylene", Ethylene},
        {"naphthalene", Naphthalene},
        {"allene", Allene},
        {"benzene", Benzene},
        {"methane", Methane},
        {"sulfur hexafluoride", SulfurHexafluoride},
        {"staggered ethane", StaggeredEthane},
        {"eclipsed ferrocene", EclipsedFerrocene},
        {"C60", Buckminsterfullerene},
        {"carbon dioxide", CarbonDioxide},
        {"hydrogen cyanide", HydrogenCyanide},
        {"hydrogen peroxide", HydrogenPeroxide},
        {"twisted S4", TwistedS4},
        {"inversion only", CentrosymmetricOnly},
        {"mirror only", MirrorOnly},
        {"no symmetry", NoSymmetry},
        {"chiral tetrahedral", ChiralTetrahedral},
        {"chiral octahedral", ChiralOctahedral},
        {"chiral icosahedral", ChiralIcosahedral},
        {"argon atom", SingleAtom},
    };
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pointgroup-pymatgen-test";
    // A failed ASSERT below returns before the final cleanup, so files of an earlier run may still
    // lie here.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "groups.py") << kScript;

    constexpr double kTolerance = 0.01;
    std::mt19937 random(99);
    std::vector<std::string> ours;
    std::vector<std::string> names;
    std::string command = std::string(kPython) + " " + (folder / "groups.py").string() + " " + std::to_string(kTolerance);
    for (const auto& [name, build] : molecules)
        for (int trial = 0; trial < 2; ++trial) {
            PointGroupMolecule moved = RigidlyMoved(build(), random);
            const std::filesystem::path path = folder / (std::to_string(ours.size()) + ".xyz");
            WriteXyz(moved, path);
            command += " " + path.string();
            SymmetryElementStore store;
            ours.push_back(RunPointGroupAnalysis(moved, kTolerance, 12, store).name);
            names.push_back(name);
        }
    std::istringstream theirs(RunCommand(command + " 2>/dev/null"));
    for (size_t i = 0; i < ours.size(); ++i) {
        std::string symbol;
        // An uncaught Python error ends the script at the molecule that caused it, so the first
        // missing line belongs to that molecule.
        ASSERT_TRUE(std::getline(theirs, symbol)) << "pymatgen gave no answer for " << names[i];
        EXPECT_EQ(ours[i], symbol) << names[i];
    }
    std::filesystem::remove_all(folder);
}

}  // namespace PointGroupPymatgenTests
