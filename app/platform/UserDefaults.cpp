#include "platform/UserDefaults.h"

#include "platform/OwnerOnlyPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <map>

Q_LOGGING_CATEGORY(lcDefaults, "quorvex.defaults")

namespace {

const QString kDataMarker = QStringLiteral("$data");

std::mutex &registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// One live suite object per file, shared by every handle.
std::shared_ptr<UserDefaultsSuite> sharedSuite(const QString &filePath)
{
    static std::map<QString, std::weak_ptr<UserDefaultsSuite>> registry;
    const QString canonical = QFileInfo(filePath).absoluteFilePath();
    std::lock_guard lock(registryMutex());
    if (auto existing = registry[canonical].lock())
        return existing;
    auto suite = std::make_shared<UserDefaultsSuite>(canonical);
    registry[canonical] = suite;
    return suite;
}

} // namespace

UserDefaults UserDefaults::standard()
{
    return UserDefaults(QStringLiteral("standard"));
}

UserDefaults::UserDefaults(const QString &suiteName)
    : m_suite(sharedSuite(defaultDirectory() + QLatin1Char('/') + suiteName + QStringLiteral(".json")))
{
    Q_ASSERT(!suiteName.isEmpty() && !suiteName.contains(QLatin1Char('/')));
}

UserDefaults::UserDefaults(std::shared_ptr<UserDefaultsSuite> suite)
    : m_suite(std::move(suite))
{
}

UserDefaults UserDefaults::atPath(const QString &filePath)
{
    return UserDefaults(sharedSuite(filePath));
}

QString UserDefaults::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/QuorvexMail");
}

QString UserDefaults::filePath() const
{
    return m_suite->filePath();
}

std::optional<QJsonValue> UserDefaults::value(const QString &key) const
{
    return m_suite->value(key);
}

std::optional<QString> UserDefaults::string(const QString &key) const
{
    const auto stored = value(key);
    if (!stored || !stored->isString())
        return std::nullopt;
    return stored->toString();
}

std::optional<bool> UserDefaults::boolean(const QString &key) const
{
    const auto stored = value(key);
    if (!stored || !stored->isBool())
        return std::nullopt;
    return stored->toBool();
}

std::optional<double> UserDefaults::number(const QString &key) const
{
    const auto stored = value(key);
    if (!stored || !stored->isDouble())
        return std::nullopt;
    return stored->toDouble();
}

std::optional<qint64> UserDefaults::integer(const QString &key) const
{
    const auto stored = number(key);
    if (!stored || !std::isfinite(*stored) || std::trunc(*stored) != *stored)
        return std::nullopt;
    if (std::fabs(*stored) > 9007199254740992.0) // beyond exact doubles
        return std::nullopt;
    return static_cast<qint64>(*stored);
}

std::optional<QStringList> UserDefaults::stringList(const QString &key) const
{
    const auto stored = value(key);
    if (!stored || !stored->isArray())
        return std::nullopt;
    QStringList result;
    for (const QJsonValue &element : stored->toArray()) {
        if (!element.isString())
            return std::nullopt;
        result.append(element.toString());
    }
    return result;
}

std::optional<QJsonObject> UserDefaults::object(const QString &key) const
{
    const auto stored = value(key);
    if (!stored || !stored->isObject() || stored->toObject().contains(kDataMarker))
        return std::nullopt;
    return stored->toObject();
}

std::optional<QByteArray> UserDefaults::data(const QString &key) const
{
    const auto stored = value(key);
    if (!stored || !stored->isObject())
        return std::nullopt;
    const QJsonObject wrapper = stored->toObject();
    if (wrapper.size() != 1 || !wrapper.value(kDataMarker).isString())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(wrapper.value(kDataMarker).toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

bool UserDefaults::contains(const QString &key) const
{
    return value(key).has_value();
}

QStringList UserDefaults::keys() const
{
    return m_suite->keys();
}

void UserDefaults::set(const QString &key, const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull()) {
        remove(key);
        return;
    }
    m_suite->set(key, value);
}

void UserDefaults::setStringList(const QString &key, const QStringList &value)
{
    set(key, QJsonArray::fromStringList(value));
}

void UserDefaults::setData(const QString &key, const QByteArray &value)
{
    set(key, QJsonObject{{kDataMarker, QString::fromLatin1(value.toBase64())}});
}

void UserDefaults::remove(const QString &key)
{
    m_suite->remove(key);
}

UserDefaultsSuite::UserDefaultsSuite(QString filePath)
    : m_filePath(std::move(filePath))
{
    load();
}

void UserDefaultsSuite::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcDefaults) << "cannot read preferences file" << m_filePath;
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // Keep the unreadable file for inspection instead of overwriting it.
        qCWarning(lcDefaults) << "preferences file is not a JSON object; set aside" << m_filePath;
        file.close();
        QFile::rename(m_filePath, m_filePath + QStringLiteral(".corrupt"));
        return;
    }
    m_values = document.object();
}

bool UserDefaultsSuite::save(const QJsonObject &values) const
{
    // Suites name servers, user names and confirmed certificates: the folder
    // and the file are the user's alone, also when an older version or
    // another program left them open.
    if (!OwnerOnlyPaths::makeFolder(QFileInfo(m_filePath).absolutePath()))
        qCWarning(lcDefaults) << "cannot make the preferences folder private" << m_filePath;
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcDefaults) << "cannot write preferences file" << m_filePath;
        return false;
    }
    // The staged file takes the mode it is renamed with: set it before any
    // content is written.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCWarning(lcDefaults) << "cannot make preferences file private" << m_filePath;
        file.cancelWriting();
        return false;
    }
    file.write(QJsonDocument(values).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        qCWarning(lcDefaults) << "cannot replace preferences file" << m_filePath;
        return false;
    }
    return true;
}

std::optional<QJsonValue> UserDefaultsSuite::value(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        return std::nullopt;
    return *found;
}

QStringList UserDefaultsSuite::keys() const
{
    std::lock_guard lock(m_mutex);
    return m_values.keys();
}

void UserDefaultsSuite::set(const QString &key, const QJsonValue &value)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_values.value(key) == value && m_values.contains(key))
            return;
        m_values.insert(key, value);
        save(m_values);
    }
    emit changed(key);
}

void UserDefaultsSuite::remove(const QString &key)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_values.contains(key))
            return;
        m_values.remove(key);
        save(m_values);
    }
    emit changed(key);
}

bool UserDefaultsSuite::synchronize() const
{
    std::lock_guard lock(m_mutex);
    return save(m_values);
}

bool UserDefaults::synchronize() const
{
    return m_suite->synchronize();
}
