#include "mail/MailRecipientError.h"

MailRecipientError::MailRecipientError(QStringList entries) : m_entries(std::move(entries))
{
    m_what = errorDescription().toUtf8();
}

MailRecipientError MailRecipientError::invalidAddresses(const QStringList &entries)
{
    return MailRecipientError(entries);
}

QString MailRecipientError::errorDescription() const
{
    QStringList quoted;
    for (const QString &entry : m_entries)
        quoted.append(u'\u201c' + entry + u'\u201d');
    const QString lead = m_entries.size() == 1 ? QStringLiteral("Enter a valid email address for ")
                                               : QStringLiteral("Enter valid email addresses for ");
    return lead + quoted.join(QStringLiteral(", ")) + u'.';
}
