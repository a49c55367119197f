// Space groups through the property stream: a round trip keeps every field and the operator
// order; damaged records (extra names, a qualifier without a word, foreign operators) are read
// without harm.
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/crystal/Symmetry.h"
#include "datamodel/structure/crystal/SymmetryOp.h"

#include "datamodel/object/ObjectStore.h"
#include "datamodel/object/SchemaDictionaryArchive.h"
#include "datamodel/structure/tests/StructureStore.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Halcyne {

// Writes a damaged "Symmetry" record: four names and an operator array with a plain Base
// between two operators.
class DamagedSymmetryWriter : public Symmetry {
    HALCYNE_DECLARE_CLASS(DamagedSymmetryWriter)

    void GetSetObjectProperties(PropertyArchive& archive) override
    {
        const PropertyArchive::MethodType method = archive.GetMethodType();
        // Only storing and counting are replaced. Loading and every other method go to the normal
        // Symmetry code, so the damage is confined to what is written.
        if (archive.IsLoading() || (method != PropertyArchive::StoreProperties && method != PropertyArchive::CountProperties)) {
            Symmetry::GetSetObjectProperties(archive);
            return;
        }
        // Calls Base directly and skips Symmetry, whose own properties would otherwise be written
        // beside the damaged ones.
        Base::GetSetObjectProperties(archive);
        const std::string cls = GetClassHierarchyName();
        if (method == PropertyArchive::CountProperties) {
            // The count pass must announce as many properties as the store pass writes: the
            // qualifier, the name array and the operator array. Change both together.
            for (int i = 0; i < 3; ++i)
                archive.IncrementNumberOfProperties();
            return;
        }
        // An integer that stands for no qualifier word; the reader is expected to keep its
        // default.
        StoreProperty(archive, cls, "Symmetry Qualifier", PropertyStorageSimple<int32_t>(42));
        // The first three are in the order short, long, alternative name; the fourth is one too
        // many.
        const char* const names[] = {"P21/C", "P121/C1", "C2H-5", "EXTRA"};
        StoreArrayProperty(archive, cls, "Symmetry Array", names,
                           [](const char* name) { return PropertyStorageString(name); });
        // The foreign object sits in the middle on purpose: at the end, a reader that left a hole
        // for it would be harder to tell from one that closes the list up.
        Base* const ops[] = {m_first.get(), &m_foreign, m_second.get()};
        StoreArrayProperty(archive, cls, "Symmetry Ops", ops, [](Base* op) { return PropertyStorageObject(op); });
    }

    // The writer owns these objects and hands out plain pointers, so it has to outlive the store
    // call.
    std::unique_ptr<SymmetryOp> m_first = std::make_unique<SymmetryOp>();
    std::unique_ptr<SymmetryOp> m_second = std::make_unique<SymmetryOp>();
    Base m_foreign;
};

HALCYNE_IMPLEMENT_CLASS(DamagedSymmetryWriter, Symmetry)

namespace {

using Bytes = std::vector<uint8_t>;

using structtest::LoadAs;
using structtest::StoreReferencedObject;

// Operators are compared by position, so a changed order fails even when the set is the same.
// Matrix values are compared exactly, as a round trip should not alter a double.
void ExpectSameSymmetry(const Symmetry& a, const Symmetry& b)
{
    EXPECT_EQ(a.GetTableNumber(), b.GetTableNumber());
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetLongName(), b.GetLongName());
    EXPECT_EQ(a.GetAltName(), b.GetAltName());
    EXPECT_EQ(a.GetQualifier(), b.GetQualifier());
    EXPECT_EQ(a.GetChoice(), b.GetChoice());
    EXPECT_EQ(a.IsChanged(), b.IsChanged());
    EXPECT_EQ(a.GetLatticeType(), b.GetLatticeType());
    EXPECT_EQ(a.GetCenterType(), b.GetCenterType());
    // Leaves the helper on a mismatch, so the loop cannot ask b for an operator it does not have.
    // The calling test carries on.
    ASSERT_EQ(a.GetNumSymmetryOps(), b.GetNumSymmetryOps());
    for (int i = 0; i < a.GetNumSymmetryOps(); ++i) {
        EXPECT_EQ(a.GetSymmetryOp(i)->GetName(), b.GetSymmetryOp(i)->GetName()) << i;
        Matrix4x4 ma, mb;
        a.GetSymmetryOp(i)->GetMatrix(ma);
        b.GetSymmetryOp(i)->GetMatrix(mb);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(ma(r, c), mb(r, c)) << i << " " << r << c;
    }
}

TEST(SymmetryStore, RoundTripKeepsEveryFieldAndTheOperatorOrder)
{
    struct Case {
        int number;
        const char* qualifier;
        int choice;
        bool removeOne;
    };
    // A choice of 0 equals no table record, where choices start at 1, yet these loads are expected
    // to succeed.
    const Case cases[] = {{14, "C-Unique", 2, false}, {148, "Hexagonal", 0, true}, {227, "Origin-2", 0, false}};
    for (const Case& c : cases) {
        Symmetry symmetry;
        ASSERT_TRUE(symmetry.LoadSpaceGroup(c.number, c.qualifier, c.choice));
        // With one operator gone, the list no longer matches the tables, so a reader that rebuilt
        // it from the group number would be caught.
        if (c.removeOne)
            symmetry.RemoveSymmetryOp(1);
        // Set after the load, so that the values compared are these and not whatever the load left
        // behind.
        symmetry.SetLatticeType(static_cast<Symmetry::LatticeType>(3));
        symmetry.SetCenterType(static_cast<Symmetry::SymCenterType>(5));
        const auto loaded = LoadAs<Symmetry>(StoreReferencedObject(symmetry, symmetry.GetOID()));
        ASSERT_NE(loaded, nullptr) << c.number;
        ExpectSameSymmetry(symmetry, *loaded);
    }
}

TEST(SymmetryStore, OperatorMatrixIsA128ByteBlock)
{
    SymmetryOp op;
    Matrix4x4 matrix;
    // Together with the name below this shows the layout: the 1/2 added to y is in row 3, column
    // 1, so translations occupy the last row, and the -1 at (0, 0) is the -x.
    matrix(3, 1) = 0.5;
    matrix(0, 0) = -1;
    op.SetMatrix(matrix);
    op.SetName("-x,y+1/2,z");
    const Bytes bytes = StoreReferencedObject(op, op.GetOID());
    // Writes the matrix alone to learn its byte pattern, 16 doubles of 8 bytes, which must then
    // appear unbroken within the stored object.
    const Bytes block = MakeBlock([&](CArchive& ar) { ar << matrix; });
    ASSERT_EQ(block.size(), 128u);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), block.begin(), block.end()), bytes.end());
    const auto loaded = LoadAs<SymmetryOp>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetName(), "-x,y+1/2,z");
    Matrix4x4 back;
    loaded->GetMatrix(back);
    EXPECT_EQ(back(3, 1), 0.5);
    EXPECT_EQ(back(0, 0), -1.0);
}

TEST(SymmetryStore, DamagedRecordIsReadWithoutHarm)
{
    DamagedSymmetryWriter writer;
    writer.m_first->SetName("x,y,z");
    writer.m_second->SetName("-x,-y,-z");
    const auto loaded = LoadAs<Symmetry>(StoreReferencedObject(writer, writer.GetOID()));
    ASSERT_NE(loaded, nullptr);
    // A qualifier with no word is not taken.
    EXPECT_EQ(loaded->GetQualifier(), Symmetry::Origin1);
    EXPECT_EQ(loaded->QualifierString(true), "Origin-1 Choice: 1");
    // Names past the third are dropped.
    EXPECT_EQ(loaded->GetName(), "P21/C");
    EXPECT_EQ(loaded->GetAltName(), "C2H-5");
    // The foreign entry leaves no gap in the operator list.
    ASSERT_EQ(loaded->GetNumSymmetryOps(), 2);
    EXPECT_EQ(loaded->GetSymmetryOp(0)->GetName(), "x,y,z");
    EXPECT_EQ(loaded->GetSymmetryOp(1)->GetName(), "-x,-y,-z");
}

TEST(SymmetryStore, CellKeepsItsSpaceGroup)
{
    Cell3d cell;
    ASSERT_TRUE(cell.SetGeometry(5, 6, 7, 90, 100, 90));
    // The symbol is given with a small c while the tables hold capitals, so the lookup must not
    // depend on case.
    ASSERT_TRUE(cell.GetSymmetry()->LoadSpaceGroup("P21/c", "", 0));
    ASSERT_EQ(cell.GetSymmetry()->GetTableNumber(), 14);
    const auto loaded = LoadAs<Cell3d>(StoreReferencedObject(cell, cell.GetOID()));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetSymmetry(), nullptr);
    // The back pointer must lead to the newly loaded cell, not to the one that was stored.
    EXPECT_EQ(loaded->GetSymmetry()->GetCell(), loaded.get());
    ExpectSameSymmetry(*cell.GetSymmetry(), *loaded->GetSymmetry());
    EXPECT_EQ(loaded->GetSymmetry()->GetNumSymmetryOps(), 4);
}

TEST(SymmetryStore, OldArchiveFormKeepsTheOperators)
{
    Symmetry symmetry;
    ASSERT_TRUE(symmetry.LoadSpaceGroup(14, "", 0));
    // Removes the last of the four operators, so the remaining three can only come from the
    // archive and not from the tables.
    symmetry.RemoveSymmetryOp(3);
    CMemFile file;
    {
        // The inner scope ends the archive before the file's bytes are detached, so nothing is
        // still buffered or attached to the file.
        CArchive ar(&file, CArchive::store);
        ar.SetObjectSchema(10);
        symmetry.Serialize(ar);
        ar.Flush();
    }
    const Bytes bytes = file.Detach();
    Symmetry back;
    // Starting from another group shows that loading replaces existing names and operators and
    // does not add to them.
    ASSERT_TRUE(back.LoadSpaceGroup(2, "", 0));
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    // The reading side needs the same schema number as the writing side, since the form of the
    // data depends on it.
    ar.SetObjectSchema(10);
    back.Serialize(ar);
    ExpectSameSymmetry(symmetry, back);
}

} // namespace
} // namespace Halcyne
