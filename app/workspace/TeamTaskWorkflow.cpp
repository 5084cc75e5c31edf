#include "workspace/TeamTaskWorkflow.h"

#include "addons/AddonText.h"
#include "collab/TeamHybridClock.h"
#include "domain/Localized.h"

#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace {

const QString kAlphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
constexpr int kAlphabetSize = 62;
constexpr qsizetype kTeamTaskWorkflowMaxRankLength = 4096;
constexpr qsizetype kMaxSuffixBytes = 128;
constexpr qsizetype kMaxColumnNameScalars = 100;
constexpr qsizetype kInitialTimeDigits = 15;

const QString kColumnEntity = QStringLiteral("taskColumn");
const QString kPlacementEntity = QStringLiteral("taskPlacement");

bool isStatusID(const QString &id)
{
    return fromRaw<TeamTaskStatus>(id).has_value();
}

bool hasExactKeys(const QMap<QString, QString> &fields, const QStringList &keys)
{
    if (fields.size() != keys.size())
        return false;
    return std::all_of(keys.begin(), keys.end(), [&](const QString &key) { return fields.contains(key); });
}

bool laterThan(const TeamTaskWorkflowMutation &a, const TeamTaskWorkflowMutation &b)
{
    return a.hlc > b.hlc || (a.hlc == b.hlc && a.opID > b.opID);
}

bool validColumnFields(const TeamTaskWorkflowMutation &m)
{
    using TeamTaskFields::isMillisecondsText;
    using TeamTaskFields::validIdentifier;
    if (isStatusID(m.entityID))
        return false;
    const QMap<QString, QString> &f = m.fields;
    if (m.kind == QLatin1String("create")) {
        if (!hasExactKeys(f, {QStringLiteral("name"), QStringLiteral("rank"), QStringLiteral("retiredTo"),
                              QStringLiteral("updatedAt"), QStringLiteral("projectId"), QStringLiteral("status"),
                              QStringLiteral("createdAt")}))
            return false;
        const QString projectID = f.value(QStringLiteral("projectId"));
        const QString created = f.value(QStringLiteral("createdAt"));
        if (!f.value(QStringLiteral("retiredTo")).isEmpty() || (!projectID.isEmpty() && !validIdentifier(projectID))
            || !isStatusID(f.value(QStringLiteral("status"))) || !isMillisecondsText(created)
            || f.value(QStringLiteral("updatedAt")).toLongLong() < created.toLongLong())
            return false;
    } else if (m.kind == QLatin1String("set")) {
        static const QSet<QString> allowed = {QStringLiteral("name"), QStringLiteral("rank"),
                                              QStringLiteral("retiredTo"), QStringLiteral("updatedAt")};
        if (f.size() < 2)
            return false;
        for (auto it = f.begin(); it != f.end(); ++it) {
            if (!allowed.contains(it.key()))
                return false;
        }
    } else {
        return false;
    }
    if (f.contains(QStringLiteral("name"))) {
        const QString name = AddonText::trimmed(f.value(QStringLiteral("name")));
        if (name.isEmpty() || AddonText::scalarCount(f.value(QStringLiteral("name"))) > kMaxColumnNameScalars)
            return false;
    }
    if (f.contains(QStringLiteral("rank")) && !TeamTaskPlacement::validRank(f.value(QStringLiteral("rank"))))
        return false;
    const QString retiredTo = f.value(QStringLiteral("retiredTo"));
    return retiredTo.isEmpty() || (validIdentifier(retiredTo) && retiredTo != m.entityID);
}

QString statusTitle(TeamTaskStatus status)
{
    switch (status) {
    case TeamTaskStatus::open:
        return localized(QStringLiteral("Open"));
    case TeamTaskStatus::inProgress:
        return localized(QStringLiteral("In progress"));
    case TeamTaskStatus::completed:
        return localized(QStringLiteral("Completed"));
    }
    return QString();
}

bool rankOrder(const TeamTaskWorkflowColumn &a, const TeamTaskWorkflowColumn &b)
{
    return a.rank != b.rank ? a.rank < b.rank : a.id < b.id;
}

} // namespace

bool TeamTaskWorkflowMutation::isValid() const
{
    using TeamTaskFields::validIdentifier;
    if (!validIdentifier(opID) || !validIdentifier(authorMemberID) || !validIdentifier(entityID))
        return false;
    if (!TeamHybridClock::validated(std::optional<QString>(hlc)) || !validIdentifier(TeamHybridClock::devicePart(hlc)))
        return false;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.value().contains(QChar(u'\0')))
            return false;
    }
    if (!fields.contains(QStringLiteral("updatedAt"))
        || !TeamTaskFields::isMillisecondsText(fields.value(QStringLiteral("updatedAt"))))
        return false;
    if (entity == kPlacementEntity) {
        return kind == QLatin1String("set")
            && hasExactKeys(fields, {QStringLiteral("placement"), QStringLiteral("updatedAt")})
            && TeamTaskPlacement::decode(fields.value(QStringLiteral("placement"))).has_value();
    }
    return entity == kColumnEntity && validColumnFields(*this);
}

QByteArray TeamTaskWorkflowMutation::payload() const
{
    QJsonObject wireFields;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        wireFields.insert(it.key(), it.value());
    const QJsonObject envelope{{QStringLiteral("v"), 1},
                               {QStringLiteral("entity"), entity},
                               {QStringLiteral("entityId"), entityID},
                               {QStringLiteral("kind"), kind},
                               {QStringLiteral("hlc"), hlc},
                               {QStringLiteral("deviceId"), TeamHybridClock::devicePart(hlc)},
                               {QStringLiteral("fields"), wireFields}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

std::optional<TeamTaskWorkflowMutation> TeamTaskWorkflowMutation::decode(const QJsonObject &object,
                                                                         const QString &opID, const QString &author,
                                                                         qint64 sequence)
{
    static const QStringList keys = {QStringLiteral("deviceId"), QStringLiteral("entity"),
                                     QStringLiteral("entityId"), QStringLiteral("fields"),
                                     QStringLiteral("hlc"),      QStringLiteral("kind"),
                                     QStringLiteral("v")};
    if (object.keys() != keys)
        return std::nullopt;
    const QJsonValue v = object.value(QLatin1String("v"));
    if (!v.isDouble() || v.toDouble() != 1.0)
        return std::nullopt;
    for (const char *key : {"entity", "entityId", "kind", "hlc", "deviceId"}) {
        if (!object.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    const QJsonValue fieldsValue = object.value(QLatin1String("fields"));
    if (!fieldsValue.isObject())
        return std::nullopt;
    TeamTaskWorkflowMutation mutation;
    mutation.opID = opID;
    mutation.authorMemberID = author;
    mutation.entity = object.value(QLatin1String("entity")).toString();
    mutation.entityID = object.value(QLatin1String("entityId")).toString();
    mutation.kind = object.value(QLatin1String("kind")).toString();
    mutation.hlc = object.value(QLatin1String("hlc")).toString();
    mutation.sequence = sequence;
    if (object.value(QLatin1String("deviceId")).toString() != TeamHybridClock::devicePart(mutation.hlc))
        return std::nullopt;
    const QJsonObject fields = fieldsValue.toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        mutation.fields.insert(it.key(), it.value().toString());
    }
    if (!mutation.isValid())
        return std::nullopt;
    return mutation;
}

TeamTaskWorkflowSnapshot TeamTaskWorkflowSnapshot::project(const QList<TeamTaskWorkflowMutation> &operations)
{
    QMap<std::pair<QString, QString>, QList<TeamTaskWorkflowMutation>> groups;
    for (const TeamTaskWorkflowMutation &operation : operations) {
        if (operation.isValid())
            groups[{operation.entity, operation.entityID}].append(operation);
    }
    TeamTaskWorkflowSnapshot snapshot;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        QList<TeamTaskWorkflowMutation> group = it.value();
        std::sort(group.begin(), group.end(), [](const auto &a, const auto &b) { return laterThan(b, a); });
        if (it.key().first == kPlacementEntity) {
            if (const auto placement = TeamTaskPlacement::decode(group.last().fields.value(QStringLiteral("placement"))))
                snapshot.placements.insert(it.key().second, *placement);
            continue;
        }
        // The create the server ordered first founds the column.
        std::optional<TeamTaskWorkflowMutation> founder;
        for (const TeamTaskWorkflowMutation &operation : group) {
            if (operation.kind != QLatin1String("create"))
                continue;
            if (!founder || operation.sequence < founder->sequence
                || (operation.sequence == founder->sequence && operation.opID < founder->opID))
                founder = operation;
        }
        if (!founder)
            continue;
        TeamTaskWorkflowColumn column;
        column.id = it.key().second;
        column.projectID = founder->fields.value(QStringLiteral("projectId"));
        column.status = fromRaw<TeamTaskStatus>(founder->fields.value(QStringLiteral("status"))).value_or(TeamTaskStatus::open);
        std::optional<QString> name, rank, retiredTo;
        for (const TeamTaskWorkflowMutation &operation : group) {
            if (operation.kind == QLatin1String("create") && operation.opID != founder->opID)
                continue;
            if (operation.fields.contains(QStringLiteral("name")))
                name = operation.fields.value(QStringLiteral("name"));
            if (operation.fields.contains(QStringLiteral("rank")))
                rank = operation.fields.value(QStringLiteral("rank"));
            if (operation.fields.contains(QStringLiteral("retiredTo")))
                retiredTo = operation.fields.value(QStringLiteral("retiredTo"));
        }
        if (!name || !rank || !retiredTo)
            continue;
        column.name = *name;
        column.rank = *rank;
        column.retiredTo = *retiredTo;
        snapshot.columns.append(column);
    }
    std::sort(snapshot.columns.begin(), snapshot.columns.end(),
              [](const auto &a, const auto &b) { return a.id < b.id; });
    return snapshot;
}

namespace TeamTaskWorkflow {

QString scope(const QList<TeamTaskWorkflowColumn> &columns, const QString &projectID)
{
    if (projectID.isEmpty())
        return QString();
    const bool hasBoard = std::any_of(columns.begin(), columns.end(),
                                      [&](const TeamTaskWorkflowColumn &c) { return c.projectID == projectID; });
    return hasBoard ? projectID : QString();
}

QList<TeamTaskWorkflowColumn> boardColumns(const QList<TeamTaskWorkflowColumn> &columns, const QString &projectID)
{
    const QString board = scope(columns, projectID);
    QList<TeamTaskWorkflowColumn> result = {
        {QStringLiteral("open"), board, statusTitle(TeamTaskStatus::open), TeamTaskStatus::open, QStringLiteral("F"), {}, true},
        {QStringLiteral("inProgress"), board, statusTitle(TeamTaskStatus::inProgress), TeamTaskStatus::inProgress,
         QStringLiteral("V"), {}, true},
        {QStringLiteral("completed"), board, statusTitle(TeamTaskStatus::completed), TeamTaskStatus::completed,
         QStringLiteral("k"), {}, true},
    };
    for (const TeamTaskWorkflowColumn &column : columns) {
        if (column.projectID == board && column.retiredTo.isEmpty())
            result.append(column);
    }
    std::sort(result.begin(), result.end(), rankOrder);
    return result;
}

TeamTaskResolvedPlacement resolve(const TeamTaskWorkflowState &state, const std::optional<TeamTaskPlacement> &placement,
                                  const QList<TeamTaskWorkflowColumn> &columns,
                                  const std::optional<QString> &boardProjectID)
{
    const TeamTaskResolvedPlacement fallback{toRaw(state.status), TeamTaskRank::initial(state.createdAt, state.id),
                                             false};
    if (!placement || placement->projectID != state.projectID || placement->status != state.status
        || !state.statusVersion || placement->statusVersion != *state.statusVersion || !state.projectVersion
        || placement->projectVersion != *state.projectVersion)
        return fallback;

    // Follow retirements within the task's own board.
    const QString taskScope = scope(columns, state.projectID);
    QString columnID = placement->columnID;
    QSet<QString> visited;
    while (!isStatusID(columnID)) {
        if (visited.contains(columnID))
            return fallback;
        visited.insert(columnID);
        const auto step = std::find_if(columns.begin(), columns.end(), [&](const TeamTaskWorkflowColumn &c) {
            return c.id == columnID && c.projectID == taskScope && c.status == state.status;
        });
        if (step == columns.end())
            return fallback;
        if (step->retiredTo.isEmpty())
            break;
        columnID = step->retiredTo;
    }
    if (isStatusID(columnID) && columnID != toRaw(state.status))
        return fallback;

    const QList<TeamTaskWorkflowColumn> board = boardColumns(columns, boardProjectID.value_or(state.projectID));
    const auto target = std::find_if(board.begin(), board.end(), [&](const TeamTaskWorkflowColumn &c) {
        return c.id == columnID && c.status == state.status;
    });
    if (target == board.end())
        return fallback;
    return {columnID, placement->rank, !target->builtin};
}

} // namespace TeamTaskWorkflow

namespace TeamTaskRank {

QString initial(const QString &createdAt, const QString &id)
{
    const bool usable = !createdAt.isEmpty() && createdAt.size() <= kInitialTimeDigits
        && !createdAt.startsWith(QLatin1Char('0')) && TeamTaskFields::isMillisecondsText(createdAt);
    const QString time = usable ? createdAt.rightJustified(kInitialTimeDigits, QLatin1Char('0'))
                                : QString(kInitialTimeDigits, QLatin1Char('0'));
    return QStringLiteral("U") + time + QString::fromLatin1(id.toUtf8().toHex()) + QStringLiteral("V");
}

QString between(const std::optional<QString> &lower, const std::optional<QString> &upper, const QString &suffix)
{
    using Kind = RankError::Kind;
    if ((lower && !TeamTaskPlacement::validRank(*lower)) || (upper && !TeamTaskPlacement::validRank(*upper)))
        throw RankError(Kind::invalidOrder);
    if (lower && upper && !(*lower < *upper))
        throw RankError(Kind::invalidOrder);
    if (suffix.isEmpty() || suffix.toUtf8().size() > kMaxSuffixBytes
        || std::any_of(suffix.begin(), suffix.end(), [](QChar c) { return !kAlphabet.contains(c); }))
        throw RankError(Kind::invalidOrder);

    QString digits;
    bool upperBinds = upper.has_value();
    for (qsizetype i = 0;; ++i) {
        const int low = lower && i < lower->size() ? int(kAlphabet.indexOf(lower->at(i))) : 0;
        const int high = upperBinds && i < upper->size() ? int(kAlphabet.indexOf(upper->at(i))) : kAlphabetSize;
        if (high - low > 1) {
            digits.append(kAlphabet.at((low + high) / 2));
            break;
        }
        digits.append(kAlphabet.at(low));
        // Once the copied digit is below the upper bound's, the upper bound
        // no longer limits the following digits.
        if (low < high)
            upperBinds = false;
        if (digits.size() + suffix.size() + 1 > kTeamTaskWorkflowMaxRankLength)
            throw RankError(Kind::exhausted);
    }
    const QString rank = digits + suffix + QStringLiteral("V");
    if (rank.size() > kTeamTaskWorkflowMaxRankLength)
        throw RankError(Kind::exhausted);
    return rank;
}

} // namespace TeamTaskRank
