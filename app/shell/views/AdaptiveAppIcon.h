#pragma once

#include "platform/UserDefaults.h"
#include "settings/AppIconStyle.h"

#include <QIcon>
#include <QObject>

// Keeps the application's window icon in line with the icon style the user
// chose ("appIconStyle" in the settings store it is given). It draws nothing
// itself: it applies the icon once when created, again whenever the theme
// (and with it the desktop's colour scheme) changes, and when the stored
// style changes. Lives with the window content of one account session.
class AdaptiveAppIcon : public QObject
{
    Q_OBJECT
public:
    explicit AdaptiveAppIcon(UserDefaults settings, QObject *parent = nullptr);

    // The style the stored text gives now.
    AppIconStyle currentStyle() const;
    // How many times the icon was applied (a changed scheme applies it again).
    int applications() const { return m_applications; }

    // The icon of a style: the brand mark on the style's tile, at the usual
    // launcher sizes. The same for a light and a dark desktop.
    static QIcon image(AppIconStyle style);

private:
    void apply();

    UserDefaults m_settings;
    int m_applications = 0;
};
