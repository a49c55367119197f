// The one QApplication of the control's tests, on Qt's offscreen platform, with the user's
// settings redirected into a temporary folder so that no test touches the real profile.
#pragma once

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>

namespace controltest {

inline QApplication& TestApplication()
{
    static int argc = 1;
    static char name[] = "dunmere_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
    QTemporaryDir m_dir;
};

} // namespace controltest
