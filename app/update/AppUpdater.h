#pragma once

#include "state/ObservableProperty.h"
#include "update/AppUpdatePhase.h"

#include <QObject>

// The software update driver the window reads: its phase, whether the update
// screen is up and whether a check may start. This build has no signed update
// feed configured, so no check can start and the driver stays idle; the menu
// command and the overlays read these values all the same.
class AppUpdater : public QObject
{
    Q_OBJECT
public:
    explicit AppUpdater(QObject *parent = nullptr);

    ObservableProperty<AppUpdatePhase> phase{AppUpdatePhase::idle()};
    ObservableProperty<bool> isPresented{false};
    ObservableProperty<bool> canCheckForUpdates{false};

    // The user asked to check now. Does nothing while no check may start.
    void checkForUpdates();
};
