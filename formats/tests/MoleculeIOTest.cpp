// The registry: typing files by extension and content, reading and writing through the
// registered formats, the filter texts of the viewer control's registration, ownership.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/ImportXYZ.h"
#include "formats/MoleculeIO.h"
#include "formats/tests/FormatsTestUtil.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using namespace Halcyne;
using formats_test::StandInFormat;
using formats_test::StandInSpec;

// The caller gets a raw pointer and must hand it to a registry, which deletes the formats it has
// accepted.
StandInFormat* StandIn(StandInSpec spec)
{
    return new StandInFormat(std::move(spec));
}

// The viewer control's registration, with stand-ins for the formats not built here.
void RegisterLikeTheControl(MoleculeIO& io)
{
    // Specs needed on both sides are named here, because importer and exporter are registered as
    // two separate objects built from the same spec. Removing one from its list then leaves the
    // other alone.
    const StandInSpec zlv = StandInSpec("zlv", {"zlv", "zlk"}).Exporter().Binary();
    const StandInSpec pdb = StandInSpec("pdb", {"pdb", "ent"}).Exporter();
    const StandInSpec mol = StandInSpec("mol", {"mol", "mdl", "sd", "sdf"}).Exporter();
    const StandInSpec pharlane = StandInSpec("cpd", {"cpd"}).Exporter();
    const StandInSpec chm = StandInSpec("chm", {"chm"}).Exporter();
    io.RegisterImporter(StandIn(zlv));
    io.RegisterImporter(StandIn(pdb));
    io.RegisterImporter(StandIn(mol));
    io.RegisterImporter(StandIn(StandInSpec("car", {"car"})));
    StandInSpec cambridge = StandInSpec("csd", {"csd", "fdat", "dat"});
    // Three extensions are given, but only csd is offered in the filter, so the expected filter
    // text has *.csd and neither *.fdat nor *.dat.
    cambridge.filterTypes = {"csd"};
    io.RegisterImporter(StandIn(cambridge));
    io.RegisterImporter(StandIn(StandInSpec("zef", {"zef"}).Binary()));
    io.RegisterImporter(StandIn(StandInSpec("mol2", {"mol2"})));
    io.RegisterImporter(StandIn(StandInSpec("zel", {"zel"})));
    io.RegisterImporter(StandIn(pharlane));
    io.RegisterImporter(StandIn(chm));
    io.RegisterImporter(StandIn(StandInSpec("cif", {"cif"})));
    io.RegisterImporter(new ImportXYZ);
    io.RegisterImporter(StandIn(StandInSpec("skc", {"skc"})));
    io.RegisterImporter(StandIn(StandInSpec("grd", {"grd"})));

    // The order of registration counts: the filter texts list the formats in this order, and the
    // filter test expects zlv at position 0 of the export filter.
    io.RegisterExporter(StandIn(zlv));
    io.RegisterExporter(StandIn(pdb));
    io.RegisterExporter(StandIn(mol));
    io.RegisterExporter(new ImportXYZ);
    io.RegisterExporter(StandIn(pharlane));
    io.RegisterExporter(StandIn(chm));
    // wrl and smi are registered as exporters only, so they must be missing from the molecule
    // files filter and wrl must be refused as an import type.
    io.RegisterExporter(StandIn(StandInSpec("wrl", {"wrl"}).Exporter().Graphic()));
    io.RegisterExporter(StandIn(StandInSpec("smi", {"smi"}).Exporter()));
}

// A file in a fresh folder, removed with the fixture.
class TempFiles {
public:
    TempFiles()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/formats_io_XXXXXX";
        m_dir = mkdtemp(pattern);
    }
    ~TempFiles()
    {
        // rmdir removes only an empty folder, so the files go first. A file put there without Make
        // would keep the folder alive.
        for (const std::string& path : m_files)
            std::remove(path.c_str());
        rmdir(m_dir.c_str());
    }
    std::string Make(const std::string& name, const std::string& content)
    {
        const std::string path = m_dir + "/" + name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(path, std::ios::binary) << content;
        m_files.push_back(path);
        return path;
    }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
    std::vector<std::string> m_files;
};

// A known extension decides whatever the content, in upper or lower case: molecule.PDB holds just
// "x" and is still pdb. Content is consulted for names such as data.abc, where the extension says
// nothing, and a file shorter than the marker ("MA" against "MARK") matches no format.
TEST(MoleculeIO, TypesFilesByExtensionThenByContent)
{
    MoleculeIO io;
    RegisterLikeTheControl(io);
    // A content test that recognises "MARK" files, registered last.
    io.RegisterImporter(StandIn(StandInSpec("mrk", {"mrk"}).Marker("MARK")));
    TempFiles files;
    const struct {
        std::string path;
        const char* type;
    } cases[] = {
        {files.Make("molecule.PDB", "x"), "pdb"},
        {files.Make("a.ENT", "x"), "pdb"},
        {files.Make("x.sdf", "x"), "mol"},
        {files.Make("a.XYZ", "x"), "xyz"},
        {files.Make("scene.wrl", "x"), "wrl"},
        // XYZ content is never recognised: its test refuses everything.
        {files.Make("structure", "3\nwater\nO 0 0 0\nH 1 0 0\nH 0 1 0\n"), ""},
        {files.Make("data.abc", "MARK and more"), "mrk"},
        {files.Make("short", "MA"), ""},
        {files.Make("empty", ""), ""},
    };
    for (const auto& c : cases) {
        // A planted message shows that typing leaves the error text alone, even when the answer is
        // the empty type.
        io.SetErrorMessage("before");
        EXPECT_EQ(io.DetermineFileType(c.path), c.type) << c.path;
        EXPECT_EQ(io.GetErrorMessage(), "before") << c.path;
    }
    // The name has no extension, so the file would have to be opened for its content. That
    // failure, unlike an unrecognised content, does set a message.
    EXPECT_EQ(io.DetermineFileType(files.Dir() + "/missing"), "");
    EXPECT_EQ(io.GetErrorMessage(), "Could not open file to determine type.");
}

TEST(MoleculeIO, ContentTestsOnOpenFiles)
{
    MoleculeIO io;
    RegisterLikeTheControl(io);
    io.RegisterImporter(StandIn(StandInSpec("mrk", {"mrk"}).Marker("MARK")));
    CMemFile marked(std::string("MARK").data(), 4);
    EXPECT_EQ(io.DetermineFileType(marked), "mrk");
    // The content test has to put the file back at its start, or the checks below and a later
    // import would begin in the middle of the marker.
    EXPECT_EQ(marked.GetPosition(), 0u);
    // Without a type it is enough that some registered format recognises the content; with a type,
    // only that format is asked. xyz is registered but refuses, while "nothing" is not registered
    // at all, and both give false.
    EXPECT_TRUE(io.ValidateFileType(marked));
    EXPECT_TRUE(io.ValidateFileType(marked, "mrk"));
    EXPECT_FALSE(io.ValidateFileType(marked, "xyz"));
    EXPECT_FALSE(io.ValidateFileType(marked, "nothing"));
    CMemFile shortFile(std::string("M").data(), 1);
    EXPECT_FALSE(io.ValidateFileType(shortFile));
}

TEST(MoleculeIO, ExportMolChoosesTheExporterByLowerCasedType)
{
    MoleculeIO io;
    RegisterLikeTheControl(io);
    ChemDoc doc;
    auto* molecule = new Molecule(doc.GetTreeRoot());
    auto* atom = new Atom3d(molecule, "C");
    atom->SetXYZ(Point3d(1.5, -0.25, 10));
    const struct {
        const char* type;
        bool ok;
        const char* message;
        const char* text;
    } cases[] = {
        {"XYZ", true, "", "1\nNoName  0.000000\nC  1.5000 -0.2500 10.0000\n"},
        {"smi", true, "", "smi"},
        {"grd", false, "Cannot write that type of file.", ""},
        {"", false, "Indeterminate file type.", ""},
    };
    for (const auto& c : cases) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            // The success cases expect an empty message, so the export must clear this stale one.
            io.SetErrorMessage("stale");
            EXPECT_EQ(io.ExportMol(doc, ar, c.type), c.ok) << c.type;
            // Closing flushes the archive's buffer into the memory file, whose bytes are compared
            // below.
            ar.Close();
        }
        EXPECT_EQ(io.GetErrorMessage(), c.message) << c.type;
        EXPECT_EQ(std::string(file.Data().begin(), file.Data().end()), c.text) << c.type;
    }
}

TEST(MoleculeIO, ImportMolByType)
{
    MoleculeIO io;
    RegisterLikeTheControl(io);
    io.RegisterImporter(StandIn(StandInSpec("bad", {"bad"}).Succeeds(false)));
    StandInSpec fatal = StandInSpec("die", {"die"});
    // The fatal text must come back as the registry's message, with ImportMol returning plain
    // false.
    fatal.fatal = "Fatal error reading record";
    io.RegisterImporter(StandIn(fatal));
    const struct {
        const char* type;
        bool ok;
        const char* message;
    } cases[] = {
        {"xyz", true, ""},
        {"", false, "Indeterminate file type."},
        {"unknown", false, "Cannot read that type of file."},
        {"bad", false, "bad failed"},
        {"die", false, "Fatal error reading record"},
        {"xyz-broken", false, "Cannot read that type of file."},
    };
    for (const auto& c : cases) {
        ChemDoc doc;
        // Each type gets the same valid XYZ record, so the outcome depends on the type alone. The
        // document is new for each case too.
        formats_test::TextArchive in("1\nt\nC 0 0 0\n");
        EXPECT_EQ(io.ImportMol(doc, in.ar, c.type), c.ok) << c.type;
        EXPECT_EQ(io.GetErrorMessage(), c.message) << c.type;
    }
    // A format's own failure message comes through.
    ChemDoc doc;
    // "abc" stands where the atom count belongs, so the reader fails on its first line.
    formats_test::TextArchive broken("abc\n");
    EXPECT_FALSE(io.ImportMol(doc, broken.ar, "xyz"));
    EXPECT_EQ(io.GetErrorMessage(), "Unrecognizable XYZ file format (nLines).");
}

// Both "one" and "two" recognise the marker, and "other", registered between them, does not. The
// later "two" is tried first; when it fails, the search must go on to "one" and still end in
// success with an empty message.
TEST(MoleculeIO, ImportMolOfAnOpenFileTriesLaterRegistrationsFirst)
{
    for (const bool laterSucceeds : {true, false}) {
        MoleculeIO io;
        auto* earlier = StandIn(StandInSpec("one", {"one"}).Marker("MARK"));
        auto* later = StandIn(StandInSpec("two", {"two"}).Marker("MARK").Succeeds(laterSucceeds));
        io.RegisterImporter(earlier);
        io.RegisterImporter(StandIn(StandInSpec("other", {"other"}).Marker("OTHER")));
        io.RegisterImporter(later);
        ChemDoc doc;
        auto* kept = new Molecule(doc.GetTreeRoot());
        kept->SetLabel("kept");
        CMemFile file(std::string("MARK\n").data(), 5);
        EXPECT_TRUE(io.ImportMol(doc, file));
        EXPECT_EQ(io.GetErrorMessage(), "");
        // The counters are read through the raw pointers, which stay valid while the registry
        // holds the formats.
        EXPECT_EQ(later->imports, 1);
        EXPECT_EQ(earlier->imports, laterSucceeds ? 0 : 1);
        // What the failed attempt built is gone; what was there stays.
        TreeRoot* root = doc.GetTreeRoot();
        // Two children in either round: the molecule that was there before and the one from the
        // successful import. A leftover of the failed attempt would make it three.
        ASSERT_EQ(root->GetNumChildren(), 2);
        EXPECT_EQ(root->GetChild(0)->GetLabel(), "kept");
        EXPECT_EQ(root->GetChild(1)->GetLabel(), laterSucceeds ? "two" : "one");
        EXPECT_EQ(file.GetPosition(), 0u);
    }
    MoleculeIO io;
    RegisterLikeTheControl(io);
    ChemDoc doc;
    // XYZ content is not recognised by its content test, so without a type this start of a record
    // finds no importer.
    CMemFile file(std::string("3\nwater\n").data(), 8);
    EXPECT_FALSE(io.ImportMol(doc, file));
    EXPECT_EQ(io.GetErrorMessage(), "Indeterminate file type.");
}

TEST(MoleculeIO, QuestionsAboutATypeSearchTheirLists)
{
    MoleculeIO io;
    RegisterLikeTheControl(io);
    EXPECT_TRUE(io.IsBinaryFile("ZLV"));
    EXPECT_TRUE(io.IsBinaryFile("zef"));
    EXPECT_FALSE(io.IsBinaryFile("xyz"));
    EXPECT_FALSE(io.IsBinaryFile("nothing"));
    // The scene writer is an exporter only; the control asks both questions about it.
    EXPECT_TRUE(io.IsFileGraphicFormat("wrl"));
    EXPECT_FALSE(io.IsFileGraphicFormat("pdb"));
    EXPECT_TRUE(io.IsSupportedExportType("wrl"));
    EXPECT_TRUE(io.IsSupportedExportType("xyz"));
    EXPECT_FALSE(io.IsSupportedExportType("grd"));
    EXPECT_TRUE(io.IsSupportedImportType("grd"));
    EXPECT_FALSE(io.IsSupportedImportType("wrl"));
    // Asking about an unknown type answers false and is not an error, so no message may be left
    // behind.
    EXPECT_EQ(io.GetErrorMessage(), "");
}

TEST(MoleculeIO, FilterTextsOfTheControlsRegistration)
{
    MoleculeIO io;
    RegisterLikeTheControl(io);
    EXPECT_EQ(io.GetMoleculeFilesFilter(),
              "Molecule Files |*.zlv;*.zlk;*.pdb;*.ent;*.mol;*.mdl;*.sd;*.sdf;*.car;*.csd;*.zef;*.mol2;*.zel;"
              "*.cpd;*.chm;*.cif;*.xyz;*.skc;*.grd|");
    // The import filter has an entry of its own for each format looked up here, while the molecule
    // files filter joins all patterns into one.
    EXPECT_NE(io.GetImportFilter().find("XYZ Coordinate (*.xyz) |*.xyz|"), std::string::npos);
    EXPECT_EQ(io.GetExportFilter().find("zlv (*.zlv) |*.zlv|"), 0u);
    io.RemoveImporter("xyz");
    EXPECT_EQ(io.GetImportFilter().find("XYZ Coordinate"), std::string::npos);
    EXPECT_EQ(io.GetMoleculeFilesFilter().find("xyz"), std::string::npos);
    // The exporter of the same type is another object and stays.
    EXPECT_NE(io.GetExportFilter().find("XYZ Coordinate"), std::string::npos);
    io.RemoveExporter("xyz");
    EXPECT_EQ(io.GetExportFilter().find("XYZ Coordinate"), std::string::npos);
}

// Counts its destructions.
class CountedFormat : public StandInFormat {
public:
    // The lambda builds the spec inside the initializer because the base class needs it complete
    // before m_deaths is bound.
    CountedFormat(int& deaths, bool exporter)
        : StandInFormat([&] { StandInSpec s("cnt", {"cnt"}); s.exporter = exporter; return s; }()), m_deaths(deaths)
    {
    }
    ~CountedFormat() override { ++m_deaths; }
    // A copy counts into the same integer as its source, so the counter must outlive the copies
    // too.
    std::unique_ptr<Importer> Copy() const override { return std::make_unique<CountedFormat>(m_deaths, IsExporter()); }

private:
    int& m_deaths;
};

TEST(MoleculeIO, OwnershipOfRegisteredFormats)
{
    int deaths = 0;
    {
        MoleculeIO io;
        auto* both = new CountedFormat(deaths, true);
        io.RegisterImporter(both);
        // Registering the same object twice must neither list it twice nor delete it twice.
        io.RegisterImporter(both);
        io.RegisterExporter(both);
        EXPECT_EQ(io.GetMoleculeFilesFilter(), "Molecule Files |*.cnt|");
        EXPECT_EQ(io.FindImporter("cnt"), both);
        EXPECT_EQ(io.FindExporter("cnt"), both);
        {
            // Copying the registry copies the format once for each list, giving two distinct
            // objects. Both die with the copy, so deaths goes from 0 to 2.
            const MoleculeIO copy(io);
            EXPECT_NE(copy.FindImporter("cnt"), both);
            EXPECT_NE(copy.FindImporter("cnt"), copy.FindExporter("cnt"));
        }
        EXPECT_EQ(deaths, 2);
        // Taken out of one list, it still stands in the other.
        io.RemoveImporter("cnt");
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(io.FindExporter("cnt"), both);
        MoleculeIO assigned;
        assigned.RegisterImporter(new CountedFormat(deaths, false));
        // Assignment destroys the importer held until now (deaths 3) and takes a copy of the one
        // exporter left in io.
        assigned = io;
        EXPECT_EQ(deaths, 3);
        // Self-assignment must keep the exporter and destroy nothing, or the final count would be
        // higher than 5.
        assigned = assigned;
        EXPECT_NE(assigned.FindExporter("cnt"), nullptr);
    }
    // The end of the block adds two: the exporter copy in assigned, and both, deleted once
    // although it was registered three times.
    EXPECT_EQ(deaths, 5);

    // A refused exporter stays the caller's.
    MoleculeIO io;
    // This one lives on the stack, so the registry must not take it over: deleting it would be
    // undefined behaviour. Null pointers are ignored in both lists.
    CountedFormat notExporter(deaths, false);
    io.RegisterExporter(&notExporter);
    io.RegisterExporter(nullptr);
    io.RegisterImporter(nullptr);
    EXPECT_EQ(io.FindExporter("cnt"), nullptr);
    EXPECT_EQ(io.GetExportFilter(), "");
}

} // namespace
