#pragma once

#include <QWidget>

class AppState;
class AppUpdater;

// The command palette laid over the main interface.
class CommandPaletteOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit CommandPaletteOverlay(AppState &state, QWidget *parent = nullptr);
};
