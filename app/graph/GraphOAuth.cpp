#include "graph/GraphOAuth.h"

#include "accounts/GraphClientIDs.h"
#include "domain/Localized.h"

namespace GraphOAuth {

namespace {

QString describe(AuthError::Kind kind, const QString &text)
{
    switch (kind) {
    case AuthError::Kind::tokenEndpoint:
        return localizedFormat(QStringLiteral("Microsoft sign-in failed: %@"), {text});
    case AuthError::Kind::reauthenticationRequired:
        return localizedFormat(QStringLiteral("Sign in to Microsoft 365 again: %@"), {text});
    case AuthError::Kind::signInCancelled:
        return localized(QStringLiteral("Microsoft sign-in was cancelled."));
    case AuthError::Kind::malformedCallback:
        return localized(QStringLiteral("The Microsoft sign-in returned an answer that could not be read."));
    case AuthError::Kind::notSignedIn:
        return localized(QStringLiteral("Not signed in to Microsoft 365. Sign in again in Settings."));
    case AuthError::Kind::clientNotConfigured:
        return localized(QStringLiteral("This account has no Microsoft Entra Application (client) ID. Enter it in "
                                        "Settings and sign in."));
    case AuthError::Kind::secureRandomUnavailable:
        return localized(QStringLiteral("The Microsoft sign-in could not be secured on this computer."));
    case AuthError::Kind::signInCouldNotStart:
        return localized(QStringLiteral("The Microsoft sign-in could not be started."));
    case AuthError::Kind::refreshTokenPersistenceFailed:
        return localized(QStringLiteral("The Microsoft sign-in could not be saved."));
    }
    return QString();
}

} // namespace

AuthError::AuthError(Kind kind, QString text)
    : std::runtime_error(describe(kind, text).toStdString())
    , m_kind(kind)
    , m_text(std::move(text))
{
}

AuthError AuthError::tokenEndpoint(const QString &detail) { return AuthError(Kind::tokenEndpoint, detail); }
AuthError AuthError::reauthenticationRequired(const QString &detail)
{
    return AuthError(Kind::reauthenticationRequired, detail);
}
AuthError AuthError::signInCancelled() { return AuthError(Kind::signInCancelled, {}); }
AuthError AuthError::malformedCallback() { return AuthError(Kind::malformedCallback, {}); }
AuthError AuthError::notSignedIn() { return AuthError(Kind::notSignedIn, {}); }
AuthError AuthError::clientNotConfigured() { return AuthError(Kind::clientNotConfigured, {}); }
AuthError AuthError::secureRandomUnavailable() { return AuthError(Kind::secureRandomUnavailable, {}); }
AuthError AuthError::signInCouldNotStart() { return AuthError(Kind::signInCouldNotStart, {}); }
AuthError AuthError::refreshTokenPersistenceFailed() { return AuthError(Kind::refreshTokenPersistenceFailed, {}); }

QString AuthError::errorDescription() const
{
    return describe(m_kind, m_text);
}

std::optional<QString> validatedClientID(const QString &text)
{
    return GraphClientIDs::validated(text);
}

} // namespace GraphOAuth
