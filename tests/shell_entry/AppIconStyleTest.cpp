#include "settings/AppIconStyle.h"
#include "shell/views/AdaptiveAppIcon.h"

#include "TempDir.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

TEST(AppIconStyleTest, StoredTextsResolveToAStyle)
{
    const QList<std::pair<std::optional<QString>, AppIconStyle>> cases{
        {std::nullopt, AppIconStyle::glass},
        {QStringLiteral("ink"), AppIconStyle::midnight},
        {QStringLiteral("amber"), AppIconStyle::ivory},
        {QStringLiteral("lilac"), AppIconStyle::lilac},
        {QStringLiteral("film"), AppIconStyle::film},
        {QStringLiteral("Lilac"), AppIconStyle::glass},
        {QStringLiteral("neon"), AppIconStyle::glass},
        {QString(), AppIconStyle::glass},
    };
    for (const auto &[stored, expected] : cases) {
        SCOPED_TRACE(stored.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(AppIconStyles::resolved(stored), expected);
    }
}

class AdaptiveAppIconTest : public TempDirTest
{
};

TEST_F(AdaptiveAppIconTest, TheWindowIconFollowsTheStoredStyle)
{
    UserDefaults shared = UserDefaults::atPath(path(QStringLiteral("shared.json")));
    shared.setString(AppIconStyles::kDefaultsKey, QStringLiteral("ink"));
    AdaptiveAppIcon icon(shared);
    EXPECT_EQ(icon.currentStyle(), AppIconStyle::midnight);
    EXPECT_EQ(icon.applications(), 1);
    const QImage midnight = AdaptiveAppIcon::image(AppIconStyle::midnight).pixmap(64).toImage();
    EXPECT_EQ(QApplication::windowIcon().pixmap(64).toImage(), midnight);

    shared.setString(AppIconStyles::kDefaultsKey, QStringLiteral("signal"));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(icon.currentStyle(), AppIconStyle::signal);
    EXPECT_EQ(QApplication::windowIcon().pixmap(64).toImage(),
              AdaptiveAppIcon::image(AppIconStyle::signal).pixmap(64).toImage());
    EXPECT_NE(AdaptiveAppIcon::image(AppIconStyle::signal).pixmap(64).toImage(), midnight);
}

} // namespace
