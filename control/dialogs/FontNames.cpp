// Gathering the font-name list from Qt's font database.
#include "control/dialogs/FontNames.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>

namespace {

// The character sets of the original list: Western (and its OEM and default forms) and symbol.
bool HasListedWritingSystem(const QString& family)
{
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    return systems.contains(QFontDatabase::Latin) || systems.contains(QFontDatabase::Symbol);
}

} // namespace

const std::vector<std::string>& GetFontNames()
{
    static std::vector<std::string> names;
    static bool filled = false;
    if (filled || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return names;
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isSmoothlyScalable(family) && HasListedWritingSystem(family))
            names.push_back(family.toStdString());
    }
    std::stable_sort(names.begin(), names.end());
    filled = true;
    return names;
}
