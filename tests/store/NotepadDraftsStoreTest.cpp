#include "TeamNoteFixture.h"

#include "EmailStoreTestAccess.h"
#include "StoreSeeding.h"

#include "domain/JsonDecoding.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kAccount = QStringLiteral("0b7c2a4e-1111-4222-8333-944455556666");
const QString kWorkspace = QStringLiteral("lab-1");

LabSharedNoteDraft shared(const QString &text, const QString &body = QString())
{
    return {text, body, false, {}, {}};
}

class NotepadDraftsStoreTest : public TeamNoteTest
{
protected:
    static void merge(const LabNotepadPageDrafts &base, const LabNotepadPageDrafts &page)
    {
        store().teamMergeNotepadDrafts(base, page, kAccount, kWorkspace);
    }
    static LabNotepadPageDrafts stored() { return store().teamNotepadDrafts(kAccount, kWorkspace); }
    static void storePayload(const QByteArray &payload)
    {
        EmailStoreTestAccess::run(store(),
                                  "INSERT OR REPLACE INTO team_notepad_drafts (account_id, workspace_id, payload, "
                                  "updated_at) VALUES (?, ?, ?, 0)",
                                  {kAccount, kWorkspace, payload});
    }
};

TEST_F(NotepadDraftsStoreTest, PrivateDraftsAreStoredUnlessEmpty)
{
    EXPECT_EQ(store().privateNotepadDraft(kAccount, QStringLiteral("composer")), PrivateNotepadDraft());
    PrivateNotepadDraft draft;
    draft.rich = true; // no text yet, but a rich composer is worth keeping
    store().savePrivateNotepadDraft(draft, kAccount, QStringLiteral("composer"));
    EXPECT_EQ(store().privateNotepadDraft(kAccount, QStringLiteral("composer")), draft);
    draft.text = QStringLiteral("Ask @Ann");
    draft.references = {{EntityReferenceTargetKind::person, QStringLiteral("p1"), QStringLiteral("Ann")}};
    store().savePrivateNotepadDraft(draft, kAccount, QStringLiteral("composer"));
    EXPECT_EQ(store().privateNotepadDraft(kAccount, QStringLiteral("composer")), draft);
    store().savePrivateNotepadDraft({}, kAccount, QStringLiteral("composer"));
    EXPECT_EQ(count(QStringLiteral("private_notepad_drafts")), 0);
}

TEST_F(NotepadDraftsStoreTest, PageDraftsRoundTripWithoutProgress)
{
    LabNotepadPageDrafts drafts;
    drafts.newThread = {QStringLiteral("Thread"), QStringLiteral("Body"), true,
                        {LabMutationProgress::Kind::working, QStringLiteral("Sending")}, QUuid::createUuid()};
    drafts.replies.insert(QStringLiteral("root"), shared(QStringLiteral("Reply")));
    drafts.replies.insert(QStringLiteral("empty"), shared(QString()));
    drafts.edits.insert(QStringLiteral("n1"), {QStringLiteral("n1"), QStringLiteral("Edit"), QString(), true, {}, {}});
    drafts.edits.insert(QStringLiteral("wrong"), {QStringLiteral("n2"), QStringLiteral("Misfiled"), QString(), false, {}, {}});
    drafts.activeEditIDs = {{QStringLiteral("x"), QStringLiteral("n1")}, {QStringLiteral("y"), QStringLiteral("n2")}};
    merge({}, drafts);

    const LabNotepadPageDrafts back = stored();
    EXPECT_EQ(back, drafts.durableCopy());
    EXPECT_EQ(back.newThread.progress, LabMutationProgress());
    EXPECT_FALSE(back.newThread.submissionID);
    EXPECT_EQ(back.replies.keys(), QStringList{QStringLiteral("root")});
    EXPECT_EQ(back.edits.keys(), QStringList{QStringLiteral("n1")});
    EXPECT_EQ(back.activeEditIDs.keys(), QStringList{QStringLiteral("x")});
    EXPECT_EQ(value(QStringLiteral("SELECT payload FROM team_notepad_drafts")).toStdString(),
              R"({"activeEditIDs":{"x":"n1"},"edits":{"n1":{"bodyText":"","itemID":"n1","showsBody":true,"text":"Edit"}},)"
              R"("newThread":{"bodyText":"Body","showsDetails":true,"text":"Thread"},)"
              R"("replies":{"root":{"bodyText":"","showsDetails":false,"text":"Reply"}}})");
}

TEST_F(NotepadDraftsStoreTest, InvalidKeysAreNeverReadOrWritten)
{
    LabNotepadPageDrafts drafts;
    drafts.newThread.text = QStringLiteral("Hi");
    const QString valid256(256, QLatin1Char('w'));
    const QString invalid[] = {QStringLiteral("lab-1 "), QString(257, QLatin1Char('w')), QStringLiteral("lab\t1"),
                               QString(), QStringLiteral("lab\u200B1")};
    for (const QString &workspace : invalid) {
        store().teamMergeNotepadDrafts({}, drafts, kAccount, workspace);
        EXPECT_EQ(store().teamNotepadDrafts(kAccount, workspace), LabNotepadPageDrafts()) << workspace.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("team_notepad_drafts")), 0);
    store().teamMergeNotepadDrafts({}, drafts, kAccount, valid256);
    EXPECT_EQ(store().teamNotepadDrafts(kAccount, valid256).newThread.text, QStringLiteral("Hi"));
}

TEST_F(NotepadDraftsStoreTest, ADamagedRowIsDeletedAndReportedOnce)
{
    QJsonObject missingMember{{QStringLiteral("newThread"), QJsonObject()},
                              {QStringLiteral("replies"), QJsonObject()},
                              {QStringLiteral("edits"), QJsonObject()}};
    const QByteArray damaged[] = {QJsonDocument(missingMember).toJson(),
                                  QByteArray(EmailStore::teamNotepadDraftPayloadLimit + 1, ' '), QByteArray("{")};
    for (const QByteArray &payload : damaged) {
        storePayload(payload);
        EXPECT_EQ(storeErrorOf([] { stored(); }), "the saved Lab Notepad draft was damaged");
        EXPECT_EQ(count(QStringLiteral("team_notepad_drafts")), 0);
        EXPECT_EQ(stored(), LabNotepadPageDrafts());
    }
}

TEST_F(NotepadDraftsStoreTest, ATooLargeResultKeepsTheStoredRow)
{
    LabNotepadPageDrafts small;
    small.newThread.text = QStringLiteral("Small");
    merge({}, small);
    LabNotepadPageDrafts huge;
    huge.newThread.bodyText = QString(EmailStore::teamNotepadDraftPayloadLimit, QLatin1Char('x'));
    EXPECT_EQ(storeErrorOf([&] { merge({}, huge); }), "the Lab Notepad draft exceeds the 4 MiB local limit");
    EXPECT_EQ(stored(), small);
}

struct NewThreadCase
{
    const char *name;
    QString base;
    QString page;
    QString storedBefore;
    QString expected;
};

TEST_F(NotepadDraftsStoreTest, NewThreadMergeKeepsOtherWritersText)
{
    const NewThreadCase cases[] = {
        {"page unchanged keeps stored", "A", "A", "Other", "Other"},
        {"page typed wins", "A", "B", "Other", "B"},
        {"page emptied, stored still base", "A", "", "A", ""},
        {"page emptied, stored empty", "A", "", "", ""},
        {"page emptied, another writer's text stays", "A", "", "Other", "Other"},
    };
    for (const NewThreadCase &item : cases) {
        store().teamResetLocalData();
        LabNotepadPageDrafts before;
        before.newThread.text = item.storedBefore;
        merge({}, before);
        LabNotepadPageDrafts base;
        base.newThread.text = item.base;
        LabNotepadPageDrafts page;
        page.newThread.text = item.page;
        merge(base, page);
        EXPECT_EQ(stored().newThread.text, item.expected) << item.name;
        if (item.expected.isEmpty()) {
            EXPECT_EQ(count(QStringLiteral("team_notepad_drafts")), 0) << item.name;
        }
    }
}

struct KeyedCase
{
    const char *name;
    std::optional<QString> base;
    std::optional<QString> page;
    std::optional<QString> storedBefore;
    std::optional<QString> expected;
};

TEST_F(NotepadDraftsStoreTest, ReplyMergeFollowsTheThreeWayRule)
{
    const KeyedCase cases[] = {
        {"added by the page", std::nullopt, QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("P")},
        {"changed by the page", QStringLiteral("B"), QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("P")},
        {"untouched by the page", QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("S"), QStringLiteral("S")},
        {"removed, stored is base", QStringLiteral("B"), std::nullopt, QStringLiteral("B"), std::nullopt},
        {"removed, stored differs", QStringLiteral("B"), std::nullopt, QStringLiteral("S"), QStringLiteral("S")},
        {"removed, stored absent", QStringLiteral("B"), std::nullopt, std::nullopt, std::nullopt},
    };
    const QString key = QStringLiteral("root-1");
    for (const KeyedCase &item : cases) {
        store().teamResetLocalData();
        LabNotepadPageDrafts before;
        before.newThread.text = QStringLiteral("keeps the row");
        if (item.storedBefore)
            before.replies.insert(key, shared(*item.storedBefore));
        merge({}, before);
        LabNotepadPageDrafts base = before;
        base.replies.clear();
        if (item.base)
            base.replies.insert(key, shared(*item.base));
        LabNotepadPageDrafts page = base;
        page.replies.clear();
        if (item.page)
            page.replies.insert(key, shared(*item.page));
        merge(base, page);
        const LabNotepadPageDrafts after = stored();
        const std::optional<QString> actual =
            after.replies.contains(key) ? std::optional<QString>(after.replies.value(key).text) : std::nullopt;
        EXPECT_EQ(actual, item.expected) << item.name;
    }
}

TEST_F(NotepadDraftsStoreTest, ProgressAloneChangesNothingButTheTime)
{
    LabNotepadPageDrafts drafts;
    drafts.replies.insert(QStringLiteral("root"), shared(QStringLiteral("Reply")));
    merge({}, drafts);
    const QString payload = value(QStringLiteral("SELECT payload FROM team_notepad_drafts"));
    LabNotepadPageDrafts working = drafts;
    working.replies[QStringLiteral("root")].progress = {LabMutationProgress::Kind::queued, QStringLiteral("Queued")};
    working.replies[QStringLiteral("root")].submissionID = QUuid::createUuid();
    clock().advance(std::chrono::minutes(1));
    merge(drafts, working);
    EXPECT_EQ(value(QStringLiteral("SELECT payload FROM team_notepad_drafts")), payload);
    EXPECT_EQ(value(QStringLiteral("SELECT updated_at FROM team_notepad_drafts")),
              QString::number(Json::secondsSince1970(clock().now()), 'g', 17));
}

struct InterleavedPost
{
    EmailStore *poster = nullptr;
    EmailStore *blocker = nullptr;
    int busyCalls = 0;
    std::optional<TeamNoteMutationEnqueueResult> posted;
};

// Runs on the merging connection when it meets the blocker's write lock:
// the blocker lets go, and the other connection posts the draft's text.
int postWhileMergeWaits(void *context, int)
{
    auto *state = static_cast<InterleavedPost *>(context);
    if (++state->busyCalls == 1) {
        EmailStoreTestAccess::run(*state->blocker, "COMMIT");
        const TeamNoteMutation mutation = TeamNoteTest::create(QStringLiteral("c1"), QStringLiteral("n1"),
                                                               QStringLiteral("ann"), TeamCollabTest::hlc(1000),
                                                               QStringLiteral("Posted text"));
        state->posted = state->poster->teamEnqueueNoteMutationResult(
            mutation, TeamNoteTest::payloadOf(mutation),
            TeamNotepadDraftClearRequest{kAccount, kWorkspace, TeamNotepadDraftClearRequest::Target::newThread(),
                                         QStringLiteral("Posted text"), QString()});
    }
    return state->busyCalls < 100 ? 1 : 0;
}

TEST_F(NotepadDraftsStoreTest, ADraftPostedByAnotherConnectionDoesNotComeBackAfterAMerge)
{
    LabNotepadPageDrafts base;
    base.newThread.text = QStringLiteral("Posted text");
    merge({}, base);

    // The page still shows the posted text and starts a reply elsewhere.
    LabNotepadPageDrafts page = base;
    page.replies.insert(QStringLiteral("root"), shared(QStringLiteral("Typing")));

    const std::unique_ptr<EmailStore> merger = StoreSeeding::openStore(databasePath());
    const std::unique_ptr<EmailStore> poster = StoreSeeding::openStore(databasePath());
    const std::unique_ptr<EmailStore> blocker = StoreSeeding::openStore(databasePath());
    InterleavedPost state;
    state.poster = poster.get();
    state.blocker = blocker.get();
    sqlite3_busy_handler(EmailStoreTestAccess::connection(*merger), postWhileMergeWaits, &state);
    EmailStoreTestAccess::run(*blocker, "BEGIN IMMEDIATE");

    merger->teamMergeNotepadDrafts(base, page, kAccount, kWorkspace);

    ASSERT_TRUE(state.posted);
    EXPECT_EQ(*state.posted, TeamNoteMutationEnqueueResult::enqueued());
    const LabNotepadPageDrafts after = stored();
    EXPECT_TRUE(after.newThread.text.isEmpty());
    EXPECT_EQ(after.replies.value(QStringLiteral("root")).text, QStringLiteral("Typing"));
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 1);
}

} // namespace
