#include "workspace/TeamTaskPlacement.h"

#include "collab/TeamHybridClock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

constexpr qsizetype kMaxIdentifierBytes = 256;
constexpr qsizetype kTeamTaskPlacementMaxRankLength = 4096;

bool isAsciiAlphanumeric(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool hasExactlyKeys(const QJsonObject &object, const QSet<QString> &keys)
{
    if (object.size() != keys.size())
        return false;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!keys.contains(it.key()))
            return false;
    }
    return true;
}

std::optional<TeamTaskRegisterVersion> decodeVersion(const QJsonValue &value)
{
    static const QSet<QString> keys = {QStringLiteral("hlc"), QStringLiteral("opId")};
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    if (!hasExactlyKeys(object, keys))
        return std::nullopt;
    const QJsonValue hlc = object.value(QLatin1String("hlc"));
    const QJsonValue opID = object.value(QLatin1String("opId"));
    if (!hlc.isString() || !opID.isString())
        return std::nullopt;
    return TeamTaskRegisterVersion{hlc.toString(), opID.toString()};
}

} // namespace

bool TeamTaskPlacement::validIdentifier(const QString &text)
{
    // Only ASCII is accepted, so characters and UTF-8 bytes count the same.
    if (text.isEmpty() || text.size() > kMaxIdentifierBytes)
        return false;
    for (const QChar c : text) {
        if (!isAsciiAlphanumeric(c) && c != QLatin1Char('_') && c != QLatin1Char('-'))
            return false;
    }
    return true;
}

bool TeamTaskPlacement::validRank(const QString &text)
{
    if (text.isEmpty() || text.size() > kTeamTaskPlacementMaxRankLength || text.endsWith(QLatin1Char('0')))
        return false;
    for (const QChar c : text) {
        if (!isAsciiAlphanumeric(c))
            return false;
    }
    return true;
}

bool TeamTaskRegisterVersion::isValid() const
{
    if (!TeamHybridClock::validated(std::optional<QString>(hlc)))
        return false;
    return TeamTaskPlacement::validIdentifier(TeamHybridClock::devicePart(hlc))
        && TeamTaskPlacement::validIdentifier(opID);
}

bool TeamTaskPlacement::isValid() const
{
    if (!projectID.isEmpty() && !validIdentifier(projectID))
        return false;
    if (!validIdentifier(columnID) || !validRank(rank) || !statusVersion.isValid() || !projectVersion.isValid())
        return false;
    // A built-in column is the column of one status.
    const std::optional<TeamTaskStatus> columnStatus = fromRaw<TeamTaskStatus>(columnID);
    return !columnStatus || *columnStatus == status;
}

std::optional<TeamTaskPlacement> TeamTaskPlacement::decode(const QString &text)
{
    static const QSet<QString> keys = {QStringLiteral("projectId"), QStringLiteral("columnId"),
                                       QStringLiteral("status"),    QStringLiteral("rank"),
                                       QStringLiteral("statusVersion"), QStringLiteral("projectVersion")};
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > kMaxEncodedBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (!hasExactlyKeys(object, keys))
        return std::nullopt;
    const QJsonValue projectID = object.value(QLatin1String("projectId"));
    const QJsonValue columnID = object.value(QLatin1String("columnId"));
    const QJsonValue status = object.value(QLatin1String("status"));
    const QJsonValue rank = object.value(QLatin1String("rank"));
    if (!projectID.isString() || !columnID.isString() || !status.isString() || !rank.isString())
        return std::nullopt;
    const std::optional<TeamTaskStatus> parsedStatus = fromRaw<TeamTaskStatus>(status.toString());
    const std::optional<TeamTaskRegisterVersion> statusVersion = decodeVersion(object.value(QLatin1String("statusVersion")));
    const std::optional<TeamTaskRegisterVersion> projectVersion =
        decodeVersion(object.value(QLatin1String("projectVersion")));
    if (!parsedStatus || !statusVersion || !projectVersion)
        return std::nullopt;
    TeamTaskPlacement placement{projectID.toString(), *parsedStatus, columnID.toString(), rank.toString(),
                                *statusVersion, *projectVersion};
    if (!placement.isValid())
        return std::nullopt;
    return placement;
}
