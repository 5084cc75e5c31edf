#include "chat/TeamChatAttachment.h"

#include "domain/JsonDecoding.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

constexpr qsizetype kMaxIdentifierBytes = 128;
constexpr qsizetype kMaxFileNameBytes = 200;

bool isAsciiAlphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Explicit embedding, override and isolate controls: they can make a file
// name read differently from what it is.
bool isBidirectionalControl(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isControlOrFormat(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

bool isLowerHexDigest(const QString &text)
{
    if (text.size() != 64)
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    });
}

} // namespace

bool TeamChatAttachment::validIdentifier(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty() || bytes.size() > kMaxIdentifierBytes)
        return false;
    return std::all_of(bytes.cbegin(), bytes.cend(),
                       [](char c) { return isAsciiAlphanumeric(c) || c == '_' || c == '-'; });
}

bool TeamChatAttachment::validFileName(const QString &name)
{
    const QByteArray bytes = name.toUtf8();
    if (bytes.isEmpty() || bytes.size() > kMaxFileNameBytes)
        return false;
    if (name.startsWith(u'.'))
        return false;
    if (name.trimmed() != name)
        return false;
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u':'))
        return false;
    for (const char32_t c : name.toUcs4()) {
        if (isControlOrFormat(c) || isBidirectionalControl(c))
            return false;
    }
    return true;
}

std::optional<QString> TeamChatAttachment::contentTypeFor(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const QString extension = fileName.mid(dot + 1).toLower();
    static const QList<std::pair<QString, QString>> types = {
        {QStringLiteral("pdb"), QStringLiteral("chemical/x-pdb")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},
        {QStringLiteral("tsv"), QStringLiteral("text/tab-separated-values")},
        {QStringLiteral("md"), QStringLiteral("text/markdown")},
    };
    for (const auto &[known, type] : types) {
        if (known == extension)
            return type;
    }
    return std::nullopt;
}

bool TeamChatAttachment::isValid() const
{
    if (!validIdentifier(id) || !validFileName(fileName))
        return false;
    if (byteCount < 1 || byteCount > kMaxByteCount)
        return false;
    const std::optional<QString> expected = contentTypeFor(fileName);
    if (!expected)
        return false;
    const bool typeMatches = contentType == *expected
        || (expected->startsWith(u"text/") && contentType == *expected + QStringLiteral("; charset=utf-8"));
    return typeMatches && isLowerHexDigest(sha256);
}

std::optional<TeamChatAttachment::Detail> TeamChatAttachment::Detail::decode(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    try {
        const QJsonObject object = document.object();
        Detail detail;
        detail.byteCount = Json::requireInt(object, QStringLiteral("byteCount"));
        detail.contentType = Json::requireString(object, QStringLiteral("contentType"));
        detail.sha256 = Json::requireString(object, QStringLiteral("sha256"));
        return detail;
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

QList<TeamChatAttachment> TeamChatAttachment::fromRefs(const QList<TeamChatRef> &refs)
{
    QList<TeamChatAttachment> attachments;
    for (const TeamChatRef &ref : refs) {
        if (ref.kind != u"attachment")
            continue;
        const std::optional<Detail> detail = Detail::decode(ref.detail);
        if (!detail)
            continue;
        TeamChatAttachment attachment;
        attachment.id = ref.key;
        attachment.fileName = ref.label;
        attachment.contentType = detail->contentType;
        attachment.byteCount = detail->byteCount;
        attachment.sha256 = detail->sha256;
        if (attachment.isValid())
            attachments.append(attachment);
    }
    return attachments;
}

QJsonObject TeamChatAttachment::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("fileName"), fileName},
        {QStringLiteral("contentType"), contentType},
        {QStringLiteral("byteCount"), byteCount},
        {QStringLiteral("sha256"), sha256},
    };
    if (createdAt)
        object.insert(QStringLiteral("createdAt"), *createdAt);
    if (expiresAt)
        object.insert(QStringLiteral("expiresAt"), *expiresAt);
    return object;
}

TeamChatAttachment TeamChatAttachment::fromJson(const QJsonObject &object)
{
    TeamChatAttachment attachment;
    attachment.id = Json::requireString(object, QStringLiteral("id"));
    attachment.fileName = Json::requireString(object, QStringLiteral("fileName"));
    attachment.contentType = Json::requireString(object, QStringLiteral("contentType"));
    attachment.byteCount = Json::requireInt(object, QStringLiteral("byteCount"));
    attachment.sha256 = Json::requireString(object, QStringLiteral("sha256"));
    attachment.createdAt = Json::optionalInt(object, QStringLiteral("createdAt"));
    attachment.expiresAt = Json::optionalInt(object, QStringLiteral("expiresAt"));
    return attachment;
}
