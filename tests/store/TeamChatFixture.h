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

// Channel ids shared by the chat tests: the channel a MessageRow is in unless
// told otherwise, and the workspace's general channel.
inline const QString kLab = QStringLiteral("lab");
inline const QString kGeneral = QStringLiteral("general-id");

// One team chat channel row as a pulled page or an older version would have
// stored it.
struct ChannelRow
{
    QString id;
    QString name = {}; // empty: the id
    bool created = true;
    bool deleted = false;
    bool archived = false;
};

// One team_chat_messages row; fields left out keep the values of an
// acknowledged root message of "ann" in the channel "lab".
struct MessageRow
{
    QString id;
    QString channel = QStringLiteral("lab");
    QString root = {};
    std::optional<qint64> seq = 1;
    QString sender = QStringLiteral("ann");
    double sentAt = 1000.0;
    bool deleted = false;
    bool pending = false;
    QString mentions = {};
    QString refs = {};
    QString body = QStringLiteral("text");
    QString mutationHLC = {};
};

// A real account database shared by the test suite (the full opening runs
// once); every test starts with empty collaboration tables, a store instance
// of its own and a fake clock.
class TeamChatStoreTest : public ::testing::Test
{
public:
    // An operation envelope as the chat builds it (members "v", "entity",
    // "entityId", "kind", "hlc", "deviceId", "fields").
    static QByteArray envelope(const QString &entity, const QString &entityId, const QString &kind,
                               const QString &hlc, const QJsonObject &fields);
    // A stamp at `millis` with counter 0 from device "dev".
    static QString stamp(qint64 millis, const QString &device = QStringLiteral("dev"));

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    void addChannel(const ChannelRow &row);
    void addMessage(const MessageRow &row);
    // Adds a response row as a pulled page would have stored it.
    void addReaction(const QString &messageId, const QString &member, const QString &reaction, bool active = true,
                     const QString &hlc = QStringLiteral("0000000000001-0000-dev"),
                     const QString &opId = QStringLiteral("op"));

    void exec(QByteArrayView sql, const EmailStore::Parameters &parameters = {});
    EmailStore::Rows rows(QByteArrayView sql, const EmailStore::Parameters &parameters = {});
    // The first cell of the first row as text ("NULL", "(no row)").
    QString value(QByteArrayView sql, const EmailStore::Parameters &parameters = {});
    qint64 count(QByteArrayView sql, const EmailStore::Parameters &parameters = {});

    // The StoreError message of `operation` ("(no error)" when none is thrown,
    // the kind's sentence for the kinds without payload).
    static std::string storeErrorOf(const std::function<void()> &operation);

    std::shared_ptr<FakeClock> clock;
    std::unique_ptr<EmailStore> store;

private:
    static QString databasePath();
};
