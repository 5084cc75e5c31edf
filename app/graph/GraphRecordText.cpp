#include "graph/GraphRecordText.h"

#include "mail/VisibleEmailText.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr char16_t graphCompositeSeparator = u'\u001F';

} // namespace

namespace GraphRecordText {

QString displayName(const std::optional<GRecipient> &recipient)
{
    if (!recipient || !recipient->emailAddress)
        return QString();
    const GEmailAddress &emailAddress = *recipient->emailAddress;
    const QString name = emailAddress.name.value_or(QString()).trimmed();
    if (!name.isEmpty())
        return name;
    return emailAddress.address.value_or(QString());
}

QStringList addressList(const std::optional<QList<GRecipient>> &recipients)
{
    QStringList addresses;
    if (!recipients)
        return addresses;
    for (const GRecipient &recipient : *recipients) {
        if (!recipient.emailAddress || !recipient.emailAddress->address)
            continue;
        const QString &address = *recipient.emailAddress->address;
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

QString normalizedBody(const std::optional<GBody> &body)
{
    if (!body)
        return QString();
    const QString content = body->content.value_or(QString());
    if (body->contentType.value_or(QString()).toLower() != QLatin1String("html"))
        return VisibleEmailText::strippingInvisibleCharacters(content);
    return VisibleEmailText::visibleText(content);
}

QString compositeAttachmentID(const QString &messageID, const QString &attachmentID)
{
    return messageID + QChar(graphCompositeSeparator) + attachmentID;
}

std::optional<CompositeAttachmentID> splitCompositeAttachmentID(const QString &compositeID)
{
    const qsizetype separator = compositeID.indexOf(QChar(graphCompositeSeparator));
    if (separator < 0)
        return std::nullopt;
    CompositeAttachmentID parts{compositeID.left(separator), compositeID.mid(separator + 1)};
    if (parts.messageID.isEmpty() || parts.attachmentID.isEmpty())
        return std::nullopt;
    return parts;
}

std::optional<QString> errorDetail(const QByteArray &body)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue error = document.object().value(QStringLiteral("error"));
    if (!error.isObject())
        return std::nullopt;
    const QJsonObject errorObject = error.toObject();
    QStringList parts;
    for (const QString &key : {QStringLiteral("code"), QStringLiteral("message")}) {
        const QJsonValue part = errorObject.value(key);
        if (part.isString() && !part.toString().isEmpty())
            parts.append(part.toString());
    }
    return parts.join(QStringLiteral(": "));
}

} // namespace GraphRecordText
