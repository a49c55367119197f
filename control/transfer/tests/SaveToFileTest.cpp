// SaveToFile: pictures of the frame in the four formats, structure types through the
// exporters, and the failures: refused types and bad paths tell the user, answer 1 and leave
// an existing file untouched; pictures too large are refused.
#include "control/core/VeskControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/image/ImageWriter.h"
#include "control/transfer/SaveToFile.h"
#include "datamodel/object/ChemDoc.h"
#include "renderer/OffscreenPicture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstdlib>
#include <unistd.h>
#include <vector>

using namespace controltest;

namespace {

// Saves through a real control loaded with a small molecule and judges three things: the answer,
// what is left on disk, and the messages the recording site collected. The fixture gives each test
// its own control, site and temporary folder, so nothing carries over except what a test changes
// outside them. Picture saves are compared with a frame the control renders at the same size,
// while structure saves are recognised by their text. The site also supplies the picture size,
// which lets a test play the part of the size dialog.
constexpr int kWidth = 96;
constexpr int kHeight = 72;

// The control is declared last and so destroyed first, while the site it points to still exists.
// The settings come first, so they are in place before the control is built.
struct SaveFixture : ::testing::Test {
    SaveFixture()
    {
        control.SetSite(&site);
        // The picture test expects files of this size and renders its reference frame to match.
        control.resize(kWidth, kHeight);
        control.SetAtomDefaultStyle(3); // ball and stick: discs to find
        control.SetSource(WriteTextFile(dir, "small.xyz", kSmallXyz));
        // The three colour bytes differ (0x40, 0x20, 0x10), so a writer that swapped channels
        // would fail the pixel comparison.
        control.SetBackColor(0x00402010);
    }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    TemporarySettings settings;
    QTemporaryDir dir;
    RecordingSite site;
    CqvxVeskCtrl control;
};

// The largest channel difference and the share of pixels off by more than the tolerance.
struct Comparison {
    // Only printed when a check fails; badShare is what decides.
    int worst = 0;
    double badShare = 0.0;
};

// Walks the frame's size, not the image's, so the caller must first make sure that the image is as
// large. A frame without pixels would divide zero by zero.
Comparison Compare(const QImage& image, const OffscreenPicture& frame, int tolerance)
{
    Comparison c;
    int bad = 0;
    for (int y = 0; y < frame.GetHeight(); ++y)
        for (int x = 0; x < frame.GetWidth(); ++x) {
            const QRgb q = image.pixel(x, y);
            const Halcyne::Color f = frame.GetPixel(x, y);
            // The largest of the three channel differences, so a pixel counts once however many
            // channels are off. Image (64, 40, 10) against frame (64, 32, 16) gives max(0, 8, 6) =
            // 8.
            const int d = std::max({std::abs(qRed(q) - f.GetR()), std::abs(qGreen(q) - f.GetG()),
                                    std::abs(qBlue(q) - f.GetB())});
            c.worst = std::max(c.worst, d);
            // Strictly greater: tolerance 0 counts any difference, while tolerance 40 lets a
            // difference of exactly 40 pass.
            bad += d > tolerance;
        }
    c.badShare = static_cast<double>(bad) / (frame.GetWidth() * frame.GetHeight());
    return c;
}

// The mask drops the alpha byte of QRgb, so two pixels that differ only in opacity count as equal.
int CountNotBackground(const QImage& image, QRgb background)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF);
    return count;
}

TEST_F(SaveFixture, PicturesHoldTheFramePixels)
{
    struct Case {
        const char* type;
        int bits;
        int tolerance;
        double badShareAllowed;
    };
    // PNG and BMP are lossless and must match exactly. GIF holds at most 256 colours, so its
    // reference is rendered at 8 bits and can match exactly too. JPEG is lossy: 2 percent of the
    // 6912 pixels, that is 138, may be off by more than 40.
    const Case cases[] = {{"png", 24, 0, 0.0}, {"bmp", 24, 0, 0.0}, {"gif", 8, 0, 0.0}, {"jpg", 24, 40, 0.02}};
    for (const Case& c : cases) {
        const std::string path = Path((std::string("view.") + c.type).c_str());
        ASSERT_EQ(SaveToFile(control, path, c.type), 0) << c.type;
        std::unique_ptr<OffscreenPicture> frame;
        ASSERT_TRUE(control.RenderToBitmap(control.GetDoc(), frame, kWidth, kHeight, c.bits));
        const QImage image(QString::fromStdString(path));
        ASSERT_FALSE(image.isNull()) << c.type;
        // Has to hold before Compare, which reads the image at the frame's coordinates.
        ASSERT_EQ(image.size(), QSize(kWidth, kHeight)) << c.type;
        const Comparison cmp = Compare(image, *frame, c.tolerance);
        EXPECT_LE(cmp.badShare, c.badShareAllowed) << c.type << " worst " << cmp.worst;
        // The model is there: the centre atom's disc is not background.
        const QRgb centre = image.pixel(kWidth / 2, kHeight / 2);
        // The corner pixel stands for the background. More than 6912 / 50 = 138 pixels must differ
        // from it, so an empty picture that happens to equal an empty frame still fails.
        EXPECT_GT(CountNotBackground(image, image.pixel(0, 0)), kWidth * kHeight / 50) << c.type;
        EXPECT_NE(centre & 0xFFFFFF, image.pixel(0, 0) & 0xFFFFFF) << c.type;
    }
    // The temporary folder goes away with the fixture; this copy in the working directory stays
    // for looking at.
    QDir().mkpath("control_pictures");
    QImage(QString::fromStdString(Path("view.png"))).save("control_pictures/save_to_file_view.png");
    EXPECT_TRUE(site.messages.empty());
}

TEST_F(SaveFixture, ChosenSizeIsUsedAndTooLargeIsRefused)
{
    // The site answers with this size, which differs from the control's 96 by 72, so a save that
    // ignored it would show.
    site.imageSize = std::pair{40, 30};
    ASSERT_EQ(SaveToFile(control, Path("small.png"), "png"), 0);
    EXPECT_EQ(QImage(QString::fromStdString(Path("small.png"))).size(), QSize(40, 30));

    // 1000 inches at 96 dpi.
    site.imageSize = std::pair{96000, 96000};
    // 96000 times 96000 is 9,216,000,000 pixels, a product that does not fit in 32 bits. The
    // refusal must come before a file is created.
    EXPECT_EQ(SaveToFile(control, Path("huge.png"), "png"), 1);
    EXPECT_EQ(site.messages, std::vector<std::string>{kPictureTooLargeText});
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("huge.png"))));

    site.imageSize = std::pair{0, 0}; // the dialog cancelled
    EXPECT_EQ(SaveToFile(control, Path("cancel.png"), "png"), 1);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("cancel.png"))));
}

TEST_F(SaveFixture, StructureTypesGoThroughTheExporters)
{
    // Structure types are accepted in either case, unlike the picture types, where "GIF" is
    // refused.
    for (const char* type : {"xyz", "XYZ"}) {
        const std::string path = Path((std::string("model.") + type).c_str());
        ASSERT_EQ(SaveToFile(control, path, type), 0) << type;
        const std::string text = ReadTextFile(path);
        // An XYZ file opens with its atom count, four for this molecule; the next check looks for
        // an oxygen at the start of a line.
        EXPECT_EQ(text.substr(0, 2), "4\n") << type;
        EXPECT_NE(text.find("\nO "), std::string::npos) << type;
    }
    // The export is not a step of the history.
    const int entries = control.GetViewerDocument().GetUndoList().GetCount();
    ASSERT_EQ(SaveToFile(control, Path("again.xyz"), "xyz"), 0);
    EXPECT_EQ(control.GetViewerDocument().GetUndoList().GetCount(), entries);
    EXPECT_TRUE(site.messages.empty());
}

TEST_F(SaveFixture, RefusedTypesTellWhyAndTouchNothing)
{
    struct Case {
        const char* type;
        const char* reason;
    };
    // Picture types are matched as written: "gif" and "jpg" can be saved, but "GIF" and "jpeg"
    // cannot. An empty type has a reason of its own.
    const Case cases[] = {{"GIF", "Cannot write that type of file."},
                          {"jpeg", "Cannot write that type of file."},
                          {"", "Indeterminate file type."}};
    for (const Case& c : cases) {
        // The site keeps adding to its list, so it is emptied for the exact comparison below.
        site.messages.clear();
        const std::string path = WriteTextFile(dir, "existing.dat", "keep me");
        EXPECT_EQ(SaveToFile(control, path, c.type), 1) << c.type;
        EXPECT_EQ(ReadTextFile(path), "keep me") << c.type;
        EXPECT_EQ(site.messages, std::vector<std::string>{CannotCreateFileText(path, c.reason)}) << c.type;
        // The same refusal without an existing file: opening the target before checking the type
        // would leave an empty file here.
        const std::string fresh = Path("fresh.dat");
        EXPECT_EQ(SaveToFile(control, fresh, c.type), 1);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(fresh))) << c.type;
    }
}

TEST_F(SaveFixture, UnwritablePathShowsTheOpenErrorAndAnswersOne)
{
    EXPECT_EQ(SaveToFile(control, Path("no/such/folder/model.xyz"), "xyz"), 1);
    ASSERT_EQ(site.messages.size(), 1u);
    EXPECT_EQ(site.messages[0], "Error: Could not open file for writing:\r\nAll or part of the path is invalid.\r\n"
                                "A folder of the path does not exist.");

    // A folder in the target's place.
    site.messages.clear();
    // The name is taken by a folder, so the path is valid but cannot be opened as a file.
    QDir(dir.path()).mkdir("folder.xyz");
    EXPECT_EQ(SaveToFile(control, Path("folder.xyz"), "xyz"), 1);
    ASSERT_EQ(site.messages.size(), 1u);
    EXPECT_EQ(site.messages[0],
              "Error: Could not open file for writing:\r\nThe file could not be accessed.\r\nCannot save over a folder.");
}

// A save through a symbolic link writes the file it names and the link stays; a dangling link
// gets that file created. (Refused targets: SaveRefusalTest.)
TEST_F(SaveFixture, LinksAreFollowed)
{
    const std::string real = WriteTextFile(dir, "real.xyz", "old");
    const std::string link = Path("link.xyz");
    // The link text is relative and is resolved against the link's own folder, not the working
    // directory.
    ASSERT_EQ(::symlink("real.xyz", link.c_str()), 0);
    ASSERT_EQ(SaveToFile(control, link, "xyz"), 0);
    // Renaming a finished file over the link's path would have replaced the link itself, so the
    // save has to find the target first.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(link)).isSymLink());
    EXPECT_EQ(ReadTextFile(real).substr(0, 2), "4\n");
    const std::string dangling = Path("dangling.pdb");
    ASSERT_EQ(::symlink("made.pdb", dangling.c_str()), 0);
    ASSERT_EQ(SaveToFile(control, dangling, "pdb"), 0);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dangling)).isSymLink());
    EXPECT_NE(ReadTextFile(Path("made.pdb")).find("ATOM"), std::string::npos);
    EXPECT_TRUE(site.messages.empty());
}

TEST_F(SaveFixture, FailedPictureSavesTellWhyLikeStructureSaves)
{
    QDir(dir.path()).mkdir("folder.png");
    struct Case {
        std::string path;
        const char* message;
    };
    // The suffix is left off the paths because the loop adds it for each type; folder.png is the
    // exception and is used as it stands.
    std::vector<Case> cases = {
        {Path("no/such/folder/view"), "Error: Could not open file for writing:\r\nAll or part of the path is invalid.\r\n"
                                      "A folder of the path does not exist."},
        {Path("folder.png"), "Error: Could not open file for writing:\r\nThe file could not be accessed.\r\n"
                             "Cannot save over a folder."}};
    // A file system that makes no files, whoever asks.
    if (QFileInfo("/sys").isDir())
        cases.push_back({"/sys/view", "Error: Could not open file for writing:\r\nThe file could not be accessed.\r\n"
                                      "No permission to write in the folder."});
    for (const char* type : {"png", "jpg", "bmp", "gif"}) {
        for (const Case& c : cases) {
            site.messages.clear();
            // The folder exists under one name only, so all four types are saved to folder.png;
            // the type argument, not the suffix, picks the writer.
            const std::string path = c.path == Path("folder.png") ? c.path : c.path + "." + type;
            EXPECT_EQ(SaveToFile(control, path, type), 1) << path;
            EXPECT_EQ(site.messages, std::vector<std::string>{c.message}) << path;
        }
    }
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path("folder.png"))).isDir());
}

TEST_F(SaveFixture, APictureWriterThatFailsIsReportedWithTheFileName)
{
    // A copy of the entry, taken before the swap, keeps the real write function for putting back.
    const ImageWriterEntry saved = *FindImageWriter("png");
    // A writer that answers 0 has failed. This one touches no file, so the message must come from
    // SaveToFile.
    SetImageWriter("png", [](const OffscreenPicture&, const std::string&) { return 0; });
    const std::string path = WriteTextFile(dir, "old.png", "keep me");
    EXPECT_EQ(SaveToFile(control, path, "png"), 1);
    EXPECT_EQ(site.messages, std::vector<std::string>{CannotCreateFileText(path, "Unknown file error.")});
    EXPECT_EQ(ReadTextFile(path), "keep me");
    // The writer is set without reference to a control, so the failing one would stay in force for
    // later tests. The checks above are EXPECTs, which do not return early and skip this line.
    SetImageWriter("png", saved.write);
}

TEST_F(SaveFixture, SuccessfulSaveReplacesAnExistingFileWhole)
{
    // Long old content: writing over it without cutting the file to length would leave a tail of x
    // behind the new text.
    const std::string path = WriteTextFile(dir, "old.xyz", std::string(5000, 'x'));
    ASSERT_EQ(SaveToFile(control, path, "xyz"), 0);
    const std::string text = ReadTextFile(path);
    EXPECT_EQ(text.find('x'), std::string::npos);
    EXPECT_EQ(text.substr(0, 2), "4\n");
    // No temporary is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QStringList() << ".save-*", QDir::Files | QDir::Hidden).size(), 0);
}

} // namespace
