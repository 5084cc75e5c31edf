#pragma once

#include "platform/HttpExchangeChannel.h"
#include "platform/HttpTransport.h"

#include <QNetworkRequest>
#include <QObject>
#include <QTimer>

#include <memory>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;
class QSslError;
class HttpSession;
class SingleSendUploadDevice;

// One request on the network thread: drives its QNetworkReply, enforces the
// time and size limits, answers the certificate question and the server's
// challenge, and reports to the waiting caller through its channel. Deletes
// itself when it has reported the end.
class HttpExchange final : public QObject
{
public:
    enum class StopReason { none, timeout, cancelled, tooLarge, caller, repeatedChallenge };

    HttpExchange(HttpSession &session, HttpRequest request, std::shared_ptr<HttpExchangeChannel> channel);
    ~HttpExchange() override;

    void start(QNetworkAccessManager &manager);
    // Ends the exchange at once; the caller learns `reason`.
    void stop(StopReason reason);
    // The server asked for credentials (once per scheme the network stack
    // starts); leaving `authenticator` empty makes the 401 the answer.
    void answerChallenge(QAuthenticator *authenticator);

private:
    QNetworkRequest networkRequest() const;
    void onSslErrors(const QList<QSslError> &errors);
    void onSent();
    void onConnectionProgress();
    void onMetaData();
    void readBody();
    // Hands on what arrived; false when it would pass the size limit.
    bool takeBody();
    void onFinished();
    void deliverHead();

    HttpSession &m_session;
    HttpRequest m_request;
    std::shared_ptr<HttpExchangeChannel> m_channel;
    QNetworkReply *m_reply = nullptr;
    SingleSendUploadDevice *m_upload = nullptr;
    QTimer m_connectTimer;
    QTimer m_idleTimer;
    QTimer m_overallTimer;
    StopReason m_stopReason = StopReason::none;
    QByteArray m_refusedFingerprint;
    bool m_refusedCertificate = false;
    bool m_headDelivered = false;
    bool m_finished = false;
    bool m_challengeAnswered = false;
    int m_sends = 0;
    int m_sendsAfterChallenge = 0;
    qint64 m_received = 0;
};
