// Persisted properties: the order and names written, the version, the ready state and its
// events, what loading applies (LineWidth's tolerance, missing keys, the process-wide context
// menu), and "PrintDocument" resolved among live controls only.
#include "control/core/PropertyExchange.h"
#include "control/core/VeskControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"

#include <gtest/gtest.h>

using namespace controltest;

namespace {

// Runs controls through DoPropExchange against a PropertyBag, where false writes the control's
// properties into the bag and true applies what the bag holds. The fixture's settings member makes
// the QApplication and redirects the user's settings before a test body builds its first control,
// which is a widget and needs both. The site member outlives the controls, since those are locals
// of the test bodies, and collects the events and messages the tests count. Ready state, the
// context menu switch and the lookup of print documents reach beyond the bag, so several tests
// check them on a second control or after the exchange.
struct ExchangeFixture : ::testing::Test {
    TemporarySettings settings;
    RecordingSite site;
};

// Compared as a whole vector, so a property that is added, dropped, renamed or moved in the
// exchange fails the test until this table is changed with it.
const std::vector<std::string> kStoredOrder = {
    "_Version",        "Source",         "Mouse",            "BackColor",
    "LightColor",      "DepthCue",       "FastRender",       "Projection",
    "GraphicsQuality", "SplitStereo",    "StereoAngle",      "ShowContextMenu",
    "SelectionMode",   "Spin",           "LineWidth",        "Convert2Dto3D",
    "AutoAddHydrogens", "DisplayUnitCell", "UseAtomChargesFromFile", "UsePDBSecondaryStruct",
    "PerceiveAromaticity", "Animate",    "AnimationPeriod",  "HideModel",
    "AtomDefaultStyle", "ProteinDefaultStyle", "DNADefaultStyle", "LockInput",
    "PrintDocument"};

TEST_F(ExchangeFixture, SavingWritesEveryNameInTableOrderWithTheVersionFirst)
{
    CqvxVeskCtrl control;
    control.SetSite(&site);
    PropertyBag bag;
    control.DoPropExchange(bag, false);
    std::vector<std::string> names;
    for (const auto& [name, value] : bag.Entries())
        names.push_back(name);
    EXPECT_EQ(names, kStoredOrder);
    EXPECT_EQ(bag.Read("_Version")->intValue, 0x00050000);
    // A control that was given no other print document stores the id of its own document; this is
    // what lets another control find that document when it loads the bag.
    EXPECT_EQ(bag.Read("PrintDocument")->intValue, control.GetDocumentId());
    EXPECT_EQ(bag.Read("AnimationPeriod")->intValue, 60);
    EXPECT_EQ(bag.Read("AtomDefaultStyle")->intValue, 71);
    EXPECT_TRUE(bag.Read("HideModel")->boolValue);
    EXPECT_EQ(bag.Read("BackColor")->kind, Variant::Kind::Color);
}

TEST_F(ExchangeFixture, ReadyStateGoesZeroOneTwoFourFiringAtEachChange)
{
    CqvxVeskCtrl control;
    control.SetSite(&site);
    control.resize(64, 48);
    EXPECT_EQ(control.GetReadyState(), 0);
    control.OnResetState();
    EXPECT_EQ(control.GetReadyState(), 2);
    ASSERT_EQ(control.OnCreate(), 0);
    EXPECT_EQ(control.GetReadyState(), 4);
    // Three events: two from OnResetState, which reaches 2 by way of 1, and one from OnCreate,
    // which goes to 4.
    EXPECT_EQ(site.events, std::vector<int32_t>(3, kDispidReadyStateChange));

    // Saving after the window exists passes through 1 and ends at 2.
    PropertyBag bag;
    control.DoPropExchange(bag, false);
    EXPECT_EQ(control.GetReadyState(), 2);
    // The three events from before plus two from the save, one for 1 and one for 2.
    EXPECT_EQ(site.events.size(), 5u);
}

TEST_F(ExchangeFixture, LoadingAppliesWhatDiffersAndKeepsWhatIsMissing)
{
    CqvxVeskCtrl control;
    control.SetSite(&site);
    const double width = control.GetLineWidth();
    const uint32_t back = control.GetBackColor();

    PropertyBag bag;
    // 0.009 lies just under the tolerance of 0.01, so the stored width counts as equal to the
    // present one.
    bag.Write("LineWidth", Variant::FromDouble(width + 0.009));
    bag.Write("AnimationPeriod", Variant::FromInt(500));
    bag.Write("LockInput", Variant::FromBool(true));
    bag.Write("Projection", Variant::FromInt(1));
    control.DoPropExchange(bag, true);
    EXPECT_DOUBLE_EQ(control.GetLineWidth(), width); // within 0.01: not applied
    EXPECT_EQ(control.GetAnimationPeriod(), 500);
    EXPECT_TRUE(control.GetLockInput());
    EXPECT_EQ(control.GetProjection(), 1);
    EXPECT_EQ(control.GetBackColor(), back); // missing: kept

    // The other keys stay in the bag with the values already applied; only the width now differs
    // by more than the tolerance.
    bag.Write("LineWidth", Variant::FromDouble(width + 1.0));
    control.DoPropExchange(bag, true);
    // Compared with a margin because the width passes through a float on its way into the options.
    EXPECT_NEAR(control.GetLineWidth(), width + 1.0, 1e-6);
    EXPECT_TRUE(site.messages.empty());
}

TEST_F(ExchangeFixture, StoredContextMenuSwitchActsForEveryControl)
{
    CqvxVeskCtrl first;
    CqvxVeskCtrl second;
    PropertyBag bag;
    bag.Write("ShowContextMenu", Variant::FromBool(false));
    first.DoPropExchange(bag, true);
    EXPECT_FALSE(CqvxVeskCtrl::GetEnableContextMenu());
    PropertyBag saved;
    // This control never loaded the bag; it saves false because the switch is static and shared by
    // both.
    second.DoPropExchange(saved, false);
    EXPECT_FALSE(saved.Read("ShowContextMenu")->boolValue);
    // The static switch outlives both controls, so it is put back to true or later tests in the
    // same process would start with the menu off.
    CqvxVeskCtrl::SetEnableContextMenu(true);
}

TEST_F(ExchangeFixture, PrintDocumentResolvesOnlyLiveControls)
{
    CqvxVeskCtrl printer;
    PropertyBag bag;
    {
        // Held in an inner block so that this control dies while the printer and the bag with its
        // id live on.
        auto source = std::make_unique<CqvxVeskCtrl>();
        source->DoPropExchange(bag, false);
        printer.DoPropExchange(bag, true);
        // Resolving by id yields the very document of the other control, not a copy: the addresses
        // are equal.
        EXPECT_EQ(printer.GetPrintDocumentId(), source->GetDocumentId());
        EXPECT_EQ(&printer.GetPrintDocument(), &source->GetDoc());
    }
    // The saving control is gone: its identity no longer resolves.
    EXPECT_EQ(&printer.GetPrintDocument(), &printer.GetDoc());
    // The bag still carries the id of the destroyed control. Loading it now leaves the printer
    // with id 0, so a dead id is not kept for a later lookup.
    printer.DoPropExchange(bag, true);
    EXPECT_EQ(printer.GetPrintDocumentId(), 0);

    // Numbers that name no control, large or negative, change nothing.
    for (int32_t id : {0, -1, 0x7FFFFFFF, 123456}) {
        // A new bag for each number, so that PrintDocument is the only key the load can act on.
        PropertyBag odd;
        odd.Write("PrintDocument", Variant::FromInt(id));
        printer.DoPropExchange(odd, true);
        EXPECT_EQ(&printer.GetPrintDocument(), &printer.GetDoc()) << id;
    }
}

TEST_F(ExchangeFixture, ValuesOfTheWrongKindAreSkipped)
{
    CqvxVeskCtrl control;
    control.SetSite(&site);
    const int32_t period = control.GetAnimationPeriod();
    PropertyBag bag;
    bag.Write("AnimationPeriod", Variant::FromString("fast"));
    // Both directions are covered: text where a number belongs, and a number where text belongs.
    // Neither is converted.
    bag.Write("Source", Variant::FromInt(3));
    control.DoPropExchange(bag, true);
    EXPECT_EQ(control.GetAnimationPeriod(), period);
    EXPECT_EQ(control.GetSource(), "");
    EXPECT_TRUE(site.messages.empty());
}

// The options hold floats: a stored double past a float's range must not become infinite.
TEST_F(ExchangeFixture, AStereoAnglePastAFloatsRangeIsSkipped)
{
    CqvxVeskCtrl control;
    control.SetSite(&site);
    const double angle = control.GetStereoAngle();
    // The largest finite float is about 3.4e38, so 1e39 is only just too large and 1e300 far too
    // large; the negative value checks the lower end.
    for (double stored : {1e300, -1e300, 1e39}) {
        PropertyBag bag;
        bag.Write("StereoAngle", Variant::FromDouble(stored));
        control.DoPropExchange(bag, true);
        EXPECT_EQ(control.GetStereoAngle(), angle) << stored;
    }
    PropertyBag bag;
    // Shows that the range check does not reject negative angles as such. A float holds -6.0
    // exactly, so the comparison needs no margin.
    bag.Write("StereoAngle", Variant::FromDouble(-6.0));
    control.DoPropExchange(bag, true);
    EXPECT_EQ(control.GetStereoAngle(), -6.0);
}

TEST_F(ExchangeFixture, WindowCreationMakesTheRendererOnlyInRunMode)
{
    CqvxVeskCtrl running;
    running.SetSite(&site);
    running.resize(40, 30);
    ASSERT_EQ(running.OnCreate(), 0);
    EXPECT_NE(running.GetRenderer(), nullptr);
    EXPECT_NE(running.GetView(), nullptr);
    EXPECT_FALSE(running.GetViewerDocument().CanUndo()); // the history starts at the window
    running.OnDestroy();
    EXPECT_EQ(running.GetRenderer(), nullptr);
    EXPECT_EQ(running.GetView(), nullptr);

    RecordingSite designSite;
    // The mode is set before the control gets the site, so that window creation already sees
    // design mode.
    designSite.userMode = false;
    CqvxVeskCtrl design;
    design.SetSite(&designSite);
    ASSERT_EQ(design.OnCreate(), 0);
    EXPECT_EQ(design.GetRenderer(), nullptr);
    EXPECT_EQ(design.GetReadyState(), 4);
    // One event only: without OnResetState the control goes straight from 0 to 4.
    EXPECT_EQ(designSite.events, std::vector<int32_t>{kDispidReadyStateChange});
}

TEST_F(ExchangeFixture, StoredSourceIsLoadedDuringTheExchange)
{
    QTemporaryDir dir;
    const std::string path = WriteTextFile(dir, "stored.xyz", kSmallXyz);
    CqvxVeskCtrl control;
    control.SetSite(&site);
    PropertyBag bag;
    bag.Write("Source", Variant::FromString(path));
    bag.Write("Mouse", Variant::FromInt(3));
    control.DoPropExchange(bag, true);
    EXPECT_EQ(control.GetSource(), path);
    // The model is in the tree as soon as the exchange returns; no window or paint is needed for
    // it.
    EXPECT_GT(control.GetDoc().GetTreeRoot()->GetNumChildren(), 0);
    EXPECT_EQ(control.GetMouse(), 3);

    // An unreadable Source shows the load's message and the exchange goes on.
    bag.Write("Source", Variant::FromString(path + ".missing"));
    bag.Write("LockInput", Variant::FromBool(true));
    control.DoPropExchange(bag, true);
    // The first load was silent, so the one message belongs to the unreadable file.
    EXPECT_EQ(site.messages.size(), 1u);
    EXPECT_TRUE(control.GetLockInput());
    // A failed Source does not hold the ready state back: it ends at 2, as after a load that
    // worked.
    EXPECT_EQ(control.GetReadyState(), 2);
}

TEST_F(ExchangeFixture, SecondControlStartsWithTheToolChosenLast)
{
    CqvxVeskCtrl first;
    first.resize(32, 32);
    ASSERT_EQ(first.OnCreate(), 0);
    // Must come before the second control is created, which picks up the last choice when it
    // starts.
    first.SetMouse(4);
    CqvxVeskCtrl second;
    second.resize(32, 32);
    ASSERT_EQ(second.OnCreate(), 0);
    EXPECT_EQ(second.GetMouse(), 4);
    second.SetMouse(0); // any other value: the rotate tool
    EXPECT_EQ(second.GetMouse(), 2);
}

} // namespace
