#pragma once

#include <QSet>
#include <QString>

// The composer draft a message send consumes: the sent text and files are
// cleared from the stored drafts in the send's own transaction.
struct TeamChatDraftSubmission
{
    QString accountID;
    QString workspaceID;
    QString text;
    QSet<QString> attachmentIDs;

    bool operator==(const TeamChatDraftSubmission &) const = default;
};
