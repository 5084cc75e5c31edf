#include "TaskStoreFixture.h"

#include <gtest/gtest.h>

namespace {

class PersonSuggestionsTest : public TaskStoreTest
{
protected:
    // `count` received messages from `from`, the n-th dated `firstDate` + n.
    void receive(const QString &from, int count, const QString &name = QStringLiteral("Sender"),
                 double firstDate = 1000)
    {
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO emails (item_id, from_name, from_email, date_received) "
                            "SELECT '%2#' || i || '#' || hex(randomblob(4)), '%3', '%2', %4 + i FROM n")
                 .arg(count - 1)
                 .arg(from, name)
                 .arg(firstDate));
    }

    void send(const QString &recipients, const QString &date = QStringLiteral("5000"))
    {
        exec(QStringLiteral("INSERT INTO emails (item_id, from_email, recipients, is_outgoing, date_received) "
                            "VALUES (hex(randomblob(8)), 'me@lab.org', '%1', 1, %2)")
                 .arg(recipients, date));
    }

    QStringList suggested(qint64 limit = 12)
    {
        QStringList result;
        for (const PersonSuggestion &suggestion : store->personSuggestions(limit))
            result << suggestion.address;
        return result;
    }

    std::optional<PersonSuggestion> suggestion(const QString &address)
    {
        for (const PersonSuggestion &s : store->personSuggestions(100)) {
            if (s.address == address)
                return s;
        }
        return std::nullopt;
    }
};

TEST_F(PersonSuggestionsTest, ASenderNeedsThreeMessagesOrOneReply)
{
    receive("two@x.org", 2);
    receive("replied@x.org", 1);
    receive("three@x.org", 2);
    send("replied@x.org");
    EXPECT_EQ(suggested(), QStringList({"replied@x.org"}));

    receive("three@x.org", 1, "Sender", 2000);
    EXPECT_EQ(suggested(), QStringList({"replied@x.org", "three@x.org"}));
    EXPECT_TRUE(store->personSuggestions(0).isEmpty());
    EXPECT_EQ(suggested(1), QStringList({"replied@x.org"}));
}

TEST_F(PersonSuggestionsTest, PeoplesAddressesDismissalsAndBlockedSendersAreLeftOut)
{
    receive("Known@X.org", 3);
    receive("dismissed@x.org", 3);
    receive("blocked@x.org", 3);
    receive("kept@x.org", 3);
    exec("INSERT INTO person_addresses (address, person_id) VALUES ('known@x.org', 'p');"
         "INSERT INTO blocked_senders (address) VALUES ('blocked@x.org')");
    store->dismissPersonSuggestion("DISMISSED@x.org");
    store->dismissPersonSuggestion("dismissed@x.org");
    send("Known@x.org; DISMISSED@x.org");
    EXPECT_EQ(suggested(), QStringList({"kept@x.org"}));
    EXPECT_EQ(count("person_suggestion_dismissals"), 1);
}

TEST_F(PersonSuggestionsTest, RecipientListsAreSplitTrimmedAndCountedPerMention)
{
    send(" Ann@Lab.org ;;bob@lab.org; team-list ;", "6000");
    send("ann@lab.org\t; ann@lab.org", "7000");
    receive("ann@lab.org", 1, "Ann", 8000);
    const std::optional<PersonSuggestion> ann = suggestion("ann@lab.org");
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->sentCount, 3);
    EXPECT_EQ(ann->receivedCount, 1);
    EXPECT_EQ(ann->displayName, "Ann");
    EXPECT_EQ(ann->lastContact, QDateTime::fromSecsSinceEpoch(8000, Qt::UTC));

    const std::optional<PersonSuggestion> bob = suggestion("bob@lab.org");
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->displayName, "");
    EXPECT_EQ(bob->receivedCount, 0);
    EXPECT_EQ(bob->lastContact, QDateTime::fromSecsSinceEpoch(6000, Qt::UTC));
    EXPECT_EQ(suggested().size(), 2);
}

TEST_F(PersonSuggestionsTest, TheDisplayNameIsTheGreatestNameAndUndatedMailHasNoLastContact)
{
    exec("INSERT INTO emails (item_id, from_name, from_email) VALUES ('1', 'Bea Smith', 'bea@x.org'), "
         "('2', 'Bea', 'bea@x.org'), ('3', '', 'bea@x.org')");
    const std::optional<PersonSuggestion> bea = suggestion("bea@x.org");
    ASSERT_TRUE(bea);
    EXPECT_EQ(bea->displayName, "Bea Smith");
    EXPECT_FALSE(bea->lastContact);

    const QList<MailContact> contacts = store->mailContacts(10);
    ASSERT_EQ(contacts.size(), 1);
    EXPECT_EQ(contacts[0], (MailContact{"bea@x.org", "Bea Smith", 3, 0.0}));
}

TEST_F(PersonSuggestionsTest, ContactsWeighSentMailThriceAndCapReceivedMail)
{
    receive("newsletter@x.org", 80, "News", 1000);
    receive("colleague@x.org", 5, "Colleague", 1000);
    for (int i = 0; i < 20; ++i)
        send("colleague@x.org");
    receive("recent@x.org", 1, "Recent", 9000);
    receive("older@x.org", 1, "Older", 100);
    send("known@x.org", "50");
    exec("INSERT INTO person_addresses (address, person_id) VALUES ('known@x.org', 'p')");

    QStringList ranked;
    for (const MailContact &contact : store->mailContacts(2000))
        ranked << QStringLiteral("%1:%2").arg(contact.address).arg(contact.weight);
    EXPECT_EQ(ranked, QStringList({"colleague@x.org:65", "newsletter@x.org:50", "known@x.org:3", "recent@x.org:1",
                                   "older@x.org:1"}));
    EXPECT_EQ(store->mailContacts(1).size(), 1);
    EXPECT_TRUE(store->mailContacts(0).isEmpty());
}

} // namespace
