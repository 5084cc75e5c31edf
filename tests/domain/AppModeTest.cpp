#include "RawTextCases.h"

#include "domain/AppMode.h"
#include "domain/Localized.h"
#include "domain/SidebarSelection.h"

#include <gtest/gtest.h>

namespace {

struct ModeRow
{
    AppMode mode;
    const char *raw;
    const char *title;
    const char *icon;
    char key;
    const char *label;
};

// Declared order; on this platform ⌘ is Ctrl and ⌥ is Alt.
const ModeRow kModes[] = {
    {AppMode::today, "today", "Today", "sun.max", '0', "Ctrl+0"},
    {AppMode::intelligence, "intelligence", "Intelligence", "lightbulb", 'i', "Ctrl+Alt+I"},
    {AppMode::focus, "focus", "Tasks", "checkmark.circle", '1', "Ctrl+1"},
    {AppMode::admin, "admin", "Paperwork", "building.columns", '2', "Ctrl+2"},
    {AppMode::review, "review", "Triage", "rectangle.portrait.on.rectangle.portrait", '3', "Ctrl+3"},
    {AppMode::mail, "mail", "Mail", "envelope", '4', "Ctrl+4"},
    {AppMode::files, "files", "Files", "doc.on.doc", '9', "Ctrl+9"},
    {AppMode::calendar, "calendar", "Calendar", "calendar", '5', "Ctrl+5"},
    {AppMode::projects, "projects", "Projects", "target", '6', "Ctrl+6"},
    {AppMode::notepad, "notepad", "Notepad", "note.text", '7', "Ctrl+7"},
    {AppMode::people, "people", "People", "person.2", '8', "Ctrl+8"},
    {AppMode::teamChat, "teamChat", "Chat", "message", 'c', "Ctrl+Alt+C"},
    {AppMode::addons, "addons", "Add-ons", "puzzlepiece.extension", 'a', "Ctrl+Alt+A"},
};

TEST(AppMode, EverySpaceHasItsTextsKeyAndShortcut)
{
    QList<AppMode> declared;
    for (const ModeRow &row : kModes) {
        SCOPED_TRACE(row.raw);
        declared.append(row.mode);
        EXPECT_EQ(toRaw(row.mode), QString(row.raw));
        EXPECT_EQ(fromRaw<AppMode>(row.raw), row.mode);
        EXPECT_EQ(title(row.mode), QString(row.title));
        EXPECT_EQ(icon(row.mode), QString(row.icon));
        EXPECT_EQ(shortcutKey(row.mode), QChar(row.key));
        EXPECT_EQ(shortcutLabel(row.mode), QString(row.label));
    }
    EXPECT_EQ(allAppModes(), declared);
}

TEST(AppMode, OptionSpacesAddAltToTheShortcut)
{
    EXPECT_EQ(shortcut(AppMode::files), QKeyCombination(Qt::ControlModifier, Qt::Key_9));
    EXPECT_EQ(shortcut(AppMode::teamChat), QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_C));
    QList<AppMode> withOption;
    for (const AppMode mode : allAppModes()) {
        if (usesOptionShortcut(mode))
            withOption.append(mode);
    }
    EXPECT_EQ(withOption, QList<AppMode>({AppMode::intelligence, AppMode::teamChat, AppMode::addons}));
}

TEST(AppMode, VisibleSpacesLeaveOutOnlyPaperwork)
{
    QList<AppMode> expected = allAppModes();
    expected.removeOne(AppMode::admin);
    EXPECT_EQ(visibleAppModes(), expected);
    EXPECT_EQ(visibleAppModes().size(), 12);
    EXPECT_EQ(fromRaw<AppMode>("Today"), std::nullopt);
    EXPECT_EQ(fromRaw<AppMode>("team_chat"), std::nullopt);
    EXPECT_EQ(fromRaw<AppMode>("mode-today"), std::nullopt);
}

TEST(AppMode, TitlesComeFromTheStringTable)
{
    StringTable::install({{"Paperwork", "Papierkram"}});
    EXPECT_EQ(title(AppMode::admin), QString("Papierkram"));
    EXPECT_EQ(toRaw(AppMode::admin), QString("admin"));
    StringTable::install({});
}

TEST(SidebarSelection, EqualityIsByCaseAndCarriedText)
{
    EXPECT_EQ(SidebarSelection::tag("lab"), SidebarSelection::tag("lab"));
    EXPECT_NE(SidebarSelection::tag("lab"), SidebarSelection::tag("Lab"));
    EXPECT_NE(SidebarSelection::tag("g1"), SidebarSelection::personGroup("g1"));
    EXPECT_EQ(SidebarSelection(), SidebarSelection::all());
    EXPECT_NE(SidebarSelection::all(), SidebarSelection::team());
    EXPECT_NE(SidebarSelection::untagged(), SidebarSelection::tag(QString()));

    EXPECT_EQ(SidebarSelection::tag("lab").tagName(), QString("lab"));
    EXPECT_EQ(SidebarSelection::tag("lab").personGroupId(), std::nullopt);
    EXPECT_EQ(SidebarSelection::personGroup("g1").personGroupId(), QString("g1"));

    const QSet<SidebarSelection> selections{SidebarSelection::all(),         SidebarSelection::untagged(),
                                            SidebarSelection::team(),        SidebarSelection::tag("g1"),
                                            SidebarSelection::personGroup("g1"), SidebarSelection::tag("g1")};
    EXPECT_EQ(selections.size(), 5);
}

} // namespace
