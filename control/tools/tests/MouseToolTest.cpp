// The mouse tools over a site without window or renderer: the drag tools' numbers, the click
// test, click selection and climbing, ChooseFrontmost, wheel and keys, bands, and the torsion.
#include "commands/MoveCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/ViewCommands.h"
#include "control/core/tests/TestCommands.h"
#include "control/settings/ViewerSettings.h"
#include "control/tools/DragTools.h"
#include "control/tools/SelectionTool.h"
#include "control/tools/TorsionTool.h"
#include "control/tools/tests/ToolTestSite.h"
#include "datamodel/measure/DihedralMonitor.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/RealisticDocument.h"
#include "datamodel/surface/TextAnnotation.h"

#include <array>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

using Halcyne::Atom3d;
using Halcyne::ChemDoc;
using Halcyne::Bond;
using Halcyne::Object;
using Halcyne::Point3d;
using tooltest::ToolTestSite;

namespace {

constexpr unsigned kShift = kMkShift;
constexpr unsigned kCtrl = kMkControl;

// Process-wide options as the tests expect them, put back afterwards.
struct ToolFixture : ::testing::Test {
    ToolFixture()
    {
        ProcessOptions::SetPickingTolerance(2);
        ProcessOptions::SetRotateMode(RotateTool::kTrackSurface);
        ProcessOptions::SetSelectMode(0);
    }
    ~ToolFixture() override
    {
        ProcessOptions::SetPickingTolerance(2);
        ProcessOptions::SetRotateMode(0);
        ProcessOptions::SetSelectMode(0);
    }

    // Atoms at model points (each a screen point under the site's projection) in one molecule.
    Halcyne::Molecule* AddAtoms(const std::vector<Point3d>& at)
    {
        auto* molecule = new Halcyne::Molecule(site.document.GetDoc().GetTreeRoot());
        for (const Point3d& p : at) {
            auto* atom = new Atom3d(molecule, "C");
            atom->SetXYZ(p);
        }
        site.document.ResetHistory();
        return molecule;
    }
    Atom3d* AtomAt(Halcyne::Molecule* m, int i) { return static_cast<Atom3d*>(m->GetChild(i)); }
    // The screen pixel of a model point.
    CPoint Pixel(const Point3d& p)
    {
        Point3d s = p;
        site.ModelToScreen(s);
        return CPoint(static_cast<int>(std::lround(s.GetX())), static_cast<int>(std::lround(s.GetY())));
    }
    // Press, moves and release.
    void Drag(MouseTool& tool, const std::vector<CPoint>& path, unsigned flags = 0)
    {
        tool.OnLButtonDown(flags, path.front());
        for (std::size_t i = 1; i < path.size(); ++i)
            tool.OnMouseMove(flags, path[i]);
        tool.OnLButtonUp(flags, path.back());
    }
    int Selected()
    {
        return site.document.GetDoc().GetTreeRoot()->GetNumSelected(Halcyne::Atom::classType, 0);
    }

    ToolTestSite site;
};

bool SameMatrix(const Halcyne::Matrix4x4& a, const Halcyne::Matrix4x4& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::abs(a.Get(i, j) - b.Get(i, j)) > 1e-4)
                return false;
    return true;
}

// ---- rotate

struct RotationCase {
    const char* what;
    int mode;
    CPoint last;
    CPoint p;
    unsigned flags;
    double ax, ay, az;
};

TEST(RotateToolNumbers, AnglesFromTheMotion)
{
    // Client 400 x 300: centre (200, 150), m = 2 x 150 = 300, radius 120.
    CPoint centre;
    int radius = 0;
    RotateTool::ComputeTrackGeometry(400, 300, centre, radius);
    EXPECT_EQ(centre, CPoint(200, 150));
    EXPECT_EQ(radius, 120);
    const double m = 300;
    const RotationCase cases[] = {
        {"right d: -200 d / m about y", 0, {50, 50}, {80, 50}, 0, 0, -200.0 * 30 / m, 0},
        {"down d: +200 d / m about x", 0, {50, 50}, {50, 65}, 0, 200.0 * 15 / m, 0, 0},
        {"shift, both within 10 px of the centre: no twist", 0, {195, 150}, {200, 156}, kShift, 0, 0, 0},
        {"shift, one within 10 px: no twist", 0, {300, 150}, {205, 150}, kShift, 0, 0, 0},
        {"shift, a quarter turn about the centre", 0, {300, 150}, {200, 250}, kShift, 0, 0, -90},
        {"shift, the other way", 0, {200, 250}, {300, 150}, kShift, 0, 0, 90},
        {"track ball, centre to the rim: 90 degrees about y", 1, {200, 150}, {320, 150}, 0, 0, -90, 0},
        {"track ball, centre down to the rim: about x", 1, {200, 150}, {200, 270}, 0, 90, 0, 0},
        {"track ball ignores shift", 1, {200, 150}, {320, 150}, kShift, 0, -90, 0},
    };
    for (const RotationCase& c : cases) {
        RotationAngles a;
        ASSERT_TRUE(RotateTool::ComputeRotation(c.mode, centre, radius, c.p, c.last, c.flags, a)) << c.what;
        EXPECT_NEAR(a.ax, c.ax, 1e-6) << c.what;
        EXPECT_NEAR(a.ay, c.ay, 1e-6) << c.what;
        EXPECT_NEAR(a.az, c.az, 1e-6) << c.what;
    }
}

TEST(RotateToolNumbers, TrackBallAlongTheRimTurnsMostlyAboutTheViewAxis)
{
    const CPoint centre(200, 150);
    RotationAngles a;
    ASSERT_TRUE(RotateTool::ComputeRotation(1, centre, 120, CPoint(200 + 119, 150 + 10), CPoint(200 + 119, 150 - 10), 0, a));
    EXPECT_GT(std::abs(a.az), 5 * (std::abs(a.ax) + std::abs(a.ay)));
}

TEST(RotateToolNumbers, NoAnglesWithoutExtentOrRadius)
{
    RotationAngles a;
    EXPECT_FALSE(RotateTool::ComputeRotation(0, CPoint(0, 75), 0, CPoint(5, 5), CPoint(0, 0), 0, a));
    EXPECT_FALSE(RotateTool::ComputeRotation(1, CPoint(100, 75), 0, CPoint(5, 5), CPoint(0, 0), 0, a));
    EXPECT_FALSE(RotateTool::ComputeRotation(2, CPoint(100, 75), 60, CPoint(5, 5), CPoint(0, 0), 0, a));
}

TEST_F(ToolFixture, RotateDragIsOneEntryAfterTheDeadZone)
{
    AddAtoms({Point3d(0, 0, 0)});
    RotateTool tool(&site);
    const int before = site.HistoryCount();
    tool.OnLButtonDown(0, {10, 10});
    tool.OnMouseMove(0, {20, 10});
    tool.OnMouseMove(0, {30, 10});
    EXPECT_TRUE(site.ran.empty()) << "the first two moves only record";
    EXPECT_FALSE(site.dragging);
    tool.OnMouseMove(0, {60, 10});
    ASSERT_EQ(site.ran.size(), 1u);
    EXPECT_TRUE(site.dragging);
    EXPECT_EQ(site.ran[0].merge, 0);
    const auto* first = dynamic_cast<const CmdRotate*>(site.ran[0].command.get());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(SameMatrix(first->GetMatrix(), CmdRotate(0, static_cast<float>(-200.0 * 30 / 300), 0, 0).GetMatrix()));
    tool.OnMouseMove(0, {60, 40});
    EXPECT_EQ(site.ran.back().merge, 1);
    tool.OnLButtonUp(0, {60, 40});
    EXPECT_FALSE(site.dragging);
    EXPECT_FALSE(site.captured);
    EXPECT_EQ(site.HistoryCount(), before + 1);
    EXPECT_EQ(site.updates.back(), 2u);
}

TEST_F(ToolFixture, CtrlRotatesTheSelectionWithYNegatedInTrackSurfaceOnly)
{
    AddAtoms({Point3d(0, 0, 0)});
    for (const int mode : {0, 1}) {
        ProcessOptions::SetRotateMode(mode);
        site.ran.clear();
        RotateTool tool(&site);
        Drag(tool, {{200, 150}, {200, 150}, {200, 150}, {260, 150}}, kCtrl);
        ASSERT_EQ(site.ran.size(), 1u);
        const auto* r = dynamic_cast<const CmdRotateSelection*>(site.ran[0].command.get());
        ASSERT_NE(r, nullptr);
        RotationAngles expected;
        RotateTool::ComputeRotation(mode, tool.GetCentre(), tool.GetRadius(), {260, 150}, {200, 150}, 0, expected);
        const double sign = mode == 0 ? -1 : 1;
        EXPECT_NEAR(r->GetAngles().GetY(), sign * expected.ay, 1e-4) << "mode " << mode;
        EXPECT_NE(expected.ay, 0);
    }
}

TEST_F(ToolFixture, TrackBallCircleShowsDuringTheGestureOnly)
{
    AddAtoms({Point3d(0, 0, 0)});
    ProcessOptions::SetRotateMode(1);
    RotateTool tool(&site);
    tool.OnLButtonDown(0, {10, 10});
    EXPECT_EQ(site.trackBallRadius, 120);
    tool.OnLButtonUp(0, {10, 10});
    EXPECT_EQ(site.trackBallRadius, 0);
}

TEST_F(ToolFixture, DragToolsRunNothingWithoutClientArea)
{
    AddAtoms({Point3d(0, 0, 0)});
    site.client = CRect(0, 0, 0, 300);
    RotateTool rotate(&site);
    TranslateTool translate(&site);
    ZoomTool zoom(&site);
    for (MouseTool* tool : std::initializer_list<MouseTool*>{&rotate, &translate, &zoom})
        Drag(*tool, {{0, 0}, {5, 5}, {10, 10}, {40, 40}, {80, 80}});
    ProcessOptions::SetRotateMode(1);
    site.client = CRect(0, 0, 1, 1); // radius 0
    Drag(rotate, {{0, 0}, {5, 5}, {10, 10}, {40, 40}});
    EXPECT_TRUE(site.ran.empty());
}

// ---- translate and zoom

TEST_F(ToolFixture, TranslateMovesOneViewSizePerSmallerDimension)
{
    AddAtoms({Point3d(0, 0, 0)});
    site.document.GetDoc().SetViewSize(20.0);
    struct Case {
        unsigned flags;
        Point3d expected;
    } cases[] = {{0, Point3d(20, 0, 0)}, {kShift, Point3d(0, 0, 20)}};
    for (const Case& c : cases) {
        site.ran.clear();
        TranslateTool tool(&site);
        Drag(tool, {{0, 100}, {0, 100}, {0, 100}, {300, 100}}, c.flags);
        ASSERT_EQ(site.ran.size(), 1u);
        const auto* t = dynamic_cast<const CmdTranslate*>(site.ran[0].command.get());
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->GetShift().GetX(), c.expected.GetX(), 1e-4);
        EXPECT_NEAR(t->GetShift().GetY(), c.expected.GetY(), 1e-4);
        EXPECT_NEAR(t->GetShift().GetZ(), c.expected.GetZ(), 1e-4);
    }
}

TEST_F(ToolFixture, CtrlTranslateMovesTheSelectionWithThePointer)
{
    AddAtoms({Point3d(0, 0, 0)});
    TranslateTool tool(&site);
    Drag(tool, {{0, 0}, {0, 0}, {0, 0}, {30, -20}}, kCtrl);
    ASSERT_EQ(site.ran.size(), 1u);
    const auto* t = dynamic_cast<const CmdTranslateSelection*>(site.ran[0].command.get());
    ASSERT_NE(t, nullptr);
    // 30 px right and 20 px up are 3 and 2 model units; annotations move by the pixel offset, y up.
    EXPECT_NEAR(t->GetShift().GetX(), 3.0, 1e-4);
    EXPECT_NEAR(t->GetShift().GetY(), 2.0, 1e-4);
    EXPECT_NEAR(t->GetShift2d().GetX(), 30.0, 1e-4);
    EXPECT_NEAR(t->GetShift2d().GetY(), 20.0, 1e-4);
}

TEST_F(ToolFixture, ZoomDragDownAndBackKeepsTheSizeInOneEntryWithTheWheel)
{
    AddAtoms({Point3d(0, 0, 0)});
    ChemDoc& doc = site.document.GetDoc();
    doc.SetViewSize(10.0);
    ZoomTool tool(&site);
    const int before = site.HistoryCount();
    tool.OnMouseWheel(0, 120, {0, 0});
    EXPECT_NEAR(doc.GetViewSize(), 10.0 * std::exp(0.12), 1e-4);
    tool.OnMouseWheel(kShift, -120, {0, 0});
    EXPECT_NEAR(doc.GetViewSize(), 10.0 * std::exp(0.12 - 0.012), 1e-4);
    const double start = doc.GetViewSize();
    Drag(tool, {{0, 0}, {0, 0}, {0, 0}, {0, 300}, {0, 0}});
    EXPECT_NEAR(doc.GetViewSize(), start, 1e-3);
    EXPECT_EQ(site.HistoryCount(), before + 1);
    // One smaller dimension down multiplies by e^1.5.
    Drag(tool, {{0, 0}, {0, 0}, {0, 0}, {0, 300}});
    EXPECT_NEAR(doc.GetViewSize(), start * std::exp(1.5), 1e-3);
}

TEST_F(ToolFixture, ZoomClickSelectsAtThePressPoint)
{
    auto* m = AddAtoms({Point3d(0, 0, 0)});
    ZoomTool tool(&site);
    tool.OnLButtonDown(0, Pixel(Point3d(0, 0, 0)));
    tool.OnLButtonUp(0, CPoint(Pixel(Point3d(0, 0, 0)).x + 2, Pixel(Point3d(0, 0, 0)).y));
    EXPECT_TRUE(AtomAt(m, 0)->IsSelected());
}

// ---- click test, click selection, frontmost, climbing

struct ClickCase {
    const char* what;
    std::vector<CPoint> moves;
    bool click;
};

TEST_F(ToolFixture, ClickTest)
{
    auto* m = AddAtoms({Point3d(0, 0, 0)});
    const CPoint at = Pixel(Point3d(0, 0, 0));
    const ClickCase cases[] = {
        {"no movement", {}, true},
        {"two moves within the tolerance", {{at.x + 2, at.y - 2}, {at.x - 2, at.y + 2}}, true},
        {"three moves, even back at the start", {{at.x + 1, at.y}, {at.x + 1, at.y}, {at.x, at.y}}, false},
        {"one move beyond the tolerance in x", {{at.x + 3, at.y}}, false},
        {"one move beyond the tolerance in y", {{at.x, at.y + 3}}, false},
    };
    for (const ClickCase& c : cases) {
        site.document.GetDoc().GetTreeRoot()->UnSelect(true);
        RotateTool tool(&site);
        std::vector<CPoint> path{at};
        path.insert(path.end(), c.moves.begin(), c.moves.end());
        Drag(tool, path);
        // A click at the last position selects the atom only when it is within the tolerance.
        const CPoint end = path.back();
        const bool under = std::abs(end.x - at.x) <= 2 && std::abs(end.y - at.y) <= 2;
        EXPECT_EQ(AtomAt(m, 0)->IsSelected(), c.click && under) << c.what;
    }
}

TEST_F(ToolFixture, ClickSelectsDeselectsAndShiftToggles)
{
    auto* m = AddAtoms({Point3d(0, 0, 0), Point3d(5, 0, 0)});
    TranslateTool tool(&site);
    Drag(tool, {Pixel(Point3d(0, 0, 0))});
    EXPECT_TRUE(AtomAt(m, 0)->IsSelected());
    Drag(tool, {Pixel(Point3d(5, 0, 0))}, kShift);
    EXPECT_TRUE(AtomAt(m, 0)->IsSelected());
    EXPECT_TRUE(AtomAt(m, 1)->IsSelected());
    Drag(tool, {Pixel(Point3d(5, 0, 0))}, kShift);
    EXPECT_FALSE(AtomAt(m, 1)->IsSelected());
    const std::size_t ran = site.ran.size();
    Drag(tool, {CPoint(390, 290)});
    EXPECT_EQ(Selected(), 0) << "empty space deselects";
    EXPECT_EQ(site.ran.size(), ran + 1);
    Drag(tool, {CPoint(390, 290)});
    EXPECT_EQ(site.ran.size(), ran + 1) << "nothing to deselect runs nothing";
}

TEST_F(ToolFixture, ChooseFrontmost)
{
    // Two atoms and a molecule-level object at one pixel, at different depths.
    auto* m = AddAtoms({Point3d(0, 0, 1), Point3d(0, 0, 5), Point3d(0, 0, 3)});
    const uint32_t back = AtomAt(m, 0)->GetOID();
    const uint32_t front = AtomAt(m, 1)->GetOID();
    const uint32_t middle = AtomAt(m, 2)->GetOID();
    Object* loose = new Halcyne::Molecule(site.document.GetDoc().GetTreeRoot()); // neither atom nor Geometric
    const uint32_t other = loose->GetOID();
    struct Case {
        const char* what;
        Halcyne::OIDArray hits;
        uint32_t chosen;
    } cases[] = {
        {"no hits", {}, 0},
        {"one hit is taken as it is", {other}, other},
        {"the frontmost atom", {back, front, middle}, front},
        {"order does not matter", {front, middle, back}, front},
        {"atoms win over other objects", {other, back}, back},
        {"a deleted hit does not compete", {999999, back}, back},
        {"only objects without position keep the first", {other, 999999}, other},
    };
    for (const Case& c : cases) {
        uint32_t chosen = 77;
        site.ChooseFrontmost(c.hits, 0, 0, 2, chosen);
        EXPECT_EQ(chosen, c.chosen) << c.what;
    }
}

TEST_F(ToolFixture, ChooseFrontmostKeepsTheEarlierOnATieAndHonoursTheBound)
{
    auto* m = AddAtoms({Point3d(0, 0, 2), Point3d(0, 0, 2), Point3d(0, 0, -200000)});
    uint32_t chosen = 0;
    site.ChooseFrontmost({AtomAt(m, 1)->GetOID(), AtomAt(m, 0)->GetOID()}, 0, 0, 2, chosen);
    EXPECT_EQ(chosen, AtomAt(m, 1)->GetOID());
    // Depth 2000 lies behind the bound of 1000: the first hit stays chosen.
    site.ChooseFrontmost({AtomAt(m, 0)->GetOID(), AtomAt(m, 2)->GetOID()}, 0, 0, 2, chosen);
    EXPECT_EQ(chosen, AtomAt(m, 0)->GetOID());
    site.ChooseFrontmost({AtomAt(m, 2)->GetOID(), AtomAt(m, 0)->GetOID()}, 0, 0, 2, chosen);
    EXPECT_EQ(chosen, AtomAt(m, 0)->GetOID());
}

TEST_F(ToolFixture, DoubleClicksClimbFromAtomToResidueToChain)
{
    ChemDoc& doc = site.document.GetDoc();
    Halcyne::AminoAcidChain* chain = Halcyne::realistic::AddProteinChain(doc.GetTreeRoot(), 3);
    site.document.ResetHistory();
    auto* atom = static_cast<Atom3d*>(chain->GetChild(1)->GetChild(1));
    const CPoint at = Pixel(atom->GetXYZ());
    RotateTool tool(&site);
    Drag(tool, {at});
    // The click picks the frontmost atom at that pixel: its residue is the one to climb to.
    Object* picked = Object::GetObject(tool.GetPickedOid());
    ASSERT_NE(picked, nullptr);
    Object* residue = picked->GetParent();
    Object* otherResidue = chain->GetChild(0) == residue ? chain->GetChild(2) : chain->GetChild(0);
    const auto doubleClick = [&] {
        Drag(tool, {at});
        tool.OnLButtonDblClk(0, at);
        tool.OnLButtonUp(0, at); // the release after a double-click ends no gesture
    };
    doubleClick();
    EXPECT_TRUE(residue->IsSelected());
    EXPECT_FALSE(otherResidue->IsSelected());
    EXPECT_FALSE(chain->IsSelected());
    doubleClick();
    EXPECT_TRUE(chain->IsSelected());
}

// ---- keys and wheel

TEST_F(ToolFixture, HeldArrowIsOneEntryTwoPressesTwo)
{
    AddAtoms({Point3d(0, 0, 0)});
    RotateTool tool(&site);
    const int before = site.HistoryCount();
    for (int i = 0; i < 5; ++i)
        tool.OnKeyDown(VirtualKey::kLeft, 1, 0);
    tool.OnKeyUp(VirtualKey::kLeft, 1, 0);
    EXPECT_EQ(site.HistoryCount(), before + 1);
    tool.OnKeyDown(VirtualKey::kLeft, 1, 0);
    tool.OnKeyUp(VirtualKey::kLeft, 1, 0);
    EXPECT_EQ(site.HistoryCount(), before + 2);
    const auto* turn = dynamic_cast<const CmdRotate*>(site.ran.back().command.get());
    ASSERT_NE(turn, nullptr);
    EXPECT_TRUE(SameMatrix(turn->GetMatrix(), CmdRotate(0, 10, 0, 0).GetMatrix()));
}

TEST_F(ToolFixture, KeyTable)
{
    AddAtoms({Point3d(0, 0, 0)});
    ChemDoc& doc = site.document.GetDoc();
    struct Case {
        const char* what;
        std::vector<int> held;
        int key;
        double zoom;       // factor, or 0 for a turn
        Point3d angles;    // about x, y, z
        bool selection;
    } cases[] = {
        {"page up", {}, VirtualKey::kPageUp, 1.1, {}, false},
        {"page down with shift", {VirtualKey::kShift}, VirtualKey::kPageDown, 0.95, {}, false},
        {"page up with ctrl", {VirtualKey::kControl}, VirtualKey::kPageUp, 1.1, {}, false},
        {"up", {}, VirtualKey::kUp, 0, Point3d(-10, 0, 0), false},
        {"down with shift", {VirtualKey::kShift}, VirtualKey::kDown, 0, Point3d(1, 0, 0), false},
        {"right", {}, VirtualKey::kRight, 0, Point3d(0, -10, 0), false},
        {"left with ctrl turns the selection", {VirtualKey::kControl}, VirtualKey::kLeft, 0, Point3d(0, -10, 0), true},
        {"right with ctrl", {VirtualKey::kControl}, VirtualKey::kRight, 0, Point3d(0, 10, 0), true},
        {"up with ctrl and shift", {VirtualKey::kControl, VirtualKey::kShift}, VirtualKey::kUp, 0, Point3d(-1, 0, 0), true},
    };
    for (const Case& c : cases) {
        RotateTool tool(&site);
        for (const int key : c.held)
            tool.OnKeyDown(key, 1, 0);
        doc.SetViewSize(10.0);
        site.ran.clear();
        tool.OnKeyDown(c.key, 1, 0);
        ASSERT_EQ(site.ran.size(), 1u) << c.what;
        const Halcyne::Command* command = site.ran[0].command.get();
        EXPECT_EQ(site.ran[0].redraw, 1) << c.what;
        if (c.zoom != 0) {
            const auto* zoom = dynamic_cast<const CmdZoom*>(command);
            ASSERT_NE(zoom, nullptr) << c.what;
            EXPECT_NEAR(zoom->GetSize(), 10.0 * c.zoom, 1e-4) << c.what;
            EXPECT_EQ(site.ran[0].merge, 1) << c.what;
        } else if (c.selection) {
            const auto* turn = dynamic_cast<const CmdRotateSelection*>(command);
            ASSERT_NE(turn, nullptr) << c.what;
            EXPECT_NEAR(turn->GetAngles().GetX(), c.angles.GetX(), 1e-4) << c.what;
            EXPECT_NEAR(turn->GetAngles().GetY(), c.angles.GetY(), 1e-4) << c.what;
        } else {
            const auto* turn = dynamic_cast<const CmdRotate*>(command);
            ASSERT_NE(turn, nullptr) << c.what;
            const CmdRotate expected(static_cast<float>(c.angles.GetX()), static_cast<float>(c.angles.GetY()), 0, 0);
            EXPECT_TRUE(SameMatrix(turn->GetMatrix(), expected.GetMatrix())) << c.what;
        }
        tool.OnKeyUp(c.key, 1, 0);
    }
}

TEST_F(ToolFixture, DeleteKeyDeletesTheSelectionOnceAndNothingWithoutOne)
{
    auto* m = AddAtoms({Point3d(0, 0, 0), Point3d(5, 0, 0)});
    RotateTool tool(&site);
    tool.OnKeyDown(VirtualKey::kDelete, 1, 0);
    EXPECT_TRUE(site.ran.empty());
    EXPECT_EQ(m->GetNumChildren(), 2);
    AtomAt(m, 0)->Select(false);
    const int before = site.HistoryCount();
    tool.OnKeyDown(VirtualKey::kBack, 1, 0);
    EXPECT_EQ(site.CountRan("Delete"), 1);
    EXPECT_EQ(site.HistoryCount(), before + 1);
    EXPECT_EQ(m->GetNumChildren(), 1);
    EXPECT_EQ(site.updates.back(), 0u);
}

TEST_F(ToolFixture, RightPressEndsADragAndRightReleaseOpensTheMenu)
{
    AddAtoms({Point3d(0, 0, 0)});
    RotateTool tool(&site);
    tool.OnLButtonDown(0, {10, 10});
    for (int x = 20; x <= 60; x += 10)
        tool.OnMouseMove(0, {x, 10});
    const std::size_t ran = site.ran.size();
    tool.OnRButtonDown(0, {60, 10});
    EXPECT_FALSE(tool.IsGestureActive());
    EXPECT_FALSE(site.captured);
    tool.OnMouseMove(0, {90, 10});
    EXPECT_EQ(site.ran.size(), ran);
    tool.OnRButtonUp(0, {60, 10});
    ASSERT_EQ(site.menus.size(), 1u);
    EXPECT_EQ(site.menus[0], CPoint(60, 10));
}

TEST_F(ToolFixture, EmptyDocumentRunsNothingButGesturesProceed)
{
    RotateTool tool(&site);
    Drag(tool, {{0, 0}, {10, 10}, {20, 20}, {40, 40}});
    tool.OnKeyDown(VirtualKey::kLeft, 1, 0);
    EXPECT_TRUE(site.ran.empty());
    site.withDocument = false;
    EXPECT_FALSE(tool.OnMouseWheel(0, 120, {0, 0}));
}

TEST(MouseToolBand, ColourRule)
{
    struct Case {
        Halcyne::Color background;
        Halcyne::Color pen;
    } cases[] = {
        {Halcyne::Color(0, 0, 0), Halcyne::Color(255, 255, 0)},
        {Halcyne::Color(20, 30, 80), Halcyne::Color(235, 225, 80)},
        {Halcyne::Color(201, 201, 10), Halcyne::Color(201, 201, 10)},
        {Halcyne::Color(255, 200, 255), Halcyne::Color(0, 55, 255)},
    };
    for (const Case& c : cases) {
        const Halcyne::Color pen = MouseTool::BandColorFor(c.background);
        EXPECT_EQ(pen.GetR(), c.pen.GetR());
        EXPECT_EQ(pen.GetG(), c.pen.GetG());
        EXPECT_EQ(pen.GetB(), c.pen.GetB());
    }
}

// ---- select tool

TEST_F(ToolFixture, BoxSelectsExactlyTheEnclosedAtomsAndShiftToggles)
{
    auto* m = AddAtoms({Point3d(0, 0, 0), Point3d(2, 0, 0), Point3d(6, 0, 0), Point3d(0, 3, 0)});
    SelectionTool tool(&site);
    // From (95, 105) to (125, 95) in pixels: atoms 0 and 1 lie inside, 2 and 3 outside.
    Drag(tool, {{95, 105}, {110, 100}, {120, 98}, {125, 95}});
    EXPECT_TRUE(AtomAt(m, 0)->IsSelected());
    EXPECT_TRUE(AtomAt(m, 1)->IsSelected());
    EXPECT_FALSE(AtomAt(m, 2)->IsSelected());
    EXPECT_FALSE(AtomAt(m, 3)->IsSelected());
    EXPECT_TRUE(tool.GetBandFeedback().box.IsRectEmpty()) << "the band is gone after the release";
    // With Shift a box over atoms 1 and 2 toggles both.
    Drag(tool, {{115, 105}, {130, 100}, {140, 98}, {165, 95}}, kShift);
    EXPECT_TRUE(AtomAt(m, 0)->IsSelected());
    EXPECT_FALSE(AtomAt(m, 1)->IsSelected());
    EXPECT_TRUE(AtomAt(m, 2)->IsSelected());
    // A box round nothing empties the selection.
    Drag(tool, {{300, 250}, {310, 260}, {320, 270}, {330, 280}});
    EXPECT_EQ(Selected(), 0);
}

// A renderer reports an object once per pick dot; the selection keeps one reference per object,
// and Shift toggles each once, however often it was reported.
TEST_F(ToolFixture, BoxReportingObjectsRepeatedlyReferencesEachOnce)
{
    auto* m = AddAtoms({Point3d(0, 0, 0), Point3d(2, 0, 0), Point3d(6, 0, 0)});
    site.dotsPerObject = 3;
    SelectionTool tool(&site);
    for (const unsigned flags : {0u, kShift}) {
        site.ran.clear();
        Drag(tool, {{95, 105}, {110, 100}, {120, 98}, {125, 95}}, flags);
        ASSERT_EQ(site.ran.size(), 1u);
        const auto* select = dynamic_cast<const CmdSelect*>(site.ran[0].command.get());
        ASSERT_NE(select, nullptr);
        ASSERT_EQ(select->GetOivArray().size(), 2u);
        const Halcyne::TreeRoot& root = *site.document.GetDoc().GetTreeRoot();
        const std::set<const Halcyne::Object*> referenced{select->GetOivArray()[0].GetObject(root),
                                                          select->GetOivArray()[1].GetObject(root)};
        EXPECT_EQ(referenced, (std::set<const Halcyne::Object*>{AtomAt(m, 0), AtomAt(m, 1)}));
        EXPECT_EQ(AtomAt(m, 0)->IsSelected(), flags == 0);
        EXPECT_EQ(AtomAt(m, 1)->IsSelected(), flags == 0);
        EXPECT_FALSE(AtomAt(m, 2)->IsSelected());
    }
}

TEST_F(ToolFixture, FlatBoxSelectsWithinTheTolerance)
{
    auto* m = AddAtoms({Point3d(0, 0, 0), Point3d(3, 0, 0), Point3d(0, 1, 0)});
    SelectionTool tool(&site);
    Drag(tool, {{90, 101}, {100, 101}, {110, 101}, {140, 101}});
    EXPECT_TRUE(AtomAt(m, 0)->IsSelected());
    EXPECT_TRUE(AtomAt(m, 1)->IsSelected());
    EXPECT_FALSE(AtomAt(m, 2)->IsSelected());
}

TEST_F(ToolFixture, LassoSelectsInsideAndEscapeSelectsNothing)
{
    ProcessOptions::SetSelectMode(1);
    auto* m = AddAtoms({Point3d(0, 0, 0), Point3d(4, 0, 0)});
    SelectionTool tool(&site);
    const std::vector<CPoint> triangle = {{90, 110}, {110, 110}, {100, 90}, {92, 100}};
    tool.OnLButtonDown(0, triangle[0]);
    for (std::size_t i = 1; i < triangle.size(); ++i)
        tool.OnMouseMove(0, triangle[i]);
    EXPECT_TRUE(tool.GetBandFeedback().lassoShown);
    EXPECT_FALSE(tool.GetBandFeedback().lassoClosed);
    tool.OnChar(VirtualKey::kEscape, 1, 0);
    EXPECT_FALSE(tool.GetBandFeedback().lassoShown);
    tool.OnLButtonUp(0, triangle.back());
    EXPECT_EQ(Selected(), 0);
    EXPECT_TRUE(site.ran.empty());

    Drag(tool, triangle);
    EXPECT_TRUE(AtomAt(m, 0)->IsSelected());
    EXPECT_FALSE(AtomAt(m, 1)->IsSelected());
    EXPECT_FALSE(tool.GetBandFeedback().lassoShown);
    // The polygon the pick saw is closed on its first point.
    ASSERT_FALSE(site.lastLasso.empty());
    EXPECT_EQ(site.lastLasso.back(), triangle.front());
}

TEST_F(ToolFixture, DragFromASelectedAtomMovesTheSelectionInOneEntry)
{
    auto* m = AddAtoms({Point3d(0, 0, 0), Point3d(5, 0, 0)});
    AtomAt(m, 0)->Select(false);
    AtomAt(m, 1)->Select(false);
    SelectionTool tool(&site);
    const int before = site.HistoryCount();
    const CPoint at = Pixel(Point3d(0, 0, 0));
    Drag(tool, {at, {at.x + 10, at.y}, {at.x + 20, at.y - 10}});
    Drag(tool, {{at.x + 20, at.y - 10}, {at.x + 30, at.y - 10}});
    EXPECT_EQ(site.HistoryCount(), before + 1) << "two separate moves join one entry";
    EXPECT_NEAR(AtomAt(m, 0)->GetXYZ().GetX(), 3.0, 1e-4);
    EXPECT_NEAR(AtomAt(m, 0)->GetXYZ().GetY(), 1.0, 1e-4);
    EXPECT_NEAR(AtomAt(m, 1)->GetXYZ().GetX(), 8.0, 1e-4);
    EXPECT_EQ(Selected(), 2) << "a move changes no selection";
}

TEST_F(ToolFixture, ClickOnASelectedAtomSelectsJustIt)
{
    auto* m = AddAtoms({Point3d(0, 0, 0), Point3d(5, 0, 0)});
    AtomAt(m, 0)->Select(false);
    AtomAt(m, 1)->Select(false);
    SelectionTool tool(&site);
    Drag(tool, {Pixel(Point3d(5, 0, 0))});
    EXPECT_FALSE(AtomAt(m, 0)->IsSelected());
    EXPECT_TRUE(AtomAt(m, 1)->IsSelected());
}

TEST_F(ToolFixture, DragBackToItsStartSelectsNothing)
{
    auto* m = AddAtoms({Point3d(0, 0, 0)});
    RotateTool rotate(&site);
    TranslateTool translate(&site);
    ZoomTool zoom(&site);
    const CPoint at = Pixel(Point3d(0, 0, 0));
    for (MouseTool* tool : std::initializer_list<MouseTool*>{&rotate, &translate, &zoom}) {
        Drag(*tool, {at, {at.x + 30, at.y}, {at.x + 30, at.y + 30}, {at.x + 1, at.y + 1}});
        EXPECT_FALSE(AtomAt(m, 0)->IsSelected()) << tool->GetCommandId();
    }
}

// ---- torsion

// Butane-like chain A-B-C-D-E with a branch F on B: B's side {B, A, F}, C's side {C, D, E}.
struct TorsionFixture : ToolFixture {
    TorsionFixture()
    {
        molecule = AddAtoms({Point3d(-3, 1, 0), Point3d(-1, 0, 0), Point3d(1, 0, 0), Point3d(3, 1, 0),
                             Point3d(5, 0, 0), Point3d(-1, -2, 0)});
        const int bonds[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {1, 5}};
        for (const auto& b : bonds)
            AtomAt(molecule, b[0])->MakeBond(AtomAt(molecule, b[1]), Bond::Single);
        site.document.ResetHistory();
        site.client = CRect(0, 0, 900, 700);
    }
    CPoint BondPixel() { return Pixel(Point3d(0, 0, 0)); }
    Halcyne::Molecule* molecule = nullptr;
};

// The dihedral angle A-B-C-D in degrees.
double TorsionAngle(const Point3d& a, const Point3d& b, const Point3d& c, const Point3d& d)
{
    const auto sub = [](const Point3d& p, const Point3d& q) {
        return std::array<double, 3>{p.GetX() - q.GetX(), p.GetY() - q.GetY(), p.GetZ() - q.GetZ()};
    };
    const auto cross = [](const std::array<double, 3>& u, const std::array<double, 3>& v) {
        return std::array<double, 3>{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    };
    const auto dot = [](const std::array<double, 3>& u, const std::array<double, 3>& v) {
        return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    };
    const auto b1 = sub(b, a), b2 = sub(c, b), b3 = sub(d, c);
    const auto n1 = cross(b1, b2), n2 = cross(b2, b3);
    const double len = std::sqrt(dot(b2, b2));
    const std::array<double, 3> m1 = cross(n1, {b2[0] / len, b2[1] / len, b2[2] / len});
    return std::atan2(dot(m1, n2), dot(n1, n2)) * 180.0 / std::numbers::pi;
}

TEST_F(TorsionFixture, HundredPixelsLeftInSevenHundredTurnsTheSmallerSideByHundredDegrees)
{
    const std::string before = controltest::Dump(site.document.GetDoc());
    const double start = TorsionAngle(AtomAt(molecule, 0)->GetXYZ(), AtomAt(molecule, 1)->GetXYZ(),
                                  AtomAt(molecule, 2)->GetXYZ(), AtomAt(molecule, 3)->GetXYZ());
    const int entries = site.HistoryCount();
    TorsionTool tool(&site);
    const CPoint at = BondPixel();
    tool.OnLButtonDown(0, at);
    EXPECT_TRUE(tool.IsTorsionUnderWay());
    for (int step = 1; step <= 10; ++step)
        tool.OnMouseMove(0, {at.x - 10 * step, at.y});
    tool.OnLButtonUp(0, {at.x - 100, at.y});
    EXPECT_EQ(site.HistoryCount(), entries + 1);
    // C's side (3 atoms, the second atom's, no larger than B's) turned; B's side stayed.
    EXPECT_NEAR(AtomAt(molecule, 0)->GetXYZ().GetX(), -3, 1e-5);
    EXPECT_NEAR(AtomAt(molecule, 5)->GetXYZ().GetY(), -2, 1e-5);
    const double end = TorsionAngle(AtomAt(molecule, 0)->GetXYZ(), AtomAt(molecule, 1)->GetXYZ(),
                                AtomAt(molecule, 2)->GetXYZ(), AtomAt(molecule, 3)->GetXYZ());
    double turned = std::remainder(end - start, 360.0);
    EXPECT_NEAR(std::abs(turned), 100.0, 1e-3);
    // The temporary monitor left with the release; undo gives back the document.
    EXPECT_FALSE(site.document.GetDoc().GetTreeRoot()->HasDescendent(Halcyne::DihedralMonitor::classType));
    site.document.Undo();
    EXPECT_EQ(controltest::Dump(site.document.GetDoc()), before);
}

TEST_F(TorsionFixture, ShiftTurnsTheLargerSide)
{
    // Add a fourth atom to C's side so the sides differ: B {B, A, F}, C {C, D, E, G}.
    auto* g = new Atom3d(molecule, "C");
    g->SetXYZ(Point3d(7, 1, 0));
    AtomAt(molecule, 4)->MakeBond(g, Bond::Single);
    site.document.ResetHistory();
    struct Case {
        unsigned flags;
        int moved; // an atom that turns
        int still; // one that stays
    } cases[] = {{0, 5, 4}, {kShift, 3, 5}};
    for (const Case& c : cases) {
        const Point3d moved = AtomAt(molecule, c.moved)->GetXYZ();
        const Point3d still = AtomAt(molecule, c.still)->GetXYZ();
        TorsionTool tool(&site);
        Drag(tool, {BondPixel(), {BondPixel().x - 50, BondPixel().y}}, c.flags);
        EXPECT_GT((AtomAt(molecule, c.moved)->GetXYZ() - moved).Length(), 0.1) << c.flags;
        EXPECT_NEAR((AtomAt(molecule, c.still)->GetXYZ() - still).Length(), 0.0, 1e-6) << c.flags;
    }
}

TEST_F(TorsionFixture, CollectSideWalksPastTheFenceOnly)
{
    TorsionTool tool(&site);
    Halcyne::OrdCollection side;
    EXPECT_EQ(tool.CollectSide(side, AtomAt(molecule, 1), AtomAt(molecule, 2)), 3);
    Halcyne::OrdCollection other;
    EXPECT_EQ(tool.CollectSide(other, AtomAt(molecule, 2), AtomAt(molecule, 1)), 3);
}

TEST_F(TorsionFixture, CollectSideTakesALongChainWithoutRecursion)
{
    auto* chain = new Halcyne::Molecule(site.document.GetDoc().GetTreeRoot());
    Atom3d* previous = nullptr;
    Atom3d* first = nullptr;
    Atom3d* second = nullptr;
    for (int i = 0; i < 200000; ++i) {
        auto* atom = new Atom3d(chain, "C");
        if (previous != nullptr)
            previous->MakeBond(atom, Bond::Single);
        (i == 0 ? first : i == 1 ? second : previous) = i < 2 ? atom : previous;
        previous = atom;
    }
    TorsionTool tool(&site);
    Halcyne::OrdCollection side;
    EXPECT_EQ(tool.CollectSide(side, second, first), 199999);
}

TEST_F(ToolFixture, RingBondsStartNothing)
{
    ChemDoc& doc = site.document.GetDoc();
    for (const int size : {3, 4, 6}) {
        auto* ring = new Halcyne::Molecule(doc.GetTreeRoot());
        std::vector<Atom3d*> atoms;
        for (int i = 0; i < size; ++i) {
            auto* atom = new Atom3d(ring, "C");
            const double angle = 2 * std::numbers::pi * i / size;
            atom->SetXYZ(Point3d(20 + 3 * std::cos(angle), 3 * std::sin(angle), 0));
            atoms.push_back(atom);
        }
        for (int i = 0; i < size; ++i)
            atoms[i]->MakeBond(atoms[(i + 1) % size], Bond::Single);
        // A substituent on each ring atom, so no ring atom is terminal.
        for (int i = 0; i < size; ++i) {
            auto* h = new Atom3d(ring, "H");
            h->SetXYZ(atoms[i]->GetXYZ() * 1.4);
            atoms[i]->MakeBond(h, Bond::Single);
        }
        site.document.ResetHistory();
        site.ran.clear();
        const Point3d middle = (atoms[0]->GetXYZ() + atoms[1]->GetXYZ()) * 0.5;
        const std::string before = controltest::Dump(doc);
        TorsionTool tool(&site);
        const CPoint at = Pixel(middle);
        tool.OnLButtonDown(0, at);
        EXPECT_FALSE(tool.IsTorsionUnderWay()) << size;
        tool.OnMouseMove(0, {at.x - 40, at.y});
        tool.OnLButtonUp(0, {at.x, at.y});
        EXPECT_TRUE(site.ran.empty()) << size << " ring: no command, and the release selects nothing";
        EXPECT_EQ(controltest::Dump(doc), before) << size;
        Halcyne::RemoveNode(ring);
    }
}

TEST_F(TorsionFixture, ExistingMonitorStaysAndCtrlKeepsANewOne)
{
    ChemDoc& doc = site.document.GetDoc();
    Bond* bond = AtomAt(molecule, 1)->FindBond(AtomAt(molecule, 2));
    Halcyne::OrdCollection holding;
    holding.Add(bond);
    auto* existing = new Halcyne::DihedralMonitor(doc.GetTreeRoot(), holding);
    ASSERT_EQ(existing->GetMeasuredBond(), bond);
    {
        TorsionTool tool(&site);
        tool.OnLButtonDown(0, BondPixel());
        EXPECT_EQ(tool.GetMonitorOid(), existing->GetOID());
        tool.OnMouseMove(0, {BondPixel().x - 20, BondPixel().y});
        tool.OnLButtonUp(0, {BondPixel().x - 20, BondPixel().y});
    }
    EXPECT_EQ(doc.GetTreeRoot()->GetNumChildren(Halcyne::DihedralMonitor::classType), 1);
    Halcyne::RemoveNode(existing);
    site.document.ResetHistory();
    {
        TorsionTool tool(&site);
        tool.OnLButtonDown(0, BondPixel());
        EXPECT_NE(tool.GetMonitorOid(), 0u);
        tool.OnMouseMove(0, {BondPixel().x - 20, BondPixel().y});
        tool.OnLButtonUp(kCtrl, {BondPixel().x - 20, BondPixel().y});
    }
    EXPECT_EQ(doc.GetTreeRoot()->GetNumChildren(Halcyne::DihedralMonitor::classType), 1);
}

TEST_F(TorsionFixture, WheelDoesNotZoomDuringTheDragAndEmptySpaceClickSelects)
{
    TorsionTool tool(&site);
    tool.OnLButtonDown(0, BondPixel());
    EXPECT_FALSE(tool.OnMouseWheel(0, 120, BondPixel()));
    tool.OnLButtonUp(0, BondPixel());
    EXPECT_TRUE(tool.OnMouseWheel(0, 120, BondPixel()));
    // A click on an atom (no bond under the press) selects it.
    const CPoint atom = Pixel(AtomAt(molecule, 4)->GetXYZ());
    Drag(tool, {atom});
    EXPECT_TRUE(AtomAt(molecule, 4)->IsSelected());
}

TEST_F(ToolFixture, TextBoxResizeNeedsAUsableFontScale)
{
    AddAtoms({Point3d(0, 0, 0)});
    auto* box = Halcyne::TextBoxAnnotation::Create(site.document.GetDoc().GetTreeRoot(), "note", Halcyne::Point2d(0, 0),
                                                    Halcyne::Color(255, 255, 255), 1.0f, false, Halcyne::Color(0, 0, 0),
                                                    false, Halcyne::Font(), 2.0f);
    ASSERT_NE(box, nullptr);
    box->Select(false);
    for (const float scale : {1.0f, 0.0f, -1.0f, std::nanf("")}) {
        site.fontScale = scale;
        SelectionTool tool(&site);
        // The edge point lies at (100 + 2 x scale, 100); the box's pick dot at (100, 100).
        tool.OnLButtonDown(0, {102, 100});
        EXPECT_EQ(tool.IsResizing(), scale == 1.0f) << scale;
        EXPECT_TRUE(tool.IsMovingSelection()) << scale;
        tool.OnLButtonUp(0, {102, 100});
    }
}

} // namespace
