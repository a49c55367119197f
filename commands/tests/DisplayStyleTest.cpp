// The display-style commands: the defined marks, the composite, priming from the document,
// text forms, limits and which objects each kind touches.
#include "commands/AtomCellDisplayStyles.h"
#include "commands/ChainDisplayStyles.h"
#include "commands/SelectionCommands.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/tests/RealisticDocument.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace commandtest {
namespace {

using namespace Halcyne;

// The i-th residue of the chain (peptide bonds sit between the residues).
Object* ResidueOf(Object* chain, int i)
{
    // The type filter makes the index count residues only; without it, the bonds among the
    // children would shift the numbering.
    ChildIterator it(chain, AminoAcid::classType);
    Object* o = it.GetNext();
    // Index 0 returns the first residue and index 2 steps on twice. Past the last residue the loop
    // stops and null is returned; the tests here use the result unchecked, so they must stay
    // within the chain's length.
    while (o != nullptr && i-- > 0)
        o = it.GetNext();
    return o;
}

// A command that answers as told and counts its runs.
class ScriptedStyle : public CmdDisplayStyleAtom {
public:
    // The counter belongs to the test and is only pointed to. Copies of the command share it, so
    // runs of an original and of its copies add up in one number, and it must outlive them all.
    explicit ScriptedStyle(bool result, int* runs) : m_result(result), m_runs(runs) {}
    // Keeps the scripted type in a copy. A copy made as a plain atom command would run the real
    // Execute and leave the counter untouched.
    std::unique_ptr<Command> Copy() const override { return std::make_unique<ScriptedStyle>(*this); }
    bool Execute(ChemDoc*) override
    {
        ++*m_runs;
        return m_result;
    }

private:
    bool m_result;
    int* m_runs;
};

// The marks depend on the order of the setters: a scheme set after a colour clears the colour's
// mark, while a colour set after a scheme leaves both marked.
TEST(DisplayStyleBase, DefinedMarks)
{
    CmdDisplayStyleAtom command;
    command.SetColor(Color(1, 2, 3));
    command.SetScheme("Element");
    EXPECT_FALSE(command.IsColorDefined());
    EXPECT_TRUE(command.IsSchemeDefined());
    command.SetColor(Color(1, 2, 3));
    EXPECT_TRUE(command.IsColorDefined());
    EXPECT_TRUE(command.IsSchemeDefined());
    command.SetStyle(4);
    // Undefining removes only the mark. The value 4 stays readable, so a caller must test
    // IsStyleDefined before taking GetStyle as something to apply.
    command.UndefineStyle();
    EXPECT_FALSE(command.IsStyleDefined());
    EXPECT_EQ(command.GetStyle(), 4);
    command.UndefineScheme();
    EXPECT_FALSE(command.IsSchemeDefined());
}

// The failing part is added before the third, so a composite that gave up at the first failure
// would count fewer than three runs. All three run, the command itself included, and one failure
// is enough to make Do return false.
TEST(DisplayStyleBase, CompositeRunsEveryPartAndReportsAFailure)
{
    int runs = 0;
    ScriptedStyle first(true, &runs);
    const ScriptedStyle failing(false, &runs);
    const ScriptedStyle third(true, &runs);
    ASSERT_TRUE(first.AddDisplayStyleCommand(&failing));
    ASSERT_TRUE(first.AddDisplayStyleCommand(&third));
    // A null part is refused and leaves the composite as it was; the count of three below confirms
    // that nothing extra was added.
    EXPECT_FALSE(first.AddDisplayStyleCommand(nullptr));
    ChemDoc doc;
    EXPECT_FALSE(first.Do(&doc));
    EXPECT_EQ(runs, 3);
    ScriptedStyle alone(true, &runs);
    EXPECT_TRUE(alone.Do(&doc));
}

// Copying is deep: the copy gets its own sub-command at a different address.
TEST(DisplayStyleBase, CopiesOwnTheirSubCommands)
{
    auto original = std::make_unique<CmdDisplayStyleAtom>();
    CmdDisplayStyleCell cell;
    cell.SetStyle(2);
    original->AddDisplayStyleCommand(&cell);
    const std::unique_ptr<Command> copy = original->Copy();
    const auto& copied = static_cast<const CmdDisplayStyleAtom&>(*copy);
    ASSERT_EQ(copied.GetNumSubCommands(), 1);
    EXPECT_NE(copied.GetSubCommand(0), original->GetSubCommand(0));
    // The original is destroyed before the copy's sub-command is read. If the two shared it, this
    // read would go to a deleted object; instead the style 2 is still there.
    original.reset();
    EXPECT_EQ(static_cast<const CmdDisplayStyleCell*>(copied.GetSubCommand(0))->GetStyle(), 2);
    EXPECT_TRUE(copied.IsKindOf(RUNTIME_CLASS(CmdDisplayStyle)));
}

// The text is split at its first space only, so the rest may itself contain spaces, as in
// "Secondary Type".
TEST(DisplayStyleBase, ParseStyle)
{
    std::string word, rest = "kept";
    CmdDisplayStyle::ParseStyle("ColorScheme Secondary Type", word, rest);
    EXPECT_EQ(word, "ColorScheme");
    EXPECT_EQ(rest, "Secondary Type");
    // Without a space in the text the rest is not written at all, not even emptied, so a caller
    // that reuses the string must reset it beforehand.
    rest = "kept";
    CmdDisplayStyle::ParseStyle("Stick", word, rest);
    EXPECT_EQ(word, "Stick");
    EXPECT_EQ(rest, "kept");
}

// Priming must mark as defined only what can be written back without effect. The dump before and
// after Do would show any value that priming took from one object and spread to others.
TEST(DisplayStyleBase, PrimingAndRunningWithoutSettersChangesNothing)
{
    // Factories instead of ready commands, so that each of the eight runs starts from a new
    // command with its own defaults and nothing primed by an earlier document.
    const std::function<std::unique_ptr<CmdDisplayStyle>()> kinds[] = {
        [] { return std::make_unique<CmdDisplayStyleAtom>(); },
        [] { return std::make_unique<CmdDisplayStyleCell>(); },
        [] { return std::make_unique<CmdDisplayStyleAminoAcidChain>(); },
        [] { return std::make_unique<CmdDisplayStyleNucleicAcidChain>(); },
    };
    for (const bool withSelection : {false, true}) {
        for (const auto& make : kinds) {
            ChemDoc doc;
            BuildFixture(doc, Fixture::Everything);
            // Mixed values, so that priming has something to leave undefined.
            static_cast<Atom*>(Find(doc, "C2"))->SetBallSize(0.9f);
            Find(doc, "O")->SetColor(Color(9, 9, 9));
            // Selecting the chain with its contents sends priming and execution down the path for
            // a selection; the other round has nothing selected.
            if (withSelection)
                Find(doc, "A")->Select(true);
            const std::string before = DumpDocument(doc);
            std::unique_ptr<CmdDisplayStyle> command = make();
            // The factories carry no name, so the runtime class name tells which kind failed.
            SCOPED_TRACE(command->GetRuntimeClass()->m_lpszClassName);
            command->SetInitialValues(doc.GetTreeRoot());
            command->Do(&doc);
            EXPECT_EQ(DumpDocument(doc), before);
        }
    }
}

// Two chains of the same make would each contribute the same schemes, which shows whether the list
// is merged or merely appended.
TEST(DisplayStyleBase, SchemeListNamesEachSchemeOnce)
{
    ChemDoc doc;
    realistic::AddProteinChain(doc.GetTreeRoot(), 3);
    realistic::AddProteinChain(doc.GetTreeRoot(), 3);
    CmdDisplayStyleAminoAcidChain command;
    command.SetInitialValues(doc.GetTreeRoot());
    const std::vector<std::string>& names = command.GetSchemeList();
    // An empty list would pass the loop below without a single check.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names)
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
}

// Two sizes count as shared when they differ by less than about a hundredth: 0.30 and 0.305 are
// 0.005 apart and prime the ball size, while 0.30 and 0.32 are 0.02 apart and leave it undefined.
TEST(AtomStyle, SizesCloserThanAHundredthAreShared)
{
    struct Case {
        float a, b;
        bool shared;
    };
    const Case cases[] = {{0.30f, 0.305f, true}, {0.30f, 0.32f, false}, {0.5f, 0.5f, true}};
    for (const Case& c : cases) {
        ChemDoc doc;
        // The molecule and its atoms are tied to the tree through the parent given to their
        // constructors, which is how SetInitialValues finds them from the root.
        auto* molecule = new Molecule(doc.GetTreeRoot());
        (new Atom3d(molecule, "C"))->SetBallSize(c.a);
        (new Atom3d(molecule, "C"))->SetBallSize(c.b);
        CmdDisplayStyleAtom command;
        command.SetInitialValues(doc.GetTreeRoot());
        EXPECT_EQ(command.IsBallSizeDefined(), c.shared) << c.a << " " << c.b;
    }
}

// An atom must be both selected and visible while a selection exists. Style 4 reaches C1, but
// neither H1, which is selected and hidden, nor the atom of EtOH2, which is visible and
// unselected.
TEST(AtomStyle, TouchesTheSelectedVisibleAtomsOrAllVisibleOnes)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    Find(doc, "EtOH")->Select(true);
    Find(doc, "H1")->SetInvisible(true);
    CmdDisplayStyleAtom command;
    command.SetStyle(4);
    ASSERT_TRUE(command.Do(&doc));
    EXPECT_EQ(Find(doc, "C1")->GetDisplayStyle(), 4);
    EXPECT_NE(Find(doc, "H1")->GetDisplayStyle(), 4);
    EXPECT_NE(Find(doc, "EtOH2")->GetChild(0)->GetDisplayStyle(), 4);
    // With the selection gone, the same command falls back to the visible atoms of the whole
    // document, so the second ethanol now takes style 2.
    doc.GetTreeRoot()->UnSelect(true);
    command.SetStyle(2);
    ASSERT_TRUE(command.Do(&doc));
    EXPECT_EQ(Find(doc, "EtOH2")->GetChild(0)->GetDisplayStyle(), 2);
}

// Setting the scheme first and the colour second leaves both marked as defined, and Do then lets
// the colour decide. In the reverse order the colour's mark would be cleared and there would be no
// contest to test.
TEST(AtomStyle, ColourWinsOverScheme)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    CmdDisplayStyleAtom command;
    command.SetScheme("Element");
    command.SetColor(Color(7, 8, 9));
    ASSERT_TRUE(command.Do(&doc));
    EXPECT_EQ(Find(doc, "C1")->GetColor(), Color(7, 8, 9));
}

// The default scale is static and shared by the whole process, so the command changes it even for
// an empty document. The old value is read first and put back at the end, so that later tests do
// not see 1.5.
TEST(AtomStyle, SizeDefaultsChangeEvenWithoutAtoms)
{
    const float before = Atom3d::GetCPKScaleDefault();
    ChemDoc doc;
    CmdDisplayStyleAtom command;
    command.SetCPKScale(1.5f);
    ASSERT_TRUE(command.Do(&doc));
    EXPECT_FLOAT_EQ(Atom3d::GetCPKScaleDefault(), 1.5f);
    Atom3d::SetCPKScaleDefault(before);
}

TEST(AtomStyle, TextFormsAndLimits)
{
    EXPECT_EQ(CmdDisplayStyleAtom::Create("ScaledBallAndStickSingle")->GetStyle(), 10);
    // Names are matched without regard to case.
    EXPECT_EQ(CmdDisplayStyleAtom::Create("ballandstick")->GetStyle(), 3);
    // A mere beginning of a style name is not accepted. Create still returns a command, but one
    // with nothing marked, so callers must look at the marks and not only at the pointer.
    const std::unique_ptr<CmdDisplayStyleAtom> ball = CmdDisplayStyleAtom::Create("Ball");
    EXPECT_FALSE(ball->IsStyleDefined());
    EXPECT_FALSE(ball->IsSchemeDefined());
    EXPECT_FALSE(ball->IsColorDefined());
    EXPECT_EQ(CmdDisplayStyleAtom::Create("ColorScheme Element")->GetScheme(), "Element");
    // The upper limits are inclusive: a ball size of 2.0 passes and 2.01 does not, and a CPK scale
    // of 4.0 passes.
    EXPECT_TRUE(CmdDisplayStyleAtom::ValidateBallSize(2.0));
    EXPECT_FALSE(CmdDisplayStyleAtom::ValidateBallSize(2.01));
    EXPECT_TRUE(CmdDisplayStyleCell::ValidateStickRadius(0.1));
    EXPECT_FALSE(CmdDisplayStyleAtom::ValidateStickSize(1.01));
    EXPECT_TRUE(CmdDisplayStyleAtom::ValidateCPKScale(4.0));
    EXPECT_EQ(CmdDisplayStyleCell::Create("stick")->GetStyle(), 2);
    // Each kind knows only its own style names: this text yields a cell command without a defined
    // style.
    EXPECT_FALSE(CmdDisplayStyleCell::Create("CPK")->IsStyleDefined());
}

TEST(CellStyle, AxisFlagTouchesBitZeroOnly)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Cell);
    auto* cell = static_cast<Cell3d*>(Find(doc, "cell"));
    // All three low bits are set, giving 7. Clearing the axis flag must take away bit 0 alone and
    // leave 6, so the other display bits survive.
    cell->SetAuxDisplay(0x6 | 1);
    CmdDisplayStyleCell command;
    command.SetAxisFlag(false);
    ASSERT_TRUE(command.Do(&doc));
    EXPECT_EQ(cell->GetAuxDisplay(), 0x6);
    EXPECT_EQ(command.WantsCheckpoint(), Command::NeedsCheckpoint);
}

// The command changes mode with the selection: whole chains when nothing is selected, nothing at
// all for two residues, and residues from three on. Each block makes a new command so that no
// hints carry over from the previous selection.
TEST(ProteinStyle, ModesFollowTheSelection)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Protein);
    auto* chain = static_cast<AminoAcidChain*>(Find(doc, "A"));
    {
        CmdDisplayStyleAminoAcidChain command;
        command.SetInitialValues(doc.GetTreeRoot());
        EXPECT_TRUE(command.CheckHint(CmdDisplayStyleAminoAcidChain::ChainMode));
        EXPECT_TRUE(command.IsSuitable(&doc));
    }
    ResidueOf(chain, 0)->Select(true);
    ResidueOf(chain, 1)->Select(true);
    {
        CmdDisplayStyleAminoAcidChain command;
        OrdCollection residues, chains;
        // Two residues are too few, and the command does not fall back to the chain either: a
        // selection that is too small makes it unsuitable.
        EXPECT_FALSE(command.GetApplicableObjects(*doc.GetTreeRoot(), residues, chains));
        EXPECT_FALSE(command.IsSuitable(&doc));
    }
    ResidueOf(chain, 2)->Select(true);
    {
        CmdDisplayStyleAminoAcidChain command;
        command.SetInitialValues(doc.GetTreeRoot());
        EXPECT_TRUE(command.CheckHint(CmdDisplayStyleAminoAcidChain::ResidueMode));
        // Hints are bits and can be asked for together, here both at once.
        EXPECT_TRUE(command.CheckHint(CmdDisplayStyleAminoAcidChain::HasCA | CmdDisplayStyleAminoAcidChain::HasCB));
        EXPECT_FALSE(command.CheckHint(CmdDisplayStyleAminoAcidChain::HasHN));
        // Style 6 needs a longer stretch than style 5: three selected residues are refused here,
        // and the six selected further down are accepted.
        EXPECT_FALSE(command.IsDisplayStyleSuitable(&doc, 6));
        EXPECT_TRUE(command.IsDisplayStyleSuitable(&doc, 5));
    }
    for (int i = 3; i < 6; ++i)
        ResidueOf(chain, i)->Select(true);
    {
        CmdDisplayStyleAminoAcidChain command;
        EXPECT_TRUE(command.IsDisplayStyleSuitable(&doc, 6));
    }
}

// One command can hold a colour and a scheme together, and the mode decides which is used: chains
// take the scheme, residues the colour.
TEST(ProteinStyle, ResiduesTakeColourChainsTakeScheme)
{
    CmdDisplayStyleAminoAcidChain command;
    EXPECT_TRUE(command.IsSchemeDefined());
    EXPECT_EQ(command.GetScheme(), "Secondary Type");
    // This name clears what IsSchemeDefined reports but leaves the SchemeDefined hint set, so the
    // two are not interchangeable.
    command.SetScheme("custom");
    EXPECT_FALSE(command.IsSchemeDefined());
    EXPECT_TRUE(command.CheckHint(CmdDisplayStyleAminoAcidChain::SchemeDefined));
    // Unlike the atom command, setting a scheme after a colour keeps the colour's mark here. Both
    // are needed for the two runs of Do below.
    command.SetColor(Color(1, 2, 3));
    command.SetScheme("Residue");
    EXPECT_TRUE(command.IsColorDefined());
    EXPECT_TRUE(command.IsSchemeDefined());

    ChemDoc doc;
    BuildFixture(doc, Fixture::Protein);
    ASSERT_TRUE(command.Do(&doc)); // nothing selected: the chain
    EXPECT_EQ(Find(doc, "A")->GetColorScheme(), "Residue");
    auto* chain = Find(doc, "A");
    // Three residues are the smallest selection that puts the command into residue mode, as
    // ModesFollowTheSelection shows.
    for (int i = 0; i < 3; ++i)
        ResidueOf(chain, i)->Select(true);
    ASSERT_TRUE(command.Do(&doc));
    EXPECT_EQ(ResidueOf(chain, 0)->GetColor(), Color(1, 2, 3));
    // A residue given its own colour gets the scheme name "Custom", although the command still
    // carries "Residue" for chains.
    EXPECT_EQ(ResidueOf(chain, 0)->GetColorScheme(), "Custom");
}

// Both ends of the range from 0.1 to 4.0 are accepted. A size outside it is ignored, not clamped:
// the value stays at its initial 1.0 and the mark is not set.
TEST(ProteinStyle, DisplaySizeLimits)
{
    const struct {
        double size;
        bool taken;
    } cases[] = {{4.0, true}, {4.5, false}, {0.05, false}, {0.1, true}};
    for (const auto& c : cases) {
        CmdDisplayStyleAminoAcidChain command;
        command.SetDisplaySize(c.size);
        EXPECT_EQ(command.IsDisplaySizeDefined(), c.taken) << c.size;
        EXPECT_DOUBLE_EQ(command.GetDisplaySize(), c.taken ? c.size : 1.0);
    }
}

// When chains differ, priming may keep a value to show but must not mark it. The first chain's
// colour is readable from the command, yet Do leaves both chains as they were.
TEST(NucleicStyle, DifferingSchemesPrimeNothingThatWouldChangeTheChains)
{
    ChemDoc doc;
    Object* first = AddNucleicAcidChain(doc.GetTreeRoot());
    Object* second = AddNucleicAcidChain(doc.GetTreeRoot());
    first->SetColor(Color(12, 34, 56));
    first->SetColorScheme("Residue");
    second->SetColorScheme("Base Type");
    const std::string before = DumpDocument(doc);
    CmdDisplayStyleNucleicAcidChain command;
    command.SetInitialValues(doc.GetTreeRoot());
    EXPECT_FALSE(command.IsColorDefined());
    EXPECT_EQ(command.GetColor(), Color(12, 34, 56));
    EXPECT_FALSE(command.IsSchemeDefined());
    // Do succeeds even though there is nothing to apply.
    ASSERT_TRUE(command.Do(&doc));
    EXPECT_EQ(DumpDocument(doc), before);
    // A colour the user sets goes to every chain and its nucleotides and empties the scheme.
    command.SetColor(Color(12, 34, 56));
    ASSERT_TRUE(command.Do(&doc));
    EXPECT_EQ(second->GetColor(), Color(12, 34, 56));
    EXPECT_EQ(second->GetChild(0)->GetColor(), Color(12, 34, 56));
    EXPECT_EQ(second->GetColorScheme(), "");
}

// A scheme common to both chains is taken over, and the colour then stays unmarked. The styles 2
// and 3 differ, so the style is not marked either, though GetStyle still gives the first chain's
// 2.
TEST(NucleicStyle, SharedSchemesArePrimedWithoutAColour)
{
    ChemDoc doc;
    Object* first = AddNucleicAcidChain(doc.GetTreeRoot());
    Object* second = AddNucleicAcidChain(doc.GetTreeRoot());
    first->SetColorScheme("Residue");
    second->SetColorScheme("Residue");
    first->SetDisplayStyle(2);
    second->SetDisplayStyle(3);
    CmdDisplayStyleNucleicAcidChain command;
    command.SetInitialValues(doc.GetTreeRoot());
    EXPECT_EQ(command.GetScheme(), "Residue");
    EXPECT_FALSE(command.IsColorDefined());
    EXPECT_FALSE(command.IsStyleDefined());
    EXPECT_EQ(command.GetStyle(), 2);
}

TEST(NucleicStyle, TextForms)
{
    // The short word "Base" is turned into the full scheme name that the chains store.
    const std::unique_ptr<CmdDisplayStyleNucleicAcidChain> base = CmdDisplayStyleNucleicAcidChain::Create("ColorScheme Base");
    EXPECT_EQ(base->GetScheme(), "Base Type");
    EXPECT_FALSE(base->IsColorDefined());
    const std::unique_ptr<CmdDisplayStyleNucleicAcidChain> ladder = CmdDisplayStyleNucleicAcidChain::Create("Ladder");
    EXPECT_EQ(ladder->GetStyle(), 1);
    // A plain style text leaves the colour marked as defined, whereas the scheme text above does
    // not.
    EXPECT_TRUE(ladder->IsColorDefined());
    EXPECT_EQ(CmdDisplayStyleNucleicAcidChain::Create("tubes")->GetStyle(), 6);
    EXPECT_EQ(CmdDisplayStyleAminoAcidChain::Create("CAlphaWire")->GetStyle(), 7);
    // A text that names only a style keeps the scheme a protein command starts with.
    EXPECT_EQ(CmdDisplayStyleAminoAcidChain::Create("Stick")->GetScheme(), "Secondary Type");
}

} // namespace
} // namespace commandtest
