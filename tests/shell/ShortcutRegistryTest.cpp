#include "shell/core/BindableAction.h"
#include "shell/core/ShortcutRegistry.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortcutRegistry, ReservesStandardCommandsSpacesAndSingleFixedCombinations)
{
    const QSet<QString> expected = {
        "Ctrl+N", "Ctrl+,", "Ctrl+Z", "Ctrl+Q", "Ctrl+W", "Ctrl+H", "Ctrl+M", "Ctrl+C",     "Ctrl+V",      "Ctrl+X",
        "Ctrl+A", "Ctrl+S", "Ctrl+P", "Ctrl+0", "Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4",     "Ctrl+5",      "Ctrl+6",
        "Ctrl+7", "Ctrl+8", "Ctrl+9", "Ctrl+Alt+I", "Ctrl+Alt+C", "Ctrl+Alt+A", "Space", "Esc", "Return", "S",
        "Ctrl+Return", "Meta+Ctrl+S",
    };
    EXPECT_EQ(ShortcutRegistry::reservedCombos(), expected);
    EXPECT_EQ(&ShortcutRegistry::reservedCombos(), &ShortcutRegistry::reservedCombos()) << "built once";
}

TEST(ShortcutRegistry, TheSheetListsItsGroupsInOrder)
{
    QStringList titles;
    QList<int> rowCounts;
    for (const ShortcutRegistry::FixedGroup &group : ShortcutRegistry::fixedGroups()) {
        titles.append(group.title);
        rowCounts.append(static_cast<int>(group.rows.size()));
    }
    EXPECT_EQ(titles, QStringList({"Fixed", "Mail list", "Files", "Triage deck", "Notepad"}));
    EXPECT_EQ(rowCounts, QList<int>({3, 3, 3, 4, 3}));
    EXPECT_EQ(ShortcutRegistry::fixedGroups().at(1).rows.first(),
              (ShortcutRegistry::FixedShortcut{"\u2191 \u2193  or  j k", "Move through emails"}));
    EXPECT_EQ(ShortcutRegistry::fixedGroups().at(0).rows.at(1).keys, "Ctrl+0 \u2013 Ctrl+9");
    EXPECT_EQ(ShortcutRegistry::workTimeShortcuts(),
              (ShortcutRegistry::FixedGroup{"Work Time", {{"Meta+Ctrl+S", "Stop the work clock for today"}}}));
}

// A default that another default or a reserved combination already takes
// could never be set back once changed.
TEST(ShortcutRegistry, EveryDefaultIsFreeAndDistinct)
{
    QSet<QString> seen;
    for (const BindableAction action : allBindableActions()) {
        const QString display = defaultBinding(action).display();
        EXPECT_FALSE(ShortcutRegistry::reservedCombos().contains(display)) << display.toStdString();
        EXPECT_FALSE(seen.contains(display)) << display.toStdString();
        seen.insert(display);
    }
    EXPECT_EQ(title(BindableAction::logWork), "Log what you're working on");
}

} // namespace
