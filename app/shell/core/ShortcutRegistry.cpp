#include "shell/core/ShortcutRegistry.h"

#include "domain/AppMode.h"
#include "domain/Localized.h"
#include "shell/KeyBinding.h"

namespace ShortcutRegistry {

namespace {

FixedShortcut row(const QString &keys, const QString &action)
{
    return FixedShortcut{keys, localized(action)};
}

} // namespace

// Function-local statics: built once, thread-safe on first use.
const QList<FixedGroup> &fixedGroups()
{
    static const QList<FixedGroup> groups = {
        {localized(QStringLiteral("Fixed")),
         {row(QStringLiteral("Ctrl+N"), QStringLiteral("New item (mail in Mail, event in Calendar)")),
          row(QStringLiteral("Ctrl+0 \u2013 Ctrl+9"), QStringLiteral("Switch spaces")),
          row(QStringLiteral("Ctrl+,"), QStringLiteral("Settings"))}},
        {localized(QStringLiteral("Mail list")),
         {row(QStringLiteral("\u2191 \u2193  or  j k"), QStringLiteral("Move through emails")),
          row(QStringLiteral("Space"), QStringLiteral("Jump to the next unread email")),
          row(QStringLiteral("Esc"), QStringLiteral("Clear the selection"))}},
        {localized(QStringLiteral("Files")),
         {row(QStringLiteral("\u2191 \u2193 \u2190 \u2192  or  j k"), QStringLiteral("Move through files")),
          row(QStringLiteral("Return"), QStringLiteral("Preview the selected file")),
          row(QStringLiteral("Esc"), QStringLiteral("Clear the selection"))}},
        {localized(QStringLiteral("Triage deck")),
         {row(QStringLiteral("\u2190 \u2192"), QStringLiteral("No Action / make task (trains)")),
          row(QStringLiteral("\u2191 \u2193"), QStringLiteral("Spam (trains) / Skip (no training)")),
          row(QStringLiteral("S"), QStringLiteral("Skip without training")),
          row(QStringLiteral("Ctrl+Z"), QStringLiteral("Undo the last swipe"))}},
        {localized(QStringLiteral("Notepad")),
         {row(QStringLiteral("Return"), QStringLiteral("Post a thread, update, or reply")),
          row(QStringLiteral("Ctrl+Return"), QStringLiteral("Post from the rich editor")),
          row(QStringLiteral("Esc"), QStringLiteral("Cancel an inline edit"))}},
    };
    return groups;
}

const FixedGroup &workTimeShortcuts()
{
    static const FixedGroup group = {localized(QStringLiteral("Work Time")),
                                     {row(QStringLiteral("Meta+Ctrl+S"), QStringLiteral("Stop the work clock for today"))}};
    return group;
}

const QSet<QString> &reservedCombos()
{
    static const QSet<QString> combos = [] {
        QSet<QString> result;
        // The application's standard commands: new, settings, undo, quit,
        // close, hide, minimise, copy, paste, cut, select all, save, print.
        for (const char16_t key : u"N,ZQWHMCVXASP")
            if (key != 0)
                result.insert(KeyBinding{QString(QChar(key)), KeyBinding::kCommand}.display());
        for (const AppMode mode : allAppModes()) {
            const qint64 modifiers =
                usesOptionShortcut(mode) ? KeyBinding::kCommand | KeyBinding::kOption : KeyBinding::kCommand;
            result.insert(KeyBinding{QString(shortcutKey(mode)), modifiers}.display());
        }
        // A row naming several keys (its text has a space) is a description,
        // not one combination.
        QList<FixedGroup> groups = fixedGroups();
        groups.append(workTimeShortcuts());
        for (const FixedGroup &group : groups) {
            for (const FixedShortcut &shortcut : group.rows) {
                if (!shortcut.keys.contains(QLatin1Char(' ')))
                    result.insert(shortcut.keys);
            }
        }
        return result;
    }();
    return combos;
}

} // namespace ShortcutRegistry
