// The mouse tools in a real window: the control is made through its C boundary inside a
// container window, as the container program makes it, on an Xvfb server of the test's own;
// Qt Test mouse, wheel and key events go to its view while it holds a small protein. Each
// gesture is checked against the history (one entry per drag, undo restoring the canonical
// dump) and the selection against the renderer's own projection.
#include "commands/MonitorCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/ViewCommands.h"
#include "control/api/ViewerControlAbi.h"
#include "control/core/ControlView.h"
#include "control/core/VeskControl.h"
#include "control/core/tests/PrivateXServer.h"
#include "control/core/tests/TestCommands.h"
#include "control/menu/ContextMenu.h"
#include "control/menu/EditDisplayCommands.h"
#include "control/settings/ViewerSettings.h"
#include "control/tools/ControlTools.h"
#include "control/tools/MouseTool.h"
#include "datamodel/measure/DihedralMonitor.h"
#include "datamodel/measure/DistanceMonitor.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/tests/RealisticDocument.h"
#include "renderer/RenderWGL.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QMenu>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>
#include <cstdlib>
#include <set>

using Halcyne::Atom;
using Halcyne::Object;
using Halcyne::Point3d;

namespace {

// The torsion test needs residues with a neighbour on both sides, which leaves it residues 1 to 4
// of these six.
constexpr int kResidues = 6;

// Keeps the context menu (a modal popup) from opening while it lives.
struct ControlMenuOff {
    // The switch is static and so shared by every control in the process. The destructor turns it
    // on again whatever it was before, and copying is forbidden because a copy's end would turn it
    // on too early.
    ControlMenuOff() { CqvxVeskCtrl::SetEnableContextMenu(false); }
    ~ControlMenuOff() { CqvxVeskCtrl::SetEnableContextMenu(true); }
    ControlMenuOff(const ControlMenuOff&) = delete;
    ControlMenuOff& operator=(const ControlMenuOff&) = delete;
};

// Gives each test a new window, control and protein, with the rotate tool chosen. The helpers turn
// model positions into view pixels and send the events there, so the tests aim at atoms by where
// the renderer draws them.
class WindowFixture : public ::testing::Test {
protected:
    WindowFixture()
    {
        // These options are static and outlive a control, so they are set for each test; otherwise
        // a test that switched to the lasso could change the next one. The tolerance of 2 is also
        // the one LoneAtom picks with.
        ProcessOptions::SetPickingTolerance(2);
        ProcessOptions::SetRotateMode(0);
        ProcessOptions::SetSelectMode(0);
        window.resize(480, 360);
        DunmereSite site{};
        handle = DunmereCreateControl(&site, &window);
        control = static_cast<CqvxVeskCtrl*>(DunmereControlWidget(handle));
        control->resize(window.size());
        window.show();
        // The tests read pixels from the screen and picks from the renderer, so the window has to
        // be shown by the X server before the model is set up.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        chain = Halcyne::realistic::AddProteinChain(Doc().GetTreeRoot(), kResidues);
        SetAtomStyle(*control, 3);
        CmdFitView fit;
        control->Execute(fit, 0, 1);
        // Clearing the history after the fit keeps the setup out of what the tests count and undo.
        control->GetViewerDocument().ResetHistory();
        control->UpdateView(0);
        QApplication::processEvents();
        control->SelectTool(CqvxVeskCtrl::kRotateToolId);
    }
    // The destructor body runs before the members are destroyed, so the control goes through its C
    // boundary while its container window still exists.
    ~WindowFixture() override { DunmereDestroyControl(handle); }

    Halcyne::ChemDoc& Doc() { return control->GetDoc(); }
    QWidget* View() { return control->GetView(); }
    int History() { return control->GetViewerDocument().GetUndoList().GetCount(); }
    std::string Dump() { return controltest::Dump(Doc()); }
    // Where the renderer draws a model point, in the view's pixels.
    QPointF Project(const Point3d& p)
    {
        // ModelToScreen writes its result into its argument, so it works on a copy.
        Point3d s = p;
        control->GetRenderer()->ModelToScreen(s);
        return QPointF(s.GetX(), s.GetY());
    }
    QPoint Pixel(const Point3d& p) { return Project(p).toPoint(); }
    // Goes through the chain's residues and takes their direct children that are 3-D atoms,
    // leaving out anything else a residue holds. It reads the chain member, which must point into
    // the current document.
    std::vector<Halcyne::Atom3d*> Atoms()
    {
        std::vector<Halcyne::Atom3d*> atoms;
        for (int r = 0; r < chain->GetNumChildren(); ++r)
            for (int i = 0; i < chain->GetChild(r)->GetNumChildren(); ++i)
                if (chain->GetChild(r)->GetChild(i)->IsA(Halcyne::Atom3d::classType))
                    atoms.push_back(static_cast<Halcyne::Atom3d*>(chain->GetChild(r)->GetChild(i)));
        return atoms;
    }
    // An atom whose pixel picks it alone, so that a click there means that atom.
    Halcyne::Atom3d* LoneAtom(int skip = 0)
    {
        // Tries the atoms in chain order and asks the tools what a pick at each one's pixel would
        // choose. skip is counted down only for atoms that pass, so LoneAtom(3) returns the fourth
        // such atom; null means there are too few of them.
        for (Halcyne::Atom3d* atom : Atoms()) {
            const QPoint at = Pixel(atom->GetXYZ());
            uint32_t chosen = 0;
            Halcyne::OIDArray hits;
            control->GetTools().PickInSquare(at.x(), at.y(), 2, hits);
            control->GetTools().ChooseFrontmost(hits, at.x(), at.y(), 2, chosen);
            if (chosen == atom->GetOID() && skip-- == 0)
                return atom;
        }
        return nullptr;
    }
    // Press, moves in steps and release, with the modifiers on every event.
    void Drag(QPoint from, QPoint to, int steps, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(View(), button, mods, from);
        for (int i = 1; i <= steps; ++i) {
            // Multiplying before dividing keeps rounding errors from adding up, and the last step
            // lands exactly on the end point. From (60, 60) to (160, 120) in 10 steps, each move
            // is (10, 6). steps must be at least 1, or the release follows the press without a
            // move.
            const QPoint at = from + (to - from) * i / steps;
            QTest::mouseEvent(QTest::MouseMove, View(), Qt::NoButton, mods, at);
        }
        QTest::mouseRelease(View(), button, mods, to);
    }
    void Wheel(int delta)
    {
        const QPointF at(100, 100);
        // The delta is in eighths of a degree, as Qt counts it, so 120 is one notch of a common
        // wheel.
        QWheelEvent event(at, View()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(), &event);
    }
    // The view as the screen shows it once the pending paints are done.
    QImage Screenshot()
    {
        // repaint() paints at once, and the wait gives the X server time to show it. Grabbing
        // window 0 takes the screen itself at the view's place, so whatever lies over the view is
        // in the picture too.
        View()->repaint();
        QTest::qWait(100);
        const QPoint origin = View()->mapToGlobal(QPoint(0, 0));
        return View()->screen()->grabWindow(0, origin.x(), origin.y(), View()->width(), View()->height()).toImage();
    }
    int SelectedAtoms() { return Doc().GetTreeRoot()->GetNumSelected(Atom::classType, 0); }

    QWidget window;
    // The handle belongs to the fixture until its destructor gives it back. control and chain are
    // borrowed: the control ends with the handle, and chain goes stale when an undo replaces the
    // document's objects.
    DunmereControl* handle = nullptr;
    CqvxVeskCtrl* control = nullptr;
    Halcyne::AminoAcidChain* chain = nullptr;
};

TEST_F(WindowFixture, ClickSelectsEmptySpaceDeselectsShiftToggles)
{
    Halcyne::Atom3d* first = LoneAtom();
    Halcyne::Atom3d* second = LoneAtom(3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(View(), Qt::LeftButton, {}, Pixel(first->GetXYZ()));
    EXPECT_TRUE(first->IsSelected());
    EXPECT_EQ(SelectedAtoms(), 1);
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, Pixel(second->GetXYZ()));
    EXPECT_TRUE(first->IsSelected());
    EXPECT_TRUE(second->IsSelected());
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, Pixel(first->GetXYZ()));
    EXPECT_FALSE(first->IsSelected());
    // The corner of the view is free of the fitted model, so this is a click on nothing, which
    // without Shift clears the selection.
    QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(SelectedAtoms(), 0);
}

TEST_F(WindowFixture, EachDragIsOneEntryAndUndoRestores)
{
    // The same drag for the two tools that move the view or, with Ctrl, the selection. Every case
    // must behave alike in the history, whatever it changes.
    struct Case {
        const char* what;
        int tool;
        Qt::KeyboardModifiers mods;
    } cases[] = {{"rotate", CqvxVeskCtrl::kRotateToolId, {}},
                 {"rotate the selection", CqvxVeskCtrl::kRotateToolId, Qt::ControlModifier},
                 {"translate", CqvxVeskCtrl::kTranslateToolId, {}},
                 {"translate the selection", CqvxVeskCtrl::kTranslateToolId, Qt::ControlModifier}};
    for (const Case& c : cases) {
        // Undo restores a copy of the document: objects are found again each time.
        chain = static_cast<Halcyne::AminoAcidChain*>(Doc().GetTreeRoot()->GetChild(0));
        Halcyne::Atom3d* atom = LoneAtom();
        ASSERT_NE(atom, nullptr);
        control->SelectTool(c.tool);
        // The atom's residue is selected so that the Ctrl cases have something to move. This is
        // done before the dump and the count are taken, so the single undo below has to lead back
        // to the selected state.
        CmdSelect select(atom->GetParent(), 0, 0);
        control->Execute(select, 0, 1);
        const std::string before = Dump();
        const int entries = History();
        Drag(QPoint(60, 60), QPoint(160, 120), 10, c.mods);
        // The drag sends ten moves, so one new entry means that their commands were joined.
        EXPECT_EQ(History(), entries + 1) << c.what;
        // Compared inside EXPECT_TRUE so that a failure doesn't print two whole document dumps.
        EXPECT_TRUE(Dump() != before) << c.what;
        control->Undo();
        EXPECT_TRUE(Dump() == before) << c.what;
    }
}

TEST_F(WindowFixture, SelectionMoveIsOneEntryAndUndoRestores)
{
    control->SelectTool(CqvxVeskCtrl::kSelectToolId);
    Halcyne::Atom3d* atom = LoneAtom();
    ASSERT_NE(atom, nullptr);
    const QPoint at = Pixel(atom->GetXYZ());
    // The atom has to be selected first: a drag that starts on a selected atom moves the
    // selection, while one from empty space draws a band.
    QTest::mouseClick(View(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(atom->IsSelected());
    const std::string before = Dump();
    const int entries = History();
    Drag(at, at + QPoint(40, 25), 8);
    EXPECT_EQ(History(), entries + 1);
    // The atom is read before the undo, because undo puts other objects in the place of these.
    const QPointF moved = Project(atom->GetXYZ());
    // The start was rounded to a whole pixel, which alone can account for half a pixel; the rest
    // of the 1.5 is room for the move's own rounding.
    EXPECT_NEAR(moved.x(), at.x() + 40, 1.5);
    EXPECT_NEAR(moved.y(), at.y() + 25, 1.5);
    control->Undo();
    EXPECT_TRUE(Dump() == before);
}

TEST_F(WindowFixture, DragBackToItsStartSelectsNothing)
{
    Halcyne::Atom3d* atom = LoneAtom();
    ASSERT_NE(atom, nullptr);
    const QPoint at = Pixel(atom->GetXYZ());
    QTest::mousePress(View(), Qt::LeftButton, {}, at);
    // The pointer goes 30 pixels away and returns to one pixel from the press. The release is
    // within the picking tolerance, so a test of the two end points alone would take this for a
    // click and select the atom.
    for (const QPoint& p : {at + QPoint(30, 0), at + QPoint(30, 30), at + QPoint(1, 1)})
        QTest::mouseEvent(QTest::MouseMove, View(), Qt::NoButton, {}, p);
    QTest::mouseRelease(View(), Qt::LeftButton, {}, at + QPoint(1, 1));
    EXPECT_EQ(SelectedAtoms(), 0);
}

TEST_F(WindowFixture, WheelPageUpAndZoomDragJoinOneZoomEntry)
{
    const int entries = History();
    const double start = Doc().GetViewSize();
    Wheel(120);
    Wheel(120);
    // Each notch multiplies the view size by exp(0.12), so two give exp(0.24), about 1.27: a size
    // of 10 becomes 12.7. The tolerance is a thousandth of the starting size.
    EXPECT_NEAR(Doc().GetViewSize(), start * std::exp(0.24), 1e-3 * start);
    QTest::keyClick(View(), Qt::Key_PageUp);
    // Changing the tool between the key and the drag must not start a new entry either.
    control->SelectTool(CqvxVeskCtrl::kZoomToolId);
    Drag(QPoint(100, 100), QPoint(100, 160), 6);
    // Two notches, one key press and a drag of six moves all end up in the same entry.
    EXPECT_EQ(History(), entries + 1);
    EXPECT_EQ(control->GetViewerDocument().GetUndoName(), "Zoom");
}

TEST_F(WindowFixture, HeldArrowIsOneEntryTwoPressesTwo)
{
    const int entries = History();
    // X11 repeats a held key as auto-repeated release and press pairs.
    QTest::simulateEvent(View(), true, Qt::Key_Left, {}, QString(), false);
    // With the first press this makes five presses of the key, but the pairs are marked as
    // auto-repeat, and only the last release is a real one. A tool that ended its gesture at any
    // release would leave five entries.
    for (int i = 0; i < 4; ++i) {
        QTest::simulateEvent(View(), false, Qt::Key_Left, {}, QString(), true);
        QTest::simulateEvent(View(), true, Qt::Key_Left, {}, QString(), true);
    }
    QTest::simulateEvent(View(), false, Qt::Key_Left, {}, QString(), false);
    EXPECT_EQ(History(), entries + 1);
    // This press comes after a real release, so it begins an entry of its own.
    QTest::keyClick(View(), Qt::Key_Left);
    EXPECT_EQ(History(), entries + 2);
}

TEST_F(WindowFixture, RightPressEndsADrag)
{
    const int entries = History();
    QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(50, 50));
    for (int x = 60; x <= 120; x += 10)
        QTest::mouseEvent(QTest::MouseMove, View(), Qt::NoButton, {}, QPoint(x, 50));
    // The state the drag has reached before the right button goes down. Nothing sent later may
    // change it.
    const std::string during = Dump();
    // Must come before the right button is used: a modal menu would run its own event loop and
    // hold up the test.
    ControlMenuOff menuOff;
    QTest::mousePress(View(), Qt::RightButton, {}, QPoint(120, 50));
    QTest::mouseEvent(QTest::MouseMove, View(), Qt::NoButton, {}, QPoint(200, 50));
    QTest::mouseRelease(View(), Qt::RightButton, {}, QPoint(200, 50));
    // The left button is released last, after the drag has already ended, and must neither move
    // anything nor add an entry.
    QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(200, 50));
    EXPECT_TRUE(Dump() == during) << "nothing after the right press";
    EXPECT_EQ(History(), entries + 1) << "what ran stays";
}

TEST_F(WindowFixture, TwoDoubleClicksClimbFromAtomToResidueToChain)
{
    Halcyne::Atom3d* atom = LoneAtom(5);
    ASSERT_NE(atom, nullptr);
    const QPoint at = Pixel(atom->GetXYZ());
    // Qt reports a double click as press, release, double click and release; the plain click
    // supplies the first two. Clicking doesn't move the view, so the same pixel serves for both
    // rounds.
    const auto doubleClick = [&] {
        QTest::mouseClick(View(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(View(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(View(), Qt::LeftButton, {}, at);
    };
    doubleClick();
    EXPECT_TRUE(atom->GetParent()->IsSelected());
    // The first double click may climb one level only; without this check, a jump straight to the
    // chain would pass as well.
    EXPECT_FALSE(chain->IsSelected());
    doubleClick();
    EXPECT_TRUE(chain->IsSelected());
}

// Atoms whose projected centres lie inside the test, well clear of its edge; and those clearly out.
struct Expected {
    std::set<const Object*> inside;
    std::set<const Object*> outside;
};

TEST_F(WindowFixture, BoxAndLassoSelectTheAtomsWhoseCentresLieInside)
{
    control->SelectTool(CqvxVeskCtrl::kSelectToolId);
    // A QRect made from two points includes both, so right() is 330 and bottom() is 270, the very
    // pixels where the drag ends.
    const QRect box(QPoint(150, 90), QPoint(330, 270));
    // Sorts the atoms by their projected centres. An atom that isn't clear of the edge goes into
    // neither set, so a rounding of one pixel can't decide the test.
    const auto classify = [&](auto inside, auto clear) {
        Expected e;
        for (Halcyne::Atom3d* atom : Atoms()) {
            const QPointF p = Project(atom->GetXYZ());
            if (!clear(p))
                continue;
            (inside(p) ? e.inside : e.outside).insert(atom);
        }
        return e;
    };
    const auto boxInside = [&](QPointF p) { return box.contains(p.toPoint()); };
    // Measures the distance to each edge's whole line, so some atoms far outside the box are left
    // out too. For example, x = 151.5 is only 1.5 from the left edge at 150 and is skipped,
    // whatever its y.
    const auto boxClear = [&](QPointF p) {
        return std::abs(p.x() - box.left()) > 2 && std::abs(p.x() - box.right()) > 2 && std::abs(p.y() - box.top()) > 2 &&
               std::abs(p.y() - box.bottom()) > 2;
    };
    // Start on empty space outside the model.
    const Expected e = classify(boxInside, boxClear);
    // Without a few atoms on each side, the loops below would check nothing and still pass.
    ASSERT_GE(e.inside.size(), 3u);
    ASSERT_GE(e.outside.size(), 3u);
    Drag(box.topLeft(), box.bottomRight(), 5);
    for (const Object* a : e.inside)
        EXPECT_TRUE(a->IsSelected());
    for (const Object* a : e.outside)
        EXPECT_FALSE(a->IsSelected());
    // Shift toggles them: all inside go off.
    Drag(box.topLeft(), box.bottomRight(), 5, Qt::ShiftModifier);
    for (const Object* a : e.inside)
        EXPECT_FALSE(a->IsSelected());

    // A lasso: a triangle.
    ProcessOptions::SetSelectMode(1);
    const QPolygon triangle({QPoint(120, 300), QPoint(380, 300), QPoint(250, 60)});
    const auto lassoInside = [&](QPointF p) { return triangle.containsPoint(p.toPoint(), Qt::WindingFill); };
    // A slanted edge has no simple distance test, so the point is shifted by up to 2 pixels each
    // way. If any of the 25 places gives another answer, the atom is too close to the edge.
    const auto lassoClear = [&](QPointF p) {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (lassoInside(p + QPointF(dx, dy)) != lassoInside(p))
                    return false;
        return true;
    };
    const Expected l = classify(lassoInside, lassoClear);
    ASSERT_GE(l.inside.size(), 3u);
    QTest::mousePress(View(), Qt::LeftButton, {}, triangle[0]);
    // Three edges of eight moves each. For the third edge corner % 3 is 0, which brings the
    // pointer back to the first corner and closes the lasso.
    for (int corner = 1; corner <= 3; ++corner) {
        const QPoint from = triangle[corner - 1];
        const QPoint to = triangle[corner % 3];
        for (int i = 1; i <= 8; ++i)
            QTest::mouseEvent(QTest::MouseMove, View(), Qt::NoButton, {}, from + (to - from) * i / 8);
    }
    QTest::mouseRelease(View(), Qt::LeftButton, {}, triangle[0]);
    for (const Object* a : l.inside)
        EXPECT_TRUE(a->IsSelected());
    for (const Object* a : l.outside)
        EXPECT_FALSE(a->IsSelected());
    // Puts the static option back. A failed ASSERT leaves the test before this line, which is why
    // the fixture sets the mode for each test as well.
    ProcessOptions::SetSelectMode(0);
}

TEST_F(WindowFixture, BoxBandIsPaintedInTheBandColour)
{
    control->SelectTool(CqvxVeskCtrl::kSelectToolId);
    // The button stays down until after the first picture, because the band exists only during the
    // drag.
    QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(20, 20));
    for (const QPoint& p : {QPoint(60, 50), QPoint(120, 90), QPoint(200, 140)})
        QTest::mouseEvent(QTest::MouseMove, View(), Qt::NoButton, {}, p);
    const CRect box = control->GetTools().GetCurrentTool()->GetBandFeedback().box;
    EXPECT_EQ(box, CRect(20, 20, 200, 140));
    const QImage shot = Screenshot();
    // The picture is written below the working directory for a person to look at; no check reads
    // it.
    QDir().mkpath("control_pictures");
    shot.save("control_pictures/tool_box_band.png");
    const Halcyne::Color band = control->GetTools().GetCurrentTool()->GetBandColor();
    // The comparisons below mask with 0xFFFFFF to drop the alpha byte, which a screen picture and
    // a colour built by hand need not share.
    const QRgb expected = qRgb(band.GetR(), band.GetG(), band.GetB());
    // The outline of the box from (20, 20) to (200, 140), right and bottom excluded: its edges
    // (within a pixel, as the paint engine rounds), not its inside.
    const auto near = [&](const QImage& image, QPoint p) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if ((image.pixel(p + QPoint(dx, dy)) & 0xFFFFFF) == (expected & 0xFFFFFF))
                    return true;
        return false;
    };
    // One point on each edge. The right and bottom ones are at 199 and 139, since 200 and 140 are
    // already outside the box.
    for (const QPoint& p : {QPoint(100, 20), QPoint(20, 80), QPoint(199, 80), QPoint(100, 139)})
        EXPECT_TRUE(near(shot, p)) << p.x() << "," << p.y();
    // The band is an outline: a point ten pixels inside its corner must not have its colour.
    EXPECT_NE(shot.pixel(QPoint(30, 30)) & 0xFFFFFF, expected & 0xFFFFFF);
    QTest::keyClick(View(), Qt::Key_Escape);
    // Sent before the second picture, so that neither the Escape nor the release after it may
    // leave the band on the screen.
    QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(200, 140));
    const QImage after = Screenshot();
    EXPECT_FALSE(near(after, QPoint(100, 20))) << "Escape took the band away";
}

TEST_F(WindowFixture, EscapeDuringALassoSelectsNothing)
{
    ProcessOptions::SetSelectMode(1);
    control->SelectTool(CqvxVeskCtrl::kSelectToolId);
    const int entries = History();
    QTest::mousePress(View(), Qt::LeftButton, {}, QPoint(40, 40));
    // The path runs round most of the 480 by 360 view, so a finished lasso would select atoms.
    // That makes the count of zero below say something about Escape.
    for (const QPoint& p : {QPoint(440, 40), QPoint(440, 320), QPoint(40, 320)})
        QTest::mouseEvent(QTest::MouseMove, View(), Qt::NoButton, {}, p);
    QTest::keyClick(View(), Qt::Key_Escape);
    // The release still comes after Escape, as it would from a real hand, and must not finish the
    // lasso.
    QTest::mouseRelease(View(), Qt::LeftButton, {}, QPoint(40, 320));
    EXPECT_EQ(SelectedAtoms(), 0);
    EXPECT_EQ(History(), entries);
    EXPECT_FALSE(control->GetTools().GetCurrentTool()->GetBandFeedback().lassoShown);
    ProcessOptions::SetSelectMode(0);
}

TEST_F(WindowFixture, DeleteWithAMonitorSelectedRemovesItInOneStep)
{
    std::vector<Halcyne::Atom3d*> atoms = Atoms();
    atoms[0]->Select(false);
    atoms[4]->Select(false);
    CmdDistanceMonitor make(&Doc());
    ASSERT_TRUE(control->Execute(make, 0, 1));
    Object* monitor = nullptr;
    // Searches the tree from the root with a stack and stops at the first distance monitor.
    for (std::vector<Object*> pending{Doc().GetTreeRoot()}; !pending.empty() && monitor == nullptr;) {
        Object* node = pending.back();
        pending.pop_back();
        if (node->IsA(Halcyne::DistanceMonitor::classType))
            monitor = node;
        for (int i = 0; i < node->GetNumChildren(); ++i)
            pending.push_back(node->GetChild(i));
    }
    ASSERT_NE(monitor, nullptr);
    CmdSelect select(monitor, 0, 0);
    control->Execute(select, 0, 1);
    // The atom count shows that Delete takes the monitor alone and not the atoms it measures.
    const std::size_t atomCount = Atoms().size();
    const int entries = History();
    QTest::keyClick(View(), Qt::Key_Delete);
    EXPECT_FALSE(Doc().GetTreeRoot()->HasDescendent(Halcyne::DistanceMonitor::classType));
    EXPECT_EQ(Atoms().size(), atomCount);
    EXPECT_EQ(History(), entries + 1);
    // The selection went with the monitor, so a second Delete has nothing to work on and must not
    // leave an empty entry.
    QTest::keyClick(View(), Qt::Key_Delete);
    EXPECT_EQ(History(), entries + 1) << "nothing selected: nothing more";
}

TEST_F(WindowFixture, TorsionDragTurnsOneSideInOneEntry)
{
    control->SelectTool(CqvxVeskCtrl::kTorsionToolId);
    // A backbone bond whose middle picks that bond alone.
    Halcyne::Bond* bond = nullptr;
    QPoint at;
    // Leaves out the first and last residue and stops at the first bond that fits.
    for (int r = 1; r + 1 < kResidues && bond == nullptr; ++r) {
        Object* residue = chain->GetChild(r);
        auto* alpha = static_cast<Halcyne::Atom3d*>(residue->FindChild(std::string("CA"), Halcyne::Atom3d::classType));
        auto* carbon = static_cast<Halcyne::Atom3d*>(residue->FindChild(std::string("C"), Halcyne::Atom3d::classType));
        Halcyne::Bond* candidate = alpha->FindBond(carbon);
        const QPoint middle = Pixel((alpha->GetXYZ() + carbon->GetXYZ()) * 0.5);
        Halcyne::OIDArray hits;
        control->GetTools().PickInSquare(middle.x(), middle.y(), 2, hits);
        // A pick may list the same object more than once, so bonds are counted in a set. The bond
        // is taken if it is the only one near its middle; atoms among the hits don't matter.
        std::set<uint32_t> bonds;
        for (const uint32_t oid : hits) {
            const Object* o = Object::GetObject(oid);
            if (o != nullptr && o->IsA(Halcyne::Bond::classType))
                bonds.insert(oid);
        }
        if (bonds.size() == 1 && *bonds.begin() == candidate->GetOID()) {
            bond = candidate;
            at = middle;
        }
    }
    ASSERT_NE(bond, nullptr);
    const std::string before = Dump();
    // Counted before the press, so an entry for showing or removing the temporary monitor would
    // break the check for exactly one.
    const int entries = History();
    QTest::mousePress(View(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(Doc().GetTreeRoot()->HasDescendent(Halcyne::DihedralMonitor::classType)) << "the monitor shows";
    // Ten moves of 8 pixels to the left, 80 in all, which is where the button is then released.
    for (int i = 1; i <= 10; ++i)
        QTest::mouseEvent(QTest::MouseMove, View(), Qt::NoButton, {}, at - QPoint(8 * i, 0));
    QTest::mouseRelease(View(), Qt::LeftButton, {}, at - QPoint(80, 0));
    EXPECT_EQ(History(), entries + 1);
    EXPECT_TRUE(Dump() != before);
    EXPECT_FALSE(Doc().GetTreeRoot()->HasDescendent(Halcyne::DihedralMonitor::classType)) << "gone at the release";
    control->Undo();
    // The dump from before the press had no dihedral monitor, so undo must restore the angle
    // without bringing the monitor back.
    EXPECT_TRUE(Dump() == before);
}

TEST_F(WindowFixture, CtrlZAndCtrlYUndoAndRedoWhileTheViewHasTheFocus)
{
    const std::string before = Dump();
    Drag(QPoint(60, 60), QPoint(160, 120), 10);
    ASSERT_TRUE(Dump() != before);
    // The keys are meant for the view, so it is given the focus instead of relying on the drag to
    // have done so.
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Dump() == before) << "Ctrl+Z undoes the drag";
    EXPECT_TRUE(control->GetRedoMenuState().enabled);
    QTest::keyClick(View(), Qt::Key_Y, Qt::ControlModifier);
    // Redo runs the drag's one rotation again: the same turn, to the last bits of the floats.
    EXPECT_TRUE(Dump() != before) << "Ctrl+Y redoes it";
    // Only one step was undone, so after the redo there must be nothing left to redo.
    EXPECT_FALSE(control->GetRedoMenuState().enabled);
    const std::string redone = Dump();
    // The letters alone are no shortcuts, and Ctrl+Y with nothing to redo does nothing.
    QTest::keyClick(View(), Qt::Key_Z);
    QTest::keyClick(View(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(Dump() == redone);
}

// The view as the screen shows it now, without asking for a paint first.
QImage ScreenOf(QWidget* view)
{
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    return view->screen()->grabWindow(0, origin.x(), origin.y(), view->width(), view->height()).toImage();
}

// Pixels of the area (in the view) where the screen differs from the view's own frame.
int StalePixels(QWidget* view, OffscreenPicture& frame, const QRect& area)
{
    const QImage screen = ScreenOf(view);
    int stale = 0;
    // The area may reach beyond the view, as a menu can; only the part on the view has a frame to
    // compare with. Both ends of a QRect are inclusive, hence the <= in the loops.
    const QRect inside = area.intersected(QRect(QPoint(0, 0), screen.size()));
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const Halcyne::Color c = frame.GetPixel(x, y);
            const QRgb s = screen.pixel(x, y);
            // Adds one if the three channel differences sum to more than 24: 8 in each channel
            // still passes, 9 in each counts as stale. This leaves room for small colour
            // differences between frame and screen.
            stale += std::abs(qRed(s) - c.GetR()) + std::abs(qGreen(s) - c.GetG()) + std::abs(qBlue(s) - c.GetB()) > 24;
        }
    return stale;
}

// Searches the menu and its submenus depth first. An action that opens a submenu is entered but
// never matched by its own id. Actions without data, such as separators, read as 0, so 0 is no
// usable id.
QAction* FindAction(QMenu& menu, int id)
{
    for (QAction* action : menu.actions()) {
        if (action->menu() != nullptr) {
            if (QAction* found = FindAction(*action->menu(), id))
                return found;
        } else if (action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

// Without a window manager nothing repaints what a closed menu or dialog covered: the control
// asks for it itself.
TEST_F(WindowFixture, TheViewIsRepaintedWhereAClosedMenuOrDialogWas)
{
    Halcyne::Atom3d* first = LoneAtom();
    Halcyne::Atom3d* second = LoneAtom(3);
    ASSERT_NE(second, nullptr);
    Halcyne::OrdCollection pair;
    pair.Add(first);
    pair.Add(second);
    // A distance needs two atoms, so both are selected in one command before the menu is opened.
    CmdSelect select(pair, 0, 0);
    control->Execute(select, 0, 1);
    QTest::qWait(100);

    QRect covered;
    // The menu runs its own event loop and ShowContextMenu doesn't return until it closes, so a
    // timer has to act from inside that loop.
    QTimer chooser;
    chooser.setInterval(20);
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Waits for the menu to appear and then acts once: a covered rectangle that is set marks
        // the work as done.
        if (menu == nullptr || !covered.isNull())
            return;
        // A popup's geometry is in screen coordinates, while StalePixels expects the view's own.
        // It has to be read before the menu closes.
        covered = QRect(View()->mapFromGlobal(menu->geometry().topLeft()), menu->geometry().size());
        QAction* distance = FindAction(*menu, 246);
        ASSERT_NE(distance, nullptr);
        // The menu is closed before its action is triggered, as when a user picks an entry.
        menu->close();
        distance->trigger();
    });
    chooser.start();
    control->ShowContextMenu(20, 20);
    chooser.stop();
    // A null rectangle means that the timer never met a menu, and the comparison below would then
    // look at no pixels.
    ASSERT_FALSE(covered.isNull());
    EXPECT_TRUE(Doc().GetTreeRoot()->HasDescendent(Halcyne::DistanceMonitor::classType));
    QTest::qWait(300);
    // ScreenOf is used and not Screenshot, because Screenshot repaints the view itself and would
    // hide a missing repaint.
    ScreenOf(View()).save("control_pictures/after_menu.png");
    // Up to one pixel in a hundred may differ: a menu of 200 by 300 pixels allows fewer than 600.
    // A menu left on the screen would differ over much more of its area.
    EXPECT_LT(StalePixels(View(), *control->GetView()->GetPicture(), covered), covered.width() * covered.height() / 100)
        << "the menu still shows";

    // The label dialog closed with OK, over the view.
    covered = QRect();
    // The same method for a modal dialog. It relies on covered having been reset to null, or the
    // guard would take the work as done already.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !covered.isNull() || !dialog->isVisible())
            return;
        // The dialog is moved over the view and given time to be drawn there; otherwise it might
        // cover nothing that needs repainting.
        dialog->move(View()->mapToGlobal(QPoint(10, 10)));
        QTest::qWait(100);
        covered = QRect(View()->mapFromGlobal(dialog->geometry().topLeft()), dialog->geometry().size());
        dialog->accept();
    });
    answer.start();
    // Doesn't return until the timer has accepted the dialog.
    RunMenuCommand(*control, 241);
    answer.stop();
    ASSERT_FALSE(covered.isNull());
    QTest::qWait(300);
    ScreenOf(View()).save("control_pictures/after_label_dialog.png");
    EXPECT_LT(StalePixels(View(), *control->GetView()->GetPicture(), covered), covered.width() * covered.height() / 100)
        << "the dialog still shows";
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Declared before the application, so it is destroyed after it and the display lasts as long
    // as Qt needs it.
    controltest::PrivateXServer server;
    if (server.Display().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    // These must be set before QApplication is made, since it picks its platform and connects to
    // the display in its constructor. The 1 replaces existing values, so the windows don't open on
    // the user's own screen.
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Qt makes a runtime folder in the temporary folder when the session names none: ours,
    // removed after the application.
    QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/dunmere_window_tests-XXXXXX"));
    // A runtime folder named by the session is kept; the temporary one only fills the gap.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr)
        setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    QTemporaryDir settings;
    // Sends user settings in both formats to a temporary folder, so that the tests neither read
    // the user's own settings nor write to them. It has to happen before a test creates a
    // QSettings object, as later calls don't affect existing ones.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    return RUN_ALL_TESTS();
}
