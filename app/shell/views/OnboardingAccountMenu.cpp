#include "shell/views/OnboardingAccountMenu.h"

OnboardingAccountMenu::OnboardingAccountMenu(AppState &, QWidget *parent)
    : QWidget(parent)
{
}
