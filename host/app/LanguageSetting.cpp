// The stored language choice (see LanguageSetting.h).
#include "host/app/LanguageSetting.h"

#include <QSettings>
#include <QString>

namespace Lodrix {

namespace {

// Keeps two user settings, the language and the input size limit, in one QSettings store. Each
// function opens its own QSettings object with the same names, so no state is shared in memory.
constexpr const char* kOrganisation = "Lodrix";
constexpr const char* kApplication = "Lodrix";
constexpr const char* kLanguageKey = "Language";
constexpr const char* kInputFileLimitKey = "InputFileLimitMB";
constexpr uint64_t kDefaultInputFileLimit = uint64_t{1} << 30;

}  // namespace

Language LoadLanguageSetting()
{
    const QSettings settings(kOrganisation, kApplication);
    // Read as "%i" reads: a leading integer; anything else is Chinese.
    bool ok = false;
    const int value = settings.value(kLanguageKey).toString().trimmed().toInt(&ok);
    // A missing key gives an empty string, which fails to parse and so means Chinese; any number
    // but 0 means English.
    return ok && value != 0 ? Language::English : Language::Chinese;
}

void StoreLanguageSetting(Language language)
{
    QSettings settings(kOrganisation, kApplication);
    settings.setValue(kLanguageKey, language == Language::English ? QStringLiteral("1") : QStringLiteral("0"));
    settings.sync();
}

uint64_t StoredInputFileLimit()
{
    const QSettings settings(kOrganisation, kApplication);
    bool ok = false;
    const qlonglong mebibytes = settings.value(kInputFileLimitKey).toString().trimmed().toLongLong(&ok);
    // The upper bound keeps the shift by 20 within 64 bits: a value below 2^40 stays below 2^60. A
    // stored 512 gives 536870912 bytes.
    return ok && mebibytes > 0 && mebibytes < (qlonglong{1} << 40) ? static_cast<uint64_t>(mebibytes) << 20
                                                                   : kDefaultInputFileLimit;
}

}  // namespace Lodrix
