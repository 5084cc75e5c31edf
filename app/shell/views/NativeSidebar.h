#pragma once

#include <QWidget>

class AppState;
class AppUpdater;

// The sidebar column: spaces, their nested rows and the account status.
class NativeSidebar : public QWidget
{
    Q_OBJECT
public:
    explicit NativeSidebar(AppState &state, QWidget *parent = nullptr);
};
