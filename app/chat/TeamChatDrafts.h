#pragma once

#include "chat/TeamChatAttachment.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

// The unsent state of every team chat composer of one account in one lab
// workspace. A thread is addressed by its root message id; an empty root id
// means the channel composer. Two values are equal when all eight maps are.
struct TeamChatDrafts
{
    using Mentions = QMap<QString, QString>; // mention label → member id
    using Attachments = QList<TeamChatAttachment>;

    QMap<QString, QString> channelDrafts;          // channel id → text
    QMap<QString, Mentions> channelDraftMentions;  // channel id → mentions
    QMap<QString, QString> threadDrafts;           // root id → text
    QMap<QString, Mentions> threadDraftMentions;   // root id → mentions
    QMap<QString, QString> threadDraftChannelIDs;  // root id → channel id
    QMap<QString, Attachments> channelAttachments; // channel id → files waiting; never empty
    QMap<QString, Attachments> threadAttachments;  // root id → files waiting; never empty
    // Plate draft key → the plate composer's draft in its own JSON form; kept
    // and compared as a whole value.
    QMap<QString, QJsonObject> plateEditors;

    // The composer's waiting attachments; empty when there is no entry.
    Attachments attachments(const QString &channelID, const QString &rootID) const;
    // Replaces them; an empty list removes the entry. A thread's non-empty
    // list also records the thread's channel.
    void setAttachments(const Attachments &attachments, const QString &channelID, const QString &rootID);

    // Removes what a successful send took from a composer: the sent
    // attachments always, the text (with its mentions) only while it is still
    // exactly the sent text, so that words typed after the send began stay.
    // For a thread the channel entry goes with the text once no attachment is
    // left. Plate editors are never touched.
    void clearSubmitted(const QString &channelID, const QString &rootID, const QString &text,
                        const QSet<QString> &attachmentIDs);

    // Applies onto this value (the copy read from the store) the entries that
    // differ between `from` and `to`, and the entries `retryingFields` names
    // (a map's prefix, such as "channelText:", followed by the key), each
    // taking its content in `to` (removed when `to` lacks it). Every other
    // entry stays as stored.
    void merge(const TeamChatDrafts &from, const TeamChatDrafts &to, const QSet<QString> &retryingFields);

    // One JSON object with all eight maps under their field names, empty
    // maps as {}.
    QByteArray toJsonBytes() const;
    // Missing or null maps read as empty; anything else of the wrong shape,
    // or bytes that are no JSON object, fail the whole value. Throws
    // DecodingError.
    static TeamChatDrafts fromJsonBytes(const QByteArray &bytes);

    bool operator==(const TeamChatDrafts &) const = default;
};
