#include "shell/views/CommandPaletteOverlay.h"

CommandPaletteOverlay::CommandPaletteOverlay(AppState &, QWidget *parent)
    : QWidget(parent)
{
}
