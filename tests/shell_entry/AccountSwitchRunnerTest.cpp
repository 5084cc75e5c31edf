#include "EntryFixture.h"

#include "accounts/MailAccountProfile.h"
#include "domain/ConnectionStatus.h"

namespace {

class AccountSwitchRunnerTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        holder = std::make_unique<AppStateHolder>(buildState(std::nullopt, true));
        runner = std::make_unique<AccountSwitchRunner>(*holder, factory());
        runner->prepareNewState = [this](AppState &) { ++prepared; };
        connect();
    }

    void connect()
    {
        QObject::connect(holder.get(), &AppStateHolder::replaced, holder.get(), [this](AppState *) { ++replacements; });
    }

    AppState &current() { return holder->current(); }

    std::unique_ptr<AppStateHolder> holder;
    std::unique_ptr<AccountSwitchRunner> runner;
    int replacements = 0;
    int prepared = 0;
};

TEST_F(AccountSwitchRunnerTest, ARequestedSwitchInstallsTheNewAccountsStateWithWhatCarriesOver)
{
    AppState *old = &current();
    old->navigation().showSettings.set(true);
    QMap<QString, TeamInviteDisclosure> disclosures;
    disclosures.insert(QStringLiteral("k"), TeamInviteDisclosure{});
    old->collaborationSession().teamInviteDisclosures.set(disclosures);

    old->accountSwitching().requestAccountSwitch(grace.id);
    EXPECT_TRUE(runner->isRunning());
    settle();

    ASSERT_EQ(replacements, 1);
    EXPECT_EQ(current().accountProfileID(), grace.id);
    EXPECT_NE(&current(), old);
    EXPECT_EQ(registry->activeProfile()->id, grace.id);
    EXPECT_TRUE(current().navigation().showSettings()) << "the settings were open before the preparation closed them";
    EXPECT_EQ(current().collaborationSession().teamInviteDisclosures(), disclosures);
    EXPECT_FALSE(current().accountSession().accountSwitchInProgress());
    EXPECT_EQ(prepared, 1);
    EXPECT_TRUE(lastRecover);
    EXPECT_FALSE(runner->isRunning());
    EXPECT_TRUE(services->calls.contains(QStringLiteral("flushNotes")));
}

TEST_F(AccountSwitchRunnerTest, ASecondRequestWhileOneRunsIsIgnoredAlsoFromANotification)
{
    services->holdCall = QStringLiteral("flushNotes"); // the preparation waits here
    AppState *old = &current();
    old->accountSwitching().requestAccountSwitch(grace.id);
    settle();
    ASSERT_TRUE(services->isHolding());
    ASSERT_TRUE(runner->isRunning());
    const int builtBefore = statesBuilt;

    const MailAccountProfile third = addAccount(QStringLiteral("third@example.org"));
    old->accountSwitching().requestAccountSwitch(third.id);
    QFuture<void> fromNotification = runner->requestAccountSwitch(third.id);
    EXPECT_TRUE(fromNotification.isFinished()) << "the notification's request was not the one that started";
    EXPECT_EQ(old->accountSession().requestedAccountSwitchID(), grace.id);

    services->holdCall.clear();
    services->release();
    settle();
    EXPECT_EQ(replacements, 1);
    EXPECT_EQ(statesBuilt, builtBefore + 1);
    EXPECT_EQ(current().accountProfileID(), grace.id);
}

TEST_F(AccountSwitchRunnerTest, ANotificationSwitchGoesThroughTheRequestGuard)
{
    // A busy account refuses the switch: the notification does not go round it.
    current().mailSyncStatus().isSyncing.set(true);
    QFuture<void> refused = runner->requestAccountSwitch(grace.id);
    EXPECT_TRUE(refused.isFinished());
    settle();
    EXPECT_EQ(replacements, 0);
    EXPECT_EQ(current().accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("Wait for the current sync to finish, then switch accounts.")));

    current().mailSyncStatus().isSyncing.set(false);
    QFuture<void> accepted = runner->requestAccountSwitch(grace.id);
    EXPECT_FALSE(accepted.isFinished());
    ASSERT_TRUE(waitFor([&] { return accepted.isFinished(); }));
    EXPECT_EQ(replacements, 1);
    EXPECT_EQ(current().accountProfileID(), grace.id);
}

TEST_F(AccountSwitchRunnerTest, ANewStateThatCannotOpenLeavesTheOldAccountInstalledAndActive)
{
    AppState *old = &current();
    old->navigation().showSettings.set(true);
    initializationError = QStringLiteral("The account database is damaged.");
    old->accountSwitching().requestAccountSwitch(grace.id);
    settle();

    EXPECT_EQ(replacements, 0);
    EXPECT_EQ(&current(), old);
    EXPECT_EQ(registry->activeProfile()->id, ada.id);
    EXPECT_TRUE(old->navigation().showSettings());
    EXPECT_FALSE(old->accountSession().accountSwitchInProgress());
    EXPECT_EQ(old->accountConnection().status(),
              ConnectionStatus::failed(
                  QStringLiteral("Could not open the selected account: The account database is damaged.")));
    // A later request works again.
    old->accountSwitching().requestAccountSwitch(grace.id);
    settle();
    EXPECT_EQ(current().accountProfileID(), grace.id);
}

} // namespace

namespace {

class DemoDeletionTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        const std::optional<MailAccountProfile> provisioned = registry->provisionBundledDemoAccountIfNeeded();
        ASSERT_TRUE(provisioned.has_value());
        demo = *provisioned;
    }

    void start(const QUuid &open)
    {
        holder = std::make_unique<AppStateHolder>(buildState(open, true));
        runner = std::make_unique<AccountSwitchRunner>(*holder, factory());
        QObject::connect(holder.get(), &AppStateHolder::replaced, holder.get(), [this](AppState *) { ++replacements; });
        QMap<QString, TeamInviteDisclosure> disclosures;
        disclosures.insert(MailAccountNames::lowerCaseID(demo.id), TeamInviteDisclosure{});
        disclosures.insert(QStringLiteral("kept"), TeamInviteDisclosure{});
        holder->current().collaborationSession().teamInviteDisclosures.set(disclosures);
    }

    QStringList disclosureKeys() { return holder->current().collaborationSession().teamInviteDisclosures().keys(); }

    MailAccountProfile demo;
    std::unique_ptr<AppStateHolder> holder;
    std::unique_ptr<AccountSwitchRunner> runner;
    int replacements = 0;
};

TEST_F(DemoDeletionTest, ADemoAccountNotInUseGoesWithoutReplacingTheState)
{
    start(ada.id);
    AppState *open = &holder->current();
    open->accountSwitching().requestDemoAccountDeletion(demo.id);
    settle();

    EXPECT_EQ(replacements, 0);
    EXPECT_EQ(&holder->current(), open);
    EXPECT_FALSE(registry->profile(demo.id).has_value());
    EXPECT_EQ(disclosureKeys(), QStringList{QStringLiteral("kept")});
    EXPECT_FALSE(open->accountSession().accountSwitchInProgress());
    EXPECT_EQ(open->accountConnection().status(),
              ConnectionStatus::connected(QStringLiteral("Demo account deleted. Your mail accounts were not changed.")));
}

TEST_F(DemoDeletionTest, TheDemoAccountInUseIsReplacedByTheNextActiveAccount)
{
    start(demo.id);
    ASSERT_EQ(holder->current().accountProfileID(), demo.id);
    holder->current().navigation().showSettings.set(true);
    holder->current().accountSwitching().requestDemoAccountDeletion(demo.id);
    settle();

    ASSERT_EQ(replacements, 1);
    AppState &next = holder->current();
    EXPECT_NE(next.accountProfileID(), demo.id);
    EXPECT_FALSE(registry->profile(demo.id).has_value());
    EXPECT_TRUE(next.navigation().showSettings());
    EXPECT_EQ(disclosureKeys(), QStringList{QStringLiteral("kept")});
    EXPECT_FALSE(next.accountSession().accountSwitchInProgress());
    EXPECT_EQ(next.accountConnection().status(),
              ConnectionStatus::connected(QStringLiteral("Demo account deleted. Your mail accounts were not changed.")));
}

} // namespace
