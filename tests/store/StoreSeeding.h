#pragma once

#include "SchemaInspection.h"

#include "platform/Clock.h"
#include "store/EmailStore.h"

#include <QString>

#include <memory>

// Writing test rows straight into an account database over a second
// connection, the way another store instance or an older version would.
namespace StoreSeeding {

// An EmailStore without automatic backups on `path`, reading `clock`.
std::unique_ptr<EmailStore> openStore(const QString &path, std::shared_ptr<Clock> clock = Clock::system());

// Runs `sql`; fails the current test with SQLite's message when it fails.
void exec(SchemaTesting::RawDatabase &db, const QByteArray &sql);

// One message row; `folder` empty stores NULL (the inbox).
void insertEmail(SchemaTesting::RawDatabase &db, const QString &itemId, const QString &internetMessageId = QString(),
                 const QString &folder = QString(), const QString &changeKey = QString());

qint64 count(SchemaTesting::RawDatabase &db, const QByteArray &countQuery, const QStringList &parameters = {});

} // namespace StoreSeeding
