#pragma once

#include "FakeClock.h"
#include "QtPrinters.h"

#include "store/EmailStore.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

// The collaboration tables of one real account database, shared by every
// test of these suites: the database is opened once per test run and each
// test starts from an emptied collaboration mirror, outbox and sync
// metadata, with the fake clock back at its start.
class TeamCollabTest : public ::testing::Test
{
public:
    static void SetUpTestSuite();
    void SetUp() override;

    // The helpers are public so that the tests' own free helper functions
    // can build rows and payloads with them.

    static EmailStore &store();
    static FakeClock &clock();
    // The database file, to open further instances on it.
    static QString databasePath();

    // A clock stamp: 13 digits of milliseconds, a counter, a device.
    static QString hlc(qint64 millis, int counter = 0, const QString &device = QStringLiteral("dev-a"));
    // The operation envelope ("v" 1) as compact JSON.
    static QByteArray envelope(const QString &entity, const QString &entityID, const QString &kind,
                               const QJsonObject &fields, const QString &stamp = hlc(1000));

    // Queues an operation the way the entity operations do, with the
    // dependency metadata read from its payload.
    static void queue(const QString &opID, const QString &entityID, const QString &feature,
                      const QByteArray &payload, bool requiresChannelLifecycle = false);
    // Queues an operation with an explicit dependency.
    static void queueWithDependency(const QString &opID, const QString &entityID, const QString &feature,
                                    const QString &dependencyEntityID, bool isEntityCreate);

    static void exec(const QString &sql, const QStringList &parameters = {});
    // The first cell of the first row as text ("NULL" for NULL, "(no row)").
    static QString value(const QString &sql, const QStringList &parameters = {});
    // Rows joined: cells by "|", rows by " / ".
    static std::string rows(const QString &sql, const QStringList &parameters = {});
    static qint64 count(const QString &table, const QString &where = QStringLiteral("1 = 1"));

    // team_sync_meta
    static std::optional<QString> meta(const QString &key);
    static void setMeta(const QString &key, const QString &value);

    // A message row of the mirror.
    static void addMessage(const QString &id, const QString &channelID, const QString &sender = QStringLiteral("ann"),
                           std::optional<qint64> seq = std::nullopt);
    static void addChannel(const QString &id, const QString &name);

    // The StoreError message of `operation`, or "(no error)".
    static std::string storeErrorOf(const std::function<void()> &operation);
};
