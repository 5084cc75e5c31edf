// Sections of the private notepad and the threads filed into them.
#include "store/EmailStore.h"

#include "domain/UuidText.h"
#include "store/TaskRowValues.h"

using namespace TaskRowValues;

namespace {

const QString kGrantEntity = QStringLiteral("grant");
const QString kTeamProjectEntity = QStringLiteral("teamProject");

std::optional<AddonResourceSource> decodedSource(const EmailStore::Row &row)
{
    const std::optional<QString> json = RowCells::optionalText(row, "source_json");
    if (!json)
        return std::nullopt;
    try {
        return AddonResourceSource::decode(json->toUtf8());
    } catch (const DecodingError &) {
        return std::nullopt; // read as a plain section, left as stored
    }
}

bool isPrivateGrantSource(const std::optional<AddonResourceSource> &source, const QString &grantId)
{
    return source && source->entityType == kGrantEntity && source->entityID == grantId
        && source->scope.kind == AddonResourceScope::Kind::privateAccount;
}

// source_json and source_key of a section, both NULL for a plain one.
EmailStore::Parameters sourceValues(const std::optional<AddonResourceSource> &source)
{
    if (!source)
        return {SQLValue::null(), SQLValue::null()};
    return {QString::fromUtf8(source->encoded()), source->identityKey()};
}

} // namespace

NotepadSection EmailStore::notepadSection(const Row &row)
{
    NotepadSection section;
    section.id = RowCells::text(row, "id");
    section.title = RowCells::text(row, "title");
    section.description = RowCells::text(row, "description");
    section.position = number(row, "position");
    section.isArchived = integer(row, "archived") == 1;
    section.source = decodedSource(row);
    section.createdAt = Json::fromSecondsSince1970(number(row, "created_at"));
    section.updatedAt = Json::fromSecondsSince1970(number(row, "updated_at"));
    return section;
}

QList<NotepadSection> EmailStore::notepadSections()
{
    std::lock_guard lock(m_mutex);
    QList<NotepadSection> sections;
    for (const Row &row : query("SELECT * FROM notepad_sections ORDER BY position, title, id"))
        sections.append(notepadSection(row));
    return sections;
}

QHash<QString, QString> EmailStore::notepadSectionMembership()
{
    std::lock_guard lock(m_mutex);
    QHash<QString, QString> membership;
    for (const Row &row : query("SELECT m.root_id AS root_id, m.section_id AS section_id "
                                "FROM notepad_section_threads m "
                                "JOIN notes n ON n.id = m.root_id AND n.parent_id IS NULL "
                                "JOIN notepad_sections s ON s.id = m.section_id")) {
        const std::optional<QString> root = RowCells::optionalText(row, "root_id");
        const std::optional<QString> section = RowCells::optionalText(row, "section_id");
        if (root && section)
            membership.insert(*root, *section);
    }
    return membership;
}

NotepadSection EmailStore::createNotepadSection(const QString &title, const QString &description,
                                                const std::optional<AddonResourceSource> &source)
{
    const QString trimmedTitle = title.trimmed();
    if (trimmedTitle.isEmpty())
        throw NotepadSectionError(NotepadSectionError::Kind::emptyTitle);
    std::lock_guard lock(m_mutex);
    return inTransaction([&] {
        if (source) {
            bool available = true;
            if (source->entityType == kGrantEntity) {
                available = source->scope.kind == AddonResourceScope::Kind::privateAccount
                    && !query("SELECT 1 FROM grants WHERE id = ? LIMIT 1", {source->entityID}).isEmpty();
            } else if (source->entityType == kTeamProjectEntity) {
                available = source->scope.kind == AddonResourceScope::Kind::lab
                    && !query("SELECT 1 FROM team_projects WHERE id = ? AND removed = 0 LIMIT 1", {source->entityID})
                            .isEmpty();
            }
            if (!available)
                throw AddonResourceError(AddonResourceError::Kind::sourceUnavailable);
        }

        const QList<NotepadSection> existing = notepadSections();
        double highestPosition = 0.0;
        for (const NotepadSection &section : existing) {
            if (source && section.source && section.source->identityKey() == source->identityKey())
                return section;
            highestPosition = std::max(highestPosition, section.position);
        }

        NotepadSection section;
        section.id = UuidText::write(QUuid::createUuid());
        section.title = trimmedTitle;
        section.description = description;
        section.position = existing.isEmpty() ? 1.0 : highestPosition + 1.0;
        section.source = source;
        const QDateTime now = m_clock->now();
        section.createdAt = now;
        section.updatedAt = now;
        run("INSERT INTO notepad_sections (id, title, description, position, archived, source_json, source_key, "
            "created_at, updated_at) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?)",
            Parameters{section.id, section.title, section.description, section.position} + sourceValues(source)
                + Parameters{seconds(now), seconds(now)});
        return section;
    });
}

void EmailStore::updateNotepadSection(const NotepadSection &section)
{
    const QString trimmedTitle = section.title.trimmed();
    if (trimmedTitle.isEmpty())
        throw NotepadSectionError(NotepadSectionError::Kind::emptyTitle);
    std::lock_guard lock(m_mutex);
    std::optional<NotepadSection> stored;
    for (const NotepadSection &candidate : notepadSections()) {
        if (candidate.id == section.id)
            stored = candidate;
    }
    if (!stored)
        throw NotepadSectionError(NotepadSectionError::Kind::sectionUnavailable);
    // An update never attaches or swaps a source: it keeps or drops the stored one.
    const std::optional<AddonResourceSource> kept = section.source ? stored->source : std::nullopt;
    run("UPDATE notepad_sections SET title = ?, description = ?, position = ?, archived = ?, source_json = ?, "
        "source_key = ?, updated_at = ? WHERE id = ?",
        Parameters{trimmedTitle, section.description, section.position, section.isArchived} + sourceValues(kept)
            + Parameters{seconds(m_clock->now()), section.id});
}

void EmailStore::requireOpenNotepadSection(const QString &sectionID)
{
    // Through the row reader, so that "archived" means what it means everywhere.
    for (const NotepadSection &section : notepadSections()) {
        if (section.id == sectionID && !section.isArchived)
            return;
    }
    throw NotepadSectionError(NotepadSectionError::Kind::sectionUnavailable);
}

void EmailStore::fileNoteThreadRow(const QString &rootID, const QString &sectionID)
{
    run("INSERT INTO notepad_section_threads (root_id, section_id) VALUES (?, ?) "
        "ON CONFLICT(root_id) DO UPDATE SET section_id = excluded.section_id",
        {rootID, sectionID});
}

void EmailStore::setNotepadSection(const QString &rootID, const std::optional<QString> &sectionID)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        const std::optional<NoteItem> root = note(rootID);
        if (!root || root->parentId)
            throw NotepadSectionError(NotepadSectionError::Kind::rootRequired);
        if (!sectionID) {
            run("DELETE FROM notepad_section_threads WHERE root_id = ?", {rootID});
            return;
        }
        requireOpenNotepadSection(*sectionID);
        fileNoteThreadRow(rootID, *sectionID);
    });
}

void EmailStore::saveNoteThread(const NoteItem &root, const QString &sectionID)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        requireOpenNotepadSection(sectionID);
        saveNoteRow(root, seconds(m_clock->now()));
        fileNoteThreadRow(root.id, sectionID);
    });
}

void EmailStore::removeNotepadSection(const QString &id)
{
    std::lock_guard lock(m_mutex);
    inTransaction([&] {
        run("DELETE FROM notepad_section_threads WHERE section_id = ?", {id});
        run("DELETE FROM notepad_sections WHERE id = ?", {id});
    });
}

void EmailStore::notepadSectionsRenameGrant(const QString &from, const QString &to)
{
    const double now = seconds(m_clock->now());
    for (const NotepadSection &section : notepadSections()) {
        if (!isPrivateGrantSource(section.source, from))
            continue;
        AddonResourceSource moved = *section.source;
        moved.entityID = to;
        // A section of the new number from the same add-on holds the key
        // already: the UNIQUE constraint then fails the whole rename.
        run("UPDATE notepad_sections SET source_json = ?, source_key = ?, updated_at = ? WHERE id = ?",
            sourceValues(moved) + Parameters{now, section.id});
    }
}

void EmailStore::notepadSectionsDetachGrant(const QString &id)
{
    const double now = seconds(m_clock->now());
    for (const NotepadSection &section : notepadSections()) {
        if (isPrivateGrantSource(section.source, id))
            run("UPDATE notepad_sections SET source_json = NULL, source_key = NULL, updated_at = ? WHERE id = ?",
                {now, section.id});
    }
}
