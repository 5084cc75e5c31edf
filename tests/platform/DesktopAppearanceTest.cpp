#include "platform/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A stand-in for the desktop's settings portal, served on its own bus
// connection so that the real client talks to it over the session bus.
class FakeSettingsPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint colorScheme = 0;
    bool animations = true;

public slots:
    // Read answers with one variant more than the signal carries.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        QVariant inner;
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            inner = QVariant::fromValue(colorScheme);
        else if (group == QLatin1String("org.gnome.desktop.interface") && key == QLatin1String("enable-animations"))
            inner = QVariant::fromValue(animations);
        return QDBusVariant(QVariant::fromValue(QDBusVariant(inner)));
    }

signals:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);
};

class DesktopAppearanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
    }

    void servePortal()
    {
        m_portalBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")));
        ASSERT_TRUE(m_portalBus->isConnected());
        ASSERT_TRUE(m_portalBus->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(m_portalBus->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void TearDown() override
    {
        if (m_portalBus) {
            m_portalBus->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
            m_portalBus->unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        }
    }

    FakeSettingsPortal portal;

private:
    std::unique_ptr<QDBusConnection> m_portalBus;
};

TEST_F(DesktopAppearanceTest, WithoutAPortalTheLookStaysLightQuietly)
{
    DesktopAppearance appearance(QDBusConnection::sessionBus());
    QSignalSpy changes(&appearance, &DesktopAppearance::colorSchemeChanged);
    // The failed reads are answered by the bus at once; let them arrive.
    QCoreApplication::processEvents();
    EXPECT_EQ(appearance.colorScheme(), DesktopColorScheme::noPreference);
    EXPECT_FALSE(appearance.reduceMotion());
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(DesktopAppearanceTest, ReadsTheSchemeAndFollowsItsChanges)
{
    portal.colorScheme = 1;
    portal.animations = false;
    servePortal();

    DesktopAppearance appearance(QDBusConnection::sessionBus());
    QSignalSpy schemeChanges(&appearance, &DesktopAppearance::colorSchemeChanged);
    QSignalSpy motionChanges(&appearance, &DesktopAppearance::reduceMotionChanged);
    ASSERT_TRUE(schemeChanges.wait(5000));
    EXPECT_EQ(appearance.colorScheme(), DesktopColorScheme::preferDark);
    if (motionChanges.isEmpty()) {
        ASSERT_TRUE(motionChanges.wait(5000));
    }
    EXPECT_TRUE(appearance.reduceMotion());

    emit portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                               QDBusVariant(QVariant::fromValue(uint(2))));
    ASSERT_TRUE(schemeChanges.wait(5000));
    EXPECT_EQ(appearance.colorScheme(), DesktopColorScheme::preferLight);

    // Settings of other groups, and unknown values, change nothing.
    emit portal.SettingChanged(QStringLiteral("org.example.other"), QStringLiteral("color-scheme"),
                               QDBusVariant(QVariant::fromValue(uint(1))));
    emit portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                               QDBusVariant(QVariant::fromValue(uint(7))));
    ASSERT_TRUE(schemeChanges.wait(5000));
    EXPECT_EQ(schemeChanges.count(), 3);
    EXPECT_EQ(appearance.colorScheme(), DesktopColorScheme::noPreference);
}

TEST(DesktopColorSchemeValue, MapsPortalValues)
{
    EXPECT_EQ(DesktopAppearance::colorSchemeFromPortal(QVariant::fromValue(uint(1))), DesktopColorScheme::preferDark);
    EXPECT_EQ(DesktopAppearance::colorSchemeFromPortal(QVariant::fromValue(uint(2))), DesktopColorScheme::preferLight);
    EXPECT_EQ(DesktopAppearance::colorSchemeFromPortal(QVariant::fromValue(uint(0))), DesktopColorScheme::noPreference);
    EXPECT_EQ(DesktopAppearance::colorSchemeFromPortal(QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(1))))),
              DesktopColorScheme::preferDark);
    EXPECT_EQ(DesktopAppearance::colorSchemeFromPortal(QVariant(QStringLiteral("dark"))),
              DesktopColorScheme::noPreference);
    EXPECT_EQ(DesktopAppearance::colorSchemeFromPortal(QVariant()), DesktopColorScheme::noPreference);
}

} // namespace

#include "DesktopAppearanceTest.moc"
