#include "EntryFixture.h"

#include "collab/TeamInvitationCoordinator.h"
#include "secrets/views/CredentialStorageDisclosureView.h"
#include "shell/QuorvexMailApp.h"
#include "shell/core/ApplicationLinkRouter.h"
#include "shell/views/ContentView.h"
#include "shell/views/MainWindow.h"
#include "platform/GlobalHotKeys.h"
#include "update/AppTerminationCoordinator.h"

#include <QAction>
#include <QMessageBox>
#include <QPointer>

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

} // namespace
