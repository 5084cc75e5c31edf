#include "shell/views/NativeSidebar.h"

NativeSidebar::NativeSidebar(AppState &, QWidget *parent)
    : QWidget(parent)
{
}
