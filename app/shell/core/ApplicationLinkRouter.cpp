#include "shell/core/ApplicationLinkRouter.h"

#include "accounts/MailAccountProfile.h"
#include "accounts/MailAccountRegistry.h"
#include "collab/TeamInvitationCoordinator.h"
#include "graph/GraphSignIn.h"
#include "platform/GuardedContinuation.h"
#include "shell/core/AccountSwitchRunner.h"
#include "shell/core/AppStateHolder.h"
#include "shell/core/ShellCommands.h"
#include "state/AppState.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>

namespace {

Q_LOGGING_CATEGORY(lcLinks, "quorvex.shell.links")

const QString kDemoWorkspace = QStringLiteral("demo-lab");

using AcceptanceRead = CollaborationSessionState::PendingAcceptanceRead;

// An account identifier in a notification: the lower-case UUID text.
std::optional<QUuid> accountUuid(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

} // namespace

ApplicationLinkRouter::ApplicationLinkRouter(AppStateHolder &holder, TeamInvitationCoordinator &invitations,
                                             AccountSwitchRunner &switches, QObject *parent)
    : QObject(parent)
    , m_holder(holder)
    , m_invitations(invitations)
    , m_switches(switches)
{
}

QString ApplicationLinkRouter::currentAccountID() const
{
    return MailAccountNames::lowerCaseID(m_holder.current().accountProfileID());
}

void ApplicationLinkRouter::openTeamSettings(AppState &state)
{
    state.navigation().settingsSelectedPage.set(SettingsPage::team);
    state.navigation().showSettings.set(true);
}

void ApplicationLinkRouter::openLink(const QUrl &url)
{
    // The browser's answer to a Microsoft sign-in; the sign-in judges it.
    if (url.scheme().compare(GraphOAuth::kCallbackScheme, Qt::CaseInsensitive) == 0) {
        m_holder.current().graphSignIn()->receiveCallback(url);
        return;
    }
    const std::optional<ApplicationLink> link = ApplicationLink::parse(url);
    if (!link) {
        // Never log the link itself: invitation links carry codes.
        qCInfo(lcLinks) << "ignored a link that is not one of this application's";
        return;
    }
    openLink(*link);
}

void ApplicationLinkRouter::openLink(const ApplicationLink &link)
{
    AppState &state = m_holder.current();
    switch (link.kind) {
    case ApplicationLink::Kind::collaborationJoin: openInvitation(link); return;
    case ApplicationLink::Kind::focus: ShellCommands::showSpace(state, AppMode::focus); return;
    case ApplicationLink::Kind::triage: ShellCommands::showSpace(state, AppMode::review); return;
    case ApplicationLink::Kind::calendar: ShellCommands::showSpace(state, AppMode::calendar); return;
    case ApplicationLink::Kind::people: ShellCommands::showSpace(state, AppMode::people); return;
    case ApplicationLink::Kind::todo:
        ShellCommands::showSpace(state, AppMode::focus);
        state.taskView().selectedTodoID.set(link.identifier);
        return;
    case ApplicationLink::Kind::mail: {
        ShellCommands::showSpace(state, AppMode::mail);
        MailViewState &mail = state.mailView();
        mail.selectedEmailID.set(link.identifier);
        mail.mailRevealGeneration.set(mail.mailRevealGeneration() + 1);
        return;
    }
    }
}

void ApplicationLinkRouter::openInvitation(const ApplicationLink &link)
{
    if (!link.invitation) {
        // An invitation offered from an earlier link is withdrawn, unless an
        // interrupted acceptance is being restored.
        if (!m_invitations.recoveryAccountID())
            m_invitations.clear();
        m_invitations.errorMessage.set(link.invitationError);
    } else if (!m_invitations.presentExternal(*link.invitation)) {
        m_invitations.errorMessage.set(kFinishPreviousInvitation);
    }
    openTeamSettings(m_holder.current());
}

void ApplicationLinkRouter::restorePendingTeamInvitationIfAvailable()
{
    AppState &state = m_holder.current();
    if (state.requiresCredentialStorageDisclosure())
        return;
    const QString account = currentAccountID();
    if (m_invitations.recoveryAccountID() == account)
        return;

    const auto synchronize = [this, account](AppState &current, const std::optional<TeamInvitationRecovery> &found) {
        m_invitations.synchronizePersistedRecovery(found, account);
        if (found)
            openTeamSettings(current);
    };
    const auto failed = [this](AppState &current, const QString &description) {
        if (m_invitations.recoveryAccountID())
            m_invitations.clear();
        if (!m_invitations.pending()) {
            m_invitations.errorMessage.set(description);
            openTeamSettings(current);
        }
    };

    CollaborationSessionState &collaboration = state.collaborationSession();
    if (state.isDemo() || collaboration.hasExistingMembership()) {
        synchronize(state, std::nullopt);
        return;
    }
    // The record lives in secret storage: read off the main thread, applied
    // only while the session that asked is still the current one.
    QPointer<AppState> asked(&state);
    collaboration.pendingTeamAcceptance(
        [this, asked, account, synchronize, failed](const AcceptanceRead &read) {
            if (!asked || asked != &m_holder.current() || !asked->accountSessionBoundary().isActive)
                return;
            if (m_invitations.recoveryAccountID() == account)
                return;
            if (read.error) {
                failed(*asked, read.error->text());
                return;
            }
            if (!read.acceptance) {
                synchronize(*asked, std::nullopt);
                return;
            }
            const std::optional<TeamInvitation> invitation
                = TeamInvitation::parse(read.acceptance->serverURL, read.acceptance->code);
            if (!invitation) {
                failed(*asked, QStringLiteral("That invitation code is not valid."));
                return;
            }
            synchronize(*asked, TeamInvitationRecovery{*invitation, read.acceptance->displayName});
        });
}

void ApplicationLinkRouter::withAccount(const QString &accountID, std::function<void()> then)
{
    if (accountID == currentAccountID()) {
        then();
        return;
    }
    const std::optional<QUuid> id = accountUuid(accountID);
    const MailAccountRegistry *registry = m_holder.current().accountRegistry();
    if (!id || !registry || !registry->profile(*id))
        return;
    // Through the request guard: ignored while another switch runs, refused
    // (with the reason in the status line) while this account is busy.
    m_switches.requestAccountSwitch(*id)
        .then(Continuation::host(), Continuation::guarded(this, [then](QFuture<void>) { then(); }))
        .onCanceled(Continuation::host(), Continuation::guarded(this, [then] { then(); }));
}

void ApplicationLinkRouter::openTeamTaskNotification(const TeamTaskNotificationTarget &target)
{
    if (!target.isValid())
        return;
    withAccount(target.accountID, [this, target] {
        AppState &state = m_holder.current();
        if (currentAccountID() != target.accountID
            || state.collaborationSession().teamWorkspaceID() != target.workspaceID)
            return;
        if (!state.collaborationAccess().isTeamTasksAvailable()) {
            openTeamSettings(state);
            return;
        }
        state.navigation().showSettings.set(false);
        state.sharedRecords().selectedTeamTaskID.set(target.taskID);
        state.sharedRecords().teamTaskRevealRequest.set(QUuid::createUuid());
        state.navigation().mode.set(AppMode::focus);
    });
}

void ApplicationLinkRouter::openTeamChatNotification(const TeamChatNotificationTarget &target)
{
    withAccount(target.accountID, [this, target] {
        AppState &state = m_holder.current();
        if (currentAccountID() != target.accountID)
            return;
        const QString expected = state.isDemo() ? kDemoWorkspace : state.collaborationSession().teamWorkspaceID();
        if (target.workspaceID != expected)
            return;
        CollaborationAccessState &access = state.collaborationAccess();
        if (access.isTeamChatAvailable() && access.teamChannelAccess().allows(target.channelID)) {
            state.navigation().showSettings.set(false);
            state.teamChatView().teamChatNavigationRequest.set(target);
            state.navigation().mode.set(AppMode::teamChat);
            return;
        }
        openTeamSettings(state);
    });
}
