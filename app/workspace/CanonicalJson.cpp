#include "workspace/CanonicalJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Reals above this are written in exponent form: beyond it not every integer
// is representable, and the other clients switch there too.
constexpr double kLargestPlainReal = 9007199254740992.0; // 2^53
constexpr double kSmallestPlainReal = 0.0001;

// Code point order (the order of the UTF-8 bytes), not UTF-16 unit order.
bool codePointLess(const QString &a, const QString &b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

void writeValue(QByteArray &out, const QJsonValue &value);

void writeObject(QByteArray &out, const QJsonObject &object)
{
    QStringList keys = object.keys();
    std::sort(keys.begin(), keys.end(), codePointLess);
    out += '{';
    bool first = true;
    for (const QString &key : keys) {
        if (!first)
            out += ',';
        first = false;
        out += CanonicalJson::string(key);
        out += ':';
        writeValue(out, object.value(key));
    }
    out += '}';
}

void writeArray(QByteArray &out, const QJsonArray &array)
{
    out += '[';
    bool first = true;
    for (const QJsonValue &element : array) {
        if (!first)
            out += ',';
        first = false;
        writeValue(out, element);
    }
    out += ']';
}

void writeValue(QByteArray &out, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double: {
        // An integer keeps its digits. Beyond 2^53 it is written like a real:
        // Qt may hold an integral real as an integer, and the text must not
        // depend on that.
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong && std::fabs(value.toDouble()) <= kLargestPlainReal)
            out += QByteArray::number(variant.toLongLong());
        else
            out += CanonicalJson::number(value.toDouble());
        break;
    }
    case QJsonValue::String:
        out += CanonicalJson::string(value.toString());
        break;
    case QJsonValue::Array:
        writeArray(out, value.toArray());
        break;
    case QJsonValue::Object:
        writeObject(out, value.toObject());
        break;
    }
}

} // namespace

namespace CanonicalJson {

QByteArray write(const QJsonValue &value)
{
    QByteArray out;
    writeValue(out, value);
    return out;
}

QByteArray number(double value)
{
    if (!std::isfinite(value))
        throw EncodingError("a JSON number must be finite");
    const double magnitude = std::fabs(value);
    const bool exponent = (magnitude != 0 && magnitude < kSmallestPlainReal) || magnitude > kLargestPlainReal;
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                                      exponent ? std::chars_format::scientific
                                                               : std::chars_format::fixed);
    return QByteArray(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

QByteArray string(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            escaped += c;
            escaped += text.at(++i);
            continue;
        }
        if (c.isSurrogate()) {
            escaped += QChar(QChar::ReplacementCharacter);
            continue;
        }
        switch (c.unicode()) {
        case u'"':
            escaped += QLatin1String("\\\"");
            break;
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        case u'\b':
            escaped += QLatin1String("\\b");
            break;
        case u'\f':
            escaped += QLatin1String("\\f");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    escaped += QLatin1Char('"');
    return escaped.toUtf8();
}

bool equalText(const QString &a, const QString &b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool equal(const QJsonValue &a, const QJsonValue &b)
{
    const bool aAbsent = a.isUndefined();
    const bool bAbsent = b.isUndefined();
    if (aAbsent || bAbsent)
        return aAbsent == bAbsent;
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return true;
    case QJsonValue::Bool:
        return a.toBool() == b.toBool();
    case QJsonValue::Double: {
        const QVariant left = a.toVariant();
        const QVariant right = b.toVariant();
        if (left.typeId() == QMetaType::LongLong && right.typeId() == QMetaType::LongLong)
            return left.toLongLong() == right.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    case QJsonValue::String:
        return equalText(a.toString(), b.toString());
    case QJsonValue::Array: {
        const QJsonArray left = a.toArray();
        const QJsonArray right = b.toArray();
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i) {
            if (!equal(left.at(i), right.at(i)))
                return false;
        }
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject left = a.toObject();
        const QJsonObject right = b.toObject();
        if (left.size() != right.size())
            return false;
        for (auto it = left.constBegin(); it != left.constEnd(); ++it) {
            const auto other = right.constFind(it.key());
            if (other == right.constEnd() || !equal(it.value(), other.value()))
                return false;
        }
        return true;
    }
    }
    return false;
}

} // namespace CanonicalJson
