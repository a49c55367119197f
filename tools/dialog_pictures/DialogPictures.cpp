// Saves a picture of each options page, the ultra-quality warning, the properties dialog, the
// 3-D point dialog, the About box and the credits, as the screen shows them, into a folder;
// run on an X server (the dialog-picture test starts Xvfb). Beside the lighting page's
// picture it writes where the light control's sphere and arrows are in that picture.
//
//   dialog_pictures OUTDIR
#include "control/core/EnglishTexts.h"
#include "control/core/VeskControl.h"
#include "control/options/AboutBox.h"
#include "control/options/LightDirectionCtrl.h"
#include "control/options/OptionsSheet.h"
#include "control/options/PropertiesDialog.h"
#include "control/options/UltraWarningDlg.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Opens the dialogs one after another and saves each as a PNG grabbed from the screen. The folder
// is set in main before the first picture, and one control holding a small molecule serves both
// the options pages and the properties dialog. Each picture is taken by a step that runs inside
// the dialog's own event loop, after a wait for painting; the dialog is then closed so that the
// next can open. Failures are only counted, so one bad picture does not stop the rest, but the
// exit status becomes 1.
QString g_outDir;
int g_failures = 0;

// Lets the window be mapped and painted.
void Settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Events are handled in slices of about 20 ms, so the elapsed time is checked often; the wait
    // can overrun slightly but never ends early.
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The pixels come from the screen, not from rendering the widget, so the window must already be
// shown and uncovered: call this from a step given to Modal.
void Save(QWidget& window, const char* name)
{
    Settle(400);
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    if (shot.isNull() || !shot.save(g_outDir + "/" + name + ".png")) {
        std::fprintf(stderr, "could not save %s\n", name);
        ++g_failures;
    }
}

// Runs the dialog modally; once shown, the step takes its picture and closes it.
template <typename Dialog>
void Modal(Dialog& dialog, const std::function<void()>& step)
{
    // The timer is queued before DoModal blocks and can fire only once an event loop runs.
    // Capturing by reference holds because this function does not return before the dialog has
    // closed.
    QTimer::singleShot(0, &dialog, [&] {
        step();
        // Without this DoModal would go on waiting for a user.
        dialog.reject();
    });
    dialog.DoModal();
}

// Each object is handed its parent on construction and is not deleted here. main later fetches the
// first atom by child position, so the molecule must stay the root's first child.
void AddMolecule(CqvxVeskCtrl& control)
{
    auto* molecule = new Halcyne::Molecule(control.GetDoc().GetTreeRoot());
    molecule->SetLabel("ethanol");
    const char* elements[] = {"C", "C", "O"};
    Halcyne::Atom3d* previous = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* atom = new Halcyne::Atom3d(molecule, elements[i]);
        // The atoms land at (0, 0, 0), (1.5, 0.2, 0) and (3, 0.4, 0), each bonded to the one
        // before.
        atom->SetXYZ(Halcyne::Point3d(1.5 * i, 0.2 * i, 0));
        if (previous)
            previous->MakeBond(atom, Halcyne::Bond::Single);
        previous = atom;
    }
}

void OptionsPages(CqvxVeskCtrl& control)
{
    // The order must follow the sheet's page indexes, since the loop uses one number for both the
    // page and its file name.
    const char* names[] = {"options_graphics", "options_stereo",  "options_general",
                           "options_lighting", "options_import", "options_styles"};
    for (int page = 0; page < 6; ++page) {
        OptionsSheetWindow window(&control, nullptr);
        // The lights are set in the record before the sheet is shown, and anew for each page
        // because each gets its own window.
        Halcyne::DataModelOptions& o = window.Record().m_dataModelOptions;
        // Two more lights, so that the light control shows arrows off the view axis.
        o.SetLightEnabled(1, true);
        o.SetLightingColor(1, Halcyne::Color(255, 0, 0));
        o.SetLightingDirection(1, Halcyne::Point3d(-1, 1, 1));
        o.SetLightEnabled(2, true);
        o.SetLightingColor(2, Halcyne::Color(255, 255, 0));
        o.SetLightingDirection(2, Halcyne::Point3d(1, 1, 1));
        COptionsSheet& sheet = window.Sheet();
        Modal(sheet, [&] {
            sheet.SetActivePage(page);
            Save(sheet, names[page]);
            if (page != 3)
                return;
            // A missing control and one of another type both give null here; the page's picture is
            // already saved by then, and the run counts a failure.
            auto* light = dynamic_cast<CLightDirectionCtrl*>(window.Page(3).FindControl(1244));
            if (!light) {
                ++g_failures;
                return;
            }
            // The picture covers the whole sheet, so points within the control are shifted by its
            // corner: with the corner at x 20, a point at 40.6 is written as 61.
            const QPoint origin = light->mapTo(&sheet, QPoint(0, 0));
            std::ofstream points((g_outDir + "/options_lighting.txt").toStdString());
            const auto write = [&](const char* what, const Halcyne::Point3d& model) {
                const Halcyne::Point2d p = light->GetHelper().ModelToScreen(model);
                points << what << ' ' << origin.x() + std::lround(p.GetX()) << ' ' << origin.y() + std::lround(p.GetY())
                       << '\n';
            };
            // The vector is taken by value, so normalizing leaves the caller's alone. For (-1, 1,
            // 1) and 1.75 the result is about (-1.01, 1.01, 1.01).
            const auto along = [](Halcyne::Point3d d, double length) {
                d.Normalize();
                return d * length;
            };
            write("sphere", Halcyne::Point3d(0, -0.8, 0));
            write("red", along(Halcyne::Point3d(-1, 1, 1), 1.75));
            write("yellow", along(Halcyne::Point3d(1, 1, 1), 1.75));
            write("outside", Halcyne::Point3d(2.4, -2.4, 0));
        });
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Qt removes the options it recognizes from argc and argv, so the arguments are checked only
    // afterwards.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dialog_pictures OUTDIR\n");
        return 2;
    }
    g_outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_outDir);

    // Declared ahead of the dialogs that refer to it, so it is destroyed after them.
    CqvxVeskCtrl control;
    AddMolecule(control);
    OptionsPages(control);

    CUltraWarningDlg ultra;
    ultra.m_message = std::string(EnglishText("ultra.options"));
    Modal(ultra, [&] { Save(ultra, "ultra_warning"); });

    // The root's first child is the molecule added above, and that child's first child is its
    // first carbon.
    auto* atom = static_cast<Halcyne::Object*>(control.GetDoc().GetTreeRoot()->GetChild(0)->GetChild(0));
    CPropertiesDialog properties(*atom, control);
    Modal(properties, [&] { Save(properties, "properties"); });

    CPoint3dDialog point(Halcyne::Point3d(1, 2.5, -3));
    Modal(point, [&] { Save(point, "point3d"); });

    CAboutDlg about;
    about.m_versionText = std::string(EnglishText("about.version"));
    about.m_dateText = AboutDateText();
    Modal(about, [&] { Save(about, "about"); });

    CCreditsDialog credits;
    Modal(credits, [&] { Save(credits, "credits"); });
    return g_failures == 0 ? 0 : 1;
}
