#include "shell/views/MenuCommands.h"

#include <QMainWindow>

MenuCommands::MenuCommands(QMainWindow &window, AppStateHolder &, AppUpdater &)
    : QObject(&window)
{
}
