#pragma once

#include <QList>
#include <QSet>
#include <QString>

// The shortcuts the user cannot rebind, as the keyboard-shortcut sheet lists
// them, and the key combinations no binding may take. Built once per process.
namespace ShortcutRegistry {

// One row of the sheet: the keys as shown and what they do.
struct FixedShortcut
{
    QString keys;
    QString action;

    bool operator==(const FixedShortcut &) const = default;
};

struct FixedGroup
{
    QString title;
    QList<FixedShortcut> rows;

    bool operator==(const FixedGroup &) const = default;
};

// The groups of the sheet, in order.
const QList<FixedGroup> &fixedGroups();

// The work clock's group: shown only while the "work-time" add-on is enabled,
// reserved always.
const FixedGroup &workTimeShortcuts();

// Display texts (KeyBinding::display form) that neither a rebound shortcut nor
// a capture hot key may take: the application's standard commands, the
// go-to-space shortcuts, and every single-combination row of the fixed groups.
const QSet<QString> &reservedCombos();

} // namespace ShortcutRegistry
