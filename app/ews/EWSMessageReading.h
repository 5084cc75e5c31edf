#pragma once

#include "domain/EWSAttachmentInfo.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// What the GetItem readings of message content share: the request, the
// reduction of a body to the text a reader sees, and the fields of one
// attachment in a message's Attachments list.
namespace EWSMessageReading {

// A GetItem body: the IdOnly shape, BodyType "Best" when `bestBodyType`, one
// FieldURI per entry of `fieldURIs` in order, and one ItemId (escaped, without
// change key) per identifier in order, duplicates included.
QString getItemRequest(const QStringList &itemIds, bool bestBodyType, const QStringList &fieldURIs);

// The visible text of a body as the server sent it: trimmed; a text body
// only loses its invisible characters, an HTML body is reduced to the text a
// reader sees (tags stripped when it does not parse).
QString visibleBodyText(const QString &bodyText, bool isHTML);

// An attachment's Size: a decimal count of bytes. Absent when the text is
// empty, not a whole number, beyond 64 bits, or negative.
std::optional<qint64> attachmentSize(QStringView text);

// FileAttachment and ItemAttachment: the elements that open one attachment.
bool isAttachmentElement(QStringView name);

// Tells the SOAP envelope's Body from an item's Body: both have the local
// name "Body", and only the one directly inside the Envelope is the SOAP
// body. Told every element start and end, in document order.
class EnvelopeBodyTracker
{
public:
    // True when the started element is the envelope's Body.
    bool enter(QStringView name);
    // True when the ended element is the envelope's Body.
    bool leave(QStringView name);

private:
    int m_depth = 0;
    int m_envelopeDepth = -1; // depth of the open Envelope; -1 when none is open
};

// The fields of the attachment being read.
struct AttachmentFields
{
    QString id;
    QString name;
    QString contentType;
    bool isInline = false;
    bool isFile = false;
    std::optional<qint64> size;

    // Starts the attachment opened by `element`, one of the attachment
    // elements.
    void begin(QStringView element);
    // Stores Name, ContentType, IsInline or Size from the element's trimmed
    // text; false for any other element.
    bool read(QStringView element, const QString &trimmedText);
    EWSAttachmentInfo info() const { return EWSAttachmentInfo{id, name, contentType, isFile, size}; }
};

} // namespace EWSMessageReading
