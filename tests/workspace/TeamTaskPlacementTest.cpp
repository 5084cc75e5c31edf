#include "workspace/TeamTaskPlacement.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QJsonObject version(const QString &hlc = QStringLiteral("1772442000000-0000-dev-a"),
                    const QString &opID = QStringLiteral("op-1"))
{
    return {{QStringLiteral("hlc"), hlc}, {QStringLiteral("opId"), opID}};
}

QJsonObject placement()
{
    return {{QStringLiteral("projectId"), QString()},        {QStringLiteral("columnId"), QStringLiteral("col-1")},
            {QStringLiteral("status"), QStringLiteral("open")}, {QStringLiteral("rank"), QStringLiteral("V1")},
            {QStringLiteral("statusVersion"), version()},      {QStringLiteral("projectVersion"), version()}};
}

QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

TEST(TeamTaskPlacementTest, decodesAWellFormedPlacement)
{
    const std::optional<TeamTaskPlacement> decoded = TeamTaskPlacement::decode(text(placement()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->columnID, QStringLiteral("col-1"));
    EXPECT_EQ(decoded->status, TeamTaskStatus::open);
    EXPECT_EQ(decoded->statusVersion, (TeamTaskRegisterVersion{QStringLiteral("1772442000000-0000-dev-a"),
                                                               QStringLiteral("op-1")}));
}

TEST(TeamTaskPlacementTest, refusesEveryMalformedPart)
{
    const auto with = [](const char *key, const QJsonValue &value) {
        QJsonObject object = placement();
        object.insert(QLatin1String(key), value);
        return text(object);
    };
    QJsonObject missing = placement();
    missing.remove(QStringLiteral("rank"));
    QJsonObject versionWithExtra = version();
    versionWithExtra.insert(QStringLiteral("x"), 1);
    const std::pair<const char *, QString> cases[] = {
        {"notJson", QStringLiteral("{")},
        {"extraKey", with("extra", 1)},
        {"missingKey", text(missing)},
        {"unknownStatus", with("status", QStringLiteral("done"))},
        {"rankEndingInZero", with("rank", QStringLiteral("V0"))},
        {"rankOutsideAlphabet", with("rank", QStringLiteral("V-"))},
        {"columnNotAnIdentifier", with("columnId", QStringLiteral("col 1"))},
        {"builtInColumnOfAnotherStatus", with("columnId", QStringLiteral("completed"))},
        {"projectNotAnIdentifier", with("projectId", QStringLiteral("p/1"))},
        {"versionWithExtraKey", with("statusVersion", versionWithExtra)},
        {"versionWithBadClock", with("projectVersion", version(QStringLiteral("yesterday")))},
        {"versionDeviceNotAnIdentifier", with("projectVersion", version(QStringLiteral("1772442000000-0000-d~v")))},
        {"numberAsStatus", with("status", 1)},
        {"tooLong", with("rank", QString(8200, QLatin1Char('V')))},
    };
    for (const auto &[name, encoded] : cases)
        EXPECT_FALSE(TeamTaskPlacement::decode(encoded)) << name;
    EXPECT_TRUE(TeamTaskPlacement::decode(with("columnId", QStringLiteral("open"))))
        << "the built-in column of the placement's own status";
}

} // namespace
