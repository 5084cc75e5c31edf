// The shared lab directory (team_people): listing, the local enqueue with the
// duplicate work e-mail rule, the per-field merge shared with pulled pages,
// and the links to private people.
#include "store/EmailStore.h"

#include "addons/AddonText.h"
#include "store/RowCells.h"
#include "store/TeamRefusedInTransaction.h"
#include "store/TeamSyncKeys.h"

#include <algorithm>

namespace {

const QString kPersonEntityKind = QStringLiteral("person");

const char *personColumn(TeamPersonField field)
{
    switch (field) {
    case TeamPersonField::name:
        return "name";
    case TeamPersonField::workEmail:
        return "work_email";
    case TeamPersonField::position:
        return "position";
    case TeamPersonField::institute:
        return "institute";
    case TeamPersonField::status:
        return "status";
    case TeamPersonField::collaborationMemberId:
        return "collaboration_member_id";
    case TeamPersonField::archived:
        return "archived";
    }
    return "name";
}

QString emailKey(const QString &email)
{
    return AddonText::trimmed(email).toLower();
}

} // namespace

std::optional<QString> EmailStore::teamNormalizedPersonFieldValue(const QString &value, TeamPersonField field)
{
    const QString trimmed = AddonText::trimmed(value);
    switch (field) {
    case TeamPersonField::name:
        if (trimmed.isEmpty())
            return std::nullopt;
        return trimmed;
    case TeamPersonField::workEmail:
        return trimmed.toLower();
    case TeamPersonField::position:
        if (!fromRaw<PersonPosition>(trimmed))
            return std::nullopt;
        return trimmed;
    case TeamPersonField::institute:
    case TeamPersonField::collaborationMemberId:
        return trimmed;
    case TeamPersonField::status:
        if (trimmed != QLatin1String("current") && trimmed != QLatin1String("alumni"))
            return std::nullopt;
        return trimmed;
    case TeamPersonField::archived: {
        const QString lower = trimmed.toLower();
        if (trimmed == QLatin1String("1") || lower == QLatin1String("true"))
            return QStringLiteral("1");
        if (trimmed == QLatin1String("0") || lower == QLatin1String("false"))
            return QStringLiteral("0");
        return std::nullopt;
    }
    }
    return std::nullopt;
}

std::optional<QString> EmailStore::teamPersonFieldValue(TeamPersonField field, const QString &personID)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT CAST(" + QByteArray(personColumn(field)) + " AS TEXT) AS value "
                            "FROM team_people WHERE id = ?",
                            {personID});
    if (rows.isEmpty())
        return std::nullopt;
    return RowCells::optionalText(rows.first(), "value");
}

std::optional<TeamPerson> EmailStore::teamPerson(const Row &row)
{
    const std::optional<QString> id = RowCells::optionalText(row, "id");
    if (!id)
        return std::nullopt;
    TeamPerson person;
    person.id = *id;
    const Rows versions =
        query("SELECT field, hlc, author_member_id FROM team_person_field_versions WHERE person_id = ?", {*id});
    for (const Row &version : versions) {
        const std::optional<QString> field = RowCells::optionalText(version, "field");
        const std::optional<QString> hlc = RowCells::optionalText(version, "hlc");
        const std::optional<TeamPersonField> known = field ? fromRaw<TeamPersonField>(*field) : std::nullopt;
        if (known && hlc)
            person.fieldVersions.insert(*known, {*hlc, RowCells::text(version, "author_member_id")});
    }
    person.name = RowCells::text(row, "name");
    person.workEmail = RowCells::text(row, "work_email");
    person.institute = RowCells::text(row, "institute");
    person.position = fromRaw<PersonPosition>(RowCells::text(row, "position")).value_or(PersonPosition::none);
    person.status = RowCells::text(row, "status") == QLatin1String("alumni") ? TeamPersonStatus::alumni
                                                                             : TeamPersonStatus::current;
    const QString memberID = RowCells::text(row, "collaboration_member_id");
    if (!memberID.isEmpty())
        person.collaborationMemberId = memberID;
    person.isArchived = RowCells::integer(row, "archived") == 1;
    person.pending = RowCells::integer(row, "pending") == 1;
    person.linkedLocalPersonId = RowCells::optionalText(row, "local_person_id");
    return person;
}

QList<TeamPerson> EmailStore::teamPeople(bool includeArchived)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT p.id, p.name, p.work_email, p.position, p.institute, p.status, "
                            "p.collaboration_member_id, p.archived, pp.id AS local_person_id, "
                            "EXISTS (SELECT 1 FROM team_outbox o WHERE o.feature = 'people' AND o.entity_id = p.id "
                            "AND o.pushed_seq IS NULL) AS pending "
                            "FROM team_people p "
                            "LEFT JOIN team_person_links l ON l.team_person_id = p.id "
                            "LEFT JOIN people pp ON pp.id = l.local_person_id "
                            "WHERE p.name != '' AND (? = 1 OR p.archived = 0) "
                            "ORDER BY p.archived, p.status = 'alumni', p.name COLLATE NOCASE, p.id",
                            {qint64(includeArchived ? 1 : 0)});
    QList<TeamPerson> people;
    for (const Row &row : rows) {
        if (std::optional<TeamPerson> person = teamPerson(row))
            people.append(*person);
    }
    return people;
}

void EmailStore::teamWritePersonField(TeamPersonField field, const QString &value, const QString &personID)
{
    SQLValue stored = value;
    if (field == TeamPersonField::archived)
        stored = qint64(value == QLatin1String("1") ? 1 : 0);
    else if (field == TeamPersonField::collaborationMemberId && value.isEmpty())
        stored = SQLValue::null();
    run("UPDATE team_people SET " + QByteArray(personColumn(field)) + " = ? WHERE id = ?", {stored, personID});
}

bool EmailStore::teamReducePersonMutation(const TeamPersonMutation &mutation, const QString &selfMemberID)
{
    std::lock_guard lock(m_mutex);
    if (mutation.personID.isEmpty() || mutation.authorMemberID.isEmpty() || mutation.hlc.isEmpty())
        return false;
    run("INSERT OR IGNORE INTO team_people (id, name, work_email, position, institute, status, "
        "collaboration_member_id, archived) VALUES (?, '', '', '', '', 'current', NULL, 0)",
        {mutation.personID});

    const QString archivedHLC = RowCells::text(
        query("SELECT hlc FROM team_person_field_versions WHERE person_id = ? AND field = 'archived'",
              {mutation.personID})
            .value(0),
        "hlc");
    const bool hasArchivedVersion =
        !query("SELECT 1 FROM team_person_field_versions WHERE person_id = ? AND field = 'archived'",
               {mutation.personID})
             .isEmpty();

    // Only archive and restore move the archived flag.
    QMap<TeamPersonField, QString> effective;
    switch (mutation.kind) {
    case TeamPersonMutation::Kind::create:
        effective = mutation.fields;
        if (hasArchivedVersion)
            effective.remove(TeamPersonField::archived);
        break;
    case TeamPersonMutation::Kind::set:
        effective = mutation.fields;
        effective.remove(TeamPersonField::archived);
        break;
    case TeamPersonMutation::Kind::archive:
        effective.insert(TeamPersonField::archived, QStringLiteral("1"));
        break;
    case TeamPersonMutation::Kind::restore:
        if (!(archivedHLC < mutation.hlc))
            return false;
        effective.insert(TeamPersonField::archived, QStringLiteral("0"));
        break;
    }

    QMap<QString, TeamPersonField> byWireName;
    for (auto it = effective.begin(); it != effective.end(); ++it)
        byWireName.insert(toRaw(it.key()), it.key());

    bool wrote = false;
    for (auto it = byWireName.begin(); it != byWireName.end(); ++it) {
        const TeamPersonField field = it.value();
        const Row stored = query("SELECT hlc, author_member_id FROM team_person_field_versions "
                                 "WHERE person_id = ? AND field = ?",
                                 {mutation.personID, it.key()})
                               .value(0);
        // Stamps alone decide here: with equal stamps the first applied stays.
        if (!(RowCells::text(stored, "hlc") < mutation.hlc))
            continue;
        const std::optional<QString> value = teamNormalizedPersonFieldValue(effective.value(field), field);
        if (!value)
            continue;
        if (!selfMemberID.isEmpty()) {
            teamRecordFieldOverride(kPersonEntityKind, mutation.personID, it.key(),
                                    RowCells::text(stored, "author_member_id"), mutation.authorMemberID,
                                    selfMemberID, teamPersonFieldValue(field, mutation.personID), *value);
        }
        teamWritePersonField(field, *value, mutation.personID);
        run("INSERT INTO team_person_field_versions (person_id, field, hlc, author_member_id, op_id) "
            "VALUES (?, ?, ?, ?, ?) ON CONFLICT(person_id, field) DO UPDATE SET hlc = excluded.hlc, "
            "author_member_id = excluded.author_member_id, op_id = excluded.op_id "
            "WHERE team_person_field_versions.hlc < excluded.hlc",
            {mutation.personID, it.key(), mutation.hlc, mutation.authorMemberID, mutation.opID});
        wrote = true;
    }
    return wrote;
}

void EmailStore::teamRejectDuplicateAuthoredWorkEmail(const TeamPersonMutation &mutation)
{
    if (mutation.kind != TeamPersonMutation::Kind::create && mutation.kind != TeamPersonMutation::Kind::set)
        return;
    if (!mutation.fields.contains(TeamPersonField::workEmail))
        return;
    const QString key = emailKey(mutation.fields.value(TeamPersonField::workEmail));
    if (key.isEmpty())
        return;
    // Archived and placeholder profiles keep their addresses too.
    const Rows others =
        query("SELECT work_email FROM team_people WHERE id != ? AND work_email != ''", {mutation.personID});
    for (const Row &row : others) {
        if (emailKey(RowCells::text(row, "work_email")) == key)
            throw StoreError::teamPersonWorkEmailAlreadyExists();
    }
}

bool EmailStore::teamEnqueuePersonMutation(const TeamPersonMutation &mutation, const QByteArray &opPayload)
{
    return teamEnqueuePersonMutation(mutation, std::nullopt, false, opPayload);
}

bool EmailStore::teamPublishPerson(const TeamPersonMutation &mutation,
                                   const std::optional<QString> &linkedLocalPersonID, const QByteArray &opPayload)
{
    return teamEnqueuePersonMutation(mutation, linkedLocalPersonID, true, opPayload);
}

bool EmailStore::teamEnqueuePersonMutation(const TeamPersonMutation &mutation,
                                           const std::optional<QString> &linkedLocalPersonID, bool shouldUpdateLink,
                                           const QByteArray &opPayload)
{
    std::lock_guard lock(m_mutex);
    teamCheckOutboxPayloadSize(opPayload);
    const TeamOutboxDependency dependency = teamOutboxDependencyMetadata(opPayload);
    if (mutation.opID.isEmpty() || mutation.personID.isEmpty() || mutation.authorMemberID.isEmpty()
        || mutation.hlc.isEmpty())
        return false;
    QMap<TeamPersonField, QString> preCheck = mutation.fields;
    if (mutation.kind == TeamPersonMutation::Kind::archive)
        preCheck.insert(TeamPersonField::archived, QStringLiteral("1"));
    else if (mutation.kind == TeamPersonMutation::Kind::restore)
        preCheck.insert(TeamPersonField::archived, QStringLiteral("0"));
    if (preCheck.isEmpty())
        return false;

    try {
        return inTransaction([&] {
            teamRejectDuplicateAuthoredWorkEmail(mutation);
            const bool changed = teamReducePersonMutation(mutation, QString());
            const bool queued = !query("SELECT 1 FROM team_outbox WHERE op_id = ?", {mutation.opID}).isEmpty();
            if (!changed && !queued)
                throw TeamRefusedInTransaction{}; // the placeholder row goes too
            if (shouldUpdateLink)
                teamSetPersonLink(mutation.personID, linkedLocalPersonID);
            TeamOutboxOperation operation;
            operation.opID = mutation.opID;
            operation.entityID = mutation.personID;
            operation.feature = TeamSyncKeys::peopleFeature;
            operation.payload = opPayload;
            operation.dependency = dependency;
            teamEnqueueOutboxOperation(operation, TeamOutboxConflict::refreshWithFeature);
            return true;
        });
    } catch (const TeamRefusedInTransaction &) {
        return false;
    }
}

void EmailStore::teamSetPersonLink(const QString &teamPersonID, const std::optional<QString> &localPersonID)
{
    std::lock_guard lock(m_mutex);
    if (query("SELECT 1 FROM team_people WHERE id = ?", {teamPersonID}).isEmpty())
        throw StoreError::sqlite(QStringLiteral("the shared person no longer exists"));
    if (!localPersonID) {
        run("DELETE FROM team_person_links WHERE team_person_id = ?", {teamPersonID});
        return;
    }
    if (query("SELECT 1 FROM people WHERE id = ?", {*localPersonID}).isEmpty())
        throw StoreError::sqlite(QStringLiteral("the private person no longer exists"));
    const Rows current =
        query("SELECT team_person_id FROM team_person_links WHERE local_person_id = ?", {*localPersonID});
    const QString linkedTo = RowCells::text(current.value(0), "team_person_id");
    if (!current.isEmpty() && linkedTo != teamPersonID) {
        if (!query("SELECT 1 FROM team_people WHERE id = ?", {linkedTo}).isEmpty())
            throw StoreError::sqlite(QStringLiteral("that private person is already linked to another shared profile"));
        // A link whose profile is gone may only be taken over once nothing
        // can bring that profile back: no rebuild pending and none of its
        // operations unpushed or pushed beyond what was pulled.
        const bool inFlight =
            !query("SELECT 1 FROM team_outbox WHERE feature = 'people' AND entity_id = ? "
                   "AND (pushed_seq IS NULL OR pushed_seq > ?)",
                   {linkedTo, teamCursor()})
                 .isEmpty();
        if (teamPeopleReplayTarget() || inFlight)
            throw StoreError::sqlite(QStringLiteral("the shared directory is still rebuilding; try again after sync"));
        run("DELETE FROM team_person_links WHERE local_person_id = ?", {*localPersonID});
    }
    run("INSERT INTO team_person_links (team_person_id, local_person_id) VALUES (?, ?) "
        "ON CONFLICT(team_person_id) DO UPDATE SET local_person_id = excluded.local_person_id",
        {teamPersonID, *localPersonID});
}

void EmailStore::teamLinkPerson(const QString &teamPersonID, const std::optional<QString> &localPersonID)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] { teamSetPersonLink(teamPersonID, localPersonID); });
}

bool EmailStore::teamLinkPersonIfUnlinked(const QString &teamPersonID, const QString &localPersonID)
{
    std::lock_guard lock(m_mutex);
    return inTransaction([&] {
        if (query("SELECT 1 FROM team_people WHERE id = ?", {teamPersonID}).isEmpty())
            throw StoreError::sqlite(QStringLiteral("the shared person no longer exists"));
        if (query("SELECT 1 FROM people WHERE id = ?", {localPersonID}).isEmpty())
            throw StoreError::sqlite(QStringLiteral("the private person no longer exists"));
        const Rows existing =
            query("SELECT local_person_id FROM team_person_links WHERE team_person_id = ?", {teamPersonID});
        if (!existing.isEmpty())
            return RowCells::text(existing.first(), "local_person_id") == localPersonID;
        teamSetPersonLink(teamPersonID, localPersonID);
        return true;
    });
}
