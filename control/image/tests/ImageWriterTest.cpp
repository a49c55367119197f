// The picture writers: each format read back by Qt's decoders with the picture's pixels (JPEG
// within its loss), odd sizes for row padding, wrong depths refused, and a failed write that
// leaves the target as it was.
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/image/ImageWriter.h"
#include "platform/Exceptions.h"
#include "renderer/OffscreenPicture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace controltest;

namespace {

// A 24-bit picture of four coloured quarters; odd sizes exercise row padding.
OffscreenPicture Quarters(int width, int height)
{
    OffscreenPicture picture(width, height, 24);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer halves: with a height of 17 the top part is rows 0 to 7 and the bottom part
            // rows 8 to 16.
            const int top = y < height / 2;
            const int left = x < width / 2;
            // Blue is high only where exactly one of top and left holds, so all four quarters
            // differ. The top left is 220, 200, 10 and the bottom right 20, 40, 10, which lets a
            // flipped row order or swapped channels show up.
            const uint8_t r = top ? 220 : 20, g = left ? 200 : 40, b = (top ^ left) ? 180 : 10;
            // Row y counts from the top while storage starts at the bottom, so y = 0 lands in the
            // last stored row.
            uint8_t* p = picture.GetBits() + static_cast<std::size_t>(height - 1 - y) * picture.GetStride() + 3 * x;
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    return picture;
}

// The largest channel difference, or for a lossy format the mean one.
int Difference(const QImage& image, const OffscreenPicture& picture, bool mean)
{
    int worst = 0;
    long long sum = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const QRgb q = image.pixel(x, y);
            const Halcyne::Color c = picture.GetPixel(x, y);
            // A pixel counts with its worst channel, both for the maximum and for the mean.
            const int d = std::max({std::abs(qRed(q) - c.GetR()), std::abs(qGreen(q) - c.GetG()),
                                    std::abs(qBlue(q) - c.GetB())});
            worst = std::max(worst, d);
            sum += d;
        }
    // The division cuts off the fraction, so a mean of 10.9 comes out as 10. The mean needs a
    // picture with at least one pixel.
    return mean ? static_cast<int>(sum / (picture.GetWidth() * picture.GetHeight())) : worst;
}

struct WriterCase {
    const char* type;
    ImageWriterFunction write;
    int tolerance;
};

TEST(ImageWriter, TrueColourFormatsReadBackWithThePixels)
{
    TestApplication();
    QTemporaryDir dir;
    // JPEG rings at the quarters' edges: its mean difference is held instead.
    const WriterCase cases[] = {{"png", &WritePng, 0}, {"bmp", &WriteBmp, 0}, {"jpg", &WriteJpeg, 10}};
    for (const WriterCase& c : cases) {
        // A width of 33 makes 99-byte rows that need padding, 64 makes 192-byte rows that need
        // none, and 1x1 is the smallest picture the writers take.
        for (const auto& [w, h] : {std::pair{33, 17}, std::pair{64, 48}, std::pair{1, 1}}) {
            const OffscreenPicture picture = Quarters(w, h);
            const std::string path = dir.filePath(QString("q%1x%2.%3").arg(w).arg(h).arg(c.type)).toStdString();
            ASSERT_EQ(c.write(picture, path), 1) << c.type;
            const QImage image(QString::fromStdString(path));
            ASSERT_FALSE(image.isNull()) << path;
            ASSERT_EQ(image.width(), w);
            ASSERT_EQ(image.height(), h);
            // For 1x1 only the decoding and the size are checked.
            if (w > 1) {
                EXPECT_LE(Difference(image, picture, c.write == &WriteJpeg), c.tolerance) << path;
            }
        }
    }
}

TEST(ImageWriter, GifKeepsThePaletteIndices)
{
    TestApplication();
    QTemporaryDir dir;
    // WriteGif accepts only a table of 256 colours, so the test relies on the constructor giving
    // an 8-bit picture one.
    OffscreenPicture picture(21, 13, 8);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x)
            picture.GetBits()[static_cast<std::size_t>(y) * picture.GetStride() + x] = static_cast<uint8_t>((x * 13 + y * 7) & 0xFF);
    const std::string path = dir.filePath("p.gif").toStdString();
    ASSERT_EQ(WriteGif(picture, path), 1);
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(Difference(image, picture, false), 0);
    // Both GIF signatures, GIF87a and GIF89a, begin with these four characters.
    EXPECT_EQ(ReadTextFile(path).substr(0, 4), "GIF8");
}

TEST(ImageWriter, WrongDepthsAndEmptyPicturesAreRefused)
{
    const OffscreenPicture eight(4, 4, 8);
    const OffscreenPicture trueColour(4, 4, 24);
    const OffscreenPicture empty(0, 0, 24);
    EXPECT_TRUE(EncodePng(eight).empty());
    EXPECT_TRUE(EncodeJpeg(eight).empty());
    EXPECT_TRUE(EncodeBmp(eight).empty());
    EXPECT_TRUE(EncodeGif(trueColour).empty());
    EXPECT_TRUE(EncodePng(empty).empty());
    // One zero dimension is enough to make the picture unfit, even with rows left over.
    EXPECT_TRUE(EncodeGif(OffscreenPicture(0, 3, 8)).empty());
}

TEST(ImageWriter, FailedWriteLeavesTheTargetAsItWas)
{
    QTemporaryDir dir;
    const std::string path = WriteTextFile(dir, "keep.png", "previous content");
    // The wrong depth fails in the encoder, before a file is opened.
    EXPECT_EQ(WritePng(OffscreenPicture(4, 4, 8), path), 0);
    EXPECT_EQ(ReadTextFile(path), "previous content");
    // Here the picture encodes well and the missing folder is what fails.
    EXPECT_EQ(WriteBmp(Quarters(4, 4), dir.filePath("no/such/folder/x.bmp").toStdString()), 0);
}

// Runs the check in a child with a mount namespace of its own holding a small file system at
// the folder (options as mount(8) takes them): a full disk or a read-only one for real. The
// child's exit status, or -1 when the machine gives no such namespace.
int InSmallFileSystem(const std::string& folder, const char* options, const std::function<int()>& check)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The mounts are made private first, so that the small file system does not spread back
        // into the parent's namespace.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(100);
        if (mount("none", folder.c_str(), "tmpfs", 0, options) != 0)
            _exit(100);
        // _exit ends the child without the exit handlers it inherited from the test process. The
        // check must not return 100, which stands for a failed setup.
        _exit(check());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 100)
        return -1;
    return WEXITSTATUS(status);
}

TEST(ImageWriter, FullAndReadOnlyDisksAreToldAndKeepTheOldFile)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // A picture whose file cannot fit in 16 KB: noise does not compress.
    OffscreenPicture noise(128, 128, 24);
    // The fixed seed gives the same noise on each run. The top byte is taken because the low bits
    // of such a generator repeat quickly. The pixels come to 128 * 128 * 3 = 49152 bytes, well
    // above 16384.
    uint32_t x = 12345;
    for (int i = 0; i < noise.GetStride() * noise.GetHeight(); ++i) {
        x = x * 1103515245u + 12345u;
        noise.GetBits()[i] = static_cast<uint8_t>(x >> 24);
    }
    // Runs inside the child, so it reports through its result: 1 when the old file could not be
    // made, 2 when the write succeeded, 3 for a wrong stage or cause, 4 when the old content was
    // lost.
    const auto attempt = [&](ImageWriteFailure::Stage stage, int cause, bool keepsOld) {
        const std::string path = folder + "/view.png";
        if (keepsOld) {
            FILE* old = std::fopen(path.c_str(), "w");
            if (old == nullptr || std::fputs("previous", old) < 0 || std::fclose(old) != 0)
                return 1;
        }
        // Clears the record, so that what is read below comes from this write.
        ResetImageWriteFailure();
        if (WritePng(noise, path) != 0)
            return 2;
        if (GetImageWriteFailure().stage != stage || GetImageWriteFailure().cause != cause)
            return 3;
        if (keepsOld && ReadTextFile(path) != "previous")
            return 4;
        return 0;
    };
    // The old file is created on the small file system itself, since the mount hides the real
    // folder from the child. The temporary can still be opened there, and the space runs out while
    // writing.
    const int full = InSmallFileSystem(folder, "size=16k", [&] {
        return attempt(ImageWriteFailure::Stage::Writing, CFileException::diskFull, true);
    });
    if (full < 0)
        GTEST_SKIP() << "no mount namespace to be had here";
    EXPECT_EQ(full, 0);
    EXPECT_EQ(InSmallFileSystem(folder, "ro", [&] {
                  // On a read-only mount the temporary cannot be created, so the stage is Opening.
                  // No old file is asked for, as it could not be made either.
                  return attempt(ImageWriteFailure::Stage::Opening, CFileException::accessDenied, false);
              }),
              0);
}

TEST(ImageWriter, EntryPointsByExactType)
{
    EXPECT_EQ(FindImageWriter("png")->write, &WritePng);
    EXPECT_EQ(FindImageWriter("gif")->bitsPerPixel, 8);
    EXPECT_EQ(FindImageWriter("jpg")->bitsPerPixel, 24);
    EXPECT_EQ(FindImageWriter("GIF"), nullptr);
    EXPECT_EQ(FindImageWriter("jpeg"), nullptr);
    SetImageWriter("bmp", nullptr);
    EXPECT_EQ(FindImageWriter("bmp"), nullptr);
    // The table is shared by the whole process, so the real writer is put back for the tests that
    // follow.
    SetImageWriter("bmp", &WriteBmp);
    EXPECT_NE(FindImageWriter("bmp"), nullptr);
}

} // namespace
