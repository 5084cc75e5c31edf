#include "EmailStoreTestAccess.h"
#include "TaskStoreFixture.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

EmbeddingVector filled(qsizetype length, float value = 0.5f)
{
    return EmbeddingVector(length, value);
}

QString blobLiteral(const EmbeddingVector &vector)
{
    return "x'" + QString::fromLatin1(EmbeddingMath::data(vector).toHex()) + "'";
}

EmbeddingProfile preserving(const QString &space)
{
    EmbeddingProfile profile;
    profile.space = {space};
    profile.model = "hosted-model";
    return profile;
}

EmbeddingProfile truncating(const QString &space, qint64 dimensions)
{
    EmbeddingProfile profile;
    profile.space = {space};
    profile.model = "local-model";
    profile.vectorStorage = EmbeddingProfile::VectorStorage::truncateAndL2Normalize(dimensions);
    return profile;
}

class MailEmbeddingsTest : public TaskStoreTest
{
protected:
    // The message as it is stored now.
    Email snapshot(const QString &id)
    {
        Email email;
        email.id = id;
        email.changeKey = value("SELECT change_key FROM emails WHERE item_id = ?", {id});
        email.body = value("SELECT body FROM emails WHERE item_id = ?", {id});
        return email;
    }

    void lockSpace(const QString &space, int dims)
    {
        exec(QStringLiteral("INSERT INTO embedding_spaces (space_id, dims, created_at, updated_at) "
                            "VALUES ('%1', %2, 0, 0)")
                 .arg(space)
                 .arg(dims));
    }

    void putVector(const QString &emailId, const QString &space, const EmbeddingVector &vector, double createdAt = 0)
    {
        exec(QStringLiteral("INSERT OR REPLACE INTO embeddings (email_id, space_id, model, dims, vector, created_at) "
                            "VALUES ('%1', '%2', 'm', %3, %4, %5)")
                 .arg(emailId, space)
                 .arg(vector.size())
                 .arg(blobLiteral(vector))
                 .arg(createdAt));
    }

    static EmbeddingDimensionMismatchError mismatchOf(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const EmbeddingDimensionMismatchError &error) {
            return error;
        }
        ADD_FAILURE() << "no dimension mismatch";
        return EmbeddingDimensionMismatchError({}, 0, 0);
    }

    QStringList matchIds(const QList<EmailStore::SemanticMatch> &matches)
    {
        QStringList ids;
        for (const EmailStore::SemanticMatch &match : matches)
            ids << match.id;
        return ids;
    }
};

TEST_F(MailEmbeddingsTest, ABatchOfMixedLengthsIsRefusedWholeAndLocksNothing)
{
    addEmail("a");
    addEmail("b");
    const EmbeddingDimensionMismatchError error = mismatchOf([&] {
        store->saveEmbeddings({{snapshot("a"), filled(1024)}, {snapshot("b"), filled(768)}}, preserving("S"));
    });
    EXPECT_EQ(error, EmbeddingDimensionMismatchError({"S"}, 768, 1024));
    EXPECT_EQ(count("embeddings"), 0);
    EXPECT_EQ(count("embedding_spaces"), 0);
}

TEST_F(MailEmbeddingsTest, APreservingSpaceIsLockedByItsFirstBatchForGood)
{
    addEmail("a");
    addEmail("b");
    EXPECT_EQ(store->saveEmbeddings({{snapshot("a"), filled(1536)}}, preserving("S")), QSet<QString>({"a"}));
    EXPECT_EQ(rows("SELECT space_id, dims, model FROM embedding_spaces"), "S|1536|hosted-model");

    const EmbeddingDimensionMismatchError error =
        mismatchOf([&] { store->saveEmbeddings({{snapshot("b"), filled(3072)}}, preserving("S")); });
    EXPECT_EQ(error.expected(), 1536);
    EXPECT_EQ(error.actual(), 3072);
    EXPECT_EQ(error.localizedDescription(),
              "The embedding provider returned 3072 dimensions, but this index is locked to 1536. Re-select the "
              "embedding model before rebuilding the index.");
    EXPECT_EQ(rows("SELECT email_id, dims FROM embeddings"), "a|1536");
    // Another space is locked on its own.
    EXPECT_EQ(store->saveEmbeddings({{snapshot("b"), filled(3072)}}, preserving("T")), QSet<QString>({"b"}));
}

TEST_F(MailEmbeddingsTest, ATruncatingSpaceStoresUnitVectorsOfItsDimensionAndOrphansOthers)
{
    addEmail("long");
    addEmail("short");
    addEmail("old");
    lockSpace("L", 768);
    putVector("old", "L", filled(768));

    EmbeddingVector raw;
    for (int i = 0; i < 1024; ++i)
        raw.append(i < 512 ? 2.0f : 100.0f);
    const QSet<QString> stored = store->saveEmbeddings(
        {{snapshot("long"), raw}, {snapshot("short"), filled(256)}}, truncating("L", 512));
    EXPECT_EQ(stored, QSet<QString>({"long"}));
    EXPECT_EQ(rows("SELECT space_id, dims, model FROM embedding_spaces"), "L|512|local-model");
    EXPECT_EQ(rows("SELECT email_id, space_id, dims FROM embeddings ORDER BY email_id"), "long|L|512 / old||768");

    const EmbeddingVector vector = store->embeddingVectors({"long"}, {"L"}).value("long");
    ASSERT_EQ(vector.size(), 512);
    EXPECT_FLOAT_EQ(vector[0], float(1.0 / std::sqrt(512.0)));
    QStringList needing;
    for (const Email &email : store->emailsNeedingEmbeddings({"L"}, local(2026, 1, 1), 10))
        needing << email.id;
    needing.sort();
    EXPECT_EQ(needing, QStringList({"old", "short"}));
}

TEST_F(MailEmbeddingsTest, UnusableVectorsAndChangedMessagesAreNotStored)
{
    for (const char *id : {"nan", "zero", "changed-key", "changed-body", "sent", "blocked", "fine"})
        addEmail(id);
    EmbeddingVector withNaN = filled(4);
    withNaN[2] = std::numeric_limits<float>::quiet_NaN();
    const QList<EmailStore::EmbeddingInput> invalidOnly{{snapshot("nan"), withNaN}, {snapshot("zero"), filled(4, 0)}};
    EXPECT_TRUE(store->saveEmbeddings(invalidOnly, preserving("S")).isEmpty());
    EXPECT_EQ(count("embedding_spaces"), 0);

    QList<EmailStore::EmbeddingInput> batch;
    for (const char *id : {"changed-key", "changed-body", "sent", "blocked", "fine"})
        batch.append({snapshot(id), filled(4)});
    exec("UPDATE emails SET change_key = 'CK2' WHERE item_id = 'changed-key';"
         "UPDATE emails SET body = 'edited' WHERE item_id = 'changed-body';"
         "UPDATE emails SET is_outgoing = 1 WHERE item_id = 'sent';"
         "UPDATE emails SET from_email = 'spam@example.org' WHERE item_id = 'blocked';"
         "INSERT INTO blocked_senders (address) VALUES ('spam@example.org')");
    EXPECT_EQ(store->saveEmbeddings(batch, preserving("S")), QSet<QString>({"fine"}));

    // When every message changed, nothing is locked either.
    EXPECT_TRUE(store->saveEmbeddings({{snapshot("blocked"), filled(8)}}, preserving("U")).isEmpty());
    EXPECT_EQ(rows("SELECT space_id FROM embedding_spaces"), "S");
}

TEST_F(MailEmbeddingsTest, CoverageCountsOnlyWellFormedVectorsOfTheSpace)
{
    lockSpace("S", 768);
    addEmail("good");
    addEmail("short-blob");
    addEmail("other-space");
    addEmail("outgoing", "me@example.org", "is_outgoing = 1");
    addEmail("before", "ann@example.org", "date_received = " + secs(local(2025, 12, 31)));
    putVector("good", "S", filled(768));
    exec("INSERT INTO embeddings (email_id, space_id, model, dims, vector) "
         "VALUES ('short-blob', 'S', 'm', 768, zeroblob(3000))");
    putVector("other-space", "T", filled(768));

    EXPECT_EQ(store->embeddingCoverage({"S"}, local(2026, 1, 1)), (EmailStore::EmbeddingCoverage{1, 3}));
    QStringList needing;
    for (const Email &email : store->emailsNeedingEmbeddings({"S"}, local(2026, 1, 1), 10))
        needing << email.id;
    needing.sort();
    EXPECT_EQ(needing, QStringList({"other-space", "short-blob"}));
    EXPECT_EQ(store->emailsNeedingEmbeddings({"S"}, local(2026, 1, 1), 1).size(), 1);
}

TEST_F(MailEmbeddingsTest, SimilaritySearchRanksByCosineThenIdentifierAndKeepsTheBest)
{
    lockSpace("S", 2);
    for (const char *id : {"m-a", "m-b", "m-c", "m-d", "m-blocked", "m-invalid"})
        addEmail(id);
    exec("UPDATE emails SET from_email = 'x@spam.org' WHERE item_id = 'm-blocked';"
         "INSERT INTO blocked_senders (address) VALUES ('x@spam.org')");
    putVector("m-b", "S", {1.0f, 0.0f});
    putVector("m-a", "S", {2.0f, 0.0f});        // same direction as m-b
    putVector("m-c", "S", {1.0f, 1.0f});        // 0.707
    putVector("m-d", "S", {-1.0f, 0.0f});       // -1
    putVector("m-blocked", "S", {1.0f, 0.0f});
    putVector("m-invalid", "S", {NAN, 0.0f});

    const QList<EmailStore::SemanticMatch> all = store->semanticMatches({3.0f, 0.0f}, {"S"}, 10, -1.0);
    EXPECT_EQ(matchIds(all), QStringList({"m-a", "m-b", "m-c", "m-d"}));
    EXPECT_NEAR(all[2].similarity, std::sqrt(0.5), 1e-6);

    EXPECT_EQ(matchIds(store->semanticMatches({3.0f, 0.0f}, {"S"}, 1, 0.0)), QStringList({"m-a"}));
    EXPECT_EQ(matchIds(store->semanticMatches({1.0f, 1.0f}, {"S"}, 3, 0.7)),
              QStringList({"m-c", "m-a", "m-b"}));
    EXPECT_TRUE(store->semanticMatches({1.0f, 0.0f}, {"S"}, 0, -1.0).isEmpty());
    EXPECT_TRUE(store->semanticMatches({0.0f, 0.0f}, {"S"}, 10, -1.0).isEmpty());

    // A query of another length scores 0 against every row.
    EXPECT_EQ(store->semanticMatches({1.0f, 0.0f, 0.0f}, {"S"}, 10, 0.0).size(), 4);
    EXPECT_TRUE(store->semanticMatches({1.0f, 0.0f, 0.0f}, {"S"}, 10, 0.01).isEmpty());
}

TEST_F(MailEmbeddingsTest, ACancelledSearchStopsWithTheCancellationError)
{
    lockSpace("S", 2);
    addEmail("m");
    putVector("m", "S", {1.0f, 0.0f});
    CancellationToken token;
    EXPECT_EQ(store->semanticMatches({1.0f, 0.0f}, {"S"}, 5, 0.0, &token).size(), 1);
    token.cancel();
    EXPECT_THROW(store->semanticMatches({1.0f, 0.0f}, {"S"}, 5, 0.0, &token), CancellationError);
}

TEST_F(MailEmbeddingsTest, VectorsByIdentifierAreReadFiveHundredAtATime)
{
    lockSpace("S", 2);
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
         "INSERT INTO emails (item_id, from_email) SELECT printf('m%04d', i), 'ann@example.org' FROM n");
    putVector("m0001", "S", {1.0f, 2.0f});
    putVector("m0700", "S", {3.0f, 4.0f});
    putVector("m1200", "S", {0.0f, 0.0f}); // invalid
    putVector("m0002", "T", {1.0f, 2.0f}); // another space
    exec("UPDATE emails SET from_email = 'x@spam.org' WHERE item_id = 'm1100';"
         "INSERT INTO blocked_senders (address) VALUES ('x@spam.org')");
    putVector("m1100", "S", {1.0f, 1.0f});
    QStringList ids;
    for (int i = 1; i <= 1200; ++i)
        ids << QString::asprintf("m%04d", i);

    StatementLog log(EmailStoreTestAccess::connection(*store));
    const QHash<QString, EmbeddingVector> vectors = store->embeddingVectors(ids, {"S"});
    EXPECT_EQ(log.countContaining("e.email_id IN ("), 3);
    EXPECT_EQ(vectors, (QHash<QString, EmbeddingVector>{{"m0001", {1.0f, 2.0f}}, {"m0700", {3.0f, 4.0f}}}));
    EXPECT_TRUE(store->embeddingVectors({}, {"S"}).isEmpty());
}

TEST_F(MailEmbeddingsTest, PositiveExamplesAreConfirmationsNeitherReversedNorLaterDismissed)
{
    lockSpace("S", 2);
    const struct
    {
        const char *id;
        const char *feedback; // todo_feedback rows: (id, todo_id, event)
        const char *reversals;
        bool positive;
    } cases[] = {
        {"confirmed", "(1, 't1', 'confirmed')", "", true},
        {"reversed", "(2, 't2', 'completed')", "(2, 3)", false},
        {"dismissed-later", "(4, 't4', 'confirmed'), (5, 't4', 'dismissed')", "", false},
        {"dismissal-undone", "(6, 't6', 'priority_raised'), (7, 't6', 'not_todo')", "(7, 8)", true},
        {"other-task-dismissed", "(9, 't9', 'confirmed'), (10, 'tX', 'dismissed')", "", true},
        {"mail-only-dismissed", "(11, NULL, 'confirmed'), (12, NULL, 'dismissed')", "", false},
        {"never-confirmed", "(13, 't13', 'priority_lowered')", "", false},
    };
    int created = 0;
    for (const auto &c : cases) {
        addEmail(c.id);
        putVector(c.id, "S", {1.0f, float(++created)}, created);
        exec(QStringLiteral("INSERT INTO todo_feedback (id, todo_id, event, email_id) SELECT column1, column2, "
                            "column3, '%1' FROM (VALUES %2)")
                 .arg(c.id, c.feedback));
        if (*c.reversals)
            exec(QStringLiteral("INSERT INTO todo_feedback_reversals (feedback_id, reversed_by) VALUES %1")
                     .arg(c.reversals));
    }
    // Newest vector first.
    EXPECT_EQ(store->positiveExampleVectors({"S"}, 10),
              (QList<EmbeddingVector>{{1.0f, 5.0f}, {1.0f, 4.0f}, {1.0f, 1.0f}}));
    EXPECT_EQ(store->positiveExampleVectors({"S"}, 1), (QList<EmbeddingVector>{{1.0f, 5.0f}}));
}

TEST(EmbeddingMathTest, StoredFormAndVectorChecks)
{
    EXPECT_EQ(EmbeddingMath::data({1.0f}), QByteArray::fromHex("0000803F"));
    EXPECT_TRUE(EmbeddingMath::vector(QByteArray()).isEmpty());
    EXPECT_TRUE(EmbeddingMath::vector(QByteArray(6, '\0')).isEmpty());
    EXPECT_EQ(EmbeddingMath::vector(QByteArray::fromHex("0000803F000000C0")), (EmbeddingVector{1.0f, -2.0f}));

    EXPECT_FALSE(EmbeddingMath::validatedVector({}));
    EXPECT_FALSE(EmbeddingMath::validatedVector({0.0f, 0.0f}));
    EXPECT_FALSE(EmbeddingMath::validatedVector({1.0f, NAN}));
    EXPECT_TRUE(EmbeddingMath::validatedVector({std::numeric_limits<float>::max(), 1.0f}));

    EXPECT_EQ(EmbeddingMath::truncatedAndL2NormalizedVector({3.0f, 4.0f}, 2), (EmbeddingVector{0.6f, 0.8f}));
    EXPECT_FALSE(EmbeddingMath::truncatedAndL2NormalizedVector({3.0f, 4.0f}, 3));
    EXPECT_FALSE(EmbeddingMath::truncatedAndL2NormalizedVector({3.0f, 4.0f}, 0));
    EXPECT_FALSE(EmbeddingMath::truncatedAndL2NormalizedVector({0.0f, 0.0f, 1.0f}, 2));
    EXPECT_FALSE(EmbeddingMath::truncatedAndL2NormalizedVector({1.0f, 0.0f, INFINITY}, 2));

    EXPECT_EQ(EmbeddingMath::cosineSimilarity({1.0f, 0.0f}, {0.0f, 1.0f}), 0.0);
    EXPECT_NEAR(EmbeddingMath::cosineSimilarity({1.0f, 2.0f}, {2.0f, 4.0f}), 1.0, 1e-12);
    EXPECT_EQ(EmbeddingMath::cosineSimilarity({1.0f}, {1.0f, 0.0f}), 0.0);
    EXPECT_EQ(EmbeddingMath::cosineSimilarity({0.0f, 0.0f}, {1.0f, 1.0f}), 0.0);
}

} // namespace
