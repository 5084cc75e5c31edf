#include "domain/JsonDecoding.h"

#include <QJsonDocument>

#include <cmath>

namespace {

// Seconds between 1970-01-01 and 2001-01-01, both UTC.
constexpr double kReferenceDateOffset = 978307200.0;

QJsonValue presentValue(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        throw DecodingError(key, QStringLiteral("missing"));
    return value;
}

bool isAbsent(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isUndefined() || value.isNull();
}

qint64 integral(const QString &key, double number)
{
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9007199254740992.0)
        throw DecodingError(key, QStringLiteral("not an integer"));
    return static_cast<qint64>(number);
}

} // namespace

DecodingError::DecodingError(const QString &key, const QString &problem)
    : std::runtime_error(QStringLiteral("%1: %2").arg(key, problem).toStdString())
    , m_key(key)
{
}

namespace Json {

QJsonObject parseObject(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QString(), error.errorString());
    if (!document.isObject())
        throw DecodingError(QString(), QStringLiteral("not an object"));
    return document.object();
}

QString requireString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = presentValue(object, key);
    if (!value.isString())
        throw DecodingError(key, QStringLiteral("not a string"));
    return value.toString();
}

bool requireBool(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = presentValue(object, key);
    if (!value.isBool())
        throw DecodingError(key, QStringLiteral("not a boolean"));
    return value.toBool();
}

double requireDouble(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = presentValue(object, key);
    if (!value.isDouble())
        throw DecodingError(key, QStringLiteral("not a number"));
    return value.toDouble();
}

qint64 requireInt(const QJsonObject &object, const QString &key)
{
    return integral(key, requireDouble(object, key));
}

QJsonArray requireArray(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = presentValue(object, key);
    if (!value.isArray())
        throw DecodingError(key, QStringLiteral("not an array"));
    return value.toArray();
}

QJsonObject requireObject(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = presentValue(object, key);
    if (!value.isObject())
        throw DecodingError(key, QStringLiteral("not an object"));
    return value.toObject();
}

QStringList requireStringList(const QJsonObject &object, const QString &key)
{
    QStringList result;
    for (const QJsonValue &element : requireArray(object, key)) {
        if (!element.isString())
            throw DecodingError(key, QStringLiteral("element is not a string"));
        result.append(element.toString());
    }
    return result;
}

std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return std::nullopt;
    return requireString(object, key);
}

std::optional<bool> optionalBool(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return std::nullopt;
    return requireBool(object, key);
}

std::optional<double> optionalDouble(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return std::nullopt;
    return requireDouble(object, key);
}

std::optional<qint64> optionalInt(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return std::nullopt;
    return requireInt(object, key);
}

std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return std::nullopt;
    return requireArray(object, key);
}

std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key)
{
    if (isAbsent(object, key))
        return std::nullopt;
    return requireObject(object, key);
}

QDateTime fromSecondsSince1970(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000.0)), Qt::UTC);
}

double secondsSince1970(const QDateTime &time)
{
    return static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0;
}

QDateTime fromSecondsSince2001(double seconds)
{
    return fromSecondsSince1970(seconds + kReferenceDateOffset);
}

double secondsSince2001(const QDateTime &time)
{
    return secondsSince1970(time) - kReferenceDateOffset;
}

} // namespace Json
