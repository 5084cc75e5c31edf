#pragma once

#include <QString>
#include <QStringList>

// The To, Cc and Bcc addresses of an outgoing message. Built through
// normalised(): every address trimmed and lower-cased, no empty entry, and no
// address twice in the whole record (To wins over Cc, Cc over Bcc). Equal only
// in the same order.
struct OutgoingRecipients
{
    QStringList to;
    QStringList cc;
    QStringList bcc;

    static OutgoingRecipients normalised(const QStringList &to, const QStringList &cc, const QStringList &bcc);

    // One line for lists and status texts: "To: a; b — Cc: c — Bcc: d", each
    // empty list left out; empty when all three are.
    QString summary() const;

    bool operator==(const OutgoingRecipients &) const = default;
};
