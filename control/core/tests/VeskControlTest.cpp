// The command processor, the view update, lazy display lists, painting, off-screen pictures
// (checked against the renderer's own frame and written as PNGs under control_pictures/),
// undo and redo menu texts, and spin on a manual clock.
#include "control/core/CommandSeams.h"
#include "control/core/VeskControl.h"
#include "control/core/tests/ManualTimerService.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/core/tests/TestCommands.h"
#include "renderer/OffscreenPicture.h"
#include "renderer/RenderWGL.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QImage>
#include <QPainter>

using namespace controltest;
using Halcyne::Color;

namespace {

// Counts invalidations; the capture is set by hand.
class TestControl : public CqvxVeskCtrl {
public:
    // The size the tests rely on: the renderer's window size is expected to be 160 by 120 after an
    // update.
    TestControl() { resize(160, 120); }
    int invalidations = 0;
    bool captured = false;

protected:
    // Does not call the base, so no repaint is scheduled and the count depends only on what the
    // test itself triggers.
    void InvalidateControl() override { ++invalidations; }
    bool IsMouseCaptured() const override { return captured; }
};

// The controls are widgets and need a QApplication first; the fixture's constructor runs before a
// test body builds one.
struct ControlFixture : ::testing::Test {
    ControlFixture() { TestApplication(); }
};

// A molecule drawn as spheres on a dark blue background, seen from the front.
void BallAndStick(Halcyne::Molecule* molecule)
{
    constexpr int kBallAndStick = 3;
    for (int i = 0; i < molecule->GetNumChildren(); ++i)
        molecule->GetChild(i)->SetDisplayStyle(kBallAndStick);
}

void FillScene(ChemDoc& doc)
{
    // Atoms sit 1.5 apart in x from -3.0, so at -3, -1.5, 0, 1.5 and 3: the chain is centred on
    // the view and fits well within its size of 12.
    BallAndStick(AddChainMolecule(doc, 5, -3.0));
    doc.SetBkColor(Color(20, 30, 80));
    doc.SetViewSize(12.0);
}

QImage ImageOf(const OffscreenPicture& picture)
{
    QImage image(picture.GetWidth(), picture.GetHeight(), QImage::Format_RGB32);
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            // Reads through GetPixel, which yields a colour for 8-bit pictures as well as for
            // 24-bit ones.
            const Color c = picture.GetPixel(x, y);
            image.setPixel(x, y, qRgb(c.GetR(), c.GetG(), c.GetB()));
        }
    return image;
}

void SavePicture(const QImage& image, const char* name)
{
    // The folder is relative to the working directory. The results of making it and of saving are
    // ignored, so a picture that can't be written does not fail a test.
    QDir().mkpath("control_pictures");
    image.save(QString("control_pictures/%1.png").arg(name));
}

// Counts pixels that differ from the background at all, with no tolerance, so the colour passed in
// must be exactly the one the picture holds.
int CountNot(const OffscreenPicture& picture, const Color& background)
{
    int count = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            count += picture.GetPixel(x, y).GetRGB() != background.GetRGB();
    return count;
}

// What the renderer itself draws of the document at that size and depth.
std::unique_ptr<OffscreenPicture> RendererFrame(const CqvxVeskCtrl& control, ChemDoc& doc, int width, int height,
                                                int bits)
{
    // Made before the renderer that draws into it, so that the renderer is destroyed first.
    auto picture = std::make_unique<OffscreenPicture>(width, height, bits);
    CRenderWGL renderer;
    if (!renderer.Create(picture.get(), 0))
        return nullptr;
    renderer.SetWindowSize(width, height);
    // Takes the control's own settings; only the building and drawing of the list is done
    // independently of it, which is what the comparison in the tests is about.
    control.ApplyViewSettings(renderer);
    Halcyne::DisplayList3D list;
    list.SetRenderMode(Halcyne::DisplayList3D::Normal);
    doc.Display(list, false);
    renderer.Render(&list);
    return picture;
}

TEST_F(ControlFixture, ExecuteRunsRecordsAndUpdatesByTheHint)
{
    TestControl control;
    NotUndoable quiet; // hint 16
    EXPECT_EQ(control.Execute(quiet, 0, 1), 1);
    EXPECT_EQ(control.invalidations, 0);

    Zoom zoom(5.0); // hint 2
    EXPECT_EQ(control.Execute(zoom, 0, 1), 1);
    EXPECT_EQ(control.invalidations, 1);
    EXPECT_TRUE(control.GetViewerDocument().CanUndo());
    Zoom silent(6.0);
    // The last argument 0 suppresses the update, but the command still runs and is recorded.
    EXPECT_EQ(control.Execute(silent, 0, 0), 1);
    EXPECT_EQ(control.invalidations, 1);

    Fails fails;
    EXPECT_EQ(control.Execute(fails, 0, 1), 0);
    EXPECT_EQ(fails.GetErrorMessage(), "no luck");
    EXPECT_EQ(control.invalidations, 1);
    // The entry the history starts with plus the two zooms. The zooms stay apart, although Zoom
    // can merge, because the second argument is 0; the command that is not undoable and the
    // failing one add nothing.
    EXPECT_EQ(control.GetViewerDocument().GetUndoList().GetCount(), 3);

    // A hint of 16 given directly to the processor's own command.
    class Recorded : public TestCommand<Recorded> {
    public:
        const char* GetName() const override { return "Quiet"; }
        UpdateHint GetUpdateHint() const override { return UpdateNothing; }
        bool Do(ChemDoc*) override { return true; }
    } recorded;
    EXPECT_EQ(control.Execute(recorded, 0, 1), 1);
    // Unlike the export above, this command is undoable: it enters the history while its hint
    // still keeps the view from being invalidated.
    EXPECT_EQ(control.GetViewerDocument().GetUndoName(), "Quiet");
    EXPECT_EQ(control.invalidations, 1);

    // Design mode invalidates nothing.
    control.SetAmbientUserMode(false);
    control.UpdateView(0);
    EXPECT_EQ(control.invalidations, 1);
}

TEST_F(ControlFixture, HintZeroClearsBothListsAndPushesTheSettings)
{
    TestControl control;
    FillScene(control.GetDoc());
    OffscreenPicture picture(160, 120);
    auto renderer = std::make_unique<CRenderWGL>();
    ASSERT_TRUE(renderer->Create(&picture, 0));
    control.AttachRenderer(std::move(renderer));
    // Fills the normal list, so that the check after UpdateView shows a list being cleared and not
    // one that was never built. Window drawing goes through the attached renderer and needs no
    // painter here.
    control.OnDraw(nullptr, CqvxVeskCtrl::DrawTarget::Window, control.rect());
    EXPECT_FALSE(control.GetNormalList().IsEmpty());

    // The document is changed directly and not by a command, so the renderer can learn of the new
    // values only from UpdateView.
    control.GetDoc().SetViewSize(7.0);
    control.GetDoc().SetBkColor(Color(200, 10, 10));
    control.GetDoc().GetMatrix().Set(0, 3, 1.5);
    control.UpdateView(0);
    EXPECT_TRUE(control.GetNormalList().IsEmpty());
    EXPECT_TRUE(control.GetFastList().IsEmpty());
    CRenderWGL& r = *control.GetRenderer();
    EXPECT_FLOAT_EQ(r.GetViewSize(), 7.0f);
    EXPECT_EQ(r.GetBkColor().GetRGB(), Color(200, 10, 10).GetRGB());
    EXPECT_EQ(r.GetWindowSize().cx, 160);
    EXPECT_EQ(r.GetWindowSize().cy, 120);
    Halcyne::Matrix4x4 matrix;
    r.GetModelMatrix(&matrix);
    EXPECT_EQ(matrix.Get(0, 3), 1.5);
    // Only UpdateView invalidates; attaching the renderer and drawing do not.
    EXPECT_EQ(control.invalidations, 1);

    // Bit 2 alone pushes the view but keeps the lists; bit 1 alone clears them.
    control.OnDraw(nullptr, CqvxVeskCtrl::DrawTarget::Window, control.rect());
    // The draw before this has rebuilt the normal list, which the view hint must then leave in
    // place. The size moves from 7 to 9 to make the push visible.
    control.GetDoc().SetViewSize(9.0);
    control.UpdateView(CqvxVeskCtrl::kHintView);
    EXPECT_FLOAT_EQ(r.GetViewSize(), 9.0f);
    EXPECT_FALSE(control.GetNormalList().IsEmpty());
    control.UpdateView(CqvxVeskCtrl::kHintModel);
    EXPECT_TRUE(control.GetNormalList().IsEmpty());
}

TEST_F(ControlFixture, ListsAreRebuiltOnlyWhenDrawn)
{
    TestControl control;
    FillScene(control.GetDoc());
    OffscreenPicture picture(160, 120);
    auto renderer = std::make_unique<CRenderWGL>();
    ASSERT_TRUE(renderer->Create(&picture, 0));
    control.AttachRenderer(std::move(renderer));
    control.UpdateView(0);
    // Needed for the fast list to be used at all; the last part of the test switches it off and
    // gets the normal list during a drag.
    control.GetDoc().SetFastRender(true);

    Halcyne::Atom3d* atom = nullptr;
    // Skips children that are not atoms. The loop has no upper bound and ends because the molecule
    // from FillScene contains atoms.
    for (int i = 0; atom == nullptr; ++i)
        atom = dynamic_cast<Halcyne::Atom3d*>(control.GetDoc().GetTreeRoot()->GetChild(0)->GetChild(i));
    MoveAtom move(atom, Halcyne::Point3d(0, 1, 0));
    control.Execute(move, 0, 1);
    // Executing the move clears the lists but does not rebuild them, so a run of commands between
    // two paints costs one rebuild.
    EXPECT_TRUE(control.GetNormalList().IsEmpty());
    EXPECT_TRUE(control.GetFastList().IsEmpty());

    // During a drag only the fast list is built and drawn.
    control.SetDragging(true);
    MoveAtom step(atom, Halcyne::Point3d(0, 1, 0));
    // The second argument 1 asks for merging, so this step joins the move before it.
    control.Execute(step, 1, 1);
    control.OnDraw(nullptr, CqvxVeskCtrl::DrawTarget::Window, control.rect());
    EXPECT_FALSE(control.GetFastList().IsEmpty());
    EXPECT_TRUE(control.GetNormalList().IsEmpty());
    // The starting entry and one move: the second step was merged into the first.
    EXPECT_EQ(control.GetViewerDocument().GetUndoList().GetCount(), 2);

    // After the drag the normal list is rebuilt at the first paint.
    control.SetDragging(false);
    control.OnDraw(nullptr, CqvxVeskCtrl::DrawTarget::Window, control.rect());
    EXPECT_FALSE(control.GetNormalList().IsEmpty());
    // Shows that the rebuilt list really draws something; a list that is merely not empty could
    // still leave only the background.
    EXPECT_GT(CountNot(picture, Color(20, 30, 80)), 100);
    SavePicture(ImageOf(picture), "window_frame");

    // Without fast rendering a drag draws the normal list.
    control.GetDoc().SetFastRender(false);
    // Empties both lists, so that the checks after the next paint tell which one was built by it.
    control.UpdateView(CqvxVeskCtrl::kHintModel);
    control.SetDragging(true);
    control.OnDraw(nullptr, CqvxVeskCtrl::DrawTarget::Window, control.rect());
    EXPECT_FALSE(control.GetNormalList().IsEmpty());
    EXPECT_TRUE(control.GetFastList().IsEmpty());
}

TEST_F(ControlFixture, RenderToBitmapEqualsTheRenderersFrame)
{
    TestControl control;
    FillScene(control.GetDoc());
    for (const int bits : {24, 8}) {
        std::unique_ptr<OffscreenPicture> bitmap;
        // The assertion stops the test on failure, since the checks below read the bitmap.
        ASSERT_TRUE(control.RenderToBitmap(control.GetDoc(), bitmap, 200, 150, bits)) << bits;
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->GetWidth(), 200);
        EXPECT_EQ(bitmap->GetHeight(), 150);
        EXPECT_EQ(bitmap->GetBitsPerPixel(), bits);
        // Drawn by a second renderer at the same size and depth, so that the two pictures can be
        // compared pixel by pixel.
        const std::unique_ptr<OffscreenPicture> frame = RendererFrame(control, control.GetDoc(), 200, 150, bits);
        ASSERT_NE(frame, nullptr);
        int differing = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                differing += bitmap->GetPixel(x, y).GetRGB() != frame->GetPixel(x, y).GetRGB();
        // No tolerance: the bitmap must be identical to the renderer's frame, at 8 bits as well.
        EXPECT_EQ(differing, 0) << bits;
        // The molecule shows in the middle, the background at the corners.
        EXPECT_GT(CountNot(*bitmap, bits == 24 ? Color(20, 30, 80) : bitmap->GetPixel(0, 0)), 500) << bits;
        // The background's blue is 80. The margin of 40 is there because an 8-bit picture may hold
        // only a near colour; for the same reason the count above takes its background from the
        // corner pixel at that depth.
        EXPECT_LT(std::abs(bitmap->GetPixel(0, 0).GetB() - 80), 40) << bits;
        SavePicture(ImageOf(*bitmap), bits == 24 ? "bitmap_24" : "bitmap_8");
    }
    const BitmapInfoHeader header = DescribeBitmap(200, 150, 8);
    EXPECT_EQ(header.size, 40u);
    EXPECT_EQ(header.planes, 1);
    EXPECT_EQ(header.xPelsPerMeter, 1000);
    EXPECT_EQ(header.yPelsPerMeter, 1000);
    // An 8-bit picture has a table of 2^8 = 256 colours; a 24-bit one stores its colours directly
    // and has none.
    EXPECT_EQ(header.clrUsed, 256u);
    EXPECT_EQ(DescribeBitmap(200, 150, 24).clrUsed, 0u);
}

TEST_F(ControlFixture, AFailedBitmapKeepsWhatTheHolderHeld)
{
    TestControl control;
    // A small picture already in the holder, whose address shows afterwards whether a failed call
    // has touched it.
    std::unique_ptr<OffscreenPicture> bitmap = std::make_unique<OffscreenPicture>(3, 3);
    const OffscreenPicture* held = bitmap.get();
    // Four requests that must be refused: a depth of 16, a width of zero, a negative height and a
    // width beyond the limit.
    EXPECT_FALSE(control.RenderToBitmap(control.GetDoc(), bitmap, 10, 10, 16));
    EXPECT_FALSE(control.RenderToBitmap(control.GetDoc(), bitmap, 0, 10, 24));
    EXPECT_FALSE(control.RenderToBitmap(control.GetDoc(), bitmap, 10, -4, 8));
    EXPECT_FALSE(control.RenderToBitmap(control.GetDoc(), bitmap, 100000, 10, 24));
    EXPECT_EQ(bitmap.get(), held);
}

// Printing, and painting without a renderer, go through an off-screen picture of the print
// document.
TEST_F(ControlFixture, OffScreenPaintingDrawsThePrintDocument)
{
    TestControl control;
    FillScene(control.GetDoc());
    ChemDoc printed;
    // Two atoms against the five of the control's own document, so that drawing the wrong document
    // would show in the comparison.
    BallAndStick(AddChainMolecule(printed, 2, 0));
    control.SetPrintDocument(&printed);

    QImage page(220, 160, QImage::Format_RGB32);
    // White is not a colour of the scene's background, so the margin around the bounds shows if
    // the painting spills over.
    page.fill(Qt::white);
    {
        // The painter lives in its own block because it must have finished with the image before
        // the pixels are read.
        QPainter painter(&page);
        control.OnDraw(&painter, CqvxVeskCtrl::DrawTarget::Printer, QRect(10, 5, 200, 150));
    }
    SavePicture(page, "printed");
    std::unique_ptr<OffscreenPicture> expected;
    ASSERT_TRUE(control.RenderToBitmap(printed, expected, 200, 150, 24));
    int differing = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const Color c = expected->GetPixel(x, y);
            // The bounds start at (10, 5), so pixel (0, 0) of the picture lands on (10, 5) of the
            // page.
            differing += page.pixel(x + 10, y + 5) != qRgb(c.GetR(), c.GetG(), c.GetB());
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(page.pixel(5, 2), qRgb(255, 255, 255)); // outside the bounds

    // In design mode the control's own document is drawn.
    control.SetAmbientUserMode(false);
    QImage design(200, 150, QImage::Format_RGB32);
    {
        QPainter painter(&design);
        // The print document is still set to the other model here, so only the mode can make the
        // control choose its own. HideModel is true by default, which has the document drawn as it
        // stands.
        control.OnDraw(&painter, CqvxVeskCtrl::DrawTarget::Window, QRect(0, 0, 200, 150));
    }
    std::unique_ptr<OffscreenPicture> own;
    ASSERT_TRUE(control.RenderToBitmap(control.GetDoc(), own, 200, 150, 24));
    // One pixel is enough: the middle of the 200 by 150 picture.
    const Color centre = own->GetPixel(100, 75);
    EXPECT_EQ(design.pixel(100, 75), qRgb(centre.GetR(), centre.GetG(), centre.GetB()));
}

// Design mode with the model shown: each paint loads Source, draws it and empties the document
// again, without a message or a history; a hidden model or no Source draws the document as is.
TEST_F(ControlFixture, DesignModePaintShowsSourceAndEmptiesTheDocumentAgain)
{
    QTemporaryDir dir;
    const std::string small = WriteTextFile(dir, "small.xyz", kSmallXyz);
    struct Case {
        const char* what;
        std::string source;
        bool hideModel;
        bool drawn;
    };
    const Case cases[] = {{"model shown", small, false, true},
                          {"model hidden", small, true, false},
                          {"unreadable source", dir.filePath("missing.xyz").toStdString(), false, false},
                          {"no source", "", false, false}};
    for (const Case& c : cases) {
        RecordingSite site;
        TestControl control;
        control.SetSite(&site);
        control.SetHideModel(c.hideModel);
        control.SetSource(c.source);
        // Setting Source in run mode may already have loaded the file or shown a message. The
        // tree, the history and the messages are cleared so that what is found later comes from
        // the paints.
        control.GetDoc().GetTreeRoot()->Empty();
        control.GetViewerDocument().ResetHistory();
        site.messages.clear();
        site.userMode = false;
        control.SetAmbientUserMode(false);
        // The second paint starts from the document the first one emptied, so it can show the
        // model only by loading Source again.
        for (int paint = 0; paint < 2; ++paint) {
            QImage picture(200, 150, QImage::Format_RGB32);
            {
                QPainter painter(&picture);
                control.OnDraw(&painter, CqvxVeskCtrl::DrawTarget::Window, QRect(0, 0, 200, 150));
            }
            // Counts against the corner pixel, so the test needs no knowledge of the background
            // colour.
            int drawn = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    drawn += picture.pixel(x, y) != picture.pixel(0, 0);
            // Lines of four atoms on the background, or the background alone.
            if (c.drawn)
                EXPECT_GT(drawn, 100) << c.what;
            else
                EXPECT_EQ(drawn, 0) << c.what;
            if (c.drawn && paint == 0)
                SavePicture(picture, "design_mode_source");
            EXPECT_EQ(control.GetDoc().GetTreeRoot()->GetNumChildren(), 0) << c.what;
            // The load and the emptying must leave no trace in the history, or a mere repaint
            // could be undone.
            EXPECT_FALSE(control.GetViewerDocument().CanUndo()) << c.what;
        }
        // The text after the check is evaluated only when it fails, so front() is not called on an
        // empty vector.
        EXPECT_TRUE(site.messages.empty()) << c.what << ": " << site.messages.front();
        control.SetSite(nullptr);
    }
}

TEST_F(ControlFixture, UndoAndRedoMenuTexts)
{
    TestControl control;
    MenuState undo = control.GetUndoMenuState();
    EXPECT_FALSE(undo.enabled);
    // The space before the tab stays when there is no command name; with one, the name goes
    // between that space and the tab.
    EXPECT_EQ(undo.text, "&Undo \tCtrl+Z");
    EXPECT_EQ(control.GetRedoMenuState().text, "&Redo \tCtrl+Y");
    TurnView turn(5.0);
    control.Execute(turn, 0, 1);
    undo = control.GetUndoMenuState();
    EXPECT_TRUE(undo.enabled);
    EXPECT_EQ(undo.text, "&Undo Rotate\tCtrl+Z");
    EXPECT_EQ(control.Undo(), 0);
    EXPECT_EQ(control.GetRedoMenuState().text, "&Redo Rotate\tCtrl+Y");
    EXPECT_TRUE(control.GetRedoMenuState().enabled);
    EXPECT_EQ(control.Redo(), 0);
    EXPECT_EQ(control.Redo(), 0); // nothing to redo: still 0
    // One each for the command, the undo and the two redos: a redo that finds nothing still
    // invalidates.
    EXPECT_EQ(control.invalidations, 4);
}

// Without a maker of the test's own, the spin step is the command library's rotation.
TEST(CommandSeams, TheSpinStepIsTheLibrarysRotation)
{
    // The same arguments a spin step uses: -5 degrees about y and no reset.
    const std::unique_ptr<Command> step = MakeRotateCommand(0, -5.0, 0, false);
    ASSERT_NE(step, nullptr);
    EXPECT_STREQ(step->GetName(), "Rotate");
}

// The spin step seen through a test command.
struct SpinSteps {
    SpinSteps()
    {
        // The maker is process-wide and captures this, so the object must outlive the controls
        // that spin with it; the tests declare it before them.
        SetRotateCommandMaker([this](double x, double y, double z, bool reset) -> std::unique_ptr<Command> {
            EXPECT_EQ(x, 0.0);
            EXPECT_EQ(y, -5.0);
            EXPECT_EQ(z, 0.0);
            EXPECT_FALSE(reset);
            ++made;
            return std::make_unique<TurnView>(y);
        });
    }
    // Puts the library's rotation back. Without this, a later spin would call a lambda whose
    // object is gone.
    ~SpinSteps() { SetRotateCommandMaker(nullptr); }
    int made = 0;
};

TEST_F(ControlFixture, SpinTurnsEveryFiftyFiveMillisecondsAsOneEntry)
{
    ManualTimers timers;
    SpinSteps steps;
    TestControl control;
    control.SetSpin(true);
    EXPECT_TRUE(control.GetSpin());
    EXPECT_TRUE(control.IsModified());
    EXPECT_EQ(control.GetSpinTimer().GetPeriod(), 55u);
    // Three periods of 55 ms, so three ticks.
    timers->Advance(165);
    EXPECT_EQ(steps.made, 3);
    // The starting entry plus one turn into which all three steps were merged.
    EXPECT_EQ(control.GetViewerDocument().GetUndoList().GetCount(), 2);
    const auto* turn = dynamic_cast<const TurnView*>(control.GetViewerDocument().GetUndoList().GetHead()->GetCommand());
    ASSERT_NE(turn, nullptr);
    // Three steps of -5 degrees, summed by the merged command.
    EXPECT_DOUBLE_EQ(turn->GetDegrees(), -15.0);
    EXPECT_EQ(control.invalidations, 3);

    // Skipped while the mouse is captured and in design mode.
    control.captured = true;
    // Time for two ticks, which arrive while the mouse is captured; the same is repeated for
    // design mode.
    timers->Advance(110);
    control.captured = false;
    control.SetAmbientUserMode(false);
    timers->Advance(110);
    EXPECT_EQ(steps.made, 3);
    // Run mode must be back before the toggle, or the later check for no further steps would pass
    // because of design mode and not because the timer stopped.
    control.SetAmbientUserMode(true);

    control.ToggleSpin();
    EXPECT_FALSE(control.GetSpin());
    timers->Advance(500);
    EXPECT_EQ(steps.made, 3);
    EXPECT_EQ(timers->GetTimerCount(), 0u);
    // Switching off a spin that is already off must be harmless.
    control.SetSpin(false);
    EXPECT_FALSE(control.GetSpin());
}

TEST_F(ControlFixture, TwoSpinningControlsGetTheirOwnTicksAndADestroyedOneNone)
{
    ManualTimers timers;
    SpinSteps steps;
    TestControl first;
    auto second = std::make_unique<TestControl>();
    first.SetSpin(true);
    second->SetSpin(true);
    timers->Advance(55);
    EXPECT_EQ(first.invalidations, 1);
    EXPECT_EQ(second->invalidations, 1);
    // Destroying the control must take its running timer along, which leaves one timer in the
    // service.
    second.reset();
    EXPECT_EQ(timers->GetTimerCount(), 1u);
    timers->Advance(110);
    // One tick from before and two in the next 110 ms.
    EXPECT_EQ(first.invalidations, 3);
    // One step from each control at 55 ms, then two more from the first alone.
    EXPECT_EQ(steps.made, 4);
}

TEST_F(ControlFixture, SpinRunsTheLibrarysRotation)
{
    ManualTimers timers;
    TestControl control;
    control.SetSpin(true);
    // Time for three ticks, at 55, 110 and 165. No maker is installed here, so the steps are real
    // library commands and only their effects can be checked.
    timers->Advance(200);
    EXPECT_GT(control.invalidations, 0);
    EXPECT_TRUE(control.GetViewerDocument().CanUndo());
}

TEST_F(ControlFixture, TheEndOfADragTakesItsPendingCheckpoint)
{
    TestControl control;
    AddChainMolecule(control.GetDoc(), 3);
    // Makes the history start with the molecule already in the document, so that the drag's entry
    // is the only one after it.
    control.GetViewerDocument().ResetHistory();
    Halcyne::Object* atom = dynamic_cast<Halcyne::Object*>(control.GetDoc().GetTreeRoot()->GetChild(0)->GetChild(0));
    control.SetDragging(true);
    for (int i = 0; i < 5; ++i) {
        MoveAtom move(atom, Halcyne::Point3d(0.5, 0, 0));
        move.SetWantsCheckpoint(true);
        // The first step opens a new entry and the other four merge into it, so the whole drag is
        // one entry that wants one checkpoint.
        control.Execute(move, i > 0, 1);
    }
    // While dragging, the checkpoint is only noted as wanted; taking it is put off, so that it
    // isn't done at every mouse step.
    EXPECT_TRUE(control.GetViewerDocument().GetUndoList().GetHead()->IsCheckpointPending());
    control.SetDragging(false);
    EXPECT_TRUE(control.GetViewerDocument().GetUndoList().GetHead()->HasCheckpoint());
}

} // namespace
