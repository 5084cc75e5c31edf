#include "design/views/ThemeController.h"

#include "design/AppAppearance.h"
#include "design/DesignDefaults.h"
#include "design/HighContrastTheme.h"
#include "design/Typo.h"
#include "design/views/Theme.h"
#include "platform/DesktopAppearance.h"

#include <QApplication>
#include <QWidget>

namespace {

QColor opaqueOver(const DynamicColor &colour, const DynamicColor &background, WindowLook look)
{
    return Theme::toQColor(colour.resolved(look).over(background.resolved(look)));
}

} // namespace

ThemeController &ThemeController::shared()
{
    static ThemeController *instance = new ThemeController();
    return *instance;
}

ThemeController::ThemeController()
{
    connect(designDefaults().suite(), &UserDefaultsSuite::changed, this, &ThemeController::watchedKeyChanged,
            Qt::QueuedConnection);
    connect(&DesktopAppearance::shared(), &DesktopAppearance::colorSchemeChanged, this, [this] {
        if (AppAppearances::stored() == AppAppearance::system)
            refresh();
    });
}

void ThemeController::install()
{
    m_installed = true;
    refresh();
}

void ThemeController::watchedKeyChanged(const QString &key)
{
    if (key == AppAppearances::kDefaultsKey || key == HighContrastTheme::kAccentKey
        || key == HighContrastTheme::kPriorityKey || key == TextSizeScale::kDefaultsKey) {
        refresh();
    }
}

void ThemeController::refresh()
{
    if (m_installed && qApp) {
        QApplication::setPalette(buildPalette());
        qApp->setStyleSheet(buildStyleSheet());
    }
    emit changed();
    // Widgets that paint with tokens read them on their next paint.
    for (QWidget *widget : QApplication::topLevelWidgets())
        widget->update();
}

QPalette ThemeController::buildPalette()
{
    const WindowLook look = Theme::currentLook();
    const DynamicColor window = Color::windowBg();
    const auto colour = [look](const DynamicColor &token) { return Theme::toQColor(token.resolved(look)); };
    // Palette roles want opaque colours: washes are laid over the window.
    const auto over = [look, &window](const DynamicColor &token) { return opaqueOver(token, window, look); };

    QPalette palette;
    palette.setColor(QPalette::Window, colour(window));
    palette.setColor(QPalette::WindowText, over(Color::textPrimary()));
    palette.setColor(QPalette::Base, colour(EditorColor::editorBackground()));
    palette.setColor(QPalette::AlternateBase, colour(Color::panelBg()));
    palette.setColor(QPalette::Text, over(EditorColor::textPrimary()));
    palette.setColor(QPalette::PlaceholderText, over(Color::textTertiary()));
    palette.setColor(QPalette::Button, over(Color::fillQuaternary()));
    palette.setColor(QPalette::ButtonText, over(Color::textPrimary()));
    palette.setColor(QPalette::BrightText, colour(Color::cardBg()));
    palette.setColor(QPalette::Light, colour(Color::cardBg()));
    palette.setColor(QPalette::Midlight, over(Color::fillTertiary()));
    palette.setColor(QPalette::Mid, over(Color::hairline()));
    palette.setColor(QPalette::Dark, over(Color::controlOutline()));
    palette.setColor(QPalette::Shadow, over(Color::decorative()));
    palette.setColor(QPalette::Highlight, over(EditorColor::editorSelectionBackground()));
    palette.setColor(QPalette::HighlightedText, over(Color::textPrimary()));
    if (AppAppearances::stored() == AppAppearance::highContrast)
        palette.setColor(QPalette::HighlightedText, colour(Color::cardBg()));
    palette.setColor(QPalette::Link, over(Color::interactiveAccentText()));
    palette.setColor(QPalette::LinkVisited, over(Color::interactiveAccentText()));
    palette.setColor(QPalette::ToolTipBase, colour(Color::cardBg()));
    palette.setColor(QPalette::ToolTipText, over(Color::textPrimary()));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, over(Color::textTertiary()));
    return palette;
}

QString ThemeController::buildStyleSheet()
{
    const WindowLook look = Theme::currentLook();
    const auto name = [look](const DynamicColor &token) {
        return Theme::toQColor(token.resolved(look).over(Color::windowBg().resolved(look))).name();
    };
    // Only what the palette cannot say: borders of tool tips and menus.
    return QStringLiteral("QToolTip { color: %1; background-color: %2; border: 1px solid %3; }\n"
                          "QMenu { border: 1px solid %3; }\n")
        .arg(name(Color::textPrimary()), name(Color::cardBg()), name(Color::controlOutline()));
}
