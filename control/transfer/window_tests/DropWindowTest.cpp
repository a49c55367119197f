// Files dropped on the control's view in a container window on the test's own Xvfb: the readable
// ones are imported one after the other, and the ones that cannot be read are named afterwards,
// each with its reason, in one message.
#include "control/api/ViewerControlAbi.h"
#include "control/core/ControlView.h"
#include "control/core/VeskControl.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <string>
#include <vector>

namespace {

// Embeds the control in a plain window through its exported create and destroy functions and sends
// its view the drag and drop events Qt would send. The control's messages arrive here instead of
// in a dialog: the site's context is the fixture's list, and answering at once keeps a test from
// waiting for a user. A test writes files, drops them, then checks the number of top-level tree
// children, the last imported file and the collected texts. The site must be filled in before the
// control is created from it.
int32_t RecordMessage(void* context, const char* text, const char*, uint32_t)
{
    static_cast<std::vector<std::string>*>(context)->emplace_back(text);
    return 1; // OK
}

class DropFixture : public ::testing::Test {
protected:
    DropFixture()
    {
        window.resize(400, 300);
        // The braces zero the structure, so the callbacks not set below are null.
        DunmereSite site{};
        site.context = &messages;
        site.messageBox = RecordMessage;
        handle = DunmereCreateControl(&site, &window);
        control = static_cast<CqvxVeskCtrl*>(DunmereControlWidget(handle));
        control->resize(window.size());
        window.show();
        // The view must have its final size before Drop works out its middle.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Runs before the members are destroyed, so the control goes while its window and the message
    // list still exist.
    ~DropFixture() override { DunmereDestroyControl(handle); }

    // The QFile closes when it leaves scope, so the text is on disk before the caller uses the
    // returned path.
    std::string Write(const std::string& name, const std::string& text)
    {
        const QString path = dir.filePath(QString::fromStdString(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        return path.toStdString();
    }
    // Builds the path only; no file is made.
    std::string Missing(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }

    // Drags the files over the view and drops them in its middle, as the window system delivers a
    // drop; whether the view took it.
    bool Drop(const std::vector<std::string>& paths)
    {
        // The events hold a pointer to this data; it may live on the stack because sendEvent
        // returns only after the view has handled them.
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& path : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(path));
        data.setUrls(urls);
        QWidget* view = control->GetView();
        const QPoint middle(view->width() / 2, view->height() / 2);
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        // Qt sends no drop to a widget that refused the drag, so the helper stops here as well.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drop);
        // Lets work that the drop has queued run before the test looks at the result.
        QApplication::processEvents();
        return drop.isAccepted();
    }
    // Each imported file adds one child under the root, so this counts the successful imports.
    int TopLevel() { return control->GetDoc().GetTreeRoot()->GetNumChildren(); }

    std::vector<std::string> messages;
    QWidget window;
    DunmereControl* handle = nullptr;
    CqvxVeskCtrl* control = nullptr;
    QTemporaryDir dir;
};

const char* const kWater = "3\nwater\nO 0.0 0.0 0.0\nH 0.0 0.76 0.59\nH 0.0 -0.76 0.59\n";

TEST_F(DropFixture, ReadableFilesAreImportedAndTheOthersNamedInOneMessage)
{
    const std::string first = Write("a.xyz", kWater);
    const std::string missing = Missing("missing.xyz");
    const std::string noAtoms = Write("nothing.pdb", "HEADER    NOTHING\nEND\n");
    const std::string second = Write("b.xyz", "1\nsingle\nN 5 5 5\n");
    // The drop counts as taken although two of its four files fail.
    EXPECT_TRUE(Drop({first, missing, noAtoms, second}));
    EXPECT_EQ(TopLevel(), 2);
    // The last readable file of the drop, which shows that the failures before it did not stop the
    // import.
    EXPECT_EQ(control->GetLastImportedFile(), second);
    ASSERT_EQ(messages.size(), 1u);
    const std::string& text = messages[0];
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the phrase.
    EXPECT_EQ(text.rfind("Could not read these files:\n\n" + missing + "\n", 0), 0u) << text;
    // Each unread file on its own lines with its reason, in the drop's order.
    const std::size_t missingAt = text.find("\n\n" + missing + "\n");
    const std::size_t noAtomsAt = text.find("\n\n" + noAtoms + "\nNo structure was found in " + noAtoms + ".");
    ASSERT_NE(missingAt, std::string::npos) << text;
    ASSERT_NE(noAtomsAt, std::string::npos) << text;
    EXPECT_LT(missingAt, noAtomsAt);
    // Path and line breaks alone take the path's length plus 3 characters. A larger distance to
    // the next entry means that more text stands between them.
    EXPECT_GT(noAtomsAt - missingAt, missing.size() + 4) << "a reason follows the missing file";
    EXPECT_EQ(text.find(first), std::string::npos);
    EXPECT_EQ(text.find(second), std::string::npos);
}

TEST_F(DropFixture, OneUnreadableFileIsToldAsImportTellsIt)
{
    const std::string kept = Write("kept.xyz", kWater);
    ASSERT_EQ(control->ImportFromFile(kept), 0);
    // The file promises three atoms, but the first lacks a coordinate and the second has words for
    // numbers.
    const std::string garbage = Write("garbage.xyz", "3\nbroken\nC 0 0\nZz one two three\n");
    // The same file through the import road, for its words.
    ASSERT_EQ(control->ImportFromFile(garbage), 1);
    ASSERT_EQ(messages.size(), 1u);
    const std::string imported = messages[0];
    // Emptied so that the list then holds the drop's message alone.
    messages.clear();

    // Nothing was imported, so the drop is not accepted. The earlier structure and its file name
    // must survive the failure.
    EXPECT_FALSE(Drop({garbage}));
    EXPECT_EQ(messages, std::vector<std::string>{imported});
    EXPECT_EQ(messages[0].rfind("Could not read file: " + garbage + "\n", 0), 0u);
    EXPECT_EQ(TopLevel(), 1);
    EXPECT_EQ(control->GetLastImportedFile(), kept);
}

TEST_F(DropFixture, ReadableFilesAloneSayNothing)
{
    // Equal contents under two names are still two imports.
    EXPECT_TRUE(Drop({Write("one.xyz", kWater), Write("two.xyz", kWater)}));
    EXPECT_EQ(TopLevel(), 2);
    EXPECT_TRUE(messages.empty());
}

} // namespace
