// Menu 215 from its table: layout and ids, states on empty and loaded documents, the tool
// check marks, the style maps, the stereo switch, and the file commands' pure rules and
// dialogs (through a scripted dialog runner).
#include "control/core/ControlModule.h"
#include "control/core/VeskControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/image/ImageWriter.h"
#include "control/menu/ContextMenu.h"
#include "control/menu/EditDisplayCommands.h"
#include "control/menu/FileCommands.h"
#include "control/menu/MenuSeams.h"
#include "control/settings/ViewerSettings.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/tests/RealisticDocument.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QMenu>

#include <deque>

using namespace controltest;

namespace {

// Answers message boxes from a list, then OK.
class AnsweringSite : public RecordingSite {
public:
    // Takes one answer from the front per box, so the order of the list is the order of the
    // questions. With the list used up each further box gets OK, and a test that expects no
    // question needs no set-up.
    int32_t MessageBox(const std::string& text, const std::string&, uint32_t) override
    {
        messages.push_back(text);
        if (answers.empty())
            return MessageBoxFlags::kIdOk;
        const int32_t next = answers.front();
        answers.pop_front();
        return next;
    }
    std::deque<int32_t> answers;
};

// The order of the members matters: they are destroyed in reverse, so the control goes before the
// site it points to, and the temporary settings outlive both.
struct MenuFixture : ::testing::Test {
    MenuFixture()
    {
        control.SetSite(&site);
        control.resize(96, 72);
    }
    // The runner is process-wide and the tests' lambdas capture their own locals by reference, so
    // one left in place would be called with dangling references by a later test.
    ~MenuFixture() override { SetFileDialogRunner(nullptr); }
    // The history is reset after the chain is added, so an undo entry that a test reads later
    // comes from the test's own command and not from this set-up.
    void LoadProtein()
    {
        Halcyne::realistic::AddProteinChain(control.GetDoc().GetTreeRoot(), 4);
        control.GetViewerDocument().ResetHistory();
    }

    TemporarySettings settings;
    AnsweringSite site;
    CqvxVeskCtrl control;
};

// Flattens the table to one list of numbers, so nesting is compared along with order. Two starts
// in a row, as before 239, open the Tools sub-menu and at once its first inner sub-menu; the two
// ends after 32787 close the last inner one and Tools itself.
TEST(ContextMenuTable, LayoutAndIds)
{
    // Item ids in order; 0 a separator, -1 a sub-menu's start, -2 its end.
    const std::vector<int> expected = {
        -1, 216, 57604, 32783, -2,
        -1, 57635, 57634, 57637, 11010, 57642, 0, 57643, 57644, -2,
        -1, 11000, 11001, 11002, 11003, 11006, -2,
        0,
        -1, 32784, 230, 236, 224, 218, 227, 232, 0, 32785, 226, 225, 231, 228, 235, 237, 234, 0, 32786, 229, 233, 223, -2,
        222,
        0,
        32789, 32772, 249,
        -1, -1, 239, 0, 240, -2, -1, 241, 0, 242, -2, -1, 246, 243, 248, 245, 247, 244, 0, 32788, -2,
        -1, 238, 0, 32787, -2, -2,
        0,
        -1, 32777, 32778, 32779, 32780, 0, 32781, 32782, 0, 32769, -2,
        32774,
        0,
        1};
    std::vector<int> actual;
    for (const MenuRow& row : ContextMenuRows()) {
        switch (row.kind) {
        case MenuRowKind::Item: actual.push_back(row.id); break;
        case MenuRowKind::Separator: actual.push_back(0); break;
        case MenuRowKind::SubMenu: actual.push_back(-1); break;
        case MenuRowKind::EndSubMenu: actual.push_back(-2); break;
        }
    }
    // One comparison of the whole list, so a moved, missing or extra row fails as surely as a
    // wrong id.
    EXPECT_EQ(actual, expected);
    // 11500 is not in the list above, so the lookup has to cover more ids than the rows the menu
    // shows. 11010 is the delete entry of the Edit sub-menu and must resolve to that row, not to a
    // tool.
    EXPECT_NE(FindMenuRow(11500), nullptr) << "the whole tool range has a handler";
    EXPECT_EQ(FindMenuRow(11010)->textKey, std::string("menu.edit.delete")) << "its own row goes first";
    // An id without a handler gives null, which callers have to test before they read the row.
    EXPECT_EQ(FindMenuRow(4242), nullptr);
}

// Runs the five tools one after the other on the same control, so a check mark left behind by the
// previous tool shows up in the sum.
TEST_F(MenuFixture, ExactlyOneToolChecked)
{
    for (const int tool : {11000, 11001, 11002, 11003, 11006}) {
        ASSERT_TRUE(RunMenuCommand(control, tool));
        int checked = 0;
        // Each mark adds 0 or 1. The sum proves there is just one, and the separate check below
        // proves it belongs to the tool that was run.
        for (const int id : {11000, 11001, 11002, 11003, 11006})
            checked += GetMenuItemState(control, id).checked;
        EXPECT_EQ(checked, 1);
        EXPECT_TRUE(GetMenuItemState(control, tool).checked);
    }
}

// The protein is deliberately not loaded. The first list holds commands that need something in the
// document, the second those that work without it, such as Import (216) and the quality entries.
TEST_F(MenuFixture, EmptyDocumentDisablesObjectItems)
{
    for (const int id : {57604, 32783, 57635, 57634, 11010, 32784, 230, 32785, 226, 32786, 229, 222, 32772, 239, 240,
                         241, 242, 246, 243, 248, 245, 247, 244, 32788, 238, 32787, 32774})
        EXPECT_FALSE(GetMenuItemState(control, id).enabled) << id;
    for (const int id : {216, 249, 32777, 32778, 32779, 32780, 32781, 32782, 32769, 1})
        EXPECT_TRUE(GetMenuItemState(control, id).enabled) << id;
    // 216 was enabled a moment ago on this same document, so the lock alone must account for the
    // change.
    control.SetLockInput(true);
    EXPECT_FALSE(GetMenuItemState(control, 216).enabled);
}

// A loaded document is not enough for every entry: the last three checks cover commands that need
// a selection, a nucleic acid or a surface, none of which the plain chain brings.
TEST_F(MenuFixture, LoadedProteinEnablesItsItems)
{
    LoadProtein();
    for (const int id : {57604, 32783, 57635, 57634, 11010, 32784, 32785, 222, 32772, 241})
        EXPECT_TRUE(GetMenuItemState(control, id).enabled) << id;
    EXPECT_FALSE(GetMenuItemState(control, 32774).enabled) << "nothing selected";
    EXPECT_FALSE(GetMenuItemState(control, 32786).enabled) << "no nucleic acid";
    EXPECT_FALSE(GetMenuItemState(control, 32787).enabled) << "no surface";
}

// Compares states read one by one with states read while a MenuStateBatch is alive. The first
// round runs on the empty document, the second on the protein loaded at the end of the first; by
// then the first batch is gone, so the new single readings are again made without one.
TEST_F(MenuFixture, BatchedStatesEqualSingleOnes)
{
    for (int round = 0; round < 2; ++round) {
        std::vector<std::pair<bool, bool>> single;
        for (const MenuRow& row : ContextMenuRows())
            if (row.kind == MenuRowKind::Item) {
                const MenuItemState s = GetMenuItemState(control, row.id);
                single.emplace_back(s.enabled, s.checked);
            }
        // Not used by name: it only has to exist while the second pass reads. Declared before the
        // first pass it would cover both, and the comparison would prove nothing.
        const MenuStateBatch batch(control);
        std::size_t i = 0;
        // Skips the same rows as the first pass, which keeps i in step with the stored states.
        for (const MenuRow& row : ContextMenuRows())
            if (row.kind == MenuRowKind::Item) {
                const MenuItemState s = GetMenuItemState(control, row.id);
                EXPECT_EQ(std::make_pair(s.enabled, s.checked), single[i++]) << row.id << " round " << round;
            }
        LoadProtein();
    }
}

// Each style differs from the one before it, so a command without effect is noticed. 32785 comes
// last because its style is 0: after the 6 set by 234, reading 0 shows a real change and not a
// starting value.
TEST_F(MenuFixture, ProteinStyleItemsRunTheirChainStyles)
{
    LoadProtein();
    // The root was empty before LoadProtein, so child 0 is the chain it added.
    Halcyne::Object* chain = control.GetDoc().GetTreeRoot()->GetChild(0);
    for (const auto& [id, style] : std::vector<std::pair<int, int>>{{226, 7}, {231, 1}, {234, 6}, {32785, 0}}) {
        RunMenuCommand(control, id);
        EXPECT_EQ(chain->GetDisplayStyle(), style) << id;
    }
}

// The first state is read rather than assumed, so the test holds whichever way the document
// starts. One run must flip both the state and its check mark, the second must bring the state
// back.
TEST_F(MenuFixture, StereoTwiceIsAsBeforeAndShowsItsCheck)
{
    LoadProtein();
    const bool before = control.GetDoc().GetStereo();
    RunMenuCommand(control, 32789);
    EXPECT_NE(control.GetDoc().GetStereo(), before);
    EXPECT_EQ(GetMenuItemState(control, 32789).checked, !before);
    RunMenuCommand(control, 32789);
    EXPECT_EQ(control.GetDoc().GetStereo(), before);
}

TEST_F(MenuFixture, QualityAndSwitchEntriesWithTheirCheckMarks)
{
    // Ultra quality (32780, value 3) can be set here without a question because the document has
    // no surface.
    const std::pair<int, int32_t> qualities[] = {{32777, 0}, {32778, 1}, {32779, 2}, {32780, 3}};
    for (const auto& [command, quality] : qualities) {
        RunMenuCommand(control, command);
        EXPECT_EQ(control.GetGraphicsQuality(), quality);
        // Looks at all four marks after each command: the chosen quality must gain its mark and
        // the previous one must lose it.
        for (const auto& [other, otherQuality] : qualities)
            EXPECT_EQ(GetMenuItemState(control, other).checked, otherQuality == quality) << other;
    }
    // Each command is paired with a pointer to the getter of its switch, so one body serves both.
    // The expected values are the opposite of what was read before the command, not fixed ones.
    for (const auto& [command, get] : {std::pair{32781, &CqvxVeskCtrl::GetDepthCue},
                                       std::pair{32782, &CqvxVeskCtrl::GetFastRender}}) {
        const bool before = (control.*get)();
        RunMenuCommand(control, command);
        EXPECT_EQ((control.*get)(), !before) << command;
        EXPECT_EQ(GetMenuItemState(control, command).checked, !before) << command;
    }
}

// On an empty document the 1 comes from MenuLabelsAdd itself, before the seam is reached. With a
// protein the seam runs once and its own 0 is handed back.
TEST_F(MenuFixture, LabelsAddOnAnEmptyDocumentAnswersOneWithoutDialog)
{
    int dialogs = 0;
    // The comma counts the call and then answers 0, so the counter's value is not taken for the
    // result.
    GetControlMenuSeams().ShowLabelDialog = [&dialogs](CqvxVeskCtrl&) { return ++dialogs, 0; };
    EXPECT_EQ(MenuLabelsAdd(control), 1);
    EXPECT_EQ(dialogs, 0);
    LoadProtein();
    EXPECT_EQ(MenuLabelsAdd(control), 0);
    EXPECT_EQ(dialogs, 1);
    // The seams are process-wide and the lambda refers to a local counter, so the real members
    // must be back before this function returns.
    GetControlMenuSeams() = ControlMenuMembers();
}

// The text is put together from the table's wording, the name of the latest history entry and the
// shortcut. Select All (57642) is the first command after the history reset, hence its name; Qt
// shows what follows the tab as the shortcut.
TEST_F(MenuFixture, UndoItemCarriesTheEntryName)
{
    LoadProtein();
    RunMenuCommand(control, 57642);
    const MenuItemState undo = GetMenuItemState(control, 57643);
    EXPECT_TRUE(undo.enabled);
    EXPECT_EQ(undo.text, "&Undo Select All\tCtrl+Z");
}

// Builds the real menu without showing it and reads it through Qt's actions. The tool is selected
// before the build; 11002 is the third entry of the Mouse sub-menu, which is why index 2 must
// carry the mark.
TEST_F(MenuFixture, QtMenuFollowsTheTable)
{
    TestApplication();
    LoadProtein();
    control.SelectTool(11002);
    std::unique_ptr<QMenu> menu = BuildContextMenu(control);
    QStringList top;
    // Separators have no text of their own, so a dash stands for each and their places are
    // compared too.
    for (QAction* a : menu->actions())
        top << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(top.join("|").toStdString(),
              "&File|&Edit|&Mouse|-|Display &Mode|Display &Style...|-|Split-Screen S&tereo|&Fit to View|S&pin|&Tools|-|"
              "&Options|P&roperties...|-|&About...");
    // Index 2 is the Mouse entry in the list just compared. Separators count as actions, but none
    // comes before it.
    QMenu* mouse = menu->actions()[2]->menu();
    ASSERT_NE(mouse, nullptr);
    // Raised by hand because nothing is shown on screen; the marks are read only after this
    // signal, as they would be when a user opens the sub-menu.
    emit mouse->aboutToShow();
    int checked = 0;
    for (QAction* a : mouse->actions())
        checked += a->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(mouse->actions()[2]->isChecked());
    // Picking an entry runs its command.
    mouse->actions()[4]->trigger();
    // The fifth entry is 11006 because the sub-menu goes from 11003 straight to 11006.
    EXPECT_EQ(control.GetCurrentToolId(), 11006);
}

// Setting ultra quality without a surface asks nothing, while creating a surface at ultra quality
// asks first. Both seams are scripted, so no dialog opens and no real surface is made; the
// counters tell what the commands did.
TEST_F(MenuFixture, UltraQualityAsksOnlyWithSurfacesAndSurfaceCreationAsksAtUltra)
{
    ControlMenuSeams& seams = GetControlMenuSeams();
    std::deque<int32_t> answers;
    int asked = 0;
    int created = 0;
    // Takes the front answer without a check for an empty list, so an answer has to be queued
    // before each command that is expected to ask.
    seams.ShowUltraWarning = [&](CqvxVeskCtrl&) {
        ++asked;
        const int32_t a = answers.front();
        answers.pop_front();
        return a;
    };
    seams.SurfaceCreate = [&](CqvxVeskCtrl&) { return ++created, 0; };
    // The option is process-wide, so it is switched on explicitly instead of relying on what an
    // earlier test left.
    ProcessOptions::SetShowUltraWarning(1);
    LoadProtein();
    RunMenuCommand(control, 32780);
    EXPECT_EQ(asked, 0) << "no surface: no question";
    EXPECT_EQ(control.GetGraphicsQuality(), 3);
    EXPECT_TRUE(GetMenuItemState(control, 32780).checked);

    // 238 now asks because the command above left the quality at 3.
    answers = {0}; // No: nothing made, the warning stays on
    RunMenuCommand(control, 238);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(ProcessOptions::GetShowUltraWarning(), 1);
    // One answer serves two runs: the first takes the 2, creates and switches the warning off, the
    // second creates without asking. That makes asked go from 1 to 2 and created from 0 to 2.
    answers = {2}; // Yes with the box ticked: made, and not asked again
    RunMenuCommand(control, 238);
    RunMenuCommand(control, 238);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(ProcessOptions::GetShowUltraWarning(), 0);
    ProcessOptions::SetShowUltraWarning(1);
    // Assigning through the reference restores every seam at once, including the two whose lambdas
    // refer to this function's locals.
    seams = ControlMenuMembers();
}

// ---- file commands

TEST(FileCommandRules, ProposedName)
{
    // ".pdb" is four characters long, so it is cut; ".mol2" is five, so its dot lies too far from
    // the end and the name stays whole. In "/a.b/noext" the dot belongs to the folder, which is
    // removed first, and "archive.tar.gz" loses only its last part.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\data\\protein.pdb", "protein"}, {"/data/protein.pdb", "protein"}, {"model.mol2", "model.mol2"},
        {"/a.b/noext", "noext"},               {"", ""},                        {"/x/y.c", "y"},
        {"/x/archive.tar.gz", "archive.tar"}};
    for (const auto& [path, name] : cases)
        EXPECT_EQ(ProposedSaveName(path), name) << path;
}

TEST(FileCommandRules, TypeFromFilter)
{
    // Index 2 gives "js" because the bar follows two characters, index 3 gives "mol" because only
    // three of "mol2" are taken. The pattern at 4 has no "*.", the one at 5 has nothing after it,
    // 6 is past the end, and 0 lies below the first index.
    const std::string filter = "PDB File (*.pdb)|*.pdb|JS File (*.js)|*.js|MOL2 (*.mol2)|*.mol2|Odd|pattern|Last|*.";
    const std::pair<int, const char*> cases[] = {{1, "pdb"}, {2, "js"}, {3, "mol"}, {4, ""}, {5, ""}, {6, ""}, {0, ""}};
    for (const auto& [index, type] : cases)
        EXPECT_EQ(FilterSaveType(filter, index), type) << index;
}

TEST(FileCommandRules, ImageFiltersInTheirOrderAndQtForms)
{
    EXPECT_EQ(ImageFilterText(), "GIF File (*.gif)|*.gif|JPEG File (*.jpg)|*.jpg|Bitmap File (*.bmp)|*.bmp|"
                                 "PNG File (*.png)|*.png|");
    // Copied by value before the entry is changed, so the write function is still at hand for
    // putting it back.
    const ImageWriterEntry saved = *FindImageWriter("jpg");
    // A null writer takes its filter out of the text, and the other three keep their order. This
    // also moves later filters down by one index.
    SetImageWriter("jpg", nullptr);
    EXPECT_EQ(ImageFilterText(), "GIF File (*.gif)|*.gif|Bitmap File (*.bmp)|*.bmp|PNG File (*.png)|*.png|");
    // The writers are shared by the whole process, so later tests need this one back.
    SetImageWriter("jpg", saved.write);
    // Qt separates the patterns inside the brackets with blanks, so each ";" becomes one.
    EXPECT_EQ(QtNameFilters("PDB Files (*.pdb;*.ent)|*.pdb;*.ent|All Files (*.*)|*.*|"),
              (std::vector<std::string>{"PDB Files (*.pdb *.ent)", "All Files (*.*)"}));
}

// An index is only useful if Qt's answer can be matched with the list it was given. Qt may report
// a filter with its white space changed, so leading, trailing and doubled blanks must not prevent
// the match. Real indexes begin at 1, which leaves 0 free for "none of them".
TEST(FileCommandRules, RegistryFiltersMapBackFromWhatQtShows)
{
    // The registry's descriptions carry their patterns and a blank before the bar.
    const std::vector<std::string> filters = QtNameFilters("Viewer (*.zlv) |*.zlv|XYZ Coordinate (*.xyz) |*.xyz|");
    EXPECT_EQ(filters, (std::vector<std::string>{"Viewer (*.zlv)", "XYZ Coordinate (*.xyz)"}));
    EXPECT_EQ(NameFilterIndex(filters, "XYZ Coordinate (*.xyz)"), 2);
    EXPECT_EQ(NameFilterIndex(filters, " XYZ  Coordinate (*.xyz) "), 2);
    EXPECT_EQ(NameFilterIndex(filters, "PNG File (*.png)"), 0);
}

TEST(FileCommandRules, TypedExtensionOfAKnownTypeWinsOverTheFilter)
{
    struct Case {
        const char* typed;
        const char* filterType;
        const char* path;
        const char* type;
    };
    // "/d/a" has no extension and gets the filter's; "X.PNG" is recognised in spite of its
    // capitals and the path keeps them. ".txt" is no known type, so the filter decides the type
    // but nothing is appended. The dot in "/d.x/name" belongs to the folder, so that name still
    // gets ".pdb", while the bare dot of "trailing." is enough to stop an addition.
    const Case cases[] = {{"/d/a", "xyz", "/d/a.xyz", "xyz"},
                          {"/d/a.xyz", "png", "/d/a.xyz", "xyz"},
                          {"/d/x.png", "pdb", "/d/x.png", "png"},
                          {"/d/X.PNG", "pdb", "/d/X.PNG", "png"},
                          {"/d/m.sdf", "zlv", "/d/m.sdf", "sdf"},
                          {"/d/notes.txt", "xyz", "/d/notes.txt", "xyz"},
                          {"/d.x/name", "pdb", "/d.x/name.pdb", "pdb"},
                          {"/d/trailing.", "gif", "/d/trailing.", "gif"}};
    for (const Case& c : cases) {
        const SaveTarget target = ChooseSaveTarget(c.typed, c.filterType);
        EXPECT_EQ(target.path, c.path) << c.typed;
        EXPECT_EQ(target.type, c.type) << c.typed;
    }
}

// The 1-based index of the Qt filter that starts with the text.
int FilterIndex(const std::string& filter, const std::string& start)
{
    const std::vector<std::string> filters = QtNameFilters(filter);
    // rfind limited to position 0 can match only at the very start, which makes it a prefix test.
    // The first filter that fits wins.
    for (std::size_t i = 0; i < filters.size(); ++i)
        if (filters[i].rfind(start, 0) == 0)
            return static_cast<int>(i) + 1;
    return 0;
}

TEST_F(MenuFixture, SaveAsWithThePngFilterWritesAPicture)
{
    QTemporaryDir dir;
    const std::string source = WriteTextFile(dir, "protein.pdb", "");
    // Makes small.xyz the last imported file, from which the dialog's proposed name "small" is
    // derived below.
    control.SetSource(WriteTextFile(dir, "small.xyz", kSmallXyz));
    std::vector<FileDialogRequest> asked;
    // Given without an extension on purpose: the chosen filter has to add ".png", and the picture
    // is looked for under that longer name.
    const std::string target = dir.filePath("picture").toStdString();
    SetFileDialogRunner([&](QWidget*, const FileDialogRequest& request) {
        asked.push_back(request);
        FileDialogAnswer answer;
        answer.ok = true;
        answer.paths = {target};
        // Looked up by its text because the position depends on how many filters the registry puts
        // before the picture types.
        answer.filterIndex = FilterIndex(request.filter, "PNG File");
        return answer;
    });
    RunSaveAsDialog(control);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].proposedName, "small");
    // QImage is null for a file that is missing or cannot be decoded, so this proves more than
    // that a file exists.
    const QImage written(QString::fromStdString(target + ".png"));
    EXPECT_FALSE(written.isNull());
    EXPECT_EQ(GetLastSaveFilterIndex(), FilterIndex(asked[0].filter, "PNG File"));
}

TEST_F(MenuFixture, NoInTheReplaceQuestionShowsTheDialogAgain)
{
    QTemporaryDir dir;
    control.SetSource(WriteTextFile(dir, "small.xyz", kSmallXyz));
    // The target exists already, with text that is no picture, so that a replace question comes up
    // and any overwriting can be seen.
    const std::string target = WriteTextFile(dir, "old.png", "keep me");
    int shown = 0;
    SetFileDialogRunner([&](QWidget*, const FileDialogRequest& request) {
        ++shown;
        FileDialogAnswer answer;
        answer.ok = true;
        answer.paths = {target};
        answer.filterIndex = FilterIndex(request.filter, "PNG File");
        return answer;
    });
    // The runner returns the same path each time, so both rounds ask. No leads back to the dialog
    // for a second showing, and Cancel then ends the command: two dialogs, two questions.
    site.answers = {MessageBoxFlags::kIdNo, 2 /* Cancel */};
    RunSaveAsDialog(control);
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(site.messages.size(), 2u);
    EXPECT_NE(site.messages[0].find(target), std::string::npos);
    // Neither answer permits the replacement, so the old contents must survive both rounds.
    EXPECT_EQ(ReadTextFile(target), "keep me");
}

TEST_F(MenuFixture, ImportAppendsEachChosenFileAndStopsAtAFailure)
{
    QTemporaryDir dir;
    const std::string a = WriteTextFile(dir, "a.xyz", kSmallXyz);
    const std::string b = WriteTextFile(dir, "b.xyz", kSmallXyz);
    // Only a path: the file is never created. It stands between two readable ones to show that the
    // files are taken in order and that the failure keeps b from being tried.
    const std::string bad = dir.filePath("missing.xyz").toStdString();
    std::string title;
    SetFileDialogRunner([&](QWidget*, const FileDialogRequest& request) {
        title = request.title;
        FileDialogAnswer answer;
        answer.ok = true;
        answer.paths = {a, bad, b};
        answer.filterIndex = 2;
        return answer;
    });
    RunImportDialog(control);
    EXPECT_EQ(title, "Paste From");
    // The chosen filter is remembered although one of the files failed.
    EXPECT_EQ(GetLastImportFilterIndex(), 2);
    // a was read, the missing file stopped the rest.
    EXPECT_EQ(control.GetLastImportedFile(), a);
    // The document started empty, so the single child comes from a; reading b as well would have
    // made two.
    EXPECT_EQ(control.GetDoc().GetTreeRoot()->GetNumChildren(), 1);
}

} // namespace
