#include "StoreSeeding.h"

#include <gtest/gtest.h>

namespace StoreSeeding {

std::unique_ptr<EmailStore> openStore(const QString &path, std::shared_ptr<Clock> clock)
{
    return std::make_unique<EmailStore>(path, false, EmailStore::AttachmentFileRemover(), std::move(clock));
}

void exec(SchemaTesting::RawDatabase &db, const QByteArray &sql)
{
    const QString error = db.exec(sql);
    if (!error.isEmpty())
        ADD_FAILURE() << "SQL failed: " << error.toStdString() << "\n" << sql.toStdString();
}

void insertEmail(SchemaTesting::RawDatabase &db, const QString &itemId, const QString &internetMessageId,
                 const QString &folder, const QString &changeKey)
{
    const QList<QStringList> result =
        db.rows("INSERT INTO emails (item_id, internet_message_id, folder, change_key, subject, date_received) "
                "VALUES (?1, ?2, NULLIF(?3, ''), ?4, 'Subject of ' || ?1, 1700000000)",
                {itemId, internetMessageId, folder, changeKey});
    if (!result.isEmpty())
        ADD_FAILURE() << "insert failed: " << result.first().join(QLatin1Char(' ')).toStdString();
}

qint64 count(SchemaTesting::RawDatabase &db, const QByteArray &countQuery, const QStringList &parameters)
{
    bool ok = false;
    const qint64 value = db.value(countQuery, parameters).toLongLong(&ok);
    if (!ok)
        ADD_FAILURE() << "count failed: " << db.value(countQuery, parameters).toStdString();
    return value;
}

} // namespace StoreSeeding
