#pragma once

#include "domain/MailVerdicts.h"
#include "domain/TodoDetection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The local record of one mail message of the active account: the header
// fields synchronisation brings from the server, the visible body text, and
// the judgements made on this computer. Text fields are never absent; a text
// the server has not supplied is empty.
struct Email
{
    QString id;                // the server's item identifier; the record's identity
    QString changeKey;         // the server's version stamp of the item
    QString conversationId;    // empty until the server supplies it
    QString internetMessageId; // empty until the server supplies it
    QString subject;
    QString fromName;
    QString fromEmail;
    QString recipients; // To recipients joined with "; "
    std::optional<QDateTime> dateReceived;
    bool isRead = false;
    bool hasAttachments = false;
    bool isOutgoing = false; // sent from this mailbox (synchronised from Sent Items)
    bool isFlagged = false;
    QString body;     // visible plain text; empty until fetched
    QStringList tags; // tags set by the user first
    std::optional<TodoDetection> todoDetection;
    AIStatus aiStatus = AIStatus::pending;
    std::optional<QString> aiError;
    std::optional<SpamLabel> spamLabel;
    std::optional<double> spamScore; // written only while no explicit label exists
    std::optional<ActionLabel> actionLabel;
    std::optional<double> actionScore; // written only while no explicit label exists
    std::optional<TriageStatus> triageStatus;
    QString quorvexOperationId;          // stamped by outgoing delivery; empty for other mail
    QString folder = QStringLiteral("inbox"); // folder key: "inbox", "sentitems" or "folder:<id>"

    // The sender to show: the name, else the address, else "Unknown Sender".
    // A name of blanks counts as a name.
    QString fromDisplay() const;

    bool operator==(const Email &other) const = default;
};

size_t qHash(const Email &email, size_t seed = 0) noexcept;
