#pragma once

#include "domain/AppMode.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

class AppState;
class AppUpdater;

// The space area: the thirteen spaces stacked on one another. A space is
// built the first time it is selected (or found in the visited set) and then
// kept, hidden while another is selected, so it keeps what the user typed,
// selected or scrolled. The spaces of a disabled "projects" or "notepad"
// add-on are discarded at once; a new add-on projection rebuilds the add-ons
// space. Hidden spaces take no input and leave the accessibility tree.
class SpaceColumns : public QWidget
{
    Q_OBJECT
public:
    // `mountedSpaceIDs` is the root view's set of visited spaces; it outlives
    // this widget (the main interface is rebuilt around it).
    SpaceColumns(AppState &state, AppUpdater &updater, const QSet<QString> &mountedSpaceIDs,
                 QWidget *parent = nullptr);

    // Builds, discards, shows and hides layers for the current selection,
    // add-ons and visited set.
    void sync();

    // The built view of a space, or null while it has no layer.
    QWidget *layer(AppMode mode) const;

private:
    void addonGenerationChanged();

    AppState &m_state;
    AppUpdater &m_updater;
    const QSet<QString> &m_mountedSpaceIDs;
    QWidget *m_stack;
    QHash<AppMode, QPointer<QWidget>> m_layers;
};
