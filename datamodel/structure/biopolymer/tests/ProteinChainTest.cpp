// Amino acids and amino-acid chains built in code: backbone look-ups, properties, colour
// schemes, runs of display styles, ribbons, traces, tubes, bridges and the schematic.
#include "core/DisplayList3D.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/RuntimeMap.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/tests/BackboneTestGeometry.h"
#include "datamodel/structure/tests/StructureStore.h"
#include "datamodel/structure/tests/StructureTestUtil.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

using namespace Halcyne;

namespace protein_chain_test {

// Opens the chain's protected drawing for the tests.
class TestChain : public AminoAcidChain {
public:
    using AminoAcidChain::DisplayCAlpha;
    using AminoAcidChain::DisplayDisulfides;
    using AminoAcidChain::GenerateSplines;
};

TestChain* Open(AminoAcidChain* chain) { return static_cast<TestChain*>(chain); }

// The root is the parent of the whole tree, while the chain and residue pointers only look into
// it. They stay valid when a Model is returned or moved, because the tree itself stays where it
// is, but not after the root is gone. The residue list keeps building order, and insertions or
// deletions in the chain do not update it.
struct Model {
    std::unique_ptr<Object> root;
    AminoAcidChain* chain = nullptr;
    std::vector<AminoAcid*> residues;
};

// Symbol and name are separate because an alpha carbon is element "C" with the label "CA". The
// backbone look-ups go by label, so an atom without its label would not be found by them.
Atom3d* AddNamedAtom(AminoAcid* residue, const char* symbol, const char* name, const Point3d& at)
{
    Atom3d* atom = StructureTest::AddAtom(residue, symbol, at);
    atom->SetLabel(name);
    return atom;
}

// A bonded backbone (N, CA, C, O) per residue under one chain, all residues of one style.
Model BuildModel(const std::vector<Protein::BackboneResidue>& backbone, int style, const char* name = "ALA")
{
    Model m;
    m.root = StructureTest::MakeHolder();
    m.chain = new AminoAcidChain(m.root.get());
    // Carries the carbonyl carbon of one residue over to the next, whose nitrogen is bonded to it.
    // The first residue has no predecessor, so n residues get n - 1 peptide bonds besides three
    // bonds of their own each.
    Atom3d* previousCarbon = nullptr;
    for (const Protein::BackboneResidue& b : backbone) {
        auto* residue = new AminoAcid(m.chain);
        residue->SetType(name);
        Atom3d* n = AddNamedAtom(residue, "N", "N", b.nitrogen);
        Atom3d* ca = AddNamedAtom(residue, "C", "CA", b.cAlpha);
        Atom3d* c = AddNamedAtom(residue, "C", "C", b.carbon);
        Atom3d* o = AddNamedAtom(residue, "O", "O", b.oxygen);
        if (previousCarbon != nullptr)
            previousCarbon->MakeBond(n, Bond::Single);
        n->MakeBond(ca, Bond::Single);
        ca->MakeBond(c, Bond::Single);
        c->MakeBond(o, Bond::Double);
        previousCarbon = c;
        m.residues.push_back(residue);
    }
    // The style goes on last, when the residues exist to receive it. Set before the loop, it would
    // find an empty chain.
    m.chain->SetDisplayStyle(style);
    return m;
}

// The residues are named ALA but hold only the four backbone atoms, so they have no CB and no
// hydrogens. Tests that need more atoms add them.
Model HelixModel(std::size_t n, int style) { return BuildModel(backbone_fixture::AlphaHelix(n), style); }

// The chain's own drawing, without its atoms'.
void Draw(Model& m, DisplayList3D& list) { static_cast<Object*>(m.chain)->Display(list); }

// Sets the chains' display quality for one test.
class QualityScope {
public:
    // The quality belongs to all chains, not to one, so a test that changed it would affect those
    // after it. The old value is read in the initialiser, before the body overwrites it, and the
    // destructor puts it back even when an ASSERT leaves the test early.
    explicit QualityScope(int quality) : m_saved(Chain::GetDisplayQuality()) { Chain::SetDisplayQuality(quality); }
    ~QualityScope() { Chain::SetDisplayQuality(m_saved); }

private:
    int m_saved;
};

} // namespace protein_chain_test

using namespace protein_chain_test;

TEST(AminoAcid, FindsBackboneAtomsByExactName)
{
    Model m = HelixModel(3, 0);
    AminoAcid* r = m.residues[1];
    // The one-pass gathering answers as the getters do, at every step below.
    const auto sameAsGetters = [r] {
        const AminoAcid::BackboneAtoms atoms = r->FindBackboneAtoms();
        EXPECT_EQ(atoms.cAlpha, r->GetCAlpha());
        EXPECT_EQ(atoms.nitrogen, r->GetAmideNitrogen());
        EXPECT_EQ(atoms.carbon, r->GetAmideCarbon());
        EXPECT_EQ(atoms.oxygen, r->GetAmideOxygen());
        // No hydrogen has been added at first, so this compares null with null until the HN atom
        // arrives further down.
        EXPECT_EQ(atoms.hydrogen, r->GetAmideHydrogen());
    };
    EXPECT_EQ(r->GetCAlpha()->GetLabel(), "CA");
    EXPECT_EQ(r->GetAmideNitrogen()->GetLabel(), "N");
    EXPECT_EQ(r->GetAmideCarbon()->GetLabel(), "C");
    EXPECT_EQ(r->GetAmideOxygen()->GetLabel(), "O");
    EXPECT_EQ(r->GetCBeta(), nullptr);
    // The hydrogen is left out of the list because this residue has none yet, and the loop reads
    // the label through each pointer.
    for (const AminoAcid::BackboneAtoms& atoms = r->FindBackboneAtoms();
         const Atom3d* atom : {atoms.cAlpha, atoms.nitrogen, atoms.carbon, atoms.oxygen})
        EXPECT_TRUE(AminoAcid::IsBackboneName(atom->GetLabel()));
    // The match needs the whole name in the right case: "ca" fails where "CA" passes, and "OXT" is
    // not taken for "O". Hydrogen names are not backbone names here, although the gathering also
    // returns the amide hydrogen.
    for (const char* other : {"CB", "HN", "H", "ca", "OXT", ""})
        EXPECT_FALSE(AminoAcid::IsBackboneName(other)) << other;
    sameAsGetters();
    // The atom stays in the residue and only its label changes, which is enough to lose it as the
    // alpha carbon.
    r->GetCAlpha()->SetLabel("ca");
    EXPECT_EQ(r->GetCAlpha(), nullptr);
    EXPECT_EQ(r->GetAmideHydrogen(), nullptr);
    sameAsGetters();
    AddNamedAtom(r, "H", "H", Point3d(9, 9, 9));
    sameAsGetters();
    AddNamedAtom(r, "H", "HN", Point3d(7, 7, 7));
    AddNamedAtom(r, "O", "O", Point3d(8, 8, 8)); // a second O: the first one counts
    // The atom labelled "H" was added earlier, so finding "HN" shows that the label decides and
    // not the order of adding.
    EXPECT_EQ(r->GetAmideHydrogen()->GetLabel(), "HN");
    sameAsGetters();
    // With an HN atom present the position is that atom's own, (7, 7, 7), and not one worked out
    // from the nitrogen's bonds.
    Point3d h;
    EXPECT_TRUE(r->GetAmideHydrogenPosition(h));
    EXPECT_EQ(h, Point3d(7, 7, 7));
}

TEST(AminoAcid, PlacesTheAmideHydrogenOnTheNitrogensBisector)
{
    auto root = StructureTest::MakeHolder();
    auto* r = new AminoAcid(root.get());
    // A recognisable starting value: after both refusals it must still be (5, 5, 5), since the out
    // parameter is written only on success.
    Point3d h(5, 5, 5);
    EXPECT_FALSE(r->GetAmideHydrogenPosition(h)); // no nitrogen
    Atom3d* n = AddNamedAtom(r, "N", "N", Point3d(0, 0, 0));
    Atom3d* a = AddNamedAtom(r, "C", "CA", Point3d(1, 0, 0));
    n->MakeBond(a, Bond::Single);
    EXPECT_FALSE(r->GetAmideHydrogenPosition(h)); // one bond only
    EXPECT_EQ(h, Point3d(5, 5, 5));
    n->MakeBond(AddNamedAtom(r, "C", "C", Point3d(0, 1, 0)), Bond::Single);
    ASSERT_TRUE(r->GetAmideHydrogenPosition(h));
    // The bond directions (1, 0, 0) and (0, 1, 0) add up to (1, 1, 0). Reversed and scaled to
    // length 1, that gives (-0.7071, -0.7071, 0), so the hydrogen sits 1 Å from the nitrogen, on
    // the side away from its two neighbours.
    EXPECT_NEAR(h.GetX(), -0.7071, 1e-4);
    EXPECT_NEAR(h.GetY(), -0.7071, 1e-4);
    EXPECT_EQ(h.GetZ(), 0.0);
}

TEST(AminoAcid, SecondaryPropertyTextsAndChoices)
{
    Model m = HelixModel(3, 0);
    AminoAcid* r = m.residues[0];
    EXPECT_EQ(r->GetPropertyAsString("secondary"), "Coil");
    EXPECT_FALSE(m.chain->HasSecondaryStructure());
    // Both the property name and its value are matched without regard to case. Setting one residue
    // this way also marks the chain as having secondary structure, which the next lines check.
    EXPECT_TRUE(r->SetPropertyFromString("Secondary", "helix"));
    EXPECT_EQ(r->GetEnvironment(), AminoAcid::Helix);
    EXPECT_TRUE(m.chain->HasSecondaryStructure());
    // "Strand" is not among the four choices, the nearest being "Sheet". A refused value leaves
    // the residue a helix.
    EXPECT_FALSE(r->SetPropertyFromString("Secondary", "Strand"));
    EXPECT_EQ(r->GetEnvironment(), AminoAcid::Helix);
    EXPECT_FALSE(r->SetPropertyFromString("", "Coil"));
    const ObjectProperty p = r->GetPropertyAsObjectProperty("Secondary");
    EXPECT_EQ(p.GetStringValue(), "Helix");
    EXPECT_EQ(p.GetAccess(), 3);
    EXPECT_EQ(p.GetPropertyType(), ObjectProperty::Choice);
    std::vector<std::string> values;
    p.GetAllValues(values);
    EXPECT_EQ(values, (std::vector<std::string>{"Coil", "Sheet", "Helix", "Turn"}));
    ObjectPropertyArray all;
    const int count = r->GetProperties(all);
    EXPECT_EQ(all.back().GetName(), "Secondary");
    EXPECT_EQ(count, static_cast<int>(all.size()));
}

// Copies serve as undo checkpoints: the scheme travels with the residue.
TEST(AminoAcid, CopyKeepsTheEnvironmentAndTheScheme)
{
    Model m = HelixModel(3, 0);
    AminoAcid* r = m.residues[0];
    r->SetEnvironment(AminoAcid::Sheet);
    r->SetColorScheme("Residue");
    // The caller owns the copy, hence the unique_ptr. It comes back as the base type and is cast
    // down to read the residue's own fields.
    auto copy = std::unique_ptr<Base>(r->ShallowCopy());
    const auto* c = static_cast<const AminoAcid*>(copy.get());
    EXPECT_EQ(c->GetEnvironment(), AminoAcid::Sheet);
    EXPECT_EQ(c->GetColorScheme(), "Residue");
}

TEST(AminoAcid, ColourSchemes)
{
    Model m = HelixModel(3, 0);
    AminoAcid* r = m.residues[0];
    struct Case {
        const char* residue;
        const char* scheme;
        Color color;
    };
    const Case cases[] = {
        {"ARG", "Hydrophobicity", Color::Red()}, // -4.5, the first entry
        {"ILE", "hydrophobicity", Color::Blue()}, // 4.5, the last
        {"ALA", "pKa", Color::White()},           // pKa 0
        {"ARG", "Residue", Color(20, 220, 255)},
    };
    for (const Case& c : cases) {
        r->SetType(c.residue);
        // Black is none of the expected colours, so a colour left from the previous case cannot
        // pass for this one's result.
        r->SetColor(Color::Black());
        r->SetColorScheme(c.scheme);
        EXPECT_EQ(r->GetColor(), c.color) << c.residue << " " << c.scheme;
        // The scheme's name is kept as it was given: "hydrophobicity" works in lower case and is
        // read back in lower case.
        EXPECT_EQ(r->GetColorScheme(), c.scheme);
    }
    r->GetCAlpha()->SetColor(Color::Magenta());
    r->SetColorScheme("CAlpha");
    EXPECT_EQ(r->GetColor(), Color::Magenta());
    // "Custom" computes nothing and keeps the colour in place, here the magenta just taken from
    // the alpha carbon. It can be set, yet the list of schemes offered by the chain does not
    // contain it.
    r->SetColorScheme("Custom");
    EXPECT_EQ(r->GetColor(), Color::Magenta());
    std::vector<std::string> schemes;
    m.chain->GetColorSchemes(schemes);
    EXPECT_EQ(schemes, (std::vector<std::string>{"Residue", "Hydrophobicity", "pKa", "CAlpha", "Secondary Type"}));
}

TEST(AminoAcid, SecondaryTypeAssignsTheChainOnceAndColours)
{
    Model m = HelixModel(16, 0);
    // Only residue 5 asks for the scheme, but secondary structure depends on neighbours, so the
    // whole chain is assigned. Residue 5 lies inside the helix, while residue 0 at the end stays
    // coil, and the ribbon sizes follow: 1.3 for helix, 0.75 for coil.
    m.residues[5]->SetColorScheme("Secondary Type");
    EXPECT_TRUE(m.chain->HasSecondaryStructure());
    EXPECT_EQ(m.residues[5]->GetEnvironment(), AminoAcid::Helix);
    EXPECT_EQ(m.residues[5]->GetColor(), Color::Red());
    EXPECT_EQ(m.residues[0]->GetEnvironment(), AminoAcid::Coil);
    EXPECT_FLOAT_EQ(m.residues[5]->GetRibbonSize(), 1.3f);
    EXPECT_FLOAT_EQ(m.residues[0]->GetRibbonSize(), 0.75f);
}

TEST(AminoAcidChain, StyleFollowsItsResidues)
{
    Model m = HelixModel(6, 3);
    EXPECT_EQ(m.chain->GetAminoAcidDisplayStyle(), 3);
    // One residue that differs from the rest makes the chain report 8. That first change also ends
    // the chain's listening, so putting the residue back to 3 goes unnoticed until the next
    // drawing.
    m.residues[2]->SetDisplayStyle(5);
    EXPECT_EQ(m.chain->GetDisplayStyle(), 8);
    m.residues[2]->SetDisplayStyle(3);
    EXPECT_EQ(m.chain->GetDisplayStyle(), 8); // the residue callbacks are gone
    DisplayList3D list;
    Draw(m, list); // drawing brings the chain back to its residues' style
    EXPECT_EQ(m.chain->GetDisplayStyle(), 3);
    // Drawing has restored the listening as well as the style, so this change reaches the chain at
    // once.
    m.residues[2]->SetDisplayStyle(5);
    EXPECT_EQ(m.chain->GetDisplayStyle(), 8);

    auto root = StructureTest::MakeHolder();
    auto* empty = new AminoAcidChain(root.get());
    // An empty chain has no common style to report and gives 8, as a mixed one does. "All
    // selected" holds for no residues, "any selected" does not.
    EXPECT_EQ(empty->GetAminoAcidDisplayStyle(), 8);
    EXPECT_TRUE(empty->CheckAllAminoAcidsSelected());
    EXPECT_FALSE(empty->CheckAnyAminoAcidSelected());
}

TEST(AminoAcidChain, StylePropertySetsStyleAndScheme)
{
    struct Case {
        const char* value;
        bool result;
        int style;
        const char* scheme;
    };
    // An accepted style other than "None" also brings in the "Secondary Type" scheme. The unknown
    // value "Cartoon" returns false and leaves style 1, but the scheme is set all the same.
    const Case cases[] = {
        {"tube", true, 5, "Secondary Type"},
        {"None", true, 0, ""},
        {"Cartoon", false, 1, "Secondary Type"},
    };
    for (const Case& c : cases) {
        // A new model for each case, because the scheme must start out empty and the style at 1
        // for the expected values to mean anything.
        Model m = HelixModel(4, 1);
        EXPECT_EQ(m.chain->SetPropertyFromString("style", c.value), c.result) << c.value;
        EXPECT_EQ(m.chain->GetDisplayStyle(), c.style) << c.value;
        EXPECT_EQ(m.chain->GetColorScheme(), c.scheme) << c.value;
        EXPECT_EQ(m.residues[3]->GetDisplayStyle(), c.style) << c.value;
    }
    // The style is set only: reading it and listing the chain's properties are Chain's.
    Model m = HelixModel(4, 1);
    ObjectPropertyArray all;
    m.chain->GetProperties(all);
    for (const ObjectProperty& p : all)
        EXPECT_NE(p.GetName(), "Style");
    EXPECT_EQ(m.chain->GetPropertyAsObjectProperty("Style").GetName(), "");
}

TEST(AminoAcidChain, RunsOfThreeOrMoreResiduesAreDrawn)
{
    const QualityScope quality(0); // 5 points per residue step
    struct Case {
        std::vector<int> styles;
        int invisible; // -1 for none
        int lines;     // line ribbons: 5 (m - 1) per run, m = 5 (residues - 2)
        int meshes;    // flat ribbons
    };
    // In the first case three residues of style 1 give 5 * (3 - 2) = 5 points and so 5 * 4 = 20
    // lines, and the three of style 2 give one mesh. In the second, the two residues of style 1
    // are too short a run and draw nothing. In the third, hiding residue 3 of seven leaves
    // residues 0 to 2 and 4 to 6, with 20 lines each.
    const Case cases[] = {
        {{1, 1, 1, 2, 2, 2}, -1, 5 * 4, 1},
        {{1, 1, 2, 2, 2, 2}, -1, 0, 1},
        // an invisible residue splits a run; neither part includes it
        {{1, 1, 1, 1, 1, 1, 1}, 3, 2 * 5 * 4, 0},
    };
    for (const Case& c : cases) {
        Model m = HelixModel(c.styles.size(), 1);
        for (std::size_t i = 0; i < c.styles.size(); ++i)
            m.residues[i]->SetDisplayStyle(c.styles[i]);
        if (c.invisible >= 0)
            m.residues[static_cast<std::size_t>(c.invisible)]->SetInvisible(false);
        DisplayList3D list;
        Draw(m, list);
        EXPECT_EQ(list.GetNumLines(), c.lines) << c.lines;
        EXPECT_EQ(list.GetNumOpaqueTriangleMeshes(), c.meshes);
        EXPECT_TRUE(m.chain->IsGeometryStale());
    }
}

TEST(AminoAcidChain, RibbonPointsTakeTheirResiduesColourAndIdentifier)
{
    const QualityScope quality(0);
    for (const int style : {1, 2, 3}) {
        Model m = HelixModel(8, style);
        // Drawing a chain without a scheme gives it "Secondary Type" and recolours the residues.
        // "Custom" prevents that, so the blue set next survives until the check.
        m.chain->SetColorScheme("Custom");
        for (AminoAcid* r : m.residues)
            r->SetColor(Color::Blue());
        m.residues[4]->Select(false);
        DisplayList3D list;
        Draw(m, list);
        const AminoAcidChain& chain = *m.chain;
        const std::size_t points = chain.GetOwners().size();
        // Eight residues give 8 - 2 = 6 steps of 5 points at quality 0, which makes 30 points,
        // each with an owning residue.
        ASSERT_EQ(points, 6u * 5u);
        if (style == 1) {
            ASSERT_EQ(list.GetNumLines(), 5 * static_cast<int>(points - 1));
            // The ribbon is five strands of 29 lines each, stored one strand after another. The
            // loop covers the first strand, where line i starts at point i and can be compared
            // with owner i directly.
            for (int i = 0; i + 1 < static_cast<int>(points); ++i) {
                const AminoAcid* owner = chain.GetOwners()[static_cast<std::size_t>(i)];
                EXPECT_EQ(list.GetLine(i).GetID1(), owner->GetOID());
                EXPECT_EQ(list.GetLine(i).GetColor1(), owner == m.residues[4] ? Color::Selected() : Color::Blue());
            }
            continue;
        }
        ASSERT_EQ(list.GetNumOpaqueTriangleMeshes(), 1);
        const TriangleMeshPrimitive& mesh = list.GetOpaqueTriangleMesh(0);
        EXPECT_EQ(mesh.GetNumVertices(), 4 * static_cast<int>(points));
        // With 30 points there are 29 steps, so style 2 has 4 * 29 = 116 triangles and style 3 has
        // 8 * 29 = 232. Both have 4 * 30 = 120 vertices.
        EXPECT_EQ(mesh.GetNumTriangles(), (style == 2 ? 4 : 8) * static_cast<int>(points - 1));
        for (int v = 0; v < mesh.GetNumVertices(); ++v) {
            // Vertices are stored in four blocks of 30, one block per edge line of the ribbon, so
            // the remainder gives the point: vertex 34 belongs to point 4.
            const AminoAcid* owner = chain.GetOwners()[static_cast<std::size_t>(v) % points];
            EXPECT_EQ(mesh.GetOIDAt(v), owner->GetOID());
            EXPECT_EQ(mesh.GetVertexAt(v).GetColor(), owner == m.residues[4] ? Color::Selected() : Color::Blue());
        }
    }
}

TEST(AminoAcidChain, DisplayingAssignsSecondaryStructureAndColours)
{
    Model m = HelixModel(16, 3);
    // The empty scheme is the condition for what follows: nothing was chosen by hand, so drawing
    // assigns the structure and picks the scheme itself.
    EXPECT_EQ(m.chain->GetColorScheme(), "");
    DisplayList3D list;
    Draw(m, list);
    EXPECT_EQ(m.chain->GetColorScheme(), "Secondary Type");
    EXPECT_TRUE(m.chain->HasSecondaryStructure());
    EXPECT_EQ(m.residues[8]->GetColor(), Color::Red());
    EXPECT_EQ(m.residues[0]->GetColor(), Color::White());
}

TEST(AminoAcidChain, CAlphaTraceSkipsResiduesWithoutAlphaCarbon)
{
    Model m = HelixModel(3, 4);
    // Bridges are drawn as cylinders too. Switching them off leaves only the trace's cylinders to
    // count.
    m.chain->SetDisulfideDisplay(false);
    delete m.residues[1]->GetCAlpha();
    DisplayList3D list;
    Draw(m, list);
    ASSERT_EQ(list.GetNumOpaqueSpheres(), 2);
    ASSERT_EQ(list.GetNumOpaqueCylinders(), 1);
    // The one cylinder runs from residue 0 straight to residue 2, across the residue that lost its
    // alpha carbon. It joins two residues and carries identifier 0, while each sphere carries its
    // residue's own.
    EXPECT_EQ(list.GetOpaqueCylinder(0).GetEnd1(), m.residues[0]->GetCAlpha()->GetXYZ());
    EXPECT_EQ(list.GetOpaqueCylinder(0).GetEnd2(), m.residues[2]->GetCAlpha()->GetXYZ());
    EXPECT_EQ(list.GetOpaqueCylinder(0).GetID(), 0u);
    EXPECT_EQ(list.GetOpaqueSphere(1).GetID(), m.residues[2]->GetOID());
    EXPECT_FLOAT_EQ(list.GetOpaqueSphere(1).GetRadius(), 0.5f);
}

TEST(AminoAcidChain, DisulfideBridgesJoinTheAlphaCarbonsOfCysteines)
{
    // Two chains under one molecule; the bond between their sulfurs lies under the molecule.
    auto backbone = backbone_fixture::AlphaHelix(8);
    // The eight helix residues are shared out, four to each chain. Style 5 draws the backbone as a
    // tube mesh, so the cylinders in the list come from bridges alone.
    Model m = BuildModel(std::vector<Protein::BackboneResidue>(backbone.begin(), backbone.begin() + 4), 5, "CYS");
    auto* second = new AminoAcidChain(m.root.get());
    std::vector<AminoAcid*> others;
    for (std::size_t i = 4; i < 8; ++i) {
        auto* r = new AminoAcid(second);
        r->SetType("CYS");
        AddNamedAtom(r, "C", "CA", backbone[i].cAlpha);
        others.push_back(r);
    }
    second->SetDisplayStyle(5);
    // The sulfurs need no bonds to their own residues. Their positions do not matter either,
    // because the bridge is drawn between the alpha carbons and not between the sulfurs.
    Atom3d* s1 = AddNamedAtom(m.residues[1], "S", "SG", Point3d(0, 0, 0));
    Atom3d* s2 = AddNamedAtom(others[2], "S", "SG", Point3d(2, 0, 0));
    s1->MakeBond(s2, Bond::Single);
    DisplayList3D list;
    // Only the first chain is drawn, and it draws the bridge although the other end lies in the
    // second chain.
    Draw(m, list);
    int bridges = 0;
    for (int i = 0; i < list.GetNumOpaqueCylinders(); ++i) {
        const CylinderPrimitive& c = list.GetOpaqueCylinder(i);
        EXPECT_EQ(c.GetEnd1(), m.residues[1]->GetCAlpha()->GetXYZ());
        EXPECT_EQ(c.GetEnd2(), others[2]->GetCAlpha()->GetXYZ());
        EXPECT_FLOAT_EQ(c.GetRadius(), 0.5f * 0.6666667f);
        ++bridges;
    }
    EXPECT_EQ(bridges, 1);

    // Lower-case sulfur labels make no bridge.
    s1->SetLabel("sg");
    // A new list, so that the bridge already drawn into the first one is not counted again.
    DisplayList3D again;
    Draw(m, again);
    EXPECT_EQ(again.GetNumOpaqueCylinders(), 0);
}

TEST(AminoAcidChain, FastTubeIsTwoLinesPerStep)
{
    Model m = HelixModel(4, 5);
    DisplayList3D list;
    // The mode has to be set before drawing, since the chain chooses lines or a mesh while it
    // fills the list. Four residues make three steps, hence six lines.
    list.SetRenderMode(DisplayList3D::Fast);
    Draw(m, list);
    ASSERT_EQ(list.GetNumLines(), 6);
    EXPECT_EQ(list.GetLine(1).GetEnd1(), m.residues[1]->GetCAlpha()->GetXYZ());
    EXPECT_EQ(list.GetLine(1).GetWidth(), 4);
}

TEST(AminoAcidChain, TubeAndSchematicDrawMeshes)
{
    const QualityScope quality(1);
    Model tube = HelixModel(6, 5);
    DisplayList3D list;
    Draw(tube, list);
    ASSERT_EQ(list.GetNumOpaqueTriangleMeshes(), 1);
    EXPECT_EQ(AminoAcidChain::GetTubeTessellation().sides, 12);

    Model schematic = HelixModel(20, 6);
    DisplayList3D cartoon;
    Draw(schematic, cartoon);
    // The one helix of this 20-residue chain becomes a single cylinder with two cones. The quality
    // set at the top still holds here and gives 8 sides, against 12 for the tube.
    EXPECT_EQ(cartoon.GetNumOpaqueCylinders(), 1);
    EXPECT_EQ(cartoon.GetNumCones(), 2);
    EXPECT_EQ(AminoAcidChain::GetSchematicTessellation().sides, 8);
}

TEST(AminoAcidChain, ContinuityIgnoresDisulfideBridges)
{
    auto backbone = backbone_fixture::AlphaHelix(6);
    Model m = BuildModel(backbone, 0, "CYS");
    EXPECT_TRUE(m.chain->IsContinuous());
    // Break the backbone between residues 2 and 3, then bridge them through their sulfurs.
    delete m.residues[2]->GetAmideCarbon()->FindBond(m.residues[3]->GetAmideNitrogen());
    EXPECT_FALSE(m.chain->IsContinuous());
    // Both sulfurs sit at the origin because continuity is judged by bonds, not distances. The
    // bonds below join residue 1 to residue 4, so every residue can again be reached from every
    // other, yet only through the bridge, and the answer must stay false.
    Atom3d* s1 = AddNamedAtom(m.residues[1], "S", "SG", Point3d());
    Atom3d* s2 = AddNamedAtom(m.residues[4], "S", "SG", Point3d());
    m.residues[1]->GetCAlpha()->MakeBond(s1, Bond::Single);
    m.residues[4]->GetCAlpha()->MakeBond(s2, Bond::Single);
    s1->MakeBond(s2, Bond::Single);
    EXPECT_FALSE(m.chain->IsContinuous());
}

TEST(AminoAcidChain, InsertPlacesAfterTheGivenResidue)
{
    Model m = HelixModel(3, 0);
    // The residue is created without a parent, and the insertion makes it part of the chain.
    auto* extra = new AminoAcid(nullptr);
    EXPECT_TRUE(m.chain->InsertAminoAcid(extra, m.residues[0]));
    EXPECT_EQ(extra->GetIndex(), 1);
    auto* first = new AminoAcid(nullptr);
    // With no residue to follow, the new one goes to the front, so the order is now first, residue
    // 0, extra, residue 1, residue 2.
    EXPECT_TRUE(m.chain->InsertAminoAcid(first, nullptr));
    EXPECT_EQ(first->GetIndex(), 0);
    EXPECT_FALSE(m.chain->InsertAminoAcid(nullptr, nullptr));
}

TEST(ProteinPersistence, PropertyStreamKeepsEnvironmentSchemeSizeAndFlags)
{
    // The object is made by class name, as loading an archive does. The unique_ptr keeps
    // ownership, and the cast gives only a typed view of the same object.
    std::unique_ptr<CObject> madeChain(RuntimeMap::CreateObject("AminoAcidChain"));
    auto* chain = dynamic_cast<AminoAcidChain*>(madeChain.get());
    ASSERT_NE(chain, nullptr);
    // Each value differs from what a new chain holds, such as size 1.0 and an empty scheme, so a
    // field missing from the stream would show up as its default.
    chain->SetHasSecondaryStructure(true);
    chain->SetDisplaySize(1.5f);
    chain->SetDisulfideDisplay(false);
    chain->SetColorScheme("pKa");
    auto loadedChain = structtest::RoundTrip(*chain);
    ASSERT_NE(loadedChain, nullptr);
    EXPECT_TRUE(loadedChain->HasSecondaryStructure());
    EXPECT_FLOAT_EQ(loadedChain->GetDisplaySize(), 1.5f);
    EXPECT_FALSE(loadedChain->GetDisulfideDisplay());
    EXPECT_EQ(loadedChain->GetColorScheme(), "pKa");

    std::unique_ptr<CObject> madeResidue(RuntimeMap::CreateObject("AminoAcid"));
    auto* residue = dynamic_cast<AminoAcid*>(madeResidue.get());
    ASSERT_NE(residue, nullptr);
    residue->SetEnvironment(AminoAcid::Turn);
    residue->SetColorScheme("Hydrophobicity");
    auto loaded = structtest::RoundTrip(*residue);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetEnvironment(), AminoAcid::Turn);
    EXPECT_EQ(loaded->GetColorScheme(), "Hydrophobicity");
}

TEST(ProteinPersistence, OldArchiveFormsFollowTheObjectSchema)
{
    // Ownership passes to the returned pointer only if the cast succeeds. Otherwise the first
    // pointer keeps the object and destroys it, and the caller gets null.
    const auto makeChain = [] {
        std::unique_ptr<CObject> made(RuntimeMap::CreateObject("AminoAcidChain"));
        auto* chain = dynamic_cast<AminoAcidChain*>(made.get());
        if (chain != nullptr)
            made.release();
        return std::unique_ptr<AminoAcidChain>(chain);
    };
    auto chain = makeChain();
    ASSERT_NE(chain, nullptr);
    chain->SetHasSecondaryStructure(true);
    chain->SetDisplaySize(2.0f);
    chain->SetColorScheme("Residue");
    CMemFile file;
    {
        // The archive lives in its own block so that it is flushed and gone before the file gives
        // up its bytes. The schema is set before Serialize, which depends on it.
        CArchive ar(&file, CArchive::store);
        ar.SetObjectSchema(3);
        chain->Serialize(ar);
        ar.Flush();
    }
    const std::vector<uint8_t> bytes = file.Detach();
    // Schema 1 reads nothing of the chain's own; later schemas read the flag, size and scheme.
    for (const uint32_t schema : {1u, 3u}) {
        // Both passes read the same bytes, written under schema 3. Only the declared schema
        // differs, so under schema 1 the loaded chain keeps its defaults: no structure flag, size
        // 1.0 and no scheme.
        CMemFile in(bytes.data(), bytes.size());
        CArchive ar(&in, CArchive::load);
        ar.SetObjectSchema(schema);
        auto loaded = makeChain();
        loaded->Serialize(ar);
        EXPECT_EQ(loaded->HasSecondaryStructure(), schema == 3);
        EXPECT_FLOAT_EQ(loaded->GetDisplaySize(), schema == 3 ? 2.0f : 1.0f);
        EXPECT_EQ(loaded->GetColorScheme(), schema == 3 ? "Residue" : "");
    }
}
