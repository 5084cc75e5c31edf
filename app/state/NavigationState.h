#pragma once

#include "domain/AppMode.h"
#include "domain/NoteItem.h"
#include "files/FilesLayout.h"
#include "settings/SettingsPage.h"
#include "state/LaunchPhase.h"
#include "state/ObservableProperty.h"

#include <QString>

#include <functional>
#include <optional>

class AppState;

// Which space the main window shows, its overlays, and the one-shot requests
// views act on. Only the space (as "lastMode") and the files layout are
// remembered, per account.
class NavigationState
{
public:
    explicit NavigationState(AppState &state);

    // Restores the files layout, then the last shown space through the
    // setter (the add-ons are not loaded yet, so nothing is redirected).
    // Reads the collaboration session: restore after it.
    void restore();

    // Every assignment runs the space change handler, also of the current
    // space: the space of an optional add-on that is not enabled opens that
    // add-on's detail page in the add-ons space instead; any change of space
    // closes an open add-on detail page; entering the add-ons space returns it
    // to its overview.
    ObservableProperty<AppMode> mode{AppMode::focus};
    ObservableProperty<bool> showSettings{false};
    ObservableProperty<SettingsPage> settingsSelectedPage{SettingsPage::account};
    ObservableProperty<bool> showGlobalSearch{false};
    // The global search screen copies a seed into its query, clears it and
    // searches.
    ObservableProperty<std::optional<QString>> globalSearchSeed;
    ObservableProperty<bool> showCommandPalette{false};
    ObservableProperty<bool> showShortcutHelp{false};
    ObservableProperty<bool> showNotebookCapture{false};
    ObservableProperty<bool> showWeeklyRecap{false};
    ObservableProperty<bool> taskSheetOverCalendar{false};
    // Request counter: each increment asks the visible quick-add field to
    // take the keyboard focus once (see consumeQuickAddFocusRequest).
    ObservableProperty<qint64> quickAddFocusRequest{0};
    qint64 handledQuickAddFocusRequest = 0;
    // Request counter: each increment asks the calendar space to start a new event.
    ObservableProperty<qint64> newEventRequest{0};
    ObservableProperty<FilesLayout> filesLayout{FilesLayout::grid};
    ObservableProperty<LaunchPhase> launchPhase{LaunchPhase::launching};
    ObservableProperty<std::optional<QString>> launchErrorMessage;
    // The note a quick capture just created; the main interface confirms it
    // briefly and clears it.
    ObservableProperty<std::optional<NoteItem>> quickCaptureToast;

    // Closes settings and the command palette and shows global search,
    // starting from `seed` when given.
    void openGlobalSearch(const std::optional<QString> &seed);
    // True once per increment of quickAddFocusRequest: the field that gets
    // true takes the focus.
    bool consumeQuickAddFocusRequest();

    // Whether chat is switched on and the lab session can serve it (a demo
    // account, or a configured lab connection). Provided by the collaboration
    // feature; while unset, a stored chat space is not restored.
    std::function<bool()> teamChatSessionIsUsable;

    static inline const QString lastModeKey = QStringLiteral("lastMode");
    static inline const QString filesLayoutKey = QStringLiteral("filesLayout");

private:
    void modeDidChange(AppMode previous);
    std::optional<QString> lockedAddonID(AppMode space) const;
    std::optional<AppMode> restorableMode() const;

    AppState &m_state;
};
