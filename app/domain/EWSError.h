#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

// The error of the mail transport, raised by both mail clients and by the
// client factory. Every case carries what one user-facing sentence needs; that
// sentence is the error's description. It is told apart by its kind, not
// compared as a whole.
class EWSError : public std::runtime_error
{
public:
    enum class Kind {
        invalidURL,            // a configured server address is not a valid URL
        signInExpired,         // the Microsoft 365 sign-in must be renewed
        mutationLimitExceeded, // a mutating call would exceed the client's budget
        httpError,             // the server answered with an HTTP error status
        soapFault,             // the Exchange server answered with a SOAP fault
        responseError,         // an Exchange response code other than success
        parseFailure,          // a response failed to parse
        notConfigured,         // server address, user name or password is missing
        authenticationFailed,  // credentials rejected or the sign-in challenge cancelled
        authSuspended,         // sign-in paused until the user updates the password
    };

    static EWSError invalidURL(const QString &address);
    static EWSError signInExpired(const QString &detail);
    static EWSError mutationLimitExceeded(const QString &operation);
    // `backOff`: how long a throttling server (429, 503) asked the client to
    // wait before its next request.
    static EWSError httpError(int statusCode, const std::optional<QString> &detail,
                              std::optional<std::chrono::milliseconds> backOff = std::nullopt);
    // `backOff`: how long a busy server (ErrorServerBusy) asked the client
    // to wait before its next request.
    static EWSError soapFault(const QString &fault, std::optional<std::chrono::milliseconds> backOff = std::nullopt);
    // Without a message the error reads "No details provided.".
    static EWSError responseError(const QString &code, const std::optional<QString> &message,
                                  std::optional<std::chrono::milliseconds> backOff = std::nullopt);
    static EWSError parseFailure(const QString &detail);
    static EWSError notConfigured();
    static EWSError authenticationFailed();
    static EWSError authSuspended();

    Kind kind() const { return m_kind; }
    // The single text payload of invalidURL, signInExpired,
    // mutationLimitExceeded, soapFault and parseFailure; the message of
    // responseError. Empty for the other kinds.
    const QString &text() const { return m_text; }
    // The response code of responseError.
    const QString &code() const { return m_code; }
    // The status of httpError; 0 for the other kinds.
    int statusCode() const { return m_statusCode; }
    // The response detail of httpError.
    const std::optional<QString> &detail() const { return m_detail; }
    // The wait a busy server asked for, with soapFault, responseError and
    // httpError.
    const std::optional<std::chrono::milliseconds> &backOff() const { return m_backOff; }

    // The sentence shown to the user.
    QString errorDescription() const;

    // At most the first 300 user-perceived characters of a server's answer:
    // the part of it that an httpError carries.
    static QString leadingDetail(const QString &serverText);

    // The example endpoint named when a server refuses a request URL that
    // carries more than the bare EWS endpoint.
    static const QString &exampleEndpoint();

private:
    EWSError(Kind kind, QString text, QString code, int statusCode, std::optional<QString> detail);

    Kind m_kind;
    QString m_text;
    QString m_code;
    int m_statusCode = 0;
    std::optional<QString> m_detail;
    std::optional<std::chrono::milliseconds> m_backOff;
};
