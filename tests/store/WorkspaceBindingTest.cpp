#include "StoreSeeding.h"
#include "TempDir.h"

#include "store/EmailStore.h"

#include <gtest/gtest.h>

#include <functional>

using SchemaTesting::RawDatabase;
using BindingError = TeamCollaborationWorkspaceBindingError;

namespace {

const TeamCollaborationWorkspaceBinding labA{QStringLiteral("https://lab.example"), QStringLiteral("ws-1")};
const TeamCollaborationWorkspaceBinding labB{QStringLiteral("https://other.example"), QStringLiteral("ws-2")};

const char *const chatMessage =
    "INSERT INTO team_chat_messages (id, channel_id, body, sent_at) VALUES ('c1', 'general', 'hi', 1)";

// The outcome of an operation: "ok" or the binding error's kind.
std::string outcome(const std::function<void()> &operation)
{
    try {
        operation();
        return "ok";
    } catch (const BindingError &error) {
        switch (error.kind()) {
        case BindingError::Kind::workspaceMismatch:
            return "workspaceMismatch";
        case BindingError::Kind::invalidExpectedBinding:
            return "invalidExpectedBinding";
        case BindingError::Kind::damagedStoredBinding:
            return "damagedStoredBinding";
        case BindingError::Kind::unboundMirrorContainsData:
            return "unboundMirrorContainsData";
        }
    } catch (const std::exception &error) {
        return std::string("other error: ") + error.what();
    }
    return "unknown";
}

class WorkspaceBindingTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        store = StoreSeeding::openStore(path(QStringLiteral("mail.sqlite")));
        db = std::make_unique<RawDatabase>(path(QStringLiteral("mail.sqlite")));
    }

    void storeBindingValue(const QString &value)
    {
        const QList<QStringList> result =
            db->rows("INSERT INTO team_sync_meta (key, value) VALUES ('workspace-binding-v1', ?) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                     {value});
        ASSERT_TRUE(result.isEmpty()) << result.first().join(QLatin1Char(' ')).toStdString();
    }

    std::string storedBinding() { return db->value("SELECT value FROM team_sync_meta WHERE key = 'workspace-binding-v1'").toStdString(); }

    std::unique_ptr<EmailStore> store;
    std::unique_ptr<RawDatabase> db;
};

TEST(WorkspaceBindingRecord, StoresBothMembersAsJsonAndReadsThemBack)
{
    EXPECT_EQ(labA.toJson().toStdString(), R"({"serverURL":"https://lab.example","workspaceID":"ws-1"})");
    EXPECT_EQ(TeamCollaborationWorkspaceBinding::fromJson(R"({"workspaceID":"w","serverURL":"s","extra":1})"),
              (TeamCollaborationWorkspaceBinding{QStringLiteral("s"), QStringLiteral("w")}));
    EXPECT_FALSE((TeamCollaborationWorkspaceBinding{QStringLiteral("s"), QStringLiteral(" \n")}).isValid());
    EXPECT_EQ(BindingError::workspaceMismatch(labA, labB), BindingError::workspaceMismatch(labA, labB));
    EXPECT_FALSE(BindingError::workspaceMismatch(labA, labB) == BindingError::workspaceMismatch(labB, labA));
}

TEST_F(WorkspaceBindingTest, AFreshDatabaseHasNoBindingAndNoCollaborationContent)
{
    EXPECT_FALSE(EmailStore::teamWorkspaceBinding(db->handle()));
    EXPECT_FALSE(EmailStore::teamCollaborationContentExists(db->handle()));

    RawDatabase bare(path(QStringLiteral("bare.sqlite")));
    StoreSeeding::exec(bare, "CREATE TABLE unrelated (x)");
    EXPECT_FALSE(EmailStore::teamWorkspaceBinding(bare.handle()));
    EXPECT_FALSE(EmailStore::teamCollaborationContentExists(bare.handle()));
}

TEST_F(WorkspaceBindingTest, OnlyMirrorDataBesidesTheBindingCountsAsContent)
{
    storeBindingValue(QString::fromUtf8(labA.toJson()));
    EXPECT_FALSE(EmailStore::teamCollaborationContentExists(db->handle()));
    StoreSeeding::exec(*db, "INSERT INTO team_sync_meta (key, value) VALUES ('cursor', '17')");
    EXPECT_TRUE(EmailStore::teamCollaborationContentExists(db->handle()));
}

TEST_F(WorkspaceBindingTest, EachCollaborationTableCountsAsContent)
{
    // The list names real tables of the schema, and a row in the last one is
    // found as well as in the first.
    for (const QString &table : EmailStore::teamCollaborationTables())
        EXPECT_TRUE(EmailStore::tableExists(table, db->handle())) << table.toStdString();
    StoreSeeding::exec(*db, "INSERT INTO team_chat_drafts (account_id, workspace_id, payload) VALUES ('a', 'w', x'00')");
    EXPECT_TRUE(EmailStore::teamCollaborationContentExists(db->handle()));
}

struct StoredValueCase
{
    const char *description;
    const char *value;
    const char *outcome;
};

class StoredBindingTest : public WorkspaceBindingTest, public ::testing::WithParamInterface<StoredValueCase>
{
};

TEST_P(StoredBindingTest, AStoredValueThatDoesNotDecodeIsNeverTakenForNoBinding)
{
    storeBindingValue(QString::fromUtf8(GetParam().value));
    EXPECT_EQ(outcome([&] { EmailStore::teamWorkspaceBinding(db->handle()); }), GetParam().outcome)
        << GetParam().description;
    if (std::string(GetParam().outcome) == "damagedStoredBinding") {
        // Every binding operation stops on it.
        EXPECT_EQ(outcome([&] { store->teamAdoptLegacyWorkspaceBinding(labA); }), "damagedStoredBinding");
        EXPECT_EQ(outcome([&] { store->teamClaimWorkspaceBindingForJoining(labA); }), "damagedStoredBinding");
        EXPECT_EQ(outcome([&] { store->teamValidateWorkspaceBinding(labA); }), "damagedStoredBinding");
        EXPECT_EQ(outcome([&] { EmailStore::assertTeamWorkspaceCompatibility(db->handle(), labA); }),
                  "damagedStoredBinding");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredBindingTest,
    ::testing::Values(StoredValueCase{"valid", R"({"serverURL":"https://lab.example","workspaceID":"ws-1"})", "ok"},
                      StoredValueCase{"blank server address", R"({"serverURL":" ","workspaceID":"ws-1"})",
                                      "invalidExpectedBinding"},
                      StoredValueCase{"not JSON", "lab.example/ws-1", "damagedStoredBinding"},
                      StoredValueCase{"workspace missing", R"({"serverURL":"https://lab.example"})",
                                      "damagedStoredBinding"},
                      StoredValueCase{"workspace not a string", R"({"serverURL":"s","workspaceID":7})",
                                      "damagedStoredBinding"},
                      StoredValueCase{"an array", R"(["s","w"])", "damagedStoredBinding"}));

enum class Stored { none, same, other };

struct ClaimCase
{
    const char *operation; // "adopt", "join" or "validate"
    Stored stored;
    bool mirrorHasData;
    const char *outcome;
    Stored storedAfter;
};

class BindingClaimTest : public WorkspaceBindingTest, public ::testing::WithParamInterface<ClaimCase>
{
};

TEST_P(BindingClaimTest, FollowsTheStoredBindingAndTheMirrorContent)
{
    const ClaimCase &c = GetParam();
    if (c.stored != Stored::none)
        storeBindingValue(QString::fromUtf8((c.stored == Stored::same ? labA : labB).toJson()));
    if (c.mirrorHasData)
        StoreSeeding::exec(*db, chatMessage);

    const std::string result = outcome([&] {
        const std::string operation = c.operation;
        if (operation == "adopt")
            store->teamAdoptLegacyWorkspaceBinding(labA);
        else if (operation == "join")
            store->teamClaimWorkspaceBindingForJoining(labA);
        else
            store->teamValidateWorkspaceBinding(labA);
    });

    EXPECT_EQ(result, c.outcome);
    const std::string expectedAfter = c.storedAfter == Stored::none ? "(no row)"
        : c.storedAfter == Stored::same                            ? labA.toJson().toStdString()
                                                                   : labB.toJson().toStdString();
    EXPECT_EQ(storedBinding(), expectedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BindingClaimTest,
    ::testing::Values(
        ClaimCase{"adopt", Stored::none, true, "ok", Stored::same},
        ClaimCase{"adopt", Stored::same, true, "ok", Stored::same},
        ClaimCase{"adopt", Stored::other, false, "workspaceMismatch", Stored::other},
        ClaimCase{"join", Stored::none, false, "ok", Stored::same},
        ClaimCase{"join", Stored::none, true, "unboundMirrorContainsData", Stored::none},
        ClaimCase{"join", Stored::same, true, "ok", Stored::same},
        // Another lab may take over only while nothing of the old one is mirrored.
        ClaimCase{"join", Stored::other, false, "ok", Stored::same},
        ClaimCase{"join", Stored::other, true, "workspaceMismatch", Stored::other},
        ClaimCase{"validate", Stored::none, false, "unboundMirrorContainsData", Stored::none},
        ClaimCase{"validate", Stored::same, true, "ok", Stored::same},
        ClaimCase{"validate", Stored::other, false, "workspaceMismatch", Stored::other}));

TEST_F(WorkspaceBindingTest, AnIncompleteBindingIsRefusedBeforeAnythingIsWritten)
{
    const TeamCollaborationWorkspaceBinding blank{QStringLiteral("https://lab.example"), QStringLiteral("\t\n ")};
    EXPECT_EQ(outcome([&] { store->teamAdoptLegacyWorkspaceBinding(blank); }), "invalidExpectedBinding");
    EXPECT_EQ(outcome([&] { store->teamClaimWorkspaceBindingForJoining(blank); }), "invalidExpectedBinding");
    EXPECT_EQ(storedBinding(), "(no row)");
}

TEST_F(WorkspaceBindingTest, AMismatchNamesBothBindings)
{
    storeBindingValue(QString::fromUtf8(labB.toJson()));
    try {
        store->teamValidateWorkspaceBinding(labA);
        FAIL() << "no mismatch";
    } catch (const BindingError &error) {
        EXPECT_EQ(error, BindingError::workspaceMismatch(labA, labB));
    }
}

struct CompatibilityCase
{
    const char *description;
    std::optional<TeamCollaborationWorkspaceBinding> stored;
    bool mirrorHasData;
    std::optional<TeamCollaborationWorkspaceBinding> expected;
    const char *outcome;
};

class WorkspaceCompatibilityTest : public WorkspaceBindingTest, public ::testing::WithParamInterface<CompatibilityCase>
{
};

TEST_P(WorkspaceCompatibilityTest, DecidesWhetherABackupMayJoinTheAccount)
{
    if (GetParam().stored)
        storeBindingValue(QString::fromUtf8(GetParam().stored->toJson()));
    if (GetParam().mirrorHasData)
        StoreSeeding::exec(*db, chatMessage);
    EXPECT_EQ(outcome([&] { EmailStore::assertTeamWorkspaceCompatibility(db->handle(), GetParam().expected); }),
              GetParam().outcome)
        << GetParam().description;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkspaceCompatibilityTest,
    ::testing::Values(
        CompatibilityCase{"account in no lab", labB, true, std::nullopt, "ok"},
        CompatibilityCase{"same lab", labA, true, labA, "ok"},
        CompatibilityCase{"unbound and empty", std::nullopt, false, labA, "ok"},
        CompatibilityCase{"unbound with a chat message", std::nullopt, true, labA, "unboundMirrorContainsData"},
        CompatibilityCase{"address differs in letter case",
                          TeamCollaborationWorkspaceBinding{QStringLiteral("https://Lab.example"), QStringLiteral("ws-1")},
                          false, labA, "workspaceMismatch"},
        CompatibilityCase{"address with a trailing slash",
                          TeamCollaborationWorkspaceBinding{QStringLiteral("https://lab.example/"), QStringLiteral("ws-1")},
                          false, labA, "workspaceMismatch"},
        CompatibilityCase{"incomplete expected binding", labA, false,
                          TeamCollaborationWorkspaceBinding{QString(), QStringLiteral("ws-1")},
                          "invalidExpectedBinding"}));

} // namespace
