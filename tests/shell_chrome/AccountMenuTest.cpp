#include "../state/AccountStateFixture.h"

#include "shell/core/AccountMenuNames.h"
#include "shell/views/AccountMenu.h"
#include "shell/views/OnboardingAccountMenu.h"

#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

struct Row
{
    QString text;
    bool enabled;
    bool checked; // carries the checkmark
};

QList<Row> rowsOf(QMenu *menu)
{
    QList<Row> rows;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            rows.append({QStringLiteral("—"), true, false});
        else
            rows.append({action->text(), action->isEnabled(), !action->icon().isNull()});
    }
    return rows;
}

QAction *entry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

class AccountMenuTest : public AccountStateTest
{
};

TEST_F(AccountMenuTest, ListsRegisteredAccountsWithTheirNames)
{
    const MailAccountProfile ben = addAccount(QStringLiteral("ben.ortiz@example.org"));
    const MailAccountProfile numbered = addAccount(QStringLiteral("lab42@example.org"));
    registry->createBundledDemoAccount(false);
    std::unique_ptr<AppState> state = makeState();
    state->accountConnection().senderDisplayName.set(QStringLiteral("  Ada Lind  "));

    AccountMenu menu(*state);
    settle();
    EXPECT_EQ(menu.labelText(), QStringLiteral("Ada Lind"));
    EXPECT_EQ(menu.toolTip(), QStringLiteral("Switch accounts"));
    const QList<Row> rows = rowsOf(menu.menu());
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[0].text, QStringLiteral("Ada Lind"));
    EXPECT_TRUE(rows[0].checked);
    EXPECT_EQ(rows[1].text, QStringLiteral("Ben Ortiz"));
    EXPECT_FALSE(rows[1].checked);
    // A numbered address names no person: the user name as stored.
    EXPECT_EQ(rows[2].text, QStringLiteral("lab42@example.org"));
    EXPECT_EQ(rows[3].text, QStringLiteral("Demo Account"));
    EXPECT_EQ(rows[4].text, QStringLiteral("—"));
    EXPECT_EQ(rows[5].text, QStringLiteral("Manage Add-ons…"));
    EXPECT_EQ(rows[6].text, QStringLiteral("Manage accounts && keys…"));
    EXPECT_EQ(rows[7].text, QStringLiteral("Settings…"));
    EXPECT_EQ(menu.menu()->actions().at(5)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    EXPECT_EQ(menu.menu()->actions().at(7)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    (void)ben;
    (void)numbered;
}

TEST_F(AccountMenuTest, ChoosingAnotherAccountRequestsTheSwitch)
{
    const MailAccountProfile ben = addAccount(QStringLiteral("ben.ortiz@example.org"));
    std::unique_ptr<AppState> state = makeState();
    AccountMenu menu(*state);
    settle();

    // The open account with unchanged settings: nothing happens.
    menu.menu()->actions().at(0)->trigger();
    EXPECT_FALSE(state->accountSession().accountSwitchInProgress());

    entry(menu.menu(), QStringLiteral("Ben Ortiz"))->trigger();
    EXPECT_TRUE(state->accountSession().accountSwitchInProgress());
    EXPECT_EQ(state->accountSession().requestedAccountSwitchID(), std::optional<QUuid>(ben.id));

    // While the switch runs every account row is off, the fixed entries stay on,
    // and the mark is busy.
    settle();
    for (const Row &row : rowsOf(menu.menu())) {
        const bool fixed = row.text.endsWith(QChar(0x2026)) || row.text == QStringLiteral("—");
        EXPECT_EQ(row.enabled, fixed) << row.text.toStdString();
    }
    EXPECT_TRUE(menu.markIsBusy());
}

TEST_F(AccountMenuTest, SyncDisablesAccountsAndCalmMarkStaysStill)
{
    addAccount(QStringLiteral("ben.ortiz@example.org"));
    std::unique_ptr<AppState> state = makeState();
    AccountMenu menu(*state);
    state->mailSyncStatus().isSyncing.set(true);
    settle();
    EXPECT_TRUE(menu.markIsBusy());
    const QList<Row> rows = rowsOf(menu.menu());
    EXPECT_FALSE(rows[0].enabled);
    EXPECT_FALSE(rows[1].enabled);
    EXPECT_TRUE(rows.last().enabled);

    standardSuite().setBoolean(AccountMenu::calmAppMarkKey, true);
    std::unique_ptr<AppState> calmState = makeState();
    calmState->mailSyncStatus().isSyncing.set(true);
    AccountMenu calm(*calmState);
    settle();
    EXPECT_FALSE(calm.markIsBusy());
}

TEST_F(AccountMenuTest, FixedEntriesOpenAddonsAndSettings)
{
    std::unique_ptr<AppState> state = makeState();
    AccountMenu menu(*state);
    settle();
    entry(menu.menu(), QStringLiteral("Manage Add-ons…"))->trigger();
    EXPECT_EQ(state->navigation().mode(), AppMode::addons);
    entry(menu.menu(), QStringLiteral("Settings…"))->trigger();
    EXPECT_TRUE(state->navigation().showSettings());
    state->navigation().showSettings.set(false);
    entry(menu.menu(), QStringLiteral("Manage accounts && keys…"))->trigger();
    EXPECT_TRUE(state->navigation().showSettings());
    // Availability needs a lab; without one the entry is absent.
    EXPECT_EQ(entry(menu.menu(), QStringLiteral("My availability…")), nullptr);
}

TEST_F(AccountMenuTest, StateWithoutRegistryReadsMailAccount)
{
    AppStateBinding binding(sharedSuite(), sharedSuite(), standardSuite(), QUuid::createUuid());
    AppState state(std::move(binding));
    AccountMenu menu(state);
    EXPECT_EQ(menu.labelText(), QStringLiteral("Mail account"));
    const QList<Row> rows = rowsOf(menu.menu());
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first().text, QStringLiteral("—"));
}

class OnboardingAccountMenuTest : public AccountStateTest
{
};

TEST_F(OnboardingAccountMenuTest, ItemsLabelsAndTheirRules)
{
    const MailAccountProfile ben = addAccount(QStringLiteral("ben.ortiz@example.org"));
    registry->createBundledDemoAccount(false);
    std::unique_ptr<AppState> state = makeState();
    OnboardingAccountMenu menu(*state);
    settle();

    EXPECT_EQ(menu.labelText(), QStringLiteral("ada.lind@example.org"));
    EXPECT_EQ(menu.toolTip(), QStringLiteral("Switch accounts"));
    const QList<Row> rows = rowsOf(menu.menu());
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].text, QStringLiteral("ada.lind@example.org"));
    EXPECT_TRUE(rows[0].checked);
    EXPECT_FALSE(rows[0].enabled); // the account in use
    EXPECT_EQ(rows[1].text, QStringLiteral("ben.ortiz@example.org"));
    EXPECT_TRUE(rows[1].enabled);
    EXPECT_EQ(rows[2].text, QStringLiteral("Demo Account"));
    EXPECT_EQ(rows[3].text, QStringLiteral("—"));
    EXPECT_EQ(rows[4].text, QStringLiteral("Connect to a different account…"));
    EXPECT_TRUE(rows[4].enabled);

    entry(menu.menu(), QStringLiteral("Connect to a different account…"))->trigger();
    EXPECT_TRUE(state->accountSession().showAddAccount());

    entry(menu.menu(), QStringLiteral("ben.ortiz@example.org"))->trigger();
    EXPECT_EQ(state->accountSession().requestedAccountSwitchID(), std::optional<QUuid>(ben.id));
    settle();
    for (const Row &row : rowsOf(menu.menu())) {
        if (row.text != QStringLiteral("—")) {
            EXPECT_FALSE(row.enabled) << row.text.toStdString();
        }
    }
}

TEST(OnboardingAccountLabelTest, DemoTrimmedNameOrSetUp)
{
    // The registry refuses blank user names, but a placeholder profile of an
    // unfinished onboarding may still carry one.
    MailAccountProfile blank;
    blank.username = QStringLiteral(" \n ");
    EXPECT_EQ(AccountMenuNames::onboardingLabel(blank), QStringLiteral("Set up account"));
    MailAccountProfile padded;
    padded.username = QStringLiteral("  ada@example.org\n");
    EXPECT_EQ(AccountMenuNames::onboardingLabel(padded), QStringLiteral("ada@example.org"));
    MailAccountProfile demo;
    demo.username = QStringLiteral("someone@example.org");
    demo.kind = MailAccountKind::demo;
    EXPECT_EQ(AccountMenuNames::onboardingLabel(demo), QStringLiteral("Demo Account"));
}

TEST_F(OnboardingAccountMenuTest, SyncDisablesEverything)
{
    addAccount(QStringLiteral("ben.ortiz@example.org"));
    std::unique_ptr<AppState> state = makeState();
    OnboardingAccountMenu menu(*state);
    state->mailSyncStatus().isSyncing.set(true);
    settle();
    for (const Row &row : rowsOf(menu.menu())) {
        if (row.text != QStringLiteral("—")) {
            EXPECT_FALSE(row.enabled) << row.text.toStdString();
        }
    }
}

TEST_F(OnboardingAccountMenuTest, AccountMissingFromRegistryShowsUserNameVerbatim)
{
    addAccount(QStringLiteral("ben.ortiz@example.org"));
    AppStateBinding binding(sharedSuite(), sharedSuite(), standardSuite(), QUuid::createUuid());
    binding.accountRegistry = registry.get();
    AppState state(std::move(binding));
    state.accountConnection().username.restore(QStringLiteral("  someone@example.org "));
    OnboardingAccountMenu menu(state);
    settle();
    EXPECT_EQ(menu.labelText(), QStringLiteral("  someone@example.org "));
    for (const Row &row : rowsOf(menu.menu())) {
        EXPECT_FALSE(row.checked) << row.text.toStdString();
        EXPECT_TRUE(row.enabled) << row.text.toStdString();
    }
}

} // namespace
