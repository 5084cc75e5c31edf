#include "ChromeStateTest.h"

#include "shell/core/SpaceToolbarCommands.h"
#include "shell/views/SpaceToolbarActions.h"

#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Placement = SpaceToolbarActions::Placement;

QStringList controlNames(SpaceToolbarActions &actions)
{
    QStringList names;
    for (const char *name : {"backToChat", "taskFilter", "newMail", "createSharedTask", "newChat", "filesLayoutGrid",
                             "rosterTimeline", "peopleColumns", "addPerson", "more"}) {
        if (actions.control(QString::fromLatin1(name)))
            names.append(QString::fromLatin1(name));
    }
    return names;
}

// The visible texts of a menu, separators as "—", disabled entries marked.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            texts.append(action->text().isEmpty() ? QStringLiteral("—") : QStringLiteral("# ") + action->text());
            continue;
        }
        QString text = action->text();
        if (action->isCheckable())
            text.prepend(action->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] "));
        if (!action->isEnabled())
            text.append(QStringLiteral(" (off)"));
        texts.append(text);
    }
    return texts;
}

QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

class SpaceToolbarActionsTest : public ChromeStateTest
{
protected:
    void SetUp() override
    {
        ChromeStateTest::SetUp();
        state = makeChromeState();
        leading = std::make_unique<SpaceToolbarActions>(*state, Placement::leading);
        trailing = std::make_unique<SpaceToolbarActions>(*state, Placement::trailing);
    }

    void show(AppMode mode)
    {
        state->navigation().mode.set(mode);
        settle();
        // Showing the space already shown notifies nobody; build afresh.
        leading->refresh();
        trailing->refresh();
    }

    QMenu *menuOf(const QString &control) const
    {
        QToolButton *button = trailing->control(control);
        return button ? button->menu() : nullptr;
    }

    std::unique_ptr<AppState> state;
    std::unique_ptr<SpaceToolbarActions> leading;
    std::unique_ptr<SpaceToolbarActions> trailing;
};

struct PresenceCase
{
    const char *name;
    AppMode mode;
    std::function<void(AppState &)> setup;
    QStringList trailing;
};

class SpaceToolbarPresenceTest : public SpaceToolbarActionsTest, public ::testing::WithParamInterface<PresenceCase>
{
};

TEST_P(SpaceToolbarPresenceTest, ControlsOfTheSpace)
{
    const PresenceCase &row = GetParam();
    if (row.setup)
        row.setup(*state);
    show(row.mode);
    EXPECT_EQ(controlNames(*trailing), row.trailing);
}

const PresenceCase kPresence[] = {
    {"Today", AppMode::today, {}, {"more"}},
    {"Intelligence", AppMode::intelligence, {}, {"newChat", "more"}},
    {"Tasks", AppMode::focus, {}, {"taskFilter"}},
    {"TasksWithOpenTask", AppMode::focus,
     [](AppState &s) { s.taskView().selectedTodoID.restore(QStringLiteral("t1")); }, {}},
    {"Mail", AppMode::mail, {}, {"newMail"}},
    {"Files", AppMode::files, {}, {"filesLayoutGrid", "more"}},
    {"PeoplePrivateGroup", AppMode::people, {}, {"rosterTimeline", "peopleColumns", "addPerson", "more"}},
    {"PeopleOtherScope", AppMode::people,
     [](AppState &s) { s.peopleView().peopleScope.restore(PeopleScope::other()); },
     {"peopleColumns", "addPerson", "more"}},
    {"PeopleLabDirectory", AppMode::people,
     [](AppState &s) { s.sharedRecords().peopleOwnership.restore(PeopleOwnership::labDirectory); }, {"more"}},
    {"Calendar", AppMode::calendar, {}, {}},
    {"Paperwork", AppMode::admin, {}, {}},
    {"Triage", AppMode::review, {}, {}},
    {"Projects", AppMode::projects, {}, {}},
    {"Notepad", AppMode::notepad, {}, {}},
    {"Chat", AppMode::teamChat, {}, {}},
    {"Addons", AppMode::addons, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Spaces, SpaceToolbarPresenceTest, ::testing::ValuesIn(kPresence),
                         [](const ::testing::TestParamInfo<PresenceCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(SpaceToolbarActionsTest, ButtonsRaiseTheirRequestCounters)
{
    struct Row
    {
        AppMode mode;
        const char *control;
        std::function<qint64(AppState &)> counter;
    };
    const Row rows[] = {
        {AppMode::intelligence, "newChat",
         [](AppState &s) { return s.assistantPresentation().intelligenceNewChatRequest(); }},
        {AppMode::people, "addPerson", [](AppState &s) { return s.peopleView().peopleAddPersonRequest(); }},
    };
    for (const Row &row : rows) {
        show(row.mode);
        QToolButton *button = trailing->control(QString::fromLatin1(row.control));
        ASSERT_NE(button, nullptr) << row.control;
        const qint64 before = row.counter(*state);
        button->click();
        button->click();
        EXPECT_EQ(row.counter(*state), before + 2) << row.control;
    }
}

TEST_F(SpaceToolbarActionsTest, MoreMenuCommandsRaiseTheirCounters)
{
    show(AppMode::intelligence);
    menuAction(menuOf(QStringLiteral("more")), QStringLiteral("Delete Chat"))->trigger();
    EXPECT_EQ(state->assistantPresentation().intelligenceDeleteChatRequest(), 1);

    show(AppMode::people);
    EXPECT_EQ(trailing->control(QStringLiteral("more"))->toolTip(),
              QStringLiteral("Sort order and CSV exchange — unknown import columns become custom fields"));
    QMenu *more = menuOf(QStringLiteral("more"));
    EXPECT_EQ(menuTexts(more), (QStringList{"# Sort by", "[x] Name", "[ ] Position", "[ ] Entered lab",
                                            "[ ] Contract end", "[ ] Mail count", "[ ] Last contact", "[ ] Manual",
                                            "—", "Export CSV…", "Import CSV…"}));
    menuAction(more, QStringLiteral("Entered lab"))->trigger();
    EXPECT_EQ(state->peopleView().peopleSort(), QStringLiteral("entered"));
    menuAction(more, QStringLiteral("Export CSV…"))->trigger();
    menuAction(more, QStringLiteral("Import CSV…"))->trigger();
    menuAction(more, QStringLiteral("Import CSV…"))->trigger();
    EXPECT_EQ(state->peopleView().peopleCSVExportRequest(), 1);
    EXPECT_EQ(state->peopleView().peopleCSVImportRequest(), 2);
}

TEST_F(SpaceToolbarActionsTest, PickersWriteTheirSettings)
{
    show(AppMode::files);
    trailing->control(QStringLiteral("filesLayoutList"))->click();
    EXPECT_EQ(state->navigation().filesLayout(), FilesLayout::list);
    settle();
    EXPECT_TRUE(trailing->control(QStringLiteral("filesLayoutList"))->isChecked());
    trailing->control(QStringLiteral("filesLayoutGrid"))->click();
    EXPECT_EQ(state->navigation().filesLayout(), FilesLayout::grid);

    show(AppMode::people);
    trailing->control(QStringLiteral("rosterTable"))->click();
    EXPECT_EQ(state->peopleView().peoplePresentation(), PeoplePresentation::table);
}

TEST_F(SpaceToolbarActionsTest, NewMailOpensComposerOrExplainsRestore)
{
    ShellCommands::pendingOperations().newMessageComposer = true;
    show(AppMode::mail);
    // Not configured, not a demo: disabled.
    EXPECT_FALSE(trailing->control(QStringLiteral("newMail"))->isEnabled());

    state->accountConnection().serverURL.restore(QStringLiteral("https://mail.example.org/EWS/Exchange.asmx"));
    state->accountConnection().username.restore(QStringLiteral("ada"));
    state->accountConnection().password.restore(QStringLiteral("secret"));
    trailing->refresh();
    QToolButton *newMail = trailing->control(QStringLiteral("newMail"));
    ASSERT_TRUE(newMail->isEnabled());
    newMail->click();
    const std::optional<NewMessageComposeRequest> first = state->mailView().newMessageComposeRequest();
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->outgoingID.has_value());
    newMail->click();
    EXPECT_NE(state->mailView().newMessageComposeRequest()->id, first->id);

    state->mailView().newMessageComposeRequest.set(std::nullopt);
    state->addonOperations().reactions.isRestoringLocalBackup = [] { return true; };
    newMail->click();
    EXPECT_FALSE(state->mailView().newMessageComposeRequest().has_value());
    EXPECT_EQ(state->accountConnection().status(),
              ConnectionStatus::failed(
                  QStringLiteral("Wait for local backup restoration to finish before editing or sending mail.")));
}

class SpaceToolbarDemoTest : public SpaceToolbarActionsTest
{
protected:
    void SetUp() override
    {
        isDemo = true;
        SpaceToolbarActionsTest::SetUp();
    }
};

TEST_F(SpaceToolbarDemoTest, NewMailWorksWithoutConfigurationOnceThereIsAComposer)
{
    show(AppMode::mail);
    QToolButton *newMail = trailing->control(QStringLiteral("newMail"));
    EXPECT_FALSE(newMail->isEnabled()) << "no composer would open";
    newMail->defaultAction()->trigger();
    EXPECT_FALSE(state->mailView().newMessageComposeRequest().has_value());

    ShellCommands::pendingOperations().newMessageComposer = true;
    show(AppMode::mail);
    EXPECT_TRUE(trailing->control(QStringLiteral("newMail"))->isEnabled());
}

TEST_F(SpaceToolbarActionsTest, TaskFilterMenuPerSection)
{
    show(AppMode::focus);
    EXPECT_EQ(menuTexts(menuOf(QStringLiteral("taskFilter"))),
              (QStringList{"# Show", "[x] Active", "[ ] Set Aside · no training", "[ ] Completed", "[ ] Dismissed",
                           "[ ] All", "—", "[ ] Assigned to me", "[x] Hide Automated Mail"}));
    EXPECT_EQ(trailing->control(QStringLiteral("taskFilter"))->property("symbolName").toString(),
              QStringLiteral("line.3.horizontal.decrease.circle"));

    menuAction(menuOf(QStringLiteral("taskFilter")), QStringLiteral("Completed"))->trigger();
    EXPECT_EQ(state->taskView().todoScope(), TodoListScope::completed);
    settle();
    EXPECT_EQ(trailing->control(QStringLiteral("taskFilter"))->property("symbolName").toString(),
              QStringLiteral("line.3.horizontal.decrease.circle.fill"));

    state->taskView().taskPageSection.set(TaskPageSection::shared);
    state->taskView().todoScope.set(TodoListScope::active);
    settle();
    EXPECT_EQ(menuTexts(menuOf(QStringLiteral("taskFilter"))),
              (QStringList{"# Show", "[x] Active", "[ ] Completed", "[ ] All", "—", "[ ] Assigned to me"}));

    state->taskView().taskPageSection.set(TaskPageSection::suggestions);
    settle();
    EXPECT_EQ(menuTexts(menuOf(QStringLiteral("taskFilter"))), (QStringList{"—", "[x] Hide Automated Mail"}));
}

TEST_F(SpaceToolbarActionsTest, ShowDoneCardsOnlyOnTheActiveBoard)
{
    state->taskView().tasksBoardMode.restore(true);
    show(AppMode::focus);
    QAction *showDone = menuAction(menuOf(QStringLiteral("taskFilter")), QStringLiteral("Show Done Cards"));
    ASSERT_NE(showDone, nullptr);
    showDone->trigger();
    EXPECT_TRUE(state->taskView().tasksBoardShowDone());
    // Only the scope counts for the symbol, never the board or automated toggles.
    EXPECT_FALSE(SpaceToolbarCommands::hasTaskFilter(*state));

    state->taskView().todoScope.set(TodoListScope::backlog);
    settle();
    EXPECT_EQ(menuAction(menuOf(QStringLiteral("taskFilter")), QStringLiteral("Show Done Cards")), nullptr);
}

TEST_F(SpaceToolbarActionsTest, TaskFilterSymbolRule)
{
    struct Row
    {
        TaskPageSection section;
        TodoListScope scope;
        bool assignedToMe;
        bool filled;
    };
    const Row rows[] = {
        {TaskPageSection::personal, TodoListScope::active, false, false},
        {TaskPageSection::personal, TodoListScope::active, true, true},
        {TaskPageSection::personal, TodoListScope::backlog, false, true},
        {TaskPageSection::suggestions, TodoListScope::active, true, false},
        {TaskPageSection::suggestions, TodoListScope::completed, false, true},
        {TaskPageSection::shared, TodoListScope::active, true, true},
    };
    for (const Row &row : rows) {
        state->taskView().taskPageSection.restore(row.section);
        state->taskView().todoScope.restore(row.scope);
        state->taskView().todoAssignedToMe.restore(row.assignedToMe);
        EXPECT_EQ(SpaceToolbarCommands::hasTaskFilter(*state), row.filled)
            << int(row.section) << ' ' << int(row.scope) << ' ' << row.assignedToMe;
    }
}

TEST_F(SpaceToolbarActionsTest, TodayMenuDescribesTheBrief)
{
    show(AppMode::today);
    EXPECT_EQ(menuTexts(menuOf(QStringLiteral("more"))), (QStringList{"Write the Brief Again (off)"}));

    DailyBrief brief;
    brief.generatedAt = QDateTime(QDate(2026, 3, 2), QTime(9, 5), Qt::UTC);
    state->today().dailyBrief.set(brief);
    state->today().briefArrivedSinceCut.set(3);
    settle();
    EXPECT_EQ(menuTexts(menuOf(QStringLiteral("more"))),
              (QStringList{"Written at 09:05 (off)", "3 new since, waiting in Triage (off)", "—",
                           "Update the Brief (off)"}));

    state->today().briefArrivedSinceCut.set(0);
    settle();
    EXPECT_EQ(menuTexts(menuOf(QStringLiteral("more"))),
              (QStringList{"Written at 09:05 (off)", "—", "Write the Brief Again (off)"}));
}

TEST_F(SpaceToolbarActionsTest, BackToChatInEveryOtherSpace)
{
    show(AppMode::intelligence);
    state->assistantPresentation().showsBackToIntelligence.set(true);
    settle();
    EXPECT_EQ(controlNames(*leading), QStringList());

    // Following a cited source out of the conversation keeps the way back.
    show(AppMode::mail);
    QToolButton *back = leading->control(QStringLiteral("backToChat"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->toolTip(), QStringLiteral("Return to the Intelligence conversation"));
    back->click();
    EXPECT_EQ(state->navigation().mode(), AppMode::intelligence);

    state->assistantPresentation().showsBackToIntelligence.set(false);
    show(AppMode::today);
    EXPECT_EQ(controlNames(*leading), QStringList());
}

TEST_F(SpaceToolbarActionsTest, NothingWhileSettingsAreOpen)
{
    show(AppMode::people);
    state->assistantPresentation().showsBackToIntelligence.set(true);
    settle();
    ASSERT_FALSE(controlNames(*trailing).isEmpty());
    ASSERT_FALSE(controlNames(*leading).isEmpty());
    state->navigation().showSettings.set(true);
    settle();
    EXPECT_EQ(controlNames(*trailing), QStringList());
    EXPECT_EQ(controlNames(*leading), QStringList());
}

} // namespace
