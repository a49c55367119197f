// The sphere and cylinder commands and the view synchronisation commands.
#include "commands/ShapeCommands.h"
#include "commands/SyncViewCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/surface/ShapeObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace commandtest {
namespace {

using namespace Halcyne;

// Runs commands on a small document and then looks at the document, the selection or the command
// itself. The shape test goes through CommandHistory, because it has to step back and forward
// again, while the view commands are run directly with Do, as they report that they are not
// undoable. The refused views are judged by a text dump of the document taken before and after the
// run.
TEST(ShapeCommands, EachRunAddsAShapeThatIsTheOnlySelection)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    // An atom is selected beforehand, so the count of one further down shows that a new shape
    // drops the older selection as well as taking it.
    Find(doc, "C1")->Select(false);
    CommandHistory history(doc);
    const std::unique_ptr<CmdCreateSphere> sphere = CmdCreateSphere::Create("ball one");
    ASSERT_TRUE(history.Run(*sphere));
    ASSERT_TRUE(history.Run(*CmdCreateCylinder::Create(nullptr)));
    TreeRoot* root = doc.GetTreeRoot();
    ASSERT_EQ(root->GetNumChildren(), 4);
    auto* ball = static_cast<SphereObject*>(root->GetChild(2));
    auto* rod = static_cast<CylinderObject*>(root->GetChild(3));
    ASSERT_TRUE(ball->IsA(SphereObject::classType));
    ASSERT_TRUE(rod->IsA(CylinderObject::classType));
    EXPECT_EQ(ball->GetLabel(), "ball one");
    EXPECT_TRUE(ball->GetColor() == Color::Blue());
    EXPECT_FLOAT_EQ(ball->GetRadius(), 1.0f);
    EXPECT_EQ(rod->GetLabel(), "") << "no label given, none set";
    EXPECT_EQ(root->GetNumSelected(TreeRoot::AllObjects), 1);
    EXPECT_TRUE(rod->IsSelected());
    // A replay after undo adds the shape again with its label.
    ASSERT_TRUE(history.Undo());
    // The first undo took back the cylinder and this one takes back the sphere, so the single redo
    // brings back just the sphere, again at index 2.
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Redo());
    root = doc.GetTreeRoot(); // undo restores a checkpoint: a new tree
    EXPECT_EQ(root->GetChild(2)->GetLabel(), "ball one");
    EXPECT_TRUE(root->GetChild(2)->IsSelected());
    EXPECT_FALSE(Find(doc, "C1")->IsSelected());
}

TEST(SyncViewCommands, SwitchTextsAreOffOnlyForOff)
{
    // Case does not matter but spaces do: OFF gives 0, while off with a blank before it is not
    // recognised and gives 1.
    const std::pair<const char*, int> cases[] = {{"ON", 1}, {"on", 1}, {"yes", 1}, {"", 1},
                                                 {"off", 0}, {"OFF", 0}, {"Off", 0}, {" off", 1}};
    for (const auto& [text, on] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CmdSetSyncedView::Create(text)->GetSwitch(), on);
        EXPECT_EQ(CmdSetUpdateView::Create(text)->GetSwitch(), on);
    }
    EXPECT_EQ(CmdSetSyncedView().GetSwitch(), 0);
    EXPECT_FALSE(CmdSetSyncedView().IsUndoable());
    EXPECT_FALSE(CmdSetUpdateView().IsUndoable());
    EXPECT_EQ(int(CmdSetUpdateView().GetUpdateHint()), 255);

    ChemDoc doc;
    ASSERT_TRUE(CmdSetUpdateView(1).Do(&doc));
    EXPECT_TRUE(doc.GetUpdateView());
    ASSERT_TRUE(CmdSetSyncedView(1).Do(&doc));
    EXPECT_TRUE(ChemDoc::GetSyncronizedViews());
    // The getter is static, so this switch is shared by the documents of the process; ending on 0
    // keeps it from leaking into later tests.
    ASSERT_TRUE(CmdSetSyncedView(0).Do(&doc));
    EXPECT_FALSE(ChemDoc::GetSyncronizedViews());
}

TEST(SyncViewCommands, AViewThatIsNoViewIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Matrix4x4 broken(Matrix4x4::IdentityMatrix);
    // One bad element in an identity matrix, later paired with the valid size 10, so that the
    // refusal has to come from a look at the matrix.
    broken.Set(1, 2, nan);
    struct Case {
        const char* name;
        Matrix4x4 matrix;
        float size;
    };
    const Case cases[] = {
        {"zero size", Matrix4x4(Matrix4x4::IdentityMatrix), 0.f},
        {"negative size", Matrix4x4(Matrix4x4::IdentityMatrix), -3.f},
        {"infinite size", Matrix4x4(Matrix4x4::IdentityMatrix), float(inf)},
        {"nan size", Matrix4x4(Matrix4x4::IdentityMatrix), float(nan)},
        {"nan in the matrix", broken, 10.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        BuildFixture(doc, Fixture::Molecule);
        const std::string before = DumpDocument(doc);
        CmdSyncView command(c.matrix, c.size);
        EXPECT_FALSE(command.Do(&doc));
        EXPECT_EQ(DumpDocument(doc), before);
    }
}

} // namespace
} // namespace commandtest
