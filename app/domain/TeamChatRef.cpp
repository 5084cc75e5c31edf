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

void appendUnicodeEscape(QByteArray &out, char16_t unit)
{
    out.append("\\u").append(QByteArray::number(unit, 16).rightJustified(4, '0'));
}

// A JSON string literal (RFC 8259 §7): quote, backslash and control
// characters escaped, everything else written as UTF-8. A lone surrogate has
// no UTF-8 form (converting it would give a replacement character), so it is
// written as its \u escape, which reads back as the same unit: a reference
// received with one is stored and sent on unchanged.
void appendJsonString(QByteArray &out, const QString &text)
{
    out.append('"');
    const QStringView view(text);
    qsizetype plainStart = 0;
    const auto flushPlain = [&](qsizetype end) {
        if (end > plainStart)
            out.append(view.mid(plainStart, end - plainStart).toUtf8());
    };
    for (qsizetype i = 0; i < view.size(); ++i) {
        const char16_t unit = view[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < view.size() && QChar::isLowSurrogate(view[i + 1].unicode())) {
            ++i; // a pair stays in the plain run
            continue;
        }
        const char *escape = nullptr;
        switch (unit) {
        case u'"':
            escape = "\\\"";
            break;
        case u'\\':
            escape = "\\\\";
            break;
        case u'\b':
            escape = "\\b";
            break;
        case u'\f':
            escape = "\\f";
            break;
        case u'\n':
            escape = "\\n";
            break;
        case u'\r':
            escape = "\\r";
            break;
        case u'\t':
            escape = "\\t";
            break;
        default:
            if (unit >= 0x20 && !QChar::isSurrogate(unit))
                continue;
        }
        flushPlain(i);
        if (escape)
            out.append(escape);
        else
            appendUnicodeEscape(out, unit);
        plainStart = i + 1;
    }
    flushPlain(view.size());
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
