#include "notifications/NotificationManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// A notification service on the test's private session bus, on a connection
// of its own as a real one would be.
class FakeNotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList summaries;
    QStringList bodies;
    QList<QStringList> actions;
    uint nextID = 41;

public slots:
    QString GetServerInformation() { return QStringLiteral("fake"); }
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actionList, const QVariantMap &, int)
    {
        summaries << summary;
        bodies << body;
        actions << actionList;
        return ++nextID;
    }

signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};

bool notificationManagerDeliverUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return done();
}

void deliverAWhile()
{
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class NotificationManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (run through scripts/test-session)";
    }

    void TearDown() override
    {
        if (m_serviceBus) {
            m_serviceBus->unregisterObject(NotificationManager::kPath);
            m_serviceBus->unregisterService(NotificationManager::kService);
            QDBusConnection::disconnectFromBus(m_serviceBus->name());
        }
    }

    FakeNotificationService *startService()
    {
        m_serviceBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("fake-notifications-") + QUuid::createUuid().toString()));
        EXPECT_TRUE(m_serviceBus->registerObject(NotificationManager::kPath, &m_service,
                                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        EXPECT_TRUE(m_serviceBus->registerService(NotificationManager::kService));
        return &m_service;
    }

    void emitFromService(const QString &signal, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(NotificationManager::kPath, NotificationManager::kInterface,
                                                          signal);
        message.setArguments(arguments);
        m_serviceBus->send(message);
    }

    FakeNotificationService m_service;
    std::unique_ptr<QDBusConnection> m_serviceBus;
};

TEST_F(NotificationManagerTest, WithoutAServiceItIsQuietlyUnavailable)
{
    NotificationManager manager(QDBusConnection::sessionBus());
    bool answered = false;
    QObject::connect(&manager, &NotificationManager::availabilityChanged, [&] { answered = true; });
    manager.probe();
    deliverAWhile();
    EXPECT_FALSE(manager.isAvailable());
    EXPECT_FALSE(answered);
    // Showing does nothing (and does not fail).
    manager.showTeamChat({}, QStringLiteral("t"), QStringLiteral("b"));
}

TEST_F(NotificationManagerTest, ActivatingANotificationOpensItsTargetOnce)
{
    FakeNotificationService *service = startService();
    NotificationManager manager(QDBusConnection::sessionBus());
    manager.probe();
    ASSERT_TRUE(notificationManagerDeliverUntil([&] { return manager.isAvailable(); }));

    QList<TeamChatNotificationTarget> chats;
    QList<TeamTaskNotificationTarget> tasks;
    manager.openTeamChatHandler = [&](const TeamChatNotificationTarget &target) { chats << target; };
    manager.openTeamTaskHandler = [&](const TeamTaskNotificationTarget &target) { tasks << target; };

    const TeamChatNotificationTarget chat{QStringLiteral("6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5f"), QStringLiteral("ws"),
                                          QStringLiteral("general"), QStringLiteral("m1"), std::nullopt};
    manager.showTeamChat(chat, QStringLiteral("Grace"), QStringLiteral("<b>hi</b> & bye"));
    ASSERT_TRUE(notificationManagerDeliverUntil([&] { return service->summaries.size() == 1; }));
    EXPECT_EQ(service->bodies.first(), QStringLiteral("&lt;b&gt;hi&lt;/b&gt; &amp; bye"));
    EXPECT_TRUE(service->actions.first().contains(QStringLiteral("default")));
    const uint chatID = service->nextID;

    const TeamTaskNotificationTarget task{QStringLiteral("6f1c9f4e-2d3b-4a5c-8e7f-0a1b2c3d4e5f"), QStringLiteral("ws"),
                                          QStringLiteral("t1"), QStringLiteral("op1")};
    manager.showTeamTask(task, QStringLiteral("Task"), QStringLiteral("assigned"));
    ASSERT_TRUE(notificationManagerDeliverUntil([&] { return service->summaries.size() == 2; }));
    const uint taskID = service->nextID;
    deliverAWhile();

    // Dismissing the task notification opens nothing; another application's
    // notification is none of ours.
    emitFromService(QStringLiteral("NotificationClosed"), {taskID, 2u});
    emitFromService(QStringLiteral("ActionInvoked"), {taskID, QStringLiteral("default")});
    emitFromService(QStringLiteral("ActionInvoked"), {999u, QStringLiteral("default")});
    emitFromService(QStringLiteral("ActionInvoked"), {chatID, QStringLiteral("default")});
    emitFromService(QStringLiteral("ActionInvoked"), {chatID, QStringLiteral("default")});
    ASSERT_TRUE(notificationManagerDeliverUntil([&] { return !chats.isEmpty(); }));
    deliverAWhile();
    ASSERT_EQ(chats.size(), 1);
    EXPECT_EQ(chats.first(), chat);
    EXPECT_TRUE(tasks.isEmpty());
}

} // namespace

#include "NotificationManagerTest.moc"
