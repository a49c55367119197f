// Copy, Cut and Paste through the offscreen clipboard, PasteData by format, and the drop target:
// the viewer block round-trips, the MOL block is MOL text RDKit reads, the viewer block wins
// over the others, and a damaged block changes nothing.
#include "control/commands/Clipboard.h"
#include "control/core/VeskControl.h"
#include "control/core/tests/QuietControl.h"
#include "control/core/tests/RecordingSite.h"
#include "control/core/tests/TestApplication.h"
#include "control/core/tests/TestCommands.h"
#include "control/transfer/DropTarget.h"
#include "datamodel/object/TreeIterators.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>

using namespace controltest;

namespace {



// Drives copy, cut, paste and drop between controls through the one application clipboard and
// compares the atoms that arrive. Most tests select three atoms of a six-atom chain in the first
// control, copy them, and read them back from a second control as text lines. Whole-document dumps
// and the undo count show what a call changed or left alone. The helper functions turn clipboard
// blocks and documents into text that can be compared directly.
QString Mime(ClipboardFormat format)
{
    return QString::fromStdString(ClipboardFormatMime(format));
}

// The records of an "MDLCT" block as MOL text, one line a record.
std::string MolTextOfRecords(const QByteArray& block)
{
    // Each record is one length byte followed by that many characters, so the bytes 2, 'C', 'O'
    // give "CO" and a newline, and the position moves on by 3. A length of 0 gives an empty line.
    std::string text;
    qsizetype at = 0;
    while (at < block.size()) {
        // Plain char may be signed; without the cast a length above 127 would turn negative and
        // the walk would go wrong.
        const auto length = static_cast<uint8_t>(block[at]);
        text.append(block.constData() + at + 1, length);
        text += '\n';
        at += 1 + length;
    }
    return text;
}

// Elements and coordinates (three decimals) of the atoms of a document, one line each, in order.
std::string AtomLines(Halcyne::ChemDoc& doc)
{
    std::string out;
    Halcyne::DescendentIterator it(doc.GetTreeRoot(), Halcyne::Atom3d::classType);
    char line[128];
    while (Halcyne::Object* o = it.GetNext()) {
        const auto* atom = static_cast<Halcyne::Atom3d*>(o);
        const Halcyne::Point3d p = atom->GetXYZ();
        std::snprintf(line, sizeof line, "%s %.3f %.3f %.3f\n", atom->GetElementSymbol().c_str(), p.GetX(),
                      p.GetY(), p.GetZ());
        out += line;
    }
    return out;
}

// Both controls report to one recording site, and the clipboard is cleared because it outlives a
// single test. The chain runs along x in steps of 1.5, with y cycling through 0, 0.3 and 0.6 and z
// growing by 0.1, so atom 4 lies at 6.0, 0.3, 0.4. The tests' expected lines follow from this.
struct ClipboardFixture : ::testing::Test, WithApplication {
    ClipboardFixture()
    {
        control.SetSite(&site);
        target.SetSite(&site);
        AddChainMolecule(control.GetDoc(), 6);
        control.GetViewerDocument().ResetHistory();
        QGuiApplication::clipboard()->clear();
    }
    ~ClipboardFixture() override
    {
        // The destructor body runs before the members are destroyed, so neither control still
        // refers to the site while it is being torn down.
        control.SetSite(nullptr);
        target.SetSite(nullptr);
    }

    // Counts from zero in tree order with a new iterator on each call. The index must be below the
    // number of atoms, since callers use the result without a null check.
    Halcyne::Atom3d* AtomAt(CqvxVeskCtrl& c, int i)
    {
        Halcyne::DescendentIterator it(c.GetDoc().GetTreeRoot(), Halcyne::Atom3d::classType);
        Halcyne::Object* o = nullptr;
        for (int k = 0; k <= i; ++k)
            o = it.GetNext();
        return static_cast<Halcyne::Atom3d*>(o);
    }
    // Atoms 1, 2 and 4 (the nitrogen) selected.
    void SelectThree()
    {
        control.GetDoc().GetTreeRoot()->UnSelect(true);
        for (int i : {1, 2, 4})
            AtomAt(control, i)->Select(false);
        // Starts the history afresh after the setup, so that the tests count only what they do
        // themselves.
        control.GetViewerDocument().ResetHistory();
    }
    // The count is 1 right after a reset, so one recorded command makes it 2.
    int History(CqvxVeskCtrl& c) { return c.GetViewerDocument().GetUndoList().GetCount(); }
    const QMimeData* Clipboard() { return QGuiApplication::clipboard()->mimeData(); }

    // Declared before the controls, so it is destroyed after them.
    RecordingSite site;
    QuietControl control;
    QuietControl target;
};

// Checks the source as well as the result: the dump taken before the copy must match the one after
// it, selection included.
TEST_F(ClipboardFixture, CopyOfThreeAtomsOffersBothFormatsAndKeepsTheSelection)
{
    SelectThree();
    const std::string before = Dump(control.GetDoc());
    EXPECT_EQ(ClipboardCopy(control), 0);
    EXPECT_EQ(Dump(control.GetDoc()), before);
    EXPECT_EQ(History(control), 1); // the copy is not undoable: nothing recorded
    ASSERT_TRUE(Clipboard()->hasFormat(Mime(ClipboardFormat::ViewerData)));
    ASSERT_TRUE(Clipboard()->hasFormat(Mime(ClipboardFormat::MolText)));
    // This is the wrapper name Qt uses for a custom Windows clipboard format, with the native name
    // as its value.
    EXPECT_EQ(Mime(ClipboardFormat::MolText), "application/x-qt-windows-mime;value=\"MDLCT\"");

    // The viewer block into an empty control: the same three atoms.
    EXPECT_EQ(ClipboardPaste(target), 0);
    // Atoms 1, 2 and 4 keep their order and their original coordinates; pasting does not move
    // them.
    const std::string expected = "C 1.500 0.300 0.100\nC 3.000 0.600 0.200\nN 6.000 0.300 0.400\n";
    EXPECT_EQ(AtomLines(target.GetDoc()), expected);
}

// Has an independent reader check the MOL block, so an error shared by the control's own writer
// and reader would still show.
TEST_F(ClipboardFixture, MolBlockIsMolTextRdkitReads)
{
    if (std::system("/usr/bin/python3 -c 'import rdkit' > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "RDKit for /usr/bin/python3 is missing (scripts/install-deps)";
    SelectThree();
    ASSERT_EQ(ClipboardCopy(control), 0);
    const std::string mol = MolTextOfRecords(Clipboard()->data(Mime(ClipboardFormat::MolText)));
    QTemporaryDir dir;
    const std::string path = WriteTextFile(dir, "copied.mol", mol);
    // Sanitizing and hydrogen removal are switched off so that RDKit reports the atoms as they
    // stand in the file, even for a fragment cut out of a chain.
    const std::string script =
        "from rdkit import Chem\n"
        "m = Chem.MolFromMolFile('" + path + "', sanitize=False, removeHs=False)\n"
        "c = m.GetConformer()\n"
        "for a in m.GetAtoms():\n"
        "    p = c.GetAtomPosition(a.GetIdx())\n"
        "    print('%s %.3f %.3f %.3f' % (a.GetSymbol(), p.x, p.y, p.z))\n";
    const std::string scriptPath = WriteTextFile(dir, "read.py", script);
    // Error output is discarded, so a script that fails gives empty or short text; the comparison
    // then fails and prints the MOL text.
    FILE* pipe = popen(("/usr/bin/python3 " + scriptPath + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string read;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        read += buffer;
    pclose(pipe);
    EXPECT_EQ(read, "C 1.500 0.300 0.100\nC 3.000 0.600 0.200\nN 6.000 0.300 0.400\n") << mol;
}

// The two blocks carry different atoms on purpose, so the atoms that arrive tell which block was
// read.
TEST_F(ClipboardFixture, PasteAndDropPreferTheViewerBlock)
{
    // A viewer block of the three atoms beside MOL text of a lone oxygen.
    SelectThree();
    ASSERT_EQ(ClipboardCopy(control), 0);
    const QByteArray viewer = Clipboard()->data(Mime(ClipboardFormat::ViewerData));
    const std::string oxygen = "\n  test\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
                               "    9.0000    9.0000    9.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n";
    // Builds the record form that MolTextOfRecords takes apart. The empty first line becomes a
    // lone zero byte, and each line is short enough for its length to fit in one byte.
    QByteArray records;
    std::istringstream lines(oxygen);
    for (std::string line; std::getline(lines, line);) {
        records.append(static_cast<char>(line.size()));
        records.append(line.data(), static_cast<qsizetype>(line.size()));
    }
    // Makes a new object on each call, because the clipboard takes ownership of the one it is
    // given while the drop needs another. The MOL text is added first, so the viewer block cannot
    // win just by being listed first.
    auto both = [&] {
        auto data = std::make_unique<QMimeData>();
        data->setData(Mime(ClipboardFormat::MolText), records);
        data->setData(Mime(ClipboardFormat::ViewerData), viewer);
        return data;
    };
    QGuiApplication::clipboard()->setMimeData(both().release());
    EXPECT_EQ(ClipboardPaste(target), 0);
    EXPECT_EQ(AtomLines(target.GetDoc()), "C 1.500 0.300 0.100\nC 3.000 0.600 0.200\nN 6.000 0.300 0.400\n");

    QuietControl dropped;
    const std::unique_ptr<QMimeData> data = both();
    EXPECT_EQ(dropped.GetDropTarget().OnDragEnter(data.get()), Qt::CopyAction);
    EXPECT_TRUE(dropped.GetDropTarget().OnDrop(data.get()));
    EXPECT_EQ(AtomLines(dropped.GetDoc()), AtomLines(target.GetDoc()));

    // MOL text alone: one import command adds the oxygen.
    QuietControl molOnly;
    auto mol = std::make_unique<QMimeData>();
    mol->setData(Mime(ClipboardFormat::MolText), records);
    EXPECT_TRUE(molOnly.GetDropTarget().OnDrop(mol.get()));
    EXPECT_EQ(AtomLines(molOnly.GetDoc()), "O 9.000 9.000 9.000\n");
    // One entry is the fresh control's starting state, the other the import.
    EXPECT_EQ(History(molOnly), 2);
}

// A local file is the counterexample here: it shows that the refusals depend on the content and
// not on a target that refuses everything.
TEST_F(ClipboardFixture, DropsOfTextAndRemoteAddressesAreRefused)
{
    QTemporaryDir dir;
    const std::string local = WriteTextFile(dir, "small.xyz", kSmallXyz);
    struct Case {
        const char* what;
        std::function<void(QMimeData&)> fill;
        Qt::DropAction action;
    };
    const Case cases[] = {
        {"plain text", [](QMimeData& d) { d.setText("C 0 0 0"); }, Qt::IgnoreAction},
        {"remote address", [](QMimeData& d) { d.setUrls({QUrl("http://example.org/a.pdb")}); }, Qt::IgnoreAction},
        {"local file",
         [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(QString::fromStdString(local))}); }, Qt::CopyAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        c.fill(data);
        // A fresh control for each case keeps an accepted drop from affecting the next one.
        QuietControl fresh;
        EXPECT_EQ(fresh.GetDropTarget().OnDragEnter(&data), c.action);
        // The drop has to agree with the answer given on entering: it succeeds just where the copy
        // action was offered.
        EXPECT_EQ(fresh.GetDropTarget().OnDrop(&data), c.action == Qt::CopyAction);
    }
}

// Sends the same bytes through paste, PasteData and drop for each format. Only the clipboard paste
// is checked for a message; all three must leave the document as it was.
TEST_F(ClipboardFixture, DamagedBlocksChangeNothing)
{
    SelectThree();
    const std::string before = Dump(control.GetDoc());
    // The explicit length covers the two leading bytes and 27 characters, leaving out the
    // terminator.
    const QByteArray damaged("\x01\x02garbage that is no document", 29);
    for (ClipboardFormat format : kClipboardFormats) {
        SCOPED_TRACE(ClipboardFormatName(format));
        auto data = std::make_unique<QMimeData>();
        data->setData(Mime(format), damaged);
        QGuiApplication::clipboard()->setMimeData(data.release());
        // Cleared in each pass, so the count of one below belongs to this format alone.
        site.messages.clear();
        EXPECT_EQ(ClipboardPaste(control), 1);
        ASSERT_EQ(site.messages.size(), 1u);
        EXPECT_EQ(site.messages[0], "Error with clipboard format");
        EXPECT_EQ(Dump(control.GetDoc()), before);
        EXPECT_EQ(History(control), 1);

        CMemFile file(damaged.constData(), static_cast<std::size_t>(damaged.size()));
        EXPECT_FALSE(control.PasteData(file, format));
        QMimeData dropped;
        dropped.setData(Mime(format), damaged);
        EXPECT_FALSE(control.GetDropTarget().OnDrop(&dropped));
        EXPECT_EQ(Dump(control.GetDoc()), before);
    }
    // An empty file with no format must be refused too.
    CMemFile empty;
    EXPECT_FALSE(control.PasteData(empty, ClipboardFormat::None));
}

// Separates these two cases from damaged data: the answer is also 1, but no message reaches the
// site.
TEST_F(ClipboardFixture, LockedOrEmptyClipboardAnswersOneSilently)
{
    SelectThree();
    ASSERT_EQ(ClipboardCopy(control), 0);
    EXPECT_TRUE(IsPasteEnabled(control));
    // The clipboard still holds a valid block, so the lock alone is what disables pasting here.
    control.SetLockInput(true);
    EXPECT_FALSE(IsPasteEnabled(control));
    const std::string before = Dump(control.GetDoc());
    EXPECT_EQ(ClipboardPaste(control), 1);
    EXPECT_EQ(Dump(control.GetDoc()), before);
    control.SetLockInput(false);
    // Setting text replaces the whole clipboard content, so the viewer block is gone although
    // input is unlocked again.
    QGuiApplication::clipboard()->setText("just text");
    EXPECT_EQ(ClipboardPaste(control), 1);
    EXPECT_TRUE(site.messages.empty());
}

// Cuts twice: first the selected atoms 1, 2 and 4, which leaves 0, 3 and 5, then everything that
// is left.
TEST_F(ClipboardFixture, CutAddsOneEntryAndCutOfNothingSelectedEmptiesTheDocument)
{
    SelectThree();
    EXPECT_EQ(ClipboardCut(control), 0);
    EXPECT_EQ(History(control), 2);
    EXPECT_EQ(AtomLines(control.GetDoc()), "C 0.000 0.000 0.000\nC 4.500 0.000 0.300\nC 7.500 0.600 0.500\n");

    // With nothing selected the cut takes the whole document. The paste into the second control
    // below shows that those atoms did reach the clipboard.
    control.GetDoc().GetTreeRoot()->UnSelect(true);
    EXPECT_EQ(ClipboardCut(control), 0);
    EXPECT_EQ(control.GetDoc().GetTreeRoot()->GetNumChildren(), 0);
    EXPECT_FALSE(IsCopyEnabled(control));
    EXPECT_EQ(ClipboardPaste(target), 0);
    EXPECT_EQ(AtomLines(target.GetDoc()), "C 0.000 0.000 0.000\nC 4.500 0.000 0.300\nC 7.500 0.600 0.500\n");
    // An empty document copies and answers 0.
    EXPECT_EQ(ClipboardCopy(control), 0);
}

// The counts line of a V2000 MOL file gives the atom count three columns, so 999 is the largest
// number it can hold. The test tries both sides of that limit.
TEST_F(ClipboardFixture, MolTextIsLeftOutBeyondWhatMolHolds)
{
    QuietControl large;
    AddChainMolecule(large.GetDoc(), 1000);
    // Leaving out the MOL text is no failure: the copy still answers 0 and offers the viewer
    // block.
    ASSERT_EQ(ClipboardCopy(large), 0);
    EXPECT_TRUE(Clipboard()->hasFormat(Mime(ClipboardFormat::ViewerData)));
    EXPECT_FALSE(Clipboard()->hasFormat(Mime(ClipboardFormat::MolText)));
    // 999 atoms fit.
    QuietControl fits;
    AddChainMolecule(fits.GetDoc(), 999);
    ASSERT_EQ(ClipboardCopy(fits), 0);
    EXPECT_TRUE(Clipboard()->hasFormat(Mime(ClipboardFormat::MolText)));
}

// Hands Qt events straight to the filter, so no real drag is needed. Enter and drop carry the
// viewer block and must be accepted; the move carries plain text and must not be.
TEST_F(ClipboardFixture, QtDragEventsAreAnsweredByTheTarget)
{
    SelectThree();
    ASSERT_EQ(ClipboardCopy(control), 0);
    QMimeData data;
    // The block is copied into an object of the test's own, which must outlive the events because
    // they hold only a pointer to it.
    data.setData(Mime(ClipboardFormat::ViewerData), Clipboard()->data(Mime(ClipboardFormat::ViewerData)));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Marked as ignored first, so that acceptance afterwards can only come from the filter.
    enter.ignore();
    EXPECT_TRUE(target.GetDropTarget().eventFilter(&target, &enter));
    EXPECT_TRUE(enter.isAccepted());
    QMimeData text;
    text.setText("plain");
    QDragMoveEvent over(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    target.GetDropTarget().eventFilter(&target, &over);
    EXPECT_FALSE(over.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    EXPECT_TRUE(target.GetDropTarget().eventFilter(&target, &drop));
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(AtomLines(target.GetDoc()), "C 1.500 0.300 0.100\nC 3.000 0.600 0.200\nN 6.000 0.300 0.400\n");
}

} // namespace
