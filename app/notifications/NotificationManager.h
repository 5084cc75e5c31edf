#pragma once

#include "chat/TeamChatNotificationTarget.h"
#include "notifications/TeamTaskNotificationTarget.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <functional>
#include <variant>

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus. A notification that
// leads somewhere carries a default action; when the user activates it, the
// handler of its kind is called on the main thread with the target it was
// shown for. Where no notification service answers (minimal sessions, tests,
// CI) the manager reports itself unavailable and shows nothing, quietly.
// Main thread only.
class NotificationManager : public QObject
{
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kDefaultAction = QStringLiteral("default");

    explicit NotificationManager(QDBusConnection bus, QObject *parent = nullptr);

    // The instance of the application, on the session bus.
    static NotificationManager &shared();

    // Asks the bus whether a notification service answers; `availabilityChanged`
    // follows. Unavailable until then.
    void probe();
    bool isAvailable() const { return m_available; }

    // Replaced by the application each time the window content is shown.
    std::function<void(const TeamTaskNotificationTarget &)> openTeamTaskHandler;
    std::function<void(const TeamChatNotificationTarget &)> openTeamChatHandler;

    // Shows a notification that opens the target when activated. Texts are
    // sent as plain text (markup escaped). Does nothing while unavailable.
    void showTeamTask(const TeamTaskNotificationTarget &target, const QString &title, const QString &body);
    void showTeamChat(const TeamChatNotificationTarget &target, const QString &title, const QString &body);

signals:
    void availabilityChanged(bool available);

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    using Target = std::variant<TeamTaskNotificationTarget, TeamChatNotificationTarget>;
    void show(const Target &target, const QString &title, const QString &body);
    void setAvailable(bool available);

    QDBusConnection m_bus;
    bool m_available = false;
    QHash<uint, Target> m_shown;
};
