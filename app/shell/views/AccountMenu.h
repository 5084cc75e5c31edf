#pragma once

#include "platform/CoalescedCall.h"

#include <QToolButton>

class AppState;
class QLabel;
class QuorvexMarkTile;

// The first item of the main window's toolbar: the brand mark (busy while the
// account syncs, the assistant works or a switch runs) and the open account's
// name; its menu lists the registered accounts for switching and leads to
// the add-ons, availability and settings. Choosing an account only asks the
// state for a switch.
class AccountMenu : public QToolButton
{
    Q_OBJECT
public:
    explicit AccountMenu(AppState &state, QWidget *parent = nullptr);

    QString labelText() const;
    // The mark is animating (unless the user asked for a calm mark).
    bool markIsBusy() const;

    // Rebuilds the label and the menu from the state and the registry now.
    void refresh();

    static inline const QString calmAppMarkKey = QStringLiteral("calmAppMark");

private:
    void rebuildMenu();
    void scheduleRefresh();

    AppState &m_state;
    QuorvexMarkTile *m_tile;
    QLabel *m_name;
    CoalescedCall m_refreshLater{this, [this] { refresh(); }};
};
