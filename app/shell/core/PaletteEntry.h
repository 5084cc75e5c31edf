#pragma once

#include <QString>

#include <functional>
#include <optional>

// One row of the command palette. `id` is stable: it keys the row and the
// list of recently run entries.
struct PaletteEntry
{
    QString id;
    QString title;
    // Empty: no second line.
    QString subtitle;
    // Symbol name drawn at the left of the row.
    QString symbol;
    // Already in display form; none: no shortcut shown.
    std::optional<QString> shortcut;
    // Space-separated search words in lower case; never shown.
    QString keywords;
    // Runs on the main thread.
    std::function<void()> perform;
};
