#include "domain/TeamChatRef.h"

#include "domain/Hashing.h"
#include "domain/JsonDecoding.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString kKindKey = QStringLiteral("kind");
const QString kLabelKey = QStringLiteral("label");
const QString kDetailKey = QStringLiteral("detail");
const QString kKeyKey = QStringLiteral("key");

// A JSON string literal (RFC 8259 §7): quote, backslash and control
// characters escaped, everything else written as UTF-8.
void appendJsonString(QByteArray &out, const QString &text)
{
    out.append('"');
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (byte < 0x20)
                out.append("\\u00").append(QByteArray::number(byte, 16).rightJustified(2, '0'));
            else
                out.append(c);
        }
    }
    out.append('"');
}

void appendRef(QByteArray &out, const TeamChatRef &ref)
{
    out.append("{\"kind\":");
    appendJsonString(out, ref.kind);
    out.append(",\"label\":");
    appendJsonString(out, ref.label);
    out.append(",\"detail\":");
    appendJsonString(out, ref.detail);
    out.append(",\"key\":");
    appendJsonString(out, ref.key);
    out.append('}');
}

} // namespace

QString TeamChatRef::id() const
{
    return kind + u':' + key + u':' + label;
}

QString TeamChatRef::icon() const
{
    if (kind == u"person")
        return QStringLiteral("person");
    if (kind == u"todo")
        return QStringLiteral("checkmark.circle");
    if (kind == u"grant")
        return QStringLiteral("diamond");
    if (kind == u"email")
        return QStringLiteral("envelope");
    return QStringLiteral("link");
}

QJsonObject TeamChatRef::toJson() const
{
    return QJsonObject{{kKindKey, kind}, {kLabelKey, label}, {kDetailKey, detail}, {kKeyKey, key}};
}

TeamChatRef TeamChatRef::fromJson(const QJsonObject &object)
{
    return TeamChatRef{
        Json::requireString(object, kKindKey),
        Json::requireString(object, kLabelKey),
        Json::requireString(object, kDetailKey),
        Json::requireString(object, kKeyKey),
    };
}

QByteArray TeamChatRef::toJsonBytes() const
{
    QByteArray out;
    appendRef(out, *this);
    return out;
}

QByteArray TeamChatRef::encodeList(const QList<TeamChatRef> &refs)
{
    QByteArray out("[");
    for (qsizetype i = 0; i < refs.size(); ++i) {
        if (i > 0)
            out.append(',');
        appendRef(out, refs.at(i));
    }
    out.append(']');
    return out;
}

QList<TeamChatRef> TeamChatRef::decodeList(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QString(), error.errorString());
    if (!document.isArray())
        throw DecodingError(QString(), QStringLiteral("not an array"));
    QList<TeamChatRef> refs;
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject())
            throw DecodingError(QString(), QStringLiteral("element is not an object"));
        refs.append(fromJson(element.toObject()));
    }
    return refs;
}

size_t qHash(const TeamChatRef &ref, size_t seed)
{
    return Hashing::combine(seed, ref.kind, ref.label, ref.detail, ref.key);
}
