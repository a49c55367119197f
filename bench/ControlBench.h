// What the benchmarks that load through the viewer control share: one offscreen application whose
// control settings go to a scratch folder, and a site that answers every message box.
#pragma once

#include "control/core/ControlSite.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace controlbench {

inline QApplication& Application()
{
    static int argc = 1;
    static char name[] = "halcyne_bench";
    static char* argv[] = {name, nullptr};
    static QTemporaryDir settings;
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        auto* made = new QApplication(argc, argv);
        // The control's stored settings go to a scratch folder, never the user's profile.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        return made;
    }();
    return *app;
}

// Answers every message box and remembers that one came.
class QuietSite : public ControlSite {
public:
    int32_t MessageBox(const std::string&, const std::string&, uint32_t) override
    {
        ++messages;
        return MessageBoxFlags::kIdOk;
    }
    int messages = 0;
};

} // namespace controlbench
