#include "collab/TeamSyncClientError.h"

#include "domain/Localized.h"

TeamSyncClientError::TeamSyncClientError(Kind kind, QString text, int statusCode)
    : std::runtime_error("lab server client error")
    , m_kind(kind)
    , m_text(std::move(text))
    , m_statusCode(statusCode)
{
}

QString TeamSyncClientError::text() const
{
    switch (m_kind) {
    case Kind::server:
        return m_text;
    case Kind::badStatus:
        return localizedFormat(QStringLiteral("The lab server answered with status %@."),
                               {QString::number(m_statusCode)});
    case Kind::invalidURL:
        break;
    }
    return localized(QStringLiteral("The lab server address is not valid."));
}
