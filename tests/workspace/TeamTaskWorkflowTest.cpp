#include "workspace/TeamTaskWorkflow.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QString kStamp = QStringLiteral("0000000001000-0000-dev-a");

TEST(TeamTaskRankTest, BetweenFindsAMidpointAndEndsWithTheSuffix)
{
    const struct
    {
        std::optional<QString> lower;
        std::optional<QString> upper;
        QString expected;
    } cases[] = {
        {std::nullopt, std::nullopt, QStringLiteral("VabcV")},
        {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("babcV")},
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("aVabcV")},
        {QStringLiteral("a"), QStringLiteral("a1"), QStringLiteral("a0VabcV")},
        {std::nullopt, QStringLiteral("1"), QStringLiteral("0VabcV")},
        {QStringLiteral("y"), std::nullopt, QStringLiteral("zabcV")},
    };
    for (const auto &c : cases) {
        const QString rank = TeamTaskRank::between(c.lower, c.upper, QStringLiteral("abc"));
        EXPECT_EQ(rank, c.expected);
        EXPECT_TRUE(!c.lower || *c.lower < rank) << rank.toStdString();
        EXPECT_TRUE(!c.upper || rank < *c.upper) << rank.toStdString();
    }
}

TEST(TeamTaskRankTest, BetweenRefusesBadBoundsAndSuffixes)
{
    using Kind = TeamTaskRank::RankError::Kind;
    const struct
    {
        std::optional<QString> lower;
        std::optional<QString> upper;
        QString suffix;
    } refused[] = {
        {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("x")},
        {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("x")},
        {QStringLiteral("a0"), std::nullopt, QStringLiteral("x")}, // a rank never ends in 0
        {std::nullopt, std::nullopt, QString()},
        {std::nullopt, std::nullopt, QStringLiteral("a-b")},
        {std::nullopt, std::nullopt, QString(129, QLatin1Char('a'))},
    };
    for (const auto &r : refused) {
        try {
            TeamTaskRank::between(r.lower, r.upper, r.suffix);
            ADD_FAILURE() << "accepted " << r.suffix.toStdString();
        } catch (const TeamTaskRank::RankError &error) {
            EXPECT_EQ(error.kind(), Kind::invalidOrder);
        }
    }
}

TEST(TeamTaskRankTest, InitialRankOrdersByCreationThenID)
{
    EXPECT_EQ(TeamTaskRank::initial(QStringLiteral("1700000000000"), QStringLiteral("t1")),
              QStringLiteral("U0017000000000007431V"));
    EXPECT_EQ(TeamTaskRank::initial(QStringLiteral("0123"), QStringLiteral("t")), QStringLiteral("U00000000000000074V"));
    EXPECT_EQ(TeamTaskRank::initial(QString(), QStringLiteral("t")), QStringLiteral("U00000000000000074V"));
}

TEST(TeamTaskWorkflowTest, PlacementHoldsOnlyWhileTheTaskIsUnchanged)
{
    const TeamTaskRegisterVersion status{kStamp, QStringLiteral("op-s")};
    const TeamTaskRegisterVersion project{kStamp, QStringLiteral("op-p")};
    const TeamTaskWorkflowColumn review{QStringLiteral("review"), QString(), QStringLiteral("Review"),
                                        TeamTaskStatus::inProgress, QStringLiteral("X"), QString(), false};
    TeamTaskWorkflowColumn retired = review;
    retired.id = QStringLiteral("old");
    retired.retiredTo = QStringLiteral("review");
    const QList<TeamTaskWorkflowColumn> columns = {review, retired};
    const TeamTaskPlacement placement{QString(), TeamTaskStatus::inProgress, QStringLiteral("old"),
                                      QStringLiteral("Z1V"), status, project};
    const TeamTaskWorkflowState state{QStringLiteral("t"), QStringLiteral("5"), QString(), TeamTaskStatus::inProgress,
                                      status, project};

    // Followed through the retirement into the live column.
    EXPECT_EQ(TeamTaskWorkflow::resolve(state, placement, columns, std::nullopt),
              (TeamTaskResolvedPlacement{QStringLiteral("review"), QStringLiteral("Z1V"), true}));

    const TeamTaskResolvedPlacement fallback{QStringLiteral("inProgress"), TeamTaskRank::initial(QStringLiteral("5"),
                                                                                                 QStringLiteral("t")),
                                             false};
    TeamTaskWorkflowState newerStatus = state;
    newerStatus.statusVersion = TeamTaskRegisterVersion{kStamp, QStringLiteral("op-later")};
    EXPECT_EQ(TeamTaskWorkflow::resolve(newerStatus, placement, columns, std::nullopt), fallback);
    TeamTaskWorkflowState noVersion = state;
    noVersion.projectVersion.reset();
    EXPECT_EQ(TeamTaskWorkflow::resolve(noVersion, placement, columns, std::nullopt), fallback);
    TeamTaskWorkflowColumn loop = retired;
    loop.id = QStringLiteral("review");
    loop.retiredTo = QStringLiteral("old");
    EXPECT_EQ(TeamTaskWorkflow::resolve(state, placement, {retired, loop}, std::nullopt), fallback);
}

TEST(TeamTaskWorkflowTest, EnvelopeBytesAndDecodingRoundTrip)
{
    const TeamTaskWorkflowMutation rename{QStringLiteral("op-1"),
                                          QStringLiteral("admin"),
                                          QStringLiteral("taskColumn"),
                                          QStringLiteral("review"),
                                          QStringLiteral("set"),
                                          kStamp,
                                          {{QStringLiteral("name"), QStringLiteral("Review / QA")},
                                           {QStringLiteral("updatedAt"), QStringLiteral("1700000000000")}},
                                          TeamTaskWorkflowMutation::kLocalSequence};
    ASSERT_TRUE(rename.isValid());
    EXPECT_EQ(rename.payload(),
              QByteArrayLiteral("{\"deviceId\":\"dev-a\",\"entity\":\"taskColumn\",\"entityId\":\"review\","
                                "\"fields\":{\"name\":\"Review / QA\",\"updatedAt\":\"1700000000000\"},"
                                "\"hlc\":\"0000000001000-0000-dev-a\",\"kind\":\"set\",\"v\":1}"));
    const QJsonObject object = QJsonDocument::fromJson(rename.payload()).object();
    EXPECT_EQ(TeamTaskWorkflowMutation::decode(object, QStringLiteral("op-1"), QStringLiteral("admin"),
                                               TeamTaskWorkflowMutation::kLocalSequence),
              rename);
    QJsonObject boolean = object;
    boolean.insert(QStringLiteral("v"), true);
    EXPECT_FALSE(TeamTaskWorkflowMutation::decode(boolean, QStringLiteral("op-1"), QStringLiteral("admin"), 1));

    TeamTaskWorkflowMutation statusColumn = rename;
    statusColumn.entityID = QStringLiteral("open"); // a built-in column cannot be edited
    EXPECT_FALSE(statusColumn.isValid());
}

} // namespace
