// The private roster: people with their addresses, custom columns and the
// mail figures derived from their addresses, and the field-wise merge that
// saves an edit without overwriting what changed meanwhile.
#include "store/EmailStore.h"

#include "accounts/InstituteDirectory.h"
#include "domain/UuidText.h"
#include "store/LocalDays.h"
#include "store/MailConditions.h"
#include "store/TaskRowValues.h"

#include <QUuid>

using namespace TaskRowValues;

namespace {

StoreError refusal(const char *message)
{
    return StoreError::sqlite(QString::fromUtf8(message));
}

struct MailFigures
{
    qint64 count = 0;
    double latest = 0.0;
};

} // namespace

void EmailStore::setInstituteSuggester(InstituteSuggester suggester)
{
    std::lock_guard lock(m_mutex);
    m_instituteSuggester = std::move(suggester);
}

QList<Person> EmailStore::peopleRecords(const std::optional<QString> &id)
{
    const Parameters only = id ? Parameters{*id} : Parameters{};

    // Equal creation times (one save writes all addresses at once) keep
    // insertion order through the row number.
    QHash<QString, QStringList> addresses;
    const Rows addressRows =
        id ? query("SELECT person_id, address FROM person_addresses WHERE person_id = ? "
                   "ORDER BY created_at ASC, rowid ASC",
                   only)
           : query("SELECT person_id, address FROM person_addresses ORDER BY created_at ASC, rowid ASC");
    for (const Row &row : addressRows) {
        const std::optional<QString> personId = RowCells::optionalText(row, "person_id");
        const std::optional<QString> address = RowCells::optionalText(row, "address");
        if (personId && address)
            addresses[*personId].append(*address);
    }

    QHash<QString, QMap<QString, QString>> custom;
    const Rows customRows =
        id ? query("SELECT person_id, field_id, value FROM person_field_values WHERE person_id = ?", only)
           : query("SELECT person_id, field_id, value FROM person_field_values");
    for (const Row &row : customRows) {
        const std::optional<QString> personId = RowCells::optionalText(row, "person_id");
        const std::optional<QString> fieldId = RowCells::optionalText(row, "field_id");
        const std::optional<QString> value = RowCells::optionalText(row, "value");
        if (personId && fieldId && value)
            custom[*personId].insert(*fieldId, *value);
    }

    QHash<QString, MailFigures> figures;
    const QByteArray figureSelect = QByteArray("SELECT unicode_lower(from_email) AS address, COUNT(*) AS count, "
                                               "MAX(date_received) AS latest FROM emails "
                                               "WHERE from_email <> '' AND ")
                                    + MailConditions::senderNotBlocked;
    const Rows figureRows =
        id ? query(figureSelect + " AND unicode_lower(from_email) IN (SELECT address FROM person_addresses "
                                  "WHERE person_id = ?) GROUP BY unicode_lower(from_email)",
                   only)
           : query(figureSelect + " GROUP BY unicode_lower(from_email)");
    for (const Row &row : figureRows) {
        if (const std::optional<QString> address = RowCells::optionalText(row, "address"))
            figures.insert(*address, {integer(row, "count").value_or(0), number(row, "latest")});
    }

    const QByteArray personSelect = "SELECT id, name, position, institute, publication_affiliations, entered_at, "
                                    "left_at, contract_ends_at, contract_unlimited, extension_status, salary_group, "
                                    "photo, notes, sort_order FROM people";
    const Rows personRows = id ? query(personSelect + " WHERE id = ?", only)
                               : query(personSelect + " ORDER BY name COLLATE NOCASE ASC");
    QList<Person> people;
    people.reserve(personRows.size());
    for (const Row &row : personRows) {
        const std::optional<QString> personId = RowCells::optionalText(row, "id");
        if (!personId)
            continue;
        Person person;
        person.id = *personId;
        person.name = RowCells::text(row, "name");
        person.position = enumValue(row, "position", PersonPosition::none);
        person.institute = RowCells::text(row, "institute");
        person.publicationAffiliations = RowCells::text(row, "publication_affiliations");
        person.enteredAt = date(row, "entered_at");
        person.leftAt = date(row, "left_at");
        person.contractEndsAt = date(row, "contract_ends_at");
        person.contractUnlimited = integer(row, "contract_unlimited").value_or(0) != 0;
        person.extensionStatus = enumValue(row, "extension_status", ContractExtensionStatus::none);
        person.salaryGroup = RowCells::text(row, "salary_group");
        person.photo = RowCells::cell(row, "photo").blobValue();
        person.notes = RowCells::text(row, "notes");
        if (const std::optional<qint64> sortOrder = integer(row, "sort_order"))
            person.sortOrder = int(*sortOrder);
        person.addresses = addresses.value(person.id);
        person.custom = custom.value(person.id);
        double latest = 0.0;
        for (const QString &address : std::as_const(person.addresses)) {
            const MailFigures mail = figures.value(address);
            person.emailCount += int(mail.count);
            latest = std::max(latest, mail.latest);
        }
        if (latest > 0.0)
            person.lastContact = Json::fromSecondsSince1970(latest);
        people.append(person);
    }
    return people;
}

QList<Person> EmailStore::people()
{
    std::lock_guard lock(m_mutex);
    return peopleRecords(std::nullopt);
}

void EmailStore::addPerson(const Person &person)
{
    std::lock_guard lock(m_mutex);
    const QDateTime now = m_clock->now();
    inTransaction([&] {
        run("INSERT INTO people (id, name, position, institute, publication_affiliations, entered_at, left_at, "
            "contract_ends_at, contract_unlimited, extension_status, salary_group, photo, notes, created_at, "
            "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {person.id, person.name, toRaw(person.position), person.institute, person.publicationAffiliations,
             optionalSeconds(person.enteredAt), optionalSeconds(person.leftAt),
             optionalSeconds(person.contractEndsAt), person.contractUnlimited, toRaw(person.extensionStatus),
             person.salaryGroup, person.photo, person.notes, seconds(now), seconds(now)});
        replaceAddresses(person.id, person.addresses, now);
        seedInitialRolePeriod(person, now);
    });
}

void EmailStore::updatePerson(const Person &person, const Person &original)
{
    if (person.id != original.id)
        throw refusal("cannot merge edits from a different person");
    std::lock_guard lock(m_mutex);
    const QDateTime now = m_clock->now();
    inTransaction([&] {
        const QList<Person> stored = peopleRecords(person.id);
        if (stored.isEmpty())
            throw refusal("the person no longer exists");
        Person merged = stored.first();
        const auto take = [&](auto member) {
            if (person.*member != original.*member)
                merged.*member = person.*member;
        };
        take(&Person::name);
        take(&Person::position);
        take(&Person::institute);
        take(&Person::publicationAffiliations);
        take(&Person::enteredAt);
        take(&Person::leftAt);
        take(&Person::contractEndsAt);
        take(&Person::contractUnlimited);
        take(&Person::extensionStatus);
        take(&Person::salaryGroup);
        take(&Person::photo);
        take(&Person::notes);
        take(&Person::addresses);
        if (person.addresses != original.addresses && person.institute == original.institute
            && merged.institute.trimmed().isEmpty()) {
            merged.institute = m_instituteSuggester ? m_instituteSuggester(person.addresses)
                                                    : InstituteDirectory::suggestedInstitute(person.addresses);
        }
        updatePersonRows(merged, now);
    });
}

void EmailStore::updatePerson(const Person &person)
{
    std::lock_guard lock(m_mutex);
    const QDateTime now = m_clock->now();
    inTransaction([&] { updatePersonRows(person, now); });
}

void EmailStore::updatePersonRows(const Person &person, const QDateTime &now)
{
    const Rows previous = query("SELECT position, salary_group, entered_at FROM people WHERE id = ?", {person.id});
    PersonPosition previousPosition = PersonPosition::none;
    QString previousSalary;
    std::optional<QDateTime> previousEnteredAt;
    if (!previous.isEmpty()) {
        previousPosition = enumValue(previous.first(), "position", PersonPosition::none);
        previousSalary = RowCells::text(previous.first(), "salary_group");
        previousEnteredAt = date(previous.first(), "entered_at");
    }

    if (!previousSalary.isEmpty() && previousSalary != person.salaryGroup) {
        run("INSERT INTO person_salary_history (id, person_id, value, noted_day, created_at) VALUES (?, ?, ?, ?, ?)",
            {UuidText::write(QUuid::createUuid()), person.id, previousSalary, LocalDays::dayOf(now),
             seconds(now)});
    }
    recordEmploymentTransition(person, previousPosition, previousSalary, previousEnteredAt, now);

    run("UPDATE people SET name = ?, position = ?, institute = ?, publication_affiliations = ?, entered_at = ?, "
        "left_at = ?, contract_ends_at = ?, contract_unlimited = ?, extension_status = ?, salary_group = ?, "
        "photo = ?, notes = ?, updated_at = ? WHERE id = ?",
        {person.name, toRaw(person.position), person.institute, person.publicationAffiliations,
         optionalSeconds(person.enteredAt), optionalSeconds(person.leftAt), optionalSeconds(person.contractEndsAt),
         person.contractUnlimited, toRaw(person.extensionStatus), person.salaryGroup, person.photo, person.notes,
         seconds(now), person.id});
    // The caller's transaction discards the history rows written above.
    if (sqlite3_changes(m_db.get()) != 1)
        throw refusal("the person no longer exists");
    replaceAddresses(person.id, person.addresses, now);
}

void EmailStore::replaceAddresses(const QString &personId, const QStringList &addresses, const QDateTime &now)
{
    run("DELETE FROM person_addresses WHERE person_id = ?", {personId});
    for (const QString &given : addresses) {
        const QString address = lowerCasedAddress(given.trimmed());
        if (address.isEmpty())
            continue;
        run("INSERT OR REPLACE INTO person_addresses (address, person_id, created_at) VALUES (?, ?, ?)",
            {address, personId, seconds(now)});
    }
}

void EmailStore::updatePersonPublicationAffiliations(const QString &id, const QString &text)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE people SET publication_affiliations = ?, updated_at = ? WHERE id = ?",
        {text, seconds(m_clock->now()), id});
    if (sqlite3_changes(m_db.get()) != 1)
        throw refusal("the person no longer exists");
}

void EmailStore::updatePersonPhoto(const QString &id, const std::optional<QByteArray> &photo)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE people SET photo = ?, updated_at = ? WHERE id = ?", {photo, seconds(m_clock->now()), id});
}

void EmailStore::deletePerson(const QString &id)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        run("DELETE FROM team_person_links WHERE local_person_id = ?", {id});
        run("DELETE FROM person_addresses WHERE person_id = ?", {id});
        run("DELETE FROM event_people WHERE person_id = ?", {id});
        run("DELETE FROM person_group_members WHERE person_id = ?", {id});
        run("DELETE FROM person_field_values WHERE person_id = ?", {id});
        run("DELETE FROM person_dates WHERE person_id = ?", {id});
        run("DELETE FROM person_salary_history WHERE person_id = ?", {id});
        run("DELETE FROM person_role_periods WHERE person_id = ?", {id});
        run("UPDATE todos SET person_id = NULL WHERE person_id = ?", {id});
        // The trigger cleanup_person_references removes references to the person.
        run("DELETE FROM people WHERE id = ?", {id});
    });
}

QList<PersonField> EmailStore::personFields()
{
    std::lock_guard lock(m_mutex);
    QList<PersonField> fields;
    for (const Row &row : query("SELECT id, name, position FROM person_fields ORDER BY position ASC, created_at ASC")) {
        if (const std::optional<QString> id = RowCells::optionalText(row, "id"))
            fields.append({*id, RowCells::text(row, "name"), int(integer(row, "position").value_or(0))});
    }
    return fields;
}

void EmailStore::addPersonField(const PersonField &field)
{
    std::lock_guard lock(m_mutex);
    run("INSERT INTO person_fields (id, name, position, created_at) VALUES (?, ?, ?, ?)",
        {field.id, field.name, field.position, seconds(m_clock->now())});
}

void EmailStore::renamePersonField(const QString &id, const QString &name)
{
    std::lock_guard lock(m_mutex);
    run("UPDATE person_fields SET name = ? WHERE id = ?", {name, id});
}

void EmailStore::deletePersonField(const QString &id)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        run("DELETE FROM person_field_values WHERE field_id = ?", {id});
        run("DELETE FROM person_fields WHERE id = ?", {id});
    });
}

void EmailStore::setPersonFieldValue(const QString &personId, const QString &fieldId, const QString &value)
{
    std::lock_guard lock(m_mutex);
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) {
        run("DELETE FROM person_field_values WHERE person_id = ? AND field_id = ?", {personId, fieldId});
        return;
    }
    run("INSERT OR REPLACE INTO person_field_values (person_id, field_id, value) VALUES (?, ?, ?)",
        {personId, fieldId, trimmed});
}
