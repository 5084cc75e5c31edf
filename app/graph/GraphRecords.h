#pragma once

#include <QList>
#include <QString>

#include <optional>

// The parts of Microsoft Graph v1.0 resources that the Graph client reads,
// as the server sent them: texts untrimmed and in their own case, timestamps
// still text. Every field but the identifiers and a page's `value` may be
// missing. Read from response bodies by GraphRecordDecoding and turned into
// the shared mail records right after; never written back.

struct GEmailAddress
{
    std::optional<QString> name;
    std::optional<QString> address;

    bool operator==(const GEmailAddress &) const = default;
};

// One sender or recipient.
struct GRecipient
{
    std::optional<GEmailAddress> emailAddress;

    bool operator==(const GRecipient &) const = default;
};

// A message body; `contentType` is "html" or "text" in any letter case.
struct GBody
{
    std::optional<QString> contentType;
    std::optional<QString> content;

    bool operator==(const GBody &) const = default;
};

// The mark of a delta entry whose message left the folder.
struct GRemoved
{
    std::optional<QString> reason;

    bool operator==(const GRemoved &) const = default;
};

// One single-value extended property, such as the operation identifier that
// outgoing delivery stamps on its drafts.
struct GExtendedProperty
{
    std::optional<QString> id;
    std::optional<QString> value;

    bool operator==(const GExtendedProperty &) const = default;
};

// A message, or a delta entry for one.
struct GMessage
{
    QString id;
    std::optional<QString> changeKey;
    std::optional<QString> subject;
    std::optional<QString> bodyPreview;
    std::optional<bool> isRead;
    std::optional<bool> hasAttachments;
    std::optional<QString> receivedDateTime;
    std::optional<QString> sentDateTime;
    std::optional<QString> internetMessageId;
    std::optional<QString> conversationId;
    std::optional<GRecipient> from;
    std::optional<QList<GRecipient>> toRecipients;
    std::optional<QList<GRecipient>> ccRecipients;
    std::optional<QList<GRecipient>> bccRecipients;
    std::optional<QList<GRecipient>> replyTo;
    std::optional<bool> isDraft;
    std::optional<QString> etag; // "@odata.etag"
    std::optional<GBody> body;
    std::optional<QString> meetingMessageType;
    // "@odata.type"; holds "eventMessage" (in some letter case) for meeting
    // messages.
    std::optional<QString> odataType;
    std::optional<GRemoved> removed; // "@removed"
    std::optional<QList<GExtendedProperty>> singleValueExtendedProperties;

    bool operator==(const GMessage &) const = default;
};

// A mail folder.
struct GFolder
{
    QString id;
    std::optional<QString> displayName;
    std::optional<QString> parentFolderId;
    std::optional<qint64> totalItemCount;
    std::optional<qint64> unreadItemCount;
    std::optional<qint64> childFolderCount;

    bool operator==(const GFolder &) const = default;
};

// One attachment of a message, without its content.
struct GAttachment
{
    QString id;
    std::optional<QString> name;
    std::optional<QString> contentType;
    std::optional<qint64> size; // bytes
    std::optional<bool> isInline;
    // "@odata.type"; contains "fileAttachment" for a file.
    std::optional<QString> odataType;

    bool operator==(const GAttachment &) const = default;
};

// A wall-clock time and the name of its zone.
struct GDateTimeTimeZone
{
    std::optional<QString> dateTime;
    std::optional<QString> timeZone;

    bool operator==(const GDateTimeTimeZone &) const = default;
};

struct GLocation
{
    std::optional<QString> displayName;

    bool operator==(const GLocation &) const = default;
};

// The user's answer to an event.
struct GResponseStatus
{
    std::optional<QString> response;

    bool operator==(const GResponseStatus &) const = default;
};

// A calendar event.
struct GEvent
{
    QString id;
    std::optional<QString> changeKey;
    std::optional<QString> subject;
    std::optional<GDateTimeTimeZone> start;
    std::optional<GDateTimeTimeZone> end;
    std::optional<bool> isAllDay;
    std::optional<GLocation> location;
    std::optional<GResponseStatus> responseStatus;

    bool operator==(const GEvent &) const = default;
};

// A meeting message with its event expanded.
struct GEventMessageDetail
{
    std::optional<QString> meetingMessageType;
    std::optional<GEvent> event;

    bool operator==(const GEventMessageDetail &) const = default;
};

// One page of a collection or of a delta query. The links are absolute
// addresses as the server gave them; check them before following one.
template<typename Element>
struct GCollection
{
    QList<Element> value;
    std::optional<QString> nextLink;  // "@odata.nextLink"
    std::optional<QString> deltaLink; // "@odata.deltaLink"

    bool operator==(const GCollection &) const = default;
};
