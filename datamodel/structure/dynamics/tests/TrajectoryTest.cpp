// Trajectories and trajectory frames: stepping, associations, deletion watches, copies and
// documents.
#include "datamodel/structure/dynamics/Trajectory.h"

#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/dynamics/TrajectoryFrame.h"
#include "datamodel/structure/tests/StructureTestObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Halcyne::trajectorytest {

using structuretest::DestroyNode;
using structuretest::TestMarker;
using structuretest::TestPositionFrame;

// Checks how trajectories step, hold their associations, forget destroyed nodes, and survive
// copying and saving. Every test but the empty-trajectory one builds a Simulation, acts on its
// trajectory or steps, and reads the outcome from marker positions, frame counts or the log kept
// by TestPositionFrame. That log is shared between tests, so a test that reads it clears it first.
// The cast in PositionOf is unchecked: the object handed over must be a Geometric3d.
Point3d PositionOf(const Object* object)
{
    return static_cast<const Geometric3d*>(object)->GetXYZ();
}

// Two markers P and Q moved by three steps; step s puts P at (s, 0, 0) and Q at (0, s, 0). The
// object frames live under a store object, the steps under the trajectory's parent.
struct Simulation {
    // Members are initialised in the order they stand, so doc must come before root, and root
    // before the nodes built from it.
    ChemDoc doc;
    TreeRoot* root = doc.GetTreeRoot();
    TestMarker* p = new TestMarker(root, Point3d(0, 0, 0), "P");
    TestMarker* q = new TestMarker(root, Point3d(0, 0, 0), "Q");
    Object* store = new Object(root);
    Trajectory* trajectory = new Trajectory();
    std::vector<TrajectoryFrame*> steps;

    Simulation()
    {
        store->SetLabel("store");
        trajectory->SetLabel("run");
        trajectory->SetParent(root);
        // Counting from 1 keeps every step away from the origin where the markers start. The
        // store's children come out as P1, Q1, P2, Q2, P3, Q3, and tests below fetch object frames
        // by that index.
        for (int s = 1; s <= 3; ++s) {
            auto* step = new TrajectoryFrame();
            step->SetLabel("step" + std::to_string(s));
            step->SetParent(root);
            step->AddFrame(p, Frame(Point3d(s, 0, 0)));
            step->AddFrame(q, Frame(Point3d(0, s, 0)));
            trajectory->AddFrame(step);
            steps.push_back(step);
        }
    }

    TestPositionFrame* Frame(const Point3d& at)
    {
        auto* frame = new TestPositionFrame(at);
        frame->SetParent(store);
        return frame;
    }

    // The step applied last, read from P: "1", "2", "3".
    std::string Where() const { return std::to_string(static_cast<int>(PositionOf(p).GetX())); }
};

// Makes five calls in each direction, starting with no current step. The fourth finds nothing left
// and returns false, and the fifth begins again where the first did.
TEST(TrajectoryTest, SteppingStopsAtEitherEndAndThenStartsAgain)
{
    const struct {
        const char* name;
        bool (Trajectory::*step)();
        std::vector<std::string> expected; // the step applied, "-" for false
    } cases[] = {
        {"next", &Trajectory::ApplyNextFrame, {"1", "2", "3", "-", "1"}},
        {"previous", &Trajectory::ApplyPreviousFrame, {"3", "2", "1", "-", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Simulation run;
        for (const std::string& expected : c.expected) {
            const bool applied = (run.trajectory->*c.step)();
            EXPECT_EQ(applied ? run.Where() : "-", expected);
        }
    }
    Simulation run;
    EXPECT_TRUE(run.trajectory->ApplyLastFrame());
    EXPECT_EQ(PositionOf(run.q), Point3d(0, 3, 0));
    EXPECT_TRUE(run.trajectory->ApplyFirstFrame());
    EXPECT_EQ(run.Where(), "1");
}

TEST(TrajectoryTest, AnEmptyTrajectoryAppliesNothing)
{
    Trajectory trajectory;
    EXPECT_FALSE(trajectory.ApplyFirstFrame());
    EXPECT_FALSE(trajectory.ApplyNextFrame());
    EXPECT_FALSE(trajectory.ApplyPreviousFrame());
    EXPECT_EQ(trajectory.GetFrameCount(), 0);
}

TEST(TrajectoryTest, RemovingTheCurrentFrameLeavesNone)
{
    Simulation run;
    run.trajectory->ApplyNextFrame();
    run.trajectory->ApplyNextFrame();
    run.trajectory->RemoveFrame(run.steps[0]); // not current: step 2 stays current
    EXPECT_EQ(run.trajectory->GetFrameCount(), 2);
    // Step 2 moved from place 1 to place 0 when step 1 went. Had the trajectory kept the old
    // place, it would take step 3 for the current one and this call would return false.
    EXPECT_TRUE(run.trajectory->ApplyNextFrame());
    EXPECT_EQ(run.Where(), "3");
    run.trajectory->RemoveFrame(run.steps[2]);
    EXPECT_TRUE(run.trajectory->ApplyNextFrame()); // from none: the first, step 2
    EXPECT_EQ(run.Where(), "2");
    run.trajectory->AddFrame(run.steps[1]); // already held
    run.trajectory->AddFrame(nullptr);
    EXPECT_EQ(run.trajectory->GetFrameCount(), 1);
}

// The first four adds are refused and leave the two associations made by Simulation: an object has
// at most one frame, a frame serves at most one object, and neither may be null.
TEST(TrajectoryTest, AssociationsAreOneToOne)
{
    Simulation run;
    TrajectoryFrame* step = run.steps[0];
    TestMarker* r = new TestMarker(run.root, Point3d(0, 0, 0), "R");
    step->AddFrame(run.p, run.Frame(Point3d(7, 7, 7))); // P has a frame already
    auto* used = static_cast<ObjectFrame*>(run.store->GetChild(0));
    step->AddFrame(r, used); // that frame belongs to P
    step->AddFrame(nullptr, run.Frame(Point3d(1, 1, 1)));
    step->AddFrame(r, nullptr);
    EXPECT_EQ(step->GetFrameCount(), 2);
    step->RemoveObject(run.q);
    EXPECT_EQ(step->GetFrameCount(), 1);
    step->RemoveFrame(used);
    EXPECT_EQ(step->GetFrameCount(), 0);
    // Removing the association neither destroyed the frame nor left it tied to P, so R, refused
    // above, can now have it.
    step->AddFrame(r, used);
    EXPECT_EQ(step->GetFrameCount(), 1);
}

TEST(TrajectoryTest, ObjectFramesApplyInTheOrderTheyWereAdded)
{
    Simulation run;
    TrajectoryFrame* step = run.steps[1];
    TestPositionFrame::Log().clear();
    step->Apply();
    EXPECT_EQ(TestPositionFrame::Log(), (std::vector<std::string>{"P", "Q"}));
    // Removing P and adding it again puts it behind Q, which turns the logged order round.
    step->RemoveObject(run.p);
    step->AddFrame(run.p, run.Frame(Point3d(5, 0, 0)));
    TestPositionFrame::Log().clear();
    step->Apply();
    EXPECT_EQ(TestPositionFrame::Log(), (std::vector<std::string>{"Q", "P"}));
    ObjectFrame plain;
    plain.Apply(run.p); // the base frame applies nothing
    EXPECT_EQ(run.Where(), "5");
}

// Runs the same deletions with tree events on and off, since dead frames and objects have to be
// dropped in both cases.
TEST(TrajectoryTest, DestroyedFramesAndObjectsAreForgotten)
{
    for (const bool notify : {true, false}) {
        SCOPED_TRACE(notify ? "destroyed with notification" : "destroyed unheard");
        Simulation run;
        TreeNode::SetEventNotify(notify);
        DestroyNode(run.steps[1]);
        DestroyNode(run.q);
        // Index 4 holds only because destroying step 2 and Q leaves their object frames in the
        // store, so none of its six children has shifted.
        DestroyNode(run.store->GetChild(4)); // P's frame of step 3
        // The switch is static and would stay off for whatever runs later, so it goes back on
        // before the checks.
        TreeNode::SetEventNotify(true);
        run.q = new TestMarker(run.root, Point3d(0, 0, 0), "Q"); // may reuse an address

        EXPECT_EQ(run.trajectory->GetFrameCount(), 2);
        EXPECT_EQ(run.steps[0]->GetFrameCount(), 1);
        EXPECT_EQ(run.steps[2]->GetFrameCount(), 0);
        TestPositionFrame::Log().clear();
        // Steps 1 and 3 remain. Step 3 has lost both associations but still applies successfully,
        // so the log holds only the P of step 1, and the third call finds the end.
        EXPECT_TRUE(run.trajectory->ApplyNextFrame());
        EXPECT_TRUE(run.trajectory->ApplyNextFrame());
        EXPECT_FALSE(run.trajectory->ApplyNextFrame());
        EXPECT_EQ(TestPositionFrame::Log(), (std::vector<std::string>{"P"}));
        run.steps[0]->AddFrame(run.q, run.Frame(Point3d(0, 9, 0)));
        EXPECT_EQ(run.steps[0]->GetFrameCount(), 2);
    }
}

// The steps are children of root, not of the trajectory, so they outlive it. Destroying step 1
// afterwards must not reach back to the dead trajectory, and step 2 must still notice when P goes.
TEST(TrajectoryTest, DestroyingATrajectoryLeavesItsFrames)
{
    Simulation run;
    DestroyNode(run.trajectory);
    DestroyNode(run.steps[0]);
    EXPECT_EQ(run.steps[1]->GetFrameCount(), 2);
    DestroyNode(run.p);
    EXPECT_EQ(run.steps[1]->GetFrameCount(), 1);
}

TEST(TrajectoryTest, ACopiedDocumentStepsThroughTheCopiedFrames)
{
    Simulation run;
    run.trajectory->ApplyNextFrame();
    const auto copy = run.doc.CreateCheckpoint();
    TreeRoot* root = copy->GetTreeRoot();
    Trajectory* trajectory = structuretest::FindLabelledAs<Trajectory>(root, "run");
    ASSERT_NE(trajectory, nullptr);
    Object* p = root->FindDescendent("P");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(trajectory->GetFrameCount(), 3);
    EXPECT_TRUE(trajectory->ApplyNextFrame()); // step 1 was current in the copy too
    EXPECT_EQ(PositionOf(p), Point3d(2, 0, 0));
    EXPECT_EQ(run.Where(), "1");

    // Nothing of the copy points into the original.
    DestroyNode(run.store);
    DestroyNode(run.steps[2]);
    EXPECT_EQ(trajectory->GetFrameCount(), 3);
    // The copy still reaches its step 3, although the original's step 3 and object frames are
    // gone.
    EXPECT_TRUE(trajectory->ApplyNextFrame());
    EXPECT_EQ(PositionOf(p), Point3d(3, 0, 0));
}

TEST(TrajectoryTest, ADocumentKeepsFramesCurrentFrameAndAssociations)
{
    Simulation run;
    run.steps[1]->RemoveObject(run.p);
    run.steps[1]->AddFrame(run.p, run.Frame(Point3d(2, 0, 0))); // Q before P in step 2
    run.trajectory->ApplyNextFrame();
    run.trajectory->ApplyNextFrame();
    const std::vector<uint8_t> bytes = structuretest::SaveDocument(run.doc);
    EXPECT_EQ(structuretest::SaveDocument(run.doc), bytes);

    const auto loaded = structuretest::LoadDocument(bytes);
    TreeRoot* root = loaded->GetTreeRoot();
    Trajectory* trajectory = structuretest::FindLabelledAs<Trajectory>(root, "run");
    ASSERT_NE(trajectory, nullptr);
    Object* p = root->FindDescendent("P");
    Object* q = root->FindDescendent("Q");
    ASSERT_TRUE(p && q);
    EXPECT_EQ(trajectory->GetFrameCount(), 3);
    // Step 2 is current: the next step is 3.
    TestPositionFrame::Log().clear();
    EXPECT_TRUE(trajectory->ApplyNextFrame());
    EXPECT_EQ(PositionOf(p), Point3d(3, 0, 0));
    EXPECT_EQ(PositionOf(q), Point3d(0, 3, 0));
    EXPECT_TRUE(trajectory->ApplyPreviousFrame());
    // Step 3 logs P, Q and step 2 logs Q, P, so the changed order within step 2 survived the round
    // trip.
    EXPECT_EQ(TestPositionFrame::Log(), (std::vector<std::string>{"P", "Q", "Q", "P"}));

    // The loaded associations and frames are watched.
    auto* step2 = static_cast<TrajectoryFrame*>(root->FindDescendent("step2"));
    ASSERT_NE(step2, nullptr);
    // Losing P leaves step 2 with Q alone, and losing step 2 leaves the trajectory with steps 1
    // and 3.
    DestroyNode(p);
    EXPECT_EQ(step2->GetFrameCount(), 1);
    DestroyNode(step2);
    EXPECT_EQ(trajectory->GetFrameCount(), 2);
}

} // namespace Halcyne::trajectorytest
