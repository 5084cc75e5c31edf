// Positions in the server's log: the cursor, log epoch, replay bookkeeping,
// the server rewind, the replay preparations and the local reset.
#include "TeamCollabFixture.h"

namespace {

using TeamSyncCursorTest = TeamCollabTest;

struct StoredCursorCase
{
    std::optional<QString> stored;
    qint64 expected;
};

TEST_F(TeamSyncCursorTest, readsOnlyStrictDecimalCursors)
{
    const StoredCursorCase cases[] = {
        {std::nullopt, 0},         {QStringLiteral("42"), 42},   {QStringLiteral("+7"), 7},
        {QStringLiteral("-3"), -3}, {QStringLiteral("abc"), 0},  {QStringLiteral("12x"), 0},
        {QStringLiteral(""), 0},    {QStringLiteral(" 5"), 0},   {QStringLiteral("+"), 0},
        {QStringLiteral("99999999999999999999"), 0},
    };
    for (const StoredCursorCase &entry : cases) {
        exec(QStringLiteral("DELETE FROM team_sync_meta"));
        if (entry.stored)
            setMeta(QStringLiteral("cursor"), *entry.stored);
        EXPECT_EQ(store().teamCursor(), entry.expected) << entry.stored.value_or(QStringLiteral("(missing)")).toStdString();
    }
    // Not text at all (a blob keeps its kind in a TEXT column).
    exec(QStringLiteral("INSERT OR REPLACE INTO team_sync_meta (key, value) VALUES ('cursor', x'3432')"));
    EXPECT_EQ(store().teamCursor(), 0);
}

struct FinishCase
{
    std::optional<qint64> target;
    qint64 cursor;
    qint64 head;
    bool remains;
};

TEST_F(TeamSyncCursorTest, finishingDeletesAPositionOnceThePullReachedIt)
{
    const FinishCase cases[] = {
        {20, 8, 8, false},  // the server's log ends before the target
        {20, 5, 8, true},
        {20, 20, 30, false},
        {20, 19, 30, true},
        {std::nullopt, 50, 50, false},
    };
    for (const FinishCase &entry : cases) {
        exec(QStringLiteral("DELETE FROM team_sync_meta"));
        if (entry.target)
            setMeta(QStringLiteral("team-people-rebuild-target"), QString::number(*entry.target));
        store().teamFinishPeopleReplay(entry.cursor, entry.head);
        EXPECT_EQ(store().teamPeopleReplayTarget().has_value(), entry.remains)
            << "cursor " << entry.cursor << " head " << entry.head;
    }
}

TEST_F(TeamSyncCursorTest, everyFinisherDeletesItsOwnKey)
{
    using Finisher = void (EmailStore::*)(qint64, qint64);
    const std::pair<const char *, Finisher> finishers[] = {
        {"team-replay-origin-cursor", &EmailStore::teamFinishReplayOrigin},
        {"team-people-rebuild-target", &EmailStore::teamFinishPeopleReplay},
        {"team-projects-rebuild-target", &EmailStore::teamFinishProjectsReplay},
        {"team-notepad-rebuild-target", &EmailStore::teamFinishNotepadReplay},
        {"team-tasks-rebuild-target", &EmailStore::teamFinishTasksReplay},
        {"team-lab-links-rebuild-target", &EmailStore::teamFinishLabLinksReplay},
        {"chat-mutations-v1-notify-floor", &EmailStore::teamFinishMessageMutationReplay},
    };
    for (const auto &[key, finish] : finishers)
        setMeta(QLatin1String(key), QStringLiteral("10"));
    qint64 remaining = qint64(std::size(finishers));
    for (const auto &[key, finish] : finishers) {
        (store().*finish)(10, 100);
        EXPECT_FALSE(meta(QLatin1String(key))) << key;
        EXPECT_EQ(count(QStringLiteral("team_sync_meta")), --remaining) << key << " touched only its own key";
    }
}

TEST_F(TeamSyncCursorTest, logEpochBelongsToOneWorkspace)
{
    EXPECT_FALSE(store().teamLogEpoch(QStringLiteral("ws-1")));
    store().teamSetLogEpoch(QStringLiteral("epoch-a"), QStringLiteral("ws-1"));
    EXPECT_EQ(meta(QStringLiteral("log-epoch")), QStringLiteral("ws-1:epoch-a"));
    EXPECT_EQ(store().teamLogEpoch(QStringLiteral("ws-1")), QStringLiteral("epoch-a"));
    EXPECT_FALSE(store().teamLogEpoch(QStringLiteral("ws-2")));
    EXPECT_FALSE(store().teamLogEpoch(QStringLiteral("ws")));
    store().teamSetLogEpoch(QString(), QStringLiteral("ws-1"));
    EXPECT_FALSE(store().teamLogEpoch(QStringLiteral("ws-1"))) << "an empty epoch is none";
}

TEST_F(TeamSyncCursorTest, emptyMemberIDKeepsTheStoredOne)
{
    store().teamRecordSelfMemberID(QStringLiteral("member-1"));
    store().teamRecordSelfMemberID(QString());
    EXPECT_EQ(meta(QStringLiteral("self-member-id")), QStringLiteral("member-1"));
}

TEST_F(TeamSyncCursorTest, highWaterIsTheLargestPositionKnown)
{
    EXPECT_EQ(store().teamRewindDetectionHighWater(), 0);
    queueWithDependency(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("people"), QString(), false);
    queueWithDependency(QStringLiteral("b"), QStringLiteral("y"), QStringLiteral("people"), QString(), false);
    store().teamMarkPushed({{QStringLiteral("a"), 40}});
    setMeta(QStringLiteral("cursor"), QStringLiteral("35"));
    EXPECT_EQ(store().teamRewindDetectionHighWater(), 40);
    setMeta(QStringLiteral("team-replay-origin-cursor"), QStringLiteral("50"));
    EXPECT_EQ(store().teamRewindDetectionHighWater(), 50);
}

// Rows in every mirror table and in the tables local to this computer.
void seedMirrorAndLocalState()
{
    TeamCollabTest::addChannel(QStringLiteral("c1"), QStringLiteral("general"));
    TeamCollabTest::addMessage(QStringLiteral("m1"), QStringLiteral("c1"));
    const char *const statements[] = {
        "INSERT INTO team_chat_pending_mutations (op_id, message_id, author_member_id, kind, hlc) "
        "VALUES ('pm', 'm0', 'bo', 'edit', 'h')",
        "INSERT INTO team_chat_reactions (message_id, member_id, reaction, hlc) VALUES ('m1', 'bo', 'agree', 'h')",
        "INSERT INTO team_people (id, name) VALUES ('p1', 'Ann')",
        "INSERT INTO team_person_field_versions (person_id, field, hlc) VALUES ('p1', 'name', 'h')",
        "INSERT INTO team_person_groups (id, name) VALUES ('g1', 'Lab')",
        "INSERT INTO team_person_group_members (group_id, reference_kind, reference_id, hlc) "
        "VALUES ('g1', 'person', 'p1', 'h')",
        "INSERT INTO team_projects (id, title) VALUES ('pr1', 'P')",
        "INSERT INTO team_project_field_versions (project_id, field, hlc) VALUES ('pr1', 'title', 'h')",
        "INSERT INTO team_notes (id, text) VALUES ('n1', 'note')",
        "INSERT INTO team_note_field_versions (note_id, field, hlc) VALUES ('n1', 'text', 'h')",
        "INSERT INTO team_note_pending_mutations (op_id, note_id, author_member_id, kind, hlc, operation_fingerprint) "
        "VALUES ('np', 'n9', 'bo', 'set', 'h', 'f')",
        "INSERT INTO team_note_revisions (op_id, note_id, root_id, author_member_id, kind, hlc, recorded_at) "
        "VALUES ('nr', 'n1', 'n1', 'bo', 'create', 'h', 1)",
        "INSERT INTO team_lab_links (id, title, author_member_id, create_op_id) VALUES ('l1', 'L', 'bo', 'o')",
        "INSERT INTO team_lab_link_field_versions (link_id, field, hlc, op_id) VALUES ('l1', 'title', 'h', 'o')",
        "INSERT INTO team_lab_link_operations (op_id, link_id, author_member_id, kind, hlc, fields_json) "
        "VALUES ('lo', 'l1', 'bo', 'set', 'h', '{}')",
        "INSERT INTO team_tasks (id, title, author_member_id, create_op_id) VALUES ('t1', 'T', 'bo', 'o')",
        "INSERT INTO team_task_field_versions (task_id, field, hlc, op_id) VALUES ('t1', 'title', 'h', 'o')",
        "INSERT INTO team_task_operations (op_id, task_id, author_member_id, kind, hlc, fields_json) "
        "VALUES ('to', 't1', 'bo', 'set', 'h', '{}')",
        "INSERT INTO team_task_workflow_operations (op_id, author_member_id, payload, server_seq) "
        "VALUES ('wo', 'bo', x'7b7d', 1)",
        "INSERT INTO team_chat_stars (message_id, starred_at) VALUES ('m1', 1)",
        "INSERT INTO team_chat_reads (message_id, read_at) VALUES ('m1', 1)",
        "INSERT INTO team_chat_drafts (account_id, workspace_id, payload) VALUES ('a', 'w', x'7b7d')",
        "INSERT INTO team_field_overrides (entity_kind, entity_id, field, created_at) VALUES ('person', 'p1', 'name', 1)",
        "INSERT INTO team_person_links (team_person_id, local_person_id) VALUES ('p1', 'local-1')",
        "INSERT INTO team_task_assignment_notifications (member_id, op_id, task_id, observed_at) "
        "VALUES ('me', 'o', 't1', 1)",
    };
    for (const char *statement : statements)
        TeamCollabTest::exec(QLatin1String(statement));
}

const QStringList mirrorTables = {
    QStringLiteral("team_chat_pending_mutations"), QStringLiteral("team_chat_reactions"),
    QStringLiteral("team_chat_messages"), QStringLiteral("team_channels"),
    QStringLiteral("team_person_field_versions"), QStringLiteral("team_people"),
    QStringLiteral("team_person_group_members"), QStringLiteral("team_person_groups"),
    QStringLiteral("team_project_field_versions"), QStringLiteral("team_projects"),
    QStringLiteral("team_note_pending_mutations"), QStringLiteral("team_note_field_versions"),
    QStringLiteral("team_notes"), QStringLiteral("team_lab_link_operations"),
    QStringLiteral("team_lab_link_field_versions"), QStringLiteral("team_lab_links"),
    QStringLiteral("team_task_workflow_operations"), QStringLiteral("team_task_operations"),
    QStringLiteral("team_task_field_versions"), QStringLiteral("team_tasks"),
};

const QStringList localTables = {
    QStringLiteral("team_chat_stars"), QStringLiteral("team_chat_reads"), QStringLiteral("team_chat_attention"),
    QStringLiteral("team_chat_drafts"), QStringLiteral("team_field_overrides"), QStringLiteral("team_person_links"),
    QStringLiteral("team_task_assignment_notifications"), QStringLiteral("team_note_revisions"),
};

TEST_F(TeamSyncCursorTest, serverRewindToZeroEmptiesTheMirrorAndReopensTheJournal)
{
    seedMirrorAndLocalState();
    queueWithDependency(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("people"), QString(), false);
    queueWithDependency(QStringLiteral("b"), QStringLiteral("y"), QStringLiteral("people"), QString(), false);
    store().teamMarkPushed({{QStringLiteral("a"), 40}, {QStringLiteral("b"), 41}});
    setMeta(QStringLiteral("cursor"), QStringLiteral("45"));
    setMeta(QStringLiteral("read:c1"), QStringLiteral("44"));
    setMeta(QStringLiteral("team-replay-origin-cursor"), QStringLiteral("50"));
    setMeta(QStringLiteral("team-people-rebuild-target"), QStringLiteral("50"));
    setMeta(QStringLiteral("team-tasks-assignment-history-floor"), QStringLiteral("40"));
    setMeta(QStringLiteral("chat-mutations-v1-notify-floor"), QStringLiteral("60"));

    store().teamHandleServerRewind(0);

    for (const QString &table : mirrorTables)
        EXPECT_EQ(count(table), 0) << table.toStdString();
    for (const QString &table : localTables)
        EXPECT_GT(count(table), 0) << table.toStdString() << " is local and stays";
    EXPECT_EQ(count(QStringLiteral("team_note_revisions"), QStringLiteral("is_current = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("team_outbox"), QStringLiteral("pushed_seq IS NULL")), 2);
    EXPECT_EQ(rows(QStringLiteral("SELECT key, value FROM team_sync_meta ORDER BY key")),
              "chat-mutations-v1-notify-floor|60 / cursor|0 / read:c1|0")
        << "the larger floor stays; origin, targets and the history floor go";

    exec(QStringLiteral("DELETE FROM team_sync_meta"));
    store().teamHandleServerRewind(0);
    EXPECT_EQ(meta(QStringLiteral("chat-mutations-v1-notify-floor")), QStringLiteral("0"));
}

TEST_F(TeamSyncCursorTest, serverRewindToAHeadReplacesTheTargets)
{
    setMeta(QStringLiteral("team-people-rebuild-target"), QStringLiteral("90"));
    setMeta(QStringLiteral("read:c1"), QStringLiteral("50"));
    setMeta(QStringLiteral("read:c2"), QStringLiteral("10"));
    setMeta(QStringLiteral("chat-mutations-v1-notify-floor"), QStringLiteral("20"));
    store().teamHandleServerRewind(30);
    EXPECT_EQ(rows(QStringLiteral("SELECT key, value FROM team_sync_meta ORDER BY key")),
              "chat-mutations-v1-notify-floor|30 / cursor|0 / read:c1|30 / read:c2|10 / "
              "team-lab-links-rebuild-target|30 / team-notepad-rebuild-target|30 / team-people-rebuild-target|30 / "
              "team-projects-rebuild-target|30 / team-tasks-rebuild-target|30");
}

using TeamReplayTest = TeamCollabTest;
using Preparation = void (EmailStore::*)();

struct PreparationCase
{
    const char *marker;
    Preparation prepare;
    const char *target; // empty for the chat preparations
};

const PreparationCase preparations[] = {
    {"chat-channel-mutations-v1-replayed", &EmailStore::teamPrepareChannelMutationReplay, ""},
    {"chat-plate-tools-v1-replayed", &EmailStore::teamPreparePlateChannelReplay, ""},
    {"chat-channel-archive-v1-replayed", &EmailStore::teamPrepareChannelArchiveReplay, ""},
    {"chat-mutations-v1-replayed", &EmailStore::teamPrepareMessageMutationReplay, ""},
    {"chat-threads-v1-replayed", &EmailStore::teamPrepareThreadReplay, ""},
    {"chat-reactions-v1-replayed", &EmailStore::teamPrepareReactionReplay, ""},
    {"team-people-groups-v1-replayed", &EmailStore::teamPreparePeopleReplay, "team-people-rebuild-target"},
    {"team-projects-v5-replayed", &EmailStore::teamPrepareProjectsReplay, "team-projects-rebuild-target"},
    {"team-notepad-v1-replayed", &EmailStore::teamPrepareNotepadReplay, "team-notepad-rebuild-target"},
    {"team-tasks-v3-replayed", &EmailStore::teamPrepareTasksReplay, "team-tasks-rebuild-target"},
    {"team-lab-links-v1-replayed", &EmailStore::teamPrepareLabLinksReplay, "team-lab-links-rebuild-target"},
};

TEST_F(TeamReplayTest, preparationOnAFreshStoreOnlyWritesItsMarker)
{
    for (const PreparationCase &preparation : preparations) {
        exec(QStringLiteral("DELETE FROM team_sync_meta"));
        (store().*preparation.prepare)();
        EXPECT_EQ(rows(QStringLiteral("SELECT key, value FROM team_sync_meta")),
                  std::string(preparation.marker) + "|1");
    }
}

TEST_F(TeamReplayTest, preparationAfterAPullRestartsItOnce)
{
    for (const PreparationCase &preparation : preparations) {
        exec(QStringLiteral("DELETE FROM team_sync_meta"));
        setMeta(QStringLiteral("cursor"), QStringLiteral("120"));
        (store().*preparation.prepare)();
        QStringList expected = {QStringLiteral("chat-mutations-v1-notify-floor|120"), QStringLiteral("cursor|0"),
                                QLatin1String(preparation.marker) + QStringLiteral("|1"),
                                QStringLiteral("team-replay-origin-cursor|120")};
        if (*preparation.target)
            expected.append(QLatin1String(preparation.target) + QStringLiteral("|120"));
        std::sort(expected.begin(), expected.end()); // keys are ASCII: byte order
        EXPECT_EQ(rows(QStringLiteral("SELECT key, value FROM team_sync_meta ORDER BY key")),
                  expected.join(QStringLiteral(" / ")).toStdString());

        // Once prepared, never again, whatever the marker holds.
        exec(QStringLiteral("UPDATE team_sync_meta SET value = '0' WHERE key = ?"), {QLatin1String(preparation.marker)});
        setMeta(QStringLiteral("cursor"), QStringLiteral("200"));
        (store().*preparation.prepare)();
        EXPECT_EQ(meta(QStringLiteral("cursor")), QStringLiteral("200")) << preparation.marker;
    }
}

TEST_F(TeamReplayTest, featurePreparationAfterAChatOneKeepsThePositionReached)
{
    setMeta(QStringLiteral("cursor"), QStringLiteral("120"));
    store().teamPrepareChannelMutationReplay();
    store().teamPreparePlateChannelReplay();
    EXPECT_EQ(meta(QStringLiteral("chat-plate-tools-v1-replayed")), QStringLiteral("1"));
    store().teamPreparePeopleReplay();
    EXPECT_EQ(rows(QStringLiteral("SELECT key, value FROM team_sync_meta WHERE key NOT LIKE '%-replayed' "
                                  "ORDER BY key")),
              "chat-mutations-v1-notify-floor|120 / cursor|0 / team-people-rebuild-target|120 / "
              "team-replay-origin-cursor|120");
}

TEST_F(TeamReplayTest, backfillRequestsAlwaysRestartThePull)
{
    store().teamRequestChatBackfill();
    EXPECT_EQ(rows(QStringLiteral("SELECT key, value FROM team_sync_meta")), "cursor|0");

    setMeta(QStringLiteral("cursor"), QStringLiteral("80"));
    setMeta(QStringLiteral("team-replay-origin-cursor"), QStringLiteral("100"));
    store().teamRequestTasksBackfill();
    EXPECT_EQ(rows(QStringLiteral("SELECT key, value FROM team_sync_meta ORDER BY key")),
              "chat-mutations-v1-notify-floor|100 / cursor|0 / team-replay-origin-cursor|100 / "
              "team-tasks-rebuild-target|100");

    // Positions only grow: a later request during the replay keeps them.
    setMeta(QStringLiteral("cursor"), QStringLiteral("30"));
    store().teamRequestPeopleBackfill();
    EXPECT_EQ(meta(QStringLiteral("team-people-rebuild-target")), QStringLiteral("100"));
    EXPECT_EQ(meta(QStringLiteral("team-replay-origin-cursor")), QStringLiteral("100"));

    setMeta(QStringLiteral("cursor"), QStringLiteral("130"));
    store().teamRequestChatBackfill();
    EXPECT_EQ(meta(QStringLiteral("team-replay-origin-cursor")), QStringLiteral("130"));
    EXPECT_EQ(meta(QStringLiteral("chat-mutations-v1-notify-floor")), QStringLiteral("130"));
}

TEST_F(TeamReplayTest, localResetForgetsTheWorkspaceButKeepsTheAccountsOwnRecords)
{
    seedMirrorAndLocalState();
    queueWithDependency(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("people"), QString(), false);
    setMeta(QStringLiteral("cursor"), QStringLiteral("9"));
    exec(QStringLiteral("INSERT INTO lab_link_favorites (scope, link_id) VALUES ('private', 'l1')"));
    exec(QStringLiteral("INSERT INTO addon_project_chat_discarded_operations (op_id) VALUES ('old')"));

    store().teamResetLocalData();

    for (const QString &table : mirrorTables + localTables + QStringList{QStringLiteral("team_outbox"),
                                                                          QStringLiteral("team_sync_meta"),
                                                                          QStringLiteral("team_project_links")})
        EXPECT_EQ(count(table), 0) << table.toStdString();
    EXPECT_EQ(count(QStringLiteral("lab_link_favorites")), 1);
    EXPECT_EQ(count(QStringLiteral("addon_project_chat_discarded_operations")), 1);
    exec(QStringLiteral("DELETE FROM lab_link_favorites"));
}

} // namespace
