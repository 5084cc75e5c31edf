#include "shell/core/CommandPaletteCatalog.h"

#include "domain/Localized.h"
#include "shell/core/BindableAction.h"
#include "shell/core/CommandPaletteRecents.h"
#include "shell/core/ShellCommands.h"
#include "state/AppState.h"

namespace CommandPaletteCatalog {

namespace {

QString bindingText(AppState &state, BindableAction action)
{
    // The keys that act: a stored binding without a key leaves the default on.
    return state.keyboardSettings().shortcut(action).display();
}

QString fixedText(const QString &key, qint64 modifiers)
{
    return KeyBinding{key, modifiers}.display();
}

PaletteEntry entry(const char *id, const char *title, const char *subtitle, const char *symbol,
                   std::optional<QString> shortcut, const char *keywords, std::function<void()> perform)
{
    return PaletteEntry{QString::fromUtf8(id),
                        localized(QString::fromUtf8(title)),
                        subtitle ? localized(QString::fromUtf8(subtitle)) : QString(),
                        QString::fromUtf8(symbol),
                        std::move(shortcut),
                        QString::fromUtf8(keywords),
                        std::move(perform)};
}

} // namespace

QList<PaletteEntry> commands(AppState &state)
{
    AppState *s = &state;
    QList<PaletteEntry> entries;

    QList<AppMode> spaces = state.sidebarLayout().availableSidebarSpaces();
    spaces.append(AppMode::addons);
    for (const AppMode space : spaces) {
        entries.append(PaletteEntry{QStringLiteral("mode-") + toRaw(space),
                                    localizedFormat(QStringLiteral("Go to %@"), {title(space)}),
                                    QString(),
                                    icon(space),
                                    shortcutLabel(space),
                                    QStringLiteral("open switch space show"),
                                    [s, space] { ShellCommands::showSpace(*s, space); }});
    }

    for (const AddonDescriptor &addon : state.sidebarLayout().addonSidebarEntries()) {
        const QString id = addon.id;
        entries.append(PaletteEntry{QStringLiteral("addon-") + id,
                                    localizedFormat(QStringLiteral("Go to %@"), {addon.name}),
                                    QString(),
                                    addon.icon,
                                    std::nullopt,
                                    QStringLiteral("open switch space show addon"),
                                    [s, id] { ShellCommands::openAddon(*s, id); }});
    }

    entries.append(entry("new-task", "New Task", nullptr, "plus.circle", fixedText(QStringLiteral("n"), KeyBinding::kCommand),
                         "add todo create", [s] { ShellCommands::newTask(*s); }));
    const ShellCommands::PendingOperations &pending = ShellCommands::pendingOperations();
    if (pending.newMessageComposer) {
        entries.append(entry("new-mail", "New Mail\u2026", "Compose a standalone message", "square.and.pencil",
                             std::nullopt, "compose write email message", [s] {
                                 ShellCommands::showSpace(*s, AppMode::mail);
                                 ShellCommands::newMail(*s);
                             }));
    }
    const bool notepad = ShellCommands::addonEnabled(state, ShellCommands::notepadAddonID);
    if (notepad && pending.notebookCaptureOverlay) {
        entries.append(entry("notebook-capture", "Add to Notebook", "Append a bullet to today", "note.text.badge.plus",
                             bindingText(state, BindableAction::addToNotebook), "note capture quick jot",
                             [s] { ShellCommands::addToNotebook(*s); }));
    }
    if (pending.globalSearchOverlay) {
        entries.append(entry("search", "Search Everything\u2026", nullptr, "magnifyingglass",
                             bindingText(state, BindableAction::searchEverything), "find filter mail tasks calendar",
                             [s] { ShellCommands::openGlobalSearch(*s, std::nullopt); }));
    }
    if (notepad && pending.presentQuickCapture) {
        entries.append(entry("log-work", "Log What You're Working On\u2026", "A stamped bullet in today's notebook",
                             "pencil.line", bindingText(state, BindableAction::logWork),
                             "journal work note capture task",
                             [s] { ShellCommands::presentQuickCapture(*s, GlobalHotKeys::Kind::log); }));
    }
    if (pending.syncNow) {
        entries.append(entry("sync", "Sync Now", nullptr, "arrow.clockwise", bindingText(state, BindableAction::syncNow),
                             "refresh fetch update", [s] { ShellCommands::syncNow(*s); }));
    }
    PaletteEntry assistant = entry("assistant", "", nullptr, "sparkles",
                                   bindingText(state, BindableAction::toggleAssistant), "ai chat toggle",
                                   [s] { ShellCommands::toggleAssistant(*s); });
    assistant.title = ShellCommands::assistantToggleTitle(state);
    entries.append(assistant);
    if (pending.openWeeklyRecap) {
        entries.append(entry("recap", "Weekly Recap", nullptr, "chart.bar", std::nullopt, "stats numbers week summary",
                             [s] { ShellCommands::openWeeklyRecap(*s); }));
    }
    entries.append(entry("settings", "Settings\u2026", nullptr, "gearshape",
                         fixedText(QStringLiteral(","), KeyBinding::kCommand), "preferences configure account",
                         [s] { s->navigation().showSettings.set(true); }));
    entries.append(entry("shortcuts", "Keyboard Shortcuts", nullptr, "keyboard",
                         bindingText(state, BindableAction::shortcutHelp), "help keys hotkeys cheat sheet",
                         [s] { s->navigation().showShortcutHelp.set(true); }));

    if (ShellCommands::addonEnabled(state, ShellCommands::workTimeAddonID)
        && pending.stopWorkClockForToday) {
        entries.append(entry("stop-work", "Stop Work for Today", "Finish today's Work Time session", "stop.circle",
                             fixedText(QStringLiteral("s"), KeyBinding::kCommand | KeyBinding::kControl),
                             "clock end day leave finish", [s] { ShellCommands::stopWorkForToday(*s); }));
    }
    if (ShellCommands::canMakeTaskFromSelectedEmail(state)) {
        PaletteEntry makeTask = entry("make-task", "Make Task from Email", nullptr, "checkmark.circle",
                                      bindingText(state, BindableAction::makeTaskFromEmail), "todo extract convert",
                                      [s] { ShellCommands::makeTaskFromSelectedEmail(*s); });
        makeTask.subtitle = ShellCommands::selectedEmailSubject(state).value_or(QString());
        entries.append(makeTask);
    }
    return entries;
}

PaletteEntry searchHandoff(AppState &state, const QString &trimmedQuery)
{
    AppState *s = &state;
    return PaletteEntry{CommandPaletteRecents::searchHandoffID,
                        localizedFormat(QStringLiteral("Search everything for \u201C%@\u201D"), {trimmedQuery}),
                        localized(QStringLiteral("Mail, tasks, calendar, people, notes")),
                        QStringLiteral("magnifyingglass"),
                        bindingText(state, BindableAction::searchEverything),
                        QString(),
                        [s, trimmedQuery] { ShellCommands::openGlobalSearch(*s, trimmedQuery); }};
}

void run(AppState &state, const PaletteEntry &entry)
{
    CommandPaletteRecents::recordUse(entry.id, state.accountDefaults());
    state.navigation().showCommandPalette.set(false);
    if (entry.perform)
        entry.perform();
}

} // namespace CommandPaletteCatalog
