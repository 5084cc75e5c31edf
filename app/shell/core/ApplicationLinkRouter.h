#pragma once

#include "chat/TeamChatNotificationTarget.h"
#include "domain/AppMode.h"
#include "notifications/TeamTaskNotificationTarget.h"
#include "shell/core/ApplicationLink.h"

#include <QObject>
#include <QUrl>

class AccountSwitchRunner;
class AppState;
class AppStateHolder;
class TeamInvitationCoordinator;

// What reaches the application from outside its views: links (second
// launches, widgets, notification links, invitations), the opening of team
// notifications, and the restore of an invitation acceptance that was
// interrupted. Every handler looks the account state up in the holder when it
// runs, so one that runs after an account switch works on the new state.
// Shows no dialogs: its results are a change of space, the team settings, or
// a sentence in the invitation coordinator. Main thread only.
class ApplicationLinkRouter : public QObject
{
    Q_OBJECT
public:
    static inline const QString kFinishPreviousInvitation
        = QStringLiteral("Finish the previously started lab invitation before opening another one.");

    ApplicationLinkRouter(AppStateHolder &holder, TeamInvitationCoordinator &invitations,
                          AccountSwitchRunner &switches, QObject *parent = nullptr);

    // Acts on a link; a link that does not parse is ignored. A
    // "quorvexmail:" link goes to the account state's Microsoft sign-in,
    // which takes it only as the callback of a sign-in that waits for it.
    void openLink(const QUrl &url);
    void openLink(const ApplicationLink &link);

    // Offers again an acceptance the current account had started, when there
    // is one. Harmless to call repeatedly.
    void restorePendingTeamInvitationIfAvailable();

    // The user opened a team notification. A notification of another
    // registered account switches to it first, through the same guard as any
    // other switch request.
    void openTeamTaskNotification(const TeamTaskNotificationTarget &target);
    void openTeamChatNotification(const TeamChatNotificationTarget &target);

private:
    void openInvitation(const ApplicationLink &link);
    void openTeamSettings(AppState &state);
    // Runs `then` with the current state once the account `accountID` is the
    // current one (switching to it when it is another registered account),
    // or not at all.
    void withAccount(const QString &accountID, std::function<void()> then);
    QString currentAccountID() const;

    AppStateHolder &m_holder;
    TeamInvitationCoordinator &m_invitations;
    AccountSwitchRunner &m_switches;
};
