// A person's labelled days, the people layer of the calendar (dates,
// contract ends, starts of employment periods) and the two hand-arranged
// orders of the roster.
#include "store/EmailStore.h"

#include "domain/Localized.h"
#include "store/LocalDays.h"
#include "store/TaskRowValues.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

using namespace TaskRowValues;

namespace {

// Under the C locale QCollator ignores its case option.
QLocale nameLocale()
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString contractStatusText(const QString &raw)
{
    switch (fromRaw<ContractExtensionStatus>(raw).value_or(ContractExtensionStatus::none)) {
    case ContractExtensionStatus::discussion:
        return localized(QStringLiteral("Under discussion"));
    case ContractExtensionStatus::planned:
        return localized(QStringLiteral("Extension planned"));
    case ContractExtensionStatus::confirmed:
        return localized(QStringLiteral("Extension confirmed"));
    case ContractExtensionStatus::ending:
        return localized(QStringLiteral("Contract ending"));
    case ContractExtensionStatus::none:
        break;
    }
    return QString();
}

const QString separator = QStringLiteral(" \u00B7 ");

} // namespace

QList<PersonDate> EmailStore::personDates(const QString &personId)
{
    std::lock_guard lock(m_mutex);
    QList<PersonDate> dates;
    for (const Row &row :
         query("SELECT id, person_id, label, day FROM person_dates WHERE person_id = ? ORDER BY day ASC", {personId})) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "id"))
            dates.append({*id, RowCells::text(row, "person_id"), RowCells::text(row, "label"),
                          RowCells::text(row, "day")});
    }
    return dates;
}

QList<EmailStore::NamedPersonDate> EmailStore::personDates(const QString &fromDay, const QString &toDay)
{
    std::lock_guard lock(m_mutex);
    QList<NamedPersonDate> dates;
    for (const Row &row : query("SELECT d.id, d.person_id, d.label, d.day, p.name AS person_name FROM person_dates d "
                                "JOIN people p ON p.id = d.person_id WHERE d.day >= ? AND d.day <= ? "
                                "ORDER BY d.day ASC",
                                {fromDay, toDay})) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "id"))
            dates.append({{*id, RowCells::text(row, "person_id"), RowCells::text(row, "label"),
                           RowCells::text(row, "day")},
                          RowCells::text(row, "person_name")});
    }
    return dates;
}

void EmailStore::addPersonDate(const PersonDate &date)
{
    std::lock_guard lock(m_mutex);
    run("INSERT INTO person_dates (id, person_id, label, day, created_at) VALUES (?, ?, ?, ?, ?)",
        {date.id, date.personId, date.label, date.day, seconds(m_clock->now())});
}

void EmailStore::deletePersonDate(const QString &id)
{
    std::lock_guard lock(m_mutex);
    run("DELETE FROM person_dates WHERE id = ?", {id});
}

QList<PersonCalendarEntry> EmailStore::personCalendarEntries(const QString &fromDay, const QString &toDay)
{
    std::lock_guard lock(m_mutex);
    QList<PersonCalendarEntry> entries;

    for (const NamedPersonDate &named : personDates(fromDay, toDay))
        entries.append({QStringLiteral("milestone:") + named.date.id, named.date.personId, named.personName,
                        named.date.label, named.date.day});

    // SQLite's local time and the user's calendar both follow the system
    // time zone, so the range test and the entry's day agree.
    for (const Row &row :
         query("SELECT id, name, contract_ends_at, extension_status FROM people WHERE contract_ends_at IS NOT NULL "
               "AND contract_unlimited = 0 AND strftime('%Y-%m-%d', contract_ends_at, 'unixepoch', 'localtime') "
               "BETWEEN ? AND ?",
               {fromDay, toDay})) {
        const std::optional<QDateTime> endsAt = date(row, "contract_ends_at");
        const std::optional<QString> personId = RowCells::optionalText(row, "id");
        if (!endsAt || !personId)
            continue;
        const QString day = LocalDays::dayOf(*endsAt);
        QString label = localized(QStringLiteral("Contract ends"));
        const QString status = contractStatusText(RowCells::text(row, "extension_status"));
        if (!status.isEmpty())
            label += separator + status;
        entries.append({QStringLiteral("contract:") + *personId + QLatin1Char(':') + day, *personId,
                        RowCells::text(row, "name"), label, day});
    }

    for (const Row &row : query("SELECT r.id, r.person_id, r.position, r.salary_group, r.start_day, r.end_day, "
                                "p.name AS person_name FROM person_role_periods r JOIN people p ON p.id = r.person_id "
                                "WHERE r.start_day BETWEEN ? AND ?",
                                {fromDay, toDay})) {
        const std::optional<PersonRolePeriod> period = rolePeriod(row);
        if (!period)
            continue;
        QString label = period->position == PersonPosition::none
                            ? localized(QStringLiteral("Employment period"))
                            : localizedFormat(QStringLiteral("Starts as %@"), {title(period->position)});
        if (!period->salaryGroup.isEmpty())
            label += separator + period->salaryGroup;
        entries.append({QStringLiteral("role:") + period->id, period->personId, RowCells::text(row, "person_name"),
                        label, period->startDay});
    }

    QCollator collator(nameLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const PersonCalendarEntry &a, const PersonCalendarEntry &b) {
                         if (a.day != b.day)
                             return a.day < b.day;
                         return collator.compare(a.personName, b.personName) < 0;
                     });
    return entries;
}

void EmailStore::writeHandArrangedOrder(QByteArrayView updateStatement, const QStringList &ids)
{
    inTransaction([&] {
        for (qsizetype index = 0; index < ids.size(); ++index)
            run(updateStatement, {index, ids[index]});
    });
}

void EmailStore::setPersonFieldOrder(const QStringList &ids)
{
    std::lock_guard lock(m_mutex);
    writeHandArrangedOrder("UPDATE person_fields SET position = ? WHERE id = ?", ids);
}

void EmailStore::setPeopleSortOrder(const QStringList &ids)
{
    std::lock_guard lock(m_mutex);
    writeHandArrangedOrder("UPDATE people SET sort_order = ? WHERE id = ?", ids);
}
