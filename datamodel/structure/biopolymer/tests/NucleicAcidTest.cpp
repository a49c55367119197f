// NucleicAcid: named atoms, purine and pyrimidine tests, colour schemes, label position and
// stored forms.
#include <gtest/gtest.h>

#include "datamodel/object/RuntimeMap.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/tests/StructureBuild.h"
#include "datamodel/structure/tests/StructureStore.h"
#include "platform/Archive.h"
#include "platform/File.h"

using namespace Halcyne;
using structtest::AddAtom;

namespace {

// Nucleotides are built here from labelled atoms or from a type name, and the tests check what
// they derive from these. Atom lookups go by label, the base tests by residue type, the colour
// schemes by the chain of parents and the label position by the phosphate or the first atom. The
// last test stores and reloads a nucleotide, then reads two hand-written older forms, whose fields
// must be written in just the order the reader expects.
TEST(NucleicAcid, FindsSugarAtomsUnderEachNaming)
{
    NucleicAcid n(nullptr);
    Atom3d* c3star = AddAtom(&n, "C3*", "C", Point3d(0, 0, 0));
    EXPECT_EQ(n.GetC3Prime(), c3star);
    Atom3d* c3prime = AddAtom(&n, "C3'", "C", Point3d(1, 0, 0));
    // The prime spelling wins over the star even though the star atom was added first.
    EXPECT_EQ(n.GetC3Prime(), c3prime);
    Atom3d* c1p = AddAtom(&n, "C1P", "C", Point3d(2, 0, 0));
    EXPECT_EQ(n.GetC1Prime(), c1p);
    AddAtom(&n, "c4'", "C", Point3d(3, 0, 0));
    // Labels are compared with case, so "c4'" does not count as C4'.
    EXPECT_EQ(n.GetC4Prime(), nullptr);
    Atom3d* p = AddAtom(&n, "P", "P", Point3d(4, 0, 0));
    Atom3d* n9 = AddAtom(&n, "N9", "N", Point3d(5, 0, 0));
    EXPECT_EQ(n.GetP(), p);
    EXPECT_EQ(n.GetN9(), n9);
    EXPECT_EQ(n.GetN7(), nullptr);
}

TEST(NucleicAcid, PurinesAndPyrimidinesByType)
{
    struct Case { const char* name; bool purine; bool pyrimidine; };
    // Names with a 3' or 5' ending count as their plain base, while PSU, an amino acid and an
    // unknown name are neither kind; a false IsPurine therefore does not imply a pyrimidine.
    const Case cases[] = {
        {"A", true, false},  {"GUA", true, false}, {"T3'", false, true}, {"C", false, true},
        {"U5'", false, true}, {"PSU", false, false}, {"ALA", false, false}, {"XYZ", false, false},
    };
    for (const auto& c : cases) {
        NucleicAcid n(nullptr);
        n.SetType(c.name);
        EXPECT_EQ(n.IsPurine(), c.purine) << c.name;
        EXPECT_EQ(n.IsPyrimidine(), c.pyrimidine) << c.name;
    }
    // The factory sets no type, and the tests must cope with that and answer false to both.
    std::unique_ptr<CObject> blank(RuntimeMap::CreateObject("NucleicAcid"));
    const auto* untyped = dynamic_cast<NucleicAcid*>(blank.get());
    ASSERT_NE(untyped, nullptr);
    EXPECT_FALSE(untyped->IsPurine());
    EXPECT_FALSE(untyped->IsPyrimidine());
}

TEST(NucleicAcid, SchemesAreTheAncestorsClassNames)
{
    Object root(nullptr);
    auto* holder = new SubUnit(&root);
    // Takes the first child slot so that the chain becomes the second child, which decides the
    // colour checked at the end.
    new Object(holder);
    auto* chain = new NucleicAcidChain(holder);
    auto* n = new NucleicAcid(chain);
    std::vector<std::string> schemes;
    EXPECT_EQ(n->GetColorSchemes(schemes), 2);
    // Nearest ancestor first; the plain root object is not offered as a scheme.
    EXPECT_EQ(schemes, (std::vector<std::string>{"NucleicAcidChain", "SubUnit"}));

    n->SetColor(Color::Green());
    n->SetColorScheme("");
    EXPECT_EQ(n->GetStoredColorScheme(), "");
    EXPECT_EQ(n->GetColor(), Color::Green());
    // The chain is its parent's second child: cyan.
    n->SetColorScheme("NucleicAcidChain");
    EXPECT_EQ(n->GetStoredColorScheme(), "NucleicAcidChain");
    EXPECT_EQ(n->GetColor(), Color::Cyan());
}

TEST(NucleicAcid, LabelSitsBesideThePhosphate)
{
    NucleicAcid empty(nullptr);
    // Without atoms only the fixed offset (0.5, 0.3, 0) from the origin remains.
    EXPECT_EQ(empty.GetAnnotationXYZ(), Point3d(0.5, 0.3, 0));

    NucleicAcid n(nullptr);
    Atom3d* c = AddAtom(&n, "C1'", "C", Point3d(1, 1, 1));
    // With no phosphate yet, the first atom's own label position is the anchor; P takes over below
    // although it was added later.
    const Point3d byFirst = c->GetAnnotationXYZ();
    EXPECT_TRUE(n.GetAnnotationXYZ().Compare(Point3d(byFirst.GetX() + 0.5, byFirst.GetY() + 0.3, byFirst.GetZ()), 1e-6));
    Atom3d* p = AddAtom(&n, "P", "P", Point3d(5, 5, 5));
    const Point3d byP = p->GetAnnotationXYZ();
    EXPECT_TRUE(n.GetAnnotationXYZ().Compare(Point3d(byP.GetX() + 0.5, byP.GetY() + 0.3, byP.GetZ()), 1e-6));
}

TEST(NucleicAcid, SchemeNameIsStoredAndReadFromSchemaTwoOn)
{
    NucleicAcid n(nullptr);
    n.SetType("G");
    n.SetColorScheme("Molecule");
    n.SetSubUnitType("nucleotide");
    const auto loaded = structtest::RoundTrip(n);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSubUnitType(), "nucleotide");
    EXPECT_EQ(loaded->GetStoredColorScheme(), "Molecule");
    EXPECT_EQ(loaded->GetType(), ResidueStuff::Gua);


    // The older form ends after the residue in documents of object schema 0 and 1.
    for (int schema : {1, 2}) {
        // Writes the older layout by hand: the placed object, a string, the type number, which
        // must load as Gua, and the scheme name only for schema 2. A reader that expected the name
        // in schema 1 would run past the end of the data.
        const auto bytes = structtest::OldBytes(schema, [schema](CArchive& ar) {
            structtest::WriteOldPlacedObject(ar, Color::Blue());
            ar << std::string() << int32_t{22};
            if (schema > 1)
                ar << std::string("Molecule");
        });
        std::unique_ptr<CObject> blank = RuntimeMap::CreateObject("NucleicAcid");
        auto* read = static_cast<NucleicAcid*>(blank.get());
        structtest::ReadOld(*read, bytes, schema);
        EXPECT_EQ(read->GetStoredColorScheme(), schema == 1 ? "" : "Molecule");
        EXPECT_EQ(read->GetType(), ResidueStuff::Gua);
        EXPECT_TRUE(read->GetXYZ().Compare(Point3d(1.5, 1.5, 1.5), 1e-6));
    }
}

}  // namespace
