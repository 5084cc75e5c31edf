#include "EntryFixture.h"

#include "collab/TeamInvitationCoordinator.h"
#include "graph/BrowserGraphSignIn.h"
#include "graph/GraphTokenStore.h"
#include "platform/HttpTransport.h"
#include "state/AccountAdditions.h"
#include "secrets/views/CredentialStorageDisclosureView.h"
#include "shell/QuorvexMailApp.h"
#include "shell/core/ApplicationLinkRouter.h"
#include "shell/views/ContentView.h"
#include "shell/views/MainWindow.h"
#include "platform/GlobalHotKeys.h"
#include "update/AppTerminationCoordinator.h"

#include "LoopbackHttpServer.h"

#include <QAction>
#include <QMessageBox>
#include <QPointer>
#include <QUrlQuery>

#include <future>

namespace {

// A hot-key registry of a desktop that supports them, counting what it is asked.
class CountingHotKeys final : public GlobalHotKeys
{
public:
    int calls = 0;
    bool install(Kind, quint32, quint32, std::function<void()>) override
    {
        ++calls;
        return true;
    }
    void unregister(Kind) override { ++calls; }
    void unregisterAll() override { ++calls; }
};

class QuorvexMailAppTest : public EntryTest
{
protected:
    std::unique_ptr<QuorvexMailApp> makeApp()
    {
        QuorvexMailApp::Services services;
        services.stateFactory = factory();
        services.hotKeys = hotKeys;
        services.termination = &termination;
        auto app = std::make_unique<QuorvexMailApp>(std::move(services));
        app->terminate = [this] { ++terminations; };
        return app;
    }

    std::shared_ptr<FakeClock> quitClock = std::make_shared<FakeClock>();
    std::shared_ptr<ManualDelayScheduler> quitScheduler = std::make_shared<ManualDelayScheduler>(quitClock);
    AppTerminationCoordinator termination{quitScheduler};
    std::shared_ptr<CountingHotKeys> hotKeys = std::make_shared<CountingHotKeys>();
    int terminations = 0;
};

TEST_F(QuorvexMailAppTest, TheWindowIsTitledAndCannotBeMadeSmallerThan860By520)
{
    auto app = makeApp();
    MainWindow &window = app->window();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorvex Lab"));
    EXPECT_EQ(window.minimumSize(), QSize(860, 520));
    window.resize(400, 300);
    EXPECT_GE(window.width(), 860);
    EXPECT_GE(window.height(), 520);
}

TEST_F(QuorvexMailAppTest, TheStorageQuestionComesFirstAndTheRootViewOnlyAfterTheChoice)
{
    storage->preferences().setInteger(CredentialStorage::disclosureVersionKey, 0);
    auto app = makeApp();
    ASSERT_TRUE(app->appState().requiresCredentialStorageDisclosure());
    EXPECT_TRUE(qobject_cast<CredentialStorageDisclosureView *>(app->window().contentView()));
    EXPECT_TRUE(app->window().findChildren<ContentView *>().isEmpty()) << "the account must not start loading yet";
    int settled = 0;
    QObject::connect(&app->window(), &MainWindow::credentialStorageDisclosureSettled, [&] { ++settled; });

    app->appState().credentials().completeCredentialStorageDisclosure(CredentialStorageMode::keychain, false);
    settle();
    EXPECT_FALSE(app->appState().requiresCredentialStorageDisclosure());
    EXPECT_TRUE(qobject_cast<ContentView *>(app->window().contentView()));
    EXPECT_EQ(settled, 1);
}

TEST_F(QuorvexMailAppTest, AnAccountSwitchRebuildsTheContentAroundTheNewStateAndItsQuitHandlers)
{
    auto app = makeApp();
    EXPECT_TRUE(app->appState().keyboardSettings().globalCaptureSupported());
    EXPECT_GT(hotKeys->calls, 0) << "the capture hot keys are applied at start-up";
    QPointer<QWidget> before = app->window().contentView();
    ASSERT_TRUE(qobject_cast<ContentView *>(before.data()));
    QList<AppState *> shown;
    QObject::connect(&app->window(), &MainWindow::sessionContentShown, [&](AppState *state) { shown << state; });

    // Grace's session gets services of its own: quitting must reach only hers.
    auto graceServices = std::make_shared<RecordingSessionServices>();
    sessionServices = graceServices;
    app->appState().accountSwitching().requestAccountSwitch(grace.id);
    settle();

    ASSERT_EQ(app->appState().accountProfileID(), grace.id);
    EXPECT_TRUE(app->appState().keyboardSettings().globalCaptureSupported()) << "the new state has the hot keys";
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(), &app->appState());
    EXPECT_TRUE(before.isNull()) << "the previous session's view tree is gone";
    EXPECT_TRUE(qobject_cast<ContentView *>(app->window().contentView()));
    EXPECT_EQ(termination.flushNames(), QStringList{QStringLiteral("notes and references")});
    EXPECT_EQ(termination.admissionNames(), QStringList{QStringLiteral("collaboration access")});

    services->calls.clear();
    app->requestQuit();
    settle();
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(graceServices->calls.contains(QStringLiteral("finalizeTriage")));
    EXPECT_TRUE(graceServices->calls.contains(QStringLiteral("flushNotes")));
    EXPECT_FALSE(services->calls.contains(QStringLiteral("flushNotes"))) << "Ada's state is no longer flushed";
}

TEST_F(QuorvexMailAppTest, ARefusedQuitKeepsTheApplicationOpenWithTheAlert)
{
    auto app = makeApp();
    const QUuid blocker = QUuid::createUuid();
    const QString sentence = QStringLiteral("Quorvex Lab could not save the new lab access token. The app will stay "
                                            "open so you can retry in Settings → Collaboration. <b>not bold</b>");
    termination.registerAdmission(blocker, QStringLiteral("test"), [sentence] {
        return QtFuture::makeReadyFuture(std::optional<QString>(sentence));
    });
    app->window().show();
    EXPECT_FALSE(app->window().close()) << "closing the window asks first";
    settle();

    QMessageBox *alert = app->quitRefusalAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Quorvex Lab needs to stay open"));
    EXPECT_EQ(alert->informativeText(), sentence);
    EXPECT_EQ(alert->icon(), QMessageBox::Warning);
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("Open Collaboration Settings"));
    EXPECT_EQ(terminations, 0);
    EXPECT_FALSE(app->isQuitAdmitted());
    EXPECT_TRUE(app->window().isVisible());

    alert->buttons().first()->click();
    settle();
    EXPECT_EQ(app->quitRefusalAlert(), nullptr);
    EXPECT_EQ(terminations, 0);

    // Resolved: the next quit goes through, once.
    termination.unregister(blocker);
    app->requestQuit();
    app->requestQuit();
    settle();
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(app->isQuitAdmitted());
}

TEST_F(QuorvexMailAppTest, TheMenusQuitCommandAsksAdmissionLikeClosingTheWindow)
{
    auto app = makeApp();
    auto *quit = app->window().findChild<QAction *>(QStringLiteral("quit"));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(QKeySequence::Quit));

    const QUuid blocker = QUuid::createUuid();
    termination.registerAdmission(blocker, QStringLiteral("test"), [] {
        return QtFuture::makeReadyFuture(std::optional<QString>(QStringLiteral("Not now.")));
    });
    quit->trigger();
    settle();
    ASSERT_NE(app->quitRefusalAlert(), nullptr);
    EXPECT_EQ(terminations, 0);
    app->quitRefusalAlert()->buttons().first()->click();
    settle();

    termination.unregister(blocker);
    quit->trigger();
    settle();
    EXPECT_EQ(terminations, 1);
}

TEST_F(QuorvexMailAppTest, QuittingWaitsForTheFlushNoLongerThanTheLimit)
{
    services->holdCall = QStringLiteral("flushNotes");
    auto app = makeApp();
    app->requestQuit();
    settle();
    EXPECT_TRUE(services->isHolding());
    EXPECT_EQ(terminations, 0);
    quitScheduler->advance(std::chrono::milliseconds(5999));
    EXPECT_EQ(terminations, 0);
    quitScheduler->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(terminations, 1);
    services->holdCall.clear();
    services->release();
    settle();
    EXPECT_EQ(terminations, 1);
}

TEST_F(QuorvexMailAppTest, ANotificationForAnotherAccountDoesNotStartASecondSwitch)
{
    auto app = makeApp();
    services->holdCall = QStringLiteral("flushNotes");
    app->appState().accountSwitching().requestAccountSwitch(grace.id);
    settle();
    ASSERT_TRUE(app->switches().isRunning());
    const int built = statesBuilt;

    const MailAccountProfile third = addAccount(QStringLiteral("third@example.org"));
    TeamChatNotificationTarget target{MailAccountNames::lowerCaseID(third.id), QStringLiteral("ws"),
                                      QStringLiteral("general"), QStringLiteral("m1"), std::nullopt};
    app->router().openTeamChatNotification(target);
    settle();

    services->holdCall.clear();
    services->release();
    settle();
    EXPECT_EQ(statesBuilt, built + 1);
    EXPECT_EQ(app->appState().accountProfileID(), grace.id);
    EXPECT_NE(app->appState().navigation().mode(), AppMode::teamChat);
}

TEST_F(QuorvexMailAppTest, AJoinLinkOffersTheInvitationOnTheTeamSettingsPage)
{
    auto app = makeApp();
    app->openLink(QStringLiteral("quorvex://collaboration/join?server=https://lab.example.org&code=qxi_abcdefghijkl"));
    EXPECT_EQ(app->invitations().pending(),
              (TeamInvitation{QStringLiteral("https://lab.example.org"), QStringLiteral("qxi_abcdefghijkl")}));
    EXPECT_TRUE(app->appState().navigation().showSettings());
    EXPECT_EQ(app->appState().navigation().settingsSelectedPage(), SettingsPage::team);

    // A broken join link withdraws it and says why.
    app->openLink(QStringLiteral("quorvex://join"));
    EXPECT_EQ(app->invitations().pending(), std::nullopt);
    EXPECT_EQ(app->invitations().errorMessage(), ApplicationLink::kInvalidInvitationLink);

    // Unknown links change nothing.
    app->appState().navigation().showSettings.set(false);
    app->openLink(QStringLiteral("quorvex://settings?page=team"));
    EXPECT_FALSE(app->appState().navigation().showSettings());
}

TEST_F(QuorvexMailAppTest, AMicrosoftAccountIsAddedThroughTheBrowserAndTheLinkItHandsBack)
{
    LoopbackHttpServer microsoft;
    microsoft.setScript(
        ReplyScript()
            .onPath("/organizations/oauth2/v2.0/token",
                    ScriptedReply::text(200, R"({"access_token":"at-1","refresh_token":"rt-1","expires_in":3600})",
                                        "application/json"))
            .onPath("/v1.0/me", ScriptedReply::text(200, R"({"mail":"Grace.Hopper@grace.example"})", "application/json")));
    std::unique_ptr<QuorvexMailApp> app;
    std::mutex shownMutex;
    QList<QUrl> shown;
    BrowserGraphSignIn::Services signInServices;
    signInServices.http = HttpTransport::network();
    signInServices.endpoints = GraphOAuth::Endpoints::at(QString::fromLatin1(microsoft.url("")),
                                                         QString::fromLatin1(microsoft.url("/v1.0")));
    signInServices.clock = std::make_shared<FakeClock>();
    // The user signs in in the browser, and the desktop hands its redirect to
    // the running application as a link.
    signInServices.openURL = [&](const QUrl &page) {
        {
            std::lock_guard lock(shownMutex);
            shown.append(page);
        }
        const QString state = QUrlQuery(page).queryItemValue(QStringLiteral("state"));
        auto handedBack = std::make_shared<std::promise<void>>();
        std::future<void> done = handedBack->get_future();
        QMetaObject::invokeMethod(
            app.get(),
            [&app, state, handedBack] {
                app->openLink(QStringLiteral("quorvexmail://auth?code=M.C105.c0de&state=") + state);
                handedBack->set_value();
            },
            Qt::QueuedConnection);
        return done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    };
    browserSignIn = std::make_shared<BrowserGraphSignIn>(std::move(signInServices));
    app = makeApp();

    const QString clientID = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(await(app->appState().accountAdditions().addGraphAccount(clientID.toUpper())),
              GraphSignInOutcome::signedIn());
    {
        std::lock_guard lock(shownMutex);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(QUrlQuery(shown[0]).queryItemValue(QStringLiteral("client_id")), clientID);
    }
    const QList<RecordedRequest> requests = microsoft.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(requests[0].body)).queryItemValue(QStringLiteral("code")),
              QStringLiteral("M.C105.c0de"));
    EXPECT_EQ(requests[1].header("Authorization"), QByteArray("Bearer at-1"));

    const MailAccountProfile added = registry->profiles().last();
    EXPECT_EQ(added.username, QStringLiteral("Grace.Hopper@grace.example"));
    EXPECT_EQ(added.transport, MailTransportKind::graph);
    EXPECT_EQ(storedSecret(GraphTokenStore::credentialAccount(added.id, clientID)),
              SecretReadOutcome::found(QStringLiteral("rt-1")));
    settle();
}

} // namespace
