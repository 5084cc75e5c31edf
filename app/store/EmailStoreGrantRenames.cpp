// Renaming and deleting a grant: every record that names a grant by its
// number follows in the same transaction.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/TaskRowValues.h"

#include <QJsonDocument>

using namespace TaskRowValues;

namespace {

const QString kSourceKey = QStringLiteral("source");
const QString kIdKey = QStringLiteral("id");

// One stored binding: the members the grant operations touch, and the whole
// object so that every other member is written back as it was.
struct ProjectChatBindingPayload
{
    QString id;
    AddonResourceSource source;
    QJsonObject object;

    // Throws DecodingError when the payload is not a binding.
    static ProjectChatBindingPayload decode(const QByteArray &payload)
    {
        ProjectChatBindingPayload binding;
        binding.object = Json::parseObject(payload);
        binding.id = Json::requireString(binding.object, kIdKey);
        binding.source = AddonResourceSource::fromJson(Json::requireObject(binding.object, kSourceKey));
        return binding;
    }

    bool belongsToPrivateGrant(const QString &grantId) const
    {
        return source.entityType == QLatin1String("grant") && source.entityID == grantId
            && source.scope.kind == AddonResourceScope::Kind::privateAccount;
    }
};

// The rows of tasks filed under a private grant; project_link is read only
// where it is valid JSON, so a damaged link cannot fail the statement.
#define PRIVATE_GRANT_TASKS                                                                                            \
    "CASE WHEN json_valid(project_link) THEN json_extract(project_link, '$.kind') END = 'privateGrant' "              \
    "AND CASE WHEN json_valid(project_link) THEN json_extract(project_link, '$.id') END = ?"

} // namespace

void EmailStore::renameGrant(const QString &from, const QString &to)
{
    if (from == to)
        return;
    std::lock_guard lock(m_mutex);
    // Renaming or deleting a grant may come before project chat was first used.
    projectChatEnsureSchema();
    inTransaction([&] {
        if (!query("SELECT 1 FROM grants WHERE id = ? LIMIT 1", {to}).isEmpty())
            throw StoreError::sqlite(QStringLiteral("A grant with the number %1 already exists").arg(to));
        if (query("SELECT 1 FROM grants WHERE id = ? LIMIT 1", {from}).isEmpty())
            throw StoreError::sqlite(QStringLiteral("grant %1 no longer exists").arg(from));
        const double now = seconds(m_clock->now());

        projectChatRenameGrant(from, to);
        notepadSectionsRenameGrant(from, to);
        run("UPDATE todos SET project_link = json_set(project_link, '$.id', ?) WHERE " PRIVATE_GRANT_TASKS,
            {to, from});
        run("UPDATE grants SET id = ?, updated_at = ? WHERE id = ?", {to, now, from});
        run("UPDATE grant_person_assignments SET grant_id = ? WHERE grant_id = ?", {to, from});
        run("UPDATE grant_work_packages SET grant_id = ? WHERE grant_id = ?", {to, from});
        run("UPDATE grant_milestones SET grant_id = ? WHERE grant_id = ?", {to, from});
        run("UPDATE grant_publications SET grant_id = ? WHERE grant_id = ?", {to, from});
        run("UPDATE grant_documents SET grant_id = ? WHERE grant_id = ?", {to, from});
        run("UPDATE team_project_links SET local_grant_id = ? WHERE local_grant_id = ?", {to, from});
        // An owner that named both numbers keeps its reference to the new one;
        // the duplicate left on the old number goes.
        run("UPDATE OR IGNORE entity_references SET target_id = ? WHERE target_kind = 'grant' AND target_id = ?",
            {to, from});
        run("DELETE FROM entity_references WHERE target_kind = 'grant' AND target_id = ?", {from});
    });
}

void EmailStore::deleteGrant(const QString &id)
{
    std::lock_guard lock(m_mutex);
    // Renaming or deleting a grant may come before project chat was first used.
    projectChatEnsureSchema();
    inTransaction([&] {
        projectChatDetachGrant(id);
        notepadSectionsDetachGrant(id);
        // The task keeps the number it was filed under, now unavailable.
        run("UPDATE todos SET project_link = json_set(project_link, '$.kind', 'unavailable') WHERE "
            PRIVATE_GRANT_TASKS,
            {id});
        run("DELETE FROM team_project_links WHERE local_grant_id = ?", {id});
        run("DELETE FROM grants WHERE id = ?", {id});
        run("DELETE FROM grant_person_assignments WHERE grant_id = ?", {id});
        run("DELETE FROM grant_work_packages WHERE grant_id = ?", {id});
        run("DELETE FROM grant_milestones WHERE grant_id = ?", {id});
        run("DELETE FROM grant_publications WHERE grant_id = ?", {id});
        run("DELETE FROM grant_documents WHERE grant_id = ?", {id});
    });
}

void EmailStore::projectChatRenameGrant(const QString &from, const QString &to)
{
    // Detached bindings belong to no grant any more and are left alone.
    for (const Row &row : query("SELECT id, payload FROM addon_project_chat_bindings "
                                "WHERE substr(source_key, 1, 9) <> 'detached:'")) {
        const std::optional<QByteArray> payload = RowCells::cell(row, "payload").blobValue();
        if (!payload)
            continue;
        ProjectChatBindingPayload binding = ProjectChatBindingPayload::decode(*payload);
        if (!binding.belongsToPrivateGrant(from))
            continue;
        binding.source.entityID = to;
        binding.object.insert(kSourceKey, binding.source.toJson());
        run("UPDATE addon_project_chat_bindings SET source_key = ?, payload = ? WHERE id = ?",
            {binding.source.identityKey(), QJsonDocument(binding.object).toJson(QJsonDocument::Compact),
             RowCells::text(row, "id")});
    }
}

void EmailStore::projectChatDetachGrant(const QString &id)
{
    for (const Row &row : query("SELECT id, payload FROM addon_project_chat_bindings")) {
        const std::optional<QByteArray> payload = RowCells::cell(row, "payload").blobValue();
        if (!payload)
            continue;
        const ProjectChatBindingPayload binding = ProjectChatBindingPayload::decode(*payload);
        // The payload stays, so the channel and its history remain; no grant
        // resolves to the binding any more.
        if (binding.belongsToPrivateGrant(id))
            run("UPDATE addon_project_chat_bindings SET source_key = ? WHERE id = ?",
                {QStringLiteral("detached:") + binding.id, RowCells::text(row, "id")});
    }
}
