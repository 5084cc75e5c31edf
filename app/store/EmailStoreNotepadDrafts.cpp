// Unsent notepad text: one draft per private notepad composer, and the
// whole draft state of the Shared Notepad page per account and workspace.
#include "store/EmailStore.h"

#include "domain/JsonDecoding.h"
#include "store/RowCells.h"

namespace {

constexpr qsizetype kDraftKeyMaxBytes = 256;

const char *const kSelectTeamDrafts = "SELECT payload FROM team_notepad_drafts\n"
                                      "WHERE account_id = ? AND workspace_id = ? LIMIT 1";

// Account and workspace ids are written by the application, never typed
// by the user; anything unusual is refused rather than stored under a key
// that no reader would find again.
bool isValidDraftKey(const QString &key)
{
    if (key.isEmpty() || key.trimmed() != key || key.toUtf8().size() > kDraftKeyMaxBytes)
        return false;
    for (const char32_t codePoint : key.toUcs4()) {
        const QChar::Category category = QChar::category(codePoint);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return false;
    }
    return true;
}

// The three-way rule for one keyed draft: the page's change since the base
// wins; a removal by the page takes effect only while the stored draft is
// still the one the page started from.
template<typename Value>
void mergeKeyed(QMap<QString, Value> &stored, const QMap<QString, Value> &base, const QMap<QString, Value> &page)
{
    QSet<QString> keys(base.keyBegin(), base.keyEnd());
    keys.unite(QSet<QString>(page.keyBegin(), page.keyEnd()));
    for (const QString &key : keys) {
        const std::optional<Value> b = base.contains(key) ? std::optional<Value>(base.value(key)) : std::nullopt;
        const std::optional<Value> p = page.contains(key) ? std::optional<Value>(page.value(key)) : std::nullopt;
        if (b == p)
            continue;
        if (p) {
            stored.insert(key, *p);
            continue;
        }
        const std::optional<Value> s =
            stored.contains(key) ? std::optional<Value>(stored.value(key)) : std::nullopt;
        if (s == b)
            stored.remove(key);
    }
}

LabSharedNoteDraft emptySharedDraft()
{
    return {};
}

} // namespace

PrivateNotepadDraft EmailStore::privateNotepadDraft(const QString &accountID, const QString &id)
{
    std::lock_guard lock(m_mutex);
    const Rows rows = query("SELECT payload FROM private_notepad_drafts WHERE account_id = ? AND draft_id = ?",
                            {accountID, id});
    if (rows.isEmpty())
        return {};
    const std::optional<QByteArray> payload = RowCells::cell(rows.first(), "payload").blobValue();
    if (!payload)
        return {};
    return PrivateNotepadDraft::fromJsonBytes(*payload);
}

void EmailStore::savePrivateNotepadDraft(const PrivateNotepadDraft &draft, const QString &accountID,
                                         const QString &id)
{
    std::lock_guard lock(m_mutex);
    // An empty draft is never stored.
    if (draft.text.isEmpty() && !draft.rich && draft.references.isEmpty()) {
        run("DELETE FROM private_notepad_drafts WHERE account_id = ? AND draft_id = ?", {accountID, id});
        return;
    }
    run("INSERT INTO private_notepad_drafts(account_id, draft_id, payload) VALUES (?, ?, ?)\n"
        "ON CONFLICT(account_id, draft_id) DO UPDATE SET payload = excluded.payload",
        {accountID, id, draft.toJsonBytes()});
}

std::optional<LabNotepadPageDrafts> EmailStore::teamStoredNotepadDrafts(const QString &accountID,
                                                                        const QString &workspaceID, bool &damaged)
{
    damaged = false;
    const Rows rows = query(kSelectTeamDrafts, {accountID, workspaceID});
    if (rows.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> payload = RowCells::cell(rows.first(), "payload").blobValue();
    if (!payload)
        return std::nullopt;
    if (payload->size() > teamNotepadDraftPayloadLimit) {
        damaged = true;
        return std::nullopt;
    }
    try {
        return LabNotepadPageDrafts::fromJsonBytes(*payload).durableCopy();
    } catch (const DecodingError &) {
        damaged = true;
        return std::nullopt;
    }
}

void EmailStore::teamDeleteNotepadDrafts(const QString &accountID, const QString &workspaceID)
{
    run("DELETE FROM team_notepad_drafts\nWHERE account_id = ? AND workspace_id = ?", {accountID, workspaceID});
}

LabNotepadPageDrafts EmailStore::teamNotepadDrafts(const QString &accountID, const QString &workspaceID)
{
    std::lock_guard lock(m_mutex);
    if (!isValidDraftKey(accountID) || !isValidDraftKey(workspaceID))
        return {};
    bool damaged = false;
    const std::optional<LabNotepadPageDrafts> stored = teamStoredNotepadDrafts(accountID, workspaceID, damaged);
    if (damaged) {
        teamDeleteNotepadDrafts(accountID, workspaceID);
        throw StoreError::sqlite(QStringLiteral("the saved Lab Notepad draft was damaged"));
    }
    return stored.value_or(LabNotepadPageDrafts());
}

void EmailStore::teamWriteNotepadDrafts(const LabNotepadPageDrafts &drafts, const QString &accountID,
                                        const QString &workspaceID)
{
    const LabNotepadPageDrafts durable = drafts.durableCopy();
    if (durable.isDurablyEmpty()) {
        teamDeleteNotepadDrafts(accountID, workspaceID);
        return;
    }
    const QByteArray payload = durable.toJsonBytes();
    if (payload.size() > teamNotepadDraftPayloadLimit)
        throw StoreError::sqlite(QStringLiteral("the Lab Notepad draft exceeds the 4 MiB local limit"));
    run("INSERT INTO team_notepad_drafts\n"
        "    (account_id, workspace_id, payload, updated_at)\n"
        "VALUES (?, ?, ?, ?)\n"
        "ON CONFLICT(account_id, workspace_id) DO UPDATE SET\n"
        "    payload = excluded.payload,\n"
        "    updated_at = excluded.updated_at",
        {accountID, workspaceID, payload, Json::secondsSince1970(m_clock->now())});
}

void EmailStore::teamMergeNotepadDrafts(const LabNotepadPageDrafts &baseDrafts,
                                        const LabNotepadPageDrafts &pageDrafts, const QString &accountID,
                                        const QString &workspaceID)
{
    std::lock_guard lock(m_mutex);
    if (!isValidDraftKey(accountID) || !isValidDraftKey(workspaceID))
        return;
    const LabNotepadPageDrafts base = baseDrafts.durableCopy();
    const LabNotepadPageDrafts page = pageDrafts.durableCopy();
    // Read, merge and write under one write lock: a post queued on another
    // connection clears its draft in its own immediate transaction, and a
    // merge that read before that clear must not write the posted draft back.
    inTransaction([&] {
        bool damaged = false;
        // A damaged row is simply replaced by the merge result.
        LabNotepadPageDrafts stored =
            teamStoredNotepadDrafts(accountID, workspaceID, damaged).value_or(LabNotepadPageDrafts());

        if (page.newThread != base.newThread) {
            if (page.newThread.hasDurableContent() || stored.newThread == base.newThread
                || !stored.newThread.hasDurableContent())
                stored.newThread = page.newThread;
        }
        mergeKeyed(stored.replies, base.replies, page.replies);
        mergeKeyed(stored.edits, base.edits, page.edits);
        mergeKeyed(stored.activeEditIDs, base.activeEditIDs, page.activeEditIDs);
        teamWriteNotepadDrafts(stored, accountID, workspaceID);
    });
}

bool EmailStore::teamClearMatchingNotepadDraft(const TeamNotepadDraftClearRequest &request)
{
    if (!isValidDraftKey(request.accountID) || !isValidDraftKey(request.workspaceID))
        return false;
    bool damaged = false;
    std::optional<LabNotepadPageDrafts> stored =
        teamStoredNotepadDrafts(request.accountID, request.workspaceID, damaged);
    if (damaged) {
        teamDeleteNotepadDrafts(request.accountID, request.workspaceID);
        return true;
    }
    if (!stored)
        return true;

    LabNotepadPageDrafts &drafts = *stored;
    const auto matches = [&](const QString &text, const QString &bodyText) {
        return text == request.expectedText && bodyText == request.expectedBodyText;
    };
    using Target = TeamNotepadDraftClearRequest::Target;
    switch (request.target.kind) {
    case Target::Kind::reply: {
        const auto found = drafts.replies.constFind(request.target.id);
        if (found == drafts.replies.cend() || !matches(found->text, found->bodyText))
            return false;
        drafts.replies.remove(request.target.id);
        break;
    }
    case Target::Kind::edit: {
        const auto found = drafts.edits.constFind(request.target.id);
        if (found == drafts.edits.cend() || !matches(found->text, found->bodyText))
            return false;
        drafts.edits.remove(request.target.id);
        drafts.activeEditIDs = teamActiveEditIDsRemovingItem(drafts.activeEditIDs, request.target.id);
        break;
    }
    case Target::Kind::newThread:
        if (!matches(drafts.newThread.text, drafts.newThread.bodyText))
            return false;
        drafts.newThread = emptySharedDraft();
        break;
    }
    teamWriteNotepadDrafts(drafts, request.accountID, request.workspaceID);
    return true;
}
