#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An attachment above the download limit. Equal when both counts are.
class MailAttachmentDownloadError : public std::exception
{
public:
    // `actual`: the announced or received size that broke the limit.
    static MailAttachmentDownloadError tooLarge(qint64 actual, qint64 maximum);

    qint64 actual() const { return m_actual; }
    qint64 maximum() const { return m_maximum; }

    // "This attachment is A MB; downloads are limited to M MB." with A the
    // size rounded up to whole mebibytes (at least 1) and M the limit rounded down.
    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const MailAttachmentDownloadError &other) const
    {
        return m_actual == other.m_actual && m_maximum == other.m_maximum;
    }

private:
    MailAttachmentDownloadError(qint64 actual, qint64 maximum);

    qint64 m_actual;
    qint64 m_maximum;
    QByteArray m_what;
};

// The one limit on attachment downloads, for both mail clients.
namespace MailAttachmentDownloadPolicy {

constexpr qint64 maximumBytes = qint64(1) << 27; // 128 MiB

// Throws tooLarge when the received bytes exceed the limit.
void validate(const QByteArray &data);

} // namespace MailAttachmentDownloadPolicy
