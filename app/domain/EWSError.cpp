#include "domain/EWSError.h"

#include "domain/Localized.h"

#include <QTextBoundaryFinder>

namespace {

QString describe(EWSError::Kind kind, const QString &text, const QString &code, int statusCode,
                 const std::optional<QString> &detail)
{
    switch (kind) {
    case EWSError::Kind::invalidURL:
        return localizedFormat(QStringLiteral("\"%@\" is not a valid URL."), {text});
    case EWSError::Kind::signInExpired:
        return localizedFormat(
            QStringLiteral("The Microsoft 365 sign-in needs to be renewed (%@). Open Settings (Ctrl+,) and sign in again."),
            {text});
    case EWSError::Kind::mutationLimitExceeded:
        return localizedFormat(QStringLiteral("Refused %@: too many mailbox changes in a short time. This safety limit "
                                              "protects your mail and calendar from runaway edits — wait a minute and "
                                              "try again."),
                               {text});
    case EWSError::Kind::httpError:
        if (statusCode == 400 && detail && detail->contains(u"Invalid URL", Qt::CaseInsensitive)) {
            return localizedFormat(QStringLiteral("Server returned HTTP 400: the request URL is invalid. Use only the "
                                                  "bare EWS endpoint, for example %@."),
                                   {EWSError::exampleEndpoint()});
        }
        if (statusCode == 401)
            return localized(QStringLiteral("Authentication failed (HTTP 401). Check username and password."));
        if (detail) {
            return localizedFormat(QStringLiteral("Server returned HTTP %@. %@"),
                                   {QString::number(statusCode), *detail});
        }
        return localizedFormat(QStringLiteral("Server returned HTTP %@."), {QString::number(statusCode)});
    case EWSError::Kind::soapFault:
        return localizedFormat(QStringLiteral("SOAP fault: %@"), {text});
    case EWSError::Kind::responseError:
        return localizedFormat(QStringLiteral("EWS error %@: %@"), {code, text});
    case EWSError::Kind::parseFailure:
        return localizedFormat(QStringLiteral("Could not parse server response: %@"), {text});
    case EWSError::Kind::notConfigured:
        return localized(QStringLiteral("Server URL, username, or password is missing. Open Settings (Ctrl+,) to "
                                        "configure the EWS endpoint."));
    case EWSError::Kind::authenticationFailed:
        return localized(QStringLiteral("Authentication failed or the server cancelled the sign-in challenge. Check "
                                        "the username format, password, and Exchange version."));
    case EWSError::Kind::authSuspended:
        return localized(QStringLiteral("Sign-in is paused because the server rejected the password. Update it in "
                                        "Settings (Ctrl+,) and use Test Connection to resume."));
    }
    Q_UNREACHABLE();
    return QString();
}

} // namespace

EWSError::EWSError(Kind kind, QString text, QString code, int statusCode, std::optional<QString> detail)
    : std::runtime_error(describe(kind, text, code, statusCode, detail).toStdString())
    , m_kind(kind)
    , m_text(std::move(text))
    , m_code(std::move(code))
    , m_statusCode(statusCode)
    , m_detail(std::move(detail))
{
}

EWSError EWSError::invalidURL(const QString &address)
{
    return EWSError(Kind::invalidURL, address, {}, 0, std::nullopt);
}

EWSError EWSError::signInExpired(const QString &detail)
{
    return EWSError(Kind::signInExpired, detail, {}, 0, std::nullopt);
}

EWSError EWSError::mutationLimitExceeded(const QString &operation)
{
    return EWSError(Kind::mutationLimitExceeded, operation, {}, 0, std::nullopt);
}

EWSError EWSError::httpError(int statusCode, const std::optional<QString> &detail,
                             std::optional<std::chrono::milliseconds> backOff)
{
    EWSError error(Kind::httpError, {}, {}, statusCode, detail);
    error.m_backOff = backOff;
    return error;
}

EWSError EWSError::soapFault(const QString &fault, std::optional<std::chrono::milliseconds> backOff)
{
    EWSError error(Kind::soapFault, fault, {}, 0, std::nullopt);
    error.m_backOff = backOff;
    return error;
}

EWSError EWSError::responseError(const QString &code, const std::optional<QString> &message,
                                 std::optional<std::chrono::milliseconds> backOff)
{
    EWSError error(Kind::responseError, message.value_or(QStringLiteral("No details provided.")), code, 0,
                   std::nullopt);
    error.m_backOff = backOff;
    return error;
}

EWSError EWSError::parseFailure(const QString &detail)
{
    return EWSError(Kind::parseFailure, detail, {}, 0, std::nullopt);
}

EWSError EWSError::notConfigured()
{
    return EWSError(Kind::notConfigured, {}, {}, 0, std::nullopt);
}

EWSError EWSError::authenticationFailed()
{
    return EWSError(Kind::authenticationFailed, {}, {}, 0, std::nullopt);
}

EWSError EWSError::authSuspended()
{
    return EWSError(Kind::authSuspended, {}, {}, 0, std::nullopt);
}

QString EWSError::errorDescription() const
{
    return describe(m_kind, m_text, m_code, m_statusCode, m_detail);
}

const QString &EWSError::exampleEndpoint()
{
    static const QString endpoint = QStringLiteral("https://mail.example.org/EWS/Exchange.asmx");
    return endpoint;
}

QString EWSError::leadingDetail(const QString &serverText)
{
    constexpr int maximumCharacters = 300;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, serverText);
    int count = 0;
    while (graphemes.toNextBoundary() >= 0) {
        if (++count == maximumCharacters)
            return serverText.left(graphemes.position());
    }
    return serverText;
}
