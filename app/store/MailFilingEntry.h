#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One automatic filing of a message as the folder activity log shows it.
struct MailFilingEntry
{
    qint64 id = 0;
    QString internetMessageId;
    QString subject;
    QString fromDisplay;
    QString tag;
    QString fromFolder;
    QString toFolder;
    QDateTime movedAt;
    std::optional<QDateTime> undoneAt; // when the message was moved back

    bool operator==(const MailFilingEntry &) const = default;
};
