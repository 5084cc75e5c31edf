#pragma once

#include <QWidget>

class AppState;
class AppUpdater;

// The account menu shown over onboarding and a failed launch.
class OnboardingAccountMenu : public QWidget
{
    Q_OBJECT
public:
    explicit OnboardingAccountMenu(AppState &state, QWidget *parent = nullptr);
};
