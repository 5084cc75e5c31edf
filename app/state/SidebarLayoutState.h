#pragma once

#include "addons/AddonRegistry.h"
#include "domain/AppMode.h"
#include "state/ObservableProperty.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class AppState;

// The user's order of the sidebar's spaces and the spaces hidden from its
// rail. Installation-wide (shared defaults; a demo account keeps its own).
// The stored texts are kept as they are: unknown, repeated or no longer
// customisable entries are ignored by the computed lists, never cleaned up.
class SidebarLayoutState
{
public:
    explicit SidebarLayoutState(AppState &state);

    // Reads both keys and assigns them through the setters, which writes them
    // straight back.
    void restore();

    // Raw texts of AppMode; empty means the default order.
    ObservableProperty<QStringList> sidebarModeOrder;
    // Raw texts of AppMode; stored sorted ascending.
    ObservableProperty<QSet<QString>> sidebarHiddenModes;

    // The spaces the user can order and hide: the visible spaces without the
    // add-ons space and without the spaces of optional add-ons (those appear
    // as add-on entries). The same for every account.
    static QList<AppMode> customizableSpaces();

    // Every customisable space exactly once: first those of the user's order
    // (first occurrence wins), then the rest in default order.
    QList<AppMode> orderedSpaces() const;
    // What the rail shows: the available spaces that are not hidden, or the
    // first available space alone when everything is hidden.
    QList<AppMode> railSpaces() const;
    // The enabled optional add-ons that get an entry of their own.
    QList<AddonDescriptor> addonSidebarEntries() const;
    bool isSidebarLayoutCustomized() const;

    // True when `space` is the only space the rail would show without its
    // fallback: it cannot be hidden.
    bool isLastShownSidebarSpace(AppMode space) const;
    // Moves the spaces at `sourceOffsets` of orderedSpaces() to `targetOffset`
    // (counted before the move) and stores the whole resulting order.
    void moveSidebarSpaces(const QList<int> &sourceOffsets, int targetOffset);
    // Hides (unless it is the last one shown) or shows a space; always stores
    // the hidden set and notifies.
    void setSidebarSpace(AppMode space, bool hidden);

    // Whether the team chat space can be offered now. Provided by the
    // collaboration feature; while unset, chat is unavailable.
    std::function<bool()> teamChatIsAvailable;

    static inline const QString sidebarModeOrderKey = QStringLiteral("sidebarModeOrder");
    static inline const QString sidebarHiddenModesKey = QStringLiteral("sidebarHiddenModes");

    // orderedSpaces() without the chat space while chat is unavailable: what
    // the menus and the command palette offer, hidden spaces included.
    QList<AppMode> availableSidebarSpaces() const;

private:
    bool chatIsAvailable() const;
    QList<AppMode> visibleRailSpaces() const;

    AppState &m_state;
};
