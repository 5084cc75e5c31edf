// Private grants, the people paid from them and their parts.
#include "store/EmailStore.h"

#include "store/TaskRowValues.h"

#include <QRegularExpression>

#include <limits>

using namespace TaskRowValues;

namespace {

constexpr int kLowestEffort = 1;
constexpr int kHighestEffort = 100;

std::optional<int> smallInteger(const EmailStore::Row &row, const char *column)
{
    const std::optional<qint64> value = integer(row, column);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

// Split at every line break (LF, CR, CRLF, VT, FF, NEL, LS, PS), each entry
// trimmed, empty ones dropped; order and repeats kept.
QStringList lineList(const QString &stored)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\v\f\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList entries;
    for (const QString &piece : stored.split(lineBreak)) {
        const QString entry = piece.trimmed();
        if (!entry.isEmpty())
            entries.append(entry);
    }
    return entries;
}

Grant grantFromRow(const EmailStore::Row &row)
{
    Grant grant;
    grant.id = RowCells::text(row, "id");
    grant.title = RowCells::text(row, "title");
    grant.funder = RowCells::text(row, "funder");
    grant.program = RowCells::optionalText(row, "program");
    grant.startMonth = RowCells::text(row, "start_month");
    grant.endMonth = RowCells::text(row, "end_month");
    grant.amount = RowCells::text(row, "amount");
    grant.status = enumValue(row, "status", GrantStatus::active);
    grant.personIds = RowCells::text(row, "person_ids").split(QLatin1Char(','), Qt::SkipEmptyParts);
    grant.additionalGrantIds = lineList(RowCells::text(row, "additional_grant_ids"));
    grant.costCarrierIds = lineList(RowCells::text(row, "cost_carrier_ids"));
    return grant;
}

// Trimmed; an empty result is absent.
std::optional<QString> trimmedDay(const std::optional<QString> &day)
{
    if (!day)
        return std::nullopt;
    const QString trimmed = day->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

QList<Grant> EmailStore::grants()
{
    std::lock_guard lock(m_mutex);
    QList<Grant> result;
    for (const Row &row : query("SELECT * FROM grants ORDER BY COALESCE(updated_at, 0) DESC, id"))
        result.append(grantFromRow(row));
    return result;
}

void EmailStore::saveGrantRow(const Grant &grant, double now)
{
    run("INSERT INTO grants (id, title, funder, program, start_month, end_month, amount, status, person_ids, "
        "additional_grant_ids, cost_carrier_ids, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET title = excluded.title, funder = excluded.funder, "
        "program = excluded.program, start_month = excluded.start_month, end_month = excluded.end_month, "
        "amount = excluded.amount, status = excluded.status, person_ids = excluded.person_ids, "
        "additional_grant_ids = excluded.additional_grant_ids, cost_carrier_ids = excluded.cost_carrier_ids, "
        "updated_at = excluded.updated_at",
        {grant.id, grant.title, grant.funder, grant.program, grant.startMonth, grant.endMonth, grant.amount,
         toRaw(grant.status), grant.personIds.join(QLatin1Char(',')), grant.additionalGrantIds.join(QLatin1Char('\n')),
         grant.costCarrierIds.join(QLatin1Char('\n')), now, now});
}

void EmailStore::saveGrant(const Grant &grant)
{
    std::lock_guard lock(m_mutex);
    saveGrantRow(grant, seconds(m_clock->now()));
}

void EmailStore::saveGrant(const Grant &grant, const QList<GrantPersonAssignment> &assignments)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        const double now = seconds(m_clock->now());
        saveGrantRow(grant, now);
        run("DELETE FROM grant_person_assignments WHERE grant_id = ?", {grant.id});
        for (GrantPersonAssignment assignment : assignments) {
            assignment.grantId = grant.id;
            upsertGrantPersonAssignment(assignment, now);
        }
    });
}

void EmailStore::upsertGrantPersonAssignment(const GrantPersonAssignment &assignment, double now)
{
    const QString grantId = assignment.grantId.trimmed();
    const QString personId = assignment.personId.trimmed();
    const QString salaryGroup = assignment.salaryGroup.trimmed();
    const std::optional<QString> startDay = trimmedDay(assignment.startDay);
    const std::optional<QString> endDay = trimmedDay(assignment.endDay);
    if (grantId.isEmpty() || personId.isEmpty())
        throw StoreError::sqlite(QStringLiteral("grant personnel assignment needs a grant and person"));
    // Day keys are "yyyy-MM-dd", so text order is date order.
    if (startDay && endDay && *endDay < *startDay)
        throw StoreError::sqlite(QStringLiteral("grant assignment end must not precede its start"));
    if (assignment.effortPercent
        && (*assignment.effortPercent < kLowestEffort || *assignment.effortPercent > kHighestEffort))
        throw StoreError::sqlite(QStringLiteral("grant assignment effort must be between 1 and 100 percent"));
    run("INSERT INTO grant_person_assignments (id, grant_id, person_id, position, salary_group, effort_percent, "
        "start_day, end_day, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET grant_id = excluded.grant_id, person_id = excluded.person_id, "
        "position = excluded.position, salary_group = excluded.salary_group, "
        "effort_percent = excluded.effort_percent, start_day = excluded.start_day, end_day = excluded.end_day, "
        "updated_at = excluded.updated_at",
        {assignment.id, grantId, personId, toRaw(assignment.position), salaryGroup, assignment.effortPercent, startDay,
         endDay, now, now});
}

QList<GrantPersonAssignment> EmailStore::grantPersonAssignments(const QString &grantId)
{
    std::lock_guard lock(m_mutex);
    QList<GrantPersonAssignment> result;
    for (const Row &row : query("SELECT * FROM grant_person_assignments WHERE grant_id = ? "
                                "ORDER BY start_day IS NULL, start_day, created_at",
                                {grantId})) {
        const std::optional<QString> id = RowCells::optionalText(row, "id");
        if (!id)
            continue;
        result.append({*id, RowCells::text(row, "grant_id"), RowCells::text(row, "person_id"),
                       enumValue(row, "position", PersonPosition::none), RowCells::text(row, "salary_group"),
                       smallInteger(row, "effort_percent"), RowCells::optionalText(row, "start_day"),
                       RowCells::optionalText(row, "end_day")});
    }
    return result;
}

QList<GrantWorkPackage> EmailStore::grantWorkPackages(const QString &grantId)
{
    std::lock_guard lock(m_mutex);
    QList<GrantWorkPackage> result;
    for (const Row &row : query("SELECT * FROM grant_work_packages WHERE grant_id = ? ORDER BY position, id",
                                {grantId})) {
        result.append({RowCells::text(row, "id"), RowCells::text(row, "grant_id"), RowCells::text(row, "name"),
                       RowCells::text(row, "start_month"), RowCells::text(row, "end_month"),
                       enumValue(row, "status", WorkPackageStatus::planned), number(row, "position")});
    }
    return result;
}

void EmailStore::saveWorkPackage(const GrantWorkPackage &workPackage)
{
    std::lock_guard lock(m_mutex);
    run("INSERT INTO grant_work_packages (id, grant_id, name, start_month, end_month, status, position) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET grant_id = excluded.grant_id, name = excluded.name, "
        "start_month = excluded.start_month, end_month = excluded.end_month, status = excluded.status, "
        "position = excluded.position",
        {workPackage.id, workPackage.grantId, workPackage.name, workPackage.startMonth, workPackage.endMonth,
         toRaw(workPackage.status), workPackage.position});
}

void EmailStore::deleteWorkPackage(const QString &id)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM grant_work_packages WHERE id = ?", {id});
}

QList<GrantMilestone> EmailStore::grantMilestones(const QString &grantId)
{
    std::lock_guard lock(m_mutex);
    QList<GrantMilestone> result;
    for (const Row &row : query("SELECT * FROM grant_milestones WHERE grant_id = ? ORDER BY day, id", {grantId})) {
        result.append({RowCells::text(row, "id"), RowCells::text(row, "grant_id"), RowCells::text(row, "label"),
                       RowCells::text(row, "day"), enumValue(row, "kind", GrantMarkerKind::milestone)});
    }
    return result;
}

void EmailStore::saveMilestone(const GrantMilestone &milestone)
{
    std::lock_guard lock(m_mutex);
    run("INSERT INTO grant_milestones (id, grant_id, label, day, kind) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET grant_id = excluded.grant_id, label = excluded.label, day = excluded.day, "
        "kind = excluded.kind",
        {milestone.id, milestone.grantId, milestone.label, milestone.day, toRaw(milestone.kind)});
}

void EmailStore::deleteMilestone(const QString &id)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM grant_milestones WHERE id = ?", {id});
}

QList<GrantPublication> EmailStore::grantPublications(const QString &grantId)
{
    std::lock_guard lock(m_mutex);
    QList<GrantPublication> result;
    for (const Row &row : query("SELECT * FROM grant_publications WHERE grant_id = ? ORDER BY position, id",
                                {grantId})) {
        result.append({RowCells::text(row, "id"), RowCells::text(row, "grant_id"), RowCells::text(row, "title"),
                       RowCells::optionalText(row, "journal"), smallInteger(row, "year"),
                       RowCells::optionalText(row, "doi"), enumValue(row, "status", PublicationStatus::inPrep),
                       number(row, "position")});
    }
    return result;
}

void EmailStore::savePublication(const GrantPublication &publication)
{
    std::lock_guard lock(m_mutex);
    run("INSERT INTO grant_publications (id, grant_id, title, journal, year, doi, status, position) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET grant_id = excluded.grant_id, title = excluded.title, "
        "journal = excluded.journal, year = excluded.year, doi = excluded.doi, status = excluded.status, "
        "position = excluded.position",
        {publication.id, publication.grantId, publication.title, publication.journal, publication.year,
         publication.doi, toRaw(publication.status), publication.position});
}

void EmailStore::deletePublication(const QString &id)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM grant_publications WHERE id = ?", {id});
}

QList<GrantDocument> EmailStore::grantDocuments(const QString &grantId)
{
    std::lock_guard lock(m_mutex);
    QList<GrantDocument> result;
    for (const Row &row : query("SELECT * FROM grant_documents WHERE grant_id = ? ORDER BY title, id", {grantId})) {
        result.append({RowCells::text(row, "id"), RowCells::text(row, "grant_id"), RowCells::text(row, "title"),
                       RowCells::text(row, "url"), RowCells::text(row, "kind")});
    }
    return result;
}

void EmailStore::saveDocument(const GrantDocument &document)
{
    std::lock_guard lock(m_mutex);
    run("INSERT INTO grant_documents (id, grant_id, title, url, kind) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET grant_id = excluded.grant_id, title = excluded.title, url = excluded.url, "
        "kind = excluded.kind",
        {document.id, document.grantId, document.title, document.urlString, document.kind});
}

void EmailStore::deleteDocument(const QString &id)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM grant_documents WHERE id = ?", {id});
}
