// ChemDoc: the document content, its header and versions, damaged content, checkpoints and the
// whole-document view operations.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/DataModelHooks.h"
#include "datamodel/object/Geometric2d.h"
#include "datamodel/object/OIV.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/tests/AtomTestTree.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace Halcyne {
namespace {

using objtest::Dotted;
using objtest::Placed;
using objtest::TestAtom;
using objtest::Tie;

using Bytes = std::vector<uint8_t>;

// Saves documents to bytes, loads them back whole, altered or cut, and compares the results;
// further tests cover checkpoints, view operations and options. Save and Load wrap the document's
// Serialize, and Describe flattens a tree into a string so that two trees compare as text. The
// stream holds a 26-byte header, a version word, a schema word, the tree, 18 bytes of view
// settings and the matrix, and tests edit it at these offsets. SameMatrix compares the sixteen
// elements exactly, so even a rounding difference counts.
bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b)
{
    const double* x = a;
    const double* y = b;
    return std::equal(x, x + 16, y);
}

const Matrix4x4 identity(Matrix4x4::IdentityMatrix);

Bytes Save(ChemDoc& doc)
{
    CMemFile file;
    {
        // The archive lives in an inner block so that it is flushed and gone before the file gives
        // up its bytes.
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Flush();
    }
    return file.Detach();
}

void Load(ChemDoc& doc, const Bytes& bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    // Exceptions from damaged content pass through to the caller, which is what the damage and
    // version tests catch.
    doc.Serialize(ar);
}

// A document with a molecule of two residues, atoms, a tie, selections and view settings.
void Fill(ChemDoc& doc)
{
    TreeRoot* root = doc.GetTreeRoot();
    Placed* m = new Placed(root, "M", Point3d(1, 2, 3));
    Placed* r1 = new Placed(m, "R1");
    Placed* a = new Placed(r1, "CA", Point3d(0.5, 0.25, -1));
    new Placed(r1, "N", Point3d(2, 0, 0));
    Placed* r2 = new Placed(m, "R2");
    r2->Select(true);
    r2->Deactivate();
    a->SetID(17);
    a->ClearHint(2);
    m->SetColor(Color(1, 2, 3, 4));
    // The settings below differ from zero and from one another, so a field that is skipped or
    // swapped on loading shows up.
    doc.SetViewSize(22.5);
    doc.SetProjection(1);
    doc.SetGraphQuality(3);
    // The fourth component does not survive saving: the stream holds 0 there, and the loaded
    // colour is expected as 9, 8, 7, 0.
    doc.SetBkColor(Color(9, 8, 7, 6));
    doc.SetDepthCue(true);
    doc.SetStereo(true);
    Matrix4x4 view(Matrix4x4::IdentityMatrix);
    view.SetTranslation(Point3d(1, -2, 0.5));
    doc.SetMatrix(view);
}

// A description of a tree: labels, flags, hints, counts and identifiers, in pre-order.
std::string Describe(const TreeNode& node)
{
    std::string out;
    std::vector<const TreeNode*> stack{&node};
    // An explicit stack replaces recursion. Children are pushed last to first, so the first child
    // is popped first and the text comes out in pre-order.
    while (!stack.empty()) {
        const TreeNode* n = stack.back();
        stack.pop_back();
        const auto* o = dynamic_cast<const Object*>(n);
        // The OID is left out on purpose of comparison: copies get new ones, and their text must
        // still equal that of the source. A node that is not an Object contributes a question
        // mark.
        out += (o != nullptr ? o->GetLabel() + "," + o->GetPropertyAsString("XYZ") + "," +
                                   o->GetColor().GetRGBString() + "," + std::to_string(o->GetID())
                             : std::string("?")) +
               "," + std::to_string(n->IsSelected()) + std::to_string(n->IsVisible()) +
               std::to_string(n->GetDeactivationCount()) + "," + std::to_string(n->GetHints()) + "," +
               std::to_string(n->GetLID()) + "," + n->GetClassName() + ";";
        for (int i = n->GetNumChildren() - 1; i >= 0; --i)
            stack.push_back(n->GetChild(i));
    }
    return out;
}

TEST(DocumentContent, HeaderVersionSchemaAndViewBlock)
{
    ChemDoc doc;
    Fill(doc);
    const Bytes bytes = Save(doc);
    // 26 bytes of header, 8 for the version and schema words, and 146 for the view settings and
    // matrix; the tree comes on top.
    ASSERT_GT(bytes.size(), 26u + 8u + 146u);
    // 0x19 is 25, the length of the header text that follows it.
    EXPECT_EQ(bytes[0], 0x19);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 26), "Tessaron Viewer Version: ");
    const Bytes versionAndSchema(bytes.begin() + 26, bytes.begin() + 34);
    // Both words are little-endian: the version reads 0x40001 and the schema 10.
    EXPECT_EQ(versionAndSchema, (Bytes{0x01, 0x00, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00}));

    // The view block: f32 view size, i32 projection, i32 quality, colour with 0, two flags,
    // then the matrix as sixteen doubles.
    const std::size_t view = bytes.size() - 128 - 18;
    float size = 0;
    int32_t projection = 0, quality = 0;
    std::memcpy(&size, &bytes[view], 4);
    std::memcpy(&projection, &bytes[view + 4], 4);
    std::memcpy(&quality, &bytes[view + 8], 4);
    EXPECT_EQ(size, 22.5f);
    EXPECT_EQ(projection, 1);
    EXPECT_EQ(quality, 3);
    EXPECT_EQ(Bytes(bytes.begin() + static_cast<long>(view) + 12, bytes.begin() + static_cast<long>(view) + 18),
              (Bytes{9, 8, 7, 0, 1, 1}));
    double m30 = 0;
    // Element 12 is row 3, column 0, where the translation along x is kept; Fill set it to 1.
    std::memcpy(&m30, &bytes[bytes.size() - 128 + 12 * 8], 8);
    EXPECT_EQ(m30, 1.0);

    ChemDoc loaded;
    Load(loaded, bytes);
    EXPECT_EQ(Describe(*loaded.GetTreeRoot()), Describe(*doc.GetTreeRoot()));
    EXPECT_EQ(loaded.GetViewSize(), 22.5f);
    EXPECT_EQ(loaded.GetProjection(), 1);
    EXPECT_EQ(loaded.GetGraphQuality(), 3);
    EXPECT_EQ(loaded.GetBkColor(), Color(9, 8, 7, 0));
    EXPECT_TRUE(loaded.GetDepthCue());
    EXPECT_TRUE(loaded.GetStereo());
    EXPECT_TRUE(SameMatrix(loaded.GetMatrix(), doc.GetMatrix()));
    // Written again, the loaded document gives a stream of the same length.
    EXPECT_EQ(Save(loaded).size(), bytes.size());
}

TEST(DocumentContent, EmptyTreeRoundTrips)
{
    ChemDoc doc;
    ChemDoc loaded;
    // This node must vanish on loading: the loaded tree replaces the present one and is not merged
    // into it.
    new Placed(loaded.GetTreeRoot());
    Load(loaded, Save(doc));
    EXPECT_EQ(loaded.GetTreeRoot()->GetNumChildren(), 0);
    EXPECT_EQ(loaded.GetTreeRoot()->GetLID(), 1u);
}

TEST(DocumentHeader, StrayBytesBeforeTheHeader)
{
    ChemDoc doc;
    const Bytes clean = Save(doc);
    for (std::size_t stray : {0u, 1u, 7u}) {
        // The filler is the first letter of the header text, so the search has to survive false
        // starts right before the real header.
        Bytes bytes(stray, 'T');
        bytes.insert(bytes.end(), clean.begin(), clean.end());
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        // The position is counted from 1: without stray bytes the result is 1, with seven it is 8.
        EXPECT_EQ(ChemDoc::FindAndReadHeader(ar), static_cast<int>(stray) + 1);
        ChemDoc loaded;
        EXPECT_NO_THROW(Load(loaded, bytes));
    }
    // Ends in the middle of the header text, so a partial match must count as not found.
    const Bytes nothing{'x', 'y', 'T', 'e', 's'};
    CMemFile file(nothing.data(), nothing.size());
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(ChemDoc::FindAndReadHeader(ar), -1);
    ChemDoc doc2;
    try {
        Load(doc2, nothing);
        ADD_FAILURE() << "no header";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    }
}

Bytes WithVersion(Bytes bytes, uint32_t version)
{
    // The version word sits right behind the 26 header bytes, so the input needs at least 30
    // bytes.
    std::memcpy(&bytes[26], &version, 4);
    return bytes;
}

TEST(DocumentVersions, NewerVersionRaisesTheSchemaException)
{
    ChemDoc doc;
    Fill(doc);
    // Only the header and the version word: the tree is never reached.
    const Bytes all = Save(doc);
    const Bytes head(all.begin(), all.begin() + 30);
    ChemDoc target;
    const std::string before = Describe(*target.GetTreeRoot());
    try {
        // 0x40002 is one above the version that Save writes, the smallest step that counts as
        // newer.
        Load(target, WithVersion(head, 0x40002));
        ADD_FAILURE() << "no exception";
    } catch (const CSchemaException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        char text[200];
        EXPECT_TRUE(e.GetErrorMessage(text, sizeof text));
        EXPECT_STREQ(text, "Unable to read this file saved from a newer version of the ZEL Tessaron Viewer!");
        // Room for six letters and the terminator: the message is cut to fit and still ends
        // properly.
        char small[7];
        EXPECT_TRUE(e.GetErrorMessage(small, sizeof small));
        EXPECT_STREQ(small, "Unable");
        // With a size of 0 not even the terminator fits, so the call reports failure.
        EXPECT_FALSE(e.GetErrorMessage(small, 0));
    }
    EXPECT_EQ(Describe(*target.GetTreeRoot()), before);
}

TEST(DocumentVersions, VersionZeroOrLessIsABadSchema)
{
    ChemDoc doc;
    const Bytes bytes = Save(doc);
    // The last two values are negative when read as signed 32-bit numbers. They must count as too
    // low, not as far newer than the present version.
    for (uint32_t version : {0u, 0xFFFFFFFFu, 0x80000000u}) {
        ChemDoc target;
        try {
            Load(target, WithVersion(bytes, version));
            ADD_FAILURE() << version;
        } catch (const CSchemaException&) {
            // The schema exception is reserved for newer versions and is caught ahead of the
            // general one, so that it shows as a failure here.
            ADD_FAILURE() << "not newer: " << version;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
        }
    }
}

TEST(DocumentVersions, PropertyStreamWithoutSchemaWordLoads)
{
    ChemDoc doc;
    Fill(doc);
    Bytes bytes = WithVersion(Save(doc), 0x40000);
    // A 0x40000 stream goes from the version word straight to the tree, so the four schema bytes
    // at 30 to 33 are cut out.
    bytes.erase(bytes.begin() + 30, bytes.begin() + 34);
    // The caller's archive keeps its initial object schema.
    ChemDoc loaded;
    Load(loaded, bytes);
    EXPECT_EQ(Describe(*loaded.GetTreeRoot()), Describe(*doc.GetTreeRoot()));
    EXPECT_EQ(loaded.GetViewSize(), 22.5f);
}

TEST(DocumentDamage, FailedLoadsLeaveTheDocumentAsItWas)
{
    ChemDoc doc;
    Fill(doc);
    const Bytes bytes = Save(doc);
    ChemDoc target;
    new Placed(target.GetTreeRoot(), "kept");
    target.SetViewSize(3);
    const std::string before = Describe(*target.GetTreeRoot());
    // Cut anywhere: in the tree, in the view block, in the matrix.
    for (std::size_t keep : {std::size_t(40), bytes.size() / 2, bytes.size() - 140, bytes.size() - 1}) {
        // Keeping all but 140 bytes leaves six of the 18 bytes of view settings. The new view size
        // is then complete in the stream, and yet the target must keep its old 3.
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<long>(keep));
        EXPECT_THROW(Load(target, cut), CArchiveException) << keep;
        EXPECT_EQ(Describe(*target.GetTreeRoot()), before);
        EXPECT_EQ(target.GetViewSize(), 3.0f);
    }
}

// Writes the content of a document whose root is whatever object it is given.
Bytes SaveWithRoot(Catalog& root, uint32_t oid)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Repeats the stream layout by hand, up to the schema word 10, so that a root of another
        // class can be put in an otherwise regular stream.
        ar << std::string(ChemDoc::GetHeader()) << ChemDoc::GetVersion() << uint32_t(10);
        ar.SetObjectSchema(10);
        {
            // The property archive ends with this block, before the view settings are written
            // directly to the outer archive.
            SchemaDictionaryArchive archive(ar);
            root.WriteProperties(archive, oid);
        }
        // View size, projection, quality, colour and two flags: the same 18 bytes that a document
        // writes.
        ar << 1.0f << int32_t(0) << int32_t(0) << uint32_t(0) << uint8_t(0) << uint8_t(0);
        ar << Matrix4x4(Matrix4x4::IdentityMatrix);
        ar.Flush();
    }
    return file.Detach();
}

TEST(DocumentDamage, RootMustBeATreeRoot)
{
    Object notARoot(nullptr);
    ChemDoc target;
    try {
        // The rest of the stream is regular, so the failure comes from the class of the root and
        // is reported as badClass.
        Load(target, SaveWithRoot(notARoot, notARoot.GetOID()));
        ADD_FAILURE();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
}

TEST(DocumentCheckpoints, RestoredTwiceGivesEqualTreesWithNewOids)
{
    ChemDoc doc;
    Fill(doc);
    Object* atom = doc.GetTreeRoot()->FindDescendent(std::string("CA"));
    const uint32_t originalOid = atom->GetOID();
    // Taken from the original atom before the tree is replaced. It has to lead to the matching
    // atom in each restored tree, although the OID there is a new one.
    const OIV before(atom);
    const std::unique_ptr<ChemDoc> checkpoint = doc.CreateCheckpoint();
    const std::string shape = Describe(*doc.GetTreeRoot());
    EXPECT_EQ(Describe(*checkpoint->GetTreeRoot()), shape);

    std::vector<uint32_t> oids;
    for (int round = 0; round < 2; ++round) {
        // Added after the checkpoint, so the restored shape proves that the present tree was
        // thrown away.
        new Placed(doc.GetTreeRoot(), "scratch");
        // The same checkpoint serves both rounds, so restoring has to copy its tree and leave the
        // checkpoint usable.
        EXPECT_TRUE(doc.RestoreCheckpoint(checkpoint.get()));
        EXPECT_EQ(Describe(*doc.GetTreeRoot()), shape);
        Object* restored = before.GetObject(*doc.GetTreeRoot());
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->GetLabel(), "CA");
        EXPECT_NE(OIV(restored), before);
        oids.push_back(restored->GetOID());
    }
    // Each round made fresh objects: neither the first restored OID nor the original one is used
    // again.
    EXPECT_NE(oids[0], oids[1]);
    EXPECT_NE(oids[0], originalOid);
    // No checkpoint and the document itself both count as success and leave the tree alone.
    EXPECT_TRUE(doc.RestoreCheckpoint(nullptr));
    EXPECT_TRUE(doc.RestoreCheckpoint(&doc));
    EXPECT_EQ(Describe(*doc.GetTreeRoot()), shape);
}

TEST(DocumentCheckpoints, CopyKeepsTiesInsideTheDocument)
{
    ChemDoc doc;
    Placed* m = new Placed(doc.GetTreeRoot(), "M");
    TestAtom* a = new TestAtom(m, "A");
    TestAtom* b = new TestAtom(m, "B");
    new Tie(m, a, b);
    const std::unique_ptr<ChemDoc> checkpoint = doc.CreateCheckpoint();
    Object* copy = checkpoint->GetTreeRoot()->GetChild(0);
    ASSERT_EQ(copy->GetNumChildren(), 3);
    // The tie was created after A and B under the same parent, so it is the third child.
    auto* tie = dynamic_cast<Tie*>(copy->GetChild(2));
    ASSERT_NE(tie, nullptr);
    // The tie must point at the copied A. Pointing at the original would bind the checkpoint to a
    // tree that can change or go away.
    EXPECT_EQ(tie->first, copy->GetChild(0));
}

// Roots whose tree copy gives nothing, or something that is not a root.
class UncopyableRoot : public TreeRoot {
public:
    std::unique_ptr<Base> ShallowCopy() const override { return nullptr; }
};

class RootCopiedAsObject : public TreeRoot {
public:
    // The copy succeeds but is a plain Object, so the restore has to check the type of the result
    // and not just for null.
    std::unique_ptr<Base> ShallowCopy() const override { return std::make_unique<Object>(nullptr); }
};

// A checkpoint that cannot be copied back reports the failure and leaves the document, its
// view and its options as they were.
TEST(DocumentCheckpoints, RestoreThatCannotCopyFailsAndChangesNothing)
{
    // Factories instead of objects, because each round moves its root into a document, which then
    // owns it.
    const std::function<std::unique_ptr<TreeRoot>()> roots[] = {
        [] { return std::make_unique<UncopyableRoot>(); },
        [] { return std::make_unique<RootCopiedAsObject>(); },
    };
    for (std::size_t i = 0; i < std::size(roots); ++i) {
        SCOPED_TRACE(i);
        ChemDoc doc;
        Fill(doc);
        const TreeRoot* rootBefore = doc.GetTreeRoot();
        const std::string shape = Describe(*rootBefore);
        const Matrix4x4 viewBefore = doc.GetMatrix();

        // The other document differs in tree, view size and matrix, so a restore that applied part
        // of it before failing would be seen.
        ChemDoc other;
        std::unique_ptr<TreeRoot> bad = roots[i]();
        new Placed(bad.get(), "elsewhere", Point3d(5, 5, 5));
        other.SetTreeRoot(std::move(bad));
        other.SetViewSize(3.0);
        Matrix4x4 turned(Matrix4x4::IdentityMatrix);
        turned.SetTranslation(Point3d(7, 7, 7));
        other.SetMatrix(turned);

        EXPECT_FALSE(doc.RestoreCheckpoint(&other));
        // Comparing the pointer shows that the root itself stayed, not just an equal copy of it.
        EXPECT_EQ(doc.GetTreeRoot(), rootBefore);
        EXPECT_EQ(Describe(*doc.GetTreeRoot()), shape);
        EXPECT_TRUE(SameMatrix(doc.GetMatrix(), viewBefore));
        EXPECT_EQ(doc.GetViewSize(), 22.5f);
    }
}

TEST(DocumentView, FitToScreenSizes)
{
    struct Case {
        Point3d low, high;
        float viewSize;
    };
    // The first box has a diagonal of 13 (144 + 9 + 16 = 169) and gets a view size of 17. The
    // second has one of about 1.05 and gets 10, the same as an empty document.
    const Case cases[] = {
        {Point3d(0, 0, 0), Point3d(12, 3, 4), 17.0f},
        {Point3d(0, 0, 0), Point3d(0.5, 0.2, 0.9), 10.0f},
    };
    for (const Case& c : cases) {
        ChemDoc doc;
        new Dotted(doc.GetTreeRoot(), c.low);
        new Dotted(doc.GetTreeRoot(), c.high);
        doc.FitToScreen(false);
        EXPECT_EQ(doc.GetViewSize(), c.viewSize);
        // The box's middle moved to the origin.
        Point3d low, high;
        doc.GetBoundingBox(low, high, false);
        // The ends of the box lie equally far on both sides of 0, so their sum vanishes.
        EXPECT_NEAR(low.GetX() + high.GetX(), 0.0, 1e-6);
    }
    ChemDoc empty;
    empty.FitToScreen(false);
    EXPECT_EQ(empty.GetViewSize(), 10.0f);
    EXPECT_TRUE(SameMatrix(empty.GetMatrix(), identity));
}

TEST(DocumentView, BoundingBoxCentreAndBaking)
{
    ChemDoc doc;
    Point3d low, high;
    EXPECT_EQ(doc.GetBoundingBox(low, high, true).GetX(), 0.0);
    Dotted* a = new Dotted(doc.GetTreeRoot(), Point3d(1, 1, 1));
    new Dotted(doc.GetTreeRoot(), Point3d(3, 5, 1));
    const Point3d mean = doc.GetBoundingBox(low, high, false);
    // The return value is the mean of the points, here (1 + 5) / 2 = 3, while low and high receive
    // the corners.
    EXPECT_EQ(mean.GetY(), 3.0);
    EXPECT_EQ(high.GetY(), 5.0);
    EXPECT_EQ(doc.GetBoundingBox(low, high, true).GetX(), 0.0);
    doc.Center(false);
    EXPECT_NEAR(doc.GetCenterOfGeometry().GetX(), 0.0, 1e-6);
    // Centring moved the view by -2 along x and left the coordinates alone. ApplyMatrix writes
    // that shift into them and resets the matrix, so the dot at 1 ends up at -1.
    doc.ApplyMatrix();
    EXPECT_TRUE(SameMatrix(doc.GetMatrix(), identity));
    EXPECT_EQ(a->GetXYZ().GetX(), -1.0);
}

TEST(DocumentView, BoundingBoxTransformsEveryPointAsTheViewMatrixDoes)
{
    const std::vector<Point3d> points{Point3d(1.25, -3.5, 7), Point3d(-0.0, 2, -4.75), Point3d(9.5, 0.125, 1)};
    Matrix4x4 turned(ZAxis, 30.0);
    Matrix4x4 moved(Matrix4x4::IdentityMatrix);
    moved.SetTranslation(Point3d(4.5, -6, 0.3));
    turned *= moved;
    Matrix4x4 perspective(turned);
    // These two elements make the fourth coordinate vary with x, for example 0.01 * 1.25 + 1.5 =
    // 1.5125, so a shortcut meant for plain rotations and shifts would give other values.
    perspective(0, 3) = 0.01;
    perspective(3, 3) = 1.5;
    for (const Matrix4x4& view : {turned, perspective}) {
        ChemDoc doc;
        for (const Point3d& p : points)
            new Dotted(doc.GetTreeRoot(), p);
        doc.SetMatrix(view);
        // The limits start crossed over, so the first point sets both of them.
        Point3d lower = Point3d::maximum, upper = Point3d::minimum;
        double sum[3] = {0, 0, 0};
        for (const Point3d& p : points) {
            const Point3d t = view.Transform(p);
            lower.Minimum(t);
            upper.Maximum(t);
            sum[0] += t.GetX();
            sum[1] += t.GetY();
            sum[2] += t.GetZ();
        }
        Point3d low, high;
        const Point3d mean = doc.GetBoundingBox(low, high, false);
        for (int i = 0; i < 3; ++i) {
            // The comparison is exact, not within a tolerance: GetBoundingBox has to arrive at the
            // same bits as Transform point by point, and the mean at those of a sum in tree order
            // divided by 3.
            EXPECT_EQ(low[i], lower[i]) << i;
            EXPECT_EQ(high[i], upper[i]) << i;
            EXPECT_EQ(mean[i], Point3d(sum[0] / 3, sum[1] / 3, sum[2] / 3)[i]) << i;
        }
    }
}

TEST(DocumentOptions, OptionsCarryTheViewMatrixAndSharedSynchronisation)
{
    ChemDoc doc;
    Matrix4x4 view(Matrix4x4::IdentityMatrix);
    view.SetTranslation(Point3d(4, 5, 6));
    doc.SetMatrix(view);
    DataModelOptions options;
    doc.GetOptions(options);
    EXPECT_TRUE(SameMatrix(options.GetModelMatrix(), view));
    // Synchronised views are a setting of the class, while the model matrix belongs to this
    // document; SetOptions passes on both.
    options.SetSyncronizeViews(true);
    options.SetModelMatrix(Matrix4x4(Matrix4x4::IdentityMatrix));
    doc.SetOptions(options);
    EXPECT_TRUE(ChemDoc::GetSyncronizedViews());
    EXPECT_TRUE(SameMatrix(doc.GetMatrix(), identity));
    // The setting is shared by all documents, so it is switched off again to keep it from reaching
    // later tests.
    ChemDoc::SetSyncronizedViews(false);
    GraphicsAttributes attributes;
    doc.SetMatrix(view);
    doc.GetGraphAttr(attributes);
    EXPECT_TRUE(SameMatrix(attributes.GetMatrix(), view));
    const LightSource light = doc.GetLightSource(0);
    EXPECT_TRUE(light.GetEnabled());
    EXPECT_FALSE(doc.GetLightSource(4).GetEnabled());
}

} // namespace
} // namespace Halcyne

namespace Halcyne {
namespace {

// Adds nothing but a constructor, so its class type is the one inherited from Geometric2d, the
// type that the hook is set to below.
class Label2d : public Geometric2d {
public:
    explicit Label2d(Object* parent) : Geometric2d(parent) {}
};

TEST(DocumentContent, OldSchemaScalesDecoratedAnnotationsByTheViewSize)
{
    ChemDoc doc;
    Label2d* label = new Label2d(doc.GetTreeRoot());
    label->SetXY(Point2d(0.5, -0.25));
    doc.SetViewSize(8);
    // An old version without a schema word leaves the schema to the archive, which lets the loop
    // below choose it.
    Bytes bytes = WithVersion(Save(doc), 0x40000);
    bytes.erase(bytes.begin() + 30, bytes.begin() + 34);

    // The hook is global to the program, so its value is kept and put back at the end.
    const unsigned before = DataModelHooks::decoratedAnnotationType;
    DataModelHooks::decoratedAnnotationType = Geometric2d::classType;
    for (uint32_t schema : {6u, CArchive::unsetSchema}) {
        ChemDoc loaded;
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        // Has to be set before Serialize, since the stream itself brings no schema.
        ar.SetObjectSchema(schema);
        loaded.Serialize(ar);
        auto* copy = dynamic_cast<Geometric2d*>(loaded.GetTreeRoot()->GetChild(0));
        ASSERT_NE(copy, nullptr);
        // Under schema 6 the position is multiplied by the saved view size of 8, so (0.5, -0.25)
        // becomes (4, -2). With the schema unset it stays as saved.
        const double scale = schema == 6 ? 8.0 : 1.0;
        EXPECT_EQ(copy->GetXY().GetX(), 0.5 * scale);
        EXPECT_EQ(copy->GetXY().GetY(), -0.25 * scale);
    }
    DataModelHooks::decoratedAnnotationType = before;
}

TEST(DocumentCheckpoints, ReplacingTheTreeOrTheDocumentCopies)
{
    ChemDoc source;
    Fill(source);
    ChemDoc target;
    target.ReplaceChemDoc(&source);
    EXPECT_EQ(Describe(*target.GetTreeRoot()), Describe(*source.GetTreeRoot()));
    // Equal text but different nodes: the target got copies, and the source keeps its own tree.
    EXPECT_NE(target.GetTreeRoot()->GetChild(0), source.GetTreeRoot()->GetChild(0));
    EXPECT_TRUE(SameMatrix(target.GetMatrix(), source.GetMatrix()));
    EXPECT_EQ(target.GetViewSize(), 22.5f);

    ChemDoc other;
    other.ReplaceTreeRoot(source.GetTreeRoot());
    EXPECT_EQ(other.GetTreeRoot()->GetNumChildren(), 1);
    // A null root is ignored, so the tree copied before stays in place.
    other.ReplaceTreeRoot(nullptr);
    EXPECT_EQ(other.GetTreeRoot()->GetNumChildren(), 1);

    // Unlike ReplaceTreeRoot, this takes over the given root without copying and hands the old
    // one, with its child, back to the caller.
    std::unique_ptr<TreeRoot> previous = other.SetTreeRoot(std::make_unique<TreeRoot>());
    EXPECT_EQ(previous->GetNumChildren(), 1);
    EXPECT_EQ(other.GetTreeRoot()->GetNumChildren(), 0);
}

} // namespace
} // namespace Halcyne
