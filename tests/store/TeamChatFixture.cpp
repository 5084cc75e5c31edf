#include "TeamChatFixture.h"

#include "EmailStoreTestAccess.h"
#include "StoreSeeding.h"

#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

QTemporaryDir *s_folder = nullptr;

} // namespace

void TeamChatStoreTest::SetUpTestSuite()
{
    s_folder = new QTemporaryDir();
    ASSERT_TRUE(s_folder->isValid());
    StoreSeeding::openStore(databasePath());
}

void TeamChatStoreTest::TearDownTestSuite()
{
    delete s_folder;
    s_folder = nullptr;
}

QString TeamChatStoreTest::databasePath()
{
    return s_folder->filePath(QStringLiteral("mail.sqlite"));
}

void TeamChatStoreTest::SetUp()
{
    clock = std::make_shared<FakeClock>();
    store = StoreSeeding::openStore(databasePath(), clock);
    // The chat search index follows the message rows through its triggers.
    const EmailStore::Rows tables = rows("SELECT name FROM sqlite_master WHERE type = 'table' AND sql NOT LIKE "
                                         "'CREATE VIRTUAL%' AND name NOT LIKE 'team_chat_search%' "
                                         "AND (name LIKE 'team\\_%' ESCAPE '\\' OR name LIKE 'addon\\_project%' "
                                         "ESCAPE '\\' OR name IN ('grants'))");
    for (const EmailStore::Row &table : tables)
        exec("DELETE FROM \"" + table.value(QStringLiteral("name")).textValue().value().toUtf8() + "\"");
}

void TeamChatStoreTest::TearDown()
{
    store.reset();
}

void TeamChatStoreTest::addChannel(const ChannelRow &row)
{
    exec("INSERT INTO team_channels (id, name, created, deleted, archived) VALUES (?, ?, ?, ?, ?)",
         {row.id, row.name.isEmpty() && row.created ? row.id : row.name, row.created, row.deleted, row.archived});
}

void TeamChatStoreTest::addMessage(const MessageRow &row)
{
    exec("INSERT INTO team_chat_messages (id, channel_id, body, sender_member_id, sender_name, sent_at, seq, "
         "pending, mentions, refs, thread_root_id, deleted, mutation_hlc) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {row.id, row.channel, row.body, row.sender, row.sender.toUpper(), row.sentAt, row.seq, row.pending,
          row.mentions, row.refs, row.root, row.deleted, row.mutationHLC});
}

void TeamChatStoreTest::addReaction(const QString &messageId, const QString &member, const QString &reaction,
                                    bool active, const QString &hlc, const QString &opId)
{
    exec("INSERT INTO team_chat_reactions (message_id, member_id, reaction, active, hlc, op_id) "
         "VALUES (?, ?, ?, ?, ?, ?)",
         {messageId, member, reaction, active, hlc, opId});
}

void TeamChatStoreTest::exec(QByteArrayView sql, const EmailStore::Parameters &parameters)
{
    try {
        EmailStoreTestAccess::run(*store, sql, parameters);
    } catch (const StoreError &error) {
        ADD_FAILURE() << "SQL failed: " << error.message().toStdString() << "\n" << sql.toByteArray().toStdString();
    }
}

EmailStore::Rows TeamChatStoreTest::rows(QByteArrayView sql, const EmailStore::Parameters &parameters)
{
    return EmailStoreTestAccess::query(*store, sql, parameters);
}

QString TeamChatStoreTest::value(QByteArrayView sql, const EmailStore::Parameters &parameters)
{
    const EmailStore::Rows result = rows(sql, parameters);
    if (result.isEmpty())
        return QStringLiteral("(no row)");
    const EmailStore::Row &row = result.first();
    if (row.size() != 1) {
        ADD_FAILURE() << "value() expects one column";
        return QString();
    }
    const SQLValue cell = row.cbegin().value();
    switch (cell.kind()) {
    case SQLValue::Kind::null:
        return QStringLiteral("NULL");
    case SQLValue::Kind::integer:
        return QString::number(*cell.intValue());
    case SQLValue::Kind::real:
        return QString::number(*cell.realValue(), 'g', 17);
    case SQLValue::Kind::blob:
        return QString::fromUtf8(*cell.blobValue());
    case SQLValue::Kind::text:
        return *cell.textValue();
    }
    return QString();
}

qint64 TeamChatStoreTest::count(QByteArrayView sql, const EmailStore::Parameters &parameters)
{
    return value(sql, parameters).toLongLong();
}

std::string TeamChatStoreTest::storeErrorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const StoreError &error) {
        return error.localizedDescription().toStdString();
    }
    return "(no error)";
}

QByteArray TeamChatStoreTest::envelope(const QString &entity, const QString &entityId, const QString &kind,
                                       const QString &hlc, const QJsonObject &fields)
{
    const QJsonObject object{
        {QStringLiteral("v"), 1},
        {QStringLiteral("entity"), entity},
        {QStringLiteral("entityId"), entityId},
        {QStringLiteral("kind"), kind},
        {QStringLiteral("hlc"), hlc},
        {QStringLiteral("deviceId"), hlc.mid(19)},
        {QStringLiteral("fields"), fields},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString TeamChatStoreTest::stamp(qint64 millis, const QString &device)
{
    return QStringLiteral("%1-0000-%2").arg(millis, 13, 10, QLatin1Char('0')).arg(device);
}
