#pragma once

#include <QHash>
#include <QString>

// The counts of the mail list's scope chip row for one folder.
struct MailScopedChipCounts
{
    QString folderKey; // the folder the counts belong to; empty for the mailbox-wide figures
    qint64 all = 0;    // messages in the folder
    qint64 team = 0;   // messages of current lab members
    QHash<QString, qint64> groups; // person group identifier → messages
    QHash<QString, qint64> byTag;  // tag name → messages
    qint64 untagged = 0;

    bool operator==(const MailScopedChipCounts &) const = default;
};
