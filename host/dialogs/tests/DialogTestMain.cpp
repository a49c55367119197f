// The dialog tests' main: one QApplication (offscreen unless a platform is set) around GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform says this of every window it shows.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.contains("propagateSizeHints"))
        defaultHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    defaultHandler = qInstallMessageHandler(QuietHandler);
    // Qt makes a runtime folder in the temporary folder when the session names none: ours,
    // removed after the application.
    QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/lodrix_dialogs_tests-XXXXXX"));
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr)
        setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
