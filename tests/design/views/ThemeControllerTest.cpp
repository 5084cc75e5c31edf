#include "DesignViewTest.h"

#include "design/views/SectionHeader.h"

#include <QApplication>

namespace {

class ThemeControllerTest : public DesignViewTest
{
};

TEST_F(ThemeControllerTest, PaletteFollowsTheStoredAppearance)
{
    ThemeController::shared().install();
    const struct
    {
        AppAppearance appearance;
        QColor window;
        QColor base;
    } cases[] = {
        {AppAppearance::light, QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF)},
        {AppAppearance::dark, QColor(0x1C, 0x1C, 0x1E), QColor(0x1E, 0x1E, 0x1E)},
        {AppAppearance::sepia, QColor(0xF5, 0xF4, 0xF1), QColor(0xFF, 0xFF, 0xFF)},
        {AppAppearance::highContrast, QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF)},
        // Without a desktop portal the system look is light.
        {AppAppearance::system, QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0xFF, 0xFF)},
    };
    for (const auto &c : cases) {
        setAppearance(c.appearance);
        const QPalette palette = QApplication::palette();
        EXPECT_EQ(palette.color(QPalette::Window), c.window) << toRaw(c.appearance).toStdString();
        EXPECT_EQ(palette.color(QPalette::Base), c.base) << toRaw(c.appearance).toStdString();
    }
    setAppearance(AppAppearance::highContrast);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor(0x1D, 0x4E, 0xD8));
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), QColor(0x11, 0x13, 0x18));
}

TEST_F(ThemeControllerTest, AStoredChangeRedrawsOpenViews)
{
    ThemeController::shared().install();
    SectionHeader header(QStringLiteral("Inbox"), SectionHeader::Voice::card);
    header.show();
    EXPECT_EQ(header.font().pixelSize(), 10);
    // Written as the settings would write it; the controller hears of it.
    UserDefaults settings = UserDefaults::standard();
    settings.setNumber(TextSizeScale::kDefaultsKey, 1.3);
    settings.setString(AppAppearances::kDefaultsKey, QStringLiteral("High contrast"));
    QCoreApplication::processEvents();
    EXPECT_EQ(header.font().pixelSize(), 13);
    EXPECT_EQ(header.palette().color(QPalette::WindowText), QColor(0x38, 0x40, 0x4B));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xFF));
}

} // namespace
