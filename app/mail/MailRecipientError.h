#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>

// A recipient field holds entries that are not email addresses. The entries
// are kept in field order, trimmed, as the user wrote them.
class MailRecipientError : public std::exception
{
public:
    static MailRecipientError invalidAddresses(const QStringList &entries);

    const QStringList &entries() const { return m_entries; }
    // "Enter a valid email address for “x”." for one entry; "Enter valid
    // email addresses for “x”, “y”." for several.
    QString errorDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const MailRecipientError &other) const { return m_entries == other.m_entries; }

private:
    explicit MailRecipientError(QStringList entries);

    QStringList m_entries;
    QByteArray m_what;
};
