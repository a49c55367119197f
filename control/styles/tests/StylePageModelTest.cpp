// The style-page models as tables: what a page shows for a document, what its apply step sets
// after the user's clicks, the ranges, and the sheet's join into one undo step; viewing and
// then OK changes nothing.
#include "control/core/VeskControl.h"
#include "control/core/tests/TestApplication.h"
#include "control/styles/StylePageModels.h"
#include "control/styles/tests/StyleFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace styletest;

namespace {

// Drives the page models directly, without widgets. A test builds a document, lets a model read
// the tree and open on the document, plays the user's edits through Click and Type, then checks
// the command from BuildCommand, or the null it gives when there is nothing to set. Page tests
// inspect that command without executing it, so one document can serve several cases. The sheet
// tests go further and run the edits of several pages through a control with its own document and
// undo list. The remembered bond-order choice is static and outlives a test, so tests that depend
// on it set it first.
struct PageFixture : ::testing::Test {
    PageFixture() { controltest::TestApplication(); }
    ChemDoc doc;
    TreeRoot* root = doc.GetTreeRoot();
};

// Brings a page to the state in which a user first sees it: Read takes the tree, then Open takes
// the document, the same order as in Applicable. Some tests leave Read out on purpose, to start
// from a page that has seen no objects.
template <typename Model>
std::unique_ptr<Model> Opened(ChemDoc& doc)
{
    auto model = std::make_unique<Model>();
    model->Read(doc.GetTreeRoot());
    model->Open(&doc);
    return model;
}

// Casts to a reference, so a command of the wrong type throws std::bad_cast instead of giving
// null. The pointer is dereferenced first, so callers assert that the command is not null before
// they come here.
template <typename Command>
const Command& As(const std::unique_ptr<CmdDisplayStyle>& command)
{
    return dynamic_cast<const Command&>(*command);
}

// ---- atoms

TEST_F(PageFixture, AtomsAllStickSingleOpenOnStickWithTheBoxClearAndApplySevenAfterAnEdit)
{
    // Set to true so that the clear box expected below can only come from the atoms: style 7 is
    // the variant without bond orders, and it outweighs the remembered choice.
    AtomStyleModel::RememberedBondOrders() = true;
    AddCarbonChain(root, 4, 7);
    auto page = Opened<AtomStyleModel>(doc);
    EXPECT_TRUE(page->IsChecked(1007));
    EXPECT_FALSE(page->IsChecked(AtomStyleModel::kBondOrders));
    EXPECT_FALSE(page->IsChanged()) << "opening is not an edit";
    EXPECT_TRUE(page->IsEnabled(AtomStyleModel::kStickSize));
    EXPECT_FALSE(page->IsEnabled(AtomStyleModel::kBallSize));
    EXPECT_EQ(page->GetText(StyleControl::kSchemeList), "Element");
    EXPECT_EQ(page->BuildCommand(), nullptr);

    // Clicks the radio that is already checked. The page counts this as an edit, so a command with
    // style 7 is built although the choice is the same as before.
    page->Click(1007);
    const auto command = page->BuildCommand();
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->IsStyleDefined());
    EXPECT_EQ(command->GetStyle(), 7);
    // The command defines just what was edited; the sizes were not touched and stay undefined.
    EXPECT_FALSE(As<CmdDisplayStyleAtom>(command).IsBallSizeDefined());
    // Building a command uses up the pending edits, which is what keeps OK after Apply from
    // running the same change twice.
    EXPECT_EQ(page->BuildCommand(), nullptr) << "a second Apply without edits builds nothing";
}

TEST_F(PageFixture, AtomStyleFromRadioAndBondOrders)
{
    // Each row pairs a radio and the bond-order box with the resulting style. The box picks
    // between two styles for the same radio: 1006 gives 1 with it and 6 without, 1008 gives 3 or
    // 8, 1009 gives 9 or 10.
    const struct {
        int radio;
        bool bondOrders;
        long style;
    } cases[] = {
        {1000, true, 0}, {1006, true, 1}, {1006, false, 6}, {1007, false, 7}, {1008, true, 3},
        {1008, false, 8}, {1009, true, 9}, {1009, false, 10}, {1010, false, 4}, {1011, true, 5},
    };
    for (const auto& c : cases) {
        // Must be set before the page is constructed, because a new model takes its box from the
        // remembered value. Read is left out, so no atom's style can replace it. The last row
        // leaves the value true for later tests.
        AtomStyleModel::RememberedBondOrders() = c.bondOrders;
        AtomStyleModel page;
        page.Open(&doc);
        page.Click(c.radio);
        const auto command = page.BuildCommand();
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->GetStyle(), c.style) << c.radio << " " << c.bondOrders;
    }
}

TEST_F(PageFixture, ClearingTheBondOrderBoxIsRememberedForTheNextPage)
{
    AtomStyleModel::RememberedBondOrders() = true;
    AtomStyleModel first;
    first.Open(&doc);
    // 1009 is one of the radios with a style for either state of the box, 9 with bond orders and
    // 10 without.
    first.Click(1009);
    first.Click(AtomStyleModel::kBondOrders);
    ASSERT_NE(first.BuildCommand(), nullptr);
    // The second page is neither read nor opened, so its clear box can come only from the state
    // the two models share.
    AtomStyleModel second;
    EXPECT_FALSE(second.IsChecked(AtomStyleModel::kBondOrders));
    // Puts the shared value back to true, since it would otherwise carry over into the tests that
    // follow in this process.
    AtomStyleModel::RememberedBondOrders() = true;
}

TEST_F(PageFixture, MixedAtomsCheckNoStyleAndApplyOnlyWhatWasEdited)
{
    AddCarbonChain(root, 3, 2);
    // The second chain differs in style, 5 against 2, and lies at y = 5 so that the two do not
    // overlap.
    AddCarbonChain(root, 3, 5, 5);
    auto page = Opened<AtomStyleModel>(doc);
    for (int id : AtomStyleModel::kStyleIds)
        EXPECT_FALSE(page->IsChecked(id)) << id;
    EXPECT_TRUE(page->IsEnabled(StyleControl::kColorButton)) << "no choice enables like line";
    EXPECT_FALSE(page->IsEnabled(AtomStyleModel::kStickSize));
    // A size can be edited while no style is chosen. The command then carries the ball size alone,
    // so it has no single style to force on chains that differ.
    page->Type(AtomStyleModel::kBallSize, "0.7");
    const auto command = page->BuildCommand();
    ASSERT_NE(command, nullptr);
    EXPECT_FALSE(command->IsStyleDefined());
    EXPECT_FLOAT_EQ(As<CmdDisplayStyleAtom>(command).GetBallSize(), 0.7f);
    EXPECT_FALSE(As<CmdDisplayStyleAtom>(command).IsStickSizeDefined());
}

TEST_F(PageFixture, NumberFieldsAreCheckedOnTransfer)
{
    // The rows probe both sides of a limit: 2.0 is accepted for the ball size and 2.01 is not, so
    // the upper bound is inclusive. Blanks around a number are allowed, while nan and inf are
    // refused although they can be parsed as floating-point values.
    const struct {
        int field;
        const char* text;
        bool accepted;
    } cases[] = {
        {AtomStyleModel::kBallSize, "2.0", true},   {AtomStyleModel::kBallSize, "2.01", false},
        {AtomStyleModel::kStickSize, "1.5", false}, {AtomStyleModel::kStickSize, " 0.1 ", true},
        {AtomStyleModel::kCpkScale, "2.5", true},   {AtomStyleModel::kCpkScale, "nan", false},
        {AtomStyleModel::kCpkScale, "abc", false},  {AtomStyleModel::kCpkScale, "", false},
        {AtomStyleModel::kCpkScale, "inf", false},
    };
    for (const auto& c : cases) {
        AtomStyleModel page;
        page.Open(&doc);
        page.Type(c.field, c.text);
        // Transfer returns an empty optional when the fields are acceptable; otherwise the failure
        // names the control at fault, so that a caller can point the user to it.
        const auto failure = page.Transfer();
        EXPECT_EQ(!failure.has_value(), c.accepted) << c.text;
        if (failure) {
            EXPECT_EQ(failure->controlId, c.field);
        }
        // BuildCommand has to agree with Transfer: a refused text yields no command at all.
        EXPECT_EQ(page.BuildCommand() != nullptr, c.accepted) << c.text;
    }
    // The field check needs no document, so these two pages are used without being opened.
    AtomStyleModel page;
    page.Type(AtomStyleModel::kStickSize, "1.5");
    EXPECT_EQ(page.Transfer()->message, "Enter a number between 0.1 and 1.");
    SurfaceStyleModel surface;
    // The probe radius has an inclusive upper limit too: 5.0 passes and 5.01 fails.
    surface.Type(SurfaceStyleModel::kProbeRadius, "5.0");
    EXPECT_FALSE(surface.Transfer().has_value());
    surface.Type(SurfaceStyleModel::kProbeRadius, "5.01");
    EXPECT_TRUE(surface.Transfer().has_value());
}

// ---- cells

TEST_F(PageFixture, CellDrawnWithLinesOpensOnLineAndOffKeepsTheAxes)
{
    Cell3d* cell = realistic::AddCrystal(root);
    cell->SetDisplayStyle(1);
    // The axis flag is put on the cell by running a command, before the page exists, so that the
    // page finds it in the document instead of receiving it as an edit.
    CmdDisplayStyleCell axes;
    axes.SetAxisFlag(true);
    axes.Execute(&doc);
    auto page = Opened<CellStyleModel>(doc);
    EXPECT_TRUE(page->IsChecked(1006));
    EXPECT_FALSE(page->IsEnabled(CellStyleModel::kRadius));
    EXPECT_TRUE(page->IsChecked(CellStyleModel::kLabelAxes));
    EXPECT_FALSE(page->IsChanged());
    page->Click(1000);
    // Choosing 1000 clears the axis box on the page, yet the command below still carries a true
    // axis flag. The cleared box is therefore not what is sent: switching the cell off must not
    // lose its labelling.
    EXPECT_FALSE(page->IsChecked(CellStyleModel::kLabelAxes));
    const auto command = page->BuildCommand();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetStyle(), 0);
    EXPECT_TRUE(As<CmdDisplayStyleCell>(command).GetAxisFlag()) << "the cell's own labelling stays";
}

// ---- proteins

TEST_F(PageFixture, ProteinRadiosOfferedByTheChainsAtoms)
{
    // The C-alpha chain has one atom in each residue, which is enough for a trace through the
    // chain but not for ribbons. The two flags say which group of radios must be enabled.
    const struct {
        const char* name;
        std::function<void(Object*)> build;
        bool traces; // C-alpha wire, stick, tube
        bool ribbons;
    } cases[] = {
        {"full", [](Object* r) { realistic::AddProteinChain(r, 6); }, true, true},
        {"C-alpha only", [](Object* r) { AddCAlphaChain(r, 6); }, true, false},
    };
    for (const auto& c : cases) {
        // Each case gets its own document, so the full chain of the first row cannot enable the
        // ribbons in the second.
        ChemDoc local;
        c.build(local.GetTreeRoot());
        auto page = Opened<ProteinStyleModel>(local);
        for (int id : {1026, 1027, 1031})
            EXPECT_EQ(page->IsEnabled(id), c.traces) << c.name << " " << id;
        for (int id : {1028, 1029, 1030})
            EXPECT_EQ(page->IsEnabled(id), c.ribbons) << c.name << " " << id;
        // Disabling radios while opening must not count as an edit, or merely viewing the page
        // would produce a command.
        EXPECT_FALSE(page->IsChanged());
    }
}

TEST_F(PageFixture, FlatRibbonsOpenCheckedAndCAlphaWireAppliesSeven)
{
    realistic::AddProteinChain(root, 8);
    // The style is set through the command, as an earlier Apply would do it. Style 2 must then
    // come back as radio 1029.
    CmdDisplayStyleAminoAcidChain flat;
    flat.SetStyle(2);
    ASSERT_TRUE(flat.Execute(&doc));
    auto page = Opened<ProteinStyleModel>(doc);
    EXPECT_TRUE(page->IsChecked(1029));
    page->Click(1026);
    const auto command = page->BuildCommand();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetStyle(), 7);
    // Only the style was clicked, so the command leaves the colour undefined.
    EXPECT_FALSE(command->IsColorDefined());
}

// ---- nucleic acids

TEST_F(PageFixture, NucleicAcidStyleFromTheTwoGroups)
{
    AddNucleicChain(root);
    // The style comes from two radio groups together: 1058 gives 3 with 1266 but 1 with 1267, and
    // 1266 gives 6 with 1113. The rows with 1269 give 0 whether it is clicked first or last.
    const struct {
        std::vector<int> clicks;
        bool defined;
        long style;
    } cases[] = {
        {{1113, 1268}, true, 5}, {{1058, 1266}, true, 3}, {{1058, 1267}, true, 1},
        {{1113, 1266}, true, 6}, {{1269, 1267}, true, 0}, {{1266, 1269}, true, 0},
    };
    for (const auto& c : cases) {
        // A fresh page for each row keeps earlier clicks out. The commands are not executed, so
        // the chain is unchanged each time it is read.
        NucleicAcidStyleModel page;
        page.Read(root);
        page.Open(&doc);
        for (int id : c.clicks)
            page.Click(id);
        const auto command = page.BuildCommand();
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->IsStyleDefined(), c.defined);
        EXPECT_EQ(command->GetStyle(), c.style) << c.clicks.front() << " " << c.clicks.back();
    }
}

TEST_F(PageFixture, MixedNucleicChainsOpenUncheckedAndSetNoStyle)
{
    AddNucleicChain(root);
    AddNucleicChain(root, 30);
    // The two chains are made to differ in two steps: the first command runs with nothing
    // selected, the second with only the second chain selected.
    CmdDisplayStyleNucleicAcidChain tube;
    tube.SetStyle(5);
    tube.Execute(&doc);
    CmdDisplayStyleNucleicAcidChain arrows;
    arrows.SetStyle(3);
    OrdCollection chains(DescendentIterator(root, NucleicAcidChain::classType, false));
    ASSERT_EQ(chains.GetSize(), 2);
    chains.GetAt(1)->Select(true);
    arrows.Execute(&doc);
    // The selection served only to aim the second command and is cleared before the page opens.
    root->UnSelect(true);

    auto page = Opened<NucleicAcidStyleModel>(doc);
    EXPECT_EQ(page->GetBackbone(), -1);
    EXPECT_FALSE(page->IsChanged());
    EXPECT_EQ(page->BuildCommand(), nullptr) << "viewing builds nothing";
    page->Click(1268); // base pairs only: the backbone group still has no choice
    const auto command = page->BuildCommand();
    ASSERT_NE(command, nullptr);
    // A style needs a choice from both groups. With one still open the command exists, because
    // there was an edit, but it defines no style.
    EXPECT_FALSE(command->IsStyleDefined());
}

// ---- labels

TEST(ListSearch, FindsTheFirstEntryBeginningWithTheTextInAnyCase)
{
    // An entry matches when it begins with the text, not the other way round, so "Elements" does
    // not find "Element". The first match wins: "1" finds "10" at 3, and only "12" reaches 4.
    const std::vector<std::string> entries = {"Element", "Residue", "Secondary Type", "10", "12"};
    const struct {
        const char* text;
        int index;
    } cases[] = {{"Element", 0}, {"residue", 1}, {"SECONDARY", 2}, {"", 0}, {"1", 3}, {"12", 4}, {"Chain", -1},
                 {"Elements", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(FindPrefixEntry(entries, c.text), c.index) << c.text;
}

TEST(LabelFontSize, ReadsTheTextAsARealCutTowardsZero)
{
    // The fraction is dropped towards zero, so "-3.9" gives -3 and not -4. A leading number is
    // enough, as in "16pt". Text without a number, values that are not finite and values above
    // 2147483647, the largest 32-bit signed integer, all fall back to 10.
    const struct {
        const char* text;
        long size;
    } cases[] = {
        {"13.7", 13}, {"abc", 10}, {"1e300", 10}, {"", 10}, {"12.9", 12}, {" 14", 14},
        {"-3.9", -3}, {"nan", 10}, {"inf", 10},   {"2147483647", 2147483647}, {"2147483648", 10},
        {"16pt", 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadLabelFontSize(c.text), c.size) << '"' << c.text << '"';
}

TEST_F(PageFixture, LabelPageTypedSizesAndTheDefaultColour)
{
    // Labels of different colours: the page offers their default colour.
    Molecule* chain = AddCarbonChain(root, 2, 2);
    Annotation::Create(static_cast<Geometric*>(chain->GetChild(0)), "x", Color(200, 0, 0));
    Annotation::Create(static_cast<Geometric*>(chain->GetChild(1)), "y", Color(0, 0, 200));
    const struct {
        const char* typed;
        long size;
    } cases[] = {{"13.7", 13}, {"abc", 10}, {"1e300", 10}};
    for (const auto& c : cases) {
        LabelStyleModel page;
        // The font faces are handed to the model before it reads and opens, which keeps the test
        // independent of the fonts installed on the machine.
        page.SetFaceNames({"Arial", "DejaVu Sans"});
        page.Read(root);
        page.Open(&doc);
        EXPECT_TRUE(page.IsChecked(LabelStyleModel::kDefaultColor));
        EXPECT_FALSE(page.IsChanged());
        page.Type(LabelStyleModel::kSizeList, c.typed);
        // Switches from the default to a custom colour. The command then carries (0, 255, 0),
        // which is neither of the two label colours, so it is not taken from the labels.
        page.Click(LabelStyleModel::kCustomColor);
        const auto command = page.BuildCommand();
        ASSERT_NE(command, nullptr);
        const auto& label = As<CmdDisplayStyleLabel>(command);
        EXPECT_EQ(label.GetFontSize(), c.size) << c.typed;
        EXPECT_FALSE(label.GetDefaultColor());
        EXPECT_EQ(label.GetColor().GetRGB(), Color(0, 255, 0).GetRGB());
    }
}

TEST(LabelSizeList, HoldsFourteenSizesWithout28)
{
    // Compares the whole list, so a size that is added, dropped or moved fails the test.
    const std::vector<std::string> expected = {"8", "9", "10", "11", "12", "14", "16",
                                               "18", "22", "24", "26", "36", "48", "72"};
    EXPECT_EQ(LabelStyleModel::SizeEntries(), expected);
}

// ---- surfaces

TEST_F(PageFixture, SurfacePageOpensOnTheThirdSchemeAndSwitchingKeepsTheProbe)
{
    Molecule* chain = AddCarbonChain(root, 4, 2);
    SolidSurface* surface = AddSurface(chain);
    surface->SetDisplayStyle(1);
    auto page = Opened<SurfaceStyleModel>(doc);
    // The selection is counted from zero, so index 2 is the third scheme and needs at least three
    // entries.
    ASSERT_GE(page->GetEntries(StyleControl::kSchemeList).size(), 3u);
    EXPECT_EQ(page->GetSelection(StyleControl::kSchemeList), 2);
    EXPECT_TRUE(page->IsChecked(1038));
    EXPECT_TRUE(page->IsEnabled(SurfaceStyleModel::kProbeRadius));
    EXPECT_FALSE(page->IsChanged());
    // Choosing 1040 disables the probe field, but its value stays in the page: the command still
    // carries 1.4, although the test types no radius.
    page->Click(1040);
    EXPECT_FALSE(page->IsEnabled(SurfaceStyleModel::kProbeRadius));
    const auto command = page->BuildCommand();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetStyle(), 3);
    EXPECT_DOUBLE_EQ(As<CmdDisplayStyleSurface>(command).GetProbeRadius(), 1.4);
}

TEST_F(PageFixture, MixedSurfacesOpenWithNoKindAndSetNone)
{
    Molecule* first = AddCarbonChain(root, 4, 2);
    Molecule* second = AddCarbonChain(root, 4, 2, 6);
    // Styles 3 and 2 have no kind in common, so the page reports -1 for its choice.
    AddSurface(first)->SetDisplayStyle(3);
    AddSurface(second)->SetDisplayStyle(2);
    auto page = Opened<SurfaceStyleModel>(doc);
    EXPECT_EQ(page->GetSurfaceChoice(), -1);
    // An edit that has nothing to do with the kind. It makes the page build a command, which must
    // still leave the style undefined.
    page->Click(SurfaceStyleModel::kWireMesh);
    const auto command = page->BuildCommand();
    ASSERT_NE(command, nullptr);
    EXPECT_FALSE(command->IsStyleDefined()) << "never solvent by default";
}

// ---- the sheet

std::vector<StylePageModel*> Applicable(const std::vector<std::unique_ptr<StylePageModel>>& all, ChemDoc& doc)
{
    // The returned pointers do not own the pages: the caller has to keep the vector of unique
    // pointers alive while using them. Pages keep the order they have there.
    std::vector<StylePageModel*> pages;
    for (const auto& page : all)
        if (page->IsApplicable(&doc)) {
            page->Read(doc.GetTreeRoot());
            page->Open(&doc);
            pages.push_back(page.get());
        }
    return pages;
}

TEST_F(PageFixture, SheetOffersTheApplicablePagesInOrder)
{
    // The expected ids are in page order, not in numeric order: 256 for the labels comes before
    // 254 for the cell.
    const struct {
        const char* name;
        std::function<void(Object*)> build;
        std::vector<unsigned> templates;
    } cases[] = {
        {"atoms", [](Object* r) { AddCarbonChain(r, 3, 2); }, {253}},
        {"atoms, labels, cell, surface",
         [](Object* r) {
             Molecule* m = AddCarbonChain(r, 3, 2);
             LabelAtoms(m, "a");
             realistic::AddCrystal(r);
             AddSurface(m);
         },
         {253, 256, 254, 258}},
    };
    for (const auto& c : cases) {
        ChemDoc local;
        c.build(local.GetTreeRoot());
        const auto all = MakeStylePageModels();
        std::vector<unsigned> templates;
        for (StylePageModel* page : Applicable(all, local))
            templates.push_back(page->GetTemplateId());
        EXPECT_EQ(templates, c.templates) << c.name;
    }
}

TEST_F(PageFixture, AtomAndSurfaceChangesAreOneUndoStep)
{
    // The control has a document of its own, so this test builds there and leaves the fixture's
    // document empty.
    CqvxVeskCtrl control;
    ChemDoc& shown = control.GetDoc();
    Molecule* m = AddCarbonChain(shown.GetTreeRoot(), 4, 2);
    SolidSurface* surface = AddSurface(m);
    const int surfaceStyle = surface->GetDisplayStyle();
    // The history is reset after the objects are built, so that the count taken next is a baseline
    // for the Apply alone.
    control.GetViewerDocument().ResetHistory();
    const int entries = control.GetViewerDocument().GetUndoList().GetCount();

    const auto all = MakeStylePageModels();
    const auto pages = Applicable(all, shown);
    ASSERT_EQ(pages.size(), 2u);
    pages[0]->Click(1010);
    pages[1]->Click(1040);
    ASSERT_TRUE(ApplyStylePages(control, pages));
    EXPECT_EQ(control.GetViewerDocument().GetUndoList().GetCount(), entries + 1);
    EXPECT_EQ(m->GetChild(0)->GetDisplayStyle(), 4);
    EXPECT_EQ(surface->GetDisplayStyle(), 3);
    // The first call used up the edits of both pages, so the second finds nothing to run and
    // returns false.
    EXPECT_FALSE(ApplyStylePages(control, pages)) << "Apply then OK runs once";

    ASSERT_TRUE(control.GetViewerDocument().Undo());
    // The objects are looked up again from the control instead of through m and surface, so the
    // checks hold even if undoing replaces the tree.
    TreeRoot* back = control.GetDoc().GetTreeRoot();
    OrdCollection atoms(DescendentIterator(back, Atom3d::classType, false));
    OrdCollection surfaces(DescendentIterator(back, SolidSurface::classType, false));
    ASSERT_GT(atoms.GetSize(), 0);
    ASSERT_EQ(surfaces.GetSize(), 1);
    EXPECT_EQ(atoms.GetAt(0)->GetDisplayStyle(), 2);
    EXPECT_EQ(surfaces.GetAt(0)->GetDisplayStyle(), surfaceStyle);
}

TEST_F(PageFixture, ViewingThenOkOnMixedObjectsRunsNothing)
{
    CqvxVeskCtrl control;
    TreeRoot* shownRoot = control.GetDoc().GetTreeRoot();
    // Atoms, surfaces and their styles are mixed on purpose: a page that cannot show one common
    // choice must not turn its unchecked state into a change.
    Molecule* first = AddCarbonChain(shownRoot, 3, 2);
    Molecule* second = AddCarbonChain(shownRoot, 3, 5, 6);
    AddSurface(first)->SetDisplayStyle(3);
    AddSurface(second)->SetDisplayStyle(2);
    AddNucleicChain(shownRoot);
    realistic::AddProteinChain(shownRoot, 5);
    control.GetViewerDocument().ResetHistory();
    const int entries = control.GetViewerDocument().GetUndoList().GetCount();

    const auto all = MakeStylePageModels();
    const auto pages = Applicable(all, control.GetDoc());
    EXPECT_GE(pages.size(), 4u);
    EXPECT_FALSE(ApplyStylePages(control, pages));
    EXPECT_EQ(control.GetViewerDocument().GetUndoList().GetCount(), entries);
}

TEST_F(PageFixture, AnOutOfRangeSizeBuildsNothingForItsPageOnly)
{
    AddCarbonChain(root, 3, 2);
    AtomStyleModel atoms;
    atoms.Read(root);
    atoms.Open(&doc);
    atoms.Type(AtomStyleModel::kStickSize, "1.5");
    EXPECT_EQ(atoms.BuildCommand(), nullptr);
    // Unlike a successful build, a refused one does not use up the edit, so the user can correct
    // the number and apply again.
    EXPECT_TRUE(atoms.IsChanged()) << "the edit stays pending";
}

} // namespace
