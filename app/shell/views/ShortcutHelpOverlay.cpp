#include "shell/views/ShortcutHelpOverlay.h"

ShortcutHelpOverlay::ShortcutHelpOverlay(AppState &, QWidget *parent)
    : QWidget(parent)
{
}
