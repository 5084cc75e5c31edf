#include "notifications/NotificationManager.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcNotifications, "quorvex.notifications")

// The notification body may hold markup on servers that support it: outside
// text is escaped so that it always shows as typed.
QString plain(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

NotificationManager::NotificationManager(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

NotificationManager &NotificationManager::shared()
{
    static NotificationManager *instance = new NotificationManager(QDBusConnection::sessionBus(),
                                                                   QCoreApplication::instance());
    return *instance;
}

void NotificationManager::setAvailable(bool available)
{
    if (m_available == available)
        return;
    m_available = available;
    emit availabilityChanged(available);
}

void NotificationManager::probe()
{
    if (!m_bus.isConnected()) {
        setAvailable(false);
        return;
    }
    // GetServerInformation also starts an activatable service.
    const QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetServerInformation"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const bool answered = !finished->isError();
        if (!answered)
            qCDebug(lcNotifications) << "no notification service:" << finished->error().name();
        setAvailable(answered);
    });
}

void NotificationManager::showTeamTask(const TeamTaskNotificationTarget &target, const QString &title,
                                       const QString &body)
{
    show(target, title, body);
}

void NotificationManager::showTeamChat(const TeamChatNotificationTarget &target, const QString &title,
                                       const QString &body)
{
    show(target, title, body);
}

void NotificationManager::show(const Target &target, const QString &title, const QString &body)
{
    if (!m_available)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QStringList actions{kDefaultAction, QStringLiteral("Open")};
    call << QStringLiteral("Quorvex Lab") << uint(0) << QStringLiteral("quorvex-mail") << title << plain(body)
         << actions << QVariantMap() << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, target](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError()) {
            qCWarning(lcNotifications) << "the notification could not be shown:" << reply.error().name();
            return;
        }
        m_shown.insert(reply.value(), target);
    });
}

void NotificationManager::onActionInvoked(uint id, const QString &actionKey)
{
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.constEnd() || actionKey != kDefaultAction)
        return;
    const Target target = *shown;
    m_shown.erase(shown);
    if (const auto *task = std::get_if<TeamTaskNotificationTarget>(&target)) {
        if (openTeamTaskHandler)
            openTeamTaskHandler(*task);
    } else if (const auto *chat = std::get_if<TeamChatNotificationTarget>(&target)) {
        if (openTeamChatHandler)
            openTeamChatHandler(*chat);
    }
}

void NotificationManager::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    m_shown.remove(id);
}
