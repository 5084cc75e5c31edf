#pragma once

#include "graph/GraphRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What the Graph client's operations read out of its records and error
// bodies. Pure functions, safe on any thread.
namespace GraphRecordText {

// The name of a sender or recipient, trimmed of white space and line breaks;
// the address as received when the name is missing or blank; otherwise
// empty.
QString displayName(const std::optional<GRecipient> &recipient);

// The addresses of `recipients` in order; recipients without an address and
// empty addresses are left out, names are not used.
QStringList addressList(const std::optional<QList<GRecipient>> &recipients);

// The visible text of a message body: an HTML body (content type "html" in
// any letter case) reduced to what a reader sees, any other body with only
// its invisible characters removed. Empty without a body.
QString normalizedBody(const std::optional<GBody> &body);

// The attachment identifier handed out by the attachment listing: the
// message identifier, U+001F and the attachment identifier.
struct CompositeAttachmentID
{
    QString messageID;
    QString attachmentID;

    bool operator==(const CompositeAttachmentID &) const = default;
};

QString compositeAttachmentID(const QString &messageID, const QString &attachmentID);

// The two identifiers of a composite attachment identifier, split at the
// first U+001F (a later one stays in attachmentID); none when there is no
// separator or either side is empty.
std::optional<CompositeAttachmentID> splitCompositeAttachmentID(const QString &compositeID);

// The "code" and "message" of the "error" object of a Graph error body,
// the non-empty ones joined with ": " (so an error object without either
// gives an empty text); none for any other body. Never fails.
std::optional<QString> errorDetail(const QByteArray &body);

} // namespace GraphRecordText
