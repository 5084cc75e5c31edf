#include "shell/views/ContentView.h"

ContentView::ContentView(AppState &, AppUpdater &, QWidget *parent)
    : QWidget(parent)
{
}
