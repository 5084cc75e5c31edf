#pragma once

#include <QObject>
#include <QPalette>

#include <memory>

class QApplication;

// Keeps every window in step with the design settings: builds the
// application's palette and style sheet from the tokens, and when the stored
// appearance, a high-contrast palette, the text size or the desktop's colour
// scheme changes, applies them again and tells the views to re-read their
// tokens and fonts (`changed`). Main thread only.
class ThemeController : public QObject
{
    Q_OBJECT
public:
    static ThemeController &shared();

    // Applies the theme to the application now and follows later changes.
    void install();
    bool isInstalled() const { return m_installed; }

    // Applies the current settings at once (also without install).
    void refresh();

    // The palette and style sheet for the current settings.
    static QPalette buildPalette();
    static QString buildStyleSheet();

signals:
    // The appearance, a palette choice or the text size changed: views
    // re-read tokens and fonts.
    void changed();

private:
    ThemeController();
    void watchedKeyChanged(const QString &key);

    bool m_installed = false;
};
