#include "platform/DesktopAppearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDesktop, "quorvex.platform.desktop", QtInfoMsg)

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
// GNOME's animation switch, which the portal passes on; off means the user
// asked for reduced motion.
const QString kInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimationsKey = QStringLiteral("enable-animations");

// Settings.Read wraps its answer in one more variant than ReadOne and the
// signal do; take off every layer.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

DesktopAppearance::DesktopAppearance(QDBusConnection connection, QObject *parent)
    : QObject(parent)
    , m_connection(std::move(connection))
{
    if (!m_connection.isConnected()) {
        qCDebug(lcDesktop) << "no session bus; using the light look";
        return;
    }
    // Qt DBus finds the slot's parameter types by name, which works only once
    // the type has been registered under it.
    qRegisterMetaType<QDBusVariant>();
    const bool subscribed = m_connection.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"),
                                                 this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (!subscribed)
        qCWarning(lcDesktop) << "cannot follow the desktop portal's settings";
    read(kAppearanceGroup, kColorSchemeKey);
    read(kInterfaceGroup, kAnimationsKey);
}

DesktopAppearance &DesktopAppearance::shared()
{
    static DesktopAppearance *instance = new DesktopAppearance(QDBusConnection::sessionBus());
    return *instance;
}

DesktopColorScheme DesktopAppearance::colorSchemeFromPortal(const QVariant &value)
{
    const QVariant plain = unwrapped(value);
    bool isNumber = false;
    const uint raw = plain.toUInt(&isNumber);
    if (!isNumber)
        return DesktopColorScheme::noPreference;
    switch (raw) {
    case 1: return DesktopColorScheme::preferDark;
    case 2: return DesktopColorScheme::preferLight;
    default: return DesktopColorScheme::noPreference;
    }
}

void DesktopAppearance::read(const QString &group, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << group << key;
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (reply.isError()) {
            // No portal, or a portal without this setting: keep the default.
            qCDebug(lcDesktop) << "portal setting unavailable:" << group << key << reply.error().name();
            return;
        }
        apply(group, key, reply.value().variant());
    });
}

void DesktopAppearance::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    apply(group, key, value.variant());
}

void DesktopAppearance::apply(const QString &group, const QString &key, const QVariant &value)
{
    if (group == kAppearanceGroup && key == kColorSchemeKey) {
        const DesktopColorScheme scheme = colorSchemeFromPortal(value);
        if (scheme != m_colorScheme) {
            m_colorScheme = scheme;
            emit colorSchemeChanged(scheme);
        }
    } else if (group == kInterfaceGroup && key == kAnimationsKey) {
        const QVariant plain = unwrapped(value);
        if (plain.metaType() != QMetaType::fromType<bool>())
            return;
        const bool reduce = !plain.toBool();
        if (reduce != m_reduceMotion) {
            m_reduceMotion = reduce;
            emit reduceMotionChanged(reduce);
        }
    }
}
