#include "EntryFixture.h"

#include "accounts/MailAccountProfile.h"
#include "collab/TeamInvitationCoordinator.h"
#include "collab/TeamPendingAcceptance.h"
#include "shell/core/ApplicationLinkRouter.h"

namespace {

const TeamInvitation kRestored{QStringLiteral("https://lab.example.org"), QStringLiteral("qxi_restored000001")};
const TeamInvitation kOther{QStringLiteral("https://lab.example.org"), QStringLiteral("qxi_another0000002")};

QString joinLink(const TeamInvitation &invitation)
{
    return QStringLiteral("quorvex://collaboration/join?server=%1&code=%2").arg(invitation.serverURL, invitation.code);
}

class ApplicationLinkRouterTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        holder = std::make_unique<AppStateHolder>(buildState(std::nullopt, true));
        runner = std::make_unique<AccountSwitchRunner>(*holder, factory());
        router = std::make_unique<ApplicationLinkRouter>(*holder, invitations, *runner);
    }

    AppState &current() { return holder->current(); }
    QString currentID() { return MailAccountNames::lowerCaseID(current().accountProfileID()); }

    void storeAcceptance(const TeamInvitation &invitation)
    {
        TeamPendingAcceptance acceptance;
        acceptance.serverURL = invitation.serverURL;
        acceptance.code = invitation.code;
        acceptance.preview = TeamInvitationPreview{QStringLiteral("ws-1"), QStringLiteral("Lind Lab"),
                                                   QStringLiteral("member"), std::nullopt, 1900000000, std::nullopt};
        acceptance.displayName = QStringLiteral("Ada Lind");
        acceptance.email = QStringLiteral("ada.lind@example.org");
        acceptance.token = TeamMemberToken::make();
        bool saved = false;
        current().collaborationSession().persistPendingTeamAcceptance(acceptance, [&](bool ok) { saved = ok; });
        settleSecrets(current());
        ASSERT_TRUE(saved);
    }

    bool teamSettingsShown()
    {
        return current().navigation().showSettings()
               && current().navigation().settingsSelectedPage() == SettingsPage::team;
    }

    TeamInvitationCoordinator invitations;
    std::unique_ptr<AppStateHolder> holder;
    std::unique_ptr<AccountSwitchRunner> runner;
    std::unique_ptr<ApplicationLinkRouter> router;
};

TEST_F(ApplicationLinkRouterTest, AnInterruptedAcceptanceIsOfferedAgainOnceAndLinksCannotReplaceIt)
{
    storeAcceptance(kRestored);
    router->restorePendingTeamInvitationIfAvailable();
    settleSecrets(current());
    settle();
    ASSERT_EQ(invitations.recoveryAccountID(), currentID());
    EXPECT_EQ(invitations.pending(), kRestored);
    EXPECT_EQ(invitations.recoveryDisplayName(), QStringLiteral("Ada Lind"));
    EXPECT_TRUE(teamSettingsShown());

    // The same account again: returns at once, even with the settings closed.
    current().navigation().showSettings.set(false);
    router->restorePendingTeamInvitationIfAvailable();
    settleSecrets(current());
    settle();
    EXPECT_FALSE(current().navigation().showSettings());

    router->openLink(QUrl(joinLink(kOther)));
    EXPECT_EQ(invitations.pending(), kRestored);
    EXPECT_EQ(invitations.errorMessage(), ApplicationLinkRouter::kFinishPreviousInvitation);
    EXPECT_TRUE(teamSettingsShown());

    router->openLink(QUrl(joinLink(kRestored)));
    EXPECT_EQ(invitations.errorMessage(), std::nullopt);

    router->openLink(QUrl(QStringLiteral("quorvex://join")));
    EXPECT_EQ(invitations.pending(), kRestored) << "a broken link keeps the recovery";
    EXPECT_EQ(invitations.errorMessage(), ApplicationLink::kInvalidInvitationLink);
}

TEST_F(ApplicationLinkRouterTest, WithoutAStoredAcceptanceNothingIsOffered)
{
    router->openLink(QUrl(joinLink(kOther)));
    current().navigation().showSettings.set(false);
    router->restorePendingTeamInvitationIfAvailable();
    settleSecrets(current());
    settle();
    EXPECT_EQ(invitations.pending(), kOther) << "an invitation offered from a link stays";
    EXPECT_EQ(invitations.recoveryAccountID(), std::nullopt);
    EXPECT_FALSE(current().navigation().showSettings());
}

TEST_F(ApplicationLinkRouterTest, WidgetLinksShowTheirSpaceWithTheSettingsClosed)
{
    current().navigation().showSettings.set(true);
    router->openLink(QUrl(QStringLiteral("quorvex://calendar")));
    EXPECT_EQ(current().navigation().mode(), AppMode::calendar);
    EXPECT_FALSE(current().navigation().showSettings());

    router->openLink(QUrl(QStringLiteral("quorvex://todo?id=6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5f")));
    EXPECT_EQ(current().navigation().mode(), AppMode::focus);
    EXPECT_EQ(current().taskView().selectedTodoID(), QStringLiteral("6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5f"));

    const qint64 reveals = current().mailView().mailRevealGeneration();
    router->openLink(QUrl(QStringLiteral("quorvex://mail?id=AAMkAGI2")));
    EXPECT_EQ(current().navigation().mode(), AppMode::mail);
    EXPECT_EQ(current().mailView().selectedEmailID(), QStringLiteral("AAMkAGI2"));
    EXPECT_EQ(current().mailView().mailRevealGeneration(), reveals + 1);

    // A malformed one changes nothing.
    router->openLink(QUrl(QStringLiteral("quorvex://todo?id=../../x")));
    EXPECT_EQ(current().navigation().mode(), AppMode::mail);
}

TEST_F(ApplicationLinkRouterTest, LinksOfTheSignInSchemeGoToTheMicrosoftSignInAndNowhereElse)
{
    current().navigation().showSettings.set(false);
    const AppMode mode = current().navigation().mode();
    const QList<QUrl> signInLinks{
        QUrl(QStringLiteral("quorvexmail://auth?code=c0de&state=6F9619FF-8B86-4D11-B42D-00C04FC964FF")),
        QUrl(QStringLiteral("QuorvexMail://auth?error=access_denied")),
        // The sign-in itself judges, and ignores, a link that is not its callback.
        QUrl(QStringLiteral("quorvexmail://focus")),
    };
    for (const QUrl &link : signInLinks)
        router->openLink(link);
    EXPECT_EQ(graphSignIn->callbacks(), signInLinks);
    EXPECT_EQ(current().navigation().mode(), mode);
    EXPECT_FALSE(current().navigation().showSettings());

    // The application's own links never reach the sign-in.
    router->openLink(QUrl(QStringLiteral("quorvex://auth?code=c0de&state=6F9619FF-8B86-4D11-B42D-00C04FC964FF")));
    router->openLink(QUrl(QStringLiteral("quorvex://people")));
    EXPECT_EQ(graphSignIn->callbacks().size(), signInLinks.size());
    EXPECT_EQ(current().navigation().mode(), AppMode::people);
}

TEST_F(ApplicationLinkRouterTest, TaskNotificationsWithUnusableTargetsDoNothing)
{
    const QString workspace = QStringLiteral("ws-1");
    current().collaborationSession().teamWorkspaceID.set(workspace);
    const QList<TeamTaskNotificationTarget> ignored{
        {currentID(), workspace, QString(), QStringLiteral("op")},               // invalid
        {QStringLiteral("not-a-uuid"), workspace, QStringLiteral("t"), QStringLiteral("op")},
        {QUuid::createUuid().toString(QUuid::WithoutBraces), workspace, QStringLiteral("t"), QStringLiteral("op")},
        {MailAccountNames::lowerCaseID(grace.id).toUpper(), workspace, QStringLiteral("t"), QStringLiteral("op")},
        {currentID(), QStringLiteral("other-ws"), QStringLiteral("t"), QStringLiteral("op")},
    };
    for (const TeamTaskNotificationTarget &target : ignored) {
        SCOPED_TRACE(target.accountID.toStdString() + " " + target.workspaceID.toStdString());
        router->openTeamTaskNotification(target);
        settle();
        EXPECT_EQ(current().accountProfileID(), ada.id);
        EXPECT_FALSE(current().navigation().showSettings());
        EXPECT_EQ(current().sharedRecords().selectedTeamTaskID(), std::nullopt);
    }

    // Team tasks are not available to this account: the team settings open.
    router->openTeamTaskNotification({currentID(), workspace, QStringLiteral("t"), QStringLiteral("op")});
    EXPECT_TRUE(teamSettingsShown());
    EXPECT_EQ(current().sharedRecords().selectedTeamTaskID(), std::nullopt);
}

TEST_F(ApplicationLinkRouterTest, ANotificationOfAnotherRegisteredAccountSwitchesToItFirst)
{
    const TeamChatNotificationTarget target{MailAccountNames::lowerCaseID(grace.id), QStringLiteral("ws-g"),
                                            QStringLiteral("general"), QStringLiteral("m1"), std::nullopt};
    router->openTeamChatNotification(target);
    settle();
    ASSERT_EQ(current().accountProfileID(), grace.id);
    // Grace's workspace is not the target's: nothing more happens.
    EXPECT_NE(current().navigation().mode(), AppMode::teamChat);
    EXPECT_EQ(current().teamChatView().teamChatNavigationRequest(), std::nullopt);
}

} // namespace
