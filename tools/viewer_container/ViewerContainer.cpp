// A minimal container for trying the viewer control by hand: a window that loads the control
// library at run time, embeds its view and loads the structure file named on the command line.
//
//   viewer_container [--library PATH] [--atom-style N] [--grab OUT.png] FILE
//
// --atom-style sets AtomDefaultStyle before the file is loaded as Source; --grab saves what
// the screen shows of the window once it has been painted, and quits (for the window tests).
#include "control/api/ViewerControlAbi.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>

namespace {

struct Entry {
    decltype(&DunmereCreateControl) create = nullptr;
    decltype(&DunmereDestroyControl) destroy = nullptr;
    decltype(&DunmereControlWidget) widget = nullptr;
    decltype(&DunmereGetIDsOfNames) idsOfNames = nullptr;
    decltype(&DunmereInvoke) invoke = nullptr;
};

struct Container {
    QWidget* window = nullptr;
    std::string folder;
    bool quiet = false; // messages go to the terminal, not to a box
};

int32_t ShowMessage(void* context, const char* text, const char* caption, uint32_t)
{
    auto* container = static_cast<Container*>(context);
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (!container->quiet)
        QMessageBox::information(container->window, caption, QString::fromUtf8(text));
    return 1;
}

const char* Folder(void* context)
{
    return static_cast<Container*>(context)->folder.c_str();
}

void ClientSize(void* context, int32_t* width, int32_t* height)
{
    const QWidget* window = static_cast<Container*>(context)->window;
    *width = window->width();
    *height = window->height();
}

template <typename F>
bool Bind(void* library, const char* name, F& out)
{
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

// Puts a property by name; false when the control refused.
bool PutByName(const Entry& entry, DunmereControl* control, const char* name, const DunmereVariant& value)
{
    int32_t dispid = 0;
    return entry.idsOfNames(control, name, &dispid) == kDunmereOk &&
           entry.invoke(control, dispid, kDunmerePropertyPut, &value, 1, nullptr) == kDunmereOk;
}

// Installed, the control library lies beside this program; in the build tree it is where the
// build put it.
std::string LibraryPath()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = self.parent_path() / "libdunmere.so";
        if (std::filesystem::is_regular_file(beside, error))
            return beside.string();
    }
    return DUNMERE_LIBRARY_PATH;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::string library = LibraryPath();
    std::string grab;
    std::string file;
    int atomStyle = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--library" && i + 1 < argc)
            library = argv[++i];
        else if (arg == "--grab" && i + 1 < argc)
            grab = argv[++i];
        else if (arg == "--atom-style" && i + 1 < argc)
            atomStyle = std::atoi(argv[++i]);
        else
            file = arg;
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: viewer_container [--library PATH] [--atom-style N] [--grab OUT.png] FILE\n");
        return 2;
    }

    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    Entry entry;
    if (handle == nullptr || !Bind(handle, DUNMERE_CREATE_CONTROL, entry.create) ||
        !Bind(handle, DUNMERE_DESTROY_CONTROL, entry.destroy) || !Bind(handle, DUNMERE_CONTROL_WIDGET, entry.widget) ||
        !Bind(handle, DUNMERE_GET_IDS_OF_NAMES, entry.idsOfNames) || !Bind(handle, DUNMERE_INVOKE, entry.invoke)) {
        std::fprintf(stderr, "cannot load the viewer control from %s: %s\n", library.c_str(), dlerror());
        return 3;
    }

    QWidget window;
    window.setWindowTitle(QString("Viewer - %1").arg(QString::fromStdString(file)));
    window.resize(480, 360);
    Container container{&window, QFileInfo(QString::fromStdString(file)).absolutePath().toStdString(), !grab.empty()};
    DunmereSite site{};
    site.context = &container;
    site.messageBox = ShowMessage;
    site.containerFolder = Folder;
    site.clientSize = ClientSize;

    DunmereControl* control = entry.create(&site, &window);
    if (control == nullptr) {
        std::fprintf(stderr, "the viewer control could not be created\n");
        return 4;
    }
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(static_cast<QWidget*>(entry.widget(control)));

    DunmereVariant value{};
    if (atomStyle >= 0) {
        value.kind = kDunmereInt32;
        value.intValue = atomStyle;
        PutByName(entry, control, "AtomDefaultStyle", value);
    }
    value = DunmereVariant{};
    value.kind = kDunmereString;
    value.text = file.c_str();
    PutByName(entry, control, "Source", value);

    window.show();
    int status = 0;
    if (!grab.empty()) {
        QTimer::singleShot(800, [&] {
            const QPixmap shot = window.screen()->grabWindow(window.winId());
            status = shot.save(QString::fromStdString(grab)) ? 0 : 5;
            app.quit();
        });
    }
    const int result = app.exec();
    entry.destroy(control);
    return status != 0 ? status : result;
}
