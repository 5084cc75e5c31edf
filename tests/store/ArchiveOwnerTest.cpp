#include "StoreSeeding.h"
#include "TempDir.h"

#include "store/EmailStore.h"

#include <gtest/gtest.h>

using SchemaTesting::RawDatabase;

namespace {

class ArchiveOwnerTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        store = StoreSeeding::openStore(path(QStringLiteral("mail.sqlite")));
        db = std::make_unique<RawDatabase>(path(QStringLiteral("mail.sqlite")));
    }

    void seed(const char *owner, const char *finalizedValue, bool withMail)
    {
        if (owner)
            db->rows("INSERT INTO app_metadata (key, value) VALUES ('archive_owner_mailbox', ?)", {QString::fromUtf8(owner)});
        if (finalizedValue)
            db->rows("INSERT INTO app_metadata (key, value) VALUES ('archive_owner_finalized', ?)",
                     {QString::fromUtf8(finalizedValue)});
        if (withMail)
            StoreSeeding::insertEmail(*db, QStringLiteral("m1"));
    }

    std::string metadata(const char *key)
    {
        return db->value("SELECT value FROM app_metadata WHERE key = ?", {QString::fromUtf8(key)}).toStdString();
    }

    std::unique_ptr<EmailStore> store;
    std::unique_ptr<RawDatabase> db;
};

struct ClaimCase
{
    const char *description;
    const char *storedOwner;     // nullptr: none
    const char *storedFinalized; // nullptr: no row
    bool withMail;
    const char *mailbox;
    bool finalized;
    const char *result;
    const char *finalizedAfter; // "(no row)" when absent
};

class ArchiveOwnerClaimTest : public ArchiveOwnerTest, public ::testing::WithParamInterface<ClaimCase>
{
};

TEST_P(ArchiveOwnerClaimTest, ReturnsTheOwnerAfterTheClaim)
{
    const ClaimCase &c = GetParam();
    seed(c.storedOwner, c.storedFinalized, c.withMail);

    EXPECT_EQ(store->claimArchiveOwner(QString::fromUtf8(c.mailbox), c.finalized).toStdString(), c.result)
        << c.description;
    EXPECT_EQ(metadata("archive_owner_mailbox"), c.result) << c.description;
    EXPECT_EQ(metadata("archive_owner_finalized"), c.finalizedAfter) << c.description;
    EXPECT_EQ(store->archiveOwnerMailbox().value_or(QString()).toStdString(), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveOwnerClaimTest,
    ::testing::Values(
        ClaimCase{"first claim is trimmed and lower-cased", nullptr, nullptr, false, " \tAlice@Example.ORG\n", false,
                  "alice@example.org", "(no row)"},
        ClaimCase{"first claim finalized", nullptr, nullptr, false, "alice@example.org", true, "alice@example.org", "1"},
        ClaimCase{"same owner again finalizes", "alice@example.org", nullptr, true, "ALICE@example.org", true,
                  "alice@example.org", "1"},
        ClaimCase{"another address takes an empty, unsettled archive", "alice@example.org", "0", false,
                  "bob@example.org", false, "bob@example.org", "(no row)"},
        ClaimCase{"and may settle it at once", "alice@example.org", nullptr, false, "bob@example.org", true,
                  "bob@example.org", "1"},
        ClaimCase{"an archive with mail stays with its first owner, now for good", "alice@example.org", nullptr, true,
                  "bob@example.org", true, "alice@example.org", "1"},
        ClaimCase{"a finalized owner is never replaced", "alice@example.org", "1", false, "bob@example.org", true,
                  "alice@example.org", "1"}));

TEST_F(ArchiveOwnerTest, ABlankMailboxCannotClaimTheArchive)
{
    try {
        store->claimArchiveOwner(QStringLiteral(" \n "), true);
        FAIL() << "blank mailbox accepted";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.message().toStdString(), "Cannot assign the local archive without a mailbox address");
    }
    EXPECT_EQ(metadata("archive_owner_mailbox"), "(no row)");
}

TEST_F(ArchiveOwnerTest, AnArchiveWithoutOwnerIsMarkedUnknownAndFinal)
{
    EXPECT_EQ(store->markArchiveOwnerUnknownIfUnclaimed().toStdString(), "__unknown_legacy_archive__");
    EXPECT_EQ(metadata("archive_owner_finalized"), "1");
    // Once marked, no mailbox takes it silently.
    EXPECT_EQ(store->claimArchiveOwner(QStringLiteral("bob@example.org"), true).toStdString(),
              "__unknown_legacy_archive__");
}

TEST_F(ArchiveOwnerTest, MarkingKeepsAnExistingOwner)
{
    seed("alice@example.org", nullptr, false);
    EXPECT_EQ(store->markArchiveOwnerUnknownIfUnclaimed().toStdString(), "alice@example.org");
    EXPECT_EQ(metadata("archive_owner_finalized"), "(no row)");
}

struct ReleaseCase
{
    const char *description;
    const char *storedFinalized;
    bool withMail;
    bool preserve;
    std::optional<const char *> result;
    const char *finalizedAfter;
};

class ArchiveOwnerReleaseTest : public ArchiveOwnerTest, public ::testing::WithParamInterface<ReleaseCase>
{
};

TEST_P(ArchiveOwnerReleaseTest, RemovesOnlyAnUnsettledOwnerOfAnEmptyArchive)
{
    const ReleaseCase &c = GetParam();
    seed("alice@example.org", c.storedFinalized, c.withMail);
    const std::optional<QString> owner = store->releaseArchiveOwnerIfWorkspaceEmpty(c.preserve);
    EXPECT_EQ(owner.has_value(), c.result.has_value()) << c.description;
    if (owner && c.result) {
        EXPECT_EQ(owner->toStdString(), *c.result);
    }
    EXPECT_EQ(metadata("archive_owner_finalized"), c.finalizedAfter) << c.description;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveOwnerReleaseTest,
    ::testing::Values(ReleaseCase{"empty and unsettled", "0", false, false, std::nullopt, "(no row)"},
                      ReleaseCase{"preserved: finalized and kept", nullptr, false, true, "alice@example.org", "1"},
                      ReleaseCase{"archive with mail", nullptr, true, false, "alice@example.org", "(no row)"},
                      ReleaseCase{"finalized owner", "1", false, false, "alice@example.org", "1"}));

TEST_F(ArchiveOwnerTest, DurableContentIsAnyRowInTheAccountsOwnTables)
{
    EXPECT_FALSE(store->hasDurableWorkspaceContent());
    // Collaboration and metadata rows are not the account's own data.
    StoreSeeding::exec(*db, "INSERT INTO team_sync_meta (key, value) VALUES ('cursor', '1');"
                            "INSERT INTO mail_filing_log (from_folder, to_folder, moved_at) VALUES ('inbox', 'x', 1)");
    EXPECT_FALSE(store->hasDurableWorkspaceContent());
    StoreSeeding::exec(*db, "INSERT INTO lab_link_favorites (scope, link_id) VALUES ('s', 'l')");
    EXPECT_TRUE(store->hasDurableWorkspaceContent());
    StoreSeeding::exec(*db, "DELETE FROM lab_link_favorites; INSERT INTO blocked_senders (address) VALUES ('x@y')");
    EXPECT_TRUE(store->hasDurableWorkspaceContent());
}

} // namespace
