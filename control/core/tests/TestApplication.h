// The one QApplication of the control's tests, on Qt's offscreen platform, with the user's
// settings redirected into a temporary folder so that no test touches the real profile.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>

namespace controltest {

// The tests' own temporary folder, made before the application and the module and so removed
// after them at exit: the module keeps its profile open for the whole process and writes it
// when it ends, into the settings folder of the test that opened it, which lies in here; Qt's
// runtime folder lies in here too.
inline QTemporaryDir& TestFolder()
{
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/dunmere_tests-XXXXXX"));
    return folder;
}

inline QApplication& TestApplication()
{
    static int argc = 1;
    static char name[] = "dunmere_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
            const QString runtime = TestFolder().filePath(QStringLiteral("runtime"));
            QDir().mkdir(runtime);
            QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
        }
        return new QApplication(argc, argv);
    }();
    return *app;
}

// A fresh folder for the user's settings files.
class TemporarySettings {
public:
    TemporarySettings()
    {
        TestApplication();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir{TestFolder().filePath(QStringLiteral("settings-XXXXXX"))};
};

} // namespace controltest
