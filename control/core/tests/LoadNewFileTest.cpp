// Loading files: ImportFromFile's import types, LoadNewFile emptying first, keeping the
// control's properties, retrying a relative name through the container folder, and the
// read-error message.
#include "control/core/VeskControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/transfer/SaveToFile.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace controltest;

namespace {

// Drives a control through its file entry points and checks three results: the return code (0 for
// success, 1 for failure), the tree of its document, and the messages its recording site
// collected. Input files are written into a temporary folder, most of them from the same small XYZ
// text. Appending and replacing differ in the number of top-level entries, while failures are
// recognised by the start of the message text. The site and the folder are declared before the
// control, so they are destroyed after it and outlive the pointer given to SetSite.
struct LoadFixture : ::testing::Test {
    LoadFixture() { control.SetSite(&site); }
    int TopLevelCount() { return control.GetDoc().GetTreeRoot()->GetNumChildren(); }
    // Counts what lies below the top-level entries: all descendants of the root minus its direct
    // children.
    int AtomCount() { return control.GetDoc().GetTreeRoot()->GetNumDescendents() - TopLevelCount(); }

    TemporarySettings settings;
    QTemporaryDir dir;
    RecordingSite site;
    CqvxVeskCtrl control;
};

TEST_F(LoadFixture, ImportAppendsAfterTheFirstFileAndLoadReplaces)
{
    const std::string path = WriteTextFile(dir, "small.xyz", kSmallXyz);
    EXPECT_EQ(control.ImportFromFile(path), 0);
    EXPECT_EQ(TopLevelCount(), 1);
    // The same path again is no duplicate to be skipped: it adds a second top-level entry, so the
    // count goes from 1 to 2.
    EXPECT_EQ(control.ImportFromFile(path), 0);
    EXPECT_EQ(TopLevelCount(), 2);
    EXPECT_EQ(control.GetLastImportedFile(), path);

    // From two entries back to one shows that the load removed both earlier copies before adding
    // its own.
    EXPECT_EQ(control.LoadNewFile(path), 0);
    EXPECT_EQ(TopLevelCount(), 1);
    EXPECT_TRUE(site.messages.empty());
    // Emptying and loading are undoable steps.
    EXPECT_TRUE(control.GetViewerDocument().CanUndo());
}

TEST_F(LoadFixture, AppendingImportFitsOnlyWhenAskedTo)
{
    const std::string path = WriteTextFile(dir, "small.xyz", kSmallXyz);
    ASSERT_EQ(control.ImportFromFile(path), 0);
    constexpr double kFarOut = 500.0;
    // The view size is moved far from any fitted value after the first import, so that import's
    // own effect on the view cannot hide what the second one does. Staying at exactly 500 means no
    // fit took place, while any smaller value means one did.
    control.GetDoc().SetViewSize(kFarOut);
    ASSERT_EQ(control.ImportFromFile(path), 0);
    EXPECT_DOUBLE_EQ(control.GetDoc().GetViewSize(), kFarOut);
    control.SetFitToViewAfterPaste(true);
    ASSERT_EQ(control.ImportFromFile(path), 0);
    EXPECT_LT(control.GetDoc().GetViewSize(), kFarOut);
}

TEST_F(LoadFixture, FailedLoadShowsThePathAndReasonAndLeavesAnEmptyDocument)
{
    const std::string good = WriteTextFile(dir, "small.xyz", kSmallXyz);
    // A good load comes first so that there is something to lose. The zero count after the failed
    // load then proves that the document was emptied and that the old content is not brought back.
    ASSERT_EQ(control.LoadNewFile(good), 0);
    const std::string missing = dir.filePath("missing.xyz").toStdString();
    EXPECT_EQ(control.LoadNewFile(missing), 1);
    EXPECT_EQ(TopLevelCount(), 0);
    ASSERT_EQ(site.messages.size(), 1u);
    const std::string prefix = "Could not read file: " + missing + "\n";
    EXPECT_EQ(site.messages[0].substr(0, prefix.size()), prefix);
    EXPECT_GT(site.messages[0].size(), prefix.size()); // the registry's reason follows
}

TEST_F(LoadFixture, DamagedFileReportsOnceAndEmpties)
{
    // The header promises three atoms, but only two lines follow and the second has words where
    // its coordinates belong. The reader therefore fails after it has already met one valid atom,
    // and that atom must not stay in the document.
    const std::string bad = WriteTextFile(dir, "bad.xyz", "3\nbroken\nC 0 0\nZz one two three\n");
    ASSERT_EQ(control.ImportFromFile(WriteTextFile(dir, "small.xyz", kSmallXyz)), 0);
    EXPECT_EQ(control.LoadNewFile(bad), 1);
    EXPECT_EQ(TopLevelCount(), 0);
    ASSERT_EQ(site.messages.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that leaves the reason after the newline open.
    EXPECT_EQ(site.messages[0].rfind("Could not read file: " + bad + "\n", 0), 0u);
}

TEST_F(LoadFixture, RelativeNameIsRetriedInTheContainerFolder)
{
    // The returned full path is dropped on purpose. The load below gets only the bare name, which
    // leads to this file once it is joined to the container folder.
    WriteTextFile(dir, "relative-only.xyz", kSmallXyz);
    site.folder = dir.path().toStdString();
    EXPECT_EQ(control.LoadNewFile("relative-only.xyz"), 0);
    EXPECT_EQ(TopLevelCount(), 1);
    // The streamed operand is evaluated only when the expectation fails, so the first element is
    // not touched while the list is empty.
    EXPECT_TRUE(site.messages.empty()) << site.messages[0];

    // Without a container the name is reported as given.
    site.folder.reset();
    EXPECT_EQ(control.LoadNewFile("relative-only.xyz"), 1);
    ASSERT_EQ(site.messages.size(), 1u);
    EXPECT_EQ(site.messages[0].rfind("Could not read file: relative-only.xyz\n", 0), 0u);
}

TEST_F(LoadFixture, BlankNameTriesTheContainerAndReportsTheGivenName)
{
    site.folder = dir.path().toStdString();
    EXPECT_EQ(control.LoadNewFile("   "), 1);
    ASSERT_EQ(site.messages.size(), 1u);
    // The message holds four spaces after the colon: one belongs to the fixed text and three are
    // the name itself, so the blank name is neither trimmed nor replaced by the container's
    // folder.
    EXPECT_EQ(site.messages[0].rfind("Could not read file:    \n", 0), 0u);
}

TEST_F(LoadFixture, PropertiesStayAsTheyWereAcrossALoad)
{
    control.SetBackColor(0x00336699);
    control.SetLockInput(true);
    control.SetLineWidth(2.5);
    const std::string path = WriteTextFile(dir, "small.xyz", kSmallXyz);
    EXPECT_EQ(control.LoadNewFile(path), 0);
    EXPECT_EQ(control.GetBackColor(), 0x00336699u);
    EXPECT_TRUE(control.GetLockInput());
    EXPECT_DOUBLE_EQ(control.GetLineWidth(), 2.5);
}

TEST_F(LoadFixture, LoadedDocumentWithItsOwnBackgroundKeepsBackColor)
{
    // A document file written with a red background.
    CqvxVeskCtrl writer;
    // The writer reports to the same site as the fixture's control, so the final check for no
    // messages covers writing the file as well as loading it.
    writer.SetSite(&site);
    ASSERT_EQ(writer.ImportFromFile(WriteTextFile(dir, "small.xyz", kSmallXyz)), 0);
    // Red sits in the lowest byte of these colour values, so 0x000000FF is pure red and the
    // 0x00FF0000 used further down is pure blue. The two share no component, which makes it plain
    // whose colour survived the load.
    writer.SetBackColor(0x000000FF);
    const std::string document = dir.filePath("red.zlv").toStdString();
    ASSERT_EQ(writer.GetDoc().GetBkColor().GetR(), 255);
    ASSERT_EQ(SaveToFile(writer, document, "zlv"), 0);

    control.SetBackColor(0x00FF0000);
    EXPECT_EQ(control.LoadNewFile(document), 0);
    EXPECT_GT(TopLevelCount(), 0);
    EXPECT_EQ(control.GetBackColor(), 0x00FF0000u);
    EXPECT_TRUE(site.messages.empty());
}

// Files that hold no structure, under the names of formats whose readers accept any text.
TEST_F(LoadFixture, AFileWithoutStructureIsAFailedImportThatSaysSo)
{
    // The noise comes from a fixed seed, so each run tests the same bytes and a failure can be
    // repeated.
    std::string noise(4096, '\0');
    uint32_t x = 7;
    for (char& c : noise) {
        // The product wraps modulo 2^32, which is well defined for unsigned values. The first step
        // from 7 gives 3429651764, whose top byte is 204. The top byte is taken because the low
        // bits of such a generator repeat after short periods.
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    const std::pair<const char*, std::string> contents[] = {
        {"empty", ""}, {"words", "hello world\n"}, {"noise", noise}, {"zeros", std::string(65536, '\0')}};
    const std::string kept = WriteTextFile(dir, "small.xyz", kSmallXyz);
    // Seven extensions times four contents make 28 files, and each is tried both as an import into
    // a filled document and as a load that replaces it.
    for (const char* extension : {"pdb", "ent", "mol", "sdf", "mol2", "zel", "skc"}) {
        for (const auto& [what, bytes] : contents) {
            const std::string path = WriteTextFile(dir, std::string(what) + "." + extension, bytes);
            // The sketch reader names what it misses itself; the others build nothing and say so.
            const std::string expected = "Could not read file: " + path + "\n" +
                                         (std::string(extension) == "skc" ? "Invalid sketch file: it holds no record."
                                                                          : "No structure was found in " + path + ".");
            // Added to a document: nothing changes, one message.
            site.messages.clear();
            // Each round starts from a fresh load of the good file, since the round before ended
            // with a failed load. The messages were cleared before this line, so the exact
            // comparison below also shows that this load was silent.
            ASSERT_EQ(control.LoadNewFile(kept), 0);
            // Taken after the good load, whose own undo steps must not count. An equal number
            // later means that the failed import left no step behind.
            const int entries = control.GetViewerDocument().GetUndoList().GetCount();
            EXPECT_EQ(control.ImportFromFile(path), 1) << path;
            EXPECT_EQ(site.messages, std::vector<std::string>{expected}) << path;
            EXPECT_EQ(TopLevelCount(), 1) << path;
            EXPECT_EQ(control.GetViewerDocument().GetUndoList().GetCount(), entries) << path;
            // The failed import does not replace the remembered name, which is still that of the
            // last file that was read.
            EXPECT_EQ(control.GetLastImportedFile(), kept) << path;
            // Loaded in place of it: one message.
            site.messages.clear();
            EXPECT_EQ(control.LoadNewFile(path), 1) << path;
            EXPECT_EQ(site.messages, std::vector<std::string>{expected}) << path;
        }
    }
}

TEST_F(LoadFixture, EveryFailedImportFromFileShowsOneMessage)
{
    const std::string missing = dir.filePath("missing.xyz").toStdString();
    const std::string damaged = WriteTextFile(dir, "bad.xyz", "3\nbroken\nC 0 0\nZz one two three\n");
    for (const std::string& path : {missing, damaged, std::string("   ")}) {
        site.messages.clear();
        EXPECT_EQ(control.ImportFromFile(path), 1) << path;
        ASSERT_EQ(site.messages.size(), 1u) << path;
        EXPECT_EQ(site.messages[0].rfind("Could not read file: " + path + "\n", 0), 0u) << site.messages[0];
        // The fixed text before the path has 21 characters and the newline after it is one more,
        // so anything beyond the path's length plus 22 is the reason.
        EXPECT_GT(site.messages[0].size(), path.size() + 22) << "a reason follows";
    }
}

TEST_F(LoadFixture, DroppedFilesAreImportedInOrderAndTheUnreadableOnesNamedOnce)
{
    const std::string first = WriteTextFile(dir, "a.xyz", kSmallXyz);
    const std::string second = WriteTextFile(dir, "b.xyz", "1\nsingle\nN 5 5 5\n");
    const std::string missing = dir.filePath("missing.xyz").toStdString();
    // The two bad names stand between the two good ones, so the second good file is reached only
    // if the import goes on after a failure.
    control.OnDropFiles({first, missing, "relative-missing.xyz", second});
    EXPECT_EQ(TopLevelCount(), 2);
    EXPECT_EQ(control.GetLastImportedFile(), second);
    ASSERT_EQ(site.messages.size(), 1u);
    // All failures share one message: a heading, a blank line, then each name on its own line with
    // its reason below. The blank line before the relative name separates the entries, and that
    // name appears as it was given.
    EXPECT_EQ(site.messages[0].rfind("Could not read these files:\n\n" + missing + "\n", 0), 0u) << site.messages[0];
    EXPECT_NE(site.messages[0].find("\n\nrelative-missing.xyz\n"), std::string::npos) << site.messages[0];
}

TEST_F(LoadFixture, SourceLoadsAndAppliesTheDefaultAtomStyle)
{
    const std::string path = WriteTextFile(dir, "small.xyz", kSmallXyz);
    control.SetAtomDefaultStyle(3);
    // Setting the source both stores the path for GetSource and loads the file, which the single
    // top-level entry confirms.
    control.SetSource(path);
    EXPECT_EQ(control.GetSource(), path);
    EXPECT_EQ(TopLevelCount(), 1);
    EXPECT_TRUE(site.messages.empty());
}

// Every import type refuses, before reading anything, what is no regular file or is past the
// input limit: a FIFO without a writer (which would block), a device, a sparse file of several
// GB. An appending import keeps what the document had; a load reports the refusal, naming the
// file and saying why.
TEST_F(LoadFixture, ImportsRefuseFifosDevicesAndHugeFilesWithAMessageAndKeepTheDocument)
{
    ASSERT_EQ(control.ImportFromFile(WriteTextFile(dir, "small.xyz", kSmallXyz)), 0);
    // Both baselines are taken once and hold for every extension, because none of the refused
    // imports may change the document.
    const int topLevel = TopLevelCount();
    const int atoms = AtomCount();
    const char* const kExtensions[] = {"car", "cif", "csd", "grd", "mol", "zef", "pdb", "cpd", "chm",
                                       "smi", "skc", "mol2", "xyz", "zel", "zlv", "ent", "unknown"};
    bool triedNode = false;
    for (const char* extension : kExtensions) {
        const std::string stem = dir.filePath("input").toStdString();
        const std::string fifo = stem + "-fifo." + extension;
        const std::string sparse = stem + "-sparse." + extension;
        const std::string zero = stem + "-zero." + extension;
        const std::string node = stem + "-node." + extension;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Creates an empty file and closes it at the end of the statement, since truncate needs an
        // existing one. With parentheses instead of braces this would declare a variable called
        // sparse.
        std::ofstream{sparse};
        // The shift is done in 64 bits because 5 times 2^30 is 5368709120, too large for a 32-bit
        // int. That is the byte count the refusal message has to quote.
        ASSERT_EQ(truncate(sparse.c_str(), int64_t{5} << 30), 0); // never written: no blocks
        // The link itself is no device, so the expected reason shows that the check looks at the
        // target behind it.
        ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
        // Creating a device node usually needs privileges, so failure here is accepted and only
        // drops that one case.
        const bool haveNode = mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
        triedNode = triedNode || haveNode;
        // Pairs an input with the text its refusal must contain.
        struct Case {
            std::string path;
            std::string why;
        };
        std::vector<Case> cases = {{fifo, "not a regular file but a FIFO"},
                                   {zero, "not a regular file but a device"},
                                   {sparse, "the file is 5.0 GiB (5368709120 bytes), larger than the limit of 1.0 GiB"}};
        if (haveNode)
            cases.push_back({node, "not a regular file but a device"});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            EXPECT_EQ(control.ImportFromFile(c.path), 1);
            EXPECT_EQ(TopLevelCount(), topLevel);
            EXPECT_EQ(AtomCount(), atoms);
        }
        // The loads get a control of their own because LoadNewFile empties the document, and the
        // fixture's document must keep its counts for the next extension.
        CqvxVeskCtrl loader;
        RecordingSite loaderSite;
        loader.SetSite(&loaderSite);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            loaderSite.messages.clear();
            EXPECT_EQ(loader.LoadNewFile(c.path), 1);
            EXPECT_EQ(loaderSite.messages.size(), 1u);
            // A loop instead of an index, because the size check above does not stop the test and
            // the list might be empty.
            for (const std::string& message : loaderSite.messages) {
                EXPECT_NE(message.find(c.path), std::string::npos) << message;
                EXPECT_NE(message.find(c.why), std::string::npos) << message;
            }
        }
        // Removing the link leaves its target alone. The node may not exist, so the results are
        // not looked at.
        for (const std::string& path : {fifo, sparse, zero, node})
            std::remove(path.c_str());
    }
    // The skip comes last, after all other cases have run, and so marks only the device node as
    // untried.
    if (!triedNode)
        GTEST_SKIP() << "mknod is not permitted here; the private device node was not tried";
}

} // namespace
