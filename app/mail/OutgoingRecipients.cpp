#include "mail/OutgoingRecipients.h"

#include <QSet>

OutgoingRecipients OutgoingRecipients::normalised(const QStringList &to, const QStringList &cc, const QStringList &bcc)
{
    QSet<QString> seen;
    const auto unseen = [&seen](const QStringList &entries) {
        QStringList result;
        for (const QString &entry : entries) {
            const QString address = entry.trimmed().toLower();
            if (address.isEmpty() || seen.contains(address))
                continue;
            seen.insert(address);
            result.append(address);
        }
        return result;
    };
    OutgoingRecipients recipients;
    recipients.to = unseen(to);
    recipients.cc = unseen(cc);
    recipients.bcc = unseen(bcc);
    return recipients;
}

QString OutgoingRecipients::summary() const
{
    QStringList parts;
    if (!to.isEmpty())
        parts.append(QStringLiteral("To: ") + to.join(QStringLiteral("; ")));
    if (!cc.isEmpty())
        parts.append(QStringLiteral("Cc: ") + cc.join(QStringLiteral("; ")));
    if (!bcc.isEmpty())
        parts.append(QStringLiteral("Bcc: ") + bcc.join(QStringLiteral("; ")));
    return parts.join(QStringLiteral(" \u2014 "));
}
