#include "accounts/GraphClientIDs.h"

#include "accounts/MailAccountProfile.h"
#include "domain/UuidText.h"

namespace GraphClientIDs {

std::optional<QString> validated(const QString &text)
{
    const std::optional<QUuid> uuid = UuidText::read(text.trimmed());
    if (!uuid)
        return std::nullopt;
    return MailAccountNames::lowerCaseID(*uuid);
}

bool isCanonical(const QString &text)
{
    const std::optional<QString> canonical = validated(text);
    return canonical && *canonical == text;
}

QString refreshTokenAccount(const QUuid &profileID, const QString &clientID)
{
    return legacyRefreshTokenAccount(profileID) + QLatin1Char(':')
           + validated(clientID).value_or(QStringLiteral("invalid"));
}

QString legacyRefreshTokenAccount(const QUuid &profileID)
{
    return QStringLiteral("profile:") + MailAccountNames::lowerCaseID(profileID) + QStringLiteral(":graph-refresh");
}

} // namespace GraphClientIDs
