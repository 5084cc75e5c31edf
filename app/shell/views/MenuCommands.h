#pragma once

#include <QObject>

class AppStateHolder;
class AppUpdater;
class QMainWindow;

// The menu bar of the main window: every command reaches the current account
// state through the holder, so an account switch is seen at once.
class MenuCommands : public QObject
{
    Q_OBJECT
public:
    MenuCommands(QMainWindow &window, AppStateHolder &holder, AppUpdater &updater);
};
