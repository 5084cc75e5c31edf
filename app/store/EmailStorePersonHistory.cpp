// Employment history: superseded salary groups and employment periods, and
// the rule that keeps the periods and the person's current position and
// salary group telling the same story.
#include "store/EmailStore.h"

#include "domain/UuidText.h"
#include "store/LocalDays.h"
#include "store/TaskRowValues.h"

#include <QUuid>

using namespace TaskRowValues;

namespace {

bool holdsEmployment(PersonPosition position, const QString &salaryGroup)
{
    return position != PersonPosition::none || !salaryGroup.isEmpty();
}

} // namespace

std::optional<PersonRolePeriod> EmailStore::rolePeriod(const Row &row)
{
    const std::optional<QString> id = RowCells::optionalText(row, "id");
    if (!id)
        return std::nullopt;
    PersonRolePeriod period;
    period.id = *id;
    period.personId = RowCells::text(row, "person_id");
    period.position = enumValue(row, "position", PersonPosition::none);
    period.salaryGroup = RowCells::text(row, "salary_group");
    period.startDay = RowCells::text(row, "start_day");
    period.endDay = RowCells::optionalText(row, "end_day");
    return period;
}

QList<PersonSalaryEntry> EmailStore::personSalaryHistory(const QString &personId)
{
    std::lock_guard lock(m_mutex);
    QList<PersonSalaryEntry> entries;
    for (const Row &row : query("SELECT id, value, noted_day FROM person_salary_history WHERE person_id = ? "
                                "ORDER BY noted_day DESC, created_at DESC",
                                {personId})) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "id"))
            entries.append({*id, personId, RowCells::text(row, "value"), RowCells::text(row, "noted_day")});
    }
    return entries;
}

void EmailStore::deletePersonSalaryEntry(const QString &id)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM person_salary_history WHERE id = ?", {id});
}

QList<PersonRolePeriod> EmailStore::personRolePeriods(const QString &personId)
{
    std::lock_guard lock(m_mutex);
    QList<PersonRolePeriod> periods;
    for (const Row &row : query("SELECT id, person_id, position, salary_group, start_day, end_day "
                                "FROM person_role_periods WHERE person_id = ? ORDER BY start_day ASC, created_at ASC",
                                {personId})) {
        if (const std::optional<PersonRolePeriod> period = rolePeriod(row))
            periods.append(*period);
    }
    return periods;
}

QList<PersonRolePeriod> EmailStore::personRolePeriods()
{
    std::lock_guard lock(m_mutex);
    QList<PersonRolePeriod> periods;
    for (const Row &row : query("SELECT id, person_id, position, salary_group, start_day, end_day "
                                "FROM person_role_periods ORDER BY person_id ASC, start_day ASC, created_at ASC")) {
        if (const std::optional<PersonRolePeriod> period = rolePeriod(row))
            periods.append(*period);
    }
    return periods;
}

void EmailStore::savePersonRolePeriod(const PersonRolePeriod &period)
{
    const QString startDay = period.startDay.trimmed();
    std::optional<QString> endDay;
    if (period.endDay && !period.endDay->trimmed().isEmpty())
        endDay = period.endDay->trimmed();
    if (startDay.isEmpty() || (endDay && *endDay < startDay))
        throw StoreError::sqlite(QStringLiteral("employment period end must not precede its start"));

    std::lock_guard lock(m_mutex);
    const QDateTime now = m_clock->now();
    inTransaction([&] {
        run("INSERT INTO person_role_periods (id, person_id, position, salary_group, start_day, end_day, created_at, "
            "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET position = excluded.position, "
            "salary_group = excluded.salary_group, start_day = excluded.start_day, end_day = excluded.end_day, "
            "updated_at = excluded.updated_at",
            {period.id, period.personId, toRaw(period.position), period.salaryGroup, startDay, endDay, seconds(now),
             seconds(now)});
        synchronizeCurrentEmployment(period.personId, now);
    });
}

void EmailStore::deletePersonRolePeriod(const QString &id, const QString &personId)
{
    std::lock_guard lock(m_mutex);
    const QDateTime now = m_clock->now();
    inTransaction([&] {
        run("DELETE FROM person_role_periods WHERE id = ? AND person_id = ?", {id, personId});
        synchronizeCurrentEmployment(personId, now);
    });
}

std::optional<EmailStore::Row> EmailStore::rolePeriodCovering(const QString &personId, const QString &day)
{
    const Rows rows = query("SELECT id, start_day, position, salary_group FROM person_role_periods "
                            "WHERE person_id = ?1 AND start_day <= ?2 AND (end_day IS NULL OR end_day >= ?2) "
                            "ORDER BY start_day DESC, created_at DESC LIMIT 1",
                            {personId, day});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

void EmailStore::seedInitialRolePeriod(const Person &person, const QDateTime &now)
{
    if (!person.enteredAt || !holdsEmployment(person.position, person.salaryGroup))
        return;
    run("INSERT INTO person_role_periods (id, person_id, position, salary_group, start_day, end_day, created_at, "
        "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {UuidText::write(QUuid::createUuid()), person.id, toRaw(person.position), person.salaryGroup,
         LocalDays::dayOf(*person.enteredAt),
         person.leftAt ? SQLValue(LocalDays::dayOf(*person.leftAt)) : SQLValue::null(), seconds(now), seconds(now)});
}

void EmailStore::recordEmploymentTransition(const Person &person, PersonPosition previousPosition,
                                            const QString &previousSalary,
                                            const std::optional<QDateTime> &previousEnteredAt, const QDateTime &now)
{
    if (person.position == previousPosition && person.salaryGroup == previousSalary)
        return;
    const QString today = LocalDays::dayOf(now);
    const QString yesterday = LocalDays::dayBefore(now);
    const bool employedNow = holdsEmployment(person.position, person.salaryGroup);

    if (const std::optional<Row> covering = rolePeriodCovering(person.id, today)) {
        const QString coveringId = RowCells::text(*covering, "id");
        if (RowCells::text(*covering, "start_day") == today) {
            // A second change on the same day edits the period the first one opened.
            if (employedNow)
                run("UPDATE person_role_periods SET position = ?, salary_group = ?, updated_at = ? WHERE id = ?",
                    {toRaw(person.position), person.salaryGroup, seconds(now), coveringId});
            else
                run("DELETE FROM person_role_periods WHERE id = ?", {coveringId});
            return;
        }
        run("UPDATE person_role_periods SET end_day = ?, updated_at = ? WHERE id = ?",
            {yesterday, seconds(now), coveringId});
    } else {
        // A person without any period yet gets the employment held so far,
        // from the entry day up to yesterday.
        const qint64 periods =
            integer(query("SELECT COUNT(*) AS count FROM person_role_periods WHERE person_id = ?", {person.id})
                        .first(),
                    "count")
                .value_or(0);
        if (periods == 0 && holdsEmployment(previousPosition, previousSalary) && previousEnteredAt
            && LocalDays::dayOf(*previousEnteredAt) <= yesterday) {
            run("INSERT INTO person_role_periods (id, person_id, position, salary_group, start_day, end_day, "
                "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {UuidText::write(QUuid::createUuid()), person.id, toRaw(previousPosition), previousSalary,
                 LocalDays::dayOf(*previousEnteredAt), yesterday, seconds(now), seconds(now)});
        }
    }

    if (employedNow) {
        run("INSERT INTO person_role_periods (id, person_id, position, salary_group, start_day, end_day, created_at, "
            "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {UuidText::write(QUuid::createUuid()), person.id, toRaw(person.position), person.salaryGroup, today,
             person.leftAt ? SQLValue(LocalDays::dayOf(*person.leftAt)) : SQLValue::null(), seconds(now),
             seconds(now)});
    }
}

void EmailStore::synchronizeCurrentEmployment(const QString &personId, const QDateTime &now)
{
    const std::optional<Row> covering = rolePeriodCovering(personId, LocalDays::dayOf(now));
    if (!covering)
        return;
    run("UPDATE people SET position = ?, salary_group = ?, updated_at = ? WHERE id = ?",
        {RowCells::text(*covering, "position"), RowCells::text(*covering, "salary_group"), seconds(now), personId});
}
