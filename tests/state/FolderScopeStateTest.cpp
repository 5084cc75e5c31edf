#include "MailStateFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QString kInbox = QStringLiteral("inbox");
const QString kTalks = QStringLiteral("folder:talks");
const QString kFolderScopeStateLab = QStringLiteral("folder:lab");

using FolderScopeStateTest = MailStateTest;

TEST_F(FolderScopeStateTest, StoredScopesReadBackByTheirListForm)
{
    struct Case
    {
        const char *name;
        std::optional<QJsonValue> stored;
        MailFolderScope expected;
    };
    const Case cases[] = {
        {"absent", std::nullopt, MailFolderScope::allMail()},
        {"all mail", QJsonArray{"*"}, MailFolderScope::allMail()},
        {"a star among keys", QJsonArray{"*", "inbox"}, MailFolderScope::selected({kInbox})},
        {"no folders", QJsonArray{}, MailFolderScope::selected({})},
        {"two folders", QJsonArray{"inbox", "folder:lab"}, MailFolderScope::selected({kInbox, kFolderScopeStateLab})},
        {"of another type", QJsonValue(QStringLiteral("*")), MailFolderScope::allMail()},
    };
    for (const Case &c : cases) {
        UserDefaults defaults = accountDefaults();
        defaults.remove(QStringLiteral("taskFolderScope"));
        if (c.stored)
            defaults.set(QStringLiteral("taskFolderScope"), *c.stored);
        EXPECT_EQ(makeState()->folderScopes().taskFolderScope(), c.expected) << c.name;
    }
    const auto state = makeState();
    EXPECT_EQ(state->folderScopes().triageFolderScope(), MailFolderScope::selected({kInbox}));
    EXPECT_FALSE(state->folderScopes().spamFolderKey().has_value());
}

TEST_F(FolderScopeStateTest, TheTaskScopeWidensOnlyByWhatItAdds)
{
    struct Case
    {
        const char *name;
        MailFolderScope from;
        MailFolderScope to;
        TaskFolderScopeWidening expected;
    };
    const Case cases[] = {
        {"a second folder", MailFolderScope::selected({kInbox}), MailFolderScope::selected({kInbox, kFolderScopeStateLab}),
         TaskFolderScopeWidening::addedFolders({kFolderScopeStateLab})},
        {"back to one folder", MailFolderScope::selected({kInbox, kFolderScopeStateLab}), MailFolderScope::selected({kInbox}),
         TaskFolderScopeWidening::none()},
        {"from all mail", MailFolderScope::allMail(), MailFolderScope::selected({kInbox}),
         TaskFolderScopeWidening::none()},
        {"to all mail", MailFolderScope::selected({kInbox}), MailFolderScope::allMail(),
         TaskFolderScopeWidening::allMail({kInbox})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FolderScopeState::widening(c.from, c.to), c.expected) << c.name;
}

TEST_F(FolderScopeStateTest, WideningTheTaskScopeQueuesTheAddedFoldersMailAndStopsTheRunningPass)
{
    accountDefaults().setStringList(QStringLiteral("taskFolderScope"), {kInbox});
    const auto state = makeState();
    EmailStore &store = openStore(*state);
    addMail(store, QStringLiteral("inInbox"), kInbox);
    addMail(store, QStringLiteral("inLab"), kFolderScopeStateLab);
    for (const QString &id : {QStringLiteral("inInbox"), QStringLiteral("inLab")})
        ASSERT_TRUE(store.markFailed(id, QStringLiteral("boom"), std::nullopt, std::nullopt));
    auto runningPass = std::make_shared<CancellationToken>();
    state->backgroundMailIntelligence().aiProcessingTask = runningPass;

    FolderScopeState &scopes = state->folderScopes();
    scopes.taskFolderScope.set(MailFolderScope::selected({kInbox, kFolderScopeStateLab}));
    EXPECT_TRUE(runningPass->isCancelled());
    EXPECT_TRUE(scopes.taskScopeIntroSeen());
    EXPECT_EQ(accountDefaults().stringList(QStringLiteral("taskFolderScope")), (QStringList{kFolderScopeStateLab, kInbox}));
    EXPECT_EQ(accountDefaults().boolean(QStringLiteral("taskScopeIntroSeen")), true);
    drain();
    EXPECT_EQ(ids(store.pendingEmails(false, 10, std::nullopt)), QStringList{QStringLiteral("inLab")})
        << "only the added folder's mail is queued again";
}

TEST_F(FolderScopeStateTest, AssigningTheSameScopeOrKeyWritesAndStartsNothing)
{
    const auto state = makeState();
    FolderScopeState &scopes = state->folderScopes();
    scopes.spamFolderKey.set(kFolderScopeStateLab);
    UserDefaults defaults = accountDefaults();
    defaults.remove(QStringLiteral("spamFolderKey"));
    const quint64 trainingRequests = state->classifierTraining().spamTrainingScheduler().requestedGeneration();

    scopes.taskFolderScope.set(MailFolderScope::allMail());
    scopes.triageFolderScope.set(MailFolderScope::selected({kInbox}));
    scopes.spamFolderKey.set(kFolderScopeStateLab);
    EXPECT_FALSE(defaults.contains(QStringLiteral("taskFolderScope")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("triageFolderScope")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("spamFolderKey")));
    EXPECT_FALSE(scopes.taskScopeIntroSeen());
    EXPECT_EQ(state->classifierTraining().spamTrainingScheduler().requestedGeneration(), trainingRequests);
}

class ReviewQueueTest : public MailStateTest
{
protected:
    void SetUp() override
    {
        MailStateTest::SetUp();
        state = makeState();
        EmailStore &store = openStore(*state);
        addMail(store, QStringLiteral("fromInbox"), kInbox);
        addMail(store, QStringLiteral("fromLab"), kFolderScopeStateLab);
        addMail(store, QStringLiteral("fromTalks"), kTalks);
    }

    std::unique_ptr<AppState> state;
};

TEST_F(ReviewQueueTest, NarrowingTheTriageScopeDropsAReviewFolderOutsideIt)
{
    FolderScopeState &scopes = state->folderScopes();
    scopes.triageFolderScope.set(MailFolderScope::allMail());
    scopes.reviewFolderKey.set(kFolderScopeStateLab);
    drain();
    EXPECT_EQ(ids(scopes.visibleReviewQueue()), QStringList{QStringLiteral("fromLab")});
    EXPECT_EQ(scopes.reviewDueCount(), 3) << "the counts cover the whole scope";

    // All mail keeps the narrowing; a scope without the folder drops it.
    scopes.triageFolderScope.set(MailFolderScope::selected({kInbox, kTalks}));
    EXPECT_FALSE(scopes.reviewFolderKey().has_value());
    EXPECT_EQ(accountDefaults().stringList(QStringLiteral("triageFolderScope")), (QStringList{kTalks, kInbox}));
    drain();
    const QStringList queued = ids(scopes.reviewQueue());
    EXPECT_EQ(QSet<QString>(queued.begin(), queued.end()),
              (QSet<QString>{QStringLiteral("fromInbox"), QStringLiteral("fromTalks")}));
    EXPECT_EQ(scopes.reviewQueueFolderCounts(), (QHash<QString, qint64>{{kInbox, 1}, {kTalks, 1}}));
    EXPECT_EQ(scopes.reviewScopedCount(), 2);
}

TEST_F(ReviewQueueTest, OnlyTheReloadOfTheLastFolderChoiceApplies)
{
    FolderScopeState &scopes = state->folderScopes();
    scopes.triageFolderScope.set(MailFolderScope::allMail());
    scopes.reviewFolderKey.set(kFolderScopeStateLab);
    scopes.reviewFolderKey.set(kTalks);
    drain();
    EXPECT_EQ(ids(scopes.reviewQueue()), QStringList{QStringLiteral("fromTalks")});
}

TEST_F(ReviewQueueTest, AReloadFinishingAfterTheSessionEndedAppliesNothing)
{
    FolderScopeState &scopes = state->folderScopes();
    QFuture<void> reload = state->reviewQueueLoader().reloadReviewQueue(false);
    state->invalidateAccountSession();
    drain();
    EXPECT_TRUE(reload.isFinished());
    EXPECT_TRUE(scopes.reviewQueue().isEmpty());
    EXPECT_EQ(scopes.reviewDueCount(), 0);
}

TEST_F(ReviewQueueTest, TheVisibleQueueAndScopedCountFollowTheReviewFolder)
{
    FolderScopeState &scopes = state->folderScopes();
    Email inInbox, inLab, unfoldered;
    inInbox.id = QStringLiteral("a");
    inLab.id = QStringLiteral("b");
    inLab.folder = kFolderScopeStateLab;
    unfoldered.id = QStringLiteral("c");
    unfoldered.folder = QStringLiteral("INBOX");
    scopes.reviewQueue.set({inInbox, inLab, unfoldered});
    scopes.reviewQueueFolderCounts.set({{kInbox, 4}, {kFolderScopeStateLab, 3}});

    struct Case
    {
        const char *name;
        std::optional<QString> folder;
        QStringList visible;
        qint64 scopedCount;
    };
    const Case cases[] = {
        {"no review folder", std::nullopt, {"a", "b", "c"}, 7},
        {"the inbox, matched exactly", kInbox, {"a"}, 4},
        {"a folder without an entry", kTalks, {}, 0},
    };
    for (const Case &c : cases) {
        scopes.reviewFolderKey.restore(c.folder);
        EXPECT_EQ(ids(scopes.visibleReviewQueue()), c.visible) << c.name;
        EXPECT_EQ(scopes.reviewScopedCount(), c.scopedCount) << c.name;
    }
}

TEST_F(FolderScopeStateTest, ChoosingASpamFolderMarksTheIntroductionSeenAndRetrainsTheSpamFilter)
{
    const auto state = makeState();
    FolderScopeState &scopes = state->folderScopes();
    QSignalSpy trainings(&state->classifierTraining(), &MailClassifierTraining::spamFilterTrainingRequested);

    scopes.spamFolderKey.set(kFolderScopeStateLab);
    EXPECT_EQ(accountDefaults().string(QStringLiteral("spamFolderKey")), kFolderScopeStateLab);
    EXPECT_TRUE(state->classifierSettings().spamIntroSeen());
    drain();
    delays->advance(4499ms);
    drain();
    EXPECT_EQ(trainings.count(), 0);
    delays->advance(1ms);
    drain();
    ASSERT_EQ(trainings.count(), 1);
    EXPECT_EQ(trainings.at(0).at(0).toBool(), false);

    // Clearing removes the key and leaves the introduction as it was.
    state->classifierSettings().spamIntroSeen.set(false);
    scopes.spamFolderKey.set(std::nullopt);
    EXPECT_FALSE(accountDefaults().contains(QStringLiteral("spamFolderKey")));
    EXPECT_FALSE(state->classifierSettings().spamIntroSeen());
}

TEST_F(FolderScopeStateTest, NoTrainingIsAskedForWhileTheAccountIsGoingAway)
{
    const auto switching = makeState();
    switching->accountSession().accountSwitchInProgress.set(true);
    switching->folderScopes().spamFolderKey.set(kFolderScopeStateLab);
    EXPECT_EQ(switching->classifierTraining().spamTrainingScheduler().requestedGeneration(), 0u);

    const auto ended = makeState();
    ended->invalidateAccountSession();
    ended->folderScopes().spamFolderKey.set(kTalks);
    EXPECT_EQ(ended->classifierTraining().spamTrainingScheduler().requestedGeneration(), 0u);
    EXPECT_EQ(accountDefaults().string(QStringLiteral("spamFolderKey")), kTalks) << "the choice itself is kept";
}

TEST_F(FolderScopeStateTest, TheConfirmedFilingFolderIsWrittenAndRemovedWithItsValue)
{
    {
        const auto state = makeState();
        state->folderScopes().confirmedFilingFolderKey.set(kFolderScopeStateLab);
    }
    EXPECT_EQ(makeState()->folderScopes().confirmedFilingFolderKey(), kFolderScopeStateLab);
    makeState()->folderScopes().confirmedFilingFolderKey.set(std::nullopt);
    EXPECT_FALSE(accountDefaults().contains(QStringLiteral("confirmedFilingFolderKey")));
}

} // namespace
