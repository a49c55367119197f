// The property accessors: what each setter stores or refuses, the options command behind the
// document options (one "Set Options" step each, undone by replay), the colour forms, the
// quality range, and the protein default style read by its enumeration names.
#include "control/commands/CmdOptions.h"
#include "control/core/CommandSeams.h"
#include "control/core/VeskControl.h"
#include "control/core/tests/ManualTimerService.h"
#include "control/core/tests/QuietControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/core/tests/TestCommands.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/surface/Surface.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include <cmath>
#include <limits>

using namespace controltest;

namespace {


// Sets properties on a control and checks three traces of each change: the value read back, the
// number of entries in the undo list, and the messages at the recording site. An accepted document
// option adds one step, while a refused value leaves both the property and the history alone. The
// history is reset once the molecule is in place, so its creation is not among the steps a test
// counts or undoes. The destructor detaches the site before the members are destroyed.
struct AccessorFixture : ::testing::Test {
    AccessorFixture()
    {
        control.SetSite(&site);
        AddChainMolecule(control.GetDoc(), 4);
        control.GetViewerDocument().ResetHistory();
    }
    ~AccessorFixture() override { control.SetSite(nullptr); }
    int History() { return control.GetViewerDocument().GetUndoList().GetCount(); }

    TemporarySettings settings;
    RecordingSite site;
    QuietControl control;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST_F(AccessorFixture, LineWidthRange)
{
    // Both limits belong to the range, and values just outside them are refused. NaN and the
    // infinities are refused with the same message. The closing 5.0 shows that the setter still
    // works after a run of refusals.
    const std::pair<double, bool> cases[] = {{1.0, true},  {99.0, true},  {0.999, false}, {99.001, false},
                                             {kNaN, false}, {kInfinity, false}, {-kInfinity, false}, {5.0, true}};
    for (const auto& [width, accepted] : cases) {
        SCOPED_TRACE(width);
        site.messages.clear();
        // Read anew for each case, since the accepted widths change it: the refusals here must all
        // leave the 99.0 set before them.
        const double before = control.GetLineWidth();
        const int history = History();
        control.SetLineWidth(width);
        if (accepted) {
            EXPECT_DOUBLE_EQ(control.GetLineWidth(), width);
            EXPECT_EQ(History(), history + 1);
            EXPECT_TRUE(site.messages.empty());
        } else {
            EXPECT_DOUBLE_EQ(control.GetLineWidth(), before);
            EXPECT_EQ(History(), history);
            ASSERT_EQ(site.messages.size(), 1u);
            EXPECT_EQ(site.messages[0], "The Line Width value must be between 1.0 and 99.0");
        }
    }
}

TEST_F(AccessorFixture, QualityIsClampedAndNonFiniteAnglesAreRefused)
{
    // Values outside 0 to 3 are pulled to the nearer end instead of being refused: -5 reads back
    // as 0 and 7 as 3.
    const std::pair<int32_t, int32_t> qualities[] = {{-5, 0}, {0, 0}, {2, 2}, {3, 3}, {7, 3}};
    for (const auto& [put, read] : qualities) {
        control.SetGraphicsQuality(put);
        EXPECT_EQ(control.GetGraphicsQuality(), read) << put;
    }
    // A known finite angle is stored before the history is counted, so the three refused values
    // have something they could have damaged.
    control.SetStereoAngle(4.0);
    const int history = History();
    for (double angle : {kNaN, kInfinity, -kInfinity})
        control.SetStereoAngle(angle);
    EXPECT_DOUBLE_EQ(control.GetStereoAngle(), 4.0);
    EXPECT_EQ(History(), history);
}

TEST_F(AccessorFixture, MappedProperties)
{
    control.SetProjection(1);
    EXPECT_EQ(control.GetProjection(), 1);
    // A projection of 5 is not kept: it reads back as 0, not as the 1 set before.
    control.SetProjection(5);
    EXPECT_EQ(control.GetProjection(), 0);

    control.SetStereoAngle(4.0);
    // The split mode shows in the sign of the stereo angle: mode 2 turns 4.0 into -4.0, and mode 1
    // makes it positive again with the same size. Code that reads the angle must therefore expect
    // negative values.
    control.SetSplitStereo(2);
    EXPECT_DOUBLE_EQ(control.GetStereoAngle(), -4.0);
    EXPECT_EQ(control.GetSplitStereo(), 2);
    control.SetSplitStereo(1);
    EXPECT_DOUBLE_EQ(control.GetStereoAngle(), 4.0);
    EXPECT_EQ(control.GetSplitStereo(), 1);
    control.SetSplitStereo(0);
    EXPECT_EQ(control.GetSplitStereo(), 0);

    // The value put is not always the value read: 0 comes back as 2, while 5 is kept.
    control.SetMouse(0);
    EXPECT_EQ(control.GetMouse(), 2);
    control.SetMouse(5);
    EXPECT_EQ(control.GetMouse(), 5);

    // Installed before spinning starts, so that timers asked for from here on come from the manual
    // service and need no event loop.
    ManualTimers timers;
    control.SetSpin(true);
    // Turning it on twice must not need two calls to turn it off.
    control.SetSpin(true);
    EXPECT_TRUE(control.GetSpin());
    control.SetSpin(false);
    EXPECT_FALSE(control.GetSpin());
}

TEST_F(AccessorFixture, ColourForms)
{
    const QColor base = QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
    // Packs the palette colour with red in the low byte, green above it and blue on top: red 16,
    // green 32 and blue 48 would give 0x302010. Taking it from the running palette keeps the test
    // independent of the desktop's theme.
    const uint32_t baseRgb = static_cast<uint32_t>(base.red()) | static_cast<uint32_t>(base.green()) << 8 |
                             static_cast<uint32_t>(base.blue()) << 16;
    control.SetBackColor(0x00000000);
    struct Case {
        uint32_t put;
        uint32_t read;
    };
    // The order of the rows matters, because a form that is ignored reads back what the row before
    // it stored: the palette index in the third row leaves 0x405060 from the second.
    const Case cases[] = {
        {0x00102030, 0x102030}, // plain RGB
        {0x02405060, 0x405060}, // palette-relative RGB: its low three bytes
        {0x01000005, 0x405060}, // palette index: left as it was
        {0x80000005, baseRgb},  // system colour 5, the window background
        {0x80000019, baseRgb},  // index 25 has no colour
        {0x80000040, baseRgb},  // past the table
        {0x80010005, baseRgb},  // not a system colour form
        {0x7F000000, baseRgb},
    };
    for (const Case& c : cases) {
        control.SetBackColor(c.put);
        EXPECT_EQ(control.GetBackColor(), c.read) << std::hex << c.put;
    }
    control.SetLightColor(0x00A0B0C0);
    EXPECT_EQ(control.GetLightColor(), 0xA0B0C0u);
    // The light colour ignores a palette index in the same way and keeps its earlier value.
    control.SetLightColor(0x01000001);
    EXPECT_EQ(control.GetLightColor(), 0xA0B0C0u);
}

TEST_F(AccessorFixture, EachOptionChangeIsOneSetOptionsStepUndoneByReplay)
{
    const uint32_t before = control.GetBackColor();
    control.SetBackColor(0x00336699);
    // The list holds one entry after the reset, so a single option change makes it two.
    EXPECT_EQ(History(), 2);
    EXPECT_EQ(control.GetUndoMenuState().text, "&Undo Set Options\tCtrl+Z");
    control.Undo();
    EXPECT_EQ(control.GetBackColor(), before);
    control.Redo();
    EXPECT_EQ(control.GetBackColor(), 0x336699u);
}

TEST_F(AccessorFixture, UndoOfAQualityChangeRestoresTheDrawingQuality)
{
    control.SetGraphicsQuality(2);
    // The reset makes quality 2 the starting state, so the undo below takes back only the change
    // to 3.
    control.GetViewerDocument().ResetHistory();
    // The quality used for drawing is static in Chain and Surface, apart from the option in the
    // document. Undo and redo have to bring those values along, or the drawing would no longer
    // match the option that is read back.
    EXPECT_EQ(Halcyne::Chain::GetDisplayQuality(), 2);
    control.SetGraphicsQuality(3);
    EXPECT_EQ(Halcyne::Chain::GetDisplayQuality(), 3);
    EXPECT_EQ(Halcyne::Surface::GetDisplayQuality(), 3);
    control.Undo();
    EXPECT_EQ(control.GetGraphicsQuality(), 2);
    EXPECT_EQ(Halcyne::Chain::GetDisplayQuality(), 2);
    EXPECT_EQ(Halcyne::Surface::GetDisplayQuality(), 2);
    control.Redo();
    EXPECT_EQ(Halcyne::Chain::GetDisplayQuality(), 3);
}

// Four alanines of chain A.
constexpr const char* kPeptidePdb =
    "ATOM      1  N   ALA A   1      -1.200   0.800   0.000  1.00  0.00           N\n"
    "ATOM      2  CA  ALA A   1       0.000   0.000   0.000  1.00  0.00           C\n"
    "ATOM      3  C   ALA A   1       1.200   0.900   0.000  1.00  0.00           C\n"
    "ATOM      4  O   ALA A   1       1.200   2.100   0.000  1.00  0.00           O\n"
    "ATOM      5  CB  ALA A   1       0.000  -1.000   1.200  1.00  0.00           C\n"
    "ATOM      6  N   ALA A   2       2.400   0.800   0.000  1.00  0.00           N\n"
    "ATOM      7  CA  ALA A   2       3.600   0.000   0.000  1.00  0.00           C\n"
    "ATOM      8  C   ALA A   2       4.800   0.900   0.000  1.00  0.00           C\n"
    "ATOM      9  O   ALA A   2       4.800   2.100   0.000  1.00  0.00           O\n"
    "ATOM     10  CB  ALA A   2       3.600  -1.000   1.200  1.00  0.00           C\n"
    "ATOM     11  N   ALA A   3       6.000   0.800   0.000  1.00  0.00           N\n"
    "ATOM     12  CA  ALA A   3       7.200   0.000   0.000  1.00  0.00           C\n"
    "ATOM     13  C   ALA A   3       8.400   0.900   0.000  1.00  0.00           C\n"
    "ATOM     14  O   ALA A   3       8.400   2.100   0.000  1.00  0.00           O\n"
    "ATOM     15  CB  ALA A   3       7.200  -1.000   1.200  1.00  0.00           C\n"
    "ATOM     16  N   ALA A   4       9.600   0.800   0.000  1.00  0.00           N\n"
    "ATOM     17  CA  ALA A   4      10.800   0.000   0.000  1.00  0.00           C\n"
    "ATOM     18  C   ALA A   4      12.000   0.900   0.000  1.00  0.00           C\n"
    "ATOM     19  O   ALA A   4      12.000   2.100   0.000  1.00  0.00           O\n"
    "ATOM     20  CB  ALA A   4      10.800  -1.000   1.200  1.00  0.00           C\n"
    "END\n";

// The display styles of the document's protein chains.
std::vector<int> ChainStyles(CqvxVeskCtrl& control)
{
    // Collects one style per chain in the iterator's order. Without any protein chain the list is
    // empty, so comparing it with a one-element list checks the number of chains as well as the
    // style.
    std::vector<int> styles;
    Halcyne::DescendentIterator it(control.GetDoc().GetTreeRoot(), Halcyne::AminoAcidChain::classType);
    while (Halcyne::Object* chain = it.GetNext())
        styles.push_back(chain->GetDisplayStyle());
    return styles;
}

TEST_F(AccessorFixture, ProteinDefaultStyleIsReadByItsNames)
{
    QTemporaryDir dir;
    const std::string path = WriteTextFile(dir, "peptide.pdb", kPeptidePdb);
    // The enumeration's value, and the chain style of the drawing it names.
    const std::pair<int32_t, int> cases[] = {{0, 0}, {1, 7}, {2, 4}, {3, 1}, {4, 2}, {5, 3}, {6, 5}, {7, 6}};
    for (const auto& [defaultStyle, chainStyle] : cases) {
        SCOPED_TRACE(defaultStyle);
        // The default has to be set before the source, since it is applied to chains as they are
        // loaded. The two numberings differ: default 1 gives chain style 7, and default 7 gives
        // chain style 6.
        control.SetProteinDefaultStyle(defaultStyle);
        control.SetSource(path);
        EXPECT_EQ(control.GetProteinDefaultStyle(), defaultStyle);
        EXPECT_EQ(ChainStyles(control), std::vector<int>{chainStyle});
    }
    EXPECT_TRUE(site.messages.empty());
}

// Checks the command on its own, without a control or a document. Do reports false when it has no
// document to work on.
TEST(CmdOptionsTest, NameHintAndMerge)
{
    Halcyne::DataModelOptions options;
    CmdOptions unnamed(options);
    EXPECT_STREQ(unnamed.GetName(), "Set Options");
    EXPECT_EQ(static_cast<int>(unnamed.GetUpdateHint()), 255);
    EXPECT_TRUE(unnamed.IsUndoable());
    EXPECT_EQ(unnamed.WantsCheckpoint(), Halcyne::Command::NoCheckpoint);
    CmdOptions named(options, "Lighting");
    EXPECT_STREQ(named.Copy()->GetName(), "Lighting");
    EXPECT_FALSE(unnamed.Do(nullptr));

    Halcyne::DataModelOptions newer;
    newer.SetZFarAdj(3.5f);
    newer.SetZNearAdj(-1.5f);
    newer.SetLineWidth(7.0);
    CmdOptions next(newer);
    // Merging takes over only the two depth adjustments of the newer command, 3.5 and -1.5. The
    // line width of 7 is left behind, so such a change would be lost if it relied on merging.
    EXPECT_TRUE(unnamed.Merge(&next));
    EXPECT_FLOAT_EQ(unnamed.GetOptions().GetZFarAdj(), 3.5f);
    EXPECT_FLOAT_EQ(unnamed.GetOptions().GetZNearAdj(), -1.5f);
    EXPECT_NE(unnamed.GetOptions().GetLineWidth(), 7.0);
    // A command of another kind is refused.
    EXPECT_FALSE(unnamed.Merge(MakeDeleteCommand().get()));
}

} // namespace
