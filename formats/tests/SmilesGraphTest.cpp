// The SMILES line parser and coordinate builder: atoms, bonds, derivations, expansion, exact
// failure messages and bounds, and first geometries.
#include "formats/SmilesGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace smiles_graph_test {

using namespace Halcyne;

// A failed parse is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. Null still goes back to the caller, so pass lines that are meant to parse, or check the
// pointer first as BracketAtoms does.
std::unique_ptr<SmilesGraph> Parse(const std::string& line)
{
    SmilesError error;
    auto graph = parseSmiles(line, kParseSmiles, &error);
    EXPECT_NE(graph, nullptr) << line << ": " << error.message;
    return graph;
}

// The bond list can hold entries that are not real bonds, so the tests count through IsReal()
// instead of taking bonds.size().
int RealBonds(const SmilesGraph& g)
{
    int n = 0;
    for (const SmilesBond& b : g.bonds)
        n += b.IsReal() ? 1 : 0;
    return n;
}

// Either order of the two ends matches. Atom numbers count from 0 in line order. The result points
// into g.bonds, so it lives no longer than the graph, and null means the two atoms are not bonded.
const SmilesBond* BondBetween(const SmilesGraph& g, int a, int b)
{
    for (const SmilesBond& s : g.bonds) {
        if (s.IsReal() && ((s.atom1 == a && s.atom2 == b) || (s.atom1 == b && s.atom2 == a)))
            return &s;
    }
    return nullptr;
}

TEST(SmilesParser, AtomsBondsAndDerivations)
{
    auto acid = Parse("CC(=O)O");
    // Fatal on a wrong count, because the checks below index the atoms directly.
    ASSERT_EQ(acid->atoms.size(), 4u);
    EXPECT_EQ(RealBonds(*acid), 3);
    EXPECT_EQ(BondBetween(*acid, 1, 2)->code, kSmilesDouble);
    for (const SmilesAtom& a : acid->atoms)
        EXPECT_FALSE(a.ring);
    // Atom 1 is the carbon with the double bond. Atom 3 is the last oxygen, whose single bond
    // leaves room for one implicit hydrogen.
    EXPECT_EQ(acid->atoms[1].geometry, kSmilesTrigonal);
    EXPECT_EQ(acid->atoms[3].geometry, kSmilesTetrahedral);
    EXPECT_EQ(acid->atoms[3].implicitHydrogens, 1);
    EXPECT_FALSE(acid->hasName);

    auto benzene = Parse("c1ccccc1");
    ASSERT_EQ(benzene->atoms.size(), 6u);
    EXPECT_EQ(RealBonds(*benzene), 6);
    for (const SmilesAtom& a : benzene->atoms) {
        EXPECT_TRUE(a.aromatic && a.ring);
        EXPECT_EQ(a.implicitHydrogens, 1);
        EXPECT_EQ(a.geometry, kSmilesTrigonal);
        // Two ring bonds and nothing else: implicit hydrogens are a count on the atom and add no
        // bonds. For atoms 0 and 5 one of the two is the ring closure.
        EXPECT_EQ(a.bonds.size(), 2u);
    }
    for (const SmilesBond& b : benzene->bonds) {
        if (b.IsReal()) {
            EXPECT_EQ(b.code, kSmilesAromatic);
        }
    }
    // The ring bond closes at the later atom and keeps its number.
    const SmilesBond* closure = BondBetween(*benzene, 0, 5);
    ASSERT_NE(closure, nullptr);
    EXPECT_EQ(closure->ringClosure, 1);

    // The digit 1 is free again once its ring closes: it joins atoms 0 and 2, then atoms 3 and 5.
    // Two rings of three bonds plus the link 2-3 make 7.
    auto twoRings = Parse("C1CC1C1CC1");
    EXPECT_EQ(RealBonds(*twoRings), 7);
    EXPECT_NE(BondBetween(*twoRings, 0, 2), nullptr);
    EXPECT_NE(BondBetween(*twoRings, 3, 5), nullptr);
    EXPECT_EQ(BondBetween(*twoRings, 0, 5), nullptr);

    // Atoms on the path between two rings are ring atoms too (leaf stripping); a tail is not.
    auto bridged = Parse("C1CC1CCC1CC1CC");
    ASSERT_EQ(bridged->atoms.size(), 10u);
    // Atoms 3 and 4 link the ring 0-1-2 to the ring 5-6-7, while 8 and 9 hang off atom 7.
    // Stripping atoms with one neighbour takes 9, then 8, and stops at the ring, so the link
    // stays.
    EXPECT_TRUE(bridged->atoms[4].ring);
    EXPECT_FALSE(bridged->atoms[8].ring);
    EXPECT_FALSE(bridged->atoms[9].ring);

    auto methane = Parse("[13CH4]");
    // Hydrogens written inside brackets become atoms of their own, here 1 + 4, unlike the implicit
    // ones counted on the benzene carbons.
    ASSERT_EQ(methane->atoms.size(), 5u);
    EXPECT_FLOAT_EQ(methane->atoms[0].isotope, 13.0f);
    for (int k = 1; k < 5; ++k) {
        EXPECT_EQ(methane->atoms[static_cast<std::size_t>(k)].atomicNumber, 1);
        // The index field counts from 1, one more than the place in the vector.
        EXPECT_EQ(methane->atoms[static_cast<std::size_t>(k)].index, k + 1);
    }

    auto selenophene = Parse("[se]1cccc1");
    EXPECT_EQ(selenophene->atoms[0].atomicNumber, 34);
    EXPECT_TRUE(selenophene->atoms[0].aromatic);

    // An open ring closure is no bond.
    auto open = Parse("C1CC");
    EXPECT_EQ(RealBonds(*open), 2);

    // The name starts after the whole run of blanks and keeps the blank inside it.
    auto named = Parse("CCO  ethanol 2");
    EXPECT_EQ(named->name, "ethanol 2");
    EXPECT_EQ(named->atoms.size(), 3u);
}

TEST(SmilesParser, BracketAtoms)
{
    // Each sign counts one, so "[Cu++-]" comes to 1 + 1 - 1 = 1, while digits after a sign give
    // the amount, as in "[O-2]". A star gives 0 in brackets but 113 without them.
    const struct {
        const char* line;
        int z;
        int charge;
        bool aromatic;
    } cases[] = {
        {"[NH4+]", 7, 1, false}, {"[O-2]", 8, -2, false}, {"[Fe+++]", 26, 3, false}, {"[Fe-12]", 26, -12, false},
        {"[Cu++-]", 29, 1, false}, {"[*]", 0, 0, false}, {"*", 113, 0, false},
        {"[Ha]", 105, 0, false}, {"[nH]", 7, 0, true}, {"[U]", 92, 0, false}, {"Cl", 17, 0, false},
        {"[2.5H]", 1, 0, false},
    };
    for (const auto& c : cases) {
        auto g = Parse(c.line);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->atoms[0].atomicNumber, c.z) << c.line;
        EXPECT_EQ(g->atoms[0].charge, c.charge) << c.line;
        EXPECT_EQ(g->atoms[0].aromatic, c.aromatic) << c.line;
    }
    EXPECT_EQ(Parse("[NH4+]")->atoms.size(), 5u);
    EXPECT_FLOAT_EQ(Parse("[2.5H]")->atoms[0].isotope, 2.5f);
    // Both are bare bracket atoms, so the flag follows from the element and not from the brackets.
    EXPECT_TRUE(Parse("[C]")->atoms[0].normalValence);
    EXPECT_FALSE(Parse("[Fe]")->atoms[0].normalValence);
}

TEST(SmilesParser, FailuresKeepTheirMessages)
{
    // "[Fe+2-]" fails because no further sign may follow a charge given in digits, though mixed
    // signs alone are accepted. A row of signs meets the same charge bound as a number. In the
    // last line each of 999 X's stands for 999 C's, 998,001 in all, so the length bound has to
    // hold for nested repeats too.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"(C)", "?Cannot start smiles string with branch command"},
        {"CC)", "?Unbalanced parenthesis"},
        {"C$C", "?Did not find branch, end branch, end-of-string, or atom"},
        {"[Xx]", "?Illegal atomic symbol parsing an explicit atom"},
        {"[CH4", "?Did not find closing square brackets for an explicit atom"},
        {"[Fe+2-]", "?Did not find closing square brackets for an explicit atom"},
        {"C%1x", "?Did not find bond specification after branch"},
        // Bounds: numbers out of range fail rather than wrap.
        {"[C+16]", "?Charge out of range for an explicit atom"},
        {"[C++++++++++++++++]", "?Charge out of range for an explicit atom"},
        {"[1000C]", "?Isotope out of range for an explicit atom"},
        {"[C@OH100]", "?Chirality out of range for an explicit atom"},
        {"C,50001", "?Expanded smiles string too long"},
        {"{XC,999}X,999", "?Expanded smiles string too long"},
    };
    for (const auto& c : cases) {
        // A new error object for each line, so a message left by the line before cannot satisfy
        // the check.
        SmilesError error;
        EXPECT_EQ(parseSmiles(c.line, kParseSmiles, &error), nullptr) << c.line;
        EXPECT_EQ(error.message, c.message) << c.line;
    }
    SmilesError error;
    // Null alone does not mean a bad line: this mode returns null and leaves the message empty,
    // whereas an unknown mode such as 7 returns null with a message.
    EXPECT_EQ(parseSmiles("CC", kSmilesNoParse, &error), nullptr);
    EXPECT_TRUE(error.message.empty());
    EXPECT_EQ(parseSmiles("CC", 7, &error), nullptr);
    EXPECT_EQ(error.message, "?Illegal parser code in parseSmiles");
    // A long line within the bound parses.
    EXPECT_EQ(Parse("C,49999")->atoms.size(), 49999u);
}

TEST(SmilesParser, RepeatsAndMacros)
{
    // The first character after the brace names the macro and the rest is its body: R stands for
    // "C(=O)O". Bodies may use inner macros: with A as "O", B is "CA", so "BB" gives "COCO".
    // Expansion stops at the first blank, which keeps "name,2" as it is, and a comma without
    // digits is dropped and leaves a single C.
    const struct {
        const char* line;
        const char* expanded;
    } cases[] = {
        {"C,4", "CCCC"},
        {"C,4 name,2", "CCCC name,2"},
        {"{RC(=O)O}CCR", "CCC(=O)O"},
        {"{XC,3}X", "CCC"},
        {"{{AO}BCA}BB", "COCO"},
        {"C, ", "C "},
        {"CC", "CC"},
    };
    for (const auto& c : cases) {
        std::string out, message;
        ASSERT_TRUE(ExpandSmilesMacros(c.line, out, message)) << c.line;
        EXPECT_EQ(out, c.expanded) << c.line;
    }
    auto named = Parse("C,4 butane,x");
    EXPECT_EQ(named->atoms.size(), 4u);
    EXPECT_EQ(named->name, "butane,x");
}

// The neighbour order of a centre as its bond list holds it.
std::vector<int> Neighbours(const SmilesGraph& g, int atom)
{
    // Other(atom) gives the far end of each bond. Nothing is filtered here, so the result follows
    // the atom's bond list entry by entry.
    std::vector<int> order;
    for (int b : g.atoms[static_cast<std::size_t>(atom)].bonds)
        order.push_back(g.bonds[static_cast<std::size_t>(b)].Other(atom));
    return order;
}

TEST(SmilesParser, CentresKeepTheLineOrder)
{
    // "@@" keeps the order the line names; "@" turns its first two around.
    EXPECT_EQ(Neighbours(*Parse("[C@@H](F)(Cl)Br"), 0), (std::vector<int>{1, 2, 3, 4}));
    // The bracket hydrogen is atom 1, ahead of F, Cl and Br as 2, 3 and 4, so "@" exchanges the
    // hydrogen and the fluorine.
    EXPECT_EQ(Neighbours(*Parse("[C@H](F)(Cl)Br"), 0), (std::vector<int>{2, 1, 3, 4}));
    // A ring partner read earlier comes after the preceding atom, by its digit.
    EXPECT_EQ(Neighbours(*Parse("C1CCC[C@@]1(F)Cl"), 4), (std::vector<int>{3, 0, 5, 6}));
    // The centre's digit 1 leads to atom 6 and digit 2 to atom 4. Ring 2 closes first in the line,
    // yet the partner of digit 1 still comes first; the chain atom 2 follows both.
    EXPECT_EQ(Neighbours(*Parse("F[C@@]12CCC2CC1"), 1), (std::vector<int>{0, 6, 4, 2}));
    EXPECT_EQ(Parse("[C@@H](F)(Cl)Br")->atoms[0].chiralValue, 2);
    // Stereochemistry that is not carried out costs a warning, not the parse: the graph still
    // comes back.
    auto warned = Parse("[Fe@OH3](F)(F)(F)(F)(F)F");
    ASSERT_EQ(warned->warnings.size(), 1u);
    EXPECT_EQ(warned->warnings[0], "WARNING: did not do stereochemistry: Octahedral 3");
}

TEST(SmilesParser, DoubleBondMarksKeepTheirMeaning)
{
    // A mark is read relative to its double-bond atom, so "C(/F)=C/F" is cis: its first F is
    // written after the carbon, not before it. In "F/C=C/1.F1" the mark stands on a ring bond
    // whose partner comes only after the dot.
    const struct {
        const char* line;
        int cisTrans;
    } cases[] = {
        {"F/C=C/F", kSmilesTrans},  {"F/C=C\\F", kSmilesCis},   {"C(/F)=C/F", kSmilesCis},
        {"C(\\F)=C/F", kSmilesTrans}, {"F\\C=C\\F", kSmilesTrans}, {"FC=CF", kSmilesNoCisTrans},
        {"F/C=C(/Cl)F", kSmilesTrans}, {"F/C=C/1.F1", kSmilesTrans},
    };
    for (const auto& c : cases) {
        auto g = Parse(c.line);
        // Each line has exactly one double bond, so the loop need not stop at a match; -1 remains
        // if the parser made none.
        int found = -1;
        for (const SmilesBond& b : g->bonds) {
            if (b.IsReal() && b.code == kSmilesDouble)
                found = b.cisTrans;
        }
        EXPECT_EQ(found, c.cisTrans) << c.line;
    }
}

TEST(SmilesCoordinates, FirstGeometries)
{
    auto one = Parse("C");
    BuildSmilesCoordinates(*one);
    EXPECT_EQ(one->atoms[0].position.Length(), 0.0);

    auto ethane = Parse("CC");
    BuildSmilesCoordinates(*ethane);
    EXPECT_NEAR(ethane->atoms[0].position.Distance(ethane->atoms[1].position), 1.0, 1e-5);

    // The dot makes no bond, and the second fragment's first atom is expected at the origin like
    // the single atom above: fragments are not moved apart here.
    auto dot = Parse("C.C");
    BuildSmilesCoordinates(*dot);
    EXPECT_EQ(dot->atoms[1].position.Length(), 0.0);

    // Chain bonds come out with length 1 exactly.
    auto chain = Parse("CC(C)CC(=O)OC(C)(C)N");
    BuildSmilesCoordinates(*chain);
    for (const SmilesBond& b : chain->bonds) {
        if (b.IsReal()) {
            EXPECT_NEAR(chain->atoms[static_cast<std::size_t>(b.atom1)].position.Distance(
                            chain->atoms[static_cast<std::size_t>(b.atom2)].position),
                        1.0, 1e-4);
        }
    }
}

// Ring systems come in whole from their layout, closed however the line is written: every bond,
// ring closures included, about 1 long, and no two atoms on top of each other.
TEST(SmilesCoordinates, RingSystemsComeOutClosed)
{
    // The first two lines are the same fused pair of rings written differently. Others bring in
    // bridged, spiro and cage systems, one large ring, and two rings joined by a single bond.
    const char* lines[] = {
        "c1ccc2ccccc2c1",    "c1ccc2c(c1)ccccc2", "CC1=C(C=CC=C1)C(O)=O", "OC1=C(C=CC=C1)[N+]([O-])=O",
        "c1cc2ccc3cccc4ccc(c1)c2c34", "C1CC2CCC1C2", "C1C2CC3CC1CC(C2)C3", "C12(CCCC1)CCCCC2",
        "C1CCCCCCCCCCCCCCC1", "C[C@]12CC[C@H]3[C@@H](CCC4=CC(=O)CC[C@@]34C)[C@@H]1CC[C@@H]2O",
        "CC(C)Cc1ccc(cc1)[C@@H](C)C(=O)O", "C1CC1C1CC1", "C12C3C4C1C5C2C3C45",
    };
    for (const char* line : lines) {
        auto g = Parse(line);
        BuildSmilesCoordinates(*g);
        for (const SmilesBond& b : g->bonds) {
            if (b.IsReal()) {
                // Lengths from 0.8 to 1.2 pass, far looser than the 1e-4 asked of chains, as a
                // closed ring layout need not have exact unit bonds.
                EXPECT_NEAR(g->atoms[static_cast<std::size_t>(b.atom1)].position.Distance(
                                g->atoms[static_cast<std::size_t>(b.atom2)].position),
                            1.0, 0.2)
                    << line << " bond " << b.atom1 << "-" << b.atom2;
            }
        }
        for (std::size_t i = 0; i < g->atoms.size(); ++i) {
            // Starting at i + 1 visits each pair once and never compares an atom with itself.
            for (std::size_t j = i + 1; j < g->atoms.size(); ++j)
                EXPECT_GT(g->atoms[i].position.Distance(g->atoms[j].position), 0.5) << line << " atoms " << i << ", " << j;
        }
    }
}

// Signed dihedral-free test: whether the marked neighbours lie on one side of the double bond.
bool SameSide(const SmilesGraph& g, int s1, int a1, int a2, int s2)
{
    const Point3d p1 = g.atoms[static_cast<std::size_t>(a1)].position;
    Point3d axis = g.atoms[static_cast<std::size_t>(a2)].position - p1;
    // The projection in the return line needs a unit axis, so the two double-bond atoms must not
    // coincide.
    axis.Normalize();
    const Point3d u = g.atoms[static_cast<std::size_t>(s1)].position - p1;
    const Point3d w = g.atoms[static_cast<std::size_t>(s2)].position - g.atoms[static_cast<std::size_t>(a2)].position;
    // Taking away the parts along the axis leaves the sideways ones, whose dot product is positive
    // on the same side. With the axis along x, u = (-0.5, 0.9, 0) and w = (0.5, -0.9, 0) leave 0.9
    // and -0.9 in y; their product -0.81 means opposite sides. Zero counts as not the same side.
    return (u - axis * u.Dot(axis)).Dot(w - axis * w.Dot(axis)) > 0;
}

TEST(SmilesCoordinates, DoubleBondsComeOutAsMarked)
{
    // s1 and s2 are the marked neighbours of a1 and a2, numbered in line order, so a branch such
    // as "C(/F)" puts s1 after a1. In "F/C=C/C=C\F" the middle mark serves both double bonds, and
    // the row checks the second. In "C1=C/CCCCCCC/1" the neighbour s1 is atom 8, reached through
    // the ring closure.
    const struct {
        const char* line;
        int s1, a1, a2, s2;
        bool cis;
    } cases[] = {
        {"F/C=C/F", 0, 1, 2, 3, false},       {"F/C=C\\F", 0, 1, 2, 3, true},
        {"C(/F)=C/F", 1, 0, 2, 3, true},      {"CC/C=C/CC", 1, 2, 3, 4, false},
        {"CC/C=C\\CC", 1, 2, 3, 4, true},     {"F/C=C/C=C/F", 0, 1, 2, 3, false},
        {"F/C=C/C=C\\F", 2, 3, 4, 5, true},
        // In rings the second marked neighbour is placed from its double-bond atom, not reached
        // the long way round.
        {"C1CCC/C=C/CCC1", 3, 4, 5, 6, false},    {"C1CCC/C=C\\CCC1", 3, 4, 5, 6, true},
        {"C1=C/CCCCCCC/1", 8, 0, 1, 2, false},    {"C1/C=C/CCCCCC1", 0, 1, 2, 3, false},
    };
    for (const auto& c : cases) {
        auto g = Parse(c.line);
        BuildSmilesCoordinates(*g);
        EXPECT_EQ(SameSide(*g, c.s1, c.a1, c.a2, c.s2), c.cis) << c.line;
    }
}

} // namespace smiles_graph_test
