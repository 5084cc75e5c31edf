#include "../state/AccountStateFixture.h"

#include "sync/InitialImport.h"

#include <QPromise>

namespace {

class InitialImportTest : public AccountStateTest
{
protected:
    void SetUp() override
    {
        AccountStateTest::SetUp();
        state = makeState();
        settleSecrets(*state);
    }
    void TearDown() override
    {
        drainBackgroundWork();
        state.reset();
        AccountStateTest::TearDown();
    }

    // A pass that records what it saw and ends when the test says so.
    InitialImport::FullSync recordingPass()
    {
        return [this](AppState &running) {
            ++passes;
            sawSyncing = running.mailSyncStatus().isSyncing();
            sawCutoff = running.mailSyncStatus().importCutoff();
            promise = std::make_shared<QPromise<bool>>();
            promise->start();
            return promise->future();
        };
    }

    std::optional<bool> flag(const char *key) { return accountSuite().boolean(QString::fromLatin1(key)); }

    std::unique_ptr<AppState> state;
    std::shared_ptr<QPromise<bool>> promise;
    int passes = 0;
    bool sawSyncing = false;
    std::optional<QDateTime> sawCutoff;
};

TEST_F(InitialImportTest, WithoutASynchronisationPassNothingIsClaimed)
{
    InitialImport::start(*state);
    EXPECT_FALSE(state->mailSyncStatus().isSyncing());
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(QStringLiteral("Mail synchronisation is not available yet.")));
    EXPECT_FALSE(flag(InitialImport::expansionInProgressKey).has_value());
}

TEST_F(InitialImportTest, TheClaimIsRefusedWhileSyncingSwitchingOrAfterTheSession)
{
    const std::vector<std::function<void(AppState &)>> busy{
        [](AppState &s) { s.mailSyncStatus().isSyncing.set(true); },
        [](AppState &s) { s.accountSession().accountSwitchInProgress.set(true); },
        [](AppState &s) { s.invalidateAccountSession(); },
    };
    for (const auto &arrange : busy) {
        auto fresh = makeState();
        arrange(*fresh);
        const bool wasSyncing = fresh->mailSyncStatus().isSyncing();
        InitialImport::start(*fresh, recordingPass());
        EXPECT_EQ(passes, 0);
        EXPECT_EQ(fresh->mailSyncStatus().isSyncing(), wasSyncing) << "unchanged";
        drainBackgroundWork();
    }
    EXPECT_FALSE(flag(InitialImport::expansionInProgressKey).has_value());
}

TEST_F(InitialImportTest, AnArchiveOfAnotherMailboxStopsTheImport)
{
    state->accountSession().archiveOwnerMailbox.set(QStringLiteral("someone@else.example"));
    InitialImport::start(*state, recordingPass());
    EXPECT_EQ(passes, 0);
    EXPECT_FALSE(state->mailSyncStatus().isSyncing());
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(state->accountSession().archiveOwnerMismatchMessage()));
    EXPECT_FALSE(flag(InitialImport::expansionInProgressKey).has_value());
}

TEST_F(InitialImportTest, TheImportMarksTheExpansionFetchesEverythingAndRecordsTheOwner)
{
    state->mailSyncStatus().setImportCutoff(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    accountSuite().setBoolean(QString::fromLatin1(InitialImport::syncStateResetPendingKey), true);
    QFuture<void> import = InitialImport::start(*state, recordingPass());
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(sawSyncing) << "claimed before the pass runs";
    EXPECT_FALSE(sawCutoff.has_value()) << "the whole mailbox is fetched";
    EXPECT_EQ(flag(InitialImport::expansionInProgressKey), true);
    EXPECT_EQ(flag(InitialImport::syncStateResetPendingKey), false);
    EXPECT_EQ(flag(InitialImport::replacementSnapshotInProgressKey), false);
    EXPECT_TRUE(state->mailSyncStatus().isSyncing());

    promise->addResult(true);
    promise->finish();
    ASSERT_TRUE(waitFor([&] { return import.isFinished(); }));
    EXPECT_FALSE(state->mailSyncStatus().isSyncing());
    EXPECT_TRUE(state->accountConnection().hasImported());
    EXPECT_EQ(state->accountSession().archiveOwnerMailbox(), QStringLiteral("ada.lind@example.org"));
}

TEST_F(InitialImportTest, AnUnfinishedPassReleasesTheClaimWithoutMarkingTheImport)
{
    QFuture<void> import = InitialImport::start(*state, recordingPass());
    promise->addResult(false);
    promise->finish();
    ASSERT_TRUE(waitFor([&] { return import.isFinished(); }));
    EXPECT_FALSE(state->mailSyncStatus().isSyncing());
    EXPECT_FALSE(state->accountConnection().hasImported());
}

} // namespace
