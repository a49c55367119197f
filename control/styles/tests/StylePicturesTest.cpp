// Pictures of every style page, the label dialog, the periodic table and the element picker,
// drawn by a real X server: the test starts its own Xvfb and runs this program again on it
// (the child draws and saves control_pictures/*.png), then checks the pictures by region.
#include "control/core/VeskControl.h"
#include "control/core/tests/PrivateXServer.h"
#include "control/core/tests/TestApplication.h"
#include "control/styles/LabelDialog.h"
#include "control/styles/PeriodicTable.h"
#include "control/styles/StylePages.h"
#include "control/styles/tests/StyleFixtures.h"
#include "datamodel/structure/elements/ElementFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace styletest;

namespace {

constexpr const char* kChildVariable = "STYLE_PICTURES_CHILD";
const char* const kPageNames[] = {"style_atom", "style_label", "style_protein", "style_nucleic", "style_cell",
                                  "style_surface"};

// This program again, running only the drawing child on the display; its exit status.
int RunChild(const std::string& display)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv(kChildVariable, "1", 1);
        execl("/proc/self/exe", "dunmere_tests", "--gtest_filter=StylePicturesChild.*", static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Save(QWidget& widget, const char* name)
{
    widget.show();
    widget.raise();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    widget.grab().save(QString("control_pictures/%1.png").arg(name));
}

// The child: one QApplication on the X server, every window drawn and saved.
TEST(StylePicturesChild, DrawsEveryPageAndDialog)
{
    if (std::getenv(kChildVariable) == nullptr)
        GTEST_SKIP() << "runs under the picture test's X server";
    static int argc = 1;
    static char name[] = "dunmere_tests";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process, as the tests' own application is.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    QDir().mkpath("control_pictures");

    CqvxVeskCtrl control;
    TreeRoot* root = control.GetDoc().GetTreeRoot();
    Molecule* m = AddCarbonChain(root, 4, 2);
    LabelAtoms(m, "a");
    realistic::AddProteinChain(root, 6);
    AddNucleicChain(root);
    realistic::AddCrystal(root);
    AddSurface(m);

    CDisplayStyleSheet sheet(&control);
    ASSERT_EQ(sheet.GetPageCount(), 6);
    // Each page as the modal sheet shows it.
    QTimer::singleShot(0, &sheet, [&] {
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(sheet.SetActivePage(i));
            Save(sheet, kPageNames[i]);
        }
        sheet.reject();
    });
    sheet.DoModal();

    CLabelDialog labels(control);
    labels.OnInitDialog();
    Save(labels, "label_dialog");
    labels.hide();

    CPeriodicTable table(std::make_unique<PeriodicTableModel>(ElementFactory::GetElementFactory()));
    table.OnInitDialog();
    Save(table, "periodic_table");
    table.hide();

    CChangeElementDlg picker;
    picker.OnInitDialog();
    picker.SelectElement(1006);
    Save(picker, "element_picker");
    picker.hide();
}

TEST(StylePictures, EveryWindowIsDrawnUnderXvfb)
{
    if (std::getenv(kChildVariable) != nullptr)
        GTEST_SKIP();
    controltest::TestApplication();
    controltest::PrivateXServer server("1024x768x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    ASSERT_EQ(RunChild(server.Display()), 0);

    for (const char* name : kPageNames) {
        QImage page(QString("control_pictures/%1.png").arg(name));
        ASSERT_FALSE(page.isNull()) << name;
        EXPECT_GT(page.width(), 200) << name;
        EXPECT_GT(page.height(), 200) << name;
    }
    QImage labels("control_pictures/label_dialog.png");
    ASSERT_FALSE(labels.isNull());

    // Each element button is filled with its element's colour inside its frame.
    QImage table("control_pictures/periodic_table.png");
    ASSERT_FALSE(table.isNull());
    EXPECT_EQ(table.width(), DialogUnitsX(PeriodicLayout::kDialogWidth));
    for (int index : {0, 5, 7, 25, 78, 102}) {
        const DialogRect r = ElementButtonRect(index);
        const Color c = ElementFactory::GetElementFactory()->FindElementByAtomicNumber(index + 1)->GetColor();
        const QColor inside = table.pixelColor(DialogUnitsX(r.x) + 2, DialogUnitsY(r.y) + 2);
        EXPECT_EQ(inside, QColor(c.GetR(), c.GetG(), c.GetB())) << index + 1;
    }
    EXPECT_FALSE(QImage("control_pictures/element_picker.png").isNull());
}

} // namespace
