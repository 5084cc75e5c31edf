#pragma once

#include <QWidget>

class AppState;
class AppUpdater;

// The keyboard shortcuts sheet with its rebinding recorder.
class ShortcutHelpOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit ShortcutHelpOverlay(AppState &state, QWidget *parent = nullptr);
};
