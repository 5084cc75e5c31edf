// The reading side of the shared projects mirror: the listing, one project,
// the row reader and the annotations of what per-field merging can leave
// behind (a grant number claimed twice, an end month before the start).
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"
#include "workspace/TeamProjectCoding.h"
#include "workspace/TeamProjectFieldRules.h"

#include <algorithm>
#include <tuple>

namespace {

// Every column of a project, its bridge (only while the private project
// exists) and whether an operation on it still waits to be pushed; failed
// operations wait too.
#define TEAM_PROJECT_SELECT                                                                                         \
    "SELECT p.id, p.grant_number, p.title, p.funder, p.program, p.start_month, p.end_month, p.amount, p.status, " \
    "p.work_packages_json, p.milestones_json, p.publications_json, p.documents_json, p.removed, p.cost_object, "   \
    "p.owner, p.owner_member_id, p.preset, p.summary, p.custom_fields_json, p.extensions_json, p.reports_json, "   \
    "g.id AS local_grant_id, "                                                                                      \
    "EXISTS (SELECT 1 FROM team_outbox o WHERE o.feature = 'projects' AND o.entity_id = p.id "                     \
    "AND o.pushed_seq IS NULL) AS pending "                                                                         \
    "FROM team_projects p "                                                                                         \
    "LEFT JOIN team_project_links l ON l.team_project_id = p.id "                                                   \
    "LEFT JOIN grants g ON g.id = l.local_grant_id "

// A collection column's records; a column that is not text or does not
// decode reads as no records.
template<typename Item>
QList<Item> collection(const EmailStore::Row &row, const char *column)
{
    const std::optional<QString> text = RowCells::optionalText(row, column);
    if (!text)
        return {};
    try {
        return TeamProjectCoding::decode<Item>(*text);
    } catch (const DecodingError &) {
        return {};
    }
}

struct Claim
{
    QString projectID;
    QString hlc;
    QString opID;
};

} // namespace

std::optional<TeamProject> EmailStore::teamProject(const Row &row)
{
    const std::optional<QString> id = RowCells::optionalText(row, "id");
    if (!id)
        return std::nullopt;
    TeamProject project;
    project.id = *id;

    QHash<TeamProjectField, std::pair<QString, QString>> stamps; // field → (hlc, op id)
    const Rows versions = query("SELECT field, hlc, author_member_id, op_id FROM team_project_field_versions "
                                "WHERE project_id = ?",
                                {*id});
    for (const Row &version : versions) {
        const std::optional<QString> field = RowCells::optionalText(version, "field");
        const std::optional<QString> hlc = RowCells::optionalText(version, "hlc");
        const std::optional<TeamProjectField> known = field ? fromRaw<TeamProjectField>(*field) : std::nullopt;
        if (!known || !hlc)
            continue;
        project.fieldVersions.insert(*known, {*hlc, RowCells::text(version, "author_member_id")});
        stamps.insert(*known, {*hlc, RowCells::text(version, "op_id")});
    }

    project.grantNumber = RowCells::text(row, "grant_number");
    project.title = RowCells::text(row, "title");
    project.funder = RowCells::text(row, "funder");
    project.program = RowCells::text(row, "program");
    project.startMonth = RowCells::text(row, "start_month");
    project.endMonth = RowCells::text(row, "end_month");
    project.amount = RowCells::text(row, "amount");
    project.status = fromRaw<GrantStatus>(RowCells::text(row, "status")).value_or(GrantStatus::active);
    project.workPackages = collection<TeamProjectWorkPackage>(row, "work_packages_json");
    project.milestones = collection<TeamProjectMilestone>(row, "milestones_json");
    project.publications = collection<TeamProjectPublication>(row, "publications_json");
    project.documents = collection<TeamProjectDocument>(row, "documents_json");
    project.isRemoved = RowCells::integer(row, "removed") == 1;
    project.pending = RowCells::integer(row, "pending") == 1;
    project.linkedLocalGrantId = RowCells::optionalText(row, "local_grant_id");
    project.costObject = RowCells::text(row, "cost_object");
    project.customFields = collection<TeamProjectCustomField>(row, "custom_fields_json");
    project.preset = RowCells::text(row, "preset");
    project.owner = RowCells::text(row, "owner");
    project.ownerMemberID = RowCells::text(row, "owner_member_id");
    project.summary = RowCells::text(row, "summary");
    project.reports = collection<TeamProjectReport>(row, "reports_json");
    project.extensions = collection<TeamProjectExtension>(row, "extensions_json");

    // Two members may set the months concurrently so that the stored range
    // ends before it starts; the month written earlier gives way.
    if (!project.startMonth.isEmpty() && !project.endMonth.isEmpty() && project.endMonth < project.startMonth) {
        const std::pair<QString, QString> start = stamps.value(TeamProjectField::startMonth);
        const std::pair<QString, QString> end = stamps.value(TeamProjectField::endMonth);
        const TeamProjectField suppressed =
            start < end ? TeamProjectField::startMonth : TeamProjectField::endMonth;
        project.dateRangeConflict = TeamProjectDateRangeConflict{project.startMonth, project.endMonth, suppressed};
        if (suppressed == TeamProjectField::startMonth)
            project.startMonth.clear();
        else
            project.endMonth.clear();
    }
    return project;
}

QList<TeamProject> EmailStore::teamProjectsAnnotatingGrantNumberConflicts(QList<TeamProject> projects)
{
    // Every claim of the table counts, removed projects included, so that a
    // single project reads exactly as it does in the list.
    const Rows rows = query("SELECT p.id, p.grant_number, v.hlc, v.op_id FROM team_projects p "
                            "LEFT JOIN team_project_field_versions v "
                            "ON v.project_id = p.id AND v.field = 'grantNumber' "
                            "WHERE p.grant_number != '' AND p.title != ''");
    QHash<QString, QList<Claim>> groups;
    for (const Row &row : rows) {
        const std::optional<QString> id = RowCells::optionalText(row, "id");
        const std::optional<QString> number = RowCells::optionalText(row, "grant_number");
        if (!id || !number)
            continue;
        const QString key = teamProjectGrantNumberKey(*number);
        if (key.isEmpty())
            continue;
        groups[key].append(Claim{*id, RowCells::text(row, "hlc"), RowCells::text(row, "op_id")});
    }

    QHash<QString, TeamProjectGrantNumberConflict> conflicts;
    for (QList<Claim> &claims : groups) {
        if (claims.size() < 2)
            continue;
        std::sort(claims.begin(), claims.end(), [](const Claim &a, const Claim &b) {
            return std::tie(a.hlc, a.opID, a.projectID) < std::tie(b.hlc, b.opID, b.projectID);
        });
        TeamProjectGrantNumberConflict conflict;
        conflict.canonicalProjectID = claims.first().projectID;
        for (qsizetype i = 1; i < claims.size(); ++i)
            conflict.conflictingProjectIDs.append(claims.at(i).projectID);
        conflict.conflictingProjectIDs.sort();
        for (const Claim &claim : claims)
            conflicts.insert(claim.projectID, conflict);
    }

    for (TeamProject &project : projects) {
        const auto conflict = conflicts.constFind(project.id);
        project.grantNumberConflict =
            conflict == conflicts.constEnd() ? std::nullopt : std::optional(conflict.value());
    }
    return projects;
}

QList<TeamProject> EmailStore::teamProjects(bool includeRemoved)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query(TEAM_PROJECT_SELECT
                            "WHERE p.title != '' AND (? = 1 OR p.removed != 1) "
                            "ORDER BY p.removed, p.status = 'submitted', p.grant_number COLLATE NOCASE, "
                            "p.title COLLATE NOCASE, p.id",
                            {qint64(includeRemoved ? 1 : 0)});
    QList<TeamProject> projects;
    for (const Row &row : rows) {
        if (std::optional<TeamProject> project = teamProject(row))
            projects.append(*project);
    }
    return teamProjectsAnnotatingGrantNumberConflicts(projects);
}

std::optional<TeamProject> EmailStore::teamProject(const QString &id)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query(TEAM_PROJECT_SELECT "WHERE p.id = ?", {id});
    if (rows.isEmpty())
        return std::nullopt;
    const std::optional<TeamProject> project = teamProject(rows.first());
    if (!project)
        return std::nullopt;
    return teamProjectsAnnotatingGrantNumberConflicts({*project}).first();
}
