#pragma once

#include "platform/Cancellation.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>

class AppState;
class GraphTokenStore;
namespace GraphOAuth {
struct TokenResponse;
}

// The result of signing a Microsoft 365 account in again.
struct GraphReauthenticationOutcome
{
    enum class Kind {
        reauthenticated, // the new sign-in is in effect, or the account is being reopened under it
        cancelled,       // cancelled by the user or the caller; nothing changed
        failed,          // nothing usable changed; message says why
    };

    static GraphReauthenticationOutcome reauthenticated() { return {Kind::reauthenticated, {}}; }
    static GraphReauthenticationOutcome cancelled() { return {Kind::cancelled, {}}; }
    static GraphReauthenticationOutcome failed(const QString &message) { return {Kind::failed, message}; }

    Kind kind = Kind::failed;
    QString message; // failed only

    bool operator==(const GraphReauthenticationOutcome &other) const = default;
};

// Microsoft 365 sign-in of the open account: signing in again (same or new
// application registration), the onboarding note that a sign-in happened, and
// whether the onboarding placeholder may still become a Microsoft 365 account.
class GraphReauthentication : public QObject
{
    Q_OBJECT
public:
    explicit GraphReauthentication(AppState &state);
    ~GraphReauthentication() override;

    // Signs in again with the typed application (client) ID, checks that the
    // mailbox is this account's and puts the tokens into effect: in place for
    // the same registration, by reopening the account for a new one. Never
    // fails outward; `cancel` stands for the caller's task.
    QFuture<GraphReauthenticationOutcome> reauthenticateGraphAccount(
        const QString &clientID, std::shared_ptr<CancellationToken> cancel = nullptr);

    // During onboarding, before the first import: notes in the account
    // defaults that onboarding continues at its intelligence step.
    void continueGraphOnboardingAtIntelligenceIfNeeded();

    // The open account is still the untouched onboarding placeholder: an
    // Exchange account, active in the registry, with an open store holding
    // no workspace content, onboarding, nothing imported, no password, and
    // no locked or undisclosed credential storage.
    QFuture<bool> canConvertCurrentOnboardingProfileToGraph();

    static const QString continueAtIntelligenceKey; // "graphOnboardingContinueAtIntelligence.v1"

    // "the system keyring" or "the Quorvex Lab data folder".
    QString locationPhrase() const;

private:
    QFuture<GraphReauthenticationOutcome> adoptInPlace(const GraphOAuth::TokenResponse &tokens);
    QFuture<GraphReauthenticationOutcome> adoptNewRegistration(const QString &previousClientID,
                                                              const QString &clientID,
                                                              const GraphOAuth::TokenResponse &tokens,
                                                              std::shared_ptr<CancellationToken> cancel);
    QFuture<GraphReauthenticationOutcome> removeStaged(std::shared_ptr<GraphTokenStore> staged,
                                                      GraphReauthenticationOutcome whenRemoved,
                                                      QString whenKept);

    AppState &m_state;
};
