// The grid reader: the volume's geometry and data order, the mean as isovalue, the label from
// the file name, and every damaged header or value count failing with the one message.
#include "core/NComponentVolume.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/surface/IsosurfaceObject.h"
#include "formats/ImportGRD.h"
#include "formats/tests/FormatsTestUtil.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace grd_read_tests {

using namespace Halcyne;
using formats_test::TextArchive;

// Writes grid files as text, reads them through ImportGRD and checks the volume, the isovalue and
// the label, or the failure. Grid() puts together two title lines, the box, the interval counts,
// the order line and the values. ReadGrid() imports that text below a root given by the test and
// hands back the surface object it finds there, or null. The label test goes through a real file
// instead, because a name can come only from a file.
std::string Grid(const std::string& box, const std::string& counts, const std::string& order, int values,
                 const std::string& layout = "")
{
    std::string text = "title\ncomment\n" + box + "\n" + counts + "\n" + order + "\n";
    // A layout replaces the generated values, and the values argument is then ignored.
    if (!layout.empty())
        return text + layout;
    // Each value equals its position in the file, so a grid point tells which value landed on it.
    // Lines hold 20 values.
    for (int i = 0; i < values; ++i)
        text += std::to_string(i) + (i % 20 == 19 || i + 1 == values ? "\n" : " ");
    return text;
}

// The three lengths differ so that swapped axes show up in the spacings.
const std::string kGridBox = "2.0 4.0 6.0 90 90 90";

IsosurfaceObject* ReadGrid(const std::string& text, Object& root, ImportGRD& grd, bool& ok)
{
    TextArchive archive(text);
    ok = grd.Import(archive.ar, &root);
    // Stays null when the import added no surface; with several, the last one visited is returned.
    // The pointer refers into the tree below root, so it is good only while root lives.
    IsosurfaceObject* found = nullptr;
    ForEachBelowOfClass<IsosurfaceObject>(root, [&](IsosurfaceObject* o) { found = o; });
    return found;
}

TEST(ImportGRD, AnswersAsAFormat)
{
    ImportGRD grd;
    EXPECT_TRUE(grd.IsFileType("grd"));
    // The match is case-sensitive, and only lower case is accepted.
    EXPECT_FALSE(grd.IsFileType("GRD"));
    EXPECT_EQ(grd.GetFileType(), "grd");
    EXPECT_EQ(grd.GetFilterString(), "Korvantix Grid Files (*.grd) |*.grd|");
    TextArchive text(Grid(kGridBox, "1 1 1", "1 0 1 0 1 0 1 0", 8));
    // Even a well-formed grid is not recognized by its content.
    EXPECT_FALSE(grd.Test(text.ar));
    EXPECT_FALSE(grd.IsExporter());
}

TEST(ImportGRD, GeometryOrderAndIsovalue)
{
    for (const int order : {1, 3}) {
        Object root(nullptr);
        ImportGRD grd;
        bool ok = false;
        // Two intervals per axis make 3 x 3 x 3 = 27 points. The second, fourth and sixth numbers
        // of the order line, here 1, -1 and 0, are the index at which each axis starts.
        IsosurfaceObject* iso = ReadGrid(Grid(kGridBox, "2 2 2", std::to_string(order) + " 1 2 -1 1 0 2 0", 27), root, grd, ok);
        ASSERT_TRUE(ok);
        ASSERT_NE(iso, nullptr);
        EXPECT_EQ(iso->GetLabel(), "Grid Object");
        // The mean of 0 to 26 is 351 / 27 = 13.
        EXPECT_FLOAT_EQ(iso->GetIsovalue(), 13.0f);
        const NComponentVolume<float>& volume = iso->GetVolume();
        EXPECT_EQ(volume.GetNumPointsX(), 3);
        // Edge length over intervals: 2 / 2, 4 / 2 and 6 / 2.
        EXPECT_FLOAT_EQ(volume.GetSpacingX(), 1.0f);
        EXPECT_FLOAT_EQ(volume.GetSpacingY(), 2.0f);
        EXPECT_FLOAT_EQ(volume.GetSpacingZ(), 3.0f);
        // Start index times spacing: 1 x 1, -1 x 2 and 0 x 3.
        EXPECT_FLOAT_EQ(volume.GetOrigin()[0], 1.0f);
        EXPECT_FLOAT_EQ(volume.GetOrigin()[1], -2.0f);
        EXPECT_FLOAT_EQ(volume.GetOrigin()[2], 0.0f);
        const std::vector<float>& values = volume.GetComponent(0);
        // The file's second value lands at x = 1 with order 1, at z = 1 otherwise.
        EXPECT_EQ(values[static_cast<std::size_t>(order == 1 ? volume.Index(1, 0, 0) : volume.Index(0, 0, 1))], 1.0f);
        // The last value belongs to the far corner in either order.
        EXPECT_EQ(values[static_cast<std::size_t>(volume.Index(2, 2, 2))], 26.0f);
        EXPECT_TRUE(volume.IsOrthogonal());
    }
}

TEST(ImportGRD, ValuesOverLinesOfAnyLengthAndAnglesPassedOn)
{
    // 6 + 20 + 1 = 27 values with an empty line between them, so neither line length nor blank
    // lines may matter. All are equal, which makes the mean 1.5.
    std::string layout = "1.5 1.5 1.5 1.5 1.5 1.5\n\n";
    for (int i = 0; i < 20; ++i)
        layout += "1.5 ";
    layout += "\n1.5\n";
    Object root(nullptr);
    ImportGRD grd;
    bool ok = false;
    IsosurfaceObject* iso = ReadGrid(Grid("3 3 3 80 95 120", "2 2 2", "0 0 2 0 2 0 2 0", 0, layout), root, grd, ok);
    ASSERT_TRUE(ok);
    EXPECT_FLOAT_EQ(iso->GetIsovalue(), 1.5f);
    EXPECT_FLOAT_EQ(iso->GetVolume().GetAlpha(), 80.0f);
    EXPECT_FLOAT_EQ(iso->GetVolume().GetGamma(), 120.0f);
}

TEST(ImportGRD, DamagedFilesFailWithTheMessageAndAddNothing)
{
    // Each case breaks one rule. Where 0 1 1 has no interval, its 1 x 2 x 2 = 4 values are
    // supplied, so the count of values is not what fails. Counts of 2147483647 mean 2^93 points,
    // too many for 64-bit arithmetic, and 3e38 times a start index of 10 exceeds the largest
    // float.
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {Grid(kGridBox, "2 2 2", "1 0 2 0 2 0 2 0", 26), "too few values"},
        {Grid(kGridBox, "2 2 2", "1 0 2 0 2 0 2 0", 28), "too many values"},
        {"title\n", "no comment line"},
        {Grid("2 4 6 90 90", "1 1 1", "1 0 1 0 1 0 1 0", 8), "five box numbers"},
        {Grid(kGridBox, "1 1", "1 0 1 0 1 0 1 0", 8), "two counts"},
        {Grid(kGridBox, "1 1 1", "1 0 1 0 1", 8), "five header numbers"},
        {Grid(kGridBox, "0 1 1", "1 0 1 0 1 0 1 0", 4), "no interval"},
        {Grid(kGridBox, "-2 1 1", "1 0 1 0 1 0 1 0", 0), "negative count"},
        {Grid("0 4 6 90 90 90", "1 1 1", "1 0 1 0 1 0 1 0", 8), "zero length"},
        {Grid("nan 4 6 90 90 90", "1 1 1", "1 0 1 0 1 0 1 0", 8), "length no number"},
        {Grid("2 4 6 90 180 90", "1 1 1", "1 0 1 0 1 0 1 0", 8), "flat angle"},
        {Grid("2 4 6 90 0 90", "1 1 1", "1 0 1 0 1 0 1 0", 8), "zero angle"},
        {Grid(kGridBox, "1 1 1", "1 0 1 0 1 0 1 0", 0, "1 2 3 nan 5 6 7 8\n"), "value no number"},
        {Grid(kGridBox, "1 1 1", "1 0 1 0 1 0 1 0", 0, "1 2 3 4\nend\n5 6 7 8\n"), "words end the values"},
        {Grid(kGridBox, "2000 2000 2000", "1 0 1 0 1 0 1 0", 8), "more points than a grid holds"},
        {Grid(kGridBox, "2147483647 2147483647 2147483647", "1 0 1 0 1 0 1 0", 8), "points past 64 bits"},
        {Grid("3e38 4 6 90 90 90", "1 1 1", "1 10 1 0 1 0 1 0", 8), "origin beyond float"},
    };
    for (const auto& c : cases) {
        Object root(nullptr);
        ImportGRD grd;
        // Starts as true, so the false expected below must come from the import.
        bool ok = true;
        EXPECT_EQ(ReadGrid(c.text, root, grd, ok), nullptr) << c.why;
        EXPECT_FALSE(ok) << c.why;
        EXPECT_EQ(grd.GetErrorMessage(), "Grid File not read properly") << c.why;
        // A failed read leaves no half-filled object behind.
        EXPECT_EQ(root.GetNumChildren(), 0) << c.why;
    }
}

TEST(ImportGRD, LabelComesFromTheFileName)
{
    // mkdtemp writes the directory's name over the X's, so this has to be a writable array.
    char dir[] = "/tmp/formats_grd_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/density.grd";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for reading.
    std::ofstream(path) << Grid(kGridBox, "1 1 1", "1 0 1 0 1 0 1 0", 8);
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    CArchive ar(&file, CArchive::load);
    Object root(nullptr);
    ImportGRD grd;
    ASSERT_TRUE(grd.Import(ar, &root));
    ASSERT_EQ(root.GetNumChildren(), 1);
    // The name without its directory and extension, in capitals. Text without a file gets the
    // label Grid Object instead.
    EXPECT_EQ(root.GetChild(0)->GetLabel(), "DENSITY");
    // The archive works on the file, so it is closed first.
    ar.Close();
    file.Close();
    std::remove(path.c_str());
    // rmdir removes only an empty directory, so the file has to go before it.
    rmdir(dir);
}

} // namespace grd_read_tests
