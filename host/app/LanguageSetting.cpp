// The stored language choice (see LanguageSetting.h).
#include "host/app/LanguageSetting.h"

#include <QSettings>
#include <QString>

namespace Lodrix {

namespace {

constexpr const char* kOrganisation = "Lodrix";
constexpr const char* kApplication = "Lodrix";
constexpr const char* kLanguageKey = "Language";

}  // namespace

Language LoadLanguageSetting()
{
    const QSettings settings(kOrganisation, kApplication);
    // Read as "%i" reads: a leading integer; anything else is Chinese.
    bool ok = false;
    const int value = settings.value(kLanguageKey).toString().trimmed().toInt(&ok);
    return ok && value != 0 ? Language::English : Language::Chinese;
}

void StoreLanguageSetting(Language language)
{
    QSettings settings(kOrganisation, kApplication);
    settings.setValue(kLanguageKey, language == Language::English ? QStringLiteral("1") : QStringLiteral("0"));
    settings.sync();
}

}  // namespace Lodrix
