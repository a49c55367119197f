// lodrix: loads the viewer control library from beside the program, registers it, and runs the
// main window for the whole run. Without the library the program ends.
#include "host/app/CommandLine.h"
#include "host/app/LanguageSetting.h"
#include "host/app/MainDialog.h"
#include "host/app/ViewerControl.h"
#include "host/engine/TextFile.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gSignalSocket[2] = {-1, -1};
bool gQuitRequested = false;

// SIGINT and SIGTERM end every event loop, a message box's too, so the window closes and its
// private folder goes with it. A signal that comes before the main loop runs (during a start-up
// message box) is remembered: the main loop is then not entered at all.
void QuitOnSignal(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalSocket) != 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalSocket[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        if (::read(gSignalSocket[1], &byte, 1) >= 0) {
            gQuitRequested = true;
            QApplication::exit(0); // every loop, not only a running main loop as quit() does
        }
    });
    struct sigaction action {};
    action.sa_handler = [](int) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(gSignalSocket[0], &byte, 1);
    };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::string error;
    const std::unique_ptr<Lodrix::ControlLibrary> library =
        Lodrix::ControlLibrary::Open(Lodrix::ControlLibraryBesideProgram(), &error);
    if (!library) {
        std::fprintf(stderr, "lodrix: %s\n", error.c_str());
        return 1;
    }
    library->RegisterAndStart();
    QuitOnSignal(app);

    Lodrix::SetInputFileLimit(Lodrix::StoredInputFileLimit());
    Lodrix::MainDialog dialog(*library);
    if (!dialog.IsReady()) {
        std::fprintf(stderr, "lodrix: cannot make a private temporary folder or the viewer control\n");
        return 1;
    }
    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments())
        arguments.push_back(argument.toStdString());
    dialog.show();
    if (!dialog.RunCommandLine(Lodrix::JoinArguments(arguments)) || gQuitRequested)
        return 0;
    return app.exec();
}
