#include "workspace/TeamProjectReport.h"

#include "domain/JsonDecoding.h"
#include "workspace/TeamProjectExtension.h"
#include "workspace/TeamProjectText.h"
#include "workspace/TeamTaskField.h"

namespace {

constexpr qsizetype kMaxReports = 100;
constexpr qsizetype kTeamProjectReportMaxIdCharacters = 200;
constexpr qsizetype kMaxTitleCharacters = 500;
constexpr qsizetype kMaxOwnerCharacters = 500;
constexpr qsizetype kMaxTaskIdCharacters = 200;

bool isKind(const QString &kind)
{
    return kind == QLatin1String("interim") || kind == QLatin1String("final") || kind == QLatin1String("financial")
        || kind == QLatin1String("other");
}

bool isValid(const TeamProjectReport &report)
{
    using namespace TeamProjectText;
    if (isBlank(report.id) || characterCount(report.id) > kTeamProjectReportMaxIdCharacters)
        return false;
    if (isBlank(report.title) || characterCount(report.title) > kMaxTitleCharacters)
        return false;
    if (report.ownerMemberID && !report.ownerMemberID->isEmpty()
        && !TeamTaskFields::validIdentifier(*report.ownerMemberID))
        return false;
    if (characterCount(report.owner) > kMaxOwnerCharacters || characterCount(report.taskID) > kMaxTaskIdCharacters)
        return false;
    if (!isKind(report.kind))
        return false;
    for (const QString *text : {&report.id, &report.title, &report.day, &report.kind, &report.owner, &report.taskID}) {
        if (hasNul(*text))
            return false;
    }
    return TeamProjectExtension::day(report.day).has_value();
}

} // namespace

TeamProjectReport TeamProjectReport::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw DecodingError(QString(), QStringLiteral("a report is not an object"));
    const QJsonObject object = value.toObject();
    TeamProjectReport report;
    report.id = Json::requireString(object, QStringLiteral("id"));
    report.title = Json::requireString(object, QStringLiteral("title"));
    report.day = Json::requireString(object, QStringLiteral("day"));
    report.kind = Json::requireString(object, QStringLiteral("kind"));
    report.owner = Json::requireString(object, QStringLiteral("owner"));
    report.taskID = Json::requireString(object, QStringLiteral("taskID"));
    report.ownerMemberID = Json::optionalString(object, QStringLiteral("ownerMemberID"));
    return report;
}

QJsonObject TeamProjectReport::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},       {QStringLiteral("title"), title},
        {QStringLiteral("day"), day},     {QStringLiteral("kind"), kind},
        {QStringLiteral("owner"), owner}, {QStringLiteral("taskID"), taskID},
    };
    if (ownerMemberID)
        object.insert(QStringLiteral("ownerMemberID"), *ownerMemberID);
    return object;
}

bool TeamProjectReport::areValid(const QList<TeamProjectReport> &reports)
{
    if (reports.size() > kMaxReports || !TeamProjectText::hasDistinctIds(reports))
        return false;
    for (const TeamProjectReport &report : reports) {
        if (!isValid(report))
            return false;
    }
    return true;
}

size_t qHash(const TeamProjectReport &report, size_t seed)
{
    return qHashMulti(seed, report.id, report.title, report.day, report.kind, report.owner, report.taskID,
                      report.ownerMemberID.value_or(QString()), report.ownerMemberID.has_value());
}
