#pragma once

#include "state/ObservableProperty.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class AppState;

// What the state contributes to switching accounts: the request fields the
// views and account flows use, and the binding of the local archive to one
// mailbox. (The session stamp itself, and ending and reviving it, belong to
// AppState.)
class AccountSessionState : public QObject
{
    Q_OBJECT
public:
    explicit AccountSessionState(AppState &state);
    ~AccountSessionState() override;

    void restore();

    // The add-account view is shown.
    ObservableProperty<bool> showAddAccount{false};
    // The account the user asked to switch to; the application performs it.
    ObservableProperty<std::optional<QUuid>> requestedAccountSwitchID;
    // A switch was requested and is not finished or abandoned; further
    // requests are ignored meanwhile.
    ObservableProperty<bool> accountSwitchInProgress{false};
    // The demo account whose deletion was requested.
    ObservableProperty<std::optional<QUuid>> requestedDemoAccountDeletionID;
    // The mailbox the local database is bound to (set by start-up from the
    // database's owner record); unknownLegacyArchiveOwner for an older
    // database whose owner could not be established.
    ObservableProperty<std::optional<QString>> archiveOwnerMailbox;

    static const QString unknownLegacyArchiveOwner; // "__unknown_legacy_archive__"

    // The sentence shown when the current mailbox does not own the archive.
    QString archiveOwnerMismatchMessage() const;
    // A reset of the local data must keep the database's owner binding: some
    // secret could not be read, or tag rules or calendar feeds are saved.
    bool preservesArchiveOwnerOutsideDatabase() const;

signals:
    // An abandoned or failed switch left this state in use: the collaboration
    // feature re-applies its preferences (its work was stopped for the switch).
    void accountSwitchAbandoned();

private:
    AppState &m_state;
};
