// The emulated class registry over QSettings.
#include "control/core/ClassRegistry.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace {

// Keeps registry keys as QSettings groups and their values as entries inside those groups.
// ClassRegistry does the reading and writing on full paths; CRegistryKey remembers one path and
// passes its writes on. Failures travel as result codes and not as exceptions.
QString ValueKey(const std::string& path, const std::string& name)
{
    return QString::fromStdString(path + "/" + name);
}

} // namespace

ClassRegistry::ClassRegistry()
    : m_settings(std::make_unique<QSettings>(QSettings::UserScope, QStringLiteral("Quorvane"), QStringLiteral("Classes")))
{
}

ClassRegistry::~ClassRegistry() = default;

bool ClassRegistry::KeyExists(const std::string& path) const
{
    m_settings->beginGroup(QString::fromStdString(path));
    // QSettings stores no empty groups, so a key exists only while it holds a value or a subkey.
    const bool exists = !m_settings->childKeys().isEmpty() || !m_settings->childGroups().isEmpty();
    // Each beginGroup needs its endGroup, or later lookups would be resolved below this path.
    m_settings->endGroup();
    return exists;
}

bool ClassRegistry::GetValue(const std::string& path, const std::string& name, std::string& text) const
{
    const QVariant value = m_settings->value(ValueKey(path, name));
    // An invalid variant means a missing value; a stored empty text is valid and answers true. On
    // false the caller's text stays untouched.
    if (!value.isValid())
        return false;
    text = value.toString().toStdString();
    return true;
}

long ClassRegistry::SetValue(const std::string& path, const std::string& name, const std::string& text)
{
    m_settings->setValue(ValueKey(path, name), QString::fromStdString(text));
    // Writes at once, so that the status read next covers this change.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError ? kErrorSuccess : kErrorAccessDenied;
}

std::vector<std::string> ClassRegistry::SubKeys(const std::string& path) const
{
    m_settings->beginGroup(QString::fromStdString(path));
    // Lists direct children only, not deeper levels.
    const QStringList groups = m_settings->childGroups();
    m_settings->endGroup();
    std::vector<std::string> names;
    for (const QString& group : groups)
        names.push_back(group.toStdString());
    return names;
}

long ClassRegistry::DeleteKey(const std::string& path)
{
    // Removing a missing key would pass unnoticed in QSettings, so it is reported here.
    if (!KeyExists(path))
        return kErrorFileNotFound;
    m_settings->remove(QString::fromStdString(path));
    m_settings->sync();
    return m_settings->status() == QSettings::NoError ? kErrorSuccess : kErrorAccessDenied;
}

// CRegistryKey

bool CRegistryKey::Create(const std::string& parent, const std::string& subkey)
{
    // Closing first means that a refused Create leaves the key closed and not on its old path.
    Close();
    if (subkey.empty() || subkey.find('/') == 0) {
        m_result = kErrorFileNotFound;
        return false;
    }
    // Nothing is stored yet; the key first appears in the registry when a value is set.
    m_path = parent + "/" + subkey;
    m_result = kErrorSuccess;
    return true;
}

bool CRegistryKey::SetValue(const char* name, const std::string& text)
{
    if (m_path.empty()) {
        m_result = kErrorFileNotFound;
        return false;
    }
    m_result = m_registry.SetValue(m_path, name != nullptr ? name : ClassRegistry::kDefaultValueName, text);
    return m_result == kErrorSuccess;
}

bool CRegistryKey::Close()
{
    m_path.clear();
    return true;
}

long CRegistryKey::DeleteKeyTree(ClassRegistry& registry, const std::string& parent, const std::string& subkey)
{
    // An empty subkey would make the path address the parent itself.
    if (subkey.empty())
        return kErrorFileNotFound;
    return registry.DeleteKey(parent + "/" + subkey);
}
