#include "TaskStoreFixture.h"

#include <gtest/gtest.h>

namespace {

QString blobLiteral(const EmbeddingVector &vector)
{
    return "x'" + QString::fromLatin1(EmbeddingMath::data(vector).toHex()) + "'";
}

class ClassifierTrainingTest : public TaskStoreTest
{
protected:
    QString spamRevision() { return value("SELECT revision FROM classifier_training_state WHERE kind = 'spam'"); }

    // A read incoming message with a body: implicit ham unless changed.
    void addReadEmail(const QString &id, const QString &assignments = QString())
    {
        addEmail(id, QStringLiteral("ann@example.org"),
                 "is_read = 1, body = 'Body of " + id + "'" + (assignments.isEmpty() ? "" : ", " + assignments));
    }

    void addTrainingRow(const char *table, const QString &itemId, const QString &label, int createdAt,
                        const QString &snapshot = QString())
    {
        exec(QStringLiteral("INSERT INTO %1 (item_id, label, text, created_at) VALUES ('%2', '%3', 'text %2', %4)")
                 .arg(table, itemId, label)
                 .arg(createdAt));
        if (!snapshot.isEmpty())
            exec(QStringLiteral("UPDATE %1 SET %2 WHERE item_id = '%3'").arg(table, snapshot, itemId));
    }

    QStringList ids(const QList<Email> &emails)
    {
        QStringList result;
        for (const Email &email : emails)
            result << email.id;
        return result;
    }
};

TEST_F(ClassifierTrainingTest, TheRevisionChangesWithLabelsAndTextsButNotWithVectorSnapshots)
{
    addEmail("m1");
    store->setSpamLabels({{"m1", SpamLabel::spam, "text one"}});
    const QString afterFirst = spamRevision();
    const QString created = value("SELECT created_at FROM spam_training");

    clock->advance(std::chrono::hours(1));
    store->setSpamLabels({{"m1", SpamLabel::spam, "text one"}});
    EXPECT_EQ(spamRevision(), afterFirst);

    EmbeddingProfile profile;
    profile.space = {"S"};
    profile.model = "model";
    Email snapshot;
    snapshot.id = "m1";
    EXPECT_EQ(store->saveEmbeddings({{snapshot, {1.0f, 2.0f}}}, profile), QSet<QString>({"m1"}));
    EXPECT_EQ(rows("SELECT space_id, dims, hex(vector) FROM spam_training"),
              "S|2|" + EmbeddingMath::data({1.0f, 2.0f}).toHex().toUpper().toStdString());
    EXPECT_EQ(spamRevision(), afterFirst);

    store->setSpamLabels({{"m1", SpamLabel::ham, "text one"}});
    const QString afterRelabel = spamRevision();
    EXPECT_NE(afterRelabel, afterFirst);
    store->setSpamLabels({{"m1", SpamLabel::ham, "text two"}});
    EXPECT_NE(spamRevision(), afterRelabel);
    EXPECT_EQ(value("SELECT created_at FROM spam_training"), created);
    // The relabelled row keeps its snapshot.
    EXPECT_EQ(value("SELECT dims FROM spam_training"), "2");
}

TEST_F(ClassifierTrainingTest, ABatchNamingAnUnknownMessageWritesNothing)
{
    addEmail("m1");
    addEmail("m3");
    const QString revision = spamRevision();
    EXPECT_EQ(storeErrorOf([&] {
                  store->setSpamLabels({{"m1", SpamLabel::spam, "a"}, {"gone", SpamLabel::spam, "b"},
                                        {"m3", SpamLabel::ham, "c"}});
              }),
              "the message no longer exists");
    EXPECT_EQ(count("spam_training"), 0);
    EXPECT_EQ(count("emails", "spam_label IS NOT NULL"), 0);
    EXPECT_EQ(spamRevision(), revision);
}

TEST_F(ClassifierTrainingTest, VerdictsLandOnTheCurrentMessageAndSetItsColumns)
{
    addEmail("new", "ann@example.org", "spam_suspected = 1, spam_score = 0.9, action_score = 0.3");
    exec("INSERT INTO email_identity_aliases (obsolete_item_id, current_item_id, migrated_at) VALUES ('old', 'new', 0)");
    store->setSpamLabels({{"old", SpamLabel::spam, "t"}});
    EXPECT_EQ(rows("SELECT spam_label, spam_suspected, spam_score FROM emails"), "spam|1|0.9");
    store->setSpamLabels({{"old", SpamLabel::ham, "t"}});
    EXPECT_EQ(rows("SELECT spam_label, spam_suspected, spam_score FROM emails"), "ham|0|0.9");

    store->setActionLabels({{"old", ActionLabel::actionRequired, "t"}});
    EXPECT_EQ(rows("SELECT action_label, action_score FROM emails"), "action_required|1.0");
    store->setActionLabels({{"new", ActionLabel::noAction, "t"}});
    EXPECT_EQ(rows("SELECT action_label, action_score FROM emails"), "no_action|0.0");
    EXPECT_EQ(rows("SELECT item_id, label FROM action_training"), "new|no_action");
    EXPECT_EQ(store->actionTrainingCounts(), (EmailStore::ActionTrainingCounts{0, 1}));
}

TEST_F(ClassifierTrainingTest, CorpusReadersOrderNewestFirstAndSkipUnreadableRows)
{
    addTrainingRow("spam_training", "b", "spam", 2);
    addTrainingRow("spam_training", "a", "ham", 2);
    addTrainingRow("spam_training", "c", "ham", 3);
    addTrainingRow("spam_training", "d", "eggs", 4);
    exec("INSERT INTO spam_training (item_id, label, text, created_at) VALUES ('e', 'spam', x'00', 5)");
    QStringList texts;
    for (const auto &example : store->spamTrainingCorpus())
        texts << example.text + ":" + toRaw(example.label);
    EXPECT_EQ(texts, QStringList({"text c:ham", "text a:ham", "text b:spam"}));
    EXPECT_EQ(store->spamTrainingCounts(), (EmailStore::SpamTrainingCounts{2, 2}));
    EXPECT_EQ(store->actionTrainingCounts(), (EmailStore::ActionTrainingCounts{0, 0}));
}

TEST_F(ClassifierTrainingTest, ImplicitHamTopsTheHamSideUpToTwiceTheSpamSide)
{
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
         "INSERT INTO emails (item_id, from_name, from_email, subject, body, is_read, date_received) "
         "SELECT printf('r%02d', i), 'Ann', 'ann@example.org', 'Hello', 'Body', 1, 1700000000 + i FROM n");
    const struct
    {
        int spam;
        int ham;
        qint64 cap;
        int implicit;
    } cases[] = {{10, 5, 100, 15}, {10, 25, 100, 0}, {10, 5, 3, 3}, {2, 0, -1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.spam << " spam, " << c.ham << " ham, cap " << c.cap);
        exec("DELETE FROM spam_training");
        for (int i = 0; i < c.spam; ++i)
            addTrainingRow("spam_training", QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), "spam", 100 + i);
        for (int i = 0; i < c.ham; ++i)
            addTrainingRow("spam_training", QStringLiteral("h%1").arg(i, 2, 10, QLatin1Char('0')), "ham", 100 + i);

        const ClassifierTrainingCorpus<SpamLabel> corpus = store->spamTrainingSnapshot({}, c.cap);
        ASSERT_EQ(corpus.texts.size(), c.spam + c.ham + c.implicit);
        ASSERT_EQ(corpus.labels.size(), corpus.texts.size());
        EXPECT_EQ(corpus.storeRevision, spamRevision());
        EXPECT_EQ(corpus.labels.count(SpamLabel::ham), c.ham + c.implicit);
        if (c.implicit > 0) {
            // Appended after the explicit rows, in the training-text form.
            EXPECT_EQ(corpus.texts[c.spam + c.ham], "from: Ann ann@example.org\nsubject: Hello\nBody");
            EXPECT_EQ(corpus.labels.last(), SpamLabel::ham);
        }
    }
}

TEST_F(ClassifierTrainingTest, ImplicitHamIsReadAcceptedMailOutsideJunkFolders)
{
    exec("INSERT INTO mail_folders (folder_id, display_name, updated_at) VALUES ('J', ' Junk E-Mail ', 0), ('W', 'Work', 0);"
         "INSERT INTO blocked_senders (address) VALUES ('blocked@example.org')");
    const struct
    {
        const char *id;
        const char *assignments;
        bool eligible;
    } cases[] = {
        {"base", "", true},
        {"score-079", "spam_score = 0.79", true},
        {"score-080", "spam_score = 0.8", false},
        {"suspected", "spam_suspected = 1", false},
        {"unread", "is_read = 0", false},
        {"outgoing", "is_outgoing = 1", false},
        {"no-body", "body = ''", false},
        {"verdict", "spam_label = 'ham'", false},
        {"junk-key", "folder = 'JunkEmail'", false},
        {"junk-name", "folder = 'folder:J'", false},
        {"work", "folder = 'folder:W'", true},
        {"excluded", "folder = 'folder:Spam-setting'", false},
        {"blocked", "from_email = 'Blocked@Example.org'", false},
        {"trained", "", false},
    };
    QStringList expected;
    for (const auto &c : cases) {
        addReadEmail(c.id, c.assignments);
        if (c.eligible)
            expected << c.id;
    }
    addTrainingRow("spam_training", "trained", "spam", 1);
    expected.sort();

    QStringList found = ids(store->implicitHamEmails(100, {"folder:Spam-setting"}));
    found.sort();
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(store->implicitHamEmails(0, {}).isEmpty());
}

TEST_F(ClassifierTrainingTest, ImplicitHamVectorsApplyTheLimitBeforeCheckingVectors)
{
    exec("INSERT INTO embedding_spaces (space_id, dims, created_at, updated_at) VALUES ('S', 2, 0, 0)");
    addReadEmail("a", "date_received = 3");
    addReadEmail("b", "date_received = 2");
    addReadEmail("c", "date_received = 1");
    exec("INSERT INTO embeddings (email_id, space_id, model, dims, vector) VALUES "
         "('a', 'S', 'm', 2, " + blobLiteral({0.0f, 0.0f}) + "), ('b', 'S', 'm', 2, " + blobLiteral({1.0f, 0.0f})
         + "), ('c', 'S', 'm', 2, " + blobLiteral({0.0f, 1.0f}) + ")");
    const QList<EmailStore::IdentifiedVector> vectors = store->implicitHamVectors({"S"}, 2, {});
    ASSERT_EQ(vectors.size(), 1);
    EXPECT_EQ(vectors[0], (EmailStore::IdentifiedVector{"b", {1.0f, 0.0f}}));
}

TEST_F(ClassifierTrainingTest, ExemplarsAreTheNewestValidVectorsOfEachLabelInTheLockedSpace)
{
    const QString snapshot = "space_id = 'S', dims = 2, vector = ";
    for (int i = 1; i <= 4; ++i)
        addTrainingRow("spam_training", QStringLiteral("s%1").arg(i), "spam", i,
                       snapshot + blobLiteral({float(i), 1.0f}));
    addTrainingRow("spam_training", "s5", "spam", 5, snapshot + blobLiteral({0.0f, 0.0f})); // invalid
    // A snapshot of another space gives way to the live vector in this one.
    addTrainingRow("spam_training", "h1", "ham", 1, "space_id = 'T', dims = 3, vector = x'00'");
    addTrainingRow("spam_training", "h2", "ham", 2);
    exec("INSERT INTO embeddings (email_id, space_id, model, dims, vector) VALUES ('h1', 'S', 'm', 2, "
         + blobLiteral({0.5f, 0.5f}) + ")");

    EXPECT_EQ(store->spamExemplarVectors({"S"}, 2), (EmailStore::SpamExemplarVectors{}));
    exec("INSERT INTO embedding_spaces (space_id, dims, created_at, updated_at) VALUES ('S', 2, 0, 0)");
    const EmailStore::SpamExemplarVectors exemplars = store->spamExemplarVectors({"S"}, 2);
    EXPECT_EQ(exemplars.spam, (QList<EmbeddingVector>{{4.0f, 1.0f}, {3.0f, 1.0f}}));
    EXPECT_EQ(exemplars.ham, (QList<EmbeddingVector>{{0.5f, 0.5f}}));
    EXPECT_EQ(store->spamExemplarVectors({"S"}, 0), (EmailStore::SpamExemplarVectors{}));
    EXPECT_EQ(store->actionExemplarVectors({"S"}, 2), (EmailStore::ActionExemplarVectors{}));
}

TEST_F(ClassifierTrainingTest, ScoresAreWrittenOnlyForTheCurrentRevisionAndOnlyOnUnlabelledMail)
{
    addEmail("a");
    addEmail("b", "ann@example.org", "spam_label = 'spam', spam_score = 0.5");
    addEmail("c");
    const QString revision = spamRevision();

    store->setSpamScores({{"a", 0.9}}, QStringLiteral("outdated"));
    EXPECT_EQ(count("emails", "spam_score IS NOT NULL"), 1);

    store->setSpamScores({{"a", 0.8}, {"b", 0.99}, {"c", 0.2}, {"missing", 1.0}}, revision);
    EXPECT_EQ(rows("SELECT item_id, spam_score, spam_suspected FROM emails ORDER BY item_id"),
              "a|0.8|1 / b|0.5|0 / c|0.2|0");
    store->setSpamScores({{"a", 0.1}}, std::nullopt);
    EXPECT_EQ(rows("SELECT spam_score, spam_suspected FROM emails WHERE item_id = 'a'"), "0.1|1");
    store->setSpamLabels({{"a", SpamLabel::ham, "t"}});
    EXPECT_EQ(rows("SELECT spam_score, spam_suspected FROM emails WHERE item_id = 'a'"), "0.1|0");

    store->setActionScores({{"a", 0.7}}, store->classifierTrainingRevision("action"));
    EXPECT_EQ(value("SELECT action_score FROM emails WHERE item_id = 'a'"), "0.7");
}

TEST_F(ClassifierTrainingTest, AMissingRevisionFailsReadsButNotAnEmptyScoreWrite)
{
    addEmail("a");
    exec("DELETE FROM classifier_training_state WHERE kind = 'spam'");
    const std::string noEmptyWriteError = storeErrorOf([&] { store->setSpamScores({}, QStringLiteral("x")); });
    const std::string revisionError = storeErrorOf([&] { store->classifierTrainingRevision("spam"); });
    const std::string writeError = storeErrorOf([&] { store->setSpamScores({{"a", 0.5}}, QStringLiteral("x")); });
    const std::string snapshotError = storeErrorOf([&] { store->spamTrainingSnapshot({}, 10); });
    exec("INSERT INTO classifier_training_state (kind, revision) VALUES ('spam', lower(hex(randomblob(16))))");
    EXPECT_EQ(noEmptyWriteError, "(no error)");
    EXPECT_EQ(revisionError, "missing classifier training revision");
    EXPECT_EQ(writeError, "missing classifier training revision");
    EXPECT_EQ(snapshotError, "missing classifier training revision");
    EXPECT_EQ(value("SELECT COALESCE(spam_score, 'NULL') FROM emails"), "NULL");
}

TEST_F(ClassifierTrainingTest, ClearingScoresKeepsLabelledMailAndRefusesUnknownKinds)
{
    addEmail("a", "ann@example.org", "spam_score = 0.9, spam_suspected = 1, action_score = 0.4");
    addEmail("b", "ann@example.org", "spam_label = 'spam', spam_score = 0.95");
    EXPECT_EQ(storeErrorOf([&] { store->clearClassifierScores("Spam"); }), "unknown classifier");
    store->clearClassifierScores("spam");
    EXPECT_EQ(rows("SELECT item_id, COALESCE(spam_score, 'NULL'), spam_suspected, COALESCE(action_score, 'NULL') "
                   "FROM emails ORDER BY item_id"),
              "a|NULL|1|0.4 / b|0.95|0|NULL");
    store->clearClassifierScores("action");
    EXPECT_EQ(count("emails", "action_score IS NOT NULL"), 0);
}

TEST_F(ClassifierTrainingTest, ScoringPagesWalkUnscoredIncomingMailByIdentifier)
{
    addEmail("a");
    addEmail("b", "ann@example.org", "spam_label = 'ham'");
    addEmail("c", "ann@example.org", "spam_score = 0.1, action_label = 'no_action'");
    addEmail("d");
    addEmail("e", "me@example.org", "is_outgoing = 1");
    EXPECT_EQ(ids(store->emailsForSpamScoringPage(std::nullopt, 10)), QStringList({"a", "d"}));
    EXPECT_EQ(ids(store->emailsForSpamScoringPage(QStringLiteral("a"), 1)), QStringList({"d"}));
    EXPECT_TRUE(store->emailsForSpamScoringPage(QStringLiteral("d"), 10).isEmpty());
    EXPECT_EQ(ids(store->emailsForActionScoringPage(std::nullopt, 10)), QStringList({"a", "b", "d"}));
}

TEST_F(ClassifierTrainingTest, TheTrainingTextKeepsTheFirstGraphemeClustersOfTheBody)
{
    const QString accented = QStringLiteral("e\u0301"); // one user-perceived character
    const QString body = QString(1499, QLatin1Char('a')) + accented + QStringLiteral("zzz");
    EXPECT_EQ(EmailStore::classifierTrainingText("", "x@y.org", "Hi", body),
              "from:  x@y.org\nsubject: Hi\n" + QString(1499, QLatin1Char('a')) + accented);
    EXPECT_EQ(EmailStore::classifierTrainingText("Ann", "a@y.org", "", "short"), "from: Ann a@y.org\nsubject: \nshort");
}

} // namespace
