// MOL, SD and mol2 against independent readers: on files that RDKit and Open Babel wrote
// (testdata/mol, made by make_mol_peer_files.py), our reading has the atoms, elements, charges,
// coordinates, bonds, titles, data items and residues that RDKit and Open Babel read; and the
// SD file we write of it reads the same in both.
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/structure/biopolymer/Residue.h"
#include "formats/ImportTripos.h"
#include "formats/tests/MolTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace mol_peer_tests {

using namespace Halcyne;
using namespace moltest;

// Runs a Python script over a structure file through a pipe, turns its tab-separated lines into
// PeerMolecule records, builds the same records from the object tree that our importers fill, and
// compares the two index by index. The SD test then writes its tree out again and sends the new
// file through the same path. Both tests first ask HavePeers and are skipped without the Python
// modules. Molecules and atoms are matched by position alone, so their order must agree on both
// sides.
const std::string kData = std::string(HALCYNE_TESTDATA) + "/mol/";
const std::string kScript = std::string(HALCYNE_TESTDATA) + "/../formats/tests/mol_peer.py";

// One atom in the terms both sides share. The residue stays empty for an atom that has no parent
// between itself and its molecule.
struct PeerAtom {
    std::string symbol;
    double charge = 0; // formal for SD, partial for mol2
    double x = 0, y = 0, z = 0;
    std::string residue;
};

// The data items are kept by name in a map, so their order in the file plays no part in the
// comparison, and the later of two items with one name wins.
struct PeerMolecule {
    std::string name;
    int bonds = 0;
    std::vector<PeerAtom> atoms;
    std::map<std::string, std::string> data;
};

using PeerReading = std::vector<PeerMolecule>;

// The shell's status is 0 only if both modules import, so a machine with just one of them skips
// both tests, the mol2 one included.
bool HavePeers()
{
    return std::system("/usr/bin/python3 -c 'import rdkit, openbabel' > /dev/null 2>&1") == 0;
}

// Splits at tabs and keeps empty fields, since callers tell lines apart by their number of fields.
// An empty line gives no fields at all.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    // getline reports no field after a final tab. A DATA line with an empty value, "DATA, tab,
    // name, tab", would give two fields and fail the size check of three; the empty field added
    // here makes it three.
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

// The SD readings the script prints, by reader name.
std::map<std::string, PeerReading> PeerReadings(const std::string& kind, const std::string& path)
{
    // Stays empty if the pipe can't be opened, which the caller notices by the number of readers.
    std::map<std::string, PeerReading> readings;
    const std::string command = "/usr/bin/python3 " + kScript + " " + kind + " " + path + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return readings;
    // Lines before the first READER line are filed under the kind itself.
    std::string reader = kind;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        const std::vector<std::string> f = Fields(line);
        if (f.empty())
            continue;
        // Only switches the name. A reader gets its entry in the map with its first line of
        // another sort, so one that prints nothing more is not counted.
        if (f[0] == "READER" && f.size() == 2) {
            reader = f[1];
            continue;
        }
        PeerReading& r = readings[reader];
        // Field 2 is the number of bonds and field 3 the title; field 1 is not used. The atoms and
        // data start empty and are filled by the lines that follow.
        if (f[0] == "MOL" && f.size() >= 4) {
            r.push_back({f[3], std::stoi(f[2]), {}, {}});
        } else if (f[0] == "ATOM" && f.size() >= 6 && !r.empty()) {
            // Belongs to the molecule begun last, hence the check that there is one. The residue
            // is an optional seventh field.
            r.back().atoms.push_back({f[1], std::stod(f[2]), std::stod(f[3]), std::stod(f[4]), std::stod(f[5]),
                                      f.size() > 6 ? f[6] : ""});
        } else if (f[0] == "DATA" && f.size() == 3 && !r.empty()) {
            r.back().data[f[1]] = f[2];
        }
    }
    pclose(pipe);
    return readings;
}

// Reads the script's mol2 lines, which are all filed under one reader. DATA lines are not
// collected, so the caller compares without data.
std::map<std::string, PeerReading> Mol2Reading(const std::string& path)
{
    std::map<std::string, PeerReading> readings;
    const std::string command = "/usr/bin/python3 " + kScript + " mol2 " + path + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return readings;
    // Makes the entry before any line is read, so a script that prints nothing gives an empty
    // reading and a failed size comparison, not a missing key.
    PeerReading& r = readings["openbabel"];
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        const std::vector<std::string> f = Fields(line);
        if (f.size() >= 4 && f[0] == "MOL")
            r.push_back({f[3], std::stoi(f[2]), {}, {}});
        else if (f.size() >= 7 && f[0] == "ATOM" && !r.empty())
            r.back().atoms.push_back(
                {f[1], std::stod(f[2]), std::stod(f[3]), std::stod(f[4]), std::stod(f[5]), f[6]});
    }
    pclose(pipe);
    return readings;
}

// Our reading in the same terms: atoms by identifier, formal or partial charges.
PeerReading OurReading(const Object& root, bool partialCharges)
{
    PeerReading reading;
    for (Molecule* molecule : MolMoleculesBelow(root)) {
        PeerMolecule m;
        m.name = molecule->GetLabel();
        m.bonds = static_cast<int>(MolBondsBelow(*molecule).size());
        std::vector<Atom3d*> atoms = MolAtomsBelow(*molecule);
        // The comparison goes by index, while the walk gives atoms in tree order, where they may
        // be grouped under residues. Sorting by identifier gives one order; atoms of equal
        // identifier keep their tree order.
        std::stable_sort(atoms.begin(), atoms.end(), [](Atom3d* a, Atom3d* b) { return a->GetID() < b->GetID(); });
        for (Atom3d* a : atoms) {
            const Point3d p = a->GetXYZ();
            const Object* parent = a->GetParent();
            // A formal charge is a fraction, of which only the numerator is compared. The parent's
            // label counts as a residue only when the parent is not the molecule itself.
            m.atoms.push_back({a->GetElementSymbol(),
                               partialCharges ? a->GetCharge() : a->GetFormalCharge().GetNumerator(), p.GetX(),
                               p.GetY(), p.GetZ(), parent != molecule ? parent->GetLabel() : ""});
        }
        ObjectPropertyArray properties;
        molecule->GetUserProperties(properties);
        for (const ObjectProperty& property : properties) {
            // Stays null if the property has no text, and is then stored as an empty string, which
            // is also what Fields yields for an empty value.
            const char* text = nullptr;
            EXPECT_TRUE(molecule->GetProperty(property.GetName(), text)) << property.GetName();
            m.data[property.GetName()] = text != nullptr ? text : "";
        }
        reading.push_back(std::move(m));
    }
    return reading;
}

// The sizes are asserted because the loops index both sides with one counter. A failed ASSERT
// leaves only this function, so the test goes on to the next reader or file. The tolerance of 1e-4
// is one unit in the fourth decimal, the last that a V2000 coordinate has.
void ExpectSameReading(const PeerReading& ours, const PeerReading& theirs, const std::string& what, bool withData)
{
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const PeerMolecule& a = ours[i];
        const PeerMolecule& b = theirs[i];
        EXPECT_EQ(a.name, b.name) << what << " " << i;
        EXPECT_EQ(a.bonds, b.bonds) << what << " " << b.name;
        ASSERT_EQ(a.atoms.size(), b.atoms.size()) << what << " " << b.name;
        for (std::size_t k = 0; k < a.atoms.size(); ++k) {
            const PeerAtom& p = a.atoms[k];
            const PeerAtom& q = b.atoms[k];
            EXPECT_EQ(p.symbol, q.symbol) << what << " " << b.name << " atom " << k;
            EXPECT_NEAR(p.charge, q.charge, 1e-4) << what << " " << b.name << " atom " << k;
            EXPECT_NEAR(p.x, q.x, 1e-4) << what << " " << b.name << " atom " << k;
            EXPECT_NEAR(p.y, q.y, 1e-4) << what << " " << b.name << " atom " << k;
            EXPECT_NEAR(p.z, q.z, 1e-4) << what << " " << b.name << " atom " << k;
            EXPECT_EQ(p.residue, q.residue) << what << " " << b.name << " atom " << k;
        }
        if (withData) {
            EXPECT_EQ(a.data, b.data) << what << " " << b.name;
        }
    }
}

// The caller supplies the root and keeps it, so that the SD test can write the same tree out again
// after the comparison.
PeerReading ReadOurs(Importer& format, const std::string& path, bool partialCharges, Object& root)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(ReadMolText(format, text.str(), root)) << path << ": " << format.GetErrorMessage();
    return OurReading(root, partialCharges);
}

TEST(PeerMOL, SDFilesReadAsRDKitAndOpenBabelReadThem)
{
    if (!HavePeers())
        GTEST_SKIP() << "RDKit or Open Babel for /usr/bin/python3 is missing (scripts/install-deps)";
    formats_test::OptionsGuard guard;
    for (const char* file : {"drugs_rdkit.sdf", "drugs_obabel.sdf"}) {
        const std::string path = kData + file;
        Object root(nullptr);
        ImportMOL mol;
        const PeerReading ours = ReadOurs(mol, path, false, root);
        ASSERT_EQ(ours.size(), 10u) << file;
        const auto peers = PeerReadings("sdf", path);
        // Asserts that both readers answered; the loop below would pass without comparing anything
        // if the map were empty.
        ASSERT_EQ(peers.size(), 2u);
        for (const auto& [reader, reading] : peers)
            ExpectSameReading(ours, reading, std::string(file) + " by " + reader, true);

        // What we write of it reads the same in both.
        char dir[] = "/tmp/formats_molpeer_XXXXXX";
        // mkdtemp replaces the X characters in place, so dir must be a writable array and holds
        // the real name afterwards.
        ASSERT_NE(mkdtemp(dir), nullptr);
        const std::string written = std::string(dir) + "/ours.sdf";
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before the script opens it.
        std::ofstream(written, std::ios::binary) << WrittenText(mol, root);
        for (const auto& [reader, reading] : PeerReadings("sdf", written))
            ExpectSameReading(ours, reading, std::string("our writing of ") + file + " by " + reader, true);
        // rmdir removes only an empty directory, so the file has to go first.
        std::remove(written.c_str());
        rmdir(dir);
    }
}

TEST(PeerMOL, Mol2FilesReadAsOpenBabelReadsThem)
{
    if (!HavePeers())
        GTEST_SKIP() << "Open Babel for /usr/bin/python3 is missing (scripts/install-deps)";
    formats_test::OptionsGuard guard;
    // Set before the reading, since the charges compared below are the partial charges of the
    // file.
    Importer::SetUseAtomChargesFromFile(true);
    for (const char* file : {"drugs_obabel.mol2", "peptide_obabel.mol2"}) {
        const std::string path = kData + file;
        Object root(nullptr);
        ImportTripos tripos;
        const PeerReading ours = ReadOurs(tripos, path, true, root);
        // Without data, because Mol2Reading collects none.
        ExpectSameReading(ours, Mol2Reading(path).at("openbabel"), file, false);
    }
    // The peptide's residues are amino acids of one chain.
    Object root(nullptr);
    ImportTripos tripos;
    ReadOurs(tripos, kData + "peptide_obabel.mol2", true, root);
    EXPECT_EQ(ObjectsBelow<Residue>(root).size(), 20u);
}

} // namespace mol_peer_tests
