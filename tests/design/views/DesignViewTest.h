#pragma once

#include "ProcessOwnHome.h"
#include "design/AppAppearance.h"
#include "design/DesignDefaults.h"
#include "design/HighContrastTheme.h"
#include "design/Typo.h"
#include "design/views/Theme.h"
#include "design/views/ThemeController.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

// A widget test with its own standard preferences: the design settings are
// written to a suite in a folder of this process only (tests run in parallel
// processes), and reset before every test.
class DesignViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { useProcessOwnHome(); }

    void SetUp() override
    {
        UserDefaults defaults = designDefaults();
        ASSERT_TRUE(defaults.filePath().startsWith(QString::fromUtf8(qgetenv("HOME"))))
            << "design settings must not touch a shared suite: " << defaults.filePath().toStdString();
        for (const QString &key : {AppAppearances::kDefaultsKey, HighContrastTheme::kAccentKey,
                                   HighContrastTheme::kPriorityKey, TextSizeScale::kDefaultsKey})
            defaults.remove(key);
        // As in the application: the palette follows the design settings.
        ThemeController::shared().install();
    }

    static void setAppearance(AppAppearance appearance)
    {
        UserDefaults defaults = designDefaults();
        defaults.setString(AppAppearances::kDefaultsKey, toRaw(appearance));
        ThemeController::shared().refresh();
    }

    static void setTextSize(double factor)
    {
        UserDefaults defaults = designDefaults();
        defaults.setNumber(TextSizeScale::kDefaultsKey, factor);
        ThemeController::shared().refresh();
    }

    static QImage render(QWidget &widget)
    {
        widget.adjustSize();
        return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // Whether two colours differ by at most `tolerance` in every channel.
    static bool near(const QColor &a, const QColor &b, int tolerance = 3)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
               && std::abs(a.blue() - b.blue()) <= tolerance;
    }
};
