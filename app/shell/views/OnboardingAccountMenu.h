#pragma once

#include "platform/CoalescedCall.h"

#include <QToolButton>

class AppState;
class AppUpdater;

// The account menu shown over onboarding and a failed launch, while no
// workspace is open: names the account in use, lists every registered
// account so another one can be chosen, and offers to connect a further
// account. Choosing an account only asks the state for a switch.
class OnboardingAccountMenu : public QToolButton
{
    Q_OBJECT
public:
    explicit OnboardingAccountMenu(AppState &state, QWidget *parent = nullptr);

    // Rebuilds the label and the menu from the state and the registry now.
    void refresh();

    QSize sizeHint() const override;
    // The name on the button: the account in use.
    QString labelText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildMenu();
    void scheduleRefresh();
    void applyTheme();

    AppState &m_state;
    CoalescedCall m_refreshLater{this, [this] { refresh(); }};
};
