#pragma once

#include "FakeClock.h"
#include "QtPrinters.h"

#include "store/EmailStore.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// An account database on a fake clock (2 March 2026, 09:00 UTC), read and
// seeded through the store's own connection with bound values.
//
// Creating a database runs the whole opening sequence, which costs far more
// than a test; so a suite shares one database file, and every test opens its
// own store on it (a new connection: no temporary triggers survive) and
// starts from empty tables.
class MailSyncTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    void exec(QByteArrayView sql, const EmailStore::Parameters &parameters = {});
    EmailStore::Rows rows(QByteArrayView sql, const EmailStore::Parameters &parameters = {});
    // The first column of the first row as text: "NULL", a number, the text
    // itself, or "(no row)".
    QString value(QByteArrayView sql, const EmailStore::Parameters &parameters = {});
    // The cells of every row, "|" between cells and " / " between rows.
    QString table(QByteArrayView sql, const EmailStore::Parameters &parameters = {});
    qint64 count(QByteArrayView sql, const EmailStore::Parameters &parameters = {});

    // A stored message; `folder` empty stores NULL (the inbox).
    void addEmail(const QString &itemId, const QString &folder = QString(),
                  const QString &internetMessageId = QString());
    // A change of one message as a sync page carries it.
    static SyncChange change(SyncChangeKind kind, const QString &itemId,
                             const QString &changeKey = QStringLiteral("ck-1"));

    double now() const;
    static double seconds(const QDateTime &time);
    // The StoreError message of `operation`, or "(no error)".
    static QString storeErrorOf(const std::function<void()> &operation);

    std::shared_ptr<FakeClock> clock;
    std::unique_ptr<EmailStore> store;

private:
    static QTemporaryDir *s_directory;
};
