#pragma once

#include "accounts/AdditionalAccountDraft.h"
#include "accounts/MailAccountProfile.h"
#include "platform/Cancellation.h"
#include "state/GraphSignInOutcome.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class AppState;
struct GraphAddition;

// Adding a further mail account while the current one stays open: the
// Exchange form's preflight and commit, the Microsoft 365 sign-in, and the
// bundled demo account restored. Every success ends by requesting an account
// switch; the new account is never opened inside this state.
//
// Storing a secret and creating the profile follow one order: journal entry,
// secret, registry, clearing the entry. A failed step deletes the secret
// again and clears the entry only when that worked, so a leftover entry lets
// the next launch finish the rollback.
//
// Main thread only. Secret-store calls block, so the operations that store a
// secret run them on a worker and hold an account mutation meanwhile, which
// keeps switches, restores and resets out until they end.
class AccountAdditions : public QObject
{
    Q_OBJECT
public:
    explicit AccountAdditions(AppState &state);
    ~AccountAdditions() override;

    // Creates the bundled demo account again and asks to switch to it. None on
    // success, else the sentence to show.
    std::optional<QString> restoreBundledDemoAccount();

    // The candidate profile of the Exchange form, checked against the
    // registry's rules without writing anything. Throws
    // MailAccountRegistryError.
    MailAccountProfile preflightAdditionalAccount(const AdditionalAccountDraft &draft, const QUuid &candidateID) const;

    // After a passed connection test: stores the password, creates the
    // profile and asks to switch to it. The result is none on success, else
    // the sentence to show; it never fails otherwise.
    QFuture<std::optional<QString>> addConnectedAccount(const MailAccountProfile &profile, const QString &password);

    // Signs in to Microsoft 365 with the typed client ID and adds the account
    // (or converts the onboarding placeholder), then asks to switch to it.
    // `cancellation`, when given and cancelled, ends the attempt with
    // `cancelled` at its next check, removing what it stored.
    QFuture<GraphSignInOutcome> addGraphAccount(const QString &clientID,
                                                std::shared_ptr<CancellationToken> cancellation = {});

    // A synchronisation, an account switch, a mail mutation or an account
    // mutation is under way.
    bool isBusy() const;

    // Sentences of these operations.
    static const QString busyMessage;             // "Wait for the current account activity to finish first."
    static const QString standaloneRestoreMessage; // "Saved accounts cannot be changed in standalone Demo Mode."
    static const QString standaloneAddMessage;     // "Accounts cannot be added in Demo Mode."

private:
    // The registry checks shared by the preflight and the commit: bootstrap,
    // duplicate id and user name, and a dry run of the whole saved list with
    // the candidate appended.
    MailAccountProfile exchangeCandidate(const QUuid &id, const QString &username, const QString &serverURL,
                                         const AdditionalAccountDraft &options) const;

    // The steps of addGraphAccount after the interactive sign-in.
    QFuture<GraphSignInOutcome> chooseGraphCandidate(std::shared_ptr<GraphAddition> addition);
    QFuture<GraphSignInOutcome> storeGraphSignIn(std::shared_ptr<GraphAddition> addition);
    QFuture<GraphSignInOutcome> commitGraphAccount(std::shared_ptr<GraphAddition> addition);
    // Removes the stored sign-in again: `whenRemoved` once it is gone (the
    // journal entry cleared), else a failure with `whenKept` (entry kept).
    QFuture<GraphSignInOutcome> signOutAndAnswer(std::shared_ptr<GraphAddition> addition,
                                                 GraphSignInOutcome whenRemoved, QString whenKept);
    MailAccountProfile newGraphCandidate(const GraphAddition &addition) const;
    void clearCredentialCreation(const QUuid &id);

    AppState &m_state;
};
