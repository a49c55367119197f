// Drags: the steps of one drag merge into one history entry, and replaying that entry from the
// document before the drag gives what the live steps gave, mixed axes included.
#include "commands/MoveCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/ViewCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/object/Geometric.h"
#include "datamodel/object/Geometric2d.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"

#include <gtest/gtest.h>

#include <functional>

namespace commandtest {
namespace {

using namespace Halcyne;

// Every position of the tree and the view, as numbers.
std::vector<double> State(const ChemDoc& doc)
{
    // The layout is fixed so that two calls can be compared index by index: sixteen matrix entries
    // row by row (i = 6 reads row 1, column 2), then the view size, then the coordinates in tree
    // order. A step that added, removed or reordered positioned objects would shift the values
    // after it.
    std::vector<double> values;
    for (int i = 0; i < 16; ++i)
        values.push_back(doc.GetMatrix().Get(i / 4, i % 4));
    values.push_back(doc.GetViewSize());
    DescendentIterator it(doc.GetTreeRoot(), false);
    while (const Object* o = it.GetNext()) {
        // The class is tested before each static_cast. A 3D object adds three numbers, a 2D object
        // two, and an object of neither class adds nothing.
        if (o->IsA(Geometric::classType)) {
            const Point3d p = static_cast<const Geometric*>(o)->GetXYZ();
            values.insert(values.end(), {p.GetX(), p.GetY(), p.GetZ()});
        } else if (o->IsA(Geometric2d::classType)) {
            const Point2d p = static_cast<const Geometric2d*>(o)->GetXY();
            values.insert(values.end(), {p.GetX(), p.GetY()});
        }
    }
    return values;
}

void ExpectNear(const std::vector<double>& a, const std::vector<double>& b, double tolerance)
{
    // A size mismatch ends this helper before b is indexed past its end. It ends the helper alone;
    // the calling test goes on with its next statement.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "value " << i;
}

// One drag: step builds the command for step number i, which runs from 0 to 19, against the
// document of the current case.
struct DragCase {
    const char* name;
    const char* select; // "" for nothing
    std::function<std::unique_ptr<Command>(ChemDoc&, int step)> step;
};

OIV::Array MethylAtoms(const ChemDoc& doc)
{
    OIV::Array atoms;
    for (const char* label : {"H1", "H2", "H3"})
        atoms.push_back(OIV(Find(doc, label)));
    return atoms;
}

// The mixed-axes cases change axis from step to step. Turns about different axes do not commute,
// so adding up the angles per axis would not give the pose the live steps reach. Rotate, for
// example, passes (4,0,0), (0,7,0), (0,0,-5) and then starts over.
const DragCase kDrags[] = {
    {"Rotate", "",
     [](ChemDoc&, int i) { return std::make_unique<CmdRotate>(float(i % 3 == 0 ? 4 : 0), float(i % 3 == 1 ? 7 : 0), float(i % 3 == 2 ? -5 : 0), 0); }},
    {"RotateReplacing", "",
     [](ChemDoc&, int i) { return std::make_unique<CmdRotate>(float(i * 3), float(-i * 2), float(i), 1); }},
    {"Translate", "", [](ChemDoc&, int i) { return std::make_unique<CmdTranslate>(0.1f * i, -0.2f, 0.05f); }},
    {"Zoom", "", [](ChemDoc&, int i) { return std::make_unique<CmdZoom>(10.f + i); }},
    {"RotateSelectionMixedAxes", "EtOH",
     [](ChemDoc&, int i) {
         // One axis per step: i = 4 leaves remainder 1 and gives (0, 11, 0).
         return std::make_unique<CmdRotateSelection>(float(i % 3 == 0 ? 9 : 0), float(i % 3 == 1 ? 11 : 0),
                                                     float(i % 3 == 2 ? -7 : 0), false);
     }},
    {"RotateMoleculesMixedAxes", "",
     [](ChemDoc&, int i) { return std::make_unique<CmdRotateSelection>(float(i % 2 ? 6 : 0), float(i % 2 ? 0 : 8), 3.f, false); }},
    {"TranslateSelection", "shape1",
     [](ChemDoc&, int i) {
         // The y part differs from step to step (0, -0.1, -0.2 and so on), so multiplying one step
         // by twenty would not give the total. Over the drag the 3D offsets add up to (6, -19, 4)
         // and the 2D ones to (30, -10).
         auto command = std::make_unique<CmdTranslateSelection>(0.3f, -0.1f * i, 0.2f);
         command->Set2DTranslation(1.5f, -0.5f);
         return command;
     }},
    {"Torsion", "",
     [](ChemDoc& doc, int i) {
         // The angles 2.5, 3.5 up to 21.5 add up to 240. The atoms are looked up again at each
         // step, in the document passed in.
         return std::make_unique<CmdTorsion>(Point3d(1.52, 0, 0), Point3d(0, 0, 0), MethylAtoms(doc), 2.5 + i);
     }},
};

TEST(DragMerge, TwentyStepsAreOneEntryWhoseReplayEqualsTheLiveDrag)
{
    // A new document and history per case keep one drag's view and positions out of the next.
    for (const DragCase& drag : kDrags) {
        SCOPED_TRACE(drag.name);
        ChemDoc doc;
        BuildFixture(doc, Fixture::Annotations);
        doc.GetMatrix().SetRotation(Point3d(0.3, 1, 0.2), 25.0); // a view that is not the identity
        CommandHistory history(doc);
        // The selection goes through the history before the entries are counted, so its own entry
        // is not taken for one of the drag's.
        if (*drag.select != '\0') {
            CmdSelect select(Find(doc, drag.select), 0, 0);
            ASSERT_TRUE(history.Run(select));
        }
        const int entriesBefore = history.GetNumEntries();
        const std::vector<double> before = State(doc);
        for (int i = 0; i < 20; ++i) {
            std::unique_ptr<Command> step = drag.step(doc, i);
            // The step object is destroyed at the end of each pass, so Undo and Redo below have to
            // work from what the history itself holds.
            ASSERT_TRUE(history.Run(*step, true));
        }
        EXPECT_EQ(history.GetNumEntries(), entriesBefore + 1);
        const std::vector<double> live = State(doc);
        ASSERT_TRUE(history.Undo());
        ExpectNear(State(doc), before, 1e-6);
        ASSERT_TRUE(history.Redo()); // replays the merged command
        // The bound is wider than for the undo because the live values carry the rounding of
        // twenty successive steps, while the replay applies one merged command.
        ExpectNear(State(doc), live, 2e-3);
    }
}

TEST(DragMerge, RotationStepsOfOneAxisSumTheirAngles)
{
    CmdRotateSelection first(0, 10, 0, false);
    const CmdRotateSelection second(0, 5, 0, true);
    ASSERT_TRUE(first.Merge(&second));
    EXPECT_FLOAT_EQ(float(first.GetAngles().GetY()), 15.f);
    // The flag was false in the first command and true in the second; the merged command has it
    // set.
    EXPECT_TRUE(first.GetFlag());
    // Angle and matrix are both checked, since the merged command exposes both and they have to
    // agree: 10 + 5 gives one turn of 15 about Y.
    const Matrix4x4 expected(YAxis, 15.0);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(first.GetRotation().Get(i / 4, i % 4), expected.Get(i / 4, i % 4), 1e-12);
}

TEST(DragMerge, OnlyCommandsOfTheSameKindMerge)
{
    CmdRotate adding(1, 2, 3, 0);
    const CmdRotate replacing(1, 2, 3, 1);
    const CmdTranslate translate(1, 0, 0);
    // Same class and same angles, but the last argument differs, and that alone is enough to
    // refuse the merge.
    EXPECT_FALSE(adding.Merge(&replacing));
    EXPECT_FALSE(adding.Merge(&translate));
    CmdTorsion torsion(Point3d(1, 0, 0), Point3d(), OIV::Array(), 3.0);
    const CmdTorsion half(Point3d(0, 1, 0), Point3d(), OIV::Array(), 0.5);
    // The two torsions have different first points and still merge; their angles add up, 3 + 0.5 =
    // 3.5.
    ASSERT_TRUE(torsion.Merge(&half));
    EXPECT_DOUBLE_EQ(torsion.GetAngle(), 3.5);
    CmdZoom zoom(5);
    const CmdZoom later(12);
    // A zoom carries a size, not a change of size, so the later one replaces the earlier: 12, not
    // 17.
    ASSERT_TRUE(zoom.Merge(&later));
    EXPECT_FLOAT_EQ(zoom.GetSize(), 12.f);
}

} // namespace
} // namespace commandtest
