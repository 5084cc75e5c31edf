// What installing and removing the Projects and Lab Links add-ons does to
// the collaboration features of the state: backfill requests, the
// reconfiguration of the lab features, the shared projects and lab links.
#include "../addons/AddonStateFixture.h"
#include "EmailStoreTestAccess.h"

#include "collab/TeamSyncFeature.h"

namespace {

class AddonFeatureReactionsTest : public AddonStateTestBase
{
protected:
    void SetUp() override
    {
        // The demo lab is the collaboration session that needs no server.
        isDemo = true;
        AddonStateTestBase::SetUp();
        state->collaborationSession().demoCollaborationReady.set(true);
        state->collaborationAccess().runTeamFeatureReconfiguration = [this](auto finished) {
            ++reconfigurations;
            finished(std::nullopt);
        };
        load();
    }

    CollaborationAccessState &access() { return state->collaborationAccess(); }
    SharedRecordsState &records() { return state->sharedRecords(); }

    // Lets the reconfigurations queued on the main thread run.
    static void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }

    int reconfigurations = 0;
};

TEST_F(AddonFeatureReactionsTest, InstallingProjectsAsksForTheirHistoryReconfiguresAndShowsTheSharedProjects)
{
    EmailStoreTestAccess::run(*state->accountStore().ensure(),
                              "INSERT INTO team_projects (id, title) VALUES ('p1', 'Imaging')");
    ASSERT_TRUE(access().teamProjectsEnabled());
    ASSERT_FALSE(access().teamProjectsBackfillRequested);

    ASSERT_TRUE(install(QStringLiteral("projects")));
    settle();
    EXPECT_TRUE(access().teamProjectsBackfillRequested);
    EXPECT_EQ(state->accountDefaults().boolean(CollaborationAccessState::backfillRequestedKey(TeamSyncFeature::projects)),
              true);
    EXPECT_GE(reconfigurations, 1);
    ASSERT_EQ(records().teamProjects().size(), 1) << "the shared projects are read from the mirror";
    EXPECT_EQ(records().teamProjects().first().id, QStringLiteral("p1"));
}

TEST_F(AddonFeatureReactionsTest, RemovingProjectsEmptiesTheSharedProjectsAndReconfigures)
{
    ASSERT_TRUE(install(QStringLiteral("projects")));
    settle();
    TeamProject shown;
    shown.id = QStringLiteral("p1");
    shown.title = QStringLiteral("Imaging");
    records().teamProjects.set({shown});
    records().selectedTeamProjectID.set(QStringLiteral("p1"));
    ASSERT_EQ(records().projectsOwnership(), ProjectsOwnership::labProjects);
    access().teamProjectsBackfillRequested = false;
    reconfigurations = 0;

    ASSERT_TRUE(install(QStringLiteral("projects"), false));
    settle();
    EXPECT_TRUE(records().teamProjects().isEmpty());
    EXPECT_EQ(records().selectedTeamProjectID(), std::nullopt);
    EXPECT_EQ(records().projectsOwnership(), ProjectsOwnership::privateProjects);
    EXPECT_TRUE(access().teamProjectsBackfillRequested) << "requested for a removal as well";
    EXPECT_GE(reconfigurations, 1);
}

TEST_F(AddonFeatureReactionsTest, LabLinksAskForTheirHistoryAndHideTheSharedLinksWhenRemoved)
{
    ASSERT_TRUE(install(QStringLiteral("lab-links")));
    settle();
    EXPECT_TRUE(access().teamLabLinksBackfillRequested);
    EXPECT_GE(reconfigurations, 1);

    TeamLabLinkItem link;
    link.id = QStringLiteral("l1");
    link.title = QStringLiteral("Cluster status");
    records().teamLabLinks.set({link});
    records().teamLabLinkFavorites.set({QStringLiteral("l1")});
    const quint64 generation = records().teamLabLinksReadGeneration();
    reconfigurations = 0;

    ASSERT_TRUE(install(QStringLiteral("lab-links"), false));
    settle();
    EXPECT_TRUE(records().teamLabLinks().isEmpty());
    EXPECT_TRUE(records().teamLabLinkFavorites().isEmpty());
    EXPECT_GT(records().teamLabLinksReadGeneration(), generation) << "a read still running drops its result";
    EXPECT_GE(reconfigurations, 1);
}

TEST_F(AddonFeatureReactionsTest, InstallingTheNotepadAsksForTheSharedNotesHistory)
{
    ASSERT_FALSE(access().teamNotepadBackfillRequested);
    ASSERT_TRUE(install(QStringLiteral("notepad")));
    EXPECT_TRUE(access().teamNotepadBackfillRequested);
}

} // namespace
