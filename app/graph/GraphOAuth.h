#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// The Microsoft 365 sign-in: the token answer, its errors and the client ID
// rule. The interactive sign-in itself and the address lookup are the
// GraphSignIn service.
namespace GraphOAuth {

// What the token endpoint answered for one sign-in or refresh.
struct TokenResponse
{
    QString accessToken;
    std::optional<QString> refreshToken;
    qint64 expiresIn = 0; // seconds

    bool operator==(const TokenResponse &other) const = default;
};

// The errors of the sign-in and token handling; the description is the
// sentence shown to the user. Never carries a token.
class AuthError : public std::runtime_error
{
public:
    enum class Kind {
        tokenEndpoint,                // the token endpoint refused; text says why
        reauthenticationRequired,     // the refresh token no longer works; text says why
        signInCancelled,              // the user closed the sign-in window
        malformedCallback,            // the sign-in callback could not be read
        notSignedIn,                  // no usable token is held
        clientNotConfigured,          // the account has no application (client) ID
        secureRandomUnavailable,      // no random bytes for the PKCE verifier
        signInCouldNotStart,          // the browser sign-in could not be started
        refreshTokenPersistenceFailed // the refresh token could not be stored
    };

    static AuthError tokenEndpoint(const QString &detail);
    static AuthError reauthenticationRequired(const QString &detail);
    static AuthError signInCancelled();
    static AuthError malformedCallback();
    static AuthError notSignedIn();
    static AuthError clientNotConfigured();
    static AuthError secureRandomUnavailable();
    static AuthError signInCouldNotStart();
    static AuthError refreshTokenPersistenceFailed();

    Kind kind() const { return m_kind; }
    const QString &text() const { return m_text; }
    QString errorDescription() const;

private:
    AuthError(Kind kind, QString text);

    Kind m_kind;
    QString m_text;
};

// Trims white space and line breaks; a UUID text becomes its lower-case
// 36-character form, anything else gives none.
std::optional<QString> validatedClientID(const QString &text);

} // namespace GraphOAuth
