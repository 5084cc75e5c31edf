#include "accounts/PreferenceSuites.h"

#include "platform/OwnerOnlyPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

PreferenceSuites::PreferenceSuites(QString directory)
    : m_directory(std::move(directory))
{
}

QString PreferenceSuites::liveDirectory()
{
    return UserDefaults::defaultDirectory();
}

QString PreferenceSuites::filePath(const QString &suiteName) const
{
    return m_directory + QLatin1Char('/') + suiteName + QStringLiteral(".json");
}

std::optional<UserDefaults> PreferenceSuites::open(const QString &suiteName)
{
    if (!isPlainFileName(suiteName))
        return std::nullopt;
    if (!OwnerOnlyPaths::makeFolder(m_directory) || !QFileInfo(m_directory).isDir())
        return std::nullopt;
    const QFileInfo file(filePath(suiteName));
    if (file.exists() && !file.isFile())
        return std::nullopt;
    return UserDefaults::atPath(file.absoluteFilePath());
}

void PreferenceSuites::remove(const QString &suiteName)
{
    if (!isPlainFileName(suiteName))
        return;
    const QString path = filePath(suiteName);
    if (!QFileInfo(path).isFile())
        return;
    // Clear the shared in-memory copy too, so that a handle still held
    // elsewhere does not bring the values back on its next write.
    UserDefaults defaults = UserDefaults::atPath(path);
    for (const QString &key : defaults.keys())
        defaults.remove(key);
    QFile::remove(path);
}

bool PreferenceSuites::synchronize(const UserDefaults &defaults)
{
    QJsonObject inMemory;
    for (const QString &key : defaults.keys()) {
        if (const std::optional<QJsonValue> value = defaults.value(key))
            inMemory.insert(key, *value);
    }
    QFile file(defaults.filePath());
    if (!file.exists())
        return inMemory.isEmpty();
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    return error.error == QJsonParseError::NoError && document.isObject() && document.object() == inMemory;
}
