#include "ews/EWSRequestLimitError.h"

#include "domain/Localized.h"

EWSRequestLimitError::EWSRequestLimitError(Kind kind, int requested, int maximum)
    : m_kind(kind)
    , m_requested(requested)
    , m_maximum(maximum)
{
    m_what = localizedDescription().toUtf8();
}

EWSRequestLimitError EWSRequestLimitError::attachmentMetadata(int requested, int maximum)
{
    return EWSRequestLimitError(Kind::attachmentMetadata, requested, maximum);
}

QString EWSRequestLimitError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::attachmentMetadata:
        break;
    }
    return localizedFormat(QStringLiteral("Attachment indexing stopped: Exchange metadata requests are limited to "
                                          "%@ emails per batch (received %@)."),
                           {QString::number(m_maximum), QString::number(m_requested)});
}
