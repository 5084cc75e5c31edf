#include "MailStateFixture.h"

#include <gtest/gtest.h>

namespace {

using MailSyncStatusStateTest = MailStateTest;

TEST_F(MailSyncStatusStateTest, RetryListsAreStoredSortedAndCarryOverToTheNextSession)
{
    {
        const auto state = makeState();
        MailSyncStatusState &sync = state->mailSyncStatus();
        sync.setSyncDetailRetryIDs({QStringLiteral("m3"), QStringLiteral("m1"), QStringLiteral("m2")});
        sync.setSyncAttachmentRetryIDs({QStringLiteral("b"), QStringLiteral("a")});
    }
    UserDefaults defaults = accountDefaults();
    EXPECT_EQ(defaults.stringList(QStringLiteral("syncDetailRetryIDs.v1")),
              (QStringList{QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3")}));
    EXPECT_EQ(defaults.stringList(QStringLiteral("syncAttachmentRetryIDs.v1")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    const auto next = makeState();
    EXPECT_EQ(next->mailSyncStatus().syncDetailRetryIDs(),
              (QSet<QString>{QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3")}));
    next->mailSyncStatus().setSyncAttachmentRetryIDs({});
    EXPECT_EQ(defaults.stringList(QStringLiteral("syncAttachmentRetryIDs.v1")), QStringList{});
    EXPECT_TRUE(makeState()->mailSyncStatus().syncAttachmentRetryIDs().isEmpty());
}

TEST_F(MailSyncStatusStateTest, TheImportCutoffLivesOnlyInTheSettings)
{
    const auto state = makeState();
    MailSyncStatusState &sync = state->mailSyncStatus();
    EXPECT_FALSE(sync.importCutoff().has_value());

    const QDateTime cutoff(QDate(2025, 9, 1), QTime(0, 0), Qt::UTC);
    sync.setImportCutoff(cutoff);
    EXPECT_EQ(accountDefaults().number(QStringLiteral("importCutoff")), cutoff.toSecsSinceEpoch());
    EXPECT_EQ(sync.importCutoff(), cutoff);

    // Another writer of the settings is seen at once: nothing is cached.
    accountDefaults().setNumber(QStringLiteral("importCutoff"), -3);
    EXPECT_FALSE(sync.importCutoff().has_value());

    sync.setImportCutoff(std::nullopt);
    EXPECT_EQ(accountDefaults().value(QStringLiteral("importCutoff")), QJsonValue(0));
    EXPECT_FALSE(sync.importCutoff().has_value());
}

TEST_F(MailSyncStatusStateTest, AMailboxMutationIsInProgressWhileAnyOfItsSignsHolds)
{
    struct Case
    {
        const char *name;
        int activeMutations;
        bool reconciling;
        QSet<QString> inFlight;
        bool expected;
    };
    const Case cases[] = {
        {"idle", 0, false, {}, false},
        {"a mutation", 1, false, {}, true},
        {"only a reconciliation", 0, true, {}, true},
        {"a move in flight", 0, false, {QStringLiteral("m1")}, true},
        {"all at once", 2, true, {QStringLiteral("m1")}, true},
    };
    const auto state = makeState();
    MailSyncStatusState &sync = state->mailSyncStatus();
    for (const Case &c : cases) {
        sync.activeMailMutationCount.set(c.activeMutations);
        sync.mailReconciliationInProgress.set(c.reconciling);
        sync.mailMoveItemIDsInFlight.set(c.inFlight);
        EXPECT_EQ(sync.mailboxMutationInProgress(), c.expected) << c.name;
    }
}

} // namespace
