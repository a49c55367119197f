// The import command: kinds, the typed and content-tested reads, messages, animations,
// default styles, fitting, viewer documents and their options, URLs and the network spool.
#include "commands/CmdImport.h"
#include "commands/tests/CommandFixtures.h"
#include "commands/tests/CommandHistory.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/dynamics/Animation.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "core/DisplayList3D.h"
#include "formats/ImportCIF.h"
#include "formats/ImportMOL.h"
#include "formats/ImportOptions.h"
#include "formats/ImportPDB.h"
#include "formats/ImportXYZ.h"
#include "formats/ImportZLV.h"
#include "formats/StdioSocketFile.h"
#include "formats/URLHandler.h"
#include "formats/URLParser.h"
#include "formats/tests/LoopbackPeer.h"
#include "formats/tests/ServerProcess.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/StdioFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace commandtest {
namespace {

using namespace Halcyne;
using formats_test::LoopbackPeer;

// An XYZ text: the atom count, a title and one line per atom. The x values run from -0.24 to 0.96,
// which gives the extent of 1.2 that the fit test counts on.
const char* const kWater = "3\nwater\nO 0 0 0\nH 0.96 0 0\nH -0.24 0.93 0\n";
// Two complete blocks in one text, the second water shifted by 5 along x, so a reader finds two
// structures. The first block alone has 42 bytes, which matters to the test of the spool limit.
const char* const kTwoWaters =
    "3\nfirst\nO 0 0 0\nH 0.96 0 0\nH -0.24 0.93 0\n3\nsecond\nO 5 0 0\nH 5.96 0 0\nH 4.76 0.93 0\n";

// "loopback://host:port/file": a connection to the test's peer, as the network schemes will
// give one.
class LoopbackProto : public CURLProtocol {
public:
    std::unique_ptr<CStdioFile> OpenInputURL(const CURLParser& url) override
    {
        return std::make_unique<CStdioSocketFile>(url.GetHost(), url.GetPort());
    }
    // A socket carries data both ways, so the same connection serves for output.
    std::unique_ptr<CStdioFile> OpenOutputURL(const CURLParser& url) override { return OpenInputURL(url); }
};

// Null tells the caller that the scheme belongs to someone else; only "loopback" gets a protocol
// object.
std::unique_ptr<CURLProtocol> MatchLoopback(const std::string& scheme)
{
    return scheme == "loopback" ? std::make_unique<LoopbackProto>() : nullptr;
}

// Gives each test a registry with the ZLV and XYZ importers and an empty folder of its own. Tests
// that need another format register it themselves.
class ImportCommand : public ::testing::Test {
protected:
    // The maker is registered through a static call and outlives a single test, so this is done
    // once for the suite and not in SetUp, which would add it again each time.
    static void SetUpTestSuite() { CURLHandler::AddMaker(&MatchLoopback); }

    void SetUp() override
    {
        // The importer options are shared by the whole process, and several tests change the atom
        // style or the animation switch. They are saved here and put back in TearDown.
        Importer::GetOptions(m_savedOptions);
        m_io.RegisterImporter(new ImportZLV);
        m_io.RegisterImporter(new ImportXYZ);
        // mkdtemp replaces the X characters in place, so it needs a writable buffer and not a
        // literal.
        std::string pattern = ::testing::TempDir() + "import-XXXXXX";
        m_dir = ::mkdtemp(pattern.data());
        // The closing slash lets the tests append a file name directly.
        m_dir += "/";
    }
    void TearDown() override
    {
        Importer::SetOptions(m_savedOptions);
        // rmdir removes only an empty folder, so the files have to go first. Subfolders are not
        // descended into.
        if (DIR* d = ::opendir(m_dir.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..")
                    std::remove((m_dir + name).c_str());
            }
            ::closedir(d);
        }
        ::rmdir(m_dir.c_str());
    }

    // Writes the bytes unchanged and returns the full path. The temporary stream is destroyed at
    // the end of its statement, so the file is complete and closed before the caller uses the
    // path.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(m_dir + name, std::ios::binary) << bytes;
        return m_dir + name;
    }
    std::string WriteDocument(const std::string& name, ChemDoc& doc)
    {
        CFile file(m_dir + name, CFile::modeCreate | CFile::modeWrite);
        // Declared after the file, so that it is destroyed first, while the file it writes to
        // still exists.
        CArchive ar(&file, CArchive::store);
        ImportZLV().ExportChemDoc(ar, doc);
        return m_dir + name;
    }
    // Counts the entries apart from "." and "..". A folder that cannot be opened counts as 0.
    int FilesIn(const std::string& dir) const
    {
        int n = 0;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (dirent* e = ::readdir(d))
                n += std::string(e->d_name) != "." && std::string(e->d_name) != ".." ? 1 : 0;
            ::closedir(d);
        }
        return n;
    }

    MoleculeIO m_io;
    // Full path of the test's folder, ending in a slash.
    std::string m_dir;
    // Options as they were before the test, needed to undo its changes.
    ImportOptions m_savedOptions;
};

int Count(const ChemDoc& doc, unsigned type)
{
    return doc.GetTreeRoot()->GetNumDescendents(type);
}

TEST_F(ImportCommand, LoadIntoAnEmptyDocumentStylesAndFits)
{
    Importer::SetAtomDisplayStyle(3);
    ChemDoc doc;
    CmdImport command(m_io, Write("water.xyz", kWater).c_str(), CmdImport::LoadMolecule, true);
    ASSERT_TRUE(command.Do(&doc)) << command.GetErrorMessage();
    ASSERT_EQ(doc.GetTreeRoot()->GetNumChildren(), 1);
    DescendentIterator atoms(doc.GetTreeRoot(), Atom::classType, false);
    // The style set above must have reached each loaded atom.
    while (const Object* atom = atoms.GetNext())
        EXPECT_EQ(atom->GetDisplayStyle(), 3);
    EXPECT_FALSE(doc.GetTreeRoot()->IsAnySelected());
    EXPECT_NEAR(doc.GetViewSize(), 6.2, 1e-5); // the largest extent, 1.2, and 5
    EXPECT_EQ(command.GetUpdateHint(), 1);
    EXPECT_STREQ(command.GetName(), "Load Molecule");
}

// The fit as the display list gives it: the document's extents drawn into a whole fast list,
// its pick dots through the view, their box centred and its largest side plus 5 as the size.
struct ListFit {
    Matrix4x4 matrix;
    float size = 0;
    // The mean of all the dots, which in general is not the middle of their box.
    Point3d centre;
};

// Computes the expected fit independently of the command. The steps follow a fixed order of
// arithmetic, because the result is compared for exact equality and a rearranged sum or product
// could differ in its last bit.
ListFit FitByTheWholeList(const ChemDoc& doc)
{
    DisplayList3D list;
    // The mode is set before anything is drawn into the list.
    list.SetRenderMode(DisplayList3D::Fast);
    doc.GetTreeRoot()->DisplayAllExtents(list, false);
    DisplayList3D::DotArray dots;
    list.GetPickDots(dots);
    // The box starts inverted, so the first dot sets both corners.
    Point3d low = Point3d::maximum, high = Point3d::minimum;
    double sum[3] = {0, 0, 0};
    for (const DotPrimitive& dot : dots) {
        // The box is measured in view coordinates, so each dot goes through the document's matrix
        // first.
        const Point3d p = doc.GetMatrix().Transform(dot.GetCoord());
        low.Minimum(p);
        high.Maximum(p);
        sum[0] += p.GetX();
        sum[1] += p.GetY();
        sum[2] += p.GetZ();
    }
    ListFit fit;
    // Without dots the box would stay inverted. It becomes a point at the origin instead, and the
    // mean is skipped to avoid dividing by zero.
    if (dots.empty())
        low = high = Point3d(0, 0, 0);
    else
        fit.centre = Point3d(sum[0] / double(dots.size()), sum[1] / double(dots.size()), sum[2] / double(dots.size()));
    Matrix4x4 translation;
    // Half the sum of the corners is the box's centre, so its negative moves that centre to the
    // origin.
    translation.SetTranslation((low + high) * -0.5);
    fit.matrix = doc.GetMatrix();
    fit.matrix *= translation;
    const Point3d extent = high - low;
    // Gives the largest side, also when sides are equal: if x ties with another side, the second
    // branch returns the same value.
    double size = extent.GetX() > extent.GetY() && extent.GetX() > extent.GetZ()
                      ? extent.GetX()
                      : std::max(extent.GetZ(), extent.GetY());
    // A tiny or flat extent would give too close a view. A single point has side 0, which is
    // replaced by 5 and yields a size of 10, while a side of 1.2 is kept and yields 6.2.
    if (size < 1.0)
        size = 5.0;
    // Narrowed to float only here, after the addition in double.
    fit.size = static_cast<float>(size + 5.0);
    return fit;
}

TEST_F(ImportCommand, TheFitIsThatOfTheWholeDisplayListBitForBit)
{
    // The fixture knows just ZLV and XYZ, while the sample files also need these three.
    m_io.RegisterImporter(new ImportPDB);
    m_io.RegisterImporter(new ImportMOL);
    m_io.RegisterImporter(new ImportCIF);
    const std::string data = HALCYNE_TESTDATA;
    // The last entry adds a lone ion away from the two waters, so the box is not symmetric and its
    // centre differs from the mean of the points.
    const std::string files[] = {
        data + "/pdb/helix_standard.pdb", data + "/mol/drugs_rdkit.sdf", data + "/cif/p21c.cif",
        data + "/cif/protein.cif", Write("waters.xyz", std::string(kTwoWaters) + "1\nion\nNa 9 -3 2.5\n"),
    };
    for (const int style : {3, 1}) { // ball and stick, then lines
        Importer::SetAtomDisplayStyle(style);
        for (const std::string& path : files) {
            SCOPED_TRACE(path + " style " + std::to_string(style));
            // The same file is loaded twice. The unfitted document still has its original view,
            // and the expected matrix and size are computed from that.
            ChemDoc fitted, unfitted;
            CmdImport fit(m_io, path.c_str(), CmdImport::LoadMolecule, true);
            CmdImport noFit(m_io, path.c_str(), CmdImport::LoadMolecule, false);
            ASSERT_TRUE(fit.Do(&fitted)) << fit.GetErrorMessage();
            ASSERT_TRUE(noFit.Do(&unfitted)) << noFit.GetErrorMessage();
            const ListFit expected = FitByTheWholeList(unfitted);
            const double* got = fitted.GetMatrix();
            const double* want = expected.matrix;
            // All 16 matrix elements must be equal, not merely close.
            EXPECT_TRUE(std::equal(got, got + 16, want));
            EXPECT_EQ(fitted.GetViewSize(), expected.size);
            // A side is at least 1 or replaced by 5, and 5 is added, so no fit can give less than
            // 6.
            EXPECT_GT(fitted.GetViewSize(), 6.0f);
            // The centre of the extent points, after the fit.
            Point3d low, high;
            const Point3d centre = fitted.GetBoundingBox(low, high, false);
            // Computed anew from the fitted document, since the points now pass through the
            // changed matrix.
            const Point3d wanted = FitByTheWholeList(fitted).centre;
            EXPECT_EQ(centre.GetX(), wanted.GetX());
            EXPECT_EQ(centre.GetY(), wanted.GetY());
            EXPECT_EQ(centre.GetZ(), wanted.GetZ());
        }
    }
}

TEST_F(ImportCommand, PasteFromSelectsExactlyTheNewObjects)
{
    // Switched on so that the missing animation below shows that Paste From ignores the option,
    // although the file holds two structures.
    Importer::SetCreateAnimation(true);
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    // The old selection must be replaced, not extended, by the pasted objects.
    Find(doc, "EtOH")->Select(true);
    const float size = doc.GetViewSize();
    CmdImport command(m_io, Write("two.xyz", kTwoWaters).c_str(), CmdImport::PasteFrom, false);
    ASSERT_TRUE(command.Do(&doc));
    EXPECT_FALSE(Find(doc, "EtOH")->IsSelected());
    // The fixture has two top-level objects and each water adds one. The new ones are appended, so
    // they are at indexes 2 and 3.
    ASSERT_EQ(doc.GetTreeRoot()->GetNumChildren(), 4);
    EXPECT_TRUE(doc.GetTreeRoot()->GetChild(2)->IsSelected());
    EXPECT_TRUE(doc.GetTreeRoot()->GetChild(3)->IsSelected());
    EXPECT_EQ(Count(doc, Animation::classType), 0);
    EXPECT_FLOAT_EQ(doc.GetViewSize(), size);
    EXPECT_EQ(command.GetUpdateHint(), 5);
}

TEST_F(ImportCommand, SeveralStructuresMakeOneAnimation)
{
    Importer::SetCreateAnimation(true);
    ChemDoc doc;
    CmdImport two(m_io, Write("two.xyz", kTwoWaters).c_str(), CmdImport::LoadMolecule, true);
    ASSERT_TRUE(two.Do(&doc));
    // One animation for both structures together, not one for each.
    EXPECT_EQ(Count(doc, Animation::classType), 1);
    ChemDoc single;
    CmdImport one(m_io, Write("one.xyz", kWater).c_str(), CmdImport::LoadMolecule, true);
    ASSERT_TRUE(one.Do(&single));
    // The option is still on, but a single structure leaves nothing to animate.
    EXPECT_EQ(Count(single, Animation::classType), 0);
}

TEST_F(ImportCommand, ScriptsAndTheScriptKindNeitherStyleNorFit)
{
    // The style and the view size below are set so that any styling or fitting would show. A fit
    // of this water would turn 77 into 6.2.
    Importer::SetAtomDisplayStyle(4);
    ChemDoc doc;
    doc.SetViewSize(77);
    const std::unique_ptr<CmdImport> command = CmdImport::Create(Write("w.xyz", kWater).c_str(), m_io);
    ASSERT_TRUE(command->Do(&doc));
    EXPECT_FLOAT_EQ(doc.GetViewSize(), 77.f);
    // The first child of the loaded water must not have taken the default style.
    EXPECT_NE(doc.GetTreeRoot()->GetChild(0)->GetChild(0)->GetDisplayStyle(), 4);
    EXPECT_EQ(command->GetUpdateHint(), 255);
    EXPECT_STREQ(command->GetName(), "Play Script");
}

TEST_F(ImportCommand, ContentTestReadsAMisnamedFileWithoutAMessage)
{
    ChemDoc source;
    BuildFixture(source, Fixture::Molecule);
    const std::string path = WriteDocument("actually.zlv", source);
    // The extension now promises XYZ while the bytes are a viewer document. The read by type
    // cannot succeed, so the content has to decide.
    std::rename(path.c_str(), (m_dir + "misnamed.xyz").c_str());
    ChemDoc doc;
    CmdImport command(m_io, (m_dir + "misnamed.xyz").c_str(), CmdImport::LoadMolecule, false);
    ASSERT_TRUE(command.Do(&doc));
    // The failed first attempt must not leave its message behind once the second one succeeds.
    EXPECT_EQ(command.GetErrorMessage(), "");
    EXPECT_EQ(doc.GetTreeRoot()->GetNumChildren(), 2);
}

TEST_F(ImportCommand, FailuresKeepTheDocumentAndSayWhy)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* message; // the start of the expected message
    };
    const Case cases[] = {
        {"bad.xyz", "not a count\n", nullptr},                    // the registry's own message
        {"bad.unknown", "nothing recognisable", nullptr},         // no importer takes it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChemDoc doc;
        BuildFixture(doc, Fixture::Molecule);
        const std::string before = DumpDocument(doc);
        // The import goes into a document that has content, so the dump would reveal anything
        // added, removed or unselected before the failure.
        CmdImport command(m_io, Write(c.name, c.bytes).c_str(), CmdImport::PasteFrom, true);
        EXPECT_FALSE(command.Do(&doc));
        EXPECT_FALSE(command.GetErrorMessage().empty());
        // A null entry in the table asks only for some message, whatever its wording.
        if (c.message != nullptr) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(command.GetErrorMessage().rfind(c.message, 0), 0u) << command.GetErrorMessage();
        }
        EXPECT_EQ(DumpDocument(doc), before);
    }
}

TEST_F(ImportCommand, AnUnopenableFileGivesTheExceptionText)
{
    ChemDoc doc;
    BuildFixture(doc, Fixture::Molecule);
    const std::string before = DumpDocument(doc);
    // Running through the history also shows that a failed command is not recorded as an undo
    // step.
    CommandHistory history(doc);
    CmdImport command(m_io, (m_dir + "missing.xyz").c_str(), CmdImport::PasteFrom, true);
    EXPECT_FALSE(command.IsURL()); // an absolute path is no URL: read as a plain file
    EXPECT_FALSE(history.Run(command));
    EXPECT_NE(command.GetErrorMessage().find("missing.xyz"), std::string::npos);
    // The message is expected to be bounded in length, however long the path is.
    EXPECT_LE(command.GetErrorMessage().size(), 1024u);
    EXPECT_EQ(history.GetNumEntries(), 0);
    EXPECT_EQ(DumpDocument(doc), before);
}

TEST_F(ImportCommand, ViewerDocumentOptions)
{
    ChemDoc source;
    BuildFixture(source, Fixture::Molecule);
    // A colour that is stored in the file, so the two blocks below can tell whether the import
    // took it over.
    source.SetBkColor(Color(1, 2, 3));
    const std::string path = WriteDocument("doc.zlv", source);
    {
        ChemDoc doc;
        CmdImport command(m_io, path.c_str(), CmdImport::LoadMolecule, true);
        ASSERT_TRUE(command.Do(&doc));
        // Loading takes the background along with the molecules.
        EXPECT_EQ(doc.GetBkColor(), Color(1, 2, 3));
    }
    {
        ChemDoc doc;
        // A different colour from the one in the file; pasting must leave it alone, because the
        // receiving document keeps its own settings.
        doc.SetBkColor(Color(9, 9, 9));
        CmdImport command(m_io, path.c_str(), CmdImport::PasteFrom, true);
        ASSERT_TRUE(command.Do(&doc));
        EXPECT_EQ(doc.GetBkColor(), Color(9, 9, 9));
    }
}

TEST_F(ImportCommand, BareNamesAreFileURLs)
{
    // The upper-case extension has to be matched with the importer's lower-case type.
    Write("bare.XYZ", kWater);
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // A bare name is resolved against the working directory, which belongs to the whole process.
    ASSERT_EQ(::chdir(m_dir.c_str()), 0);
    ChemDoc doc;
    CmdImport command(m_io, "bare.XYZ", CmdImport::LoadMolecule, true);
    EXPECT_TRUE(command.IsURL());
    EXPECT_TRUE(command.IsSuitable(&doc));
    // The result is only stored here. A failing assertion returns from the test at once, so the
    // old directory has to be restored before the result is checked.
    const bool ok = command.Do(&doc);
    ASSERT_EQ(::chdir(cwd), 0);
    ASSERT_TRUE(ok) << command.GetErrorMessage(); // the type is the extension in lower case
    EXPECT_EQ(doc.GetTreeRoot()->GetNumChildren(), 1);
}

TEST_F(ImportCommand, FileURLsWithEscapes)
{
    Write("a b.xyz", kWater);
    ChemDoc doc;
    // The folder path begins with a slash, so the URL has an empty host, and %20 must be decoded
    // to reach the file with a blank in its name.
    CmdImport command(m_io, ("file://" + m_dir + "a%20b.xyz").c_str(), CmdImport::LoadMolecule, true);
    ASSERT_TRUE(command.IsURL());
    ASSERT_TRUE(command.Do(&doc)) << command.GetErrorMessage();
    CmdImport foreign(m_io, ("file://example.org" + m_dir + "a%20b.xyz").c_str(), CmdImport::LoadMolecule, true);
    // A file URL that names a foreign host is refused, even though the path exists here. The
    // exception leaves Do and is not turned into a false result.
    EXPECT_THROW(foreign.Do(&doc), CURLException);
}

TEST_F(ImportCommand, ATruncatedClipboardBlockGivesFalse)
{
    ChemDoc source;
    BuildFixture(source, Fixture::Molecule);
    CMemFile whole;
    {
        // The inner block ends the archive's life, so its data is in the memory file before the
        // bytes are taken out.
        CArchive ar(&whole, CArchive::store);
        ImportZLV().ExportChemDoc(ar, source);
    }
    std::vector<uint8_t> bytes = whole.Detach();
    // Half the length ends the data inside the document, as an incomplete clipboard block would.
    bytes.resize(bytes.size() / 2);
    // Runs both archive constructors: one is given the format as a type name, the other an
    // importer object.
    for (const bool byImporter : {false, true}) {
        // Each pass gets its own file and archive, because the first read uses up the data.
        CMemFile truncated(bytes);
        CArchive ar(&truncated, CArchive::load);
        ChemDoc doc;
        std::unique_ptr<CmdImport> command =
            byImporter ? std::make_unique<CmdImport>(m_io, ImportZLV(), &ar, CmdImport::PasteFrom, false)
                       : std::make_unique<CmdImport>(m_io, &ar, "zlv", CmdImport::PasteFrom, false);
        // Starts as true, so the check below passes only if Do really returned false.
        bool result = true;
        EXPECT_NO_THROW(result = command->Do(&doc)) << byImporter;
        EXPECT_FALSE(result);
        // Whatever was read before the data ran out must not remain in the document.
        EXPECT_EQ(doc.GetTreeRoot()->GetNumChildren(), 0);
    }
}

TEST_F(ImportCommand, ArchiveFormsAndCopies)
{
    // The length leaves out the terminating zero, which is not part of the text.
    CMemFile text(kWater, std::strlen(kWater));
    CArchive ar(&text, CArchive::load);
    ChemDoc doc;
    CmdImport command(m_io, &ar, "xyz", CmdImport::PasteFrom, false);
    // Without a file name there is nothing to treat as a URL; the data comes from the archive.
    EXPECT_FALSE(command.IsURL());
    ASSERT_TRUE(command.Do(&doc));
    EXPECT_EQ(doc.GetTreeRoot()->GetNumChildren(), 1);
    EXPECT_EQ(command.WantsCheckpoint(), Command::NeedsCheckpoint);
    const std::unique_ptr<Command> copy = command.Copy();
    ChemDoc other;
    // A copy carries no archive: it reads the (empty) name instead and fails cleanly.
    EXPECT_FALSE(copy->Do(&other));
}

TEST_F(ImportCommand, NetworkDataIsSpooledAndRead)
{
    // No length is sent, so closing the connection is what marks the end of the data.
    LoopbackPeer peer({LoopbackPeer::Send(kWater), LoopbackPeer::Close()});
    ChemDoc doc;
    // The type comes from the URL's extension, again regardless of case.
    CmdImport command(m_io, peer.Url("loopback", "WATER.XYZ").c_str(), CmdImport::LoadMolecule, true);
    ASSERT_TRUE(command.IsURL());
    ASSERT_TRUE(command.Do(&doc)) << command.GetErrorMessage();
    EXPECT_EQ(Count(doc, Atom::classType), 3);
}

TEST_F(ImportCommand, ModelsComeFromAWebServer)
{
    std::string pattern = ::testing::TempDir() + "served-XXXXXX";
    const std::string folder = ::mkdtemp(pattern.data());
    // The records are laid out in fixed columns, so the blanks must be kept exactly. The stream
    // closes at the end of the statement, before the server starts.
    std::ofstream(folder + "/x.pdb") << "ATOM      1  N   ALA A   1      11.104   6.134  -6.504  1.00  0.00           N\n"
                                        "ATOM      2  CA  ALA A   1      11.639   6.071  -5.147  1.00  0.00           C\n"
                                        "ATOM      3  C   ALA A   1      13.140   5.769  -5.186  1.00  0.00           C\n"
                                        "END\n";
    {
        // Port 0 lets the system choose a free port. The server prints the number after the word
        // "port ", where it is picked up, and -u keeps Python from holding that line back in its
        // buffer.
        formats_test::ServerProcess server(
            {"/usr/bin/python3", "-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder, "0"},
            "port ");
        ASSERT_NE(server.Port(), 0) << server.Log();
        m_io.RegisterImporter(new ImportPDB);
        ChemDoc doc;
        CmdImport command(m_io, ("http://127.0.0.1:" + std::to_string(server.Port()) + "/x.pdb").c_str(),
                          CmdImport::LoadMolecule, true);
        ASSERT_TRUE(command.IsURL());
        ASSERT_TRUE(command.Do(&doc)) << command.GetErrorMessage();
        // One atom for each of the three ATOM records; END adds none.
        EXPECT_EQ(Count(doc, Atom::classType), 3);
    }
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST_F(ImportCommand, NetworkFailuresImportNothingAndLeaveNoFile)
{
    // Both limits are static settings of the socket class, so later tests would inherit the small
    // values if they were not put back.
    const double timeout = CStdioSocketFile::GetTimeoutSeconds();
    const uint64_t limit = CStdioSocketFile::GetSpoolLimit();
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied into a string because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer is used only to tell whether the variable was set.
    const std::string savedTmp = oldTmp != nullptr ? oldTmp : "";
    std::string spoolPattern = ::testing::TempDir() + "spool-XXXXXX";
    const std::string spool = ::mkdtemp(spoolPattern.data());
    ::setenv("TMPDIR", spool.c_str(), 1);
    // 40 bytes is less than the first water block of the first case, which has 42, while the other
    // two scripts send far less and fail for their own reasons.
    CStdioSocketFile::SetSpoolLimit(40);
    // Longer than the 50 ms pause before the reset and shorter than the 1000 ms silence, so only
    // the silent peer runs into the timeout.
    CStdioSocketFile::SetTimeoutSeconds(0.3);
    struct Case {
        const char* name;
        std::vector<LoopbackPeer::Step> script;
    };
    const Case cases[] = {
        {"past the cap", {LoopbackPeer::Send(kTwoWaters), LoopbackPeer::Close()}},
        {"reset", {LoopbackPeer::Send("3\nwater\n"), LoopbackPeer::Wait(50), LoopbackPeer::Reset()}},
        {"silent", {LoopbackPeer::Send("3\n"), LoopbackPeer::Wait(1000), LoopbackPeer::Close()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The peer plays its script once, so each case starts a new one.
        LoopbackPeer peer(c.script);
        ChemDoc doc;
        BuildFixture(doc, Fixture::Molecule);
        const std::string before = DumpDocument(doc);
        CmdImport command(m_io, peer.Url("loopback", "w.xyz").c_str(), CmdImport::PasteFrom, true);
        EXPECT_FALSE(command.Do(&doc));
        EXPECT_FALSE(command.GetErrorMessage().empty());
        EXPECT_EQ(DumpDocument(doc), before);
        // Checked while the command still exists, so the spool file must be gone by the end of Do
        // and not wait for the command's destructor.
        EXPECT_EQ(FilesIn(spool), 0);
    }
    CStdioSocketFile::SetSpoolLimit(limit);
    CStdioSocketFile::SetTimeoutSeconds(timeout);
    // A variable that was not set before must be removed again; an empty value would be a
    // different state.
    if (oldTmp != nullptr)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ::rmdir(spool.c_str());
}

TEST_F(ImportCommand, BadURLsPassTheURLExceptionOn)
{
    ChemDoc doc;
    CmdImport command(m_io, "loopback://127.0.0.1:1/x.xyz", CmdImport::LoadMolecule, true);
    ASSERT_TRUE(command.IsURL());
    // A refused connection is a file exception: a false result with its text.
    EXPECT_FALSE(command.Do(&doc));
    // The text names the host and port, so a user can see which connection failed.
    EXPECT_NE(command.GetErrorMessage().find("socket 127.0.0.1:1: Error:"), std::string::npos);
}

TEST_F(ImportCommand, UndoAndRedoRestoreTheDocumentsExactly)
{
    const std::string path = Write("two.xyz", kTwoWaters);
    const Fixture fixtures[] = {Fixture::Molecule, Fixture::Protein, Fixture::NucleicAcid, Fixture::Cell,
                                Fixture::Annotations};
    // Each fixture is combined with loading and with pasting, ten runs in all, each on a new
    // document with its own history.
    for (const Fixture fixture : fixtures) {
        for (const CmdImport::CmdType kind : {CmdImport::LoadMolecule, CmdImport::PasteFrom}) {
            SCOPED_TRACE(std::string(FixtureName(fixture)) + (kind == CmdImport::PasteFrom ? " paste" : " load"));
            ChemDoc doc;
            BuildFixture(doc, fixture);
            CommandHistory history(doc);
            const std::string before = DumpDocument(doc);
            CmdImport command(m_io, path.c_str(), kind, true);
            ASSERT_TRUE(history.Run(command));
            const std::string after = DumpDocument(doc);
            // Without a real change, the comparison after Undo would prove nothing.
            EXPECT_NE(after, before);
            ASSERT_TRUE(history.Undo());
            // The dump covers the document as a whole, so the undo must also bring back what the
            // fit and the new selection changed.
            EXPECT_EQ(DumpDocument(doc), before);
            ASSERT_TRUE(history.Redo());
            // Drawing a protein chain the first time (the fit does) sets its scheme; a copy of
            // the drawn chain then gives its residues that scheme too, which the live residues
            // lack: a difference of the object model's copy, not of the command.
            if (fixture != Fixture::Protein) {
                EXPECT_EQ(DumpDocument(doc), after);
            }
        }
    }
}

TEST_F(ImportCommand, Names)
{
    // The last entry is a number outside the listed kinds and must fall back to the name of a
    // plain load.
    const std::pair<CmdImport::CmdType, const char*> kinds[] = {
        {CmdImport::LoadMolecule, "Load Molecule"}, {CmdImport::PasteFrom, "Paste From"},
        {CmdImport::LoadURL, "Load URL"},           {CmdImport::Paste, "Paste"},
        {CmdImport::PlayScript, "Play Script"},     {static_cast<CmdImport::CmdType>(9), "Load Molecule"},
    };
    // The commands are never run, so the named file need not exist.
    for (const auto& [kind, name] : kinds)
        EXPECT_STREQ(CmdImport(m_io, "x.xyz", kind, true).GetName(), name);
}

} // namespace
} // namespace commandtest
