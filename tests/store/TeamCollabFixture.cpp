#include "TeamCollabFixture.h"

#include "EmailStoreTestAccess.h"
#include "StoreSeeding.h"

#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

struct SharedDatabase
{
    QTemporaryDir directory;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::unique_ptr<EmailStore> store;
};

SharedDatabase &shared()
{
    static SharedDatabase database;
    return database;
}

QString cellText(const SQLValue &value)
{
    switch (value.kind()) {
    case SQLValue::Kind::null:
        return QStringLiteral("NULL");
    case SQLValue::Kind::integer:
        return QString::number(*value.intValue());
    case SQLValue::Kind::real:
        return QString::number(*value.realValue(), 'g', 17);
    case SQLValue::Kind::text:
        return *value.textValue();
    case SQLValue::Kind::blob:
        return QString::fromUtf8(*value.blobValue());
    }
    return QString();
}

EmailStore::Parameters textParameters(const QStringList &parameters)
{
    EmailStore::Parameters values;
    for (const QString &parameter : parameters)
        values.append(parameter);
    return values;
}

} // namespace

void TeamCollabTest::SetUpTestSuite()
{
    SharedDatabase &database = shared();
    if (database.store)
        return;
    ASSERT_TRUE(database.directory.isValid());
    database.store = StoreSeeding::openStore(database.directory.filePath(QStringLiteral("mail.sqlite")),
                                             database.clock);
}

void TeamCollabTest::SetUp()
{
    clock().setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
    store().teamResetLocalData();
    exec(QStringLiteral("DELETE FROM addon_installations"));
    store().projectChatEnsureSchema();
    exec(QStringLiteral("DELETE FROM addon_project_chat_discarded_operations"));
}

EmailStore &TeamCollabTest::store()
{
    return *shared().store;
}

FakeClock &TeamCollabTest::clock()
{
    return *shared().clock;
}

QString TeamCollabTest::databasePath()
{
    return shared().directory.filePath(QStringLiteral("mail.sqlite"));
}

QString TeamCollabTest::hlc(qint64 millis, int counter, const QString &device)
{
    return QStringLiteral("%1-%2-%3")
        .arg(millis, 13, 10, QLatin1Char('0'))
        .arg(counter, 4, 16, QLatin1Char('0'))
        .arg(device);
}

QByteArray TeamCollabTest::envelope(const QString &entity, const QString &entityID, const QString &kind,
                                    const QJsonObject &fields, const QString &stamp)
{
    const QJsonObject object{{QStringLiteral("v"), 1},
                             {QStringLiteral("entity"), entity},
                             {QStringLiteral("entityId"), entityID},
                             {QStringLiteral("kind"), kind},
                             {QStringLiteral("hlc"), stamp},
                             {QStringLiteral("deviceId"), stamp.mid(19)},
                             {QStringLiteral("fields"), fields}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void TeamCollabTest::queue(const QString &opID, const QString &entityID, const QString &feature,
                           const QByteArray &payload, bool requiresChannelLifecycle)
{
    TeamOutboxOperation operation{opID, entityID, feature, payload, EmailStore::teamOutboxDependencyMetadata(payload),
                                  requiresChannelLifecycle};
    ASSERT_TRUE(EmailStoreTestAccess::enqueueOutboxOperation(store(), operation));
}

void TeamCollabTest::queueWithDependency(const QString &opID, const QString &entityID, const QString &feature,
                                         const QString &dependencyEntityID, bool isEntityCreate)
{
    TeamOutboxOperation operation{opID,
                                  entityID,
                                  feature,
                                  QByteArrayLiteral("{}"),
                                  TeamOutboxDependency{dependencyEntityID, isEntityCreate},
                                  false};
    ASSERT_TRUE(EmailStoreTestAccess::enqueueOutboxOperation(store(), operation));
}

void TeamCollabTest::exec(const QString &sql, const QStringList &parameters)
{
    EmailStoreTestAccess::run(store(), sql.toUtf8(), textParameters(parameters));
}

QString TeamCollabTest::value(const QString &sql, const QStringList &parameters)
{
    const EmailStore::Rows result = EmailStoreTestAccess::query(store(), sql.toUtf8(), textParameters(parameters));
    if (result.isEmpty())
        return QStringLiteral("(no row)");
    const EmailStore::Row &row = result.first();
    // A single-column query: the row has one cell.
    return row.isEmpty() ? QString() : cellText(row.cbegin().value());
}

std::string TeamCollabTest::rows(const QString &sql, const QStringList &parameters)
{
    // Column order is kept by reading the statement directly.
    sqlite3 *db = EmailStoreTestAccess::connection(store());
    EmailStore::Statement statement = EmailStore::prepare(db, sql.toUtf8(), textParameters(parameters));
    QStringList lines;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const EmailStore::Row row = EmailStore::readRow(statement);
        QStringList cells;
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            cells.append(cellText(row.value(QString::fromUtf8(sqlite3_column_name(statement, column)))));
        lines.append(cells.join(QLatin1Char('|')));
    }
    return lines.join(QStringLiteral(" / ")).toStdString();
}

qint64 TeamCollabTest::count(const QString &table, const QString &where)
{
    return value(QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + where).toLongLong();
}

std::optional<QString> TeamCollabTest::meta(const QString &key)
{
    const QString stored = value(QStringLiteral("SELECT value FROM team_sync_meta WHERE key = ?"), {key});
    if (stored == QLatin1String("(no row)"))
        return std::nullopt;
    return stored;
}

void TeamCollabTest::setMeta(const QString &key, const QString &value)
{
    exec(QStringLiteral("INSERT OR REPLACE INTO team_sync_meta (key, value) VALUES (?, ?)"), {key, value});
}

void TeamCollabTest::addMessage(const QString &id, const QString &channelID, const QString &sender,
                                std::optional<qint64> seq)
{
    exec(QStringLiteral("INSERT INTO team_chat_messages (id, channel_id, body, sender_member_id, sent_at, seq) "
                        "VALUES (?, ?, 'hello', ?, 1000, NULLIF(?, ''))"),
         {id, channelID, sender, seq ? QString::number(*seq) : QString()});
}

void TeamCollabTest::addChannel(const QString &id, const QString &name)
{
    exec(QStringLiteral("INSERT INTO team_channels (id, name) VALUES (?, ?)"), {id, name});
}

std::string TeamCollabTest::storeErrorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const StoreError &error) {
        return error.message().isEmpty() ? error.localizedDescription().toStdString() : error.message().toStdString();
    }
    return "(no error)";
}
