// CProfileStore over QSettings in the user's scope.
#include "control/settings/ProfileStore.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace {

// The slash is the group separator of QSettings, so "Settings" and "Rotate Mode" give the key
// "Settings/Rotate Mode". Readers and writers both build their keys here and so meet at the same
// entry.
QString ProfileKey(const std::string& section, const std::string& entry)
{
    return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(entry);
}

} // namespace

CProfileStore::CProfileStore(const std::string& organisation, const std::string& application)
    : m_settings(std::make_unique<QSettings>(QSettings::UserScope, QString::fromStdString(organisation),
                                             QString::fromStdString(application)))
{
}

CProfileStore::~CProfileStore() = default;

int CProfileStore::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const
{
    const QVariant value = m_settings->value(ProfileKey(section, entry));
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    // Stored as a 32-bit word: values above the signed range come back as they were written.
    const qlonglong number = value.toLongLong(&ok);
    // Accepts the signed and the unsigned 32-bit ranges together: 4294967295 passes and the cast
    // below turns it into -1, while 4294967296 gives the default.
    if (!ok || number < INT32_MIN || number > UINT32_MAX)
        return defaultValue;
    return static_cast<int>(static_cast<uint32_t>(number));
}

bool CProfileStore::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    m_settings->setValue(ProfileKey(section, entry), value);
    // QSettings may hold the change in memory until a later sync, so a file that cannot be written
    // need not show in this result.
    return m_settings->status() == QSettings::NoError;
}

bool CProfileStore::GetProfileBinary(const std::string& section, const std::string& entry,
                                     std::vector<uint8_t>& bytes) const
{
    const QVariant value = m_settings->value(ProfileKey(section, entry));
    // The type is tested first because toByteArray would also convert a stored string or number
    // into bytes.
    if (!value.isValid() || value.typeId() != QMetaType::QByteArray)
        return false;
    const QByteArray data = value.toByteArray();
    // Replaces the caller's old content, and is reached only once the entry has proved to be a
    // byte block.
    bytes.assign(reinterpret_cast<const uint8_t*>(data.constData()),
                 reinterpret_cast<const uint8_t*>(data.constData()) + data.size());
    return true;
}

bool CProfileStore::WriteProfileBinary(const std::string& section, const std::string& entry,
                                       const std::vector<uint8_t>& bytes)
{
    m_settings->setValue(ProfileKey(section, entry),
                         QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    return m_settings->status() == QSettings::NoError;
}

void CProfileStore::Flush()
{
    m_settings->sync();
}
