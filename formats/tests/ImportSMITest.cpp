// The SMILES format: its answers, the writer's lines (walk, branches, ring numbers, brackets,
// hydrogens, charges, fragments, labels), that writing leaves the document alone, the reader's
// molecules and centres, and the small generator.
#include "datamodel/object/Geometric.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "chemistry/RingPerception.h"
#include "formats/ImportSMI.h"
#include "formats/RandomState.h"
#include "formats/SmilesGraph.h"
#include "formats/tests/FormatsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace smi_format_test {

using namespace Halcyne;
using formats_test::TextArchive;

class PlainSMI : public ImportSMI {
public:
    void PostProcess(Object*) override {}
};

std::string Written(Object& root, bool expectSuccess = true, std::string* message = nullptr)
{
    CMemFile file;
    ImportSMI smi;
    {
        CArchive ar(&file, CArchive::store);
        EXPECT_EQ(smi.Export(ar, &root), expectSuccess);
        ar.Close();
    }
    if (message != nullptr)
        *message = smi.GetErrorMessage();
    const auto& bytes = file.Data();
    return std::string(bytes.begin(), bytes.end());
}

struct AtomSpec {
    const char* symbol;
    double x, y, z;
    int charge = 0;
};

struct BondSpec {
    int a, b;
    Bond::BondType type = Bond::Single;
};

Molecule* Build(Object* parent, const std::vector<AtomSpec>& atoms, const std::vector<BondSpec>& bonds,
                const char* label = nullptr)
{
    auto* m = new Molecule(parent);
    if (label != nullptr)
        m->SetLabel(label);
    std::vector<Atom3d*> made;
    for (const AtomSpec& a : atoms) {
        auto* atom = new Atom3d(m, a.symbol);
        atom->SetXYZ(Point3d(a.x, a.y, a.z));
        if (a.charge != 0)
            atom->SetFormalCharge(a.charge, 1);
        made.push_back(atom);
    }
    for (const BondSpec& b : bonds)
        made[static_cast<std::size_t>(b.a)]->MakeBond(made[static_cast<std::size_t>(b.b)], b.type);
    return m;
}

// A ring of n atoms on a circle, bonds i to i + 1, the last closing to the first.
Molecule* Ring(Object* parent, const char* symbol, int n, Bond::BondType type,
               Bond::BondType closure = Bond::Single)
{
    std::vector<AtomSpec> atoms;
    std::vector<BondSpec> bonds;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        atoms.push_back({symbol, 1.4 * std::cos(t), 1.4 * std::sin(t), 0});
        bonds.push_back({i, (i + 1) % n, i + 1 == n ? closure : type});
    }
    return Build(parent, atoms, bonds);
}

std::string WrittenOne(const std::vector<AtomSpec>& atoms, const std::vector<BondSpec>& bonds)
{
    Object root(nullptr);
    Build(&root, atoms, bonds);
    return Written(root);
}

TEST(ImportSMI, AnswersAsAFormat)
{
    ImportSMI smi;
    EXPECT_TRUE(smi.IsFileType("smi"));
    EXPECT_TRUE(smi.IsFileType("SMI"));
    EXPECT_FALSE(smi.IsFileType("smiles"));
    EXPECT_EQ(smi.GetFileType(), "smi");
    EXPECT_EQ(smi.GetFilterString(), "Smiles Files (*.smi) |*.smi|");
    EXPECT_TRUE(smi.IsExporter());
    EXPECT_FALSE(smi.IsBinary());
    TextArchive text("CCO\n");
    EXPECT_FALSE(smi.Test(text.ar));
    EXPECT_NE(dynamic_cast<ImportSMI*>(smi.Copy().get()), nullptr);
}

TEST(ImportSMI, WriterLines)
{
    const struct {
        const char* name;
        std::vector<AtomSpec> atoms;
        std::vector<BondSpec> bonds;
        const char* line;
    } cases[] = {
        {"ethanol with hydrogens",
         {{"C", 0, 0, 0}, {"C", 1.5, 0, 0}, {"O", 2, 1.4, 0}, {"H", -0.4, 1, 0}, {"H", -0.4, -0.5, 0.9},
          {"H", -0.4, -0.5, -0.9}, {"H", 1.9, -0.5, 0.9}, {"H", 1.9, -0.5, -0.9}, {"H", 3, 1.4, 0}},
         {{0, 1}, {1, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 6}, {1, 7}, {2, 8}},
         "[H]C([H])([H])C([H])([H])O[H]\n"},
        {"acetic acid",
         {{"C", 0, 0, 0}, {"C", 1.5, 0, 0}, {"O", 2.2, 1.1, 0}, {"O", 2.2, -1.1, 0}},
         {{0, 1}, {1, 2, Bond::Double}, {1, 3}},
         "CC(=O)O\n"},
        {"ammonium without hydrogen atoms", {{"N", 0, 0, 0, 1}}, {}, "[NH4+]\n"},
        {"oxide", {{"O", 0, 0, 0, -2}}, {}, "[O--]\n"},
        {"thiol", {{"C", 0, 0, 0}, {"S", 1.8, 0, 0}}, {{0, 1}}, "C[SH]\n"},
        {"tetramethylammonium",
         {{"N", 0, 0, 0, 1}, {"C", 1, 1, 1}, {"C", -1, -1, 1}, {"C", -1, 1, -1}, {"C", 1, -1, -1}},
         {{0, 1}, {0, 2}, {0, 3}, {0, 4}},
         "C[N+](C)(C)C\n"},
        {"unknown element", {{"?", 0, 0, 0}}, {}, "[*]\n"},
        {"chloride", {{"Cl", 0, 0, 0, -1}}, {}, "[Cl-]\n"},
        {"sodium", {{"Na", 0, 0, 0, 1}}, {}, "[Na+]\n"},
        {"triple bond", {{"C", 0, 0, 0}, {"C", 1.2, 0, 0}, {"N", 2.4, 0, 0}}, {{0, 1}, {1, 2, Bond::Triple}},
         "CC#N\n"},
        {"two fragments", {{"C", 0, 0, 0}, {"O", 5, 0, 0}}, {}, "C.O\n"},
        {"aromatic bond on an element without a lower-case form",
         {{"C", 0, 0, 0}, {"Cl", 1.7, 0, 0}}, {{0, 1, Bond::Aromatic}}, "c[Cl]\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrittenOne(c.atoms, c.bonds), c.line) << c.name;
}

TEST(ImportSMI, WriterRings)
{
    const struct {
        const char* name;
        const char* symbol;
        int n;
        Bond::BondType type;
        Bond::BondType closure;
        const char* line;
    } cases[] = {
        {"benzene", "C", 6, Bond::Aromatic, Bond::Aromatic, "c1ccccc1\n"},
        {"double closure", "C", 6, Bond::Single, Bond::Double, "C=1CCCCC=1\n"},
        {"cyclopropane", "C", 3, Bond::Single, Bond::Single, "C1CC1\n"},
    };
    for (const auto& c : cases) {
        Object root(nullptr);
        Ring(&root, c.symbol, c.n, c.type, c.closure);
        EXPECT_EQ(Written(root), c.line) << c.name;
    }
    // Pyrrole and imidazole drawn without hydrogen atoms: the nitrogen that carries the ring's
    // lone pair is written with its hydrogen; pyridine's is not.
    const struct {
        std::vector<const char*> symbols;
        const char* line;
    } aromatic[] = {
        {{"N", "C", "C", "C", "C"}, "[nH]1cccc1\n"},
        {{"C", "N", "C", "N", "C"}, "c1[nH]cnc1\n"},
        {{"O", "C", "C", "C", "C"}, "o1cccc1\n"},
        {{"N", "C", "C", "C", "C", "C"}, "n1ccccc1\n"},
    };
    for (const auto& c : aromatic) {
        Object root(nullptr);
        std::vector<AtomSpec> atoms;
        std::vector<BondSpec> bonds;
        const int n = static_cast<int>(c.symbols.size());
        for (int i = 0; i < n; ++i) {
            const double t = 2 * M_PI * i / n;
            atoms.push_back({c.symbols[static_cast<std::size_t>(i)], std::cos(t), std::sin(t), 0});
            bonds.push_back({i, (i + 1) % n, Bond::Aromatic});
        }
        Build(&root, atoms, bonds);
        EXPECT_EQ(Written(root), c.line);
    }
}

TEST(ImportSMI, StereoDescriptors)
{
    // Four neighbours of a carbon on a tetrahedron; exchanging two mirrors the mark.
    Object root(nullptr);
    Molecule* m = Build(&root,
                        {{"C", 0, 0, 0}, {"F", 0, 0, 1.4}, {"Cl", 1.3, 0, -0.5}, {"Br", -0.65, 1.1, -0.5},
                         {"H", -0.65, -1.1, -0.5}},
                        {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
    std::vector<Atom3d*> a;
    ForEachBelowOfClass<Atom3d>(*m, [&](Atom3d* x) { a.push_back(x); });
    const Bondable* order[4] = {a[1], a[2], a[3], a[4]};
    const Bondable* swapped[4] = {a[1], a[3], a[2], a[4]};
    const std::string parity = ImportSMI::GetStereoParity(*a[0], order);
    EXPECT_TRUE(parity == "@" || parity == "@@");
    EXPECT_NE(ImportSMI::GetStereoParity(*a[0], swapped), parity);
    // Three neighbours give no mark.
    const Bondable* three[4] = {a[0], a[0], a[0], a[0]};
    EXPECT_EQ(ImportSMI::GetStereoParity(*a[1], three), "");

    // A ring carbon with two hydrogens is no pro-stereo candidate; one with a hydrogen and a
    // methyl is; a null atom is.
    Object ringRoot(nullptr);
    Molecule* ring = Ring(&ringRoot, "C", 6, Bond::Single);
    std::vector<Atom3d*> r;
    ForEachBelowOfClass<Atom3d>(*ring, [&](Atom3d* x) { r.push_back(x); });
    ring->AddHydrogens(Atom::AllHydrogens);
    RingPerception perception(ring);
    perception.SetApplyPerception(true);
    perception.Perceive();
    EXPECT_FALSE(ImportSMI::IsProStereoCandidate(r[0]));
    EXPECT_TRUE(ImportSMI::IsProStereoCandidate(nullptr));
    EXPECT_EQ(ImportSMI::GetNumberOfExocyclicAttachments(r[0]), 2);
    EXPECT_EQ(ImportSMI::GetNumberOfNonExocyclicAttachments(r[0]), 2);
}

TEST(ImportSMI, DoubleBondMarksFromGeometry)
{
    // F/C=C/F from a trans geometry, F/C=C\F from a cis one (fluorine bracketed); a ring double bond whose
    // neighbours' bonds are ring bonds too gets none.
    const struct {
        double y3;
        const char* line;
    } cases[] = {{-1.1, "[F]/C=C/[F]\n"}, {1.1, "[F]/C=C\\[F]\n"}};
    for (const auto& c : cases) {
        EXPECT_EQ(WrittenOne({{"F", -0.7, 1.1, 0}, {"C", 0, 0, 0}, {"C", 1.3, 0, 0}, {"F", 2.0, c.y3, 0}},
                             {{0, 1}, {1, 2, Bond::Double}, {2, 3}}),
                  c.line);
    }
    std::vector<AtomSpec> atoms;
    std::vector<BondSpec> bonds;
    for (int i = 0; i < 6; ++i) {
        atoms.push_back({"C", 1.4 * std::cos(M_PI * i / 3), 1.4 * std::sin(M_PI * i / 3), 0});
        bonds.push_back({i, (i + 1) % 6, i == 1 ? Bond::Double : Bond::Single});
    }
    EXPECT_EQ(WrittenOne(atoms, bonds), "C1C=CCCC1\n");
}

// The number of marked neighbours at each double-bond atom of a written line that a reader puts
// on one side with another marked neighbour of that atom (a reader rejects such marks).
int MarksOnOneSide(const std::string& line)
{
    const std::unique_ptr<SmilesGraph> g = parseSmiles(line.substr(0, line.find('\n')), kParseSmiles);
    if (g == nullptr)
        return -1;
    int clashes = 0;
    for (std::size_t i = 0; i < g->bonds.size(); ++i) {
        const SmilesBond& d = g->bonds[i];
        if (!d.IsReal() || d.code != kSmilesDouble)
            continue;
        for (const int atom : {d.atom1, d.atom2}) {
            int up = 0, down = 0;
            for (const int b : g->atoms[static_cast<std::size_t>(atom)].bonds) {
                const SmilesBond& s = g->bonds[static_cast<std::size_t>(b)];
                if (s.code != kSmilesUp && s.code != kSmilesDown)
                    continue;
                // The writer marks tree bonds only: the earlier atom is the one the mark runs from.
                const int mark = s.code == kSmilesUp ? 1 : -1;
                ++((std::min(s.atom1, s.atom2) == atom ? mark : -mark) > 0 ? up : down);
            }
            clashes += std::max(up - 1, 0) + std::max(down - 1, 0);
        }
    }
    return clashes;
}

TEST(ImportSMI, MarksNextToAnUnmarkedRingDoubleBondAgree)
{
    // 3-phenyl-4-benzylidene-isoxazol-5-one (an MMFF geometry, Kekule bonds) in an atom order
    // whose walk reaches the ring's C=N carbon with a marked bond to each of its two rings'
    // double bonds. The C=N in its five-ring is not marked, yet its carbon's two marks must
    // put the phenyl and the ring carbon on opposite sides of it.
    const std::vector<AtomSpec> atoms = {
        {"C", 0.003, -0.953, -0.756}, {"C", -1.427, -1.245, -0.748}, {"C", -4.417, -0.393, 1.345},
        {"C", 0.580, -1.988, -1.630}, {"C", -3.502, 1.664, 0.462},   {"O", 1.736, -2.132, -1.980},
        {"C", -2.450, -0.449, -0.061}, {"C", -2.502, 0.942, -0.194}, {"C", -4.454, 0.997, 1.234},
        {"C", 4.820, 0.833, 0.087},   {"C", 2.775, 0.166, 1.189},    {"N", -1.703, -2.320, -1.426},
        {"O", -0.473, -2.803, -1.984}, {"C", 2.081, 0.250, -0.024},  {"C", -3.421, -1.119, 0.692},
        {"C", 0.638, -0.013, -0.040}, {"C", 4.141, 0.453, 1.243},    {"C", 2.767, 0.645, -1.177},
        {"C", 4.134, 0.930, -1.122}};
    const std::vector<BondSpec> bonds = {
        {5, 3, Bond::Double}, {3, 12},  {12, 11}, {11, 1, Bond::Double}, {1, 6},  {6, 7, Bond::Double},
        {7, 4},  {4, 8, Bond::Double}, {8, 2},  {2, 14, Bond::Double}, {1, 0},  {0, 15, Bond::Double},
        {15, 13}, {13, 10, Bond::Double}, {10, 16}, {16, 9, Bond::Double}, {9, 18}, {18, 17, Bond::Double},
        {0, 3},  {17, 13}, {14, 6}};
    const std::string line = WrittenOne(atoms, bonds);
    EXPECT_EQ(MarksOnOneSide(line), 0) << line;
    // The exocyclic C=C keeps its marks: the ring carbon and the phenyl trans across it.
    EXPECT_NE(line.find("/C1=C/C2"), std::string::npos) << line;
}

TEST(ImportSMI, MoleculesLabelsAndLines)
{
    Object root(nullptr);
    Build(&root, {{"C", 0, 0, 0}, {"O", 1.4, 0, 0}}, {{0, 1}}, "methanol");
    Build(&root, {{"O", 0, 0, 0}}, {});
    EXPECT_EQ(Written(root), "CO methanol\nO\n");
}

// A chain of n cyclohexane rings, each joined to the next by one bond.
Molecule* RingChain(Object* parent, int n)
{
    std::vector<AtomSpec> atoms;
    std::vector<BondSpec> bonds;
    for (int r = 0; r < n; ++r) {
        for (int i = 0; i < 6; ++i) {
            const double t = 2 * M_PI * i / 6;
            atoms.push_back({"C", 4.0 * r + 1.4 * std::cos(t), 1.4 * std::sin(t), 0});
            bonds.push_back({6 * r + i, 6 * r + (i + 1) % 6});
        }
        if (r > 0)
            bonds.push_back({6 * r - 3, 6 * r});
    }
    return Build(parent, atoms, bonds);
}

TEST(ImportSMI, RingNumbersPast99AreTakenAgainOnlyWhenClosed)
{
    Object root(nullptr);
    RingChain(&root, 150);
    const std::string line = Written(root);
    EXPECT_NE(line.find("%10"), std::string::npos);
    EXPECT_NE(line.find("%99"), std::string::npos);
    // Reading the line back gives every ring and no open closure: 900 carbons, the 298
    // hydrogens of the linking carbons, 150 * 6 + 149 bonds between carbons.
    auto graph = parseSmiles(line.substr(0, line.size() - 1), kParseSmiles);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->atoms.size(), 900u + 298u);
    int real = 0;
    for (const SmilesBond& b : graph->bonds)
        real += b.IsReal() ? 1 : 0;
    EXPECT_EQ(real, 150 * 6 + 149 + 298);

    // An atom bonded to every atom of a chain of 101 needs 100 closures open at once.
    Object wheel(nullptr);
    std::vector<AtomSpec> atoms;
    std::vector<BondSpec> bonds;
    for (int i = 0; i < 101; ++i) {
        atoms.push_back({"C", 1.5 * i, 0, 0});
        if (i > 0)
            bonds.push_back({i - 1, i});
        bonds.push_back({i, 101});
    }
    atoms.push_back({"C", 0, 5, 0});
    Build(&wheel, atoms, bonds);
    std::string message;
    EXPECT_EQ(Written(wheel, false, &message), "");
    EXPECT_EQ(message, "Too many ring closures for a SMILES line.");
}

// Classes, positions, properties, bonds and elements of every object, for before-and-after
// comparisons.
std::string Dump(const Object& root)
{
    std::ostringstream out;
    WalkBelow(root, [&out](Object* o) {
        out << o->GetClassName();
        if (o->IsA(Geometric::classType)) {
            const Point3d p = static_cast<const Geometric*>(o)->GetXYZ();
            out << " " << p.GetX() << "," << p.GetY() << "," << p.GetZ();
        }
        ObjectPropertyArray properties;
        o->GetProperties(properties);
        for (const ObjectProperty& p : properties)
            out << " [" << p.GetName() << "=" << p.GetStringValue() << "]";
        ObjectPropertyArray user;
        o->GetUserProperties(user);
        for (const ObjectProperty& p : user)
            out << " {" << p.GetName() << "=" << p.GetStringValue() << "}";
        if (o->IsA(Bond::classType)) {
            const auto* b = static_cast<const Bond*>(o);
            out << " ends " << b->GetAtom1()->GetIndex() << "-" << b->GetAtom2()->GetIndex() << " ring "
                << b->IsInRing();
        }
        out << "\n";
        return WalkStep::Descend;
    });
    return out.str();
}

TEST(ImportSMI, WritingLeavesTheDocumentAsItWas)
{
    // Tertiary carbons without hydrogens (hydrogens are added and dropped on a copy), rings,
    // a double bond and a centre.
    Object root(nullptr);
    Build(&root,
          {{"C", 0, 0, 0}, {"C", 1.5, 0, 0}, {"C", 2.2, 1.3, 0}, {"C", 2.2, -1.3, 0}, {"O", 3.6, 1.3, 0},
           {"C", 4.3, 0, 0}, {"C", 3.6, -1.3, 0}, {"F", 5.7, 0, 0.3}, {"Cl", 4.3, 0.2, -1.7}, {"C", -0.7, 1.2, 0}},
          {{0, 1}, {1, 2}, {1, 3}, {2, 4}, {4, 5}, {5, 6}, {6, 3}, {5, 7}, {5, 8}, {0, 9, Bond::Double}});
    const std::string before = Dump(root);
    const std::string line = Written(root);
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(Dump(root), before);
}

TEST(ImportSMI, ReaderBuildsOneMoleculePerLine)
{
    Object root(nullptr);
    TextArchive text("CCO ethanol\n\nthis is no smiles\nc1ccccc1\nc1ccccc1c\n");
    PlainSMI smi;
    EXPECT_TRUE(smi.Import(text.ar, &root));
    std::vector<Molecule*> molecules;
    ForEachBelowOfClass<Molecule>(root, [&](Molecule* m) { molecules.push_back(m); });
    ASSERT_EQ(molecules.size(), 3u);
    EXPECT_EQ(molecules[0]->GetLabel(), "ethanol");
    const auto bondsOf = [](const Molecule& m) {
        std::vector<Bond*> bonds;
        ForEachBelowOfClass<Bond>(m, [&](Bond* b) { bonds.push_back(b); });
        return bonds;
    };
    int aromatic = 0;
    int closures = 0;
    for (Bond* b : bondsOf(*molecules[1])) {
        aromatic += b->GetType() == Bond::Aromatic ? 1 : 0;
        int32_t number = 0;
        if (b->GetProperty("BondClosure", number)) {
            EXPECT_EQ(number, 1);
            ++closures;
        }
    }
    EXPECT_EQ(aromatic, 6);
    EXPECT_EQ(closures, 1);
    // The methyl's aromatic bond lies outside the ring and becomes single.
    aromatic = 0;
    for (Bond* b : bondsOf(*molecules[2]))
        aromatic += b->GetType() == Bond::Aromatic ? 1 : 0;
    EXPECT_EQ(aromatic, 6);
    // Cleaned geometry: a carbon-carbon bond of ethanol near 1.5.
    std::vector<Atom3d*> atoms;
    ForEachBelowOfClass<Atom3d>(*molecules[0], [&](Atom3d* a) { atoms.push_back(a); });
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_NEAR(atoms[0]->GetXYZ().Distance(atoms[1]->GetXYZ()), 1.5, 0.15);

    Object none(nullptr);
    TextArchive bad("\n(C)\n");
    EXPECT_FALSE(PlainSMI().Import(bad.ar, &none));
    EXPECT_EQ(none.GetNumChildren(), 0);
}

std::string ReadChirality(const std::string& line, int atomIndex)
{
    Object root(nullptr);
    TextArchive text(line + "\n");
    PlainSMI smi;
    EXPECT_TRUE(smi.Import(text.ar, &root));
    std::vector<Atom3d*> atoms;
    ForEachBelowOfClass<Atom3d>(root, [&](Atom3d* a) { atoms.push_back(a); });
    return atoms.at(static_cast<std::size_t>(atomIndex))->GetChiralityAsString();
}

TEST(ImportSMI, ReaderCentresFollowTheLine)
{
    // The labels RDKit gives these lines; a ring partner read before the centre is named after
    // the preceding atom.
    const struct {
        const char* line;
        int atom;
        const char* label;
    } cases[] = {
        {"F[C@@H](Cl)Br", 1, "S"},     {"F[C@H](Cl)Br", 1, "R"},      {"C1CCO[C@]1(F)Cl", 4, "R"},
        {"C1CCO[C@@]1(F)Cl", 4, "S"},  {"O1CCC[C@]1(F)Cl", 4, "S"},   {"[C@@H](F)(Cl)Br", 0, "R"},
        {"N[C@@H](C)C(=O)O", 1, "S"},  {"N[C@H](C)C(=O)O", 1, "R"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadChirality(c.line, c.atom), c.label) << c.line;
}

// The read molecule of a line, its atoms in line order.
std::vector<Atom3d*> ReadAtoms(Object& root, const std::string& line)
{
    TextArchive text(line + "\n");
    PlainSMI smi;
    EXPECT_TRUE(smi.Import(text.ar, &root)) << line;
    std::vector<Atom3d*> atoms;
    ForEachBelowOfClass<Atom3d>(root, [&](Atom3d* a) { atoms.push_back(a); });
    return atoms;
}

// Lines whose chains the builder used to fold back onto a ring or whose rings it placed on one
// another: the clean-up then tore bonds apart (a C-N bond of 3.97, a ring closure of 2.78).
// Every bond comes out near the sum of its atoms' bond radii (0.75 to 1.12 of it: multiple and
// aromatic bonds are shorter), and every atom with three neighbours and an aromatic bond is flat.
TEST(ImportSMI, ReaderKeepsBondLengthsAndFlatRings)
{
    const char* const lines[] = {
        "CN(C)CCCNc1ccnc2ccccc12",
        "ClC1=C(OB(OC2=C(Cl)C=CC=C2)OC3=C(Cl)C=CC=C3)C=CC=C1",
        "Ic1ccc(cc1)S(=O)(=O)NC(CC(C)(C)C)(C)C",
        "s1c(nc2c1cccc2)SCc3nc(nc(n3)N)Nc4ccc(cc4)OC",
        "Fc1c(cccc1)OCc2nc(c(o2)NCCc3cc(c(cc3)OC)OC)C#N",
        "O1C(C(=O)C(=C1)c2c(cc(cc2OC)OC)OCc3ccccc3)(C)C",
        "Cc1nc[nH]c1CSCCNC(=NC)NC#N",
        "Nc1ncnc2c1ncn2C1OC(CO)C(O)C1O",
    };
    const auto radius = [](int z) {
        switch (z) {
        case 1: return 0.33;
        case 5: return 0.84;
        case 6: return 0.77;
        case 7: return 0.70;
        case 8: return 0.66;
        case 9: return 0.61;
        case 16: return 1.04;
        case 17: return 0.997;
        case 53: return 1.33;
        default: return 1.0;
        }
    };
    for (const char* line : lines) {
        Object root(nullptr);
        const std::vector<Atom3d*> atoms = ReadAtoms(root, line);
        ASSERT_FALSE(atoms.empty()) << line;
        ForEachBelowOfClass<Bond>(root, [&](Bond* b) {
            const auto* a1 = static_cast<const Atom3d*>(b->GetAtom1());
            const auto* a2 = static_cast<const Atom3d*>(b->GetAtom2());
            const double ratio = a1->GetXYZ().Distance(a2->GetXYZ()) /
                                 (radius(a1->GetAtomicNumber()) + radius(a2->GetAtomicNumber()));
            EXPECT_GT(ratio, 0.75) << line << " " << a1->GetElementSymbol() << "-" << a2->GetElementSymbol();
            EXPECT_LT(ratio, 1.12) << line << " " << a1->GetElementSymbol() << "-" << a2->GetElementSymbol()
                                   << (b->HasProperty("BondClosure") ? " (ring closure)" : "");
        });
        for (const Atom3d* a : atoms) {
            bool aromatic = false;
            for (int i = 0; i < a->GetNumBonds(); ++i)
                aromatic = aromatic || a->GetBond(i)->GetType() == Bond::Aromatic;
            if (!aromatic || a->GetNumBonds() != 3)
                continue;
            double sum = 0;
            for (int i = 0; i < 3; ++i) {
                Point3d u = a->GetAttached(i)->GetXYZ() - a->GetXYZ();
                Point3d w = a->GetAttached((i + 1) % 3)->GetXYZ() - a->GetXYZ();
                sum += std::acos(std::clamp(u.Normalize().Dot(w.Normalize()), -1.0, 1.0)) * 180.0 / M_PI;
            }
            EXPECT_GE(sum, 350.0) << line << " " << a->GetElementSymbol();
        }
    }
}

// The distance of two heavy atoms of a line's molecule, numbered among its heavy atoms in the
// line's order, within the tolerance of the expected length.
void ExpectHeavyBondNear(const char* line, int a, int b, double expected, double tolerance)
{
    Object root(nullptr);
    std::vector<Atom3d*> heavy;
    for (Atom3d* atom : ReadAtoms(root, line)) {
        if (atom->GetAtomicNumber() != 1)
            heavy.push_back(atom);
    }
    ASSERT_GT(heavy.size(), static_cast<std::size_t>(std::max(a, b))) << line;
    EXPECT_NEAR(heavy[static_cast<std::size_t>(a)]->GetXYZ().Distance(heavy[static_cast<std::size_t>(b)]->GetXYZ()), expected,
                tolerance)
        << line << " " << a << "-" << b;
}

// Bonds the force field's own types leave 0.1 off: a thiocarbonyl, two aromatic nitrogens (also
// in a tetrazole), and the ring bonds of a ring ketone written with alternating bonds (not
// aromatic). Each within 0.05 of RDKit's MMFF length for the same line.
TEST(ImportSMI, ReaderBondLengthsOfThionesNitrogenPairsAndRingKetones)
{
    const struct {
        const char* line;
        int a, b;
        double mmff;
    } cases[] = {
        {"NC(=S)N", 1, 2, 1.650},
        {"c1cn[nH]c1", 2, 3, 1.344},
        {"Cn1nnnc1C", 2, 3, 1.325}, // a tetrazole's middle nitrogens, with no other neighbour
        {"Cn1nnnc1C", 3, 4, 1.373},
        {"CC1=CC(=O)N(N1C)c1ccccc1", 2, 3, 1.479}, // C-C(=O)
        {"CC1=CC(=O)N(N1C)c1ccccc1", 5, 6, 1.429}, // N-N
        {"CC1=CC(=O)N(N1C)c1ccccc1", 1, 2, 1.339}, // C=C
    };
    for (const auto& c : cases) {
        ExpectHeavyBondNear(c.line, c.a, c.b, c.mmff, 0.05);
    }
}

// Single bonds of a lone pair into a pi system, which the force field's single length leaves
// 0.1 long: an ester, an amide, a carbamate, an aryl amine and an aryl ether; and chain bonds
// the crowd about them stretches. Each within 0.1 of RDKit's MMFF length for the same line, and
// the other bonds of the lone-pair atom too.
TEST(ImportSMI, ReaderBondLengthsOfConjugatedSingleBonds)
{
    const struct {
        const char* line;
        int a, b;
        double mmff;
    } cases[] = {
        {"COC(=O)c1ccccc1", 1, 2, 1.357}, // ester C(=O)-O
        {"COC(=O)c1ccccc1", 0, 1, 1.428}, // its O-CH3
        {"CNC(C)=O", 1, 2, 1.377},        // amide C-N
        {"CNC(C)=O", 0, 1, 1.441},        // its N-CH3
        {"COC(=O)N(C)C", 2, 4, 1.386},    // carbamate C-N
        {"CC(=O)Nc1ccccc1", 3, 4, 1.410}, // anilide N-aryl
        {"Nc1ccccc1", 0, 1, 1.400},       // aryl amine
        {"COc1ccccc1", 1, 2, 1.368},      // aryl ether
        {"Clc1c(c(ccc1)NC(=O)c2n(ncc2)C)C", 8, 10, 1.453}, // aryl-C(=O) between ortho groups
        {"Clc1cc(c(cc1)C)N(S(=O)(=O)C)CC(=O)NC", 8, 9, 1.683}, // sulphonamide N-S
    };
    for (const auto& c : cases) {
        ExpectHeavyBondNear(c.line, c.a, c.b, c.mmff, 0.1);
    }
}

// Bonds whose length the force field's radii leave 0.1 or more off, cleaned at the reader's
// standard lengths: lone-pair single bonds (a hydroxylamine, an oxime ester, a sulphonyl
// hydrazide), a sulphonamide's N-aryl, a cyclopropane, a ring bond of two pi carbons, an
// aryl-aryl bond, a phosphinic acid and a sulphonic acid's S-OH.
TEST(ImportSMI, ReaderBondLengthsAtStandardLengths)
{
    const struct {
        const char* line;
        int a, b;
        double standard;
    } cases[] = {
        {"N(O)C1(OC(=O)c2c1cccc2)C", 0, 1, 1.46},                       // hydroxylamine N-O
        {"CC(C)=NOC(=O)Nc1ccccc1", 3, 4, 1.42},                         // oxime N-O
        {"S(=O)(=O)(NNc1nc(ccn1)-c2cnccc2)C", 3, 4, 1.42},               // hydrazide N-N
        {"Cc1ccc(cc1)S(=O)(=O)Nc1ccccc1", 10, 11, 1.43},                // sulphonamide N-aryl
        {"S2CCc1nc(nc(c1C2)O)C3CC3", 12, 13, 1.51},                     // cyclopropane
        {"S2CCc1nc(nc(c1C2)O)C3CC3", 11, 12, 1.51},
        {"Brc1c(cccc1)C3=NC(=CC(=Cc2ccccc2)Cl)C(=O)O3", 9, 20, 1.47},   // oxazolone C-C(=O)
        {"s1c(nc(c1)-c2sc(cc2)C#N)C", 3, 5, 1.48},                      // aryl-aryl
        {"P(=O)(O)(CCc1ccccc1)C", 0, 1, 1.49},                          // P=O
        {"P(=O)(O)(CCc1ccccc1)C", 0, 2, 1.56},                          // P-OH
        {"P(=O)(O)(CCc1ccccc1)C", 0, 3, 1.80},                          // P-C
        {"CCCS(=O)(=O)O", 3, 6, 1.57},                                  // S-OH
    };
    for (const auto& c : cases) {
        ExpectHeavyBondNear(c.line, c.a, c.b, c.standard, 0.1);
    }
}

// Whether a marked centre sits inside the tetrahedron of its neighbours with the marked hand:
// seen from the centre, every three neighbours (in an even order of the line order) turn the
// way the mark says, as programs that read a hand from three neighbours see it.
bool SettledAsMarked(const SmilesGraph& g, const std::vector<Atom3d*>& atoms, std::size_t k)
{
    const SmilesAtom& s = g.atoms[k];
    Point3d u[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const int other = g.bonds[static_cast<std::size_t>(s.bonds[i])].Other(static_cast<int>(k));
        u[i] = atoms[static_cast<std::size_t>(other)]->GetXYZ() - atoms[k]->GetXYZ();
        u[i].Normalize();
    }
    // The parser turned the first two of an "@" centre around: both read as "@@" now.
    static constexpr int kEven[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    for (const auto& t : kEven) {
        if (u[t[0]].Dot(u[t[1]].Cross(u[t[2]])) > -0.1)
            return false;
    }
    return true;
}

TEST(ImportSMI, ReaderSettlesCentresOfStrainedRings)
{
    // Atom orders of RDKit's random lines that once came out as another isomer or with a centre
    // pushed past its neighbours (which other programs then read either way): a quaternary
    // ring-fusion centre, bridgeheads of bridged bicycles, cyclopropane centres, a spiro centre.
    // Labels as RDKit gives them (the hydrogen-bearing fusion centres of the first two lines
    // are left out: our labels rank their ring branches otherwise).
    const struct {
        const char* line;
        std::vector<std::pair<int, const char*>> labels;
    } cases[] = {
        {"[C@H]12CCC(=O)[C@@]1(C)CCC2", {{6, "S"}}},
        {"O=C1[C@@]2(C)CCC[C@H]2CC1", {{2, "S"}}},
        {"C1[C@@H]2C[C@H]([C@@H]1O)CC2", {{1, "S"}, {4, "R"}, {6, "R"}}},
        {"C1C[C@H]2C[C@@H]1[C@H](O)C2", {{2, "S"}, {5, "R"}, {7, "R"}}},
        {"[C@@H]12C[C@@H](C1(C)C)CC[C@H]2C", {{0, "S"}, {3, "S"}, {10, "R"}}},
        {"N[C@H]1[C@H](C(O)=O)C1", {{1, "R"}, {3, "R"}}},
        {"[C@@H]1(C)C[C@@H]1C", {{0, "R"}, {4, "S"}}},
        {"C[C@H]1CC[C@@]2(C1)CCOC2", {{1, "S"}, {5, "R"}}},
    };
    for (const auto& c : cases) {
        Object root(nullptr);
        const std::vector<Atom3d*> atoms = ReadAtoms(root, c.line);
        for (const auto& [atom, label] : c.labels)
            EXPECT_EQ(atoms.at(static_cast<std::size_t>(atom))->GetChiralityAsString(), label) << c.line << " atom " << atom;
        const auto g = parseSmiles(c.line, kParseSmiles);
        ASSERT_TRUE(g != nullptr);
        ASSERT_EQ(g->atoms.size(), atoms.size());
        for (std::size_t k = 0; k < atoms.size(); ++k) {
            if (g->atoms[k].chiralValue != 0) {
                EXPECT_TRUE(SettledAsMarked(*g, atoms, k)) << c.line << " atom " << k;
            }
        }
    }
}

TEST(ImportSMI, ReaderLetsTheCleanUpShedSurplusHydrogens)
{
    // The first centre has five bonds with its hydrogen; the clean-up deletes that hydrogen, and
    // the stereo check that follows must not reach for it (the sanitizer builds catch that).
    Object root(nullptr);
    const std::vector<Atom3d*> atoms = ReadAtoms(root, "C[C@H]12CC[C@H]2CCC(=O)[C@@]1C");
    ASSERT_EQ(atoms.size(), 12u);
    for (const Atom3d* a : atoms)
        EXPECT_TRUE(std::isfinite(a->GetXYZ().GetX()) && std::isfinite(a->GetXYZ().GetY()) &&
                    std::isfinite(a->GetXYZ().GetZ()));
}

TEST(ImportSMI, ReaderKeepsRingDoubleBondsAsMarked)
{
    // E and Z double bonds in nine- and ten-membered rings, marked on chain bonds and on ring
    // closures; the ring atoms next to the double bond lie on opposite sides for E.
    const struct {
        const char* line;
        int s1, a1, a2, s2;
        bool cis;
    } cases[] = {
        {"C1CCC/C=C/CCC1", 3, 4, 5, 6, false},   {"C1CCC/C=C\\CCC1", 3, 4, 5, 6, true},
        {"C1=C/CCCCCCC/1", 8, 0, 1, 2, false},   {"C1/C=C/CCCCCC1", 0, 1, 2, 3, false},
        {"C1CCCCCC/C=C/1", 6, 7, 8, 0, false},   {"C1CCCCCC/C=C/C1", 6, 7, 8, 9, false},
    };
    for (const auto& c : cases) {
        Object root(nullptr);
        const std::vector<Atom3d*> atoms = ReadAtoms(root, c.line);
        const auto at = [&](int i) { return atoms.at(static_cast<std::size_t>(i))->GetXYZ(); };
        Point3d axis = at(c.a2) - at(c.a1);
        axis.Normalize();
        const Point3d u = at(c.s1) - at(c.a1);
        const Point3d w = at(c.s2) - at(c.a2);
        const bool cis = (u - axis * u.Dot(axis)).Dot(w - axis * w.Dot(axis)) > 0;
        EXPECT_EQ(cis, c.cis) << c.line;
    }
}

TEST(RandomState, Sequence)
{
    RandomState r;
    const double first = r.randomDouble();
    EXPECT_EQ(r.GetState(), 250885122);
    EXPECT_DOUBLE_EQ(first, (250885122 % 16777215) / 16777214.0);
    RandomState a(12345);
    RandomState b(a);
    EXPECT_EQ(a.randomInt(0), 0);
    EXPECT_EQ(a.randomInt(0), 0);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a.randomDouble(), b.randomDouble());
        const int n = a.randomInt(-7);
        EXPECT_EQ(n, b.randomInt(7));
        EXPECT_TRUE(n >= 0 && n < 7);
    }
    RandomState wide(-5);
    for (int i = 0; i < 10; ++i) {
        const double d = wide.randomDouble();
        EXPECT_TRUE(d >= 0 && d <= 1);
        EXPECT_GE(wide.GetState(), 0);
    }
}

} // namespace smi_format_test
