#pragma once

#include "domain/AIProcessingWindow.h"
#include "domain/AITaggingProgress.h"
#include "domain/EmbeddingProgress.h"
#include "state/ObservableProperty.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <QFuture>

#include <optional>

class AppState;

// Consent to send a mailbox's content to the language-model endpoint: which
// mailboxes of this account are approved, the single gate every intelligence
// feature asks (isAIEnabled), the processing window, and the progress fields
// background processing reports through.
//
// A mailbox becomes approved only after the endpoint configured now passed
// its test; every endpoint change revokes the approvals of all accounts.
class AssistantConsentState
{
public:
    explicit AssistantConsentState(AppState &state);
    ~AssistantConsentState();

    // After the assistant settings and the account connection are restored.
    void restore();

    // Mailbox identities (trimmed, lower-case user names) approved on this
    // account; stored sorted under approvedMailboxesKey.
    QSet<QString> approvedAIMailboxIdentities;
    // The current mailbox identity is approved.
    ObservableProperty<bool> aiProcessingApproved{false};
    // How far back intelligence features reach.
    ObservableProperty<AIProcessingWindow> aiWindow{AIProcessingWindow::threeMonths};

    // Written by background processing.
    ObservableProperty<bool> isAIProcessing{false};
    ObservableProperty<std::optional<AITaggingProgress>> aiTaggingProgress;
    ObservableProperty<std::optional<EmbeddingProgress>> embeddingProgress;
    ObservableProperty<int> llmIndexedCount{0};
    ObservableProperty<int> llmIndexTotal{0};
    ObservableProperty<std::optional<QDateTime>> lastCategorizedAt;

    static const QString approvedMailboxesKey; // "aiApprovedMailboxes"
    static const QString windowKey;            // "aiWindow"

    // Raised whenever background processing is cancelled: a running pass
    // that started under another value applies nothing more.
    quint64 aiProcessingGeneration = 0;

    // The user name trimmed of white space and line breaks, lower-cased.
    QString mailboxIdentity() const;
    // Approved, configured, the identity in the set, not demo, and the local
    // workspace bound to this mailbox.
    bool isAIEnabled() const;
    // Approves the current mailbox once the configured endpoint passed its
    // test, then starts background processing where there is work.
    void approveAIProcessing();
    // Withdraws the current mailbox's approval and stops processing.
    void disableAIProcessing();
    // A date is present and not before the window's cutoff now.
    bool isWithinAIWindow(const std::optional<QDateTime> &date) const;

    // The warning shown before AI is enabled (assistant panel, onboarding,
    // intelligence settings); `usingManagedLocalModel` when the provider is
    // the downloaded local model.
    static QString aiPrivacyConfirmationMessage(bool usingManagedLocalModel);

    // Writes the approved set (sorted); nothing for a demo account.
    void persistApprovedAIMailboxes();
    // Removes the stored approvals of every other real account: the endpoint
    // settings are shared, so a change withdraws every account's consent.
    void revokeAIApprovalsForOtherAccounts();
    // Cancels background processing without waiting and clears its progress.
    void cancelBackgroundAIProcessingWithoutWaiting();
    // Cancels the running pass; the future finishes once it has ended.
    QFuture<void> stopBackgroundAIProcessingAndWait();
    // Asks for a background pass unless the session ended or intelligence is
    // not enabled.
    void startBackgroundAIProcessing();
    // With `retryFailed`, first puts the failed mail received inside the
    // window back in the queue; then starts a pass. Nothing unless enabled.
    void scheduleBackgroundAIProcessing(bool retryFailed);
    // Drops the assistant's conversation (it may hold mail of another
    // mailbox, or mail now outside the window).
    void clearAssistantConversation();

    // Starts background processing when there is work: failed recent mail
    // first when `retryFailedFirst`, else pending recent mail or an embedding
    // space to fill.
    void startProcessingIfThereIsWork(bool retryFailedFirst);

private:
    void onWindowChanged(AIProcessingWindow previous);

    AppState &m_state;
};
