#include "shell/views/NativeShellView.h"

NativeShellView::NativeShellView(AppState &, AppUpdater &, QWidget *, QWidget *parent)
    : QWidget(parent)
{
}
