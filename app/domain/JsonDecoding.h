#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

// Reading records from their JSON forms. The rules every record follows:
// every non-optional key must be present with the right type; an optional key
// may be missing or null; unknown keys are ignored. Any violation throws
// DecodingError naming the key.
class DecodingError : public std::runtime_error
{
public:
    DecodingError(const QString &key, const QString &problem);
    QString key() const { return m_key; }

private:
    QString m_key;
};

namespace Json {

QJsonObject parseObject(const QByteArray &bytes); // throws DecodingError

QString requireString(const QJsonObject &object, const QString &key);
bool requireBool(const QJsonObject &object, const QString &key);
double requireDouble(const QJsonObject &object, const QString &key);
// A number without fractional part that fits in 64 bits.
qint64 requireInt(const QJsonObject &object, const QString &key);
QJsonArray requireArray(const QJsonObject &object, const QString &key);
QJsonObject requireObject(const QJsonObject &object, const QString &key);
QStringList requireStringList(const QJsonObject &object, const QString &key);

std::optional<QString> optionalString(const QJsonObject &object, const QString &key);
std::optional<bool> optionalBool(const QJsonObject &object, const QString &key);
std::optional<double> optionalDouble(const QJsonObject &object, const QString &key);
std::optional<qint64> optionalInt(const QJsonObject &object, const QString &key);
std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key);
std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key);

// Parses a raw text into an enumeration through its fromRaw; an unknown text
// is a decoding error.
template<typename Enum, typename FromRaw>
Enum requireEnum(const QJsonObject &object, const QString &key, FromRaw fromRaw)
{
    const QString raw = requireString(object, key);
    const std::optional<Enum> parsed = fromRaw(raw);
    if (!parsed)
        throw DecodingError(key, QStringLiteral("unknown value \"%1\"").arg(raw));
    return *parsed;
}

template<typename Enum, typename FromRaw>
std::optional<Enum> optionalEnum(const QJsonObject &object, const QString &key, FromRaw fromRaw)
{
    const std::optional<QString> raw = optionalString(object, key);
    if (!raw)
        return std::nullopt;
    const std::optional<Enum> parsed = fromRaw(*raw);
    if (!parsed)
        throw DecodingError(key, QStringLiteral("unknown value \"%1\"").arg(*raw));
    return parsed;
}

// Points in time as plain numbers of seconds, in the two epochs records use.
QDateTime fromSecondsSince1970(double seconds);
double secondsSince1970(const QDateTime &time);
QDateTime fromSecondsSince2001(double seconds);
double secondsSince2001(const QDateTime &time);

} // namespace Json
