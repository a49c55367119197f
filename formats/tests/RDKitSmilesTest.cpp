// SMILES against RDKit both ways, on a set of centres (acyclic, ring, ring junctions), double
// bonds in chains and rings (exocyclic and conjugated ones sharing marked bonds), charged and
// aromatic heteroatoms and several fragments: molecules RDKit embedded in 3-D are written by us
// and must read back in RDKit and Open Babel as the same isomer; RDKit's
// lines in random atom orders are read by us and the 3-D molecules, handed back as MOL blocks
// with stereo from 3-D, must be the same isomer again.
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportSMI.h"
#include "formats/tests/FormatsTestUtil.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace rdkit_smiles_test {

using namespace Halcyne;

const std::string kPeer = std::string(HALCYNE_TESTDATA) + "/../formats/tests/rdkit_smiles_peer.py";

bool HaveRDKit()
{
    return std::system("/usr/bin/python3 -c 'import rdkit' > /dev/null 2>&1") == 0;
}

bool HaveOpenBabel()
{
    return std::system("/usr/bin/python3 -c 'from openbabel import pybel' > /dev/null 2>&1") == 0;
}

std::string RunPeer(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return out;
}

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/formats_rdkit_smiles_XXXXXX";
        m_path = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    }
    ~TempDir() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    std::string File(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

class PlainSMI : public ImportSMI {
public:
    void PostProcess(Object*) override {}
};

std::string Export(Object& root)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        EXPECT_TRUE(ImportSMI().Export(ar, &root));
        ar.Close();
    }
    const auto& bytes = file.Data();
    return std::string(bytes.begin(), bytes.end());
}

char gFormatBuffer[256];

// A MOL block of a molecule we built: V2000 atoms, bonds (aromatic as 4) and charges.
std::string MolBlock(const Molecule& m)
{
    std::vector<Atom3d*> atoms;
    std::vector<Bond*> bonds;
    ForEachBelowOfClass<Atom3d>(m, [&](Atom3d* a) { atoms.push_back(a); });
    ForEachBelowOfClass<Bond>(m, [&](Bond* b) { bonds.push_back(b); });
    std::unordered_map<const Bondable*, int> index;
    for (std::size_t i = 0; i < atoms.size(); ++i)
        index[atoms[i]] = static_cast<int>(i) + 1;
    std::string out = "\n  test\n\n";
    std::snprintf(gFormatBuffer, sizeof gFormatBuffer, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", atoms.size(),
                  bonds.size());
    out += gFormatBuffer;
    for (Atom3d* a : atoms) {
        const Point3d p = a->GetXYZ();
        std::snprintf(gFormatBuffer, sizeof gFormatBuffer, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n",
                      p.GetX(), p.GetY(), p.GetZ(), a->GetElementSymbol().c_str());
        out += gFormatBuffer;
    }
    for (Bond* b : bonds) {
        const int order = b->GetType() == Bond::Double ? 2 : b->GetType() == Bond::Triple ? 3
                          : b->GetType() == Bond::Aromatic ? 4 : 1;
        std::snprintf(gFormatBuffer, sizeof gFormatBuffer, "%3d%3d%3d  0\n", index[b->GetAtom1()],
                      index[b->GetAtom2()], order);
        out += gFormatBuffer;
    }
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const int charge = atoms[i]->GetFormalCharge().GetNumerator();
        if (charge != 0) {
            std::snprintf(gFormatBuffer, sizeof gFormatBuffer, "M  CHG  1 %3zu %3d\n", i + 1, charge);
            out += gFormatBuffer;
        }
    }
    return out + "M  END\n";
}

TEST(RDKitSmiles, OurLinesOfEmbeddedMoleculesReadBackAsTheSameIsomers)
{
    if (!HaveRDKit())
        GTEST_SKIP() << "python3-rdkit is not installed (scripts/install-deps installs it)";
    std::istringstream in(RunPeer("/usr/bin/python3 '" + kPeer + "' embed"));
    std::string tag;
    std::string pairs;
    int molecules = 0;
    std::string line;
    Object root(nullptr);
    Molecule* molecule = nullptr;
    std::vector<Atom3d*> atoms;
    std::string expected;
    std::vector<std::string> expectedLines;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        fields >> tag;
        if (tag == "M") {
            fields >> expected;
            molecule = new Molecule(&root);
            atoms.clear();
        } else if (tag == "A") {
            int z = 0, charge = 0;
            double x = 0, y = 0, zc = 0;
            fields >> z >> charge >> x >> y >> zc;
            auto* atom = new Atom3d(molecule, static_cast<ElementType>(z));
            atom->SetXYZ(Point3d(x, y, zc));
            if (charge != 0)
                atom->SetFormalCharge(charge, 1);
            atoms.push_back(atom);
        } else if (tag == "B") {
            int i = 0, j = 0, order = 0;
            fields >> i >> j >> order;
            atoms.at(static_cast<std::size_t>(i))
                ->MakeBond(atoms.at(static_cast<std::size_t>(j)),
                           order == 2 ? Bond::Double : order == 3 ? Bond::Triple : Bond::Single);
        } else if (tag == "E") {
            expectedLines.push_back(expected);
        }
    }
    std::istringstream written(Export(root));
    for (const std::string& e : expectedLines) {
        ASSERT_TRUE(std::getline(written, line));
        pairs += e + "\t" + line + "\n";
        ++molecules;
    }
    ASSERT_GE(molecules, 30);
    TempDir dir;
    std::ofstream(dir.File("pairs.txt")) << pairs;
    EXPECT_EQ(RunPeer("/usr/bin/python3 '" + kPeer + "' same < '" + dir.File("pairs.txt") + "'"), "");
    // Open Babel rejects "/" and "\" marks that contradict one another, and must read the same
    // double-bond geometry.
    if (HaveOpenBabel()) {
        EXPECT_EQ(RunPeer("/usr/bin/python3 '" + kPeer + "' babel < '" + dir.File("pairs.txt") + "' 2>/dev/null"), "");
    }
}

TEST(RDKitSmiles, RandomOrderLinesBuildTheSameIsomersIn3D)
{
    if (!HaveRDKit())
        GTEST_SKIP() << "python3-rdkit is not installed (scripts/install-deps installs it)";
    std::istringstream in(RunPeer("/usr/bin/python3 '" + kPeer + "' random"));
    std::string line;
    std::string blocks;
    int read = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag, expected, smiles;
        fields >> tag >> expected >> smiles;
        Object root(nullptr);
        formats_test::TextArchive text(smiles + "\n");
        PlainSMI smi;
        ASSERT_TRUE(smi.Import(text.ar, &root)) << smiles;
        const Molecule* m = nullptr;
        ForEachBelowOfClass<Molecule>(root, [&](Molecule* found) { m = found; });
        ASSERT_NE(m, nullptr);
        blocks += "# " + expected + "\t" + smiles + "\n" + MolBlock(*m) + "$$$$\n";
        ++read;
    }
    ASSERT_GE(read, 100);
    TempDir dir;
    std::ofstream(dir.File("blocks.sdf")) << blocks;
    EXPECT_EQ(RunPeer("/usr/bin/python3 '" + kPeer + "' frommol < '" + dir.File("blocks.sdf") + "'"), "");
}

// Ring systems (fused, bridged, spiro, macrocycles) and substituted aromatics, each as written,
// in RDKit's aromatic form, in Kekule form and in rotated atom orders: every heavy-atom bond
// within 0.1 A of RDKit's MMFF length for the same line, every sp2 carbon and nitrogen with
// three neighbours flat (angles summing to 345 degrees or more), marked stereo as written.
TEST(RDKitSmiles, RingSystemsComeOutWithMMFFLengthsHoweverWritten)
{
    if (!HaveRDKit())
        GTEST_SKIP() << "python3-rdkit is not installed (scripts/install-deps installs it)";
    std::istringstream in(RunPeer("/usr/bin/python3 '" + kPeer + "' variants"));
    std::string line;
    std::string blocks;
    int read = 0;
    while (std::getline(in, line)) {
        Object root(nullptr);
        formats_test::TextArchive text(line + "\n");
        PlainSMI smi;
        ASSERT_TRUE(smi.Import(text.ar, &root)) << line;
        const Molecule* m = nullptr;
        ForEachBelowOfClass<Molecule>(root, [&](Molecule* found) { m = found; });
        ASSERT_NE(m, nullptr);
        blocks += "# " + line + "\n" + MolBlock(*m) + "$$$$\n";
        ++read;
    }
    ASSERT_GE(read, 150);
    TempDir dir;
    std::ofstream(dir.File("blocks.sdf")) << blocks;
    const std::string report = RunPeer("/usr/bin/python3 '" + kPeer + "' geometry < '" + dir.File("blocks.sdf") + "'");
    std::istringstream lines(report);
    std::string last;
    std::string faults;
    while (std::getline(lines, line)) {
        if (line.rfind("CHECKED", 0) == 0)
            last = line;
        else
            faults += line + "\n";
    }
    EXPECT_EQ(faults, "");
    std::istringstream counts(last);
    std::string tag;
    int checkedLines = 0, bonds = 0, flat = 0;
    counts >> tag >> checkedLines >> bonds >> flat;
    EXPECT_EQ(checkedLines, read);
    EXPECT_GE(bonds, 2000);
    EXPECT_GE(flat, 400);
}

} // namespace rdkit_smiles_test
