// The main of every test executable: a fixed time zone and locale, so that
// calendar arithmetic and formatting give the same results on every machine,
// and the Qt application object that Qt's event loop and widgets need.
#include <gtest/gtest.h>

#include <QLocale>
#include <QStandardPaths>

#include <cstdlib>
#include <ctime>

#ifdef QUORVEX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    // Europe/Berlin has daylight-saving changes, which the calendar tests need.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
#ifdef QUORVEX_TEST_GUI
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Keeps Qt's standard folders inside a throw-away test location.
    QStandardPaths::setTestModeEnabled(true);

    TestApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
