// The viewer document file: the plain form's bytes, the compound form through the storage
// adaptor, recognising documents, and damaged files.
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/crystal/Cell3d.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "formats/CompoundStorage.h"
#include "formats/DataStreams.h"
#include "formats/ImportZLV.h"
#include "formats/MoleculeIO.h"
#include "formats/tests/FormatsTestUtil.h"
#include "datamodel/object/TreeWalk.h"
#include "platform/Exceptions.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace Halcyne;
using Bytes = std::vector<uint8_t>;

// Writes through ExportChemDoc into a memory file. The same ChemDoc written twice gives equal
// bytes, identifiers included, which several tests below rely on; two separately read documents
// differ in their identifiers.
Bytes Plain(ChemDoc& doc)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        EXPECT_TRUE(ImportZLV().ExportChemDoc(ar, doc));
        // The archive is closed before file.Data() is read below, since a CArchive may still hold
        // buffered bytes until then.
        ar.Close();
    }
    return file.Data();
}

// Reads into the document it is given, so a caller can pass one that is already filled. Exceptions
// from a damaged stream pass through to the caller, and DamagedPlainFilesFailCleanly depends on
// that.
void ReadPlain(const Bytes& bytes, ChemDoc& doc)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    ImportZLV().ImportChemDoc(ar, doc);
}

// Identifiers below 255 are stored in one byte, later ones in five: a document written while the
// process's count is below 255 and read back above it grows without any change. The objects
// made here before a test's documents put all their identifiers past that step, so that sizes
// compare.
void PassTheOneByteIdentifiers()
{
    for (int i = 0; i < 256; ++i)
        Object scratch(nullptr);
}

// A document with atoms, bonds, residues, a chain, a cell and user properties.
void FillDocument(ChemDoc& doc)
{
    TreeRoot* root = doc.GetTreeRoot();
    auto* molecule = new Molecule(root);
    molecule->SetLabel("protein");
    molecule->SetProperty("Source", "test", 0);
    auto* chain = new AminoAcidChain(molecule);
    // Set once, outside the residue loop, so the bonds run on from one residue to the next: the O
    // of residue 1 is bonded to the N of residue 2. Twelve atoms make one path of eleven bonds.
    Atom3d* previous = nullptr;
    for (int r = 0; r < 3; ++r) {
        auto* residue = new AminoAcid(chain);
        residue->SetType("ALA");
        residue->SetID(r + 1);
        const char* names[] = {"N", "CA", "C", "O"};
        for (int i = 0; i < 4; ++i) {
            auto* atom = new Atom3d(residue, i == 0 ? "N" : i == 3 ? "O" : "C");
            atom->SetLabel(names[i]);
            // For r = 1 and i = 2 this gives (6.2, 0.6, 0). The positions differ from atom to
            // atom, so swapped atoms would show in Summary.
            atom->SetXYZ(Point3d(3.8 * r + 1.2 * i, 0.3 * i, 0));
            atom->SetCharge(-0.1 * i);
            // The first atom of the whole document has no predecessor. Afterwards the bond into
            // each O is double and the others are single.
            if (previous != nullptr)
                previous->MakeBond(atom, i == 3 ? Bond::Double : Bond::Single);
            previous = atom;
        }
    }
    const double angles[3] = {90, 90, 120};
    const double lengths[3] = {5.0, 5.0, 7.5};
    new Cell3d(root, angles, lengths, "P 63/m", "", 1);
    root->SetProperty("Count", 42, 0);
}

// The plain bytes without the root's object identifier (a compressed integer right after the
// header, version and schema): identifiers count every object the process made before.
Bytes WithoutRootIdentifier(Bytes bytes)
{
    // One length byte, 25 characters of header text, four version bytes and four schema bytes: 1 +
    // 25 + 4 + 4 = 34.
    constexpr std::size_t at = 34;
    // A shorter input is returned unchanged. Otherwise a first byte of 0xFF marks the long form,
    // the marker and four more bytes, so five bytes go; any other value is the whole identifier
    // and one byte goes.
    if (bytes.size() > at)
        bytes.erase(bytes.begin() + at, bytes.begin() + at + (bytes[at] == 0xFF ? 5 : 1));
    return bytes;
}

// What a document holds, object by object: class, label, identifier, position and bonds. The
// stored bytes themselves differ between reads only in the object identifiers, which every
// process hands out afresh.
std::string Summary(const ChemDoc& doc)
{
    std::string text;
    WalkBelow(*doc.GetTreeRoot(), [&text](Object* o) {
        text += o->GetClassName();
        text += " " + o->GetLabel() + " " + std::to_string(o->GetID());
        // Other objects, such as residues and the cell, are compared by class name, label and
        // identifier alone. A change in the cell's lengths or in a user property would not show
        // here.
        if (const auto* atom = dynamic_cast<const Atom3d*>(o)) {
            const Point3d p = atom->GetXYZ();
            // Fixed decimals make the text comparable: an atom at x = 1.2 always prints as 1.2000,
            // and tiny rounding differences after a round trip disappear.
            text += FormatText(" %s %.4f %.4f %.4f %d %.3f", atom->GetElementSymbol().c_str(), p.GetX(), p.GetY(),
                               p.GetZ(), atom->GetNumBonds(), atom->GetCharge());
        }
        text += '\n';
        return WalkStep::Descend;
    });
    return text;
}

// Compares a document with a second, fresh reading of the same bytes, then writes it again. Only
// the size and the first 34 bytes of the rewrite are compared, because identifiers follow from
// there. The sizes agree only if both sides use identifiers of the same width, so callers run
// PassTheOneByteIdentifiers before they build their document.
void ExpectSameDocument(ChemDoc& read, const Bytes& written)
{
    ChemDoc original;
    ReadPlain(written, original);
    EXPECT_EQ(Summary(read), Summary(original));
    const Bytes again = Plain(read);
    EXPECT_EQ(again.size(), written.size());
    EXPECT_EQ(Bytes(again.begin(), again.begin() + 34), Bytes(written.begin(), written.begin() + 34));
}

// The process number keeps test processes running at the same time apart. Within one process the
// same name gives the same path, so each test uses names of its own and removes its files.
std::string TempPath(const std::string& name)
{
    return "/tmp/formats_zlv_" + std::to_string(getpid()) + "_" + name;
}

// The stream is a temporary and is closed at the end of the statement, so the file is complete
// when the function returns. Existing content is replaced.
void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector instead of an error, so a comparison with
// expected bytes fails rather than throws.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ImportZLV, AnswersAsAFormat)
{
    ImportZLV zlv;
    EXPECT_TRUE(zlv.IsFileType("zlv"));
    EXPECT_TRUE(zlv.IsFileType("zlk"));
    // The type comparison is case-sensitive: the lower-case form is accepted and the upper-case
    // one refused.
    EXPECT_FALSE(zlv.IsFileType("ZLV"));
    EXPECT_EQ(zlv.GetFileType(), "zlv");
    EXPECT_EQ(zlv.GetFilterString(), "Viewer (*.zlv) |*.zlv|");
    std::vector<std::string> types;
    zlv.AppendFileTypeFilter(types);
    EXPECT_EQ(types, (std::vector<std::string>{"zlv", "zlk"}));
    EXPECT_TRUE(zlv.IsBinary());
    EXPECT_TRUE(zlv.IsExporter());
    EXPECT_FALSE(zlv.IsFileGraphicFormat());
    EXPECT_EQ(ImportZLV::GetStreamName(), "Halcyne");
    formats_test::TextArchive in("");
    Object parent(nullptr);
    // The general Import and Export are left unimplemented in this format and answer with the base
    // messages; documents go through ImportChemDoc and ExportChemDoc instead.
    EXPECT_FALSE(zlv.Import(in.ar, &parent));
    EXPECT_EQ(zlv.GetErrorMessage(), "Unimplemented importer");
    EXPECT_FALSE(zlv.Export(in.ar, &parent));
    EXPECT_EQ(zlv.GetErrorMessage(), "Unimplemented exporter");
}

TEST(ImportZLV, EmptyDocumentMatchesTheGoldenFile)
{
    ChemDoc doc;
    const Bytes bytes = Plain(doc);
    const std::string header = "Tessaron Viewer Version: ";
    // Guards the iterator ranges below, which reach up to byte 30; on a shorter result they would
    // run past the end.
    ASSERT_GT(bytes.size(), 30u);
    // 0x19 is 25, the length of the header text that follows in bytes 1 to 25.
    EXPECT_EQ(bytes[0], 0x19);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 26), header);
    EXPECT_EQ(Bytes(bytes.begin() + 26, bytes.begin() + 30), (Bytes{0x01, 0x00, 0x04, 0x00}));
    EXPECT_EQ(WithoutRootIdentifier(bytes),
              WithoutRootIdentifier(ReadFile(std::string(HALCYNE_TESTDATA) + "/empty_document.zlv")));
    // The plain form is the document's own content.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Close();
    }
    // The whole byte sequence can be compared here, root identifier included, because both were
    // written from the same document object.
    EXPECT_EQ(bytes, file.Data());
}

TEST(ImportZLV, DocumentsRoundTripInBothForms)
{
    // Has to run before the document is created; objects made earlier could still get one-byte
    // identifiers and the rewritten size would grow.
    PassTheOneByteIdentifiers();
    ChemDoc doc;
    FillDocument(doc);
    const Bytes plain = Plain(doc);

    ChemDoc fromPlain;
    ReadPlain(plain, fromPlain);
    ExpectSameDocument(fromPlain, plain);
    // ExpectSameDocument compares two readings with each other, which would miss something lost in
    // both. This line compares the reading with the document that was written.
    EXPECT_EQ(Summary(fromPlain), Summary(doc));
    // The second atom of the first residue: x = 1.2 * 1, y = 0.3 * 1, charge -0.1 * 1, and two
    // bonds, one to N and one to C. The 0 is its identifier, which FillDocument sets for residues
    // only.
    EXPECT_NE(Summary(doc).find("XXAtom3d CA 0 C 1.2000 0.3000 0.0000 2 -0.100"), std::string::npos);

    auto root = CompoundStorage::CreateRoot("");
    ASSERT_TRUE(ImportZLV::ExportStream(root.get(), doc));
    EXPECT_EQ(root->GetNames(), std::vector<std::string>{"Halcyne"});
    // No Commit is called on the root in this test, so ExportStream has to leave the storage
    // complete enough for its file bytes to be taken.
    const Bytes compound = root->GetFileBytes();
    auto reopened = CompoundStorage::OpenRoot(compound.data(), compound.size());
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->GetFileBytes().empty()); // its streams hold the content, not a second copy
    // The names are written as Halcyne and Contents and opened here in capitals, so the lookup has
    // to ignore case while GetNames keeps the stored spelling.
    auto sub = reopened->OpenStorage("HALCYNE");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetNames(), std::vector<std::string>{"Contents"});
    auto stream = sub->OpenStream("CONTENTS");
    ASSERT_NE(stream, nullptr);
    // The compound form wraps the plain form without altering it: the stream holds exactly the
    // bytes that Plain gives for the same document.
    EXPECT_EQ(stream->Data(), plain);

    ChemDoc fromCompound;
    ASSERT_TRUE(ImportZLV::ImportStream(reopened.get(), fromCompound));
    ExpectSameDocument(fromCompound, plain);

    // Through a file path and the registry's content step.
    const std::string path = TempPath("compound.zlv");
    WriteFile(path, compound);
    ChemDoc viaPath;
    {
        CFile file(path, CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        // ImportChemDoc gets an archive on the compound file, not a storage, and has to find out
        // by itself which of the two forms it was handed.
        EXPECT_TRUE(ImportZLV().ImportChemDoc(ar, viaPath));
    }
    ExpectSameDocument(viaPath, plain);
    EXPECT_FALSE(ImportZLV::IsShortFile(path));
    MoleculeIO io;
    io.RegisterImporter(new ImportZLV);
    {
        // The file is opened anew, so the recognition starts at its first byte and not where the
        // import stopped.
        CFile file(path, CFile::modeRead);
        EXPECT_EQ(io.DetermineFileType(file), "zlv");
    }
    std::remove(path.c_str());
}

TEST(ImportZLV, CompoundRootStreamIsReadFirst)
{
    PassTheOneByteIdentifiers();
    ChemDoc doc;
    FillDocument(doc);
    const Bytes plain = Plain(doc);
    auto root = CompoundStorage::CreateRoot("");
    // The stream lies directly in the root and there is no Halcyne sub-storage, so the import can
    // succeed only through the root stream.
    root->SetStream("CONTENTS", plain);
    ASSERT_TRUE(root->Commit());
    const Bytes bytes = root->GetFileBytes();
    auto reopened = CompoundStorage::OpenRoot(bytes.data(), bytes.size());
    ASSERT_NE(reopened, nullptr);
    ChemDoc read;
    ASSERT_TRUE(ImportZLV::ImportStream(reopened.get(), read));
    ExpectSameDocument(read, plain);
    // Neither stream nor sub-storage: no document.
    auto empty = CompoundStorage::CreateRoot("");
    ASSERT_TRUE(empty->Commit());
    const Bytes none = empty->GetFileBytes();
    auto emptyRoot = CompoundStorage::OpenRoot(none.data(), none.size());
    ASSERT_NE(emptyRoot, nullptr);
    // With nothing to read, or with no storage at all, ImportStream answers false and does not
    // throw.
    EXPECT_FALSE(ImportZLV::ImportStream(emptyRoot.get(), read));
    EXPECT_FALSE(ImportZLV::ImportStream(nullptr, read));
}

TEST(ImportZLV, TestRecognisesDocumentsOfThisVersionOrOlder)
{
    ChemDoc doc;
    Bytes bytes = Plain(doc);
    // Each call gets its own file and archive, so a test starts at the first byte whatever the one
    // before has read.
    const auto test = [](const Bytes& b) {
        CMemFile file(b.data(), b.size());
        CArchive ar(&file, CArchive::load);
        return ImportZLV().Test(ar);
    };
    EXPECT_TRUE(test(bytes));
    Bytes newer = bytes;
    // Byte 26 is the first after the header text and is 0x01 in a current document. Raising it to
    // 0x02 makes the document newer and refused, while 0x00 below is older and accepted.
    newer[26] = 0x02;
    EXPECT_FALSE(test(newer));
    Bytes older = bytes;
    older[26] = 0x00;
    EXPECT_TRUE(test(older));
    // Cut inside the header text. The next case keeps the whole text but only two of the four
    // version bytes; both are refused without an exception.
    EXPECT_FALSE(test(Bytes{0x19, 'T', 'e'}));
    EXPECT_FALSE(test(Bytes(bytes.begin(), bytes.begin() + 28)));
    EXPECT_FALSE(test(Bytes{}));
    // Behind other bytes the header is still found.
    Bytes shifted(100 + bytes.size(), 0x55);
    // The length byte now stands at offset 100 behind filler, so Test has to search for the header
    // and not just look at the start.
    std::copy(bytes.begin(), bytes.end(), shifted.begin() + 100);
    EXPECT_TRUE(test(shifted));
}

TEST(ImportZLV, IsShortFileTellsThePlainForm)
{
    ChemDoc doc;
    const std::string plain = TempPath("plain.zlv");
    WriteFile(plain, Plain(doc));
    const std::string other = TempPath("other.txt");
    WriteFile(other, Bytes{'h', 'e', 'l', 'l', 'o'});
    EXPECT_TRUE(ImportZLV::IsShortFile(plain));
    // A text file counts as short too: the answer says that the file exists and is not a compound
    // file, not that it holds a document.
    EXPECT_TRUE(ImportZLV::IsShortFile(other));
    EXPECT_FALSE(ImportZLV::IsShortFile(TempPath("missing")));
    // A plain file is no compound file: the plain path reads it.
    EXPECT_EQ(CompoundStorage::OpenRoot(plain), nullptr);
    ChemDoc read;
    // The path overload answers false for a file that is not compound, which leaves the caller
    // free to try the plain form.
    EXPECT_FALSE(ImportZLV::ImportStream(plain, read));
    EXPECT_FALSE(ImportZLV::ImportStream("", read));
    std::remove(plain.c_str());
    std::remove(other.c_str());
}

// Counts how often Load reaches the LoadData hook, which shows whether the hook ran at all.
class CountingReader : public InputDataStream {
public:
    using InputDataStream::InputDataStream;
    int calls = 0;

protected:
    bool LoadData(CArchive&) override
    {
        ++calls;
        return true;
    }
};

// Fails in the middle of a save, after some bytes have gone into the archive, so that a save
// writing straight to its target would leave a trace.
class ThrowingWriter : public OutputDataStream {
public:
    using OutputDataStream::OutputDataStream;

protected:
    bool SaveData(CArchive& ar) override
    {
        ar.WriteString("partial");
        throw CArchiveException(CArchiveException::generic);
    }
};

TEST(DataStreams, MissingStorageAndFailedSaves)
{
    auto root = CompoundStorage::CreateRoot("");
    CountingReader missing(root.get(), "Nowhere");
    // The sub-storage does not exist, so Load has to fail before it calls LoadData; the count
    // stays 0.
    EXPECT_FALSE(missing.Load());
    EXPECT_EQ(missing.calls, 0);

    const std::string path = TempPath("stored.zlv");
    ChemDoc doc;
    FillDocument(doc);
    {
        // The block ends the storage's life before the file is read, so the bytes taken as the
        // reference are what is finally on disk.
        auto disk = CompoundStorage::CreateRoot(path);
        ASSERT_TRUE(ImportZLV::ExportStream(disk.get(), doc));
    }
    const Bytes before = ReadFile(path);
    {
        auto disk = CompoundStorage::OpenRoot(path);
        ASSERT_NE(disk, nullptr);
        // Names the storage that already holds the document, so a failed save that was not rolled
        // back would damage real content.
        ThrowingWriter writer(disk.get(), "Halcyne");
        EXPECT_FALSE(writer.Save());
    }
    EXPECT_EQ(ReadFile(path), before);
    std::remove(path.c_str());
}

TEST(CompoundStorage, NamesAreCutAndFoldedAsTheFileStoresThem)
{
    const std::string forty(40, 'n');
    // A compound file's directory entry has room for 31 characters and a terminator, so a name of
    // 40 is cut to 31.
    EXPECT_EQ(CompoundStorage::StoredName(forty), std::string(31, 'n'));
    // The byte 0xE9 is widened with its sign, giving 0xFFE9 instead of 0x00E9, and takes three
    // bytes in UTF-8.
    EXPECT_EQ(CompoundStorage::StoredName("a\xe9"), "a\xef\xbf\xa9"); // 0xFFE9 in UTF-8
    auto root = CompoundStorage::CreateRoot("");
    auto sub = root->CreateStorage(forty);
    sub->SetStream("Contents", Bytes{1, 2, 3});
    ASSERT_TRUE(sub->Commit());
    EXPECT_EQ(root->GetNames(), std::vector<std::string>{std::string(31, 'n')});
    const Bytes bytes = root->GetFileBytes();
    auto reopened = CompoundStorage::OpenRoot(bytes.data(), bytes.size());
    ASSERT_NE(reopened, nullptr);
    // The name asked for goes through the same cut and case folding: 35 capitals become 31 and
    // match the stored name. A mere prefix, as in the next line, does not match.
    EXPECT_NE(reopened->OpenStorage(std::string(35, 'N')), nullptr);
    EXPECT_EQ(reopened->OpenStorage("n"), nullptr);
    // A sub-storage dropped without Commit changes nothing.
    auto dropped = reopened->CreateStorage("Other");
    dropped->SetStream("Contents", Bytes{9});
    dropped.reset();
    EXPECT_EQ(reopened->GetNames().size(), 1u);
}

// Runs a shell command and collects its output. The status is -1 when the pipe cannot be opened,
// otherwise the value of pclose, where 0 means that the command ended with exit code 0.
std::string RunCommand(const std::string& command, int& status)
{
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    char line[256];
    // A line longer than 255 characters arrives in several pieces, which the appending joins
    // again.
    while (fgets(line, sizeof line, pipe) != nullptr)
        output += line;
    status = pclose(pipe);
    return output;
}

TEST(CompoundStorage, ListedByIndependentReaders)
{
    ChemDoc doc;
    const std::string path = TempPath("listed.zlv");
    {
        auto root = CompoundStorage::CreateRoot(path);
        ASSERT_TRUE(ImportZLV::ExportStream(root.get(), doc));
    }
    // Taken from the same document object that was exported, so the identifiers have the same
    // width and the size matches the stored stream.
    const std::string size = std::to_string(Plain(doc).size());
    int status = 0;
    // Debian's python3, where python3-olefile lives.
    const std::string olefile = RunCommand("/usr/bin/python3 -c \"import olefile,sys; f=olefile.OleFileIO(sys.argv[1]); "
                                    "print(f.listdir()); print(len(f.openstream('Halcyne/Contents').read()))\" " +
                                        path + " 2>&1",
                                    status);
    // A reader that is not installed fails the test instead of skipping it, and its error text,
    // joined to the output by 2>&1, goes into the message.
    if (status == 0)
        EXPECT_EQ(olefile, "[['Halcyne', 'Contents']]\n" + size + "\n");
    else
        ADD_FAILURE() << "python3-olefile (scripts/install-deps installs it): " << olefile;
    const std::string gsf = RunCommand("gsf list " + path + " 2>&1", status);
    if (status == 0) {
        EXPECT_NE(gsf.find("d                                0 Halcyne"), std::string::npos) << gsf;
        EXPECT_NE(gsf.find(size + " Halcyne/Contents"), std::string::npos) << gsf;
    } else {
        ADD_FAILURE() << "gsf from libgsf-bin (scripts/install-deps installs it): " << gsf;
    }
    std::remove(path.c_str());
}

// A plain document whose molecule was stored without its logical identifier and whose class
// entry's "Parent" name is damaged: it reads, and what is written from it reads back to the
// same document. The molecule went unnumbered and the rewrite, numbering it as its record
// ended, gave it the cell's number: reading it again failed with "unknown archive error".
TEST(ImportZLV, UnnumberedMoleculeWithADamagedParentNameWritesAndReadsBack)
{
    ChemDoc doc;
    FillDocument(doc);
    // FillDocument creates the molecule first under the root, so child 0 is the molecule and not
    // the cell.
    doc.GetTreeRoot()->GetChild(0)->SetLID(0);
    Bytes bytes = Plain(doc);
    const std::string molecule = "Molecule";
    const std::string parent = "Parent";
    const auto cls = std::search(bytes.begin(), bytes.end(), molecule.begin(), molecule.end());
    // The search starts at the class name, so it finds the Parent entry that follows Molecule and
    // not an earlier one.
    const auto name = std::search(cls, bytes.end(), parent.begin(), parent.end());
    ASSERT_NE(name, bytes.end());
    // Parent becomes Praent. The length stays the same, so everything behind the name keeps its
    // place and only the name is damaged.
    std::swap(name[1], name[2]);

    ChemDoc read;
    ASSERT_NO_THROW(ReadPlain(bytes, read));
    const Bytes written = Plain(read);
    ChemDoc again;
    try {
        ReadPlain(written, again);
    } catch (const CException& e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(Summary(again), Summary(read));
    // The molecule was stored with 0, so a value other than 0 shows that it was given a number on
    // the way, and the next check that this number survives the second reading.
    EXPECT_NE(again.GetTreeRoot()->GetChild(0)->GetLID(), 0u);
    EXPECT_EQ(again.GetTreeRoot()->GetChild(0)->GetLID(), read.GetTreeRoot()->GetChild(0)->GetLID());
}

TEST(ImportZLV, DamagedPlainFilesFailCleanly)
{
    ChemDoc doc;
    FillDocument(doc);
    const Bytes good = Plain(doc);
    // A fixed start value makes the damage the same on every run, so the trial number in a failure
    // message is enough to repeat it. The unsigned arithmetic below wraps by design.
    uint32_t x = 99;
    for (int trial = 0; trial < 300; ++trial) {
        Bytes bad = good;
        x = x * 1664525u + 1013904223u;
        if (trial % 3 == 0) {
            // The remainder is below the full size, so the file is always cut by at least one byte
            // and may become empty.
            bad.resize(x % good.size());
        } else {
            // One to four bits are flipped: trial 7 gives 1 + 7 % 4 = 4. The remainder picks the
            // byte and the top three bits of x, 0 to 7, pick the bit in it.
            for (int flips = 0; flips < 1 + trial % 4; ++flips) {
                x = x * 1664525u + 1013904223u;
                bad[x % bad.size()] ^= static_cast<uint8_t>(1u << (x >> 29));
            }
        }
        ChemDoc target;
        // The target is filled beforehand, so a failed import that had already cleared or partly
        // replaced it would show.
        FillDocument(target);
        const Bytes before = Plain(target);
        try {
            ReadPlain(bad, target);
        } catch (const CException&) {
            // Damage may also go unnoticed and the reading succeed, which is allowed. If it
            // throws, the target must be byte for byte what it was; an exception of a type other
            // than CException fails the test.
            EXPECT_EQ(Plain(target), before) << trial;
        }
    }
}

} // namespace
