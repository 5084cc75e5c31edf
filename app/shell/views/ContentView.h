#pragma once

#include <QWidget>

class AppState;
class AppUpdater;

// The root view of the main window: launch view, onboarding or the main interface, with its overlays.
class ContentView : public QWidget
{
    Q_OBJECT
public:
    ContentView(AppState &state, AppUpdater &updater, QWidget *parent = nullptr);
};
