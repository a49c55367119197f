// The 3-D query features of MOL records: the "M  $3D" block written byte for byte, read back
// into the same features, and damaged or dangling blocks failing their record.
#include "datamodel/measure/FittedFeatures.h"
#include "datamodel/measure/LocationFeature.h"
#include "datamodel/measure/PointFeature.h"
#include "datamodel/measure/PointOffsetFeature.h"
#include "datamodel/measure/RangeFeatures.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/surface/Annotation.h"
#include "formats/tests/MolTestUtil.h"

#include <gtest/gtest.h>

namespace mol_feature_tests {

using namespace Halcyne;
using namespace moltest;

// A flat ring of six carbons, 1.4 Å from the origin.
Molecule* AddRing(Object& root)
{
    // The molecule and its atoms attach themselves to the parent passed to their constructors,
    // which is how the searches below root find them; nothing here deletes them.
    auto* molecule = new Molecule(&root);
    molecule->SetLabel("ring");
    // The corners of a regular hexagon: 0.7 and 1.2124 are 1.4 times the cosine and sine of 60
    // degrees. The ring lies in z = 0 around the origin, so its best plane passes through every
    // atom.
    const double xy[6][2] = {{1.4, 0}, {0.7, 1.2124}, {-0.7, 1.2124}, {-1.4, 0}, {-0.7, -1.2124}, {0.7, -1.2124}};
    std::vector<Atom3d*> atoms;
    for (const auto& p : xy) {
        auto* atom = new Atom3d(molecule, "C");
        atom->SetXYZ(Point3d(p[0], p[1], 0));
        atoms.push_back(atom);
    }
    // The remainder closes the ring by bonding the sixth atom to the first.
    for (std::size_t i = 0; i < 6; ++i)
        atoms[i]->MakeBond(atoms[(i + 1) % 6], Bond::Aromatic);
    return molecule;
}

// Index i of the result is the atom that the feature block calls i + 1.
std::vector<Atom3d*> RingAtoms(const Molecule& m) { return ObjectsBelow<Atom3d>(m); }

OrdCollection Members(std::initializer_list<Object*> objects)
{
    OrdCollection c;
    for (Object* o : objects)
        c.Add(o);
    return c;
}

// Every feature class, members as the writer numbers them: atoms 1 to 6, then the features
// in the order made here (centroid 7, plane 8, ...).
void AddEveryFeature(Molecule* m)
{
    // The order of the statements that follow fixes the feature numbers and the order of the lines
    // in the expected block, so a feature added in between renumbers those after it.
    const auto a = RingAtoms(*m);
    auto* centroid = new CentroidFeature(m, Members({a[0], a[1], a[2], a[3], a[4], a[5]}));
    centroid->SetLabel("Ring");
    auto* plane = new PlaneFeature(m, Members({a[0], a[1], a[2], a[3], a[4], a[5]}));
    // The plane is passed first, yet the record names 7 and then 8, the centroid before the plane.
    new NormalFeature(m, Members({plane, centroid}));
    new LineFeature(m, Members({a[0], a[3]}));
    new DistanceFeature(m, a[0], a[4], 2.5f, 4.0f);
    new AngleFeature(m, a[0], a[1], a[2], 100.0f, 130.0f);
    new DihedralFeature(m, Members({a[0], a[1], a[2], a[3]}), -10.0f, 10.0f);
    // The last argument makes 25 a percentage, which the test asks for again after reading.
    new PointOffsetFeature(m, a[0], a[3], 25.0f, true);
    // Four members go in, but the exclusion keeps only the first. It is therefore written with a
    // count of 1 and atom 2 alone.
    new ExclusionFeature(m, Members({a[1], a[2], a[3], a[4]}), 2.0f);
    // The radius of 1.5 does not appear among the written lines for the location; they hold only
    // the member count and atom 6.
    new LocationFeature(m, a[5], 1.5f, false);
}

// Collects every line with a feature tag, line ends included, and leaves out atoms, bonds and
// header, so that two writings can be compared by their features alone.
std::string FeatureBlock(const std::string& written)
{
    std::string block;
    std::size_t at = 0;
    while ((at = written.find("M  $3D", at)) != std::string::npos) {
        const std::size_t end = written.find('\n', at);
        block += written.substr(at, end - at + 1);
        // Goes on from the line end, not from the tag, or the same line would be found again.
        at = end;
    }
    return block;
}

TEST(MOLFeatures, EveryFeatureIsWrittenByteForByteAndReadsBackTheSame)
{
    Object root(nullptr);
    AddEveryFeature(AddRing(root));
    PlainMOL mol;
    const std::string written = WrittenText(mol, root);
    // The first line counts the features. Each one then has a line with its type and label,
    // followed by its data. Atom and feature numbers take three columns and measures ten with four
    // decimals, so the distance reads 1, 5, 2.5000, 4.0000. Types of two digits fill their three
    // columns with the sign, which is why -12 touches the tag.
    const std::string expected = "M  $3D 10\n"
                                 "M  $3D -7  2 Ring\n"
                                 "M  $3D  6\n"
                                 "M  $3D  1  2  3  4  5  6\n"
                                 "M  $3D -5  2 \n"
                                 "M  $3D  6    0.0000\n"
                                 "M  $3D  1  2  3  4  5  6\n"
                                 "M  $3D -8  2 PointNormal\n"
                                 "M  $3D  7  8\n"
                                 "M  $3D -4  2 \n"
                                 "M  $3D  2    0.0000\n"
                                 "M  $3D  1  4\n"
                                 "M  $3D -9  2 \n"
                                 "M  $3D  1  5    2.5000    4.0000\n"
                                 "M  $3D-12  2 \n"
                                 "M  $3D  1  2  3  100.0000  130.0000\n"
                                 "M  $3D-15  2 \n"
                                 "M  $3D  1  2  3  4  -10.0000   10.0000\n"
                                 "M  $3D -2  2 PointOffset\n"
                                 "M  $3D  1  4   25.0000\n"
                                 "M  $3D-16  2 \n"
                                 "M  $3D  2  0  1    2.0000\n"
                                 "M  $3D  2\n"
                                 "M  $3D-17  2 C6\n"
                                 "M  $3D  1\n"
                                 "M  $3D  6\n";
    // The normal, the offset and the location keep the labels their classes give them.
    const std::string block = FeatureBlock(written);
    EXPECT_EQ(block, expected);

    // Read back: the same block; read and written again: the same bytes (the first reading
    // gives the atoms their numbers as identifiers, which the mapping field then carries).
    Object again(nullptr);
    ASSERT_TRUE(ReadMolText(mol, written, again)) << mol.GetErrorMessage();
    const std::string rewritten = WrittenText(mol, again);
    // Only the feature lines are compared here, since the atom lines of the first two writings
    // differ in their mapping field.
    EXPECT_EQ(FeatureBlock(rewritten), block);
    Object third(nullptr);
    ASSERT_TRUE(ReadMolText(mol, rewritten, third)) << mol.GetErrorMessage();
    EXPECT_EQ(WrittenText(mol, third), rewritten);
    const auto distances = ObjectsBelow<DistanceFeature>(again);
    ASSERT_EQ(distances.size(), 1u);
    EXPECT_FLOAT_EQ(distances[0]->GetLower(), 2.5f);
    EXPECT_FLOAT_EQ(distances[0]->GetUpper(), 4.0f);
    EXPECT_EQ(ObjectsBelow<AnnotationProperty>(again).size(), 3u); // distance, angle, dihedral
    ASSERT_EQ(ObjectsBelow<PointOffsetFeature>(again).size(), 1u);
    EXPECT_TRUE(ObjectsBelow<PointOffsetFeature>(again)[0]->GetIsPercent());
    const auto exclusions = ObjectsBelow<ExclusionFeature>(again);
    ASSERT_EQ(exclusions.size(), 1u);
    EXPECT_EQ(exclusions[0]->GetNumItemsMonitoring(), 1); // an exclusion sits on one object
    EXPECT_EQ(ObjectsBelow<LocationFeature>(again).size(), 1u);
    EXPECT_EQ(ObjectsBelow<NormalFeature>(again).size(), 1u);
}

TEST(MOLFeatures, APointFeatureIsWrittenAsACentroidAndAMemberWrittenLaterLeavesItsFeatureOut)
{
    Object root(nullptr);
    Molecule* m = AddRing(root);
    const auto a = RingAtoms(*m);
    // The distance names the point feature, which comes after it in tree order.
    auto* late = new PointFeature(m, Members({a[0], a[1], a[2]}));
    auto* distance = new DistanceFeature(m, a[0], late, 1.0f, 2.0f);
    // Moves the point feature behind the distance that uses it. Features are numbered as they are
    // written, so the distance then names a member that has no number yet.
    late->SetParentAt(m, m->GetNumChildren());
    ASSERT_GT(m->FindChildIndex(late), m->FindChildIndex(distance));
    PlainMOL mol;
    const std::string block = FeatureBlock(WrittenText(mol, root));
    // The count is 1, not 2: a feature left out must not be counted either, or a reader would look
    // for a record that is not there. The ten characters are the whole first line with its line
    // end.
    EXPECT_EQ(block.substr(0, 10), "M  $3D  1\n");
    EXPECT_NE(block.find("M  $3D -7"), std::string::npos);
    EXPECT_EQ(block.find("M  $3D -9"), std::string::npos);
    Object again(nullptr);
    ASSERT_TRUE(ReadMolText(mol, WrittenText(mol, root), again)) << mol.GetErrorMessage();
    // The change of class is lasting: what went out as a point feature comes back as a centroid.
    EXPECT_EQ(ObjectsBelow<CentroidFeature>(again).size(), 1u);
    EXPECT_TRUE(ObjectsBelow<PointFeature>(again).empty());
}

std::vector<AtomRow> Carbons(int n)
{
    std::vector<AtomRow> atoms;
    // Unbonded atoms in a row along x, 1.5 apart. With five of them, the numbers 1 to 5 are atoms
    // and features start at 6.
    for (int i = 0; i < n; ++i)
        atoms.push_back({"C", 1.5 * i, 0, 0});
    return atoms;
}

TEST(MOLFeatures, DamagedAndDanglingBlocksFailTheirRecordWithTheTypesMessage)
{
    // A null message means the record must read. An empty one means it must fail, with the message
    // left unchecked. Atoms 120 and 9 are dangling because the record has only five atoms, while
    // the first case names atom 5, the last one that exists. The final case announces three
    // members and lists one.
    struct Case {
        const char* name;
        std::string block;
        const char* message; // null: the record reads
    } cases[] = {
        {"distance", "M  $3D  1\nM  $3D -9  2 d\nM  $3D  1  5    2.5000    4.0000\n", nullptr},
        {"unknown type", "M  $3D  1\nM  $3D -6  2 x\nM  $3D  1  2\n", "Unrecognizable MDL Mol file format (Features)."},
        {"distance from atom 120", "M  $3D  1\nM  $3D -9  2 d\nM  $3D120  5    2.5000    4.0000\n",
         "Unrecognizable MDL Mol file format (Distance)."},
        {"distance with three numbers", "M  $3D  1\nM  $3D -9  2 d\nM  $3D  1  5    2.5000\n",
         "Unrecognizable MDL Mol file format (Distance)."},
        {"angle with a missing atom", "M  $3D  1\nM  $3D-12  2 a\nM  $3D  1  2  9   90.0000  120.0000\n",
         "Unrecognizable MDL Mol file format (Angle)."},
        {"point offset with one member", "M  $3D  1\nM  $3D -1  2 p\nM  $3D  1\n",
         "Unrecognizable MDL Mol file format (Point Offset)."},
        {"centroid without its member line", "M  $3D  1\nM  $3D -7  2 c\nM  $3D  3\n",
         "Unrecognizable MDL Mol file format (Centroid)."},
        {"normal of two atoms", "M  $3D  1\nM  $3D -8  2 n\nM  $3D  1  2\n", "Unrecognizable MDL Mol file format (Normal)."},
        {"a location longer than its line", "M  $3D  1\nM  $3D-17  2 l\nM  $3D  3\nM  $3D  2\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object root(nullptr);
        PlainMOL mol;
        const bool read = ReadMolText(mol, Record("t", Carbons(5), {}, c.block), root);
        // Compares success with the expectation in both directions, so a damaged block that is
        // accepted fails the test just as a sound one that is refused.
        EXPECT_EQ(read, c.message == nullptr) << mol.GetErrorMessage();
        if (c.message != nullptr && *c.message != '\0') {
            EXPECT_EQ(mol.GetErrorMessage(), c.message);
        }
    }
}

TEST(MOLFeatures, ExclusionsAndLocationsKeepTheirMembers)
{
    // In the exclusion records the first number is the object, the third is how many members the
    // next line holds, and the radius follows. In the first case that is atom 3, four members and
    // 2.0. The old form says 1 although four numbers follow, and must still give atom 2.
    struct Case {
        const char* name;
        std::string block;
        int exclusionAtom; // 0: none
        int locationAtom; // 0: none
    } cases[] = {
        // An exclusion sits on the first object of its members.
        {"exclusion of four", "M  $3D  1\nM  $3D-16  2 e\nM  $3D  3  0  4    2.0000\nM  $3D  3  2  1  4\n", 3, 0},
        {"old exclusion, count 1", "M  $3D  1\nM  $3D-16  2 e\nM  $3D  2  0  1    2.0000\nM  $3D  2  3  4  5\n", 2, 0},
        {"location", "M  $3D  1\nM  $3D-17  2 l\nM  $3D  1\nM  $3D  4\n", 0, 4},
        {"location, last of two", "M  $3D  1\nM  $3D-17  2 l\nM  $3D  2\nM  $3D  3  5\n", 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object root(nullptr);
        PlainMOL mol;
        ASSERT_TRUE(ReadMolText(mol, Record("t", Carbons(5), {}, c.block), root)) << mol.GetErrorMessage();
        const auto atoms = MolAtomsBelow(root);
        // A case checks only the kind of feature it names an atom for, because file numbers start
        // at 1 and 0 can never be one.
        if (c.exclusionAtom > 0) {
            const auto exclusions = ObjectsBelow<ExclusionFeature>(root);
            ASSERT_EQ(exclusions.size(), 1u);
            ASSERT_EQ(exclusions[0]->GetNumItemsMonitoring(), 1);
            EXPECT_EQ(exclusions[0]->GetItem(0), atoms[static_cast<std::size_t>(c.exclusionAtom - 1)]);
            EXPECT_FLOAT_EQ(exclusions[0]->GetRadius(), 2.0f);
        }
        if (c.locationAtom > 0) {
            const auto locations = ObjectsBelow<LocationFeature>(root);
            ASSERT_EQ(locations.size(), 1u);
            // With two members, 3 and 5, the location keeps the last, so atom 5 is expected at
            // index 4.
            EXPECT_EQ(locations[0]->GetObject(), atoms[static_cast<std::size_t>(c.locationAtom - 1)]);
            // The block gives no radius, so this is the value the reader supplies.
            EXPECT_FLOAT_EQ(locations[0]->GetRadius(), 1.5f);
            EXPECT_FALSE(locations[0]->GetIsExcluded());
        }
        // What is read is written as read.
        EXPECT_EQ(FeatureBlock(WrittenText(mol, root)).substr(0, 10), "M  $3D  1\n");
    }
}

TEST(MOLFeatures, AtomListsAndQueryBondsAreWrittenInBothFormsAndReadBack)
{
    // Atoms 2 and 3 come in as carbons, and the two ALS lines turn them into lists: N or O for the
    // second, and S and Cl, marked T, for the third. The second bond has type 6, a query type of
    // the format.
    const std::string text =
        Record("q", {{"C", 0, 0, 0, 3}, {"C", 1.5, 0, 0}, {"C", 3, 0, 0}}, {{1, 2, 1, 1}, {2, 3, 6}},
               "M  ALS   2  2 F N   O   \nM  ALS   3  2 T S   Cl  \n") +
        "> <note>\nlisted\n\n$$$$\n";
    Object root(nullptr);
    PlainMOL mol;
    ASSERT_TRUE(ReadMolText(mol, text, root)) << mol.GetErrorMessage();
    const std::string written = WrittenText(mol, root);
    // The counts line has eleven fields of three columns, 33 characters, before its version mark.
    // Stepping back that far starts the comparison at this line and skips the header above it.
    const std::string body = written.substr(written.find(" V2000") - 33);
    // The third count, 2, announces the old list lines below the bonds, which give atomic numbers:
    // 7 and 8 are N and O, 16 and 17 are S and Cl. The ALS lines repeat the same lists with
    // symbols. The 3 of the first atom returns in its charge field, and the note follows M  END.
    EXPECT_EQ(body, "  3  2  2  0  0  0  0  0  0  0999 V2000\n"
                    "    0.0000    0.0000    0.0000 C   0  3  0  0  0  0  0  0  0  1\n"
                    "    1.5000    0.0000    0.0000 L   0  0  0  0  0  0  0  0  0  2\n"
                    // The sulphur the list makes of atom 3 moved it to its bond length.
                    "    3.2700    0.0000    0.0000 L   0  0  0  0  0  0  0  0  0  3\n"
                    "  1  2  1  0  0  0\n"
                    "  2  3  6  0  0  0\n"
                    "  2 F    2   7   8\n"
                    "  3 T    2  16  17\n"
                    "M  ALS   2  2 F N   O   \n"
                    "M  ALS   3  2 T S   Cl  \n"
                    "M  END\n"
                    "> <note>\n"
                    "listed\n"
                    "\n"
                    "$$$$");
    Object again(nullptr);
    ASSERT_TRUE(ReadMolText(mol, written, again)) << mol.GetErrorMessage();
    // Equal down to the last byte, so the moved third atom stays at 3.2700 and is not shifted a
    // second time.
    EXPECT_EQ(WrittenText(mol, again), written);
    // Only the bond of type 6 counts as a query bond; the plain single bond does not.
    EXPECT_EQ(mol.GetNumValidQueryBonds(&again), 1);
}

TEST(MOLFeatures, ColourCodes)
{
    ImportMOL mol;
    EXPECT_EQ(mol.GetMDLColor(Color(0.0f, 1.0f, 0.0f)), 2);
    EXPECT_EQ(mol.GetMDLColor(Color(1.0f, 1.0f, 0.0f)), 3);
    EXPECT_EQ(mol.GetMDLColor(Color(1.0f, 0.5f, 0.5f)), 5);
    EXPECT_EQ(mol.GetMDLColor(Color(0.3f, 0.3f, 1.0f)), 6);
    // From here on the components are whole numbers from 0 to 255, where the calls above use
    // fractions from 0 to 1.
    EXPECT_EQ(mol.GetMDLColor(Color(127, 127, 255)), 8);
    EXPECT_EQ(mol.GetMDLColor(Color(255, 0, 0)), 11);
    EXPECT_EQ(mol.GetMDLColor(Color(255, 0, 255)), 15);
    // An almost black colour also gives 2, the code of pure green, so a colour cannot be told from
    // the code 2 alone.
    EXPECT_EQ(mol.GetMDLColor(Color(1, 2, 3)), 2);
}

} // namespace mol_feature_tests
