// Save As through Qt's own file dialog (the widget dialog, not a desktop one) on the test's Xvfb:
// the filter is chosen and the name typed as a user does, the save-image dialog is answered with
// OK, and every written file is checked by its first bytes or read back by the reader of its
// type. The control is made through its C boundary inside a container window.
#include "commands/ViewCommands.h"
#include "control/api/ViewerControlAbi.h"
#include "control/core/ControlModule.h"
#include "control/core/VeskControl.h"
#include "control/image/ImageWriter.h"
#include "control/menu/EditDisplayCommands.h"
#include "control/menu/FileCommands.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/tests/RealisticDocument.h"
#include "formats/Importer.h"
#include "formats/MoleculeIO.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// Message boxes: recorded, answered from a list, then with Yes or OK.
struct Messages {
    std::vector<std::string> shown;
    std::deque<int32_t> answers;
};

int32_t AnswerMessage(void* context, const char* text, const char*, uint32_t flags)
{
    auto& messages = *static_cast<Messages*>(context);
    messages.shown.emplace_back(text);
    if (!messages.answers.empty()) {
        const int32_t answer = messages.answers.front();
        messages.answers.pop_front();
        return answer;
    }
    return (flags & 0xF) != 0 ? 6 /* Yes */ : 1 /* OK */;
}

// What the user does in one file dialog.
struct DialogStep {
    std::string filterStart; // the filter whose text starts so
    std::string typedName;   // typed into the name field
};

std::string ReadBytes(const std::string& path, int count)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(count).toStdString();
}

// The written file is of the type: pictures and scenes by their first bytes, structure files
// read back by the reader of their type, which must find atoms (and no picture's bytes).
::testing::AssertionResult IsOfType(const std::string& path, const std::string& type)
{
    struct Magic {
        const char* type;
        std::string start;
    };
    const Magic magics[] = {{"png", "\x89PNG\r\n\x1a\n"}, {"jpg", "\xFF\xD8\xFF"}, {"gif", "GIF8"},
                            {"bmp", "BM"},                {"wrl", "#VRML"}};
    const std::string head = ReadBytes(path, 16);
    if (head.empty())
        return ::testing::AssertionFailure() << path << " is missing or empty";
    for (const Magic& m : magics) {
        if (type == m.type) {
            if (head.compare(0, m.start.size(), m.start) == 0)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << path << " does not start as a " << type << " file";
        }
    }
    Halcyne::MoleculeIO io = GetControlApp().GetMoleculeIO();
    Halcyne::Importer* reader = io.FindImporter(type);
    if (reader == nullptr)
        reader = io.FindExporter(type);
    if (reader == nullptr)
        return ::testing::AssertionFailure() << "no reader for " << type;
    // Several readers recognise nothing by content (XYZ, SMILES): reading decides.
    try {
        CFile file(path, CFile::modeRead);
        Halcyne::ChemDoc doc;
        CArchive archive(&file, CArchive::load, 4096);
        if (!reader->ImportChemDoc(archive, doc) || !doc.GetTreeRoot()->HasDescendent(Halcyne::Atom::classType))
            return ::testing::AssertionFailure() << "the " << type << " reader finds no atom in " << path;
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << path << ": " << e.what();
    }
    for (const Magic& m : magics)
        if (head.compare(0, m.start.size(), m.start) == 0)
            return ::testing::AssertionFailure() << path << " starts as a " << m.type << " file";
    return ::testing::AssertionSuccess();
}

class SaveAsFixture : public ::testing::Test {
protected:
    SaveAsFixture()
    {
        // Qt's own dialog whatever desktop the machine has.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
        window.resize(480, 360);
        DunmereSite site{};
        site.context = &messages;
        site.messageBox = AnswerMessage;
        handle = DunmereCreateControl(&site, &window);
        control = static_cast<CqvxVeskCtrl*>(DunmereControlWidget(handle));
        control->resize(window.size());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        Halcyne::realistic::AddLigand(control->GetDoc().GetTreeRoot());
        SetAtomStyle(*control, 3);
        CmdFitView fit;
        control->Execute(fit, 0, 1);
        control->UpdateView(0);
        Halcyne::MoleculeIO& io = GetControlApp().GetMoleculeIO();
        filters = QtNameFilters(io.GetExportFilter() + ImageFilterText());
    }
    ~SaveAsFixture() override { DunmereDestroyControl(handle); }

    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    std::string FilterStarting(const std::string& start) const
    {
        for (const std::string& f : filters)
            if (f.rfind(start, 0) == 0)
                return f;
        ADD_FAILURE() << "no filter starts with " << start;
        return {};
    }

    // Runs Save As; each file dialog it opens takes the next step (a dialog beyond the steps is
    // cancelled), the save-image dialog is answered with OK. The number of file dialogs shown.
    int SaveAs(std::deque<DialogStep> steps)
    {
        int fileDialogs = 0;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal->property("answered").toBool() || !modal->isVisible())
                return;
            modal->setProperty("answered", true);
            auto* fileDialog = qobject_cast<QFileDialog*>(modal);
            if (fileDialog == nullptr) {
                if (auto* other = qobject_cast<QDialog*>(modal))
                    other->accept();
                return;
            }
            ++fileDialogs;
            if (steps.empty()) {
                fileDialog->reject();
                return;
            }
            const DialogStep step = steps.front();
            steps.pop_front();
            fileDialog->setDirectory(dir.path());
            fileDialog->selectNameFilter(QString::fromStdString(FilterStarting(step.filterStart)));
            auto* name = fileDialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->clear();
            QTest::keyClicks(name, QString::fromStdString(step.typedName));
            QTest::keyClick(name, Qt::Key_Return);
        });
        timer.start();
        RunSaveAsDialog(*control);
        return fileDialogs;
    }

    Messages messages;
    QWidget window;
    DunmereControl* handle = nullptr;
    CqvxVeskCtrl* control = nullptr;
    QTemporaryDir dir;
    std::vector<std::string> filters;
};

TEST_F(SaveAsFixture, EveryFilterWritesItsOwnTypeUnderANameWithoutExtension)
{
    const std::string filter = GetControlApp().GetMoleculeIO().GetExportFilter() + ImageFilterText();
    ASSERT_GE(filters.size(), 12u) << "the registry's types and the four pictures";
    // Twice through the list: a picture type chosen before never decides a later structure save.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t k = 0; k < filters.size(); ++k) {
            const std::string type = FilterSaveType(filter, static_cast<int>(k) + 1);
            const std::string name = "model" + std::to_string(round) + "_" + std::to_string(k);
            EXPECT_EQ(SaveAs({{filters[k], name}}), 1);
            EXPECT_TRUE(IsOfType(Path(name + "." + type), type)) << filters[k];
            EXPECT_EQ(GetLastSaveFilterIndex(), static_cast<int>(k) + 1) << filters[k];
        }
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    // The picture is the view at the control's size, the ligand's discs on the background.
    const QImage picture(QString::fromStdString(Path("model0_" + std::to_string(filters.size() - 1) + ".png")));
    ASSERT_EQ(picture.size(), control->size());
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            drawn += picture.pixel(x, y) != picture.pixel(0, 0);
    EXPECT_GT(drawn, picture.width() * picture.height() / 50);
    QDir().mkpath("control_pictures");
    picture.save("control_pictures/save_as_dialog_view.png");
}

TEST_F(SaveAsFixture, TypedExtensionOfAKnownTypeWins)
{
    struct Case {
        const char* filter;
        const char* typed;
        const char* written;
        const char* type;
    };
    const Case cases[] = {
        {"PNG File", "after_png", "after_png.png", "png"}, // a picture first
        {"XYZ", "e.xyz", "e.xyz", "xyz"},                  // then structure files
        {"MDL MOL", "adin.sdf", "adin.sdf", "sdf"},        // an extension the MOL writer takes
        {"Brookhaven PDB", "x.png", "x.png", "png"},       // a picture name under a structure filter
        {"PNG File", "y.xyz", "y.xyz", "xyz"},             // a structure name under a picture filter
        {"JPEG File", "Z.PDB", "Z.PDB", "pdb"},            // extensions compared without case
        {"Viewer", "v.GIF", "v.GIF", "gif"},
        {"XYZ", "notes.txt", "notes.txt", "xyz"},          // an unknown extension: the filter's type
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaveAs({{c.filter, c.typed}}), 1) << c.typed;
        EXPECT_TRUE(IsOfType(Path(c.written), c.type)) << c.typed;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("notes.txt.xyz"))));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SaveAsFixture, ReplacingAsksAndNoShowsTheDialogAgain)
{
    const std::string target = Path("old.xyz");
    {
        QFile old(QString::fromStdString(target));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("keep me");
    }
    // No, then Cancel: nothing written.
    messages.answers = {7 /* No */, 2 /* Cancel */};
    EXPECT_EQ(SaveAs({{"XYZ", "old.xyz"}, {"XYZ", "old.xyz"}}), 2);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[0].find(target), std::string::npos);
    EXPECT_EQ(ReadBytes(target, 100), "keep me");
    // Yes replaces it.
    messages.shown.clear();
    EXPECT_EQ(SaveAs({{"XYZ", "old"}}), 1);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(IsOfType(target, "xyz"));
}

} // namespace
