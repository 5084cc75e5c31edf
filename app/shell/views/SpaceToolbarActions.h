#pragma once

#include "platform/CoalescedCall.h"

#include <QWidget>

class AppState;
class QHBoxLayout;
class QMenu;
class QToolButton;

// The part of the main window's toolbar that changes with the visible space.
// The leading group offers the way back to the assistant conversation; the
// trailing group carries the visible space's controls (compose, filter,
// layout pickers, the People buttons, the "More" menu). Every control only
// writes the state or raises one of its request counters; the spaces do the
// work. Neither group shows anything while settings are open.
class SpaceToolbarActions : public QWidget
{
    Q_OBJECT
public:
    enum class Placement { leading, trailing };

    SpaceToolbarActions(AppState &state, Placement placement, QWidget *parent = nullptr);

    Placement placement() const { return m_placement; }

    // Rebuilds the controls from the state now. Changes of the state rebuild
    // them on the next turn of the event loop (never while a menu of the old
    // controls is still handling a click).
    void refresh();

    // The controls of the current build, by object name; for the window and tests.
    QToolButton *control(const QString &objectName) const;

private:
    void scheduleRefresh();
    void clearControls();
    void buildLeading();
    void buildTrailing();

    QToolButton *addButton(const QString &objectName, const QString &text, const QString &symbol,
                           const QString &help, std::function<void()> action);
    QToolButton *addMenuButton(const QString &objectName, const QString &text, const QString &symbol,
                               const QString &help, QMenu *menu);
    QWidget *addSegments(const QString &title, const QList<std::tuple<QString, QString, QString, bool>> &options,
                         std::function<void(int index)> choose);

    QMenu *taskFilterMenu();
    void addPeopleControls();
    QMenu *overflowMenu();
    void fillTodayMenu(QMenu *menu);
    void fillFilesMenu(QMenu *menu);
    void fillPeopleMenu(QMenu *menu);

    AppState &m_state;
    Placement m_placement;
    QHBoxLayout *m_layout;
    QList<QWidget *> m_controls;
    CoalescedCall m_refreshLater{this, [this] { refresh(); }};
};
