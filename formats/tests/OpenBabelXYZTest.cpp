// XYZ against an independent reader: Open Babel reads our multi-structure files (and writes
// them again as XYZ), and we read its output to the same elements and coordinates.
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportXYZ.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace Halcyne;

// Post-processing is switched off so that the comparison sees the elements and coordinates just as
// they were read.
class ObabelXYZ : public ImportXYZ {
public:
    void PostProcess(Object*) override {}
};

// Parallel lists: symbols[i] and positions[i] belong to the same atom.
struct Structure {
    std::vector<std::string> symbols;
    std::vector<Point3d> positions;
};

// Flattens a tree into plain values, molecules and atoms in the order of the walk. The test
// compares by index, so both trees must be walked in the same way.
std::vector<Structure> Structures(const Object& root)
{
    std::vector<Structure> result;
    ForEachBelowOfClass<Molecule>(root, [&](Molecule* m) {
        Structure s;
        ForEachBelowOfClass<Atom3d>(*m, [&](Atom3d* a) {
            s.symbols.push_back(a->GetElementSymbol());
            s.positions.push_back(a->GetXYZ());
        });
        result.push_back(std::move(s));
    });
    return result;
}

bool HaveOpenBabel()
{
    // The shell returns a nonzero status when the command is not found, so zero means that obabel
    // exists and runs.
    return std::system("obabel -V > /dev/null 2>&1") == 0;
}

TEST(OpenBabelXYZ, OurFilesReadAlikeBothWays)
{
    if (!HaveOpenBabel())
        GTEST_SKIP() << "obabel is not installed (scripts/install-deps installs it)";
    // A small protein-like piece, a ring with hydrogens and a salt, with negative and large
    // coordinates.
    Object source(nullptr);
    // Three structures in one file also test where one record ends and the next begins.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, Point3d>> atoms;
    } structures[] = {
        {"peptide",
         {{"N", {-1.458, 0.0, 0.0}}, {"C", {0.0, 0.0, 0.0}}, {"C", {0.551, 1.42, 0.0}}, {"O", {-0.2, 2.39, 0.0}},
          {"C", {0.53, -0.77, -1.21}}, {"S", {2.33, -0.8, -1.26}}, {"H", {-1.8, -0.94, 0.0}}}},
        {"benzene",
         {{"C", {1.39, 0, 0}}, {"C", {0.695, 1.204, 0}}, {"C", {-0.695, 1.204, 0}}, {"C", {-1.39, 0, 0}},
          {"C", {-0.695, -1.204, 0}}, {"C", {0.695, -1.204, 0}}, {"H", {2.47, 0, 0}}, {"H", {-2.47, 0, 0}}}},
        {"salt", {{"Na", {100.25, -200.5, 999.125}}, {"Cl", {102.61, -200.5, 999.125}}}},
    };
    for (const auto& s : structures) {
        auto* molecule = new Molecule(&source);
        molecule->SetLabel(s.name);
        for (const auto& [symbol, position] : s.atoms)
            (new Atom3d(molecule, symbol))->SetXYZ(position);
    }
    char dir[] = "/tmp/formats_obabel_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string ours = std::string(dir) + "/ours.xyz";
    const std::string theirs = std::string(dir) + "/theirs.xyz";
    {
        // The block closes the archive and then the file before obabel, a separate process, opens
        // the path.
        CFile file(ours, CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ASSERT_TRUE(ImportXYZ().Export(ar, &source));
        ar.Close();
    }
    // Both formats are given explicitly, and the output is discarded to keep the test log short;
    // only the exit status is checked.
    const std::string command = "obabel -ixyz " + ours + " -oxyz -O " + theirs + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    Object readBack(nullptr);
    {
        CFile file(theirs, CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        ObabelXYZ xyz;
        ASSERT_TRUE(xyz.Import(ar, &readBack)) << xyz.GetErrorMessage();
    }
    const auto expected = Structures(source);
    const auto actual = Structures(readBack);
    // The sizes must agree before anything is indexed. Equal symbol lists below likewise guarantee
    // equal atom counts, so the loop over positions stays in range.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t m = 0; m < expected.size(); ++m) {
        ASSERT_EQ(actual[m].symbols, expected[m].symbols) << m;
        // The coordinates above have at most three decimals and our writer prints four, so
        // rounding costs nothing and 1e-4 leaves room only for floating-point noise.
        for (std::size_t i = 0; i < expected[m].positions.size(); ++i)
            EXPECT_LT(actual[m].positions[i].Distance(expected[m].positions[i]), 1e-4) << m << " " << i;
    }
    // The folder can be removed only once both files are gone.
    std::remove(ours.c_str());
    std::remove(theirs.c_str());
    rmdir(dir);
}

} // namespace
