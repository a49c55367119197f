// The faults mended in the Pharlane reader and writer, one case each: what goes wrong without
// the mend is what each case's check looks at.
#include "datamodel/measure/DirectionalFeatures.h"
#include "datamodel/measure/LocationFeature.h"
#include "datamodel/measure/PointFeature.h"
#include "datamodel/measure/QueryOp.h"
#include "datamodel/measure/RangeFeatures.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/structure/dynamics/Conformation.h"
#include "formats/ImportPharlaneChm.h"
#include "formats/tests/MolTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace pharlane_mend_tests {

using namespace Halcyne;
using namespace moltest;

// PostProcess is emptied so that the cases see the tree as the parser leaves it.
class QuietChm : public ImportPharlaneChm {
public:
    void PostProcess(Object*) override {}
};

// A new reader for each call keeps tables and messages of one case out of the next. The root keeps
// whatever was built even when the result is false, and several cases look at just that.
bool Read(const std::string& text, Object& root, std::string* message = nullptr)
{
    formats_test::TextArchive archive(text);
    QuietChm reader;
    const bool ok = reader.Import(archive.ar, &root);
    if (message != nullptr)
        *message = reader.GetErrorMessage();
    return ok;
}

std::string QueryText(const std::string& body)
{
    return "!Fenwyk CHM format,\n!VERSION 1.1\nQUERY q\n{\n" + body + "}\n";
}

// Opens operator t and leaves its brace open, so the text added after it has to close it. Later
// statements reach the atoms as t/C.1 or, within t, as C.1. Lengths in the file are hundredths of
// those in the tree: 100 reads as 1.0.
const char* const kTopology = "  AND t ( ) {\n    TOPOLOGY :\n"
                              "      ATOM C.1 ELEMENTS ( C ) ;\n      ATOM C.2 ELEMENTS ( C ) ;\n"
                              "      ATOM N.3 ELEMENTS ( N ) COORD3D ( 100 0 0 ) ;\n";

// One row of the table. The name labels failures, and the check builds its own root, so no row
// depends on another.
struct Mend {
    const char* name;
    std::function<void()> check;
};

TEST(PharlaneMends, EachMendedFault)
{
    const Mend mends[] = {
        {"an added hydrogen's name reads back as a word",
         [] {
             Object root(nullptr);
             auto* molecule = new Molecule(&root);
             auto* c = new Atom3d(molecule, "C");
             c->SetLabel("C");
             auto* h = new Atom3d(molecule, "H"); // unlabelled, as added hydrogens are
             c->MakeBond(h, Bond::Single);
             ImportPharlane writer;
             const std::string text = WrittenText(writer, root);
             EXPECT_NE(text.find("ATOM H.2\n"), std::string::npos) << text;
             Object back(nullptr);
             std::string message;
             EXPECT_TRUE(Read(text, back, &message)) << message;
             // A bond refers to its atoms by name, so finding it again shows that the made name
             // H.2 was written and read alike at both places.
             EXPECT_EQ(MolBondsBelow(back).size(), 1u);
         }},
        {"exporting a query relabels nothing",
         [] {
             Object root(nullptr);
             auto* query = new Halcyne::Query(&root);
             auto* molecule = new Molecule(query);
             molecule->SetLabel("mine");
             Atom3d* a = new Atom3d(molecule, "C");
             Atom3d* b = new Atom3d(molecule, "C");
             b->SetXYZ(Point3d(1.5f, 0, 0));
             Atom3d* c = new Atom3d(molecule, "C");
             c->SetXYZ(Point3d(1.5f, 1.5f, 0));
             OrdCollection three;
             three.Add(a);
             three.Add(b);
             three.Add(c);
             auto* centroid = new CentroidFeature(molecule, three);
             centroid->SetLabel("ring centre");
             ImportPharlaneChm writer;
             bool ok = false;
             const std::string text = WrittenText(writer, root, &ok);
             EXPECT_TRUE(ok) << writer.GetErrorMessage();
             // The text uses names made by the writer, topology.root1 and point.0, in place of the
             // labels mine and ring centre. The document must still have its own labels
             // afterwards.
             EXPECT_NE(text.find("  AND topology.root1 ( ) \n"), std::string::npos) << text;
             EXPECT_NE(text.find("         POINT point.0\n"), std::string::npos) << text;
             EXPECT_EQ(molecule->GetLabel(), "mine");
             EXPECT_EQ(centroid->GetLabel(), "ring centre");
         }},
        {"a centroid point is a comment line",
         [] {
             Object root(nullptr);
             auto* query = new Halcyne::Query(&root);
             auto* point = new PointFeature(query);
             point->SetType("Centroid");
             auto* other = new PointFeature(query);
             other->SetType("Hydrophobe");
             other->SetXYZ(Point3d(1, 2, 3));
             ImportPharlaneChm writer;
             const std::string text = WrittenText(writer, root);
             // The line starts with an exclamation mark, so the reader skips it as a comment and
             // one point, the hydrophobe, comes back.
             EXPECT_NE(text.find("\n  !Centroid not Implemented Yet\n  INCLUDE HYDROPHOBIC"), std::string::npos) << text;
             Object back(nullptr);
             std::string message;
             EXPECT_TRUE(Read(text, back, &message)) << message << "\n" << text;
             EXPECT_EQ(ObjectsBelow<PointFeature>(back).size(), 1u);
         }},
        {"an atom replaced by VECTOR is gone from the atom table",
         [] {
             Object root(nullptr);
             // VECTOR turns N.3 from an atom into the tail point of the acceptor. The statements
             // after it still name N.3, and a table entry left behind would lead them to a deleted
             // atom. Here they find nothing: two of the three atoms remain and the centroid is not
             // made.
             Read(QueryText(std::string(kTopology) +
                            "    OBJECTS : POINT h VECTOR acceptor1 HEAD ( h ) TAIL ( N.3 ) ;\n"
                            "      CENTROID ( N.3 C.1 ) ; LEAST_SQ_PLANE ( N.3 ) ;\n"
                            "    CONSTRAINTS : DISTANCE d ( t/N.3 t/C.1 ) BETWEEN ( 1 2 ) ;\n  }\n"),
                  root);
             EXPECT_EQ(MolAtomsBelow(root).size(), 2u);
             EXPECT_TRUE(ObjectsBelow<CentroidFeature>(root).empty());
             AcceptorFeature* acceptor = ObjectsBelow<AcceptorFeature>(root).front();
             EXPECT_EQ(acceptor->GetTailPoint()->GetLabel(), "N.3");
         }},
        {"an atom replaced by BLOB is gone, and a blob deleted with its operator",
         [] {
             Object root(nullptr);
             std::string message;
             // The COORD3D and TOLERANCE that open the constraints of u come before its own blob,
             // at a time when blob b is already deleted. They must find no blob to change.
             EXPECT_TRUE(Read(QueryText(std::string(kTopology) +
                                        "  }\n  ATTRIBUTES : BLOB b ( t/N.3 ) COORD2D ( 0 0 ) COORD3D ( 0 0 0 ) ;\n"
                                        "  AND u ( ) { CONSTRAINTS : COORD3D ( 1 2 3 ) TOLERANCE ( 50 ) "
                                        "BLOB c ( t/N.3 ) COORD2D ( 0 0 ) COORD3D ( 0 0 0 ) }\n"),
                              root, &message))
                 << message;
             EXPECT_EQ(MolAtomsBelow(root).size(), 2u);
             // The first blob went with its operator; the second finds the point made for N.3.
             const auto blobs = ObjectsBelow<LocationFeature>(root);
             ASSERT_EQ(blobs.size(), 1u);
             EXPECT_EQ(blobs[0]->GetLabel(), "c");
             EXPECT_TRUE(blobs[0]->GetObject()->IsA(PointFeature::classType));
         }},
        {"a ring-aromatic VECTOR replaces its tail atom by a point",
         [] {
             Object root(nullptr);
             // For a ring the tail becomes the centroid point. It keeps the label N.3, and the
             // atom is gone from the molecule.
             Read(QueryText(std::string(kTopology) +
                            "    OBJECTS : POINT h COORD3D ( 0 0 100 ) VECTOR ring1 HEAD ( h ) TAIL ( N.3 ) ;\n  }\n"),
                  root);
             RingAromaticFeature* ring = ObjectsBelow<RingAromaticFeature>(root).front();
             ASSERT_NE(ring->GetCentroidPoint(), nullptr);
             EXPECT_EQ(ring->GetCentroidPoint()->GetLabel(), "N.3");
             EXPECT_EQ(MolAtomsBelow(root).size(), 2u);
         }},
        {"an operator naming itself is passed over",
         [] {
             Object root(nullptr);
             std::string message;
             // A lists itself and gains no child. B lists A and itself, so A moves below B and the
             // second name is ignored. The parent comes first in the list, hence B before A.
             EXPECT_TRUE(Read(QueryText("  AND A ( A ) { }\n  AND B ( A B ) { }\n"), root, &message)) << message;
             const auto ops = ObjectsBelow<QueryOp>(root);
             ASSERT_EQ(ops.size(), 2u);
             EXPECT_EQ(ops[0]->GetLabel(), "B");
             EXPECT_EQ(ops[1]->GetParent(), ops[0]);
         }},
        {"a CONF of no fragment fails with no conformation",
         [] {
             Object root(nullptr);
             // The compound defines no fragment f for the conformation to belong to. The read
             // fails, and no half-built conformation may stay in the tree.
             EXPECT_FALSE(Read("COMPOUND c\n{\n CONF a ( f )\n {\n COORDS :\n 1 , 2 , 3 ;\n }\n}\n", root));
             EXPECT_TRUE(ObjectsBelow<Conformation>(root).empty());
         }},
        {"a short or unopened COORD3D group leaves no stale coordinate",
         [] {
             Object root(nullptr);
             // Volume a leaves 500 600 700 behind in the reader. Volume b gives one number, so its
             // y must be 0 and not 6.0, and volume c opens no group, so its z must be 0 and not
             // 7.0.
             Read(QueryText("  AND c ( ) { CONSTRAINTS :\n"
                            "    EXCLUDED_VOLUME a COORD2D ( 0 0 ) COORD3D ( 500 600 700 ) TOLERANCE ( 100 ) ;\n"
                            "    EXCLUDED_VOLUME b COORD2D ( 0 0 ) COORD3D ( 100 ) ) ;\n"
                            "    EXCLUDED_VOLUME c COORD2D ( 0 0 ) COORD3D x y ;\n  }\n"),
                  root);
             const auto volumes = ObjectsBelow<ExclusionFeature>(root);
             ASSERT_EQ(volumes.size(), 3u);
             EXPECT_NEAR(volumes[1]->GetXYZ().GetX(), 1.0, 1e-6);
             EXPECT_NEAR(volumes[1]->GetXYZ().GetY(), 0.0, 1e-6);
             EXPECT_NEAR(volumes[2]->GetXYZ().GetZ(), 0.0, 1e-6);
         }},
        {"no non-finite number reaches a position or bound",
         [] {
             Object root(nullptr);
             // 1e300 is a finite double but lies beyond the range of a float, so narrowing it
             // would give infinity. The loops accept a feature that was left out as well as one
             // with finite numbers.
             Read(QueryText(std::string(kTopology) +
                            "    CONSTRAINTS : DISTANCE d ( t/C.1 t/C.2 ) BETWEEN ( 1e300 inf ) ;\n"
                            "      EXCLUDED_VOLUME v COORD2D ( 0 0 ) COORD3D ( 1e300 nan 0x10 ) ;\n  }\n"),
                  root);
             for (ExclusionFeature* v : ObjectsBelow<ExclusionFeature>(root)) {
                 EXPECT_TRUE(std::isfinite(v->GetXYZ().GetX()));
                 EXPECT_TRUE(std::isfinite(v->GetXYZ().GetY()));
             }
             for (DistanceFeature* d : ObjectsBelow<DistanceFeature>(root)) {
                 EXPECT_TRUE(std::isfinite(d->GetLower()));
                 EXPECT_TRUE(std::isfinite(d->GetUpper()));
             }
         }},
        {"a charge beyond what an atom holds fails its item",
         [] {
             Object root(nullptr);
             // 32768 is one more than a signed 16-bit number can hold. The atom has to disappear
             // with its failed item.
             EXPECT_FALSE(
                 Read("COMPOUND c\n{\n FRAG f\n {\n TOPOLOGY :\n ATOM A CHARGE ( 32768 ) ;\n }\n}\n", root));
             EXPECT_TRUE(MolAtomsBelow(root).empty());
         }},
        {"a bond from an atom to itself fails its record",
         [] {
             Object root(nullptr);
             EXPECT_FALSE(Read("COMPOUND c\n{\n FRAG f\n {\n TOPOLOGY :\n ATOM A ;\n BOND b ( A , A ) ;\n }\n}\n", root));
             EXPECT_TRUE(MolBondsBelow(root).empty());
         }},
        {"a query file leaves the document's other objects alone",
         [] {
             // This protein was in the document before the read, and its atom has the same name as
             // the VECTOR's tail. The name must not reach outside the query, and the clean-up that
             // ends a FIT query must not take the protein's molecule.
             Object root(nullptr);
             auto* protein = new Molecule(&root);
             auto* n = new Atom3d(protein, "N");
             n->SetLabel("N.3");
             std::string message;
             EXPECT_TRUE(Read(QueryText("  AND x ( ) { OBJECTS : POINT h VECTOR donor1 HEAD ( h ) TAIL ( N.3 ) ; }\n"
                                        "  FIT f ( ) { ATTRIBUTES : ROOT ; }\n"),
                              root, &message))
                 << message;
             EXPECT_EQ(MolAtomsBelow(root).size(), 1u);
             EXPECT_EQ(MolMoleculesBelow(root).size(), 1u);
         }},
    };
    // The checks run in order. An ASSERT inside one returns from that lambda alone, so the rows
    // after it still run, and SCOPED_TRACE adds the row's name to each failure.
    for (const Mend& mend : mends) {
        SCOPED_TRACE(mend.name);
        mend.check();
    }
}

} // namespace pharlane_mend_tests
