// NucleicAcidChain: style pieces, drawing of ladders, rings, tubes and arrows, colour schemes,
// tube radius and stored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "core/DisplayList3D.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/tests/StructureBuild.h"
#include "datamodel/structure/tests/StructureStore.h"

using namespace Halcyne;
using structtest::AddAtom;

namespace {

// Exposes the drawing entry points.
class DrawnChain : public NucleicAcidChain {
public:
    using NucleicAcidChain::NucleicAcidChain;
    using NucleicAcidChain::FastDisplay;
    using NucleicAcidChain::NormalDisplay;
};

struct DrawList : DisplayList3D {
    // Takes a plain number so that tests can pass the mode directly; they use 1 with NormalDisplay
    // and 2 with FastDisplay.
    explicit DrawList(int mode) { SetRenderMode(static_cast<DisplayList3D::RenderMode>(mode)); }
};

// A nucleotide at step i along x with its rings laid out flat; atoms named in skip are left out.
NucleicAcid* AddNucleotide(NucleicAcidChain* chain, const char* pdbName, int i, std::set<std::string> skip = {})
{
    // The chain becomes the parent and frees the nucleotide, so callers may keep the returned
    // pointer only while the chain lives.
    auto* n = new NucleicAcid(chain);
    n->SetType(pdbName);
    // Steps of 7 keep neighbouring nucleotides apart, as the atoms of one reach only from x - 2.6
    // to x + 2.
    const double x = 7.0 * i;
    auto put = [&](const char* label, const char* symbol, double dx, double dy, double dz) {
        if (!skip.count(label))
            AddAtom(n, label, symbol, Point3d(x + dx, dy, dz));
    };
    put("P", "P", 0, 0, 0);
    put("C3'", "C", 1.0, 1.5, 0.5);
    // Sugar ring.
    put("C1'", "C", 2.0, 3.0, 0);
    put("C2'", "C", 1.0, 3.0, 1.0);
    put("C4'", "C", 0.0, 2.5, 0);
    put("O4'", "O", 1.0, 3.8, -0.5);
    // Six-membered base ring on a hexagon around (x, 7).
    const char* six[] = {"N1", "C2", "N3", "C4", "C5", "C6"};
    const char* symbols[] = {"N", "C", "N", "C", "C", "C"};
    for (int k = 0; k < 6; ++k) {
        // Corners are 60 degrees apart at radius 1.4: N1 (k = 0) lands at (x + 1.4, 7) and C4 (k =
        // 3) at (x - 1.4, 7).
        const double a = k * std::numbers::pi / 3;
        put(six[k], symbols[k], 1.4 * std::cos(a), 7 + 1.4 * std::sin(a), 0);
    }
    // N7, C8 and N9 close the five-membered ring with C4 and C5. They are added for pyrimidines
    // too, so it is the type, not the atoms present, that must keep U and T from drawing this
    // ring.
    put("N7", "N", -2.0, 8.5, 0);
    put("C8", "C", -2.6, 7.2, 0);
    put("N9", "N", -2.0, 6.0, 0);
    return n;
}

TEST(NucleicAcidChain, StylePiecesFollowTheTable)
{
    // Rows: piece; columns: current style 0..6 and 7; -1 leaves the style alone.
    const int table[6][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0},       {3, 3, -1, -1, 1, 2, 3, -1}, {6, 4, 5, 6, -1, -1, -1, -1},
        {-1, 3, 3, -1, 6, 6, -1, -1}, {1, 1, 1, 1, -1, 4, 4, -1},   {2, 2, -1, 2, 5, -1, 5, -1},
    };
    for (int piece = 0; piece < 6; ++piece) {
        for (int current = 0; current < 8; ++current) {
            // A fresh chain for each pair keeps the result of one piece from becoming the starting
            // style of the next.
            NucleicAcidChain chain(nullptr);
            chain.SetDisplayStyle(current);
            chain.SpecifyDisplayStylePiece(piece);
            const int expected = table[piece][current] < 0 ? current : table[piece][current];
            EXPECT_EQ(chain.GetDisplayStyle(), expected) << piece << " on " << current;
        }
    }
    NucleicAcidChain chain(nullptr);
    chain.SetDisplayStyle(1);
    // Here the pieces build on each other: from style 1, piece 2 gives 4, piece 5 gives 5, piece 3
    // gives 6 and piece 1 gives 3, each step matching its table cell.
    for (const auto& [piece, style] : {std::pair{2, 4}, {5, 5}, {3, 6}, {1, 3}}) {
        chain.SpecifyDisplayStylePiece(piece);
        EXPECT_EQ(chain.GetDisplayStyle(), style);
    }
    // A piece beyond the table is not ignored: on style 3, left by the loop, it gives style 1.
    chain.SpecifyDisplayStylePiece(9);
    EXPECT_EQ(chain.GetDisplayStyle(), 1);
}

TEST(NucleicAcidChain, OtherStylesDrawLikeArrowAndLadder)
{
    // Style 7 lies outside the named range 0 to 6; both chains get the same A, C, A nucleotides so
    // that only the style differs.
    DrawnChain seven(nullptr), one(nullptr);
    for (DrawnChain* chain : {&seven, &one})
        for (int i = 0; i < 3; ++i)
            AddNucleotide(chain, i % 2 ? "C" : "A", i);
    seven.SetDisplayStyle(7);
    one.SetDisplayStyle(1);
    DrawList a(1), b(1);
    seven.NormalDisplay(a);
    one.NormalDisplay(b);
    EXPECT_EQ(a.GetNumOpaqueTriangleMeshes(), 1);
    EXPECT_EQ(a.GetNumOpaqueTriangleMeshes(), b.GetNumOpaqueTriangleMeshes());
    // One cylinder and one sphere for each of the three nucleotides, besides the single arrow
    // mesh.
    EXPECT_EQ(a.GetNumOpaqueCylinders(), 3);
    EXPECT_EQ(a.GetNumOpaqueSpheres(), 3);
    EXPECT_EQ(a.GetOpaqueTriangleMesh(0).GetNumVertices(), b.GetOpaqueTriangleMesh(0).GetNumVertices());

    DrawList fast(2);
    seven.FastDisplay(fast);
    // Arrow outline (4 per point) and one line per rung.
    EXPECT_EQ(fast.GetNumLines(), 12 + 3);
}

TEST(NucleicAcidChain, NucleotideWithoutC3PrimeIsLeftOut)
{
    DrawnChain chain(nullptr);
    AddNucleotide(&chain, "A", 0);
    // It still has its base ring atoms, so a gap here shows that a missing C3' drops the whole
    // nucleotide and not just its arrow point.
    AddNucleotide(&chain, "G", 1, {"C3'"});
    NucleicAcid* last = AddNucleotide(&chain, "T", 2);
    chain.SetDisplayStyle(NucleicAcidChain::ArrowRings);
    DrawList list(1);
    chain.NormalDisplay(list);
    // A: three rings and a link; T: two rings and a link; G: nothing.
    EXPECT_EQ(list.GetNumOpaqueCylinders(), 2);
    // Each ring takes two meshes, so the total is 1 arrow + 2 * 5 rings = 11.
    EXPECT_EQ(list.GetNumOpaqueTriangleMeshes(), 1 + 2 * (3 + 2));
    // The arrow runs through two points and carries their identifiers.
    const auto& arrow = list.GetOpaqueTriangleMesh(0);
    EXPECT_EQ(arrow.GetNumVertices(), 8 * 4 + 12);
    bool lastSeen = false;
    for (int v = 0; v < arrow.GetNumOIDs(); ++v)
        lastSeen = lastSeen || arrow.GetOIDAt(v) == last->GetOID();
    EXPECT_TRUE(lastSeen);
}

TEST(NucleicAcidChain, RingsStopAtTheFirstMissingAtom)
{
    struct Case { const char* name; const char* missing; int meshes; int links; };
    // A single nucleotide gives no arrow mesh, so the mesh column counts rings alone, two meshes
    // each: a complete A has three rings and 6 meshes, a complete U two rings and 4. The link
    // needs the full set of rings, so A without N7 loses it although its sugar ring is drawn.
    const Case cases[] = {
        {"C", "C6", 0, 0},   // no base ring, no sugar ring, no link
        {"A", "N7", 2 * 2, 0}, // six-membered ring and sugar ring only
        {"A", "", 2 * 3, 1},
        {"U", "", 2 * 2, 1},
    };
    for (const auto& c : cases) {
        DrawnChain chain(nullptr);
        AddNucleotide(&chain, c.name, 0, {c.missing});
        chain.SetDisplayStyle(NucleicAcidChain::ArrowRings);
        DrawList list(1);
        chain.NormalDisplay(list);
        EXPECT_EQ(list.GetNumOpaqueTriangleMeshes(), c.meshes) << c.name << " without " << c.missing;
        EXPECT_EQ(list.GetNumOpaqueCylinders(), c.links) << c.name << " without " << c.missing;
    }
}

TEST(NucleicAcidChain, TubeFollowsTheDisplayQuality)
{
    DrawnChain chain(nullptr);
    for (int i = 0; i < 3; ++i)
        AddNucleotide(&chain, "A", i);
    chain.SetDisplayStyle(NucleicAcidChain::Tubes);
    const int before = Chain::GetDisplayQuality();
    // Pairs of quality and number of sides around the tube; 9 is outside the known qualities and
    // falls back to 12 sides.
    for (const auto& [quality, sides] : {std::pair{0, 6}, {2, 16}, {3, 22}, {9, 12}}) {
        Chain::SetDisplayQuality(quality);
        DrawList list(1);
        chain.NormalDisplay(list);
        ASSERT_EQ(list.GetNumOpaqueTriangleMeshes(), 1);
        // The sides also set how finely the tube is divided along its length: 6 sides give m = 11
        // and 13 * 6 = 78 vertices, 16 sides give m = 31 and 33 * 16 = 528.
        const int m = 2 * (sides - 1) + 1;
        EXPECT_EQ(list.GetOpaqueTriangleMesh(0).GetNumVertices(), (m + 2) * sides) << quality;
    }
    Chain::SetDisplayQuality(before);

    DrawList fast(2);
    chain.FastDisplay(fast);
    // Three nucleotides are joined by two lines; no colour was set, and the lines come out white.
    ASSERT_EQ(fast.GetNumLines(), 2);
    EXPECT_EQ(fast.GetLine(0).GetWidth(), 3);
    EXPECT_EQ(fast.GetLine(0).GetColor1(), Color::White());
}

TEST(NucleicAcidChain, ColourSchemes)
{
    NucleicAcidChain chain(nullptr);
    chain.SetColor(Color::Green());
    NucleicAcid* a = AddNucleotide(&chain, "A", 0);
    NucleicAcid* c = AddNucleotide(&chain, "C", 1);
    NucleicAcid* psu = AddNucleotide(&chain, "PSU", 2);

    std::vector<std::string> schemes;
    EXPECT_EQ(chain.GetColorSchemes(schemes), 2);
    EXPECT_EQ(schemes, (std::vector<std::string>{"Residue", "Base Type"}));

    chain.SetColorScheme("bASE tYPE");
    // The name is matched without regard to case but kept as it was typed.
    EXPECT_EQ(chain.GetColorScheme(), "bASE tYPE");
    EXPECT_EQ(a->GetColor(), Color::Red());
    EXPECT_EQ(c->GetColor(), Color::Blue());
    // PSU is neither purine nor pyrimidine, so it gets neither red nor blue.
    EXPECT_EQ(psu->GetColor(), Color::White());
    // A scheme recolours the nucleotides only; the chain's own green has to survive, because the
    // fallback below copies it.
    EXPECT_EQ(chain.GetColor(), Color::Green());

    chain.SetColorScheme("Residue");
    EXPECT_EQ(a->GetColor(), Color(255, 0, 0));
    EXPECT_EQ(c->GetColor(), Color(255, 0, 255));
    EXPECT_EQ(psu->GetColor(), Color(146, 0, 146));

    // Any other name colours the nucleotides like the chain.
    chain.SetColorScheme("Molecule");
    EXPECT_EQ(a->GetColor(), Color::Green());
    EXPECT_EQ(psu->GetColor(), Color::Green());
}

TEST(NucleicAcidChain, TubeRadiusTakesOnlyPositiveValues)
{
    NucleicAcidChain chain(nullptr);
    // NaN is in the list because it fails every comparison: a test for "<= 0" would let it
    // through, one for "> 0" does not.
    for (float refused : {0.0f, -1.0f, std::nanf("")}) {
        chain.SetTubeRadius(refused);
        EXPECT_EQ(chain.GetTubeRadius(), 0.7f);
    }
    chain.SetTubeRadius(1.2f);
    chain.SetColorScheme("Residue");
    auto loaded = structtest::RoundTrip(chain);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTubeRadius(), 1.2f);
    EXPECT_EQ(loaded->GetColorScheme(), "Residue");

    // A stored radius of 0 is taken as it is.
    auto bytes = structtest::StoreObject(chain, chain.GetOID());
    const float stored = 1.2f;
    const auto* pattern = reinterpret_cast<const uint8_t*>(&stored);
    // Finds the radius in the stored bytes by its bit pattern, so the test need not know the
    // offset. Zeroing these four bytes yields a file value that SetTubeRadius would refuse, which
    // shows that loading bypasses the setter's check.
    const auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 4);
    // Without a match the fill below would write past the end of the buffer.
    ASSERT_NE(at, bytes.end());
    std::fill(at, at + 4, uint8_t{0});
    std::unique_ptr<CObject> zero = structtest::LoadObject(bytes);
    ASSERT_NE(dynamic_cast<NucleicAcidChain*>(zero.get()), nullptr);
    EXPECT_EQ(static_cast<NucleicAcidChain*>(zero.get())->GetTubeRadius(), 0.0f);
}

}  // namespace
