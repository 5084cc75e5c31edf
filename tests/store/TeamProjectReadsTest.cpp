// Reading the shared projects mirror: the listing and single reads, the row
// reader's leniency, and the grant-number and date-range annotations.
#include "TeamProjectFixture.h"

namespace {

class TeamProjectReadsTest : public TeamProjectTest
{
protected:
    static QStringList ids(const QList<TeamProject> &projects)
    {
        QStringList result;
        for (const TeamProject &project : projects)
            result.append(project.id);
        return result;
    }

    static void setStatus(const QString &projectID, const QString &status)
    {
        exec(QStringLiteral("UPDATE team_projects SET status = ? WHERE id = ?"), {status, projectID});
    }
};

TEST_F(TeamProjectReadsTest, ListsNamedProjectsLiveFirstAndSubmittedLast)
{
    pullProject(QStringLiteral("s1"), QStringLiteral("A-1"));
    setStatus(QStringLiteral("s1"), QStringLiteral("submitted"));
    pullProject(QStringLiteral("x1"), QStringLiteral("b-2"));
    pullProject(QStringLiteral("x2"), QStringLiteral("A-9"));
    pullProject(QStringLiteral("r1"), QStringLiteral("A-0"));
    ASSERT_TRUE(pull(op(QStringLiteral("arch"), Kind::archive, 2000, {}, QStringLiteral("ann"), QStringLiteral("r1"))));
    // An operation that arrived before its create leaves a placeholder.
    ASSERT_TRUE(pull(op(QStringLiteral("early"), Kind::set, 2000, {{Field::funder, QStringLiteral("ERC")}},
                        QStringLiteral("ann"), QStringLiteral("ph"))));

    EXPECT_EQ(ids(store().teamProjects(false)), (QStringList{"x2", "x1", "s1"}));
    EXPECT_EQ(ids(store().teamProjects(true)), (QStringList{"x2", "x1", "s1", "r1"}));
    const std::optional<TeamProject> placeholder = store().teamProject(QStringLiteral("ph"));
    ASSERT_TRUE(placeholder.has_value());
    EXPECT_EQ(placeholder->title, QString());
    EXPECT_EQ(placeholder->funder, QStringLiteral("ERC"));
    EXPECT_FALSE(store().teamProject(QStringLiteral("none")).has_value());
}

TEST_F(TeamProjectReadsTest, RowsReadLenientlyWithTheirBridgeAndPendingState)
{
    addGrant(QStringLiteral("G-1"));
    pullProject(QStringLiteral("p1"), QStringLiteral("A-1"), 1000,
                {{Field::workPackages,
                  QStringLiteral(R"([{"id":"wp1","name":"Imaging","startMonth":"2024-01","endMonth":"2024-06",)"
                                 R"("status":"active","position":1}])")}});
    pullProject(QStringLiteral("p2"), QStringLiteral("A-2"));
    exec(QStringLiteral("INSERT INTO team_project_links VALUES ('p1', 'G-1'), ('p2', 'G-gone')"));
    exec(QStringLiteral("INSERT INTO team_project_field_versions (project_id, field, hlc) VALUES ('p1', 'bogus', 'h')"));
    // p2: a damaged status and collection, and an operation the server
    // rejected (still waiting to be retried or discarded).
    setStatus(QStringLiteral("p2"), QStringLiteral("paused"));
    exec(QStringLiteral("UPDATE team_projects SET work_packages_json = 'not json' WHERE id = 'p2'"));
    queue(QStringLiteral("op"), QStringLiteral("p2"), QStringLiteral("projects"), "{}");
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("op"), 422, QStringLiteral("no")));

    const std::optional<TeamProject> p1 = store().teamProject(QStringLiteral("p1"));
    ASSERT_TRUE(p1.has_value());
    EXPECT_EQ(p1->linkedLocalGrantId, QStringLiteral("G-1"));
    EXPECT_FALSE(p1->pending);
    EXPECT_EQ(p1->status, GrantStatus::active);
    ASSERT_EQ(p1->workPackages.size(), 1);
    EXPECT_EQ(p1->workPackages.first().name, QStringLiteral("Imaging"));
    EXPECT_EQ(p1->fieldVersions.keys(), (QList<TeamProjectField>{Field::grantNumber, Field::title, Field::workPackages}));
    EXPECT_EQ(p1->fieldVersions.value(Field::title), (TeamProjectFieldVersion{hlc(1000), QStringLiteral("ann")}));

    const std::optional<TeamProject> p2 = store().teamProject(QStringLiteral("p2"));
    ASSERT_TRUE(p2.has_value());
    EXPECT_FALSE(p2->linkedLocalGrantId.has_value()); // its private project is gone
    EXPECT_TRUE(p2->pending);
    EXPECT_EQ(p2->status, GrantStatus::active);
    EXPECT_TRUE(p2->workPackages.isEmpty());
}

TEST_F(TeamProjectReadsTest, ProjectsSharingAGrantNumberFormOneConflictGroup)
{
    pullProject(QStringLiteral("a"), QStringLiteral("ab  1"), 3000);
    pullProject(QStringLiteral("b"), QStringLiteral("AB 1"), 2000);
    pullProject(QStringLiteral("c"), QStringLiteral("AB 2"), 1000);
    const TeamProjectGrantNumberConflict pair{QStringLiteral("b"), {QStringLiteral("a")}};
    for (const TeamProject &project : store().teamProjects(true)) {
        EXPECT_EQ(project.grantNumberConflict,
                  project.id == QLatin1String("c") ? std::nullopt : std::optional(pair))
            << project.id.toStdString();
    }

    // A removed project written without a version row (stamp empty) claims
    // the number first; a placeholder without a title takes no part.
    exec(QStringLiteral("INSERT INTO team_projects (id, grant_number, title, removed) VALUES ('r', 'Ab 1', 'Old', 1)"));
    exec(QStringLiteral("INSERT INTO team_projects (id, grant_number) VALUES ('ph', 'ab 1')"));
    const TeamProjectGrantNumberConflict group{QStringLiteral("r"), {QStringLiteral("a"), QStringLiteral("b")}};
    EXPECT_EQ(store().teamProject(QStringLiteral("b"))->grantNumberConflict, group);
    EXPECT_EQ(store().teamProject(QStringLiteral("r"))->grantNumberConflict, group);
    EXPECT_EQ(store().teamProject(QStringLiteral("ph"))->grantNumberConflict, std::nullopt);
    EXPECT_TRUE(store().teamProjects(false).first().grantNumberConflict.has_value());
}

TEST_F(TeamProjectReadsTest, AnEndBeforeTheStartHidesTheOlderMonth)
{
    // Written by one operation (equal stamps): the end month is hidden.
    pullProject(QStringLiteral("p1"), QStringLiteral("A-1"), 1000,
                {{Field::startMonth, QStringLiteral("2025-05")}, {Field::endMonth, QStringLiteral("2025-01")}});
    std::optional<TeamProject> project = store().teamProject(QStringLiteral("p1"));
    ASSERT_TRUE(project.has_value());
    EXPECT_EQ(project->dateRangeConflict, (TeamProjectDateRangeConflict{QStringLiteral("2025-05"),
                                                                        QStringLiteral("2025-01"), Field::endMonth}));
    EXPECT_EQ(project->startMonth, QStringLiteral("2025-05"));
    EXPECT_EQ(project->endMonth, QString());

    // The end written later wins the display; the start is hidden.
    ASSERT_TRUE(pull(op(QStringLiteral("late"), Kind::set, 2000, {{Field::endMonth, QStringLiteral("2025-02")}},
                        QStringLiteral("bob"))));
    project = store().teamProjects(false).value(0);
    EXPECT_EQ(project->dateRangeConflict, (TeamProjectDateRangeConflict{QStringLiteral("2025-05"),
                                                                        QStringLiteral("2025-02"), Field::startMonth}));
    EXPECT_EQ(project->startMonth, QString());
    EXPECT_EQ(project->endMonth, QStringLiteral("2025-02"));

    ASSERT_TRUE(pull(op(QStringLiteral("fix"), Kind::set, 3000, {{Field::startMonth, QStringLiteral("2024-11")}},
                        QStringLiteral("bob"))));
    project = store().teamProject(QStringLiteral("p1"));
    EXPECT_FALSE(project->dateRangeConflict.has_value());
    EXPECT_EQ(project->startMonth, QStringLiteral("2024-11"));
}

} // namespace
