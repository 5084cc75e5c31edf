#include "SchemaInspection.h"
#include "TempDir.h"
#include "QtPrinters.h"

#include "store/EmailStore.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace SchemaTesting;

namespace {

class StoreSchemaOpeningTest : public TempDirTest
{
protected:
    QString databasePath() const { return path(QStringLiteral("Accounts/account/mail.sqlite")); }

    void openFresh()
    {
        EmailStore store(databasePath(), /*automaticBackupsEnabled=*/false);
        // Debian's SQLite has FTS5 with the trigram tokenizer.
        EXPECT_TRUE(store.acceleratedTextSearchAvailable());
    }
};

TEST_F(StoreSchemaOpeningTest, AFreshOpenCreatesEveryTableIndexTriggerAndFullTextTable)
{
    ASSERT_NO_THROW(openFresh());
    RawDatabase db(databasePath());
    ASSERT_EQ(db.openError(), QString());
    expectSchemaShape(db, {Source::script, Source::afterColumnAdditions, Source::opening});
}

// The ordering indexes the migrations add are unique only over numbered rows:
// rows not numbered yet (0) may share the value.
struct OrderCase
{
    const char *name;
    const char *rows;
    bool refused;
};

void PrintTo(const OrderCase &c, std::ostream *out)
{
    *out << c.name;
}

const OrderCase orderCases[] = {
    {"pending notepad mutations not yet numbered",
     "INSERT INTO team_note_pending_mutations (op_id, note_id, author_member_id, kind, hlc, "
     "operation_fingerprint) VALUES ('a', 'n', 'm', 'set', 'h', 'f'), ('b', 'n', 'm', 'set', 'h', 'f')",
     false},
    {"pending notepad mutations with one arrival position",
     "INSERT INTO team_note_pending_mutations (op_id, note_id, author_member_id, kind, hlc, "
     "operation_fingerprint, arrival_order) VALUES ('a', 'n', 'm', 'set', 'h', 'f', 5), "
     "('b', 'n', 'm', 'set', 'h', 'f', 5)",
     true},
    {"revisions with one observation position",
     "INSERT INTO team_note_revisions (op_id, note_id, root_id, author_member_id, kind, hlc, "
     "recorded_at, observation_order, application_order) VALUES "
     "('a', 'n', 'n', 'm', 'set', 'h', 0, 3, 1), ('b', 'n', 'n', 'm', 'set', 'h', 0, 3, 2)",
     true},
    {"revisions with one application position",
     "INSERT INTO team_note_revisions (op_id, note_id, root_id, author_member_id, kind, hlc, "
     "recorded_at, observation_order, application_order) VALUES "
     "('a', 'n', 'n', 'm', 'set', 'h', 0, 1, 4), ('b', 'n', 'n', 'm', 'set', 'h', 0, 2, 4)",
     true},
    {"revisions not yet numbered",
     "INSERT INTO team_note_revisions (op_id, note_id, root_id, author_member_id, kind, hlc, "
     "recorded_at) VALUES ('a', 'n', 'n', 'm', 'set', 'h', 0), ('b', 'n', 'n', 'm', 'set', 'h', 0)",
     false},
};

class StoreSchemaOrderTest : public StoreSchemaOpeningTest,
                             public ::testing::WithParamInterface<OrderCase>
{};

TEST_P(StoreSchemaOrderTest, NumberedRowsCannotShareAPosition)
{
    ASSERT_NO_THROW(openFresh());
    RawDatabase db(databasePath());
    const QString error = db.exec(GetParam().rows);
    if (GetParam().refused)
        EXPECT_TRUE(error.contains(QStringLiteral("UNIQUE constraint failed"))) << error.toStdString();
    else
        EXPECT_EQ(error, QString());
}

INSTANTIATE_TEST_SUITE_P(Schema, StoreSchemaOrderTest, ::testing::ValuesIn(orderCases),
                         [](const ::testing::TestParamInfo<OrderCase> &info) {
                             std::string name = info.param.name;
                             for (char &c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
