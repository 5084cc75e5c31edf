#include "accounts/MailAttachmentDownloadPolicy.h"

#include "domain/Localized.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 kMebibyte = 1048576;

} // namespace

MailAttachmentDownloadError::MailAttachmentDownloadError(qint64 actual, qint64 maximum)
    : m_actual(actual)
    , m_maximum(maximum)
{
    m_what = localizedDescription().toUtf8();
}

MailAttachmentDownloadError MailAttachmentDownloadError::tooLarge(qint64 actual, qint64 maximum)
{
    return MailAttachmentDownloadError(actual, maximum);
}

QString MailAttachmentDownloadError::localizedDescription() const
{
    // Rounded up without overflowing near the largest size.
    const qint64 roundedUp = m_actual > std::numeric_limits<qint64>::max() - (kMebibyte - 1)
                                 ? m_actual / kMebibyte + 1
                                 : (m_actual + kMebibyte - 1) / kMebibyte;
    const qint64 actualMB = std::max<qint64>(1, roundedUp);
    return localizedFormat(QStringLiteral("This attachment is %@ MB; downloads are limited to %@ MB."),
                           {QString::number(actualMB), QString::number(m_maximum / kMebibyte)});
}

namespace MailAttachmentDownloadPolicy {

void validate(const QByteArray &data)
{
    if (data.size() > maximumBytes)
        throw MailAttachmentDownloadError::tooLarge(data.size(), maximumBytes);
}

} // namespace MailAttachmentDownloadPolicy
