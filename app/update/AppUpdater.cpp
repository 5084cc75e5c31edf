#include "update/AppUpdater.h"

AppUpdater::AppUpdater(QObject *parent)
    : QObject(parent)
{
}

void AppUpdater::checkForUpdates()
{
    if (!canCheckForUpdates())
        return;
    AppUpdatePhase checking;
    checking.kind = AppUpdatePhase::Kind::checking;
    phase.set(checking);
    isPresented.set(true);
}
