// Mail search over a real database: which messages each filter selects, with
// and without the trigram index, and the conversation readers and counts.
#include "MailRows.h"

#include "EmailStoreTestAccess.h"
#include "TaskStoreFixture.h"

#include "store/EmailStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using MailRows::ids;
using MailRows::local;

const QDateTime newest = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// m01 is the newest message, each next one an hour older; m10 is older still
// and falls on 20 February, 23:30 in Berlin.
QDateTime receivedAt(int index)
{
    return newest.addSecs(-3600 * (index - 1));
}

// A function, not a constant: the time zone is set when the tests start.
QDateTime m10Received()
{
    return local(2026, 2, 20, 23, 30);
}

void seedMailbox(EmailStore &store)
{
    const QList<MailRow> mail = {
        {.id = "m01", .subject = "Grant proposal draft", .body = "Please review the budget before Friday.",
         .fromName = "Alice Smith", .fromEmail = "alice@lab.example", .recipients = "me@lab.example",
         .received = receivedAt(1)},
        // From a blocked sender: matches nearly every text filter and must
        // never be found.
        {.id = "m02", .subject = "Grant money for you", .body = "review budget 50%_off Müller ab",
         .fromName = "Promo", .fromEmail = "Deals@Spam.example", .received = receivedAt(2),
         .todoDetection = "todo"},
        {.id = "m03", .subject = "Treffen mit Herrn Müller", .body = "Viele Grüße aus Köln",
         .fromName = "Jörg Müller", .fromEmail = "joerg@uni.example", .received = receivedAt(3), .read = true,
         .flagged = true, .attachments = true, .folder = "folder:F1"},
        {.id = "m04", .subject = "Re: Grant proposal draft", .body = "Deal: 50%_off for the lab",
         .fromName = "Me", .fromEmail = "me@lab.example", .recipients = "alice@lab.example; bob@lab.example",
         .received = receivedAt(4), .outgoing = true, .read = true, .folder = "sentitems"},
        {.id = "m05", .subject = "Discount", .body = "Now 50% off everything", .fromName = "Shop",
         .fromEmail = "shop@store.example", .received = receivedAt(5), .read = true, .folder = "inbox",
         .actionScore = 0.7, .spamScore = 0.79},
        {.id = "m06", .subject = "Seminar", .body = "Talk about ab initio methods", .fromName = "Carol",
         .fromEmail = "carol@lab.example", .received = receivedAt(6), .folder = "folder:F2",
         .actionLabel = "no_action", .actionScore = 0.95, .spamLabel = "ham", .spamScore = 0.99},
        {.id = "m07", .subject = "WIN NOW", .body = "cheap pills", .fromName = "", .fromEmail = "x@junk.example",
         .received = receivedAt(7), .read = true, .spamScore = 0.8},
        {.id = "m08", .subject = "Lab meeting", .body = "Agenda attached", .fromName = "Dave",
         .fromEmail = "DAVE@Lab.Example", .received = receivedAt(8)},
        {.id = "m09", .subject = "Quote \"best\" offer", .body = "He said \"hello\" twice", .fromName = "Eve",
         .fromEmail = "eve@left.example", .received = receivedAt(9), .todoDetection = "todo"},
        {.id = "m10", .subject = "ÉTÉ 2026 planning", .body = "Summer school", .fromName = "Frank",
         .fromEmail = "frank@lab.example", .received = m10Received()},
    };
    for (const MailRow &row : mail)
        MailRows::insert(store, row);

    store.blockSender(QStringLiteral("deals@spam.example"), QStringLiteral("Promo"));
    MailRows::insertTag(store, "m01", "Budget");
    MailRows::insertTag(store, "m02", "Work", "user");
    MailRows::insertTag(store, "m08", "action required");
    MailRows::insertTag(store, "m08", "Work", "user");
    MailRows::insertTag(store, "m09", "Work", "removed");
    MailRows::run(store, "INSERT INTO todos (id, email_id, status) VALUES ('t1', 'm08', 'open'), "
                         "('t2', 'm06', 'completed')");
    MailRows::run(store, "INSERT INTO mail_folders (folder_id, display_name, is_inbox, updated_at) VALUES "
                         "('F1', 'Projects', 0, 0), ('F2', 'Old Projects', 0, 0), ('INBOX-ID', 'Inbox', 1, 0)");
    // Dave and Alice are current members (Alice leaves next year), Eve left
    // in January, Frank never entered.
    MailRows::run(store, "INSERT INTO people (id, name, entered_at, left_at) VALUES "
                         "('p1', 'Dave', 1577836800, NULL), ('p2', 'Eve', 1577836800, 1767225600), "
                         "('p3', 'Frank', NULL, NULL), ('p4', 'Alice', 1609459200, 1798761600), "
                         "('p5', 'Promo', 1577836800, NULL)");
    MailRows::run(store, "INSERT INTO person_addresses (address, person_id) VALUES "
                         "('dave@lab.example', 'p1'), ('eve@left.example', 'p2'), ('frank@lab.example', 'p3'), "
                         "('alice@lab.example', 'p4'), ('deals@spam.example', 'p5')");
    MailRows::run(store, "INSERT INTO person_group_members (group_id, person_id) VALUES "
                         "('g1', 'p3'), ('g1', 'p4'), ('g1', 'p5')");
}

struct FilterCase
{
    const char *name;
    std::function<void(SearchFilters &)> set;
    QStringList expected; // newest first
};

const QStringList visible = {"m01", "m03", "m04", "m05", "m06", "m07", "m08", "m09", "m10"};
const QStringList inboxMail = {"m01", "m05", "m07", "m08", "m09", "m10"};

// One database for the whole suite: the cases only read.
class MailFilterTest : public ::testing::TestWithParam<FilterCase>
{
protected:
    static void SetUpTestSuite()
    {
        directory = new QTemporaryDir();
        clock = std::make_shared<FakeClock>();
        store = MailRows::openFreshStore(directory->filePath(QStringLiteral("mail.sqlite")), clock).release();
        seedMailbox(*store);
        EmailStore::registerMailTextSearchFunctions(EmailStoreTestAccess::connection(*store));
    }

    static void TearDownTestSuite()
    {
        delete store;
        delete directory;
        clock.reset();
    }

    // The rows the predicate selects when run directly, with or without the
    // index, in search order.
    static QStringList selected(const SearchFilters &filters, bool useIndex)
    {
        const EmailStore::SearchPredicate predicate =
            EmailStore::searchPredicate(filters, std::nullopt, std::nullopt, useIndex, clock->now());
        QStringList result;
        for (const EmailStore::Row &row : EmailStoreTestAccess::query(
                 *store, "SELECT item_id FROM emails WHERE " + predicate.clause + " ORDER BY date_received DESC",
                 predicate.params))
            result.append(row.value(QStringLiteral("item_id")).textValue().value_or(QString()));
        return result;
    }

    static inline QTemporaryDir *directory = nullptr;
    static inline std::shared_ptr<FakeClock> clock;
    static inline EmailStore *store = nullptr;
};

TEST_P(MailFilterTest, SelectsTheSameMailWithAndWithoutTheIndex)
{
    ASSERT_TRUE(store->acceleratedTextSearchAvailable());
    const FilterCase &c = GetParam();
    SearchFilters filters(clock->now());
    c.set(filters);
    EXPECT_EQ(ids(store->search(filters, 100)), c.expected);
    EXPECT_EQ(selected(filters, false), c.expected);
}

template<typename Field>
std::function<void(SearchFilters &)> setting(Field SearchFilters::*field, Field value)
{
    return [field, value](SearchFilters &filters) { filters.*field = value; };
}

std::function<void(SearchFilters &)> text(const QString &value)
{
    return setting(&SearchFilters::text, value);
}

std::function<void(SearchFilters &)> sidebar(const SidebarSelection &selection)
{
    return setting(&SearchFilters::sidebar, selection);
}

QStringList without(QStringList list, const QStringList &removed)
{
    for (const QString &id : removed)
        list.removeAll(id);
    return list;
}

INSTANTIATE_TEST_SUITE_P(
    Filters, MailFilterTest,
    ::testing::Values(
        FilterCase{"defaults", [](SearchFilters &) {}, visible},
        FilterCase{"text", text("grant"), {"m01", "m04"}},
        FilterCase{"textAnyCase", text("GRANT PROPOSAL"), {"m01", "m04"}},
        FilterCase{"textTrimmed", text(" review\t"), {"m01"}},
        // Two letters cannot use the trigram index; LIKE still finds them.
        FilterCase{"twoLetters", text("ab"), {"m01", "m04", "m06", "m08", "m10"}},
        FilterCase{"capitalUmlauts", text("MÜL"), {"m03"}},
        FilterCase{"umlautBody", text("KÖLN"), {"m03"}},
        FilterCase{"accentedCapitals", text("été"), {"m10"}},
        FilterCase{"accentsCount", text("Muller"), {}},
        FilterCase{"wildcardsLiteral", text("50%_off"), {"m04"}},
        FilterCase{"quotes", text("\"hello\""), {"m09"}},
        FilterCase{"sender", setting(&SearchFilters::sender, QStringLiteral("jörg")), {"m03"}},
        FilterCase{"senderAddress", setting(&SearchFilters::sender, QStringLiteral("LAB.EXAMPLE")),
                   {"m01", "m04", "m06", "m08", "m10"}},
        FilterCase{"recipient", setting(&SearchFilters::recipient, QStringLiteral("bob@")), {"m04"}},
        FilterCase{"subject", setting(&SearchFilters::subject, QStringLiteral("re: grant")), {"m04"}},
        FilterCase{"body", setting(&SearchFilters::bodyText, QStringLiteral("GRÜẞE")), {"m03"}},
        FilterCase{"anyTerms",
                   setting(&SearchFilters::anyTextTerms, QStringList{QStringLiteral("budget"), QStringLiteral("Köln")}),
                   {"m01", "m03"}},
        FilterCase{"anyTermsIndexed",
                   setting(&SearchFilters::anyTextTerms, QStringList{QStringLiteral("budget"), QStringLiteral("deal")}),
                   {"m01", "m04"}},
        FilterCase{"anyTermsWithoutSender", setting(&SearchFilters::anyTextTerms, QStringList{QStringLiteral("alice")}),
                   {}},
        FilterCase{"anyTermsWithSender",
                   [](SearchFilters &f) {
                       f.anyTextTerms = {QStringLiteral("alice")};
                       f.anyTextIncludesSender = true;
                   },
                   {"m01"}},
        FilterCase{"tag", sidebar(SidebarSelection::tag(QStringLiteral("Work"))), {"m08"}},
        FilterCase{"tagIsCaseSensitive", sidebar(SidebarSelection::tag(QStringLiteral("work"))), {}},
        FilterCase{"untagged", sidebar(SidebarSelection::untagged()), without(visible, {"m01", "m08"})},
        FilterCase{"team", sidebar(SidebarSelection::team()), {"m01", "m08"}},
        FilterCase{"personGroup", sidebar(SidebarSelection::personGroup(QStringLiteral("g1"))), {"m01", "m10"}},
        FilterCase{"inboxKey", setting(&SearchFilters::folderKey, std::optional<QString>(QStringLiteral("inbox"))),
                   inboxMail},
        FilterCase{"folderKey",
                   setting(&SearchFilters::folderKey, std::optional<QString>(QStringLiteral("folder:F1"))), {"m03"}},
        FilterCase{"posteingang", setting(&SearchFilters::folderName, QStringLiteral("POSTEINGANG")), inboxMail},
        FilterCase{"sentItems", setting(&SearchFilters::folderName, QStringLiteral("Sent Items")), {"m04"}},
        FilterCase{"folderDisplayName", setting(&SearchFilters::folderName, QStringLiteral("projects")),
                   {"m03", "m06"}},
        FilterCase{"inboxDisplayName", setting(&SearchFilters::folderName, QStringLiteral("nbo")), inboxMail},
        FilterCase{"actionRequired", setting(&SearchFilters::actionRequired, std::optional<bool>(true)),
                   {"m05", "m08", "m09"}},
        FilterCase{"noActionRequired", setting(&SearchFilters::actionRequired, std::optional<bool>(false)),
                   {"m01", "m03", "m04", "m06", "m07", "m10"}},
        FilterCase{"spam", setting(&SearchFilters::isSpam, std::optional<bool>(true)), {"m07"}},
        FilterCase{"notSpam", setting(&SearchFilters::isSpam, std::optional<bool>(false)), without(visible, {"m07"})},
        FilterCase{"hasTask", setting(&SearchFilters::hasTodo, std::optional<bool>(true)), {"m08", "m09"}},
        FilterCase{"flagged", setting(&SearchFilters::isFlagged, std::optional<bool>(true)), {"m03"}},
        FilterCase{"unread", setting(&SearchFilters::readState, SearchFilters::ReadFilter::unread),
                   {"m01", "m06", "m08", "m09", "m10"}},
        FilterCase{"withAttachments", setting(&SearchFilters::attachments, SearchFilters::AttachmentFilter::with),
                   {"m03"}},
        FilterCase{"outgoing", setting(&SearchFilters::direction, SearchFilters::Direction::outgoing), {"m04"}},
        FilterCase{"incomingText",
                   [](SearchFilters &f) {
                       f.text = QStringLiteral("grant");
                       f.direction = SearchFilters::Direction::incoming;
                   },
                   {"m01"}},
        FilterCase{"sameDayBounds",
                   [](SearchFilters &f) {
                       f.dateFromEnabled = f.dateToEnabled = true;
                       f.dateFrom = f.dateTo = local(2026, 2, 20, 9);
                   },
                   {"m10"}},
        FilterCase{"fromNextDay",
                   [](SearchFilters &f) {
                       f.dateFromEnabled = true;
                       f.dateFrom = local(2026, 2, 21, 0, 0);
                   },
                   without(visible, {"m10"})}),
    [](const ::testing::TestParamInfo<FilterCase> &info) { return info.param.name; });

class MailSearchTest : public MailStoreTest
{
};

TEST_F(MailSearchTest, ReceivedSinceAndIdentifierListsNarrowTheSearch)
{
    seedMailbox(*store);
    SearchFilters filters(clock->now());
    EXPECT_EQ(ids(store->search(filters, 100, receivedAt(5))), (QStringList{"m01", "m03", "m04", "m05"}));
    EXPECT_EQ(ids(store->search(filters, 100, std::nullopt, QStringList{"m10", "m02", "m03", "nope"})),
              (QStringList{"m03", "m10"}));
    EXPECT_EQ(ids(store->search(filters, 2)), (QStringList{"m01", "m03"}));
    EXPECT_EQ(store->search(filters, -1).size(), visible.size()); // negative: no limit
}

TEST_F(MailSearchTest, AnEmptyIdentifierListReturnsNothingWithoutAQuery)
{
    seedMailbox(*store);
    StatementLog log(EmailStoreTestAccess::connection(*store));
    EXPECT_TRUE(store->search(SearchFilters(clock->now()), 100, std::nullopt, QStringList()).isEmpty());
    EXPECT_EQ(log.size(), 0);
}

TEST_F(MailSearchTest, ResultsCarryTheirLiveTagsUserTagsFirst)
{
    seedMailbox(*store);
    SearchFilters filters(clock->now());
    filters.text = QStringLiteral("Lab meeting");
    const QList<Email> found = store->search(filters, 10);
    ASSERT_EQ(ids(found), QStringList{"m08"});
    EXPECT_EQ(found.first().tags, (QStringList{"Work", "action required"}));
}

// Deleting a message's entry from the index (and nothing else) shows whether
// a search consulted the index: terms of three ASCII bytes or more go through
// it, shorter and non-ASCII terms are matched on the rows alone.
TEST_F(MailSearchTest, TermsOfThreeAsciiBytesAreNarrowedThroughTheIndex)
{
    ASSERT_TRUE(store->acceleratedTextSearchAvailable());
    insert({.id = "n1", .subject = "Haystack", .body = "a needle für dich"});
    MailRows::run(*store, "INSERT INTO email_search(email_search, rowid, subject, body, from_name, from_email, "
                          "recipients) SELECT 'delete', rowid, subject, body, from_name, from_email, recipients "
                          "FROM emails WHERE item_id = 'n1'");
    const auto found = [&](const QString &term) {
        SearchFilters filters(clock->now());
        filters.text = term;
        return store->search(filters, 10).size();
    };
    EXPECT_EQ(found(QStringLiteral("needle")), 0);
    EXPECT_EQ(found(QStringLiteral("ne")), 1);
    EXPECT_EQ(found(QStringLiteral("FÜR")), 1);

    MailRows::run(*store, "INSERT INTO email_search(email_search) VALUES('rebuild')");
    EXPECT_EQ(found(QStringLiteral("needle")), 1);
}

// A term the index finds in indexNarrowingLimit messages or more is matched
// on the rows alone: walking the mail newest first meets a page of such
// matches sooner than sorting every indexed candidate would.
TEST_F(MailSearchTest, TermsTheIndexFindsVeryOftenAreNotNarrowed)
{
    ASSERT_TRUE(store->acceleratedTextSearchAvailable());
    MailRows::run(*store, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "INSERT INTO emails (item_id, subject, body, date_received) "
                          "SELECT 'c' || i, 'Weekly status', 'nothing new', i FROM n",
                  {EmailStore::indexNarrowingLimit});
    insert({.id = "rare", .subject = "Weekly status", .body = "a rare gem", .received = receivedAt(1)});
    MailRows::run(*store, "INSERT INTO email_search(email_search, rowid, subject, body, from_name, from_email, "
                          "recipients) SELECT 'delete', rowid, subject, body, from_name, from_email, recipients "
                          "FROM emails WHERE item_id = 'rare'");
    const auto newest = [&](const QString &term) {
        SearchFilters filters(clock->now());
        filters.text = term;
        const QList<Email> page = store->search(filters, 1);
        return page.isEmpty() ? QString() : page.first().id;
    };
    EXPECT_EQ(newest(QStringLiteral("weekly status")), QStringLiteral("rare"));
    EXPECT_EQ(newest(QStringLiteral("rare gem")), QString()); // narrowed: the index misses it
}

TEST_F(MailSearchTest, LettersBeyondAsciiMatchWhateverTheirCaseOrComposition)
{
    insert({.id = "decomposed", .subject = "Herr Mu\u0308ller", .received = receivedAt(1)});
    insert({.id = "capitals", .subject = "HERR MÜLLER", .received = receivedAt(2)});
    insert({.id = "plain", .subject = "Herr Muller", .received = receivedAt(3)});
    insert({.id = "greek", .subject = "ΣΟΦΊΑ", .received = receivedAt(4)});
    const auto found = [&](const QString &term) {
        SearchFilters filters(clock->now());
        filters.subject = term;
        return ids(store->search(filters, 10));
    };
    EXPECT_EQ(found(QStringLiteral("müller")), (QStringList{"decomposed", "capitals"}));
    EXPECT_EQ(found(QStringLiteral("Mu\u0308LLER")), (QStringList{"decomposed", "capitals"}));
    EXPECT_EQ(found(QStringLiteral("σοφία")), QStringList{"greek"});
}

// More identifiers than one statement binds: one statement per 500, and the
// pages merged into one newest-first page.
TEST_F(MailSearchTest, LongIdentifierListsAreSearchedInChunks)
{
    MailRows::run(*store, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
                          "INSERT INTO emails (item_id, subject, date_received) "
                          "SELECT printf('id%04d', i), 'Report ' || i, 1700000000 + i FROM n");
    QStringList requested;
    for (int i = 1; i <= 1100; ++i)
        requested.append(QStringLiteral("id%1").arg(i, 4, 10, QLatin1Char('0')));
    requested.append(QStringLiteral("id1100")); // repeated
    requested.append(QStringLiteral("missing"));

    SearchFilters filters(clock->now());
    filters.text = QStringLiteral("report");
    StatementLog log(EmailStoreTestAccess::connection(*store));
    const QList<Email> page = store->search(filters, 3, std::nullopt, requested);
    EXPECT_EQ(ids(page), (QStringList{"id1100", "id1099", "id1098"}));
    EXPECT_EQ(log.countContaining(QStringLiteral("SELECT * FROM emails WHERE")), 3);
}

struct CapCase
{
    int matching;
    qint64 cap;
    EmailStore::MatchCount expected;
};

TEST_F(MailSearchTest, MatchCountStopsOnePastTheCap)
{
    MailRows::run(*store, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
                          "INSERT INTO emails (item_id, subject, body, date_received) "
                          "SELECT 'c' || i, 'Invoice ' || i, CASE WHEN i <= 50 THEN 'urgent' ELSE '' END, i FROM n");
    store->blockSender(QStringLiteral("sender@example.org"), QString());
    insert({.id = "blocked", .subject = "Invoice urgent"});

    const auto countOf = [&](const QString &term, qint64 cap) {
        SearchFilters filters(clock->now());
        filters.text = term;
        return store->matchCount(filters, std::nullopt, cap);
    };
    EXPECT_EQ(countOf(QStringLiteral("invoice"), 50), (EmailStore::MatchCount{50, true}));
    EXPECT_EQ(countOf(QStringLiteral("urgent"), 50), (EmailStore::MatchCount{50, false}));
    EXPECT_EQ(countOf(QStringLiteral("invoice"), 200), (EmailStore::MatchCount{120, false}));
    EXPECT_EQ(countOf(QStringLiteral("invoice"), 0), (EmailStore::MatchCount{1, true}));
    EXPECT_EQ(countOf(QStringLiteral("nothing like it"), 0), (EmailStore::MatchCount{0, false}));
}

TEST_F(MailSearchTest, ConversationReadersHideBlockedSenders)
{
    store->blockSender(QStringLiteral("spam@example.org"), QString());
    insert({.id = "a1", .fromEmail = "ann@example.org", .received = receivedAt(3), .conversationId = "A"});
    insert({.id = "a2", .fromEmail = "SPAM@example.org", .received = receivedAt(2), .conversationId = "A"});
    insert({.id = "a3", .fromEmail = "bob@example.org", .received = receivedAt(1), .conversationId = "A"});
    insert({.id = "b1", .fromEmail = "spam@example.org", .received = receivedAt(1), .conversationId = "B"});
    insert({.id = "c1", .received = receivedAt(9), .conversationId = "C"});

    EXPECT_EQ(ids(store->emailsInConversation(QStringLiteral("A"), 10)), (QStringList{"a3", "a1"}));
    EXPECT_EQ(ids(store->emailsInConversation(QStringLiteral("A"), 1)), QStringList{"a3"});
    EXPECT_TRUE(store->emailsInConversation(QString(), 10).isEmpty());

    const QHash<QString, qint64> all = store->conversationCounts({"A", "A", "", "B", "C", "Z"});
    EXPECT_EQ(all, (QHash<QString, qint64>{{"A", 2}, {"C", 1}}));
    EXPECT_EQ(store->conversationCounts({"A", "C"}, receivedAt(2)), (QHash<QString, qint64>{{"A", 1}}));

    StatementLog log(EmailStoreTestAccess::connection(*store));
    EXPECT_TRUE(store->conversationCounts({"", ""}).isEmpty());
    EXPECT_EQ(log.size(), 0);
}

TEST_F(MailSearchTest, ConversationCountsBindAtMost500IdentifiersPerStatement)
{
    insert({.id = "x", .conversationId = "conv0700"});
    QStringList conversations;
    for (int i = 1; i <= 1001; ++i)
        conversations.append(QStringLiteral("conv%1").arg(i, 4, 10, QLatin1Char('0')));
    StatementLog log(EmailStoreTestAccess::connection(*store));
    EXPECT_EQ(store->conversationCounts(conversations), (QHash<QString, qint64>{{"conv0700", 1}}));
    EXPECT_EQ(log.countContaining(QStringLiteral("GROUP BY conversation_id")), 3);
}

// Now is 2 March 2026, 09:00 UTC; the quiet period is two days.
TEST_F(MailSearchTest, UnansweredOutgoingIsTheLastMessageOfItsConversationOnceQuietLongEnough)
{
    const QDateTime now = clock->now();
    const auto sent = [&](const char *id, const char *conversation, int daysAgo) {
        insert({.id = id, .fromEmail = "blocked@me.example", .received = now.addDays(-daysAgo), .outgoing = true,
                .conversationId = conversation});
    };
    store->blockSender(QStringLiteral("blocked@me.example"), QString()); // does not apply here
    sent("answered", "A", 5);
    insert({.id = "reply", .received = now.addDays(-4), .conversationId = "A"});
    sent("followedUp", "B", 6);
    sent("followUp", "B", 3);
    sent("tooRecent", "C", 1);
    sent("noConversation", "", 5);
    sent("beforeWindow", "D", 40);

    const QList<Email> waiting = store->unansweredOutgoing(now.addDays(-30), 2 * 86400.0, 10);
    EXPECT_EQ(ids(waiting), QStringList{"followUp"});
}

TEST_F(MailSearchTest, TermCountsAndTaggedMailLeaveBlockedSendersOut)
{
    store->blockSender(QStringLiteral("spam@example.org"), QString());
    insert({.id = "e1", .subject = "Budget", .received = receivedAt(1), .read = true});
    insert({.id = "e2", .body = "the BUDGET plan", .received = receivedAt(2)});
    insert({.id = "e3", .body = "Straßenfest", .received = receivedAt(3)});
    insert({.id = "e4", .subject = "budget", .fromEmail = "spam@example.org", .received = receivedAt(4)});
    insert({.id = "e5", .subject = "other", .received = receivedAt(5)});

    EXPECT_EQ(store->emailMatchCounts({QStringLiteral("budget"), QStringLiteral("STRAẞENFEST")}),
              (EmailStore::TermMatchCounts{3, 2}));
    EXPECT_EQ(store->emailMatchCounts({QStringLiteral(" "), QString()}), (EmailStore::TermMatchCounts{0, 0}));

    MailRows::insertTag(*store, "e1", "Finance");
    MailRows::insertTag(*store, "e2", "Finance", "removed");
    MailRows::insertTag(*store, "e4", "Finance");
    MailRows::insertTag(*store, "e5", "Later", "user");
    EXPECT_EQ(ids(store->categorizedEmails(10)), (QStringList{"e1", "e5"}));
    EXPECT_EQ(ids(store->categorizedEmails(10, receivedAt(2))), QStringList{"e1"});
}

} // namespace
