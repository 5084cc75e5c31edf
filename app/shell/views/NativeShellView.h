#pragma once

#include <QWidget>

class AppState;
class AppUpdater;

// The main window's chrome: sidebar, toolbar, assistant panel and the detail content.
class NativeShellView : public QWidget
{
    Q_OBJECT
public:
    NativeShellView(AppState &state, AppUpdater &updater, QWidget *detail, QWidget *parent = nullptr);
};
