// The shared projects mirror (team_projects): the local enqueue with the
// duplicate grant-number rule, the per-field merge shared with pulled pages,
// the bridges to private projects and the current-value reader.
#include "store/EmailStore.h"

#include "store/RowCells.h"
#include "store/TeamRefusedInTransaction.h"
#include "store/TeamSyncKeys.h"
#include "workspace/TeamProjectFieldRules.h"

namespace {

const QString kProjectEntityKind = QStringLiteral("project");

// (clock stamp, op id) pairs compare stamp first, the op id only between
// equal stamps.
bool pairIsGreater(const QString &hlc, const QString &opID, const QString &storedHLC, const QString &storedOpID)
{
    return storedHLC < hlc || (hlc == storedHLC && storedOpID < opID);
}

QByteArray columnOf(TeamProjectField field)
{
    return TeamProjectFields::column(field).toLatin1();
}

} // namespace

std::optional<QString> EmailStore::teamProjectFieldValue(TeamProjectField field, const QString &projectID)
{
    std::lock_guard lock(m_mutex);
    // The column name comes from the fixed field table, never from outside.
    const Rows rows = query("SELECT CAST(" + columnOf(field) + " AS TEXT) AS value FROM team_projects WHERE id = ?",
                            {projectID});
    if (rows.isEmpty())
        return std::nullopt;
    return RowCells::optionalText(rows.first(), "value");
}

void EmailStore::teamWriteProjectField(TeamProjectField field, const QString &value, const QString &projectID)
{
    SQLValue stored = value;
    if (field == TeamProjectField::removed)
        stored = qint64(value == QLatin1String("1") ? 1 : 0);
    run("UPDATE team_projects SET " + columnOf(field) + " = ? WHERE id = ?", {stored, projectID});
}

bool EmailStore::teamReduceProjectMutation(const TeamProjectMutation &mutation, const QString &selfMemberID)
{
    std::lock_guard lock(m_mutex);
    if (mutation.projectID.isEmpty() || mutation.authorMemberID.isEmpty() || mutation.hlc.isEmpty())
        return false;
    // An operation may arrive before its project's create: it founds a
    // placeholder that the listing leaves out until a title arrives.
    run("INSERT OR IGNORE INTO team_projects (id, grant_number, title, funder, program, start_month, end_month, "
        "amount, status, work_packages_json, milestones_json, publications_json, documents_json, removed) "
        "VALUES (?, '', '', '', '', '', '', '', 'active', '[]', '[]', '[]', '[]', 0)",
        {mutation.projectID});

    // Fields apply in ascending wire-name order, so that the notices of one
    // operation are recorded in the same order on every device.
    const QMap<TeamProjectField, QString> effective = mutation.effectiveFields();
    QMap<QString, TeamProjectField> byWireName;
    for (auto it = effective.begin(); it != effective.end(); ++it)
        byWireName.insert(toRaw(it.key()), it.key());

    bool wrote = false;
    for (auto it = byWireName.begin(); it != byWireName.end(); ++it) {
        const TeamProjectField field = it.value();
        const Row stored = query("SELECT hlc, op_id, author_member_id FROM team_project_field_versions "
                                 "WHERE project_id = ? AND field = ?",
                                 {mutation.projectID, it.key()})
                               .value(0);
        if (!pairIsGreater(mutation.hlc, mutation.opID, RowCells::text(stored, "hlc"), RowCells::text(stored, "op_id")))
            continue;
        const std::optional<QString> value = teamNormalizedProjectFieldValue(effective.value(field), field);
        if (!value)
            continue;
        if (!selfMemberID.isEmpty()) {
            teamRecordFieldOverride(kProjectEntityKind, mutation.projectID, it.key(),
                                    RowCells::text(stored, "author_member_id"), mutation.authorMemberID,
                                    selfMemberID, teamProjectFieldValue(field, mutation.projectID), *value);
        }
        teamWriteProjectField(field, *value, mutation.projectID);
        run("INSERT INTO team_project_field_versions (project_id, field, hlc, author_member_id, op_id) "
            "VALUES (?, ?, ?, ?, ?) ON CONFLICT(project_id, field) DO UPDATE SET hlc = excluded.hlc, "
            "author_member_id = excluded.author_member_id, op_id = excluded.op_id "
            "WHERE team_project_field_versions.hlc < excluded.hlc "
            "OR (team_project_field_versions.hlc = excluded.hlc AND team_project_field_versions.op_id < excluded.op_id)",
            {mutation.projectID, it.key(), mutation.hlc, mutation.authorMemberID, mutation.opID});
        wrote = true;
    }
    return wrote;
}

QString EmailStore::teamResultingAuthoredProjectIdentityField(TeamProjectField field, const QString &currentValue,
                                                              const TeamProjectMutation &mutation)
{
    if (field != TeamProjectField::grantNumber && field != TeamProjectField::title)
        return currentValue;
    const QMap<TeamProjectField, QString> effective = mutation.effectiveFields();
    if (!effective.contains(field))
        return currentValue;
    const std::optional<QString> value = teamNormalizedProjectFieldValue(effective.value(field), field);
    if (!value)
        return currentValue;
    const Row stored = query("SELECT hlc, op_id FROM team_project_field_versions WHERE project_id = ? AND field = ?",
                             {mutation.projectID, toRaw(field)})
                           .value(0);
    // A stale value that will lose to the stored one is not the project's
    // identity after the reducer, so it is not held against other projects.
    if (!pairIsGreater(mutation.hlc, mutation.opID, RowCells::text(stored, "hlc"), RowCells::text(stored, "op_id")))
        return currentValue;
    return *value;
}

void EmailStore::teamRejectDuplicateAuthoredGrantNumber(const TeamProjectMutation &mutation)
{
    if (mutation.kind == TeamProjectMutation::Kind::archive)
        return;
    const Rows rows = query("SELECT grant_number, title FROM team_projects WHERE id = ?", {mutation.projectID});
    const QString storedNumber = RowCells::text(rows.value(0), "grant_number");
    const QString storedTitle = RowCells::text(rows.value(0), "title");

    QString candidateNumber;
    QString candidateTitle;
    if (mutation.kind == TeamProjectMutation::Kind::restore) {
        if (rows.isEmpty() || storedNumber.isEmpty() || storedTitle.isEmpty())
            throw StoreError::sqlite(QStringLiteral("the incomplete shared project cannot be restored"));
        candidateNumber = storedNumber;
        candidateTitle = storedTitle;
    } else {
        candidateNumber = teamResultingAuthoredProjectIdentityField(TeamProjectField::grantNumber, storedNumber, mutation);
        candidateTitle = teamResultingAuthoredProjectIdentityField(TeamProjectField::title, storedTitle, mutation);
        // Only a change of the number's key is checked: a project that
        // already holds its number may change its letter case or spacing.
        const QString storedKey = teamProjectGrantNumberKey(storedNumber);
        if (!storedKey.isEmpty() && !teamProjectGrantNumberKey(storedTitle).isEmpty()
            && storedKey == teamProjectGrantNumberKey(candidateNumber))
            return;
    }
    const QString key = teamProjectGrantNumberKey(candidateNumber);
    if (key.isEmpty() || teamProjectGrantNumberKey(candidateTitle).isEmpty())
        return;
    // Removed projects keep their claim: restoring them must stay possible.
    const Rows others = query("SELECT grant_number FROM team_projects "
                              "WHERE id != ? AND grant_number != '' AND title != ''",
                              {mutation.projectID});
    for (const Row &row : others) {
        if (teamProjectGrantNumberKey(RowCells::text(row, "grant_number")) == key)
            throw StoreError::teamProjectGrantNumberAlreadyExists();
    }
}

bool EmailStore::teamEnqueueProjectMutation(const TeamProjectMutation &mutation,
                                            const std::optional<QString> &linkedLocalGrantID, bool shouldUpdateLink,
                                            const QByteArray &opPayload,
                                            const std::optional<QMap<TeamProjectField, QString>> &baseline)
{
    std::lock_guard lock(m_mutex);
    teamCheckOutboxPayloadSize(opPayload);
    const TeamOutboxDependency dependency = teamOutboxDependencyMetadata(opPayload);
    if (mutation.opID.isEmpty() || mutation.projectID.isEmpty() || mutation.authorMemberID.isEmpty()
        || mutation.hlc.isEmpty() || opPayload.isEmpty())
        return false;
    const bool writesFields =
        mutation.kind == TeamProjectMutation::Kind::create || mutation.kind == TeamProjectMutation::Kind::set;
    if (writesFields && mutation.fields.isEmpty())
        return false;

    try {
        return inTransaction([&] {
            TeamProjectMutation authored = mutation;
            QByteArray payload = opPayload;
            if (baseline)
                std::tie(authored, payload) = teamMergeAuthoredProjectEdit(mutation, opPayload, *baseline);
            teamRejectDuplicateAuthoredGrantNumber(authored);
            const bool changed = teamReduceProjectMutation(authored, QString());
            const bool queued = !query("SELECT 1 FROM team_outbox WHERE op_id = ?", {authored.opID}).isEmpty();
            if (!changed && !queued)
                throw TeamRefusedInTransaction{}; // the placeholder row goes too
            if (shouldUpdateLink)
                teamSetProjectLink(authored.projectID, linkedLocalGrantID);
            TeamOutboxOperation operation;
            operation.opID = authored.opID;
            operation.entityID = authored.projectID;
            operation.feature = TeamSyncKeys::projectsFeature;
            operation.payload = payload;
            operation.dependency = dependency;
            // A re-enqueued op id keeps its place, creation time and push and
            // failure state; only what it says is refreshed.
            teamEnqueueOutboxOperation(operation, TeamOutboxConflict::refreshWithFeature);
            return true;
        });
    } catch (const TeamRefusedInTransaction &) {
        return false;
    }
}

void EmailStore::teamSetProjectLink(const QString &teamProjectID, const std::optional<QString> &localGrantID)
{
    std::lock_guard lock(m_mutex);
    if (query("SELECT 1 FROM team_projects WHERE id = ?", {teamProjectID}).isEmpty())
        throw StoreError::sqlite(QStringLiteral("the shared project no longer exists"));
    if (!localGrantID) {
        run("DELETE FROM team_project_links WHERE team_project_id = ?", {teamProjectID});
        return;
    }
    if (query("SELECT 1 FROM grants WHERE id = ?", {*localGrantID}).isEmpty())
        throw StoreError::sqlite(QStringLiteral("the private project no longer exists"));
    const Rows current =
        query("SELECT team_project_id FROM team_project_links WHERE local_grant_id = ?", {*localGrantID});
    const QString linkedTo = RowCells::text(current.value(0), "team_project_id");
    if (!current.isEmpty() && linkedTo != teamProjectID) {
        if (!query("SELECT 1 FROM team_projects WHERE id = ?", {linkedTo}).isEmpty())
            throw StoreError::sqlite(
                QStringLiteral("that private project is already linked to another shared project"));
        // A bridge whose shared project is gone may only be taken over once
        // nothing can bring that project back: no rebuild under way and none
        // of its operations unpushed or pushed beyond what was pulled.
        const bool inFlight =
            !query("SELECT 1 FROM team_outbox WHERE feature = 'projects' AND entity_id = ? "
                   "AND (pushed_seq IS NULL OR pushed_seq > ?)",
                   {linkedTo, teamCursor()})
                 .isEmpty();
        if (teamProjectsReplayTarget() || inFlight)
            throw StoreError::sqlite(QStringLiteral("the shared projects are still rebuilding; try again after sync"));
        run("DELETE FROM team_project_links WHERE local_grant_id = ?", {*localGrantID});
    }
    run("INSERT INTO team_project_links (team_project_id, local_grant_id) VALUES (?, ?) "
        "ON CONFLICT(team_project_id) DO UPDATE SET local_grant_id = excluded.local_grant_id",
        {teamProjectID, *localGrantID});
}

void EmailStore::teamLinkProject(const QString &teamProjectID, const std::optional<QString> &localGrantID)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] { teamSetProjectLink(teamProjectID, localGrantID); });
}

bool EmailStore::teamLinkProjectIfUnlinked(const QString &teamProjectID, const QString &localGrantID)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&] {
        if (query("SELECT 1 FROM team_projects WHERE id = ?", {teamProjectID}).isEmpty())
            throw StoreError::sqlite(QStringLiteral("the shared project no longer exists"));
        if (query("SELECT 1 FROM grants WHERE id = ?", {localGrantID}).isEmpty())
            throw StoreError::sqlite(QStringLiteral("the private project no longer exists"));
        const Rows existing =
            query("SELECT local_grant_id FROM team_project_links WHERE team_project_id = ?", {teamProjectID});
        if (const std::optional<QString> linked = RowCells::optionalText(existing.value(0), "local_grant_id"))
            return *linked == localGrantID;
        teamSetProjectLink(teamProjectID, localGrantID);
        return true;
    });
}
