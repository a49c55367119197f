// The POV-Ray and VRML scene writers: the fixed lines, each primitive kind with its edge cases,
// escaped texts, the view settings, and scenes that the real programs accept (POV-Ray renders
// them, Coin reads them). Display lists are built here and handed to the writers directly.
#include "core/Color.h"
#include "core/DisplayList3D.h"
#include "core/Font.h"
#include "core/Matrix4x4.h"
#include "core/Point3d.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "formats/ExportPOVRay.h"
#include "formats/ExportVRML.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoAsciiText.h>
#include <Inventor/nodes/SoCylinder.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSphere.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scene_test {

using namespace Halcyne;

// Builds small display lists, has the two scene writers export them into memory, and checks the
// text, by whole comparison, by counting parts, or by giving it to POV-Ray and Coin. ListWriter
// puts the test's list in place of the document's, Write runs the export, and Pov and Wrl are its
// two short forms. The view settings and VRML's memory of the last colour belong to the writer
// classes and outlive a writer. Tests therefore hold a ViewGuard from their first line, and Wrl
// clears the colour before each export.
const Color kRed(1.0f, 0.0f, 0.0f);
const Color kBlue(0.0f, 0.0f, 1.0f);
const Color kGreen(0.0f, 1.0f, 0.0f);

// Writes a prepared list instead of the document's, with a fixed clock.
template <class Writer>
class ListWriter : public Writer {
public:
    // Keeps a reference, so the list must outlive the writer.
    explicit ListWriter(const DisplayList3D& list) : m_list(list) {}

protected:
    // Drops the list that Export passes in and calls the base class's Render by its qualified
    // name, which avoids calling this override again. What Export writes around the primitives is
    // still the writer's own.
    void Render(const DisplayList3D&) override { Writer::Render(m_list); }

private:
    const DisplayList3D& m_list;
};

class FixedClockPOVRay : public ListWriter<ExportPOVRay> {
public:
    using ListWriter::ListWriter;

protected:
    // The frame's "Created" line takes its time from here, which makes the whole text comparable.
    std::chrono::system_clock::time_point Now() const override
    {
        return std::chrono::system_clock::from_time_t(1766001483); // Wed Dec 17 19:58:03 UTC 2025
    }
};

// Exports through a real archive and a fresh, empty document. The document only supplies the root
// that Export asks for, since the primitives come from the list.
template <class Writer>
std::string Write(const DisplayList3D& list)
{
    // The date line names its time zone, so the expected "19:58:03 UTC" holds only with the zone
    // fixed. tzset makes the C library take up the changed variable, and the setting stays for the
    // rest of the process.
    setenv("TZ", "UTC", 1);
    tzset();
    CMemFile file;
    {
        // The archive lives in an inner block and is closed there, so that its buffered bytes have
        // reached the memory file before the text is taken from it.
        CArchive ar(&file, CArchive::store);
        ChemDoc doc;
        Writer writer(list);
        EXPECT_TRUE(writer.Export(ar, doc.GetTreeRoot()));
        ar.Close();
    }
    return std::string(file.Data().begin(), file.Data().end());
}

std::string Pov(const DisplayList3D& list)
{
    return Write<FixedClockPOVRay>(list);
}

std::string Wrl(const DisplayList3D& list)
{
    // The last colour is remembered by the class, and a sphere in that colour writes no new
    // material within a file. Clearing it makes the text independent of the tests that ran before.
    ExportVRML::ForgetLastColor();
    return Write<ListWriter<ExportVRML>>(list);
}

// Counts occurrences that don't overlap: "aa" is found twice in "aaaa". The part must not be
// empty, as the search moves on by its length.
int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Restores the class-wide view settings.
struct ViewGuard {
    // Resets on entry as well as on exit, so a test starts from known values even if something
    // earlier changed them without a guard.
    ViewGuard() { Reset(); }
    ~ViewGuard() { Reset(); }
    ViewGuard(const ViewGuard&) = delete;
    ViewGuard& operator=(const ViewGuard&) = delete;
    // Sets fixed values and does not bring back those found before. The distance of 20, the angle
    // of 60, the identity matrix and the black background are what the texts expected for empty
    // lists contain.
    static void Reset()
    {
        ExportPOVRay::SetViewingDistance(20);
        ExportPOVRay::SetPerspectiveAngle(60);
        ExportPOVRay::SetMatrix(Matrix4x4(Matrix4x4::IdentityMatrix));
        ExportPOVRay::SetBkColor(Color(0.0f, 0.0f, 0.0f));
        ExportVRML::SetMatrix(Matrix4x4(Matrix4x4::IdentityMatrix));
        ExportVRML::SetBkColor(Color(0.0f, 0.0f, 0.0f));
    }
};

// The scene every renderer check uses: spheres (a red one at the origin), one- and two-coloured
// cylinders, a dashed line, a cone, a coloured mesh and a text with quotes and backslashes.
void FillScene(DisplayList3D& list)
{
    // Radius 2 at the origin: the render test looks for its red in the middle of the image, so
    // nothing else in this scene may cover it.
    list.Add(SpherePrimitive(Point3d(0, 0, 0), 2.0, kRed, 1));
    list.Add(SpherePrimitive(Point3d(5, 3, 0), 0.5, kBlue, 2));
    list.Add(SpherePrimitive(Point3d(-5, 3, 0), 0.5, Color(0.0f, 1.0f, 0.0f, 0.5f), 3));
    // The three cylinders give three Cylinder nodes in Coin: one for the single colour, two for
    // the pair of colours, and none for the one whose ends coincide.
    list.Add(CylinderPrimitive(Point3d(-6, -3, 0), kRed, Point3d(-2, -3, 0), kRed, 0.2, 4));
    list.Add(CylinderPrimitive(Point3d(2, -3, 0), kRed, Point3d(6, -4, 1), kBlue, 0.2, 5));
    list.Add(CylinderPrimitive(Point3d(1, 1, 1), kRed, Point3d(1, 1, 1), kRed, 0.2, 6));
    list.Add(DashedLinePrimitive(Point3d(-6, 5, 0), Point3d(6, 5, 0), kGreen, 1, 4, false, 7));
    list.Add(ConePrimitive(Point3d(0, -5, 0), Point3d(0, -6, 1), kBlue, 0.5, 8));
    list.Add(LinePrimitive(Point3d(-6, 6, 0), Point3d(-4, 6, 0), kBlue, 1, 9));
    list.Add(DotPrimitive(Point3d(4, 6, 0), kGreen, 1, 10));
    // Four vertices for two triangles that share the edge from 1 to 2, with differing colours so
    // that the writers must colour by vertex.
    const TriangleMeshPrimitive::VertexArray vertices = {
        VertexNormal(Point3d(3, 0, 0), Point3d(0, 0, 1), kRed), VertexNormal(Point3d(5, 0, 0), Point3d(0, 0, 1), kGreen),
        VertexNormal(Point3d(4, 2, 0), Point3d(0, 0, 1), kBlue), VertexNormal(Point3d(6, 2, 0), Point3d(0, 0, 1), kRed)};
    list.Add(TriangleMeshPrimitive(vertices, {TriangleIndex(0, 1, 2), TriangleIndex(1, 3, 2)}, 11));
    // Two single triangles of different colours. They share one face set in VRML, so with the mesh
    // Coin finds two.
    list.Add(TrianglePrimitive(Point3d(-6, 0, 0), Point3d(-4, 0, 0), Point3d(-5, 1, 0), Point3d(0, 0, 1), kGreen, 12));
    list.Add(TrianglePrimitive(Point3d(-6, 1, 0), Point3d(-4, 1, 0), Point3d(-5, 2, 0), Point3d(0, 0, 1), kBlue, 13));
    // The text has quotes, backslashes, a line break and words that look like directives, and it
    // ends in a backslash, which would join up with the closing quote if it were written as it
    // stands.
    list.Add(Text3DPrimitive("say \"hi\" \\ #fopen F \"x\" write\n#write \\", Point3d(-3, 4, 1), 0.0, kGreen,
                             Font("Courier New", 12), 14));
}

// Compares every character, including the blanks before some line ends, so any change to the fixed
// lines shows here. The distance of 20 appears in the camera's location and in the three light
// sources.
TEST(ExportPOVRay, EmptyListGivesTheFixedFrame)
{
    ViewGuard guard;
    DisplayList3D list;
    const std::string expected = "//\n"
                                 "//  Quorvane Ormilux POV-Ray file\n"
                                 "//  Created:  Wed Dec 17 19:58:03 UTC 2025\n"
                                 "//\n"
                                 "\n"
                                 "camera { \n"
                                 "location < 0.0, 0.0, 20.000000 >\n"
                                 "right -4/3*x\n"
                                 "angle 60.000000\n"
                                 "look_at < 0, 0, 0 >\n"
                                 "}\n"
                                 "\n"
                                 "light_source { <0,0,20.000000> rgb<.7,.7,.7> }\n"
                                 "light_source { <-20.000000,0,0> rgb<0.3,0.3,0.3> shadowless }\n"
                                 "light_source { <20.000000,0,0> rgb<0.3,0.3,0.3> shadowless }\n"
                                 "\n"
                                 "background { color rgb < 0.000000, 0.000000, 0.000000 > }\n"
                                 "\n"
                                 "object {\n"
                                 "#declare _QVXO_line_width = 0.02;\n"
                                 "#declare _QVXO_dot_size   = 0.03;\n"
                                 "#declare _QVXO_text_depth = 0.0;\n"
                                 "#declare _QVXO_text_scale = 0.3;\n"
                                 "#declare _QVXO_finish = finish { diffuse 0.9 ambient 0 specular 0.4 roughness 0.2 }\n"
                                 "union { \n"
                                 "}\n"
                                 "matrix < 1.000000, 0.000000, 0.000000,\n"
                                 "         0.000000, 1.000000, 0.000000,\n"
                                 "         0.000000, 0.000000, 1.000000,\n"
                                 "         0, 0, 0 >\n"
                                 "translate< 0.000000, 0.000000, 0.000000 >\n"
                                 "}\n";
    EXPECT_EQ(Pov(list), expected);
}

TEST(ExportPOVRay, ViewSettingsWithoutAViewGiveTheDefaults)
{
    ViewGuard guard;
    // The distance and angle are set, and the two texts are what must come out. A distance of 0 or
    // -3 is written as 20 and an angle of 0 or 180 as 60, while 35 and 45 pass unchanged.
    struct Case {
        float distance, angle;
        const char* location;
        const char* angleLine;
    } cases[] = {{0, 0, "location < 0.0, 0.0, 20.000000 >", "angle 60.000000"},
                 {-3, 180, "location < 0.0, 0.0, 20.000000 >", "angle 60.000000"},
                 {35, 45, "location < 0.0, 0.0, 35.000000 >", "angle 45.000000"}};
    DisplayList3D list;
    for (const Case& c : cases) {
        // The values are class-wide and are read at export, so they are set before Pov makes its
        // writer.
        ExportPOVRay::SetViewingDistance(c.distance);
        ExportPOVRay::SetPerspectiveAngle(c.angle);
        const std::string text = Pov(list);
        EXPECT_NE(text.find(c.location), std::string::npos) << c.distance;
        EXPECT_NE(text.find(c.angleLine), std::string::npos) << c.angle;
        EXPECT_EQ(ExportPOVRay::GetViewingDistance(), c.distance); // the writer never changes them
    }
}

// Each case fills a list and names parts of the text with the exact number of times they must
// occur; 0 means that the part must be absent. The parts include coordinates where the split
// matters: on a line of length 7, three dashes after a start blank use seven unit steps, so the
// last dash runs from 5 to 6.
TEST(ExportPOVRay, PrimitiveEdgeCases)
{
    ViewGuard guard;
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*fill)(DisplayList3D&);
        // The parts are matched literally, so blanks and line breaks inside them count too.
        std::vector<std::pair<std::string, int>> counts;
    } cases[] = {
        {"coinciding line ends", [](DisplayList3D& l) { l.Add(LinePrimitive(Point3d(1, 1, 1), Point3d(1, 1, 1), kRed, 1, 1)); },
         {{"cylinder { ", 0}, {"sphere { ", 0}}},
        {"a two-coloured line in its first colour",
         [](DisplayList3D& l) { l.Add(LinePrimitive(Point3d(0, 0, 0), kRed, Point3d(1, 0, 0), kBlue, 1, 1)); },
         {{"cylinder { ", 1}, {"sphere { ", 2}, {"pigment { rgb <1.000000,0.000000,0.000000> }", 3}}},
        {"two colours meet at the midpoint; an uncapped cylinder is open",
         [](DisplayList3D& l) {
             // The midpoint of x = 0 and x = 2 is 1, so this one primitive gives a red cylinder
             // from 0 to 1 and a blue one from 1 to 2. With the open cylinder below, the case
             // expects three.
             l.Add(CylinderPrimitive(Point3d(0, 0, 0), kRed, Point3d(2, 0, 0), kBlue, 0.5, 1));
             CylinderPrimitive open(Point3d(0, 0, 0), kRed, Point3d(0, 3, 0), kRed, 0.25, 2);
             // An uncapped cylinder has the word "open" after its radius, which the last part of
             // this case looks for.
             open.SetIsCapped(false);
             l.Add(open);
         },
         {{"cylinder { ", 3}, {"<0.000000,0.000000,0.000000>, <1.000000,0.000000,0.000000>, 0.500000 \n", 1},
          {"<1.000000,0.000000,0.000000>, <2.000000,0.000000,0.000000>, 0.500000 \n", 1},
          {"<0.000000,0.000000,0.000000>, <0.000000,3.000000,0.000000>, 0.250000 open\n", 1}}},
        {"Courier New is timrom, annotations are left out",
         [](DisplayList3D& l) {
             // The font's name picks the font file. Wingdings shows what a name without a match of
             // its own gets: cyrvetic.ttf, the same file as for Arial.
             l.Add(Text3DPrimitive("A", Point3d(0, 0, 0), 0.0, kRed, Font("Courier New", 10), 1));
             l.Add(Text3DPrimitive("B", Point3d(0, 0, 0), 0.0, kRed, Font("Wingdings", 10), 2));
             Text3DPrimitive note("C", Point3d(0, 0, 0), 0.0, kRed, Font("Arial", 10), 3);
             // Only the flag keeps this text out; without it the quoted C would be found once.
             note.SetIsAnnotation(true);
             l.Add(note);
         },
         {{"ttf \"timrom.ttf\" \"A\" 0 0", 1}, {"ttf \"cyrvetic.ttf\" \"B\" 0 0", 1}, {"\"C\"", 0}}},
        {"three dashes without a start blank: two over five steps",
         [](DisplayList3D& l) { l.Add(DashedLinePrimitive(Point3d(0, 0, 0), Point3d(5, 0, 0), kRed, 1, 3, false, 1)); },
         {{"cylinder { ", 2}, {"<0.000000,0.000000,0.000000>, <1.000000,0.000000,0.000000>", 1},
          {"<2.000000,0.000000,0.000000>, <3.000000,0.000000,0.000000>", 1}}},
        {"three dashes after a start blank: three over seven steps",
         [](DisplayList3D& l) { l.Add(DashedLinePrimitive(Point3d(0, 0, 0), Point3d(7, 0, 0), kRed, 1, 3, true, 1)); },
         {{"cylinder { ", 3}, {"<5.000000,0.000000,0.000000>, <6.000000,0.000000,0.000000>", 1}}},
        {"a cone keeps its one-line form",
         [](DisplayList3D& l) { l.Add(ConePrimitive(Point3d(0, 0, 0), Point3d(0, 0, 1), kBlue, 0.5, 1)); },
         {{"<0.000000,0.000000,0.000000>, 0.500000 <0.000000,0.000000,1.000000>, 0.0 open", 1}}},
        {"mesh macros only with a mesh; a zero-length edge is skipped",
         [](DisplayList3D& l) {
             // Vertices 2 and 3 lie at the same point, so any triangle that uses both has an edge
             // of length zero.
             const TriangleMeshPrimitive::VertexArray v = {VertexNormal(Point3d(0, 0, 0), Point3d(0, 0, 1), kRed),
                                                          VertexNormal(Point3d(1, 0, 0), Point3d(0, 0, 1), kBlue),
                                                          VertexNormal(Point3d(0, 1, 0), Point3d(0, 0, 1), kRed),
                                                          VertexNormal(Point3d(0, 1, 0), Point3d(0, 0, 1), kRed)};
             // One of three triangles remains: the second has the zero-length edge from 2 to 3,
             // and the third names vertex 9 where there are only four.
             l.Add(TriangleMeshPrimitive(v, {TriangleIndex(0, 1, 2), TriangleIndex(1, 2, 3), TriangleIndex(0, 1, 9)}, 1));
         },
         {{"#macro triangle_texture(", 1}, {"colored_smooth_triangle ( ", 1},
          {"<1.000000,0.000000,0.000000>, <0.000000,0.000000,1.000000>, rgbt <0.000000,0.000000,1.000000,0.000000>, ", 1}}},
        {"no macros without a mesh", [](DisplayList3D& l) { l.Add(SpherePrimitive(Point3d(0, 0, 0), 1, kRed, 1)); },
         {{"#macro", 0}, {"<0,0,0>, 1.000000", 1}, {"pigment { rgbt <1.000000,0.000000,0.000000,0.000000> }", 1}}},
    };
    for (const Case& c : cases) {
        // A new list for each case, so the counts cover that case's primitives alone.
        DisplayList3D list;
        c.fill(list);
        const std::string text = Pov(list);
        for (const auto& [part, n] : c.counts)
            EXPECT_EQ(Count(text, part), n) << c.what << ": " << part;
    }
}

// A label ends no string: quotes and backslashes are escaped, line breaks become blanks.
TEST(ExportPOVRay, TextsCannotAddDirectives)
{
    ViewGuard guard;
    DisplayList3D list;
    // Unescaped, the quote after the first letter would end the string, and the line break would
    // put the second directive at the start of a line.
    list.Add(Text3DPrimitive("a\" #fopen F \"/tmp/x\" write\n#write (F, \"\\\")", Point3d(0, 0, 0), 0.0, kRed,
                             Font("Arial", 12), 1));
    const std::string text = Pov(list);
    // Each quote gains a backslash, each backslash is doubled and the line break becomes a blank.
    // The quoted backslash near the end thus grows from three characters to six.
    EXPECT_NE(text.find("ttf \"cyrvetic.ttf\" \"a\\\" #fopen F \\\"/tmp/x\\\" write #write (F, \\\"\\\\\\\")\" 0 0"),
              std::string::npos)
        << text;
    // rfind with position 0 tests only the start of the line, so the word may still occur inside
    // the quoted text.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.rfind("#fopen", 0), 0u);
}

// Makes an empty folder under the system's temporary one. The process number keeps test processes
// that run at the same time apart, and anything left under the same name is removed first. The
// caller deletes the folder.
std::filesystem::path PrivateFolder(const char* name)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// The renderer check: POV-Ray parses and renders the scene without error, and the red sphere at
// the origin shows red at the image centre.
TEST(ExportPOVRay, ScenesRenderInPOVRay)
{
    ViewGuard guard;
    // The writer replaces both zeros by its defaults, so the scene is seen from 20 units away at
    // 60 degrees.
    ExportPOVRay::SetViewingDistance(0); // as the control's export sets it
    ExportPOVRay::SetPerspectiveAngle(0);
    DisplayList3D list;
    FillScene(list);
    const std::filesystem::path folder = PrivateFolder("povray_scene");
    // The temporary stream closes at the end of the statement, before POV-Ray is started.
    std::ofstream(folder / "scene.pov") << Pov(list);
    // The working folder and HOME both point to the private folder, so the image, the log and any
    // files POV-Ray keeps for its user end up there. The options turn the display off and ask for
    // a PPM image of 160 by 120.
    const std::string command = "cd '" + folder.string() + "' && HOME='" + folder.string() +
                                "' povray -D +FP +W160 +H120 +Iscene.pov +Oscene.ppm > povray.log 2>&1";
    // A status other than 0 means that parsing or rendering failed; the log then becomes part of
    // the failure message.
    ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(folder / "povray.log").rdbuf();
    std::ifstream image(folder / "scene.ppm", std::ios::binary);
    // A binary PPM header: magic, width, height and depth, with "#" comments between.
    std::string magic;
    int header[3] = {0, 0, 0};
    image >> magic;
    for (int& value : header) {
        // Skips white space and whole comment lines before each number, since a comment may stand
        // between any two of them.
        while (image >> std::ws && image.peek() == '#')
            image.ignore(1 << 16, '\n');
        image >> value;
    }
    // Exactly one white-space byte separates the header from the pixels. Skipping more would be
    // wrong, as a pixel byte can have the value of a blank or a line break.
    image.get();
    const int width = header[0], height = header[1], depth = header[2];
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(width, 160);
    // A depth of 255 means one byte for each colour component, on which the index computed below
    // relies.
    ASSERT_EQ(depth, 255);
    // Three bytes for each pixel: 160 x 120 x 3 = 57600.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 3));
    image.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    // The mean over the central 11 x 11 pixels (the highlight is small).
    double mean[3] = {0, 0, 0};
    // Rows 55 to 65 and columns 75 to 85, which makes 121 pixels. The red of pixel (80, 60) is at
    // (60 * 160 + 80) * 3 = 29040. At 20 units and 60 degrees the sphere's radius covers about 14
    // pixels, so the whole square lies on it.
    for (int y = height / 2 - 5; y <= height / 2 + 5; ++y)
        for (int x = width / 2 - 5; x <= width / 2 + 5; ++x)
            for (int k = 0; k < 3; ++k)
                mean[k] += pixels[static_cast<std::size_t>((y * width + x) * 3 + k)] / 121.0;
    // Brightness alone would also accept white or grey, so red must be more than twice each of the
    // other two components.
    EXPECT_GT(mean[0], 120);
    EXPECT_GT(mean[0], 2 * mean[1]);
    EXPECT_GT(mean[0], 2 * mean[2]);
    // A failed ASSERT returns before this line, which leaves the scene and the log in the folder
    // to look at.
    std::filesystem::remove_all(folder);
}

// Checks the start, the end and some blocks between them, not the whole text. A result of 0 from
// rfind with position 0 means that the text begins with the given lines.
TEST(ExportVRML, EmptyListGivesHeaderInfosDefaultsAndTheClosingBrace)
{
    ViewGuard guard;
    DisplayList3D list;
    const std::string text = Wrl(list);
    EXPECT_EQ(text.rfind("#VRML V1.0 ascii\nSeparator {\nDEF SceneInfo Info { \nstring \"Ormilux\" \n} \n", 0), 0u);
    EXPECT_NE(text.find("DEF BackgroundColor Info { \nstring \"0.00 0.00 0.00\" \n} \n"), std::string::npos);
    EXPECT_NE(text.find("MatrixTransform { \nmatrix   1.000000 0.000000 0.000000 0.0\n"), std::string::npos);
    EXPECT_NE(text.find("         0.000000 0.000000 0.000000 1.0\n} \n \n} \n"), std::string::npos);
    // The last three characters are the brace, a blank and the line break that close the outer
    // Separator.
    EXPECT_EQ(text.substr(text.size() - 3), "} \n");
}

// Works like the POV-Ray table, but the texts also depend on what the same file has defined
// before. For the cylinder from z = 0 to z = 2, the translation is its midpoint 1 and the quarter
// turn about x lays its y axis along z. Three dashes after a start blank take six steps here, 1 to
// 2, 3 to 4 and 5 to 6, where the POV-Ray case takes seven.
TEST(ExportVRML, PrimitiveEdgeCases)
{
    ViewGuard guard;
    struct Case {
        const char* what;
        void (*fill)(DisplayList3D&);
        std::vector<std::pair<std::string, int>> counts;
    } cases[] = {
        {"two spheres of one colour: one material, the second writes none",
         [](DisplayList3D& l) {
             // The material's name is made of the colour components from 0 to 255. The second
             // sphere has the colour written last, so it needs neither a definition nor a
             // reference, and it reuses the sphere's shape by name.
             l.Add(SpherePrimitive(Point3d(0, 0, 0), 1, kRed, 1));
             l.Add(SpherePrimitive(Point3d(3, 0, 0), 1, kRed, 2));
         },
         {{"DEF  mat_255_0_0 Material {", 1}, {"USE mat_255_0_0 ", 0}, {"DEF sphere Sphere {} ", 1}, {"USE sphere ", 1}}},
        {"red, blue, red: the third uses the red material",
         [](DisplayList3D& l) {
             // The blue sphere between them changes the current material, so the third sphere must
             // name red again. Red is already defined in this file, hence USE in place of a second
             // DEF.
             l.Add(SpherePrimitive(Point3d(0, 0, 0), 1, kRed, 1));
             l.Add(SpherePrimitive(Point3d(3, 0, 0), 1, kBlue, 2));
             l.Add(SpherePrimitive(Point3d(6, 0, 0), 1, kRed, 3));
         },
         {{"DEF  mat_255_0_0 Material {", 1}, {"DEF  mat_0_0_255 Material {", 1}, {"USE mat_255_0_0 ", 1}}},
        {"a cylinder along z",
         [](DisplayList3D& l) { l.Add(CylinderPrimitive(Point3d(0, 0, 0), kRed, Point3d(0, 0, 2), kRed, 0.1, 1)); },
         {{"translation 0.000000 0.000000 1.000000 \nrotation  0 1 0  0.000000 \n} \nTransform {\n"
           "rotation  1 0 0  1.570796 \nscaleFactor 0.100000 2.000000 0.100000 \n} \nDEF cylinder Cylinder { \n",
           1}}},
        {"a zero-length cylinder is left out",
         [](DisplayList3D& l) { l.Add(CylinderPrimitive(Point3d(1, 1, 1), kRed, Point3d(1, 1, 1), kRed, 0.1, 1)); },
         {{"Cylinder", 0}, {"nan", 0}}},
        {"a two-coloured cylinder is two, the second a user",
         [](DisplayList3D& l) { l.Add(CylinderPrimitive(Point3d(0, 0, 0), kRed, Point3d(0, 2, 0), kBlue, 0.1, 1)); },
         {{"DEF cylinder Cylinder { ", 1}, {"USE cylinder ", 1}, {"mat_0_0_255", 1}}},
        {"three dashes from 0 to 6",
         [](DisplayList3D& l) { l.Add(DashedLinePrimitive(Point3d(0, 0, 0), Point3d(6, 0, 0), kRed, 1, 3, true, 1)); },
         {{"point [ \n1.000000 0.000000 0.000000,\n2.000000 0.000000 0.000000,\n3.000000 0.000000 0.000000,\n"
           "4.000000 0.000000 0.000000,\n5.000000 0.000000 0.000000,\n6.000000 0.000000 0.000000\n] ",
           1},
          {"    4, 5 \n", 1}}},
        {"a two-line text gives one string line",
         [](DisplayList3D& l) { l.Add(Text3DPrimitive("ab\ncd", Point3d(0, 0, 0), 0.0, kRed, Font("Times New Roman", 10), 1)); },
         {{"string [  \"ab\", \"cd\",\n] \n", 1}, {"family SERIF ", 1}, {"size 0.800000 ", 1}}},
        {"triangles of several colours bound per face",
         [](DisplayList3D& l) {
             // The triangles share one list of points, so the second one's corners are numbered 3,
             // 4 and 5.
             l.Add(TrianglePrimitive(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0), Point3d(0, 0, 1), kRed, 1));
             l.Add(TrianglePrimitive(Point3d(0, 0, 1), Point3d(1, 0, 1), Point3d(0, 1, 1), Point3d(0, 0, 1), kBlue, 2));
         },
         {{"MaterialBinding {value PER_FACE} ", 1}, {"PER_VERTEX_INDEXED} \nMaterial", 0}, {"    3, 4,  5 \n", 1}}},
        {"a mesh of several colours with a transparent first vertex",
         [](DisplayList3D& l) {
             // Only the first vertex is half transparent, yet 0.5 is expected three times: its
             // transparency is written for all the vertices of the mesh.
             const TriangleMeshPrimitive::VertexArray v = {
                 VertexNormal(Point3d(0, 0, 0), Point3d(0, 0, 1), Color(1.0f, 0.0f, 0.0f, 0.5f)),
                 VertexNormal(Point3d(1, 0, 0), Point3d(0, 0, 1), kBlue),
                 VertexNormal(Point3d(0, 1, 0), Point3d(0, 0, 1), kGreen)};
             // The second triangle names vertex 7 of a mesh with three vertices and must not
             // appear. The indices of the first are expected in three places.
             l.Add(TriangleMeshPrimitive(v, {TriangleIndex(0, 1, 2), TriangleIndex(0, 1, 7)}, 1));
         },
         {{"transparency [ \n0.5,\n0.5,\n0.5,\n] ", 1}, {"    0, 1, 2\n", 3}, {"    0, 1, 7", 0}}},
    };
    for (const Case& c : cases) {
        DisplayList3D list;
        c.fill(list);
        // Wrl forgets the last colour each time, so the first primitive of a case has to define
        // its material whatever the case before it ended with.
        const std::string text = Wrl(list);
        for (const auto& [part, n] : c.counts)
            EXPECT_EQ(Count(text, part), n) << c.what << ": " << part << "\n" << text;
    }
}

TEST(ExportVRML, TheLastColourIsKeptAcrossExports)
{
    ViewGuard guard;
    DisplayList3D list;
    list.Add(SpherePrimitive(Point3d(0, 0, 0), 1, kRed, 1));
    // Starts without a remembered colour and leaves red as the last one. The second export calls
    // Write directly, because Wrl would clear that memory.
    const std::string first = Wrl(list);
    // The memory of the last colour survives, but a new file defines its materials again.
    const std::string second = Write<ListWriter<ExportVRML>>(list);
    EXPECT_EQ(Count(first, "DEF  mat_255_0_0"), 1);
    EXPECT_EQ(Count(second, "DEF  mat_255_0_0"), 1);
}

// Coin reads the world without error and finds the expected nodes; the label's quotes and
// backslashes stay inside its strings (a backslash before the closing quote gets a blank).
TEST(ExportVRML, ScenesLoadInCoin)
{
    ViewGuard guard;
    DisplayList3D list;
    FillScene(list);
    const std::string text = Wrl(list);
    // Coin's database has to be initialised before any other Coin class is used.
    SoDB::init();
    SoInput input;
    // The input reads from the memory of this string, so the text has to stay alive and unchanged
    // until readAll is done.
    input.setBuffer(text.data(), text.size());
    // Gives null when the text can't be parsed, so the check below is the actual test of the
    // syntax.
    SoSeparator* root = SoDB::readAll(&input);
    ASSERT_NE(root, nullptr) << text;
    // A new node has a reference count of zero. Without this reference, the first search to take
    // and release the root would delete the graph.
    root->ref();
    // Counts paths, not nodes: a shape defined once and then used by name is found once for each
    // place where it stands in the scene, which is why three spheres are expected from a single
    // definition.
    const auto count = [root](SoType type) {
        SoSearchAction search;
        search.setType(type);
        search.setInterest(SoSearchAction::ALL);
        search.apply(root);
        return search.getPaths().getLength();
    };
    EXPECT_EQ(count(SoSphere::getClassTypeId()), 3);
    EXPECT_EQ(count(SoCylinder::getClassTypeId()), 3); // the zero-length one is left out
    // The label's two lines are strings of one text node, so the line break adds no second node.
    EXPECT_EQ(count(SoAsciiText::getClassTypeId()), 1);
    EXPECT_EQ(count(SoIndexedFaceSet::getClassTypeId()), 2);
    SoSearchAction search;
    search.setType(SoAsciiText::getClassTypeId());
    // No interest is set here, so the search stops at the first match and getPath holds it.
    search.apply(root);
    ASSERT_NE(search.getPath(), nullptr);
    // The search was for this type, so the tail of the path is such a node and the cast holds.
    const auto* label = static_cast<SoAsciiText*>(search.getPath()->getTail());
    ASSERT_EQ(label->string.getNum(), 2);
    EXPECT_STREQ(label->string[0].getString(), "say \"hi\" \\ #fopen F \"x\" write");
    EXPECT_STREQ(label->string[1].getString(), "#write \\ ");
    // Gives back the reference taken above. The label belongs to this graph, so it is read before
    // this line.
    root->unref();
}

} // namespace scene_test
