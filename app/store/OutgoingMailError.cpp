#include "store/OutgoingMailError.h"

OutgoingMailError::OutgoingMailError(Kind kind) : m_kind(kind)
{
    m_what = localizedDescription().toUtf8();
}

QString OutgoingMailError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::missingDraft:
        return QStringLiteral("This local draft no longer exists.");
    case Kind::wrongDraftKind:
        return QStringLiteral(
            "This Outbox item belongs to a different composer. Close it and resume the draft again.");
    case Kind::sourceMessageMissing:
        return QStringLiteral(
            "The original message is no longer available locally. Sync the mailbox and try again.");
    case Kind::missingRecipients:
        return QStringLiteral("Add at least one recipient in To, Cc, or Bcc.");
    case Kind::emptyBody:
        return QStringLiteral("Write a message before sending it.");
    case Kind::sendAlreadyInProgress:
        return QStringLiteral("This message is already being sent.");
    case Kind::deliveryMustBeChecked:
        return QStringLiteral("Exchange may already have sent this message. Check delivery before "
                              "trying anything that could create a duplicate.");
    case Kind::alreadySent:
        return QStringLiteral("This message was already sent.");
    case Kind::discardUnsafe:
        return QStringLiteral("A message with an uncertain delivery result cannot be discarded "
                              "until its delivery is checked.");
    case Kind::restoreInProgress:
        return QStringLiteral(
            "Wait for local backup restoration to finish before editing or sending mail.");
    case Kind::serverDraftChanged:
        return QStringLiteral("The saved Exchange draft has changed or cannot be safely updated. Its "
                              "text and attachments have been kept. Finish that draft in Outlook; "
                              "your local edits remain in Drafts or Outbox.");
    case Kind::unresolvedPlaceholders:
        return QStringLiteral("Resolve the remaining placeholders before sending.");
    }
    return QString();
}
