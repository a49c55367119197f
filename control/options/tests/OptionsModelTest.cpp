// The options page models without widgets: what opening shows, the range checks at apply, the
// ultra-quality question, restore defaults, the default-style lists and what one apply does
// to the document's history, the process-wide values and the profile.
#include "control/core/EnglishTexts.h"
#include "control/core/VeskControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/core/tests/TestCommands.h"
#include "control/options/OptionsModel.h"
#include "control/settings/ProfileStore.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/surface/SolidSurface.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace controltest;
using Halcyne::Color;
using Halcyne::DataModelOptions;

namespace {

// A control on a recording site with a fresh profile, its record captured as the sheet does.
struct OptionsFixture : ::testing::Test {
    // The undo baseline is read last, after the molecule has been added, so entries made by this
    // setup do not count in HistorySize(). The warning flag is set before the capture, so a value
    // left by another test in the process is not what the fixture starts from.
    OptionsFixture()
    {
        control.SetSite(&site);
        AddChainMolecule(control.GetDoc(), 4);
        ProcessOptions::SetShowUltraWarning(1);
        settings.Capture(control.GetDoc());
        baseHistory = control.GetViewerDocument().GetUndoList().GetCount();
    }
    // The picking tolerance and the ultra warning are process-wide and outlive the fixture, so
    // they are put back here; otherwise a test that ends with a tolerance of 20 would hand it to
    // the next one. The control lets go of the site first, while both members are still alive.
    ~OptionsFixture() override
    {
        control.SetSite(nullptr);
        ViewerSettings().ApplyDefaults();
        ProcessOptions::SetPickingTolerance(4);
        ProcessOptions::SetShowUltraWarning(1);
    }
    // Entries added to the undo history since the fixture was built.
    int HistorySize() { return control.GetViewerDocument().GetUndoList().GetCount() - baseHistory; }
    // Builds a surface over the atoms below the first child of the tree root and hands it that
    // molecule as parent. The fixture keeps no pointer to it and has no way to remove it, so a
    // test that needs a document without surfaces must do that part first.
    void AddSurface()
    {
        auto* molecule = static_cast<Halcyne::Object*>(control.GetDoc().GetTreeRoot()->GetChild(0));
        const Halcyne::OrdCollection atoms(Halcyne::DescendentIterator(molecule, Halcyne::Atom::classType, false));
        new Halcyne::SolidSurface(molecule, atoms);
    }

    // Declaration order is construction order here: the application exists before the control, and
    // the temporary settings exist before the profile is opened. Destruction runs the other way,
    // so the site outlives the control. Keep the order when adding members.
    QApplication& application = TestApplication();
    TemporarySettings temporary;
    CProfileStore profile{"Quorvane", "Zandoria Viewer Vesk Control 5.0"};
    RecordingSite site;
    CqvxVeskCtrl control;
    ViewerSettings settings;
    int baseHistory = 0;
};

// Two rounds with opposite values: mode 0 gives rotate 0, select 1 and tolerance 7, mode 1 gives
// 1, 0 and 8. A page that showed a fixed value, or mixed up the two modes, would fail in at least
// one round.
TEST_F(OptionsFixture, OpeningShowsTheRecordAndMarksNothingChanged)
{
    for (const int mode : {0, 1}) {
        settings.m_rotateMode = mode;
        settings.m_selectMode = 1 - mode;
        settings.m_pickingTolerance = 7 + mode;
        OptionsContext context(settings, &control, &profile);
        for (int i = 0; i < context.GetPageCount(); ++i)
            context.GetPage(i).Open();
        const auto& general = context.Get<GeneralOptionsModel>();
        EXPECT_EQ(general.GetRotateMode(), mode) << "1 checks Track ball, 0 Track surface";
        EXPECT_EQ(general.GetSelectMode(), 1 - mode);
        EXPECT_EQ(general.GetToleranceText(), std::to_string(7 + mode));
        // Checked in a second loop, after all pages are open, so that a page whose opening marks
        // another page as changed is caught too.
        for (int i = 0; i < context.GetPageCount(); ++i)
            EXPECT_FALSE(context.GetPage(i).IsChanged()) << i;
    }
    OptionsContext context(settings, &control, &profile);
    std::vector<unsigned> order;
    for (int i = 0; i < context.GetPageCount(); ++i)
        order.push_back(context.GetPage(i).GetDialogId());
    // Page indexes follow this order, and other tests rely on it: the refused page 5 in the
    // default-styles test is the last entry here, dialog 251. Moving a page means updating those
    // numbers as well.
    EXPECT_EQ(order, (std::vector<unsigned>{204, 207, 203, 206, 205, 251}));
}

TEST_F(OptionsFixture, OutOfRangeAndUnreadableValuesAreRefusedAtApplyBeforeAnythingHappens)
{
    // Each row names the text typed, the message and the control that gets refused. There are two
    // kinds of message: text that gives no usable number, and a number outside the range. "nan"
    // and "inf" belong to the first kind, so they are not reported as out of range.
    const struct {
        int page; // 0 general tolerance, 1 line width, 2 perspective angle, 3 stereo angle
        const char* text;
        const char* message;
        unsigned control;
    } cases[] = {
        {0, "0", "Please enter an integer between 1 and 20.", 262},
        {0, "21", "Please enter an integer between 1 and 20.", 262},
        {0, "abc", "Please enter an integer.", 262},
        {0, "", "Please enter an integer.", 262},
        {1, "10.5", "Please enter a number between 1 and 10.", 277},
        {1, "nan", "Please enter a number.", 277},
        {1, "0.99", "Please enter a number between 1 and 10.", 277},
        {2, "121", "Please enter a number between 15 and 120.", 270},
        {3, "-31", "Please enter a number between -30 and 30.", 296},
        {3, "inf", "Please enter a number.", 296},
    };
    // The context is new and the message list empty in each round, so the comparison below proves
    // exactly one message per refusal. The settings record is shared by all rounds.
    for (const auto& c : cases) {
        site.messages.clear();
        OptionsContext context(settings, &control, &profile);
        for (int i = 0; i < context.GetPageCount(); ++i)
            context.GetPage(i).Open();
        switch (c.page) {
        case 0: context.Get<GeneralOptionsModel>().SetToleranceText(c.text); break;
        case 1: context.Get<GraphicsOptionsModel>().SetLineWidthText(c.text); break;
        case 2: context.Get<GraphicsOptionsModel>().SetAngleText(c.text); break;
        default: context.Get<StereoOptionsModel>().SetAngleText(c.text); break;
        }
        // A refusal has four visible results: ApplyAll() returns false, one message is shown, the
        // offending control is remembered, and no undo entry appears. The button text stays
        // "Cancel" because it turns to "Close" only with an apply that succeeds.
        EXPECT_FALSE(context.ApplyAll()) << c.text;
        EXPECT_EQ(site.messages, std::vector<std::string>{c.message}) << c.text;
        EXPECT_EQ(context.GetRefusedControl(), c.control) << c.text;
        EXPECT_EQ(HistorySize(), 0) << c.text;
        EXPECT_EQ(context.GetCancelText(), "Cancel");
    }
    // The edge values pass.
    OptionsContext context(settings, &control, &profile);
    context.GetPage(0).Open();
    context.Get<GeneralOptionsModel>().Open();
    context.Get<GeneralOptionsModel>().SetToleranceText("20");
    EXPECT_TRUE(context.ApplyAll());
    // One apply carries the value to two places, the process-wide tolerance and the profile. The
    // -1 passed to GetProfileInt is the fallback for an absent entry; it lies outside 1 to 20, so
    // a missing entry cannot pass for a saved one.
    EXPECT_EQ(ProcessOptions::GetPickingTolerance(), 20);
    EXPECT_EQ(profile.GetProfileInt("Settings", "Picking Tolerance", -1), 20) << "saved by the same apply";
}

TEST_F(OptionsFixture, RestoreDefaultsThenApplyStoresTheDefaultsAndKeepsTheView)
{
    // Font scale, view size and model matrix are put into the document and then captured, so
    // record and document agree on them before the restore. They belong to the view, and the end
    // of the test checks that restoring and applying leaves them alone.
    DataModelOptions options = settings.m_dataModelOptions;
    options.SetFontScale(1.75);
    options.SetViewSize(33.0);
    const Halcyne::Matrix4x4 matrix(Halcyne::Point3d(0, 0, 1), Halcyne::Point3d(0, 0, 0), 30.0);
    options.SetModelMatrix(matrix);
    control.GetDoc().SetOptions(options);
    settings.Capture(control.GetDoc());
    // Each of these differs from the value expected after the restore: tolerance 9 becomes 2,
    // rotate mode 1 becomes 0, and select mode, ultra warning and disabled acceleration go from 0
    // to 1. A field that the restore forgot would therefore show up in the profile checks.
    settings.m_pickingTolerance = 9;
    settings.m_rotateMode = 1;
    settings.m_selectMode = 0;
    settings.m_showUltraWarning = 0;
    settings.m_disableAcceleration = 0;

    OptionsContext context(settings, &control, &profile);
    context.GetPage(0).Open();
    context.GetPage(1).Open();
    context.Get<GeneralOptionsModel>().Open();
    context.Get<GeneralOptionsModel>().SetRotateMode(0);
    EXPECT_TRUE(context.IsRestoreEnabled());
    // The restore disables its own button and marks the page as changed, but works on the record
    // alone. The document, the process-wide values and the profile follow only with ApplyAll(),
    // which is why the undo count is still 0 just below.
    context.RestoreDefaults(2);
    EXPECT_FALSE(context.IsRestoreEnabled());
    EXPECT_TRUE(context.GetPage(2).IsChanged());
    EXPECT_EQ(context.Get<GeneralOptionsModel>().GetToleranceText(), "2");
    EXPECT_EQ(HistorySize(), 0) << "restore changes only the record";

    ASSERT_TRUE(context.ApplyAll());
    EXPECT_EQ(HistorySize(), 2) << "the graphics and the stereo page each run the options command";
    EXPECT_EQ(context.GetCancelText(), "Close");
    // The restored tolerance is 2, not the 4 that the fixture's destructor puts back, so this also
    // tells a real restore from a value that was merely left over in the process.
    EXPECT_EQ(profile.GetProfileInt("Settings", "Picking Tolerance", -1), 2);
    EXPECT_EQ(profile.GetProfileInt("Settings", "Default Sketch Style", -1), 3);
    EXPECT_EQ(profile.GetProfileInt("Settings", "Disable Acceleration", -1), 1);
    EXPECT_EQ(profile.GetProfileInt("Settings", "Rotate Mode", -1), 0);
    EXPECT_EQ(profile.GetProfileInt("Settings", "Select Mode", -1), 1);
    EXPECT_EQ(profile.GetProfileInt("Settings", "Show Ultra Warning", -1), 1);
    EXPECT_EQ(ProcessOptions::GetPickingTolerance(), 2);
    DataModelOptions after;
    control.GetDoc().GetOptions(after);
    EXPECT_FLOAT_EQ(after.GetFontScale(), 1.75);
    EXPECT_FLOAT_EQ(after.GetViewSize(), 33.0);
    // EXPECT_DOUBLE_EQ allows a difference of only 4 ULPs, so the matrix has to come through
    // capture, restore and apply in double precision, unlike the two values above, which are
    // compared as floats.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_DOUBLE_EQ(after.GetModelMatrix()(i, j), matrix(i, j)) << i << j;
}

// An apply with the box untouched recreates nothing. After one toggle, two applies still give one
// recreation, so the first of them must use up the change; comparing with the state at opening
// would recreate the window again on the second.
TEST_F(OptionsFixture, OnlyAChangedAccelerationBoxRecreatesTheWindowOnce)
{
    OptionsContext context(settings, &control, &profile);
    context.GetPage(0).Open();
    auto& general = context.Get<GeneralOptionsModel>();
    general.Open();
    ASSERT_TRUE(context.ApplyAll());
    EXPECT_EQ(site.recreations, 0);
    general.SetDisableAcceleration(!general.GetDisableAcceleration());
    ASSERT_TRUE(context.ApplyAll());
    ASSERT_TRUE(context.ApplyAll());
    EXPECT_EQ(site.recreations, 1);
}

// Each row starts at quality 1 with the warning on and asks for quality 3. The answer is a pair of
// button (1 Yes, 2 No) and "don't show again" box. The first row would switch the warning off if
// it were asked, so its warning of 1 confirms that the question was skipped.
TEST_F(OptionsFixture, UltraQualityAsksOnlyWithSurfacesAndNoKeepsQualityAndWarning)
{
    const struct {
        bool surfaces;
        UltraWarningAnswer answer;
        bool asked;
        int quality;
        int warning;
    } cases[] = {
        {false, {1, true}, false, 3, 1},
        {true, {2, true}, true, 1, 1},  // No: the box is not read
        {true, {2, false}, true, 1, 1},
        {true, {1, false}, true, 3, 1},
        {true, {1, true}, true, 3, 0},
    };
    // The surface is added once and stays in the document for the remaining rounds. Rows without
    // surfaces must therefore come before the rows with them.
    bool surfaceAdded = false;
    for (const auto& c : cases) {
        if (c.surfaces && !surfaceAdded) {
            AddSurface();
            surfaceAdded = true;
        }
        // Both copies of the warning are reset, the process-wide one and the one in the record,
        // because a Yes with the box checked clears both, and a cleared warning would carry over
        // into a following row.
        ProcessOptions::SetShowUltraWarning(1);
        settings.m_showUltraWarning = 1;
        settings.m_dataModelOptions.SetGraphicsQuality(1);
        OptionsContext context(settings, &control, &profile);
        bool asked = false;
        // The lambda captures by reference, which works because SetQuality() calls it before
        // returning, while the row and the flag are still in scope.
        context.SetUltraAsker([&](const std::string& message) {
            asked = true;
            EXPECT_EQ(message, EnglishText("ultra.options"));
            return c.answer;
        });
        auto& graphics = context.Get<GraphicsOptionsModel>();
        graphics.Open();
        // The question comes at the moment the quality is chosen, not at apply: this test never
        // calls ApplyAll(), yet the record and the warning already hold their final values. After
        // a No the page is back at quality 1, whose button is 272.
        graphics.SetQuality(3);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(graphics.GetQuality(), c.quality);
        EXPECT_EQ(GraphicsOptionsModel::QualityButton(graphics.GetQuality()), c.quality == 3 ? 274u : 272u);
        EXPECT_EQ(settings.m_dataModelOptions.GetGraphicsQuality(), c.quality);
        EXPECT_EQ(ProcessOptions::GetShowUltraWarning(), c.warning);
        EXPECT_EQ(settings.m_showUltraWarning, c.warning);
    }
}

// The import codes are not list positions: for atoms, code 9 sits at index 4 and code 4 at index
// 5. A code such as -3, which no entry has, falls back to index 1 for atoms, while the protein and
// DNA/RNA lists fall back to index 0.
TEST(OptionsDefaultStyles, ListsMapBetweenTextsAndImportCodes)
{
    using L = DefaultStylesOptionsModel::List;
    const struct {
        L list;
        int code;
        int index;
    } codes[] = {
        {L::Atom, 9, 4},   {L::Atom, 4, 5},    {L::Atom, 0, 0},    {L::Atom, 5, 1},    {L::Atom, -3, 1},
        {L::Protein, 7, 1}, {L::Protein, 6, 7}, {L::Protein, 9, 0}, {L::DnaRna, 3, 1}, {L::DnaRna, 6, 4},
        {L::DnaRna, 5, 6}, {L::DnaRna, 8, 0},
    };
    for (const auto& c : codes)
        EXPECT_EQ(DefaultStylesOptionsModel::IndexOfCode(c.list, c.code), c.index) << c.code;
    // Texts are matched without regard to case, so "tubeRINGS" finds code 5. Unknown text gives
    // the list's fallback code, 1 for atoms and 0 for the other two, rather than an error.
    const struct {
        L list;
        const char* text;
        int code;
    } texts[] = {
        {L::Atom, "scaled BALL and stick", 9}, {L::Atom, "nothing", 1},     {L::Protein, "ca wire", 7},
        {L::Protein, "x", 0},                  {L::DnaRna, "tubeRINGS", 5}, {L::DnaRna, "", 0},
    };
    for (const auto& c : texts)
        EXPECT_EQ(DefaultStylesOptionsModel::CodeOfText(c.list, c.text), c.code) << c.text;
}

// The rule spans three lists, so it is checked for the apply as a whole and not when the page is
// left. Each "Off" is a valid choice by itself; only all three together are refused.
TEST_F(OptionsFixture, AllDefaultStylesOffIsRefusedWithMessage234)
{
    using L = DefaultStylesOptionsModel::List;
    OptionsContext context(settings, &control, &profile);
    context.GetPage(0).Open();
    auto& styles = context.Get<DefaultStylesOptionsModel>();
    styles.Open();
    styles.SelectText(L::Atom, "Off");
    styles.SelectText(L::Protein, "Off");
    styles.SelectText(L::DnaRna, "Off");
    // A false result from Validate() means that the page has nothing to refuse. ApplyAll() uses
    // the opposite sense, false for refused, so the two expectations side by side do not
    // contradict each other.
    EXPECT_FALSE(styles.Validate()) << "the page can be left";
    EXPECT_FALSE(context.ApplyAll());
    EXPECT_EQ(site.messages, std::vector<std::string>{std::string(EnglishText("options.allStylesOff"))});
    EXPECT_EQ(context.GetRefusedPage(), 5);
    EXPECT_EQ(HistorySize(), 0);
    EXPECT_EQ(profile.GetProfileInt("Settings", "Atom Display Style", -1), -1) << "nothing was saved";
    // One list that is switched on is enough. "Tubes" is stored as its import code 6, not as its
    // position 4 in the list.
    styles.SelectText(L::DnaRna, "Tubes");
    EXPECT_TRUE(context.ApplyAll());
    EXPECT_EQ(profile.GetProfileInt("Settings", "DNA RNA Display Style", -1), 6);
}

// One signed number in the record holds two things on the page: the sign says crossed or not, the
// magnitude is the text. So -4.5 opens as crossed with "4.5", unchecking gives 4.5, typing 7 gives
// 7, and checking again gives the -7 that reaches the document.
TEST_F(OptionsFixture, StereoShowsTheMagnitudeAndAppliesTheSignOfTheViewing)
{
    settings.m_dataModelOptions.SetStereoAngle(-4.5);
    OptionsContext context(settings, &control, &profile);
    auto& stereo = context.Get<StereoOptionsModel>();
    stereo.Open();
    EXPECT_TRUE(stereo.GetCrossed());
    EXPECT_EQ(stereo.GetAngleText(), "4.5");
    stereo.SetCrossed(false);
    EXPECT_FLOAT_EQ(settings.m_dataModelOptions.GetStereoAngle(), 4.5);
    stereo.SetAngleText("7");
    EXPECT_FLOAT_EQ(settings.m_dataModelOptions.GetStereoAngle(), 7.0) << "a valid value reaches the record at once";
    stereo.SetCrossed(true);
    ASSERT_TRUE(context.ApplyAll());
    DataModelOptions after;
    control.GetDoc().GetOptions(after);
    EXPECT_FLOAT_EQ(after.GetStereoAngle(), -7.0);
}

// Three separate edits of light 2 (switch, colour, direction from the control) gather in the
// record and reach the document with one apply. Index 2 is used because light 0 is already on at
// opening, so its state would prove nothing.
TEST_F(OptionsFixture, LightEditsReachTheDocumentAtApply)
{
    OptionsContext context(settings, &control, &profile);
    context.GetPage(0).Open();
    auto& lights = context.Get<LightingOptionsModel>();
    lights.Open();
    EXPECT_TRUE(lights.GetEnabled(0));
    EXPECT_FALSE(lights.IsChanged());
    lights.SetEnabled(2, true);
    lights.SetColor(2, Color(10, 20, 30, 99));
    lights.OnLightMoved(2, Halcyne::Point3d(0, 2, 0));
    lights.SetEnabled(7, true); // out of range: nothing
    EXPECT_TRUE(lights.IsChanged());
    ASSERT_TRUE(context.ApplyAll());
    DataModelOptions after;
    control.GetDoc().GetOptions(after);
    EXPECT_TRUE(after.GetLightEnabled(2));
    // The alpha of 99 set above comes back as 0: a light keeps only the red, green and blue of the
    // colour it is given.
    EXPECT_EQ(after.GetLightingColor(2), Color(10, 20, 30, 0));
    EXPECT_FLOAT_EQ(after.GetLightingDirection(2).GetY(), 2.0f);
}

// With a null control there is no document to run a command on and no surface to ask about, so
// quality 3 is accepted although no asker is set. Range checks and saving to the profile work as
// before, and refusals go to the message sink.
TEST(OptionsWithoutControl, ApplySavesTheRecordWithoutCommandOrQuestion)
{
    TemporarySettings temporary;
    CProfileStore profile("Quorvane", "Zandoria Viewer Vesk Control 5.0");
    ViewerSettings settings;
    settings.CaptureDefaults();
    OptionsContext context(settings, nullptr, &profile);
    std::vector<std::string> messages;
    context.SetMessageSink([&](const std::string& text) { messages.push_back(text); });
    auto& graphics = context.Get<GraphicsOptionsModel>();
    graphics.Open();
    graphics.SetQuality(3);
    EXPECT_EQ(graphics.GetQuality(), 3);
    graphics.SetLineWidthText("11");
    EXPECT_FALSE(context.ApplyAll());
    EXPECT_EQ(messages, std::vector<std::string>{"Please enter a number between 1 and 10."});
    graphics.SetLineWidthText("2.5");
    EXPECT_TRUE(context.ApplyAll());
    EXPECT_EQ(context.GetCancelText(), "Close");
    EXPECT_EQ(profile.GetProfileInt("Settings", "Picking Tolerance", -1), 4);
    // This test has no fixture, so it has to put the process-wide values back itself; the apply
    // above has changed them for the whole process.
    ViewerSettings().ApplyDefaults();
    ProcessOptions::SetPickingTolerance(4);
}

// Of the four combinations of button and box only Yes with the box checked counts. A No discards
// the box, so the question comes back the next time.
TEST(UltraWarningAnswer, TheBoxIsReadOnlyByYes)
{
    EXPECT_TRUE(UltraDontShowAgain({1, true}));
    EXPECT_FALSE(UltraDontShowAgain({1, false}));
    EXPECT_FALSE(UltraDontShowAgain({2, true}));
    EXPECT_FALSE(UltraDontShowAgain({2, false}));
}

} // namespace
