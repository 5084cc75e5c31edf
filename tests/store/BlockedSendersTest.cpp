#include "MailRows.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class BlockedSendersTest : public MailStoreTest
{
protected:
    QStringList searchAll()
    {
        return MailRows::ids(store->search(SearchFilters(clock->now()), 100));
    }
};

TEST_F(BlockedSendersTest, BlockingNormalisesTheAddressAndHidesMailOfAnyLetterCase)
{
    insert({.id = "hidden", .fromEmail = "Ann.Lee@Example.ORG", .received = clock->now().addSecs(-60)});
    insert({.id = "shown", .fromEmail = "ann.lee@example.org.evil", .received = clock->now().addSecs(-120)});
    ASSERT_EQ(searchAll(), (QStringList{"hidden", "shown"}));

    store->blockSender(QStringLiteral(" \tANN.lee@example.org\t "), QStringLiteral("Ann Lee"));

    const QList<BlockedSender> blocked = store->blockedSenders();
    ASSERT_EQ(blocked.size(), 1);
    EXPECT_EQ(blocked.first().address, QStringLiteral("ann.lee@example.org"));
    EXPECT_EQ(blocked.first().displayName, QStringLiteral("Ann Lee"));
    EXPECT_EQ(blocked.first().createdAt, clock->now());
    EXPECT_EQ(searchAll(), QStringList{"shown"});
    EXPECT_EQ(store->mailboxScopeCounts(clock->now().addDays(-1)).visible, 1);
}

TEST_F(BlockedSendersTest, LettersBeyondAsciiMatchInAnyCase)
{
    insert({.id = "upper", .fromEmail = "ÄRGER@Example.org", .received = clock->now().addSecs(-60),
            .aiStatus = "failed"});
    insert({.id = "other", .fromEmail = "ärger@example.org.evil", .received = clock->now().addSecs(-120)});

    store->blockSender(QStringLiteral("ärger@example.org"), QString());
    EXPECT_EQ(searchAll(), QStringList{"other"});
    EXPECT_EQ(store->mailboxScopeCounts(clock->now().addDays(-1)).visible, 1);

    // Unblocking the other way round finds the same mail again.
    store->unblockSender(QStringLiteral("ÄRGER@EXAMPLE.ORG"));
    EXPECT_EQ(searchAll(), (QStringList{"upper", "other"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM emails WHERE item_id = 'upper' AND ai_status = 'pending'"), 1);
}

TEST_F(BlockedSendersTest, BlockingAgainKeepsTheFirstTimeAndTakesTheNewName)
{
    const QDateTime first = clock->now();
    store->blockSender(QStringLiteral("ann@example.org"), QStringLiteral("Ann"));
    clock->advance(1h);
    store->blockSender(QStringLiteral("ANN@example.org"), QStringLiteral("Ann Lee"));
    const QList<BlockedSender> blocked = store->blockedSenders();
    ASSERT_EQ(blocked.size(), 1);
    EXPECT_EQ(blocked.first().displayName, QStringLiteral("Ann Lee"));
    EXPECT_EQ(blocked.first().createdAt, first);
}

TEST_F(BlockedSendersTest, ABlankAddressIsIgnored)
{
    EXPECT_NO_THROW(store->blockSender(QStringLiteral(" \t "), QStringLiteral("Nobody")));
    EXPECT_TRUE(store->blockedSenders().isEmpty());
}

TEST_F(BlockedSendersTest, UnblockingReturnsOnlyFailedMailToTheQueue)
{
    insert({.id = "failed", .fromEmail = "Ann@Example.org", .aiStatus = "failed"});
    insert({.id = "processed", .fromEmail = "ann@example.org", .aiStatus = "processed"});
    insert({.id = "pending", .fromEmail = "ann@example.org", .aiStatus = "pending"});
    insert({.id = "otherFailed", .fromEmail = "bob@example.org", .aiStatus = "failed"});
    MailRows::run(*store, "UPDATE emails SET ai_error = 'timeout'");
    store->blockSender(QStringLiteral("ann@example.org"), QString());

    store->unblockSender(QStringLiteral(" ANN@example.org "));

    EXPECT_TRUE(store->blockedSenders().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM emails WHERE ai_status = 'pending' AND ai_error IS NULL"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM emails WHERE item_id = 'failed' AND ai_status = 'pending' "
                    "AND ai_error IS NULL"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM emails WHERE item_id = 'processed' AND ai_status = 'processed' "
                    "AND ai_error = 'timeout'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM emails WHERE item_id = 'otherFailed' AND ai_status = 'failed'"), 1);
}

TEST_F(BlockedSendersTest, UnblockingAnAddressThatWasNotBlockedStillRequeuesItsFailedMail)
{
    insert({.id = "failed", .fromEmail = "ann@example.org", .aiStatus = "failed"});
    store->unblockSender(QStringLiteral("ann@example.org"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM emails WHERE ai_status = 'pending'"), 1);
}

// The status reset and the removal are one transaction: when the reset
// cannot be written, the sender stays blocked.
TEST_F(BlockedSendersTest, AFailedUnblockLeavesTheSenderBlocked)
{
    insert({.id = "failed", .fromEmail = "ann@example.org", .aiStatus = "failed"});
    store->blockSender(QStringLiteral("ann@example.org"), QString());
    MailRows::run(*store, "CREATE TRIGGER refuse BEFORE UPDATE OF ai_status ON emails "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(store->unblockSender(QStringLiteral("ann@example.org")), StoreError);
    EXPECT_EQ(store->blockedSenders().size(), 1);
}

TEST_F(BlockedSendersTest, TheListIsNewestFirstAndSkipsUnreadableRows)
{
    store->blockSender(QStringLiteral("first@example.org"), QString());
    clock->advance(1min);
    store->blockSender(QStringLiteral("second@example.org"), QStringLiteral("Second"));
    MailRows::run(*store, "INSERT INTO blocked_senders (address, display_name, created_at) "
                          "VALUES (X'3432', 'blob address', 1), ('nodate@example.org', X'37', 'soon')");
    const QList<BlockedSender> blocked = store->blockedSenders();
    ASSERT_EQ(blocked.size(), 3);
    EXPECT_EQ(blocked.at(0).address, QStringLiteral("nodate@example.org"));
    EXPECT_EQ(blocked.at(0).displayName, QString());
    EXPECT_FALSE(blocked.at(0).createdAt.has_value());
    EXPECT_EQ(blocked.at(1).address, QStringLiteral("second@example.org"));
    EXPECT_EQ(blocked.at(2).address, QStringLiteral("first@example.org"));
}

} // namespace
