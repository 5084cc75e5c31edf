#pragma once

#include <QByteArray>

// SQL conditions over the emails table shared by the mail readers.
namespace MailConditions {

// Blocked senders are hidden, not deleted: readers that show, count or
// search mail add this. NOT EXISTS rather than NOT IN, so that a NULL address
// in blocked_senders cannot hide every message.
inline constexpr char senderNotBlocked[] =
    "NOT EXISTS (SELECT 1 FROM blocked_senders WHERE blocked_senders.address = unicode_lower(emails.from_email))";

// Received mail whose analysis is still pending, from a sender not blocked.
inline const QByteArray analysisWaiting =
    QByteArray("ai_status = 'pending' AND is_outgoing = 0 AND ") + senderNotBlocked;

} // namespace MailConditions
