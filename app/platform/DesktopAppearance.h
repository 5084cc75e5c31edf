#pragma once

#include <QDBusConnection>
#include <QDBusVariant> // complete for the slot's meta type
#include <QObject>

// The desktop's colour-scheme preference as the settings portal reports it.
enum class DesktopColorScheme {
    noPreference, // 0: also when no portal answers
    preferDark,   // 1
    preferLight,  // 2
};

// The desktop's light or dark look and its reduce-motion wish, read from the
// desktop portal (org.freedesktop.portal.Settings) over D-Bus and followed
// through its SettingChanged signal. Qt 6.4 cannot read either by itself.
//
// Without a portal (tests, CI, minimal sessions) the values stay at "no
// preference" and "animations on", quietly. Reads are asynchronous so that
// start-up never waits for a portal to be activated. Main thread only.
class DesktopAppearance : public QObject
{
    Q_OBJECT
public:
    explicit DesktopAppearance(QDBusConnection connection, QObject *parent = nullptr);

    // The instance of the application, on the session bus.
    static DesktopAppearance &shared();

    DesktopColorScheme colorScheme() const { return m_colorScheme; }
    bool reduceMotion() const { return m_reduceMotion; }

    // The portal's "color-scheme" value (an unsigned integer, possibly wrapped
    // in variants); anything unknown is "no preference".
    static DesktopColorScheme colorSchemeFromPortal(const QVariant &value);

signals:
    void colorSchemeChanged(DesktopColorScheme scheme);
    void reduceMotionChanged(bool reduceMotion);

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void read(const QString &group, const QString &key);
    void apply(const QString &group, const QString &key, const QVariant &value);

    QDBusConnection m_connection;
    DesktopColorScheme m_colorScheme = DesktopColorScheme::noPreference;
    bool m_reduceMotion = false;
};
