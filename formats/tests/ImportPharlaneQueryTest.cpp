// The Pharlane query reader and writer and the query files: statements and their edge cases,
// exact written statements, refused queries, the mended faults (deleted objects, cycles, names)
// and the round trip of a query with every feature kind.
#include "datamodel/measure/DirectionalFeatures.h"
#include "datamodel/measure/FittedFeatures.h"
#include "datamodel/measure/LocationFeature.h"
#include "datamodel/measure/PointFeature.h"
#include "datamodel/measure/QueryOp.h"
#include "datamodel/measure/RangeFeatures.h"
#include "datamodel/measure/ShapeFeature.h"
#include "datamodel/object/OrdCollection.h"
#include "formats/ImportPharlaneChm.h"
#include "formats/tests/MolTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pharlane_query_tests {

using namespace Halcyne;
using namespace moltest;

// Counts the calls of PostProcess in place of doing its work, so a test can check how often the
// reader asks for it and still see the tree as parsed.
class PlainChm : public ImportPharlaneChm {
public:
    void PostProcess(Object*) override { ++postProcessed; }
    int postProcessed = 0;
};

// The caller passes the reader in, since its error message and call count are looked at after the
// import.
bool ReadQuery(ImportPharlane& format, const std::string& text, Object& root)
{
    formats_test::TextArchive archive(text);
    return format.Import(archive.ar, &root);
}

std::string Query(const std::string& body)
{
    return "!Fenwyk CHM format,\n!VERSION 1.1\nQUERY q\n{\n" + body + "}\n";
}

// Returns the object when there is exactly one of type T below root. None and several both give
// null, so a null check in a test also catches duplicates.
template <class T>
T* OnlyBelow(const Object& root)
{
    const auto found = ObjectsBelow<T>(root);
    return found.size() == 1 ? found.front() : nullptr;
}

// The statements stand directly in the query, outside any operator. They must set properties of
// the query itself and leave no empty operator in the tree.
TEST(PharlaneQueryReader, AttributesStatementLeavesNoOperator)
{
    Object root(nullptr);
    PlainChm reader;
    ASSERT_TRUE(ReadQuery(reader, Query("  ATTRIBUTES : ROOT ; MINIMUM_FIT ( 0.5 ) ;\n"), root))
        << reader.GetErrorMessage();
    // This one short query leads to two PostProcess calls, and the exact count is part of the
    // expected behaviour.
    EXPECT_EQ(reader.postProcessed, 2);
    EXPECT_TRUE(ObjectsBelow<QueryOp>(root).empty());
    Halcyne::Query* query = OnlyBelow<Halcyne::Query>(root);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->GetLabel(), "q");
    // The value is kept as the text of the file, so it is fetched as a string and compared without
    // rounding.
    const char* fit = nullptr;
    ASSERT_TRUE(query->GetProperty("Minimum Fit", fit));
    EXPECT_STREQ(fit, "0.5");
}

// A name in a child list is looked up among the operators read so far. topology.root1 is found and
// moves below Parent-1, while Donor0 is unknown and is skipped without an error.
TEST(PharlaneQueryReader, ChildListsNameEarlierOperatorsOnly)
{
    Object root(nullptr);
    PlainChm reader;
    const std::string body = "  AND topology.root1 ( ) { ATTRIBUTES : }\n"
                             "  AND Parent-1 ( topology.root1 Donor0 ) { }\n"
                             "  AND A ( A ) { }\n";
    ASSERT_TRUE(ReadQuery(reader, Query(body), root)) << reader.GetErrorMessage();
    const auto ops = ObjectsBelow<QueryOp>(root);
    ASSERT_EQ(ops.size(), 3u);
    // The list follows the tree and not the file: Parent-1 was read second but comes first,
    // because topology.root1 now lies beneath it.
    EXPECT_EQ(ops[0]->GetLabel(), "Parent-1");
    EXPECT_EQ(ops[1]->GetLabel(), "topology.root1");
    EXPECT_EQ(ops[1]->GetParent(), ops[0]);
    // Naming itself makes no cycle.
    EXPECT_EQ(ops[2]->GetLabel(), "A");
    EXPECT_TRUE(ops[2]->GetParent()->IsA(Halcyne::Query::classType));
}

// Distances, positions and tolerances in the file are in hundredths, so 250 reads as 2.5. Angles
// are in radians and are stored in degrees: 1.9 gives 108.86 and 2.1 gives 120.32.
TEST(PharlaneQueryReader, ConstraintsBoundsAndTolerances)
{
    Object root(nullptr);
    PlainChm reader;
    const std::string body = "  AND t ( ) {\n    TOPOLOGY :\n"
                             "      ATOM C.1 ELEMENTS ( C ) COORD3D ( 0 0 0 ) ;\n"
                             "      ATOM C.2 ELEMENTS ( C ) COORD3D ( 100 0 0 ) ;\n"
                             "      ATOM C.3 ELEMENTS ( C ) COORD3D ( 100 100 0 ) ;\n"
                             "      ATOM C.4 ELEMENTS ( C ) ;\n"
                             "    CONSTRAINTS :\n"
                             "      DISTANCE d ( t/C.1 t/C.2 ) BETWEEN ( 250 350 ) ;\n"
                             "      ANGLE a ( t/C.1 t/C.2 t/C.3 ) BETWEEN ( 1.9 2.1 ) ;\n"
                             "      BLOB b1 ( t/C.4 ) COORD2D ( 0 0 ) COORD3D ( 200 0 0 ) TOLERANCE ( 160 ) ;\n"
                             "      EXCLUDED_VOLUME ex COORD2D ( 0 0 ) COORD3D ( 0 300 0 ) TOLERANCE ( 160 ) ;\n"
                             "      TOLERANCE ( 999 ) ;\n"
                             "  }\n";
    ASSERT_TRUE(ReadQuery(reader, Query(body), root)) << reader.GetErrorMessage();
    DistanceFeature* d = OnlyBelow<DistanceFeature>(root);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->GetLower(), 2.5f);
    EXPECT_FLOAT_EQ(d->GetUpper(), 3.5f);
    AngleFeature* a = OnlyBelow<AngleFeature>(root);
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->GetLower(), 108.86, 0.01);
    EXPECT_NEAR(a->GetUpper(), 120.32, 0.01);
    // The blob's atom became a point at the blob's place.
    LocationFeature* blob = OnlyBelow<LocationFeature>(root);
    ASSERT_NE(blob, nullptr);
    EXPECT_FLOAT_EQ(blob->GetRadius(), 1.6f);
    ASSERT_NE(blob->GetObject(), nullptr);
    EXPECT_TRUE(blob->GetObject()->IsA(PointFeature::classType));
    EXPECT_EQ(blob->GetObject()->GetLabel(), "C.4");
    // C.4 has no position in the file, so an x of 2.0 can have come from the blob's 200 alone.
    EXPECT_NEAR(static_cast<Geometric*>(blob->GetObject())->GetXYZ().GetX(), 2.0, 1e-6);
    // Four atoms were read, and the blob took one of them away.
    EXPECT_EQ(MolAtomsBelow(root).size(), 3u);
    ExclusionFeature* volume = OnlyBelow<ExclusionFeature>(root);
    ASSERT_NE(volume, nullptr);
    // The volume has a tolerance of 160 at first. The separate TOLERANCE ( 999 ) that follows
    // applies to the object read last, so the radius ends as 9.99 and the blob keeps its 1.6.
    EXPECT_FLOAT_EQ(volume->GetRadius(), 9.99f);
    EXPECT_NEAR(volume->GetXYZ().GetY(), 3.0, 1e-6);
}

// The name of a blob can change the type of the point it surrounds. neg1 turns the hydrophobe into
// Charged_Negative, but negion1, which merely begins with the same letters, leaves it alone.
TEST(PharlaneQueryReader, BlobsColourTheirTargets)
{
    struct Case {
        const char* blob;
        bool negative;
    } cases[] = {{"neg1", true}, {"negion1", false}};
    for (const Case& c : cases) {
        Object root(nullptr);
        PlainChm reader;
        const std::string body = "  INCLUDE HYDROPHOBIC Hydrophobe1 { OBJECTS : FEATUREPOINT x ; COORD2D ( 0 0 ) "
                                 "COORD3D ( 100 0 0 ) ; }\n"
                                 "  AND c ( ) { CONSTRAINTS : BLOB " +
                                 std::string(c.blob) +
                                 " ( Hydrophobe1/Hydrophobe1_point ) COORD2D ( 0 0 ) COORD3D ( 0 0 500 ) }\n";
        ASSERT_TRUE(ReadQuery(reader, Query(body), root)) << reader.GetErrorMessage();
        PointFeature* point = OnlyBelow<PointFeature>(root);
        ASSERT_NE(point, nullptr);
        // The point takes its label from the INCLUDE and not from FEATUREPOINT x. Constraints
        // reach it by the longer path Hydrophobe1/Hydrophobe1_point.
        EXPECT_EQ(point->GetLabel(), "Hydrophobe1");
        EXPECT_EQ(point->GetType(), c.negative ? "Charged_Negative" : "Hydrophobe") << c.blob;
        // Both blobs move the point from its own place to theirs, 500 in the file and 5.0 here,
        // whether or not the type changes.
        EXPECT_NEAR(point->GetXYZ().GetZ(), 5.0, 1e-6) << c.blob;
        ASSERT_NE(OnlyBelow<LocationFeature>(root), nullptr) << c.blob;
    }
}

// Each group of four numbers is a sphere: x, y, z and radius, in hundredths like other lengths.
// The similarity tolerance is not scaled, so 0.7 stays 0.7.
TEST(PharlaneQueryReader, ShapeObjectSpheresAndTheQueryName)
{
    Object root(nullptr);
    PlainChm reader;
    const std::string body = "  SHAPE shape1.root ( ) { ATTRIBUTES : ROOT ; OBJECTS : SHAPEOBJ s ( 100 , 0 , 0 , 150 ) "
                             "( 0 , 100 , 0 , 150 ) SIMILARITYTOL ( 0.7 , 1 ) MINEXTENT ( 1 , 2 ) ; }\n";
    ASSERT_TRUE(ReadQuery(reader, Query(body), root)) << reader.GetErrorMessage();
    ShapeFeature* shape = OnlyBelow<ShapeFeature>(root);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetPositions().size(), 2u);
    EXPECT_NEAR(shape->GetPositions()[0].GetX(), 1.0, 1e-6);
    EXPECT_NEAR(shape->GetPositions()[1].GetY(), 1.0, 1e-6);
    EXPECT_FLOAT_EQ(shape->GetRadii()[1], 1.5f);
    EXPECT_DOUBLE_EQ(shape->GetSimilarityTolerance(), 0.7);
    // The operator marked ROOT gives its name to the query, replacing the q of the QUERY line.
    EXPECT_EQ(OnlyBelow<Halcyne::Query>(root)->GetLabel(), "shape1.root");
}

// An atom replaced by a point leaves every table: naming it again finds nothing.
TEST(PharlaneQueryReader, ReplacedAtomsAreGoneFromTheReadingState)
{
    // One row holds the OBJECTS statements to put into the common body, with the numbers of atoms
    // and centroids expected after the read.
    struct Case {
        const char* name;
        const char* objects;
        int atoms;
        int centroids;
    } cases[] = {
        {"donor vector", "POINT h COORD3D ( 0 0 100 ) VECTOR donor7 HEAD ( h ) TAIL ( N.3 ) ;\n"
                         "CENTROID ( N.3 C.1 C.2 ) ; PROP ( INDEX_CODE \"13\" ) ; MAP ( m ) ; COORD3D ( 1 2 3 ) )\n",
         2, 1},
        {"ring vector", "POINT h COORD3D ( 0 0 100 ) VECTOR ring HEAD ( h ) TAIL ( N.3 ) ;\n"
                        "LEAST_SQ_PLANE ( N.3 C.1 ) ;\n",
         2, 0},
        {"same end twice", "POINT h VECTOR donor1 HEAD ( h ) TAIL ( h ) ;\n", 2, 0},
    };
    // The body starts with three atoms, and each row ends with two. In the first two rows the
    // VECTOR replaces N.3. In the third the vector names h twice and takes no atom, so N.3 stays
    // until the BLOB replaces it. In the first row the centroid is still made from C.1 and C.2
    // once N.3 is gone.
    for (const Case& c : cases) {
        Object root(nullptr);
        PlainChm reader;
        const std::string body = std::string("  AND t ( ) {\n    TOPOLOGY :\n"
                                             "      ATOM C.1 ELEMENTS ( C ) ;\n      ATOM C.2 ELEMENTS ( C ) ;\n"
                                             "      ATOM N.3 ELEMENTS ( N ) COORD3D ( 100 0 0 ) ;\n"
                                             "    OBJECTS :\n") +
                                 c.objects +
                                 "    CONSTRAINTS : BLOB b ( t/N.3 ) COORD2D ( 0 0 ) COORD3D ( 0 0 0 )\n"
                                 "      COORD3D ( 5 5 5 ) DISTANCE d ( t/N.3 t/C.1 ) BETWEEN ( 1 2 ) ;\n"
                                 "  }\n";
        // The result is not checked, since some rows contain stray text. What counts is which
        // objects are left.
        ReadQuery(reader, Query(body), root);
        EXPECT_EQ(static_cast<int>(MolAtomsBelow(root).size()), c.atoms) << c.name;
        EXPECT_EQ(static_cast<int>(ObjectsBelow<CentroidFeature>(root).size()), c.centroids) << c.name;
    }
    // A second read of the first row's objects, now with N.3 as the one atom and without
    // constraints, looks at the donor itself.
    Object root(nullptr);
    PlainChm reader;
    ReadQuery(reader, Query(std::string("  AND t ( ) {\n    TOPOLOGY :\n      ATOM N.3 ELEMENTS ( N ) COORD3D ( 100 0 0 ) "
                                        ";\n    OBJECTS :\n") +
                            cases[0].objects + "  }\n"),
              root);
    DonorFeature* donor = OnlyBelow<DonorFeature>(root);
    ASSERT_NE(donor, nullptr);
    EXPECT_EQ(donor->GetLabel(), "donor7");
    ASSERT_NE(donor->GetTailPoint(), nullptr);
    EXPECT_EQ(donor->GetTailPoint()->GetLabel(), "N.3");
    // The tail point takes over the place of the atom it replaced: 100 in the file, 1.0 here.
    EXPECT_NEAR(donor->GetTail().GetX(), 1.0, 1e-6);
}

// A query with a FIT root ends as a flat list of features. The operators go, and the molecule
// holding C.1 goes too. The points of H1 and of p outlive the operators that held them, and so
// does the volume of the FIT itself.
TEST(PharlaneQueryReader, FitQueriesEndWithTheirFeaturesOnly)
{
    Object root(nullptr);
    PlainChm reader;
    const std::string body = "  INCLUDE HYDROPHOBIC H1 { OBJECTS : FEATUREPOINT x ; COORD3D ( 100 0 0 ) ; }\n"
                             "  OR alt ( ) { TOPOLOGY : ATOM C.1 ELEMENTS ( C ) ; OBJECTS : POINT p ; }\n"
                             "  FIT Fit.1 ( alt ) { ATTRIBUTES : ROOT ; CONSTRAINTS : EXCLUDED_VOLUME v COORD2D ( 0 0 ) "
                             "COORD3D ( 0 0 0 ) TOLERANCE ( 100 ) ; }\n";
    ASSERT_TRUE(ReadQuery(reader, Query(body), root)) << reader.GetErrorMessage();
    EXPECT_TRUE(ObjectsBelow<QueryOp>(root).empty());
    EXPECT_TRUE(MolMoleculesBelow(root).empty());
    EXPECT_EQ(ObjectsBelow<PointFeature>(root).size(), 2u);
    EXPECT_EQ(ObjectsBelow<ExclusionFeature>(root).size(), 1u);
}

TEST(PharlaneQueryReader, FailuresReportTheLine)
{
    Object root(nullptr);
    PlainChm reader;
    EXPECT_FALSE(ReadQuery(reader, Query("  AND x ( ) {\n  ;\n"), root));
    EXPECT_EQ(reader.GetErrorMessage(), "Could not get Query record in line #6");
    // A QUERY without a name fails as well, but with an empty message. The separate reader makes
    // sure that the text of the first failure cannot show up here.
    Object other(nullptr);
    PlainChm second;
    EXPECT_FALSE(ReadQuery(second, "QUERY {\n", other));
    EXPECT_EQ(second.GetErrorMessage(), "");
}

// The first line decides whether either format accepts the file. The query format also looks at
// the third line: COMPOUND there makes it refuse, while a file that ends before a third line is
// still accepted. The plain format takes all three files that have the format line.
TEST(PharlaneQueryFile, TestLooksAtLinesOneAndThree)
{
    struct Case {
        const char* text;
        bool chm;
        bool cpd;
    } cases[] = {
        {"!Fenwyk CHM format,\n!VERSION 1.1\nQUERY q\n", true, true},
        {"!Fenwyk CHM format,\n!VERSION 1.1\nCOMPOUND c\n", false, true},
        {"!Fenwyk CHM format,\nQUERY q\n", true, true},
        {"QUERY q\n", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        ImportPharlaneChm chm;
        ImportPharlane cpd;
        // Each format gets its own archive, so the second call does not depend on where the first
        // stopped reading.
        formats_test::TextArchive a(c.text);
        EXPECT_EQ(chm.Test(a.ar), c.chm) << c.text;
        formats_test::TextArchive b(c.text);
        EXPECT_EQ(cpd.Test(b.ar), c.cpd) << c.text;
    }
}

// A null type leaves the point with the type its constructor gave it. The ends of donors,
// acceptors and rings are made that way.
PointFeature* AddPoint(Object* parent, const char* label, const char* type, const Point3d& p)
{
    auto* point = new PointFeature(parent);
    point->SetLabel(label);
    if (type != nullptr)
        point->SetType(type);
    point->SetXYZ(p);
    return point;
}

// A written name joins the label and a running number, so D becomes D0. The second donor has no
// label and is called Donor1, with the number continuing across both.
TEST(PharlaneQueryWriter, DonorsNamesAndRoots)
{
    Object root(nullptr);
    auto* query = new Halcyne::Query(&root);
    query->SetLabel("q1");
    auto* d = new DonorFeature(query, AddPoint(query, "t", nullptr, Point3d(0, 0, 0)),
                               AddPoint(query, "h", nullptr, Point3d(0, 0, 1.5f)));
    d->SetLabel("D");
    new DonorFeature(query, AddPoint(query, "t", nullptr, Point3d(1, 0, 0)), AddPoint(query, "h", nullptr, Point3d(1, 0, 1)));
    ImportPharlaneChm writer;
    bool ok = false;
    const std::string text = WrittenText(writer, root, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(text.find("  INCLUDE HB_DONOR D0\n  {\n    ATTRIBUTES : \n    OBJECTS : \n"), std::string::npos) << text;
    EXPECT_NE(text.find("  INCLUDE HB_DONOR Donor1\n  {\n    ATTRIBUTES : \n        ROOT ;\n    OBJECTS : \n"),
              std::string::npos)
        << text;
    // The first and the last occurrence are the same, so ROOT stands in the text once, under the
    // final INCLUDE.
    EXPECT_EQ(text.rfind("ROOT"), text.find("ROOT"));
    // Writing names nothing in the document.
    EXPECT_EQ(d->GetLabel(), "D");
}

TEST(PharlaneQueryWriter, RefusedAndEmptyQueries)
{
    {
        Object root(nullptr);
        auto* query = new Halcyne::Query(&root);
        auto* op = new QueryOp(query, QueryOp::Or);
        AddPoint(op, "p", "Hydrophobe", Point3d(1, 1, 1));
        ImportPharlaneChm writer;
        // Starts as true so that the false expected below must come from the writer.
        bool ok = true;
        WrittenText(writer, root, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(writer.GetErrorMessage(), "Cannot export this type of file.");
    }
    {
        Object root(nullptr);
        ImportPharlaneChm writer;
        bool ok = true;
        // With no query in the tree the two header lines are still written, but the export reports
        // failure.
        EXPECT_EQ(WrittenText(writer, root, &ok), "!Fenwyk CHM format,\n!VERSION 1.1\n");
        EXPECT_FALSE(ok);
    }
}

// Pins the exact text of constraints. Distances are multiplied by 100 and printed with four
// decimals, angles are turned into radians with one decimal: 90 degrees is 1.571 and prints as
// 1.6, 120 degrees is 2.094 and prints as 2.1.
TEST(PharlaneQueryWriter, ConstraintBytesCentroidsAndVolumes)
{
    Object root(nullptr);
    auto* query = new Halcyne::Query(&root);
    PointFeature* a = AddPoint(query, "A", "Hydrophobe", Point3d(1, 0, 0));
    PointFeature* b = AddPoint(query, "B", "Hydrophobe", Point3d(0, 1, 0));
    PointFeature* c = AddPoint(query, "C", "Centroid", Point3d(0, 0, 1));
    new DistanceFeature(query, a, b, 2.5f, 3.5f);
    new AngleFeature(query, a, b, c, 90, 120);
    // No radius is set, so the 300.0000 in the text is the 3.0 that the constructor gives.
    auto* volume = new ExclusionFeature(query);
    volume->SetLabel("X");
    ImportPharlaneChm writer;
    bool ok = false;
    const std::string text = WrittenText(writer, root, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(text.find("  !Centroid not Implemented Yet\n"), std::string::npos);
    // A point is named by its INCLUDE and then by the point within it. A and B carry the running
    // numbers 0 and 1.
    EXPECT_NE(text.find("      DISTANCE Distance-1 ( A0/A0_point B1/B1_point )\n"
                        "         BETWEEN ( 250.0000 350.0000 ) ;\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("         BETWEEN ( 1.6 2.1 ) ;\n"), std::string::npos);
    EXPECT_NE(text.find("        EXCLUDED_VOLUME X_0\n      COORD2D ( 0 0 ) \n      COORD3D ( 0 0 0 ) \n"
                        "      TOLERANCE ( 300.0000 ) ;\n  }\n}\n"),
              std::string::npos)
        << text;
    // The whole file reads back.
    Object back(nullptr);
    PlainChm reader;
    // The third point of the angle was written as a comment line and does not exist for the
    // reader. The file must still be accepted.
    EXPECT_TRUE(ReadQuery(reader, text, back)) << reader.GetErrorMessage() << "\n" << text;
}

// A query of every feature kind, its constraints, weights and a shape.
Halcyne::Query* BuildFullQuery(Object& root)
{
    auto* query = new Halcyne::Query(&root);
    query->SetLabel("full");
    auto* donor = new DonorFeature(query, AddPoint(query, "dt", nullptr, Point3d(0, 0, 0)),
                                   AddPoint(query, "dh", nullptr, Point3d(0, 0, 1)));
    donor->SetLabel("D");
    new AcceptorFeature(query, AddPoint(query, "at", nullptr, Point3d(2, 0, 0)),
                        AddPoint(query, "ah", nullptr, Point3d(2, 0, 1.5f)));
    auto* lipid = new AcceptorFeature(query, AddPoint(query, "lt", nullptr, Point3d(4, 0, 0)),
                                      AddPoint(query, "lh", nullptr, Point3d(4, 0, 1)));
    // The lipid kind is held by the two end points and not by the feature, so both ends are given
    // the type.
    lipid->GetHeadPoint()->SetType("HBAcceptor_Lipid");
    lipid->GetTailPoint()->SetType("HBAcceptor_Lipid");
    new RingAromaticFeature(query, AddPoint(query, "rc", nullptr, Point3d(0, 3, 0)),
                            AddPoint(query, "rn", nullptr, Point3d(0, 3, 3)));
    PointFeature* h1 = AddPoint(query, "Hyd", "Hydrophobe", Point3d(5, 5, 0));
    PointFeature* h2 = AddPoint(query, "Aro", "Hydrophobe_Aromatic", Point3d(-5, 5, 0));
    PointFeature* neg = AddPoint(query, "Neg", "Ionizable_Negative", Point3d(0, -5, 1));
    PointFeature* pos = AddPoint(query, "Pos", "Charged_Positive", Point3d(1, -5, 2));
    h1->SetProperty("Weight", "2.5", 6);
    new DistanceFeature(query, h1, h2, 2.5f, 3.5f);
    new AngleFeature(query, h1, h2, neg, 60, 90);
    // The order of the four points defines the torsion, so they are added in the order first end,
    // axis, axis, second end.
    OrdCollection four;
    four.Add(h1);
    four.Add(h2);
    four.Add(neg);
    four.Add(pos);
    new DihedralFeature(query, four, -30, 45);
    auto* blob = new LocationFeature(query, pos, 1.5f, false);
    // The radius differs from the 1.5 given to the constructor, which shows that the current value
    // is the one written.
    blob->SetRadius(1.25f);
    auto* volume = new ExclusionFeature(query);
    volume->SetXYZ(Point3d(7, 7, 7));
    volume->SetRadius(2.0f);
    Point3d::Array centres{Point3d(1, 0, 0), Point3d(0, 1, 0)};
    // Radii belong to centres by index, and the two differ so that a swap or a repeated value
    // would be noticed.
    new ShapeFeature(query, centres, std::vector<float>{1.5f, 1.25f});
    return query;
}

// Writes the full query, reads it into an empty tree and compares the features one by one. Labels
// are not expected to survive unchanged, since the writer adds running numbers, but kinds, order,
// places and bounds are.
TEST(PharlaneRoundTrip, QueryWithEveryFeatureKind)
{
    Object root(nullptr);
    BuildFullQuery(root);
    ImportPharlaneChm writer;
    bool ok = false;
    const std::string text = WrittenText(writer, root, &ok);
    ASSERT_TRUE(ok) << writer.GetErrorMessage();
    Object back(nullptr);
    PlainChm reader;
    ASSERT_TRUE(ReadQuery(reader, text, back)) << reader.GetErrorMessage() << "\n" << text;
    Halcyne::Query* query = OnlyBelow<Halcyne::Query>(back);
    ASSERT_NE(query, nullptr);
    // The shape is written as the root operator, and on reading a root gives its name to the
    // query. The label full is therefore replaced.
    EXPECT_EQ(query->GetLabel(), "shape1.root");
    EXPECT_TRUE(ObjectsBelow<QueryOp>(back).empty());
    DonorFeature* donor = OnlyBelow<DonorFeature>(back);
    ASSERT_NE(donor, nullptr) << text;
    EXPECT_EQ(donor->GetLabel(), "D0");
    EXPECT_NEAR(donor->GetHead().GetZ(), 1.0, 1e-3);
    const auto acceptors = ObjectsBelow<AcceptorFeature>(back);
    ASSERT_EQ(acceptors.size(), 2u);
    // The acceptors come back in the order they were written, so index 1 is the lipid one.
    EXPECT_EQ(acceptors[1]->GetHeadPoint()->GetType(), "HBAcceptor_Lipid");
    EXPECT_NEAR(acceptors[0]->GetTail().GetX(), 2.0, 1e-3);
    ASSERT_NE(OnlyBelow<RingAromaticFeature>(back), nullptr);
    std::vector<std::string> types;
    for (PointFeature* p : ObjectsBelow<PointFeature>(back)) {
        // The ends of donors, acceptors and the ring are points too, but lie below their features.
        // Comparing the parent keeps the four free-standing points.
        if (p->GetParent() == query)
            types.push_back(p->GetType());
    }
    EXPECT_EQ(types, (std::vector<std::string>{"Hydrophobe", "Hydrophobe_Aromatic", "Ionizable_Negative",
                                               "Charged_Positive"}));
    // The donor, the two acceptors and the ring take the numbers 0 to 3, so Hyd becomes Hyd4.
    PointFeature* hyd = static_cast<PointFeature*>(query->FindDescendent("Hyd4"));
    ASSERT_NE(hyd, nullptr) << text;
    EXPECT_NEAR(hyd->GetXYZ().GetX(), 5.0, 1e-3);
    const char* weight = nullptr;
    ASSERT_TRUE(hyd->GetProperty("Weight", weight));
    EXPECT_STREQ(weight, "2.5");
    DistanceFeature* distance = OnlyBelow<DistanceFeature>(back);
    ASSERT_NE(distance, nullptr) << text;
    EXPECT_FLOAT_EQ(distance->GetLower(), 2.5f);
    EXPECT_FLOAT_EQ(distance->GetUpper(), 3.5f);
    AngleFeature* angle = OnlyBelow<AngleFeature>(back);
    ASSERT_NE(angle, nullptr);
    // Bounds pass through radians with one decimal, which can shift them by up to 0.05 radian or
    // about 2.9 degrees. The 60 here is written as 1.0 and comes back as 57.3, the 90 as 1.6 and
    // comes back as 91.7, so a tolerance of 3 is needed.
    EXPECT_NEAR(angle->GetLower(), 60, 3);
    EXPECT_NEAR(angle->GetUpper(), 90, 3);
    DihedralFeature* torsion = OnlyBelow<DihedralFeature>(back);
    ASSERT_NE(torsion, nullptr);
    EXPECT_NEAR(torsion->GetLower(), -30, 3);
    EXPECT_NEAR(torsion->GetUpper(), 45, 3);
    LocationFeature* blob = OnlyBelow<LocationFeature>(back);
    ASSERT_NE(blob, nullptr) << text;
    // A radius of 1.25 is written as 125 and loses nothing, so this comparison can be tight where
    // the angles cannot.
    EXPECT_FLOAT_EQ(blob->GetRadius(), 1.25f);
    ExclusionFeature* volume = OnlyBelow<ExclusionFeature>(back);
    ASSERT_NE(volume, nullptr);
    EXPECT_FLOAT_EQ(volume->GetRadius(), 2.0f);
    EXPECT_NEAR(volume->GetXYZ().GetY(), 7.0, 1e-3);
    ShapeFeature* shape = OnlyBelow<ShapeFeature>(back);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetRadii().size(), 2u);
    EXPECT_FLOAT_EQ(shape->GetRadii()[1], 1.25f);
}

} // namespace pharlane_query_tests

namespace pharlane_query_tests {

// The members outside the export road, reached through a subclass.
class ExtraMembers : public ImportPharlane {
public:
    // Returns the lines ExportType writes for one object. The archive is closed before the bytes
    // are taken, since buffered text might not have reached the file until then.
    std::string TypeLines(const Object& o)
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ExportType(ar, &o);
        ar.Close();
        return std::string(file.Data().begin(), file.Data().end());
    }
    // Writes a topology without going through a whole export, so StartWriting and EndWriting are
    // called here around it. The writer's result goes out through ok, which must not be null.
    std::string Topology(Object& o, bool* ok)
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        StartWriting();
        *ok = ExportCHMTopology(ar, &o);
        EndWriting();
        ar.Close();
        return std::string(file.Data().begin(), file.Data().end());
    }
    using ImportPharlane::CountConstraints;
    using ImportPharlane::HasConstraints;
    using ImportPharlane::HasType;
};

// An object without type properties has no type and writes nothing. Hydrophobe adds a keyword line
// of its own before PROP, while HBDonor_Tail gives the PROP line alone.
TEST(PharlaneQueryWriter, TypeLinesCountsAndTheMarkedTopology)
{
    ExtraMembers writer;
    Object plain(nullptr);
    EXPECT_FALSE(writer.HasType(&plain));
    EXPECT_EQ(writer.TypeLines(plain), "");
    Object hydrophobe(nullptr);
    hydrophobe.SetProperty("Hydrophobe", int32_t{1}, 0);
    hydrophobe.SetProperty("Negative", int32_t{1}, 0);
    EXPECT_TRUE(writer.HasType(&hydrophobe));
    EXPECT_EQ(writer.TypeLines(hydrophobe), "      HYDROPHOBE\n      PROP ( INDEX_CODE \"11\" ) ;\n");
    Object donor(nullptr);
    donor.SetProperty("HBDonor_Tail", int32_t{1}, 0);
    EXPECT_EQ(writer.TypeLines(donor), "      PROP ( INDEX_CODE \"12\" ) ;\n");

    Object root(nullptr);
    auto* query = new Halcyne::Query(&root);
    AddPoint(query, "p", "Hydrophobe", Point3d(1, 0, 0));
    // The two questions have different answers for the same root. One constraint is counted
    // because of the hydrophobic point, yet HasConstraints stays false until the ConstrMap
    // property is set on the object.
    EXPECT_EQ(writer.CountConstraints(&root), 1);
    EXPECT_FALSE(writer.HasConstraints(&root));
    root.SetProperty("ConstrMap", int32_t{1}, 0);
    EXPECT_TRUE(writer.HasConstraints(&root));

    auto* molecule = new Molecule(&root);
    auto* atom = new Atom3d(molecule, "N");
    atom->SetProperty("Aromatic", int32_t{1}, 0);
    // The value ends in a blank, and the expected text still has a single blank before the closing
    // parenthesis.
    atom->SetProperty("HCount", "1 ", 0);
    bool ok = false;
    // The atom has no label, so its name is made from the element and its number. The hydrophobic
    // point lies under the same root but adds nothing to the topology.
    EXPECT_EQ(writer.Topology(root, &ok), "    TOPOLOGY :\n      ATOM N.0\n      ELEMENTS ( N )\n      AROMATIC\n"
                                          "      HCOUNT ( 1 )\n      COORD2D ( 0 0 ) \n      COORD3D ( 0 0 0 ) ;\n");
    EXPECT_TRUE(ok);
}

} // namespace pharlane_query_tests
