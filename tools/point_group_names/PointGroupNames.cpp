// Names the point group of each XYZ file, as the point-group window does, and prints the
// elements its list shows: one line per file, the name then the list's entry names joined
// by commas (for example "Oh i,S6,S6,C4,C2,Plane1").
// Usage: point_group_names TOLERANCE MAXORDER FILE.xyz...
#include "host/engine/PointGroupAnalysis.h"
#include "host/engine/SymmetryElementList.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool ReadXyz(const char* path, PointGroup::PointGroupMolecule& m)
{
    std::ifstream in(path);
    size_t count = 0;
    std::string line;
    if (!std::getline(in, line) || !(std::istringstream(line) >> count) || !std::getline(in, line))
        return false;
    for (size_t i = 0; i < count && std::getline(in, line); ++i) {
        std::istringstream fields(line);
        std::string label;
        PointGroup::Vec3 p;
        if (!(fields >> label >> p.x >> p.y >> p.z))
            return false;
        m.labels.push_back(label);
        m.positions.push_back(p);
    }
    return m.labels.size() == count;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TOLERANCE MAXORDER FILE.xyz...\n", argv[0]);
        return 2;
    }
    const double tol = std::strtod(argv[1], nullptr);
    const int maxOrder = std::atoi(argv[2]);
    for (int k = 3; k < argc; ++k) {
        PointGroup::PointGroupMolecule m;
        if (!ReadXyz(argv[k], m)) {
            std::printf("? unreadable\n");
            continue;
        }
        PointGroup::SymmetryElementStore store;
        const PointGroup::PointGroupOutcome outcome = PointGroup::RunPointGroupAnalysis(m, tol, maxOrder, store);
        std::string entries;
        for (const PointGroup::SymmetryElementEntry& e : PointGroup::BuildElementList(store, outcome.name).entries) {
            std::string name = e.name;
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            entries += (entries.empty() ? "" : ",") + name;
        }
        std::printf("%s %s\n", outcome.name.empty() ? "?" : outcome.name.c_str(), entries.c_str());
    }
    return 0;
}
