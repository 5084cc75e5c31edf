#include "TeamNoteFixture.h"

#include "EmailStoreTestAccess.h"

namespace {

using Result = TeamNoteMutationEnqueueResult;
using Target = TeamNotepadDraftClearRequest::Target;

const QString kAccount = QStringLiteral("0b7c2a4e-1111-4222-8333-944455556666");
const QString kWorkspace = QStringLiteral("lab-1");

class TeamNoteEditsTest : public TeamNoteTest
{
protected:
    static Result enqueue(const TeamNoteMutation &mutation,
                          const std::optional<TeamNotepadDraftClearRequest> &clear = std::nullopt)
    {
        return store().teamEnqueueNoteMutationResult(mutation, payloadOf(mutation), clear);
    }

    static TeamNotepadDraftClearRequest clearRequest(const Target &target, const QString &text,
                                                     const QString &body = QString())
    {
        return {kAccount, kWorkspace, target, text, body};
    }

    static void storeDrafts(const LabNotepadPageDrafts &drafts)
    {
        store().teamMergeNotepadDrafts({}, drafts, kAccount, kWorkspace);
    }

    // A root "root" by ann (enqueued locally) and its reply "reply".
    static void seedThread()
    {
        ASSERT_EQ(enqueue(create(QStringLiteral("c-root"), QStringLiteral("root"), QStringLiteral("ann"), hlc(1000),
                                 QStringLiteral("Root"))),
                  Result::enqueued());
        ASSERT_EQ(enqueue(create(QStringLiteral("c-reply"), QStringLiteral("reply"), QStringLiteral("ann"), hlc(1100),
                                 QStringLiteral("Reply"), QStringLiteral("root"))),
                  Result::enqueued());
    }
};

TEST_F(TeamNoteEditsTest, ALocalEditChangesTheMirrorQueuesItAndClearsItsDraftTogether)
{
    LabNotepadPageDrafts drafts;
    drafts.newThread.text = QStringLiteral("Hello lab");
    drafts.replies.insert(QStringLiteral("other"), {QStringLiteral("keep me"), {}, false, {}, {}});
    storeDrafts(drafts);

    const TeamNoteMutation mutation =
        create(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000), QStringLiteral("Hello lab"));
    EXPECT_EQ(enqueue(mutation, clearRequest(Target::newThread(), QStringLiteral("Hello lab"))), Result::enqueued());

    EXPECT_EQ(note(QStringLiteral("n1")), "Hello lab||ann||0|0");
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id, entity_id, feature, dependency_entity_id, is_entity_create, "
                                  "enqueue_order, pushed_seq FROM team_outbox")),
              "c1|n1|notepad||1|1|NULL");
    EXPECT_EQ(value(QStringLiteral("SELECT payload FROM team_outbox")).toUtf8(), payloadOf(mutation));
    const LabNotepadPageDrafts left = store().teamNotepadDrafts(kAccount, kWorkspace);
    EXPECT_TRUE(left.newThread.text.isEmpty());
    EXPECT_EQ(left.replies.value(QStringLiteral("other")).text, QStringLiteral("keep me"));

    // The same submission again (a retry): still queued once.
    EXPECT_EQ(enqueue(mutation), Result::enqueued());
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 1);
    EXPECT_EQ(count(QStringLiteral("team_note_revisions")), 1);
    // The op id with other content is not that operation.
    TeamNoteMutation other = mutation;
    other.fields.insert(TeamNoteField::text, QStringLiteral("Changed"));
    EXPECT_EQ(enqueue(other), Result::unchanged());
}

TEST_F(TeamNoteEditsTest, AChangedDraftStopsThePostAndLeavesNoTrace)
{
    LabNotepadPageDrafts drafts;
    drafts.newThread.text = QStringLiteral("Typed on");
    storeDrafts(drafts);
    EXPECT_EQ(enqueue(create(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000),
                             QStringLiteral("Typed")),
                      clearRequest(Target::newThread(), QStringLiteral("Typed"))),
              Result::unchanged());
    EXPECT_EQ(count(QStringLiteral("team_notes")), 0);
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 0);
    EXPECT_EQ(store().teamNotepadDrafts(kAccount, kWorkspace).newThread.text, QStringLiteral("Typed on"));
    // A request that names another kind of draft does not match at all.
    EXPECT_EQ(enqueue(create(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000),
                             QStringLiteral("Typed on")),
                      clearRequest(Target::reply(QStringLiteral("root")), QStringLiteral("Typed on"))),
              Result::unchanged());
}

TEST_F(TeamNoteEditsTest, AFailureAfterTheDraftWasClearedRollsEverythingBack)
{
    LabNotepadPageDrafts drafts;
    drafts.newThread.text = QStringLiteral("Hello");
    storeDrafts(drafts);
    EmailStoreTestAccess::run(store(), "CREATE TEMP TRIGGER refuse_outbox BEFORE INSERT ON main.team_outbox "
                                       "BEGIN SELECT RAISE(ABORT, 'outbox refused'); END");
    const std::string error = storeErrorOf([] {
        enqueue(create(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000),
                       QStringLiteral("Hello")),
                clearRequest(Target::newThread(), QStringLiteral("Hello")));
    });
    EmailStoreTestAccess::run(store(), "DROP TRIGGER temp.refuse_outbox");
    EXPECT_EQ(error, "outbox refused");
    EXPECT_EQ(count(QStringLiteral("team_notes")), 0);
    EXPECT_EQ(count(QStringLiteral("team_note_revisions")), 0);
    EXPECT_EQ(store().teamNotepadDrafts(kAccount, kWorkspace).newThread.text, QStringLiteral("Hello"));
}

TEST_F(TeamNoteEditsTest, PayloadLimitIsCheckedBeforeAnythingIsWritten)
{
    const TeamNoteMutation mutation =
        create(QStringLiteral("c1"), QStringLiteral("n1"), QStringLiteral("ann"), hlc(1000), QStringLiteral("Hi"));
    QByteArray payload = payloadOf(mutation);
    payload.append(QByteArray(EmailStore::teamOutboxPayloadLimit - payload.size(), ' '));
    QByteArray oversized = payload + ' ';
    try {
        store().teamEnqueueNoteMutationResult(mutation, oversized, std::nullopt);
        ADD_FAILURE() << "no error";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::teamCollaborationPayloadTooLarge);
    }
    EXPECT_EQ(count(QStringLiteral("team_notes")), 0);
    EXPECT_EQ(store().teamEnqueueNoteMutationResult(mutation, payload, std::nullopt), Result::enqueued());
}

TEST_F(TeamNoteEditsTest, EditsOnlyReachOpenThreads)
{
    seedThread();
    struct Case
    {
        const char *name;
        TeamNoteMutation mutation;
    };
    const Case refused[] = {
        {"reply to a reply", create(QStringLiteral("x1"), QStringLiteral("x1"), QStringLiteral("ann"), hlc(2000),
                                    QStringLiteral("Deep"), QStringLiteral("reply"))},
        {"reply to a missing thread", create(QStringLiteral("x2"), QStringLiteral("x2"), QStringLiteral("ann"),
                                             hlc(2000), QStringLiteral("Lost"), QStringLiteral("nowhere"))},
        {"edit of a missing note", setText(QStringLiteral("x3"), QStringLiteral("nowhere"), QStringLiteral("ann"),
                                           hlc(2000), QStringLiteral("Edit"))},
        {"another member's note", op(TeamNoteKind::delete_, QStringLiteral("x4"), QStringLiteral("reply"),
                                     QStringLiteral("bob"), hlc(2000))},
        {"a set without fields", op(TeamNoteKind::set, QStringLiteral("x5"), QStringLiteral("reply"), QStringLiteral("ann"),
                                    hlc(2000))},
    };
    for (const Case &item : refused)
        EXPECT_EQ(enqueue(item.mutation), Result::unchanged()) << item.name;

    // An edit to the same text is still queued: the newer stamp wins.
    EXPECT_EQ(enqueue(setText(QStringLiteral("s1"), QStringLiteral("reply"), QStringLiteral("ann"), hlc(2100),
                              QStringLiteral("Reply"))),
              Result::enqueued());

    EXPECT_EQ(enqueue(op(TeamNoteKind::archive, QStringLiteral("a1"), QStringLiteral("root"), QStringLiteral("ann"), hlc(3000))),
              Result::enqueued());
    EXPECT_EQ(enqueue(create(QStringLiteral("x6"), QStringLiteral("x6"), QStringLiteral("ann"), hlc(3100),
                             QStringLiteral("Late"), QStringLiteral("root"))),
              Result::unchanged());
    EXPECT_EQ(enqueue(setText(QStringLiteral("x7"), QStringLiteral("reply"), QStringLiteral("ann"), hlc(3100),
                              QStringLiteral("Edit"))),
              Result::unchanged());
    EXPECT_EQ(count(QStringLiteral("team_outbox")), 4);
}

TEST_F(TeamNoteEditsTest, DeletingOnesOwnThreadWaitsForItsLiveReplies)
{
    seedThread();
    ASSERT_EQ(enqueue(create(QStringLiteral("c-reply2"), QStringLiteral("reply2"), QStringLiteral("ann"), hlc(1200),
                             QStringLiteral("Reply 2"), QStringLiteral("root"))),
              Result::enqueued());
    const TeamNoteMutation removeRoot =
        op(TeamNoteKind::delete_, QStringLiteral("d-root"), QStringLiteral("root"), QStringLiteral("ann"), hlc(3000));
    EXPECT_EQ(enqueue(removeRoot), Result::liveReplies(2));
    EXPECT_EQ(enqueue(op(TeamNoteKind::delete_, QStringLiteral("d1"), QStringLiteral("reply"), QStringLiteral("ann"), hlc(2000))),
              Result::enqueued());
    EXPECT_EQ(enqueue(op(TeamNoteKind::delete_, QStringLiteral("d2"), QStringLiteral("reply2"), QStringLiteral("ann"), hlc(2000))),
              Result::enqueued());
    EXPECT_EQ(enqueue(removeRoot), Result::enqueued());
    EXPECT_EQ(note(QStringLiteral("root")), "Root||ann||0|1");
}

TEST_F(TeamNoteEditsTest, ClearingAnEditDraftDropsItsActiveEntries)
{
    seedThread();
    LabNotepadPageDrafts drafts;
    drafts.edits.insert(QStringLiteral("reply"), {QStringLiteral("reply"), QStringLiteral("New"), QString(), false, {}, {}});
    drafts.edits.insert(QStringLiteral("root"), {QStringLiteral("root"), QStringLiteral("Root 2"), QString(), false, {}, {}});
    drafts.activeEditIDs = {{QStringLiteral("a"), QStringLiteral("reply")},
                            {QStringLiteral("b"), QStringLiteral("reply")},
                            {QStringLiteral("c"), QStringLiteral("root")}};
    storeDrafts(drafts);
    EXPECT_EQ(enqueue(setText(QStringLiteral("s1"), QStringLiteral("reply"), QStringLiteral("ann"), hlc(2000),
                              QStringLiteral("New")),
                      clearRequest(Target::edit(QStringLiteral("reply")), QStringLiteral("New"))),
              Result::enqueued());
    const LabNotepadPageDrafts left = store().teamNotepadDrafts(kAccount, kWorkspace);
    EXPECT_EQ(left.edits.keys(), QStringList{QStringLiteral("root")});
    EXPECT_EQ(left.activeEditIDs, (QMap<QString, QString>{{QStringLiteral("c"), QStringLiteral("root")}}));
}

TEST_F(TeamNoteEditsTest, SyncStatusCountsPendingBlockedAndFailedNotepadOperations)
{
    EXPECT_EQ(store().teamNotepadSyncStatus(), (TeamNotepadSyncStatus{0, 0, 0}));
    seedThread();
    enqueue(setText(QStringLiteral("s1"), QStringLiteral("root"), QStringLiteral("ann"), hlc(2000), QStringLiteral("A")));
    enqueue(setText(QStringLiteral("s2"), QStringLiteral("root"), QStringLiteral("ann"), hlc(2100), QStringLiteral("B")));
    queue(QStringLiteral("chat-1"), QStringLiteral("m1"), QStringLiteral("chat"),
          envelope(QStringLiteral("chatMessage"), QStringLiteral("m1"), QStringLiteral("create"), {}));
    EXPECT_EQ(store().teamNotepadSyncStatus(), (TeamNotepadSyncStatus{4, 0, 0}));

    // The thread's create is rejected: its edits and the reply under it
    // wait behind it.
    ASSERT_TRUE(store().teamQuarantineOutboxOperation(QStringLiteral("c-root"), 400, QStringLiteral("no")));
    EXPECT_EQ(store().teamNotepadSyncStatus(), (TeamNotepadSyncStatus{0, 3, 1}));
    EXPECT_EQ(rows(QStringLiteral("SELECT op_id FROM team_outbox WHERE feature = 'notepad' ORDER BY enqueue_order")),
              "c-root / c-reply / s1 / s2");

    // Acknowledged operations never count, whatever their failure columns say.
    store().teamMarkPushed({{QStringLiteral("c-root"), 7}, {QStringLiteral("c-reply"), 8}});
    EXPECT_EQ(store().teamNotepadSyncStatus(), (TeamNotepadSyncStatus{2, 0, 0}));
}

} // namespace
