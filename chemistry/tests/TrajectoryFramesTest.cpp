// Dynamics frames: their stored bytes, exact key matching, copies (checkpoints keep every value
// and association) and applying them to atoms and cells.
#include "chemistry/TrajectoryFrames.h"

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/dynamics/Trajectory.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/tests/StructureStore.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Halcyne {
namespace {

using structtest::LoadAs;
using structtest::StoreObject;

// Where the bytes of a stored name are followed by their payload.
std::size_t After(const std::vector<uint8_t>& bytes, const std::string& name)
{
    // An absent name gives the buffer's size rather than an error, so callers see it as a position
    // with nothing behind it. Only the first occurrence counts.
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    return at == bytes.end() ? bytes.size() : static_cast<std::size_t>(at - bytes.begin()) + name.size();
}

TEST(TrajectoryFrames, RegisterUnderPlainNames)
{
    EXPECT_STREQ(AtomFrame::classInstance->GetClassName(), "AtomFrame");
    EXPECT_STREQ(CellFrame::classInstance->GetClassName(), "CellFrame");
    EXPECT_STREQ(DynamicsFrame::classInstance->GetClassName(), "DynamicsFrame");
    // The hierarchy name is the bare class name, although the next check shows that the class
    // derives from TrajectoryFrame.
    EXPECT_EQ(DynamicsFrame::classInstance->GetClassHierarchyName(), "DynamicsFrame");
    EXPECT_TRUE(DynamicsFrame::classInstance->IsA(TrajectoryFrame::classType));
    EXPECT_TRUE(AtomFrame::classInstance->IsA(ObjectFrame::classType));
}

TEST(TrajectoryFrames, StoredFormsRoundTrip)
{
    // All these coordinates have an exact float form, so the equality checks below hold even
    // though the block keeps floats.
    AtomFrame atom(Point3d(1.5, -2, 3.25), Point3d(0.5, 0, -1));
    const std::vector<uint8_t> atomBytes = StoreObject(atom, 1);
    // "Position" is a raw block (kind 2) of exactly 12 bytes: three floats.
    const std::size_t p = After(atomBytes, "Position");
    // A name that was never written makes After return the size, so this check stops the test in
    // that case too.
    ASSERT_LT(p + 2, atomBytes.size());
    auto loadedAtom = LoadAs<AtomFrame>(atomBytes);
    ASSERT_NE(loadedAtom, nullptr);
    EXPECT_EQ(loadedAtom->GetPosition(), atom.GetPosition());
    EXPECT_EQ(loadedAtom->GetVelocity(), atom.GetVelocity());

    // The constructor takes the angles first and the lengths second; swapping them would still
    // compile, as both are Point3d.
    CellFrame cell(Point3d(90, 100, 120), Point3d(5, 6, 7));
    auto loadedCell = LoadAs<CellFrame>(StoreObject(cell, 2));
    ASSERT_NE(loadedCell, nullptr);
    EXPECT_EQ(loadedCell->GetAngles(), cell.GetAngles());
    EXPECT_EQ(loadedCell->GetLengths(), cell.GetLengths());

    // 0.002 has no exact float form, so the exact comparison of the time below holds only if it
    // stays a double all the way through storing and loading.
    DynamicsFrame step(12, -1234.5, 300.25, 0.002);
    auto loadedStep = LoadAs<DynamicsFrame>(StoreObject(step, 3));
    ASSERT_NE(loadedStep, nullptr);
    EXPECT_EQ(loadedStep->GetFrameNumber(), 12);
    EXPECT_EQ(loadedStep->GetEnergy(), -1234.5);
    EXPECT_EQ(loadedStep->GetTemperature(), 300.25);
    EXPECT_EQ(loadedStep->GetTime(), 0.002);
}

// A frame number of 0 to 254 takes one byte after its kind; -1 (unset) takes the escape byte
// and four more.
TEST(TrajectoryFrames, FrameNumberInCompressedCoding)
{
    const auto frameNumberBytes = [](int number) {
        DynamicsFrame step(number, 0, 0, 0);
        const std::vector<uint8_t> bytes = StoreObject(step, 1);
        // The name's record ends with one byte of its own; the kind and the value follow.
        const std::size_t at = After(bytes, "Frame Number") + 1;
        // Six bytes fit the longest form: kind, escape byte and four value bytes. The end is
        // clamped to the buffer. For a short number the slice runs on into whatever follows the
        // value, which is why the first case below looks at two bytes only.
        return std::vector<uint8_t>(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(std::min(at + 6, bytes.size())));
    };
    const std::vector<uint8_t> seven = frameNumberBytes(7);
    ASSERT_GE(seven.size(), 2u);
    EXPECT_EQ(seven[0], 7); // kind: signed integer
    // The same number by coincidence: the byte before is the kind, this one is the frame number
    // passed in.
    EXPECT_EQ(seven[1], 7);
    const std::vector<uint8_t> unset = frameNumberBytes(-1);
    ASSERT_EQ(unset.size(), 6u);
    // -1 in 32-bit two's complement is four 0xFF bytes, so this expectation does not depend on
    // byte order.
    EXPECT_EQ(unset, (std::vector<uint8_t>{7, 255, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// Keys match exactly: a stored "position" is not this class's and goes to the base.
TEST(TrajectoryFrames, KeysMatchExactly)
{
    AtomFrame atom(Point3d(4, 5, 6), Point3d());
    std::vector<uint8_t> bytes = StoreObject(atom, 1);
    const std::string key = "Position";
    const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    // The write through the iterator needs a real match. Changing one letter keeps the name's
    // length, so the rest of the record stays where the reader expects it.
    ASSERT_NE(at, bytes.end());
    *at = 'p';
    auto loaded = LoadAs<AtomFrame>(bytes);
    ASSERT_NE(loaded, nullptr);
    // The load itself succeeds; the unmatched key merely leaves the position at its default
    // instead of (4, 5, 6).
    EXPECT_EQ(loaded->GetPosition(), Point3d());
}

TEST(TrajectoryFrames, ApplyOnlyToTheirKind)
{
    auto holder = std::make_unique<Object>(nullptr);
    auto* atom = new Atom3d(holder.get(), "C");
    auto* cell = new Cell3d(holder.get());
    cell->SetLengths(5.0, 5.0, 5.0);
    cell->SetAngles(90.0, 90.0, 90.0);

    AtomFrame atomFrame(Point3d(1, 2, 3), Point3d(9, 9, 9));
    CellFrame cellFrame(Point3d(90, 90, 120), Point3d(4, 4, 6));
    // Crossed on purpose: each frame gets the other kind of object and must leave it as it was,
    // the atom at the origin and c at 5.
    atomFrame.Apply(cell);
    cellFrame.Apply(atom);
    EXPECT_EQ(atom->GetXYZ(), Point3d());
    EXPECT_DOUBLE_EQ(cell->GetC(), 5.0);

    // The matching pairs prove that Apply does work, since an Apply that did nothing would pass
    // the checks above.
    atomFrame.Apply(atom);
    cellFrame.Apply(cell);
    EXPECT_EQ(atom->GetXYZ(), Point3d(1, 2, 3));
    EXPECT_DOUBLE_EQ(cell->GetC(), 6.0);
    // The third component of each point ends up in c and gamma, here 6 and 120 against the
    // starting 5 and 90.
    EXPECT_DOUBLE_EQ(cell->GetGamma(), 120.0);
}

// A trajectory of dynamics frames in a document: a checkpoint keeps every value and every
// association, and so do save and load.
TEST(TrajectoryFrames, DynamicsFramesSurviveCheckpointsAndSaving)
{
    ChemDoc doc;
    TreeRoot* root = doc.GetTreeRoot();
    auto* atom = new Atom3d(root, "O");
    atom->SetLabel("O1");
    // The atom frames hang under this object, not under their steps, so a step reaches its frame
    // only through the association that AddFrame makes.
    auto* store = new Object(root);
    auto* trajectory = new Trajectory();
    trajectory->SetLabel("run");
    trajectory->SetParent(root);
    for (int s = 0; s < 3; ++s) {
        // Each value depends on s, so mixed-up steps show: step 2 has energy -20, temperature 302,
        // time 1 and moves the atom to (2, 4, 0).
        auto* step = new DynamicsFrame(s, -10.0 * s, 300.0 + s, 0.5 * s);
        step->SetLabel("step" + std::to_string(s));
        step->SetParent(root);
        auto* frame = new AtomFrame(Point3d(s, 2 * s, 0), Point3d());
        frame->SetParent(store);
        step->AddFrame(atom, frame);
        trajectory->AddFrame(step);
    }

    // A failed ASSERT leaves only this lambda, so the checks of the other documents still run.
    const auto check = [](const TreeRoot* r, const char* when) {
        Object* o = r->FindDescendent("O1");
        ASSERT_NE(o, nullptr) << when;
        for (int s = 0; s < 3; ++s) {
            auto* step = dynamic_cast<DynamicsFrame*>(r->FindDescendent("step" + std::to_string(s)));
            ASSERT_NE(step, nullptr) << when;
            EXPECT_EQ(step->GetFrameNumber(), s) << when;
            EXPECT_EQ(step->GetEnergy(), -10.0 * s) << when;
            EXPECT_EQ(step->GetTemperature(), 300.0 + s) << when;
            EXPECT_EQ(step->GetTime(), 0.5 * s) << when;
            EXPECT_EQ(step->GetFrameCount(), 1) << when;
            // Moves the atom of the step's own association. If that were still an atom of another
            // tree, o would stay put, and one position cannot equal (0, 0, 0), (1, 2, 0) and (2,
            // 4, 0) in turn.
            step->Apply();
            EXPECT_EQ(static_cast<Atom3d*>(o)->GetXYZ(), Point3d(s, 2 * s, 0)) << when;
        }
    };
    check(root, "original");
    const std::unique_ptr<ChemDoc> checkpoint = doc.CreateCheckpoint();
    check(checkpoint->GetTreeRoot(), "checkpoint");

    CMemFile file;
    {
        // The inner scope ends the archive before Detach takes the buffer, and the flush pushes
        // out what the archive still holds.
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Flush();
    }
    const std::vector<uint8_t> bytes = file.Detach();
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    ChemDoc loaded;
    loaded.Serialize(ar);
    check(loaded.GetTreeRoot(), "loaded");
}

} // namespace
} // namespace Halcyne
