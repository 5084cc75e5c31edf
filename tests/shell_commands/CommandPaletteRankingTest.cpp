#include "shell/core/CommandPaletteCatalog.h"
#include "shell/core/CommandPaletteRanking.h"
#include "shell/core/CommandPaletteRecents.h"

#include "CommandsFixture.h"
#include "QtPrinters.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

QStringList idsOf(const QList<PaletteEntry> &entries)
{
    QStringList ids;
    for (const PaletteEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

const PaletteEntry *find(const QList<PaletteEntry> &entries, const QString &id)
{
    for (const PaletteEntry &entry : entries) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

TEST(CommandPaletteMatchScore, TiersByWhereTheNeedleStands)
{
    const PaletteEntry entry{QStringLiteral("x"), QStringLiteral("Log What You're Working On\u2026"),
                             QStringLiteral("A stamped Bullet"), QStringLiteral("pencil.line"), std::nullopt,
                             QStringLiteral("journal work note"), {}};
    struct Case
    {
        const char *needle;
        std::optional<int> score;
    };
    const Case cases[] = {
        {"log", 400},     {"log what", 400}, {"re", 300} /* the apostrophe splits "you're" */,
        {"work", 300},    {"orking", 200},   {"t you", 200},
        {"journal", 100}, {"bullet", 100} /* the subtitle is lower-cased */,
        {"xyz", std::nullopt}, {"LOG", std::nullopt} /* the needle arrives lower-cased */,
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommandPaletteRanking::matchScore(entry, QString::fromUtf8(c.needle)), c.score) << c.needle;
}

TEST(CommandPaletteMatchScore, LettersBeyondTheBasicPlaneStayInsideTheirWord)
{
    const PaletteEntry entry{QStringLiteral("x"), QStringLiteral("Go to \U0001D400bc"), {}, {}, std::nullopt, {}, {}};
    EXPECT_EQ(CommandPaletteRanking::matchScore(entry, QStringLiteral("bc")), 200) << "not a word of its own";
}

TEST(CommandPaletteNeedle, TrimsOnlySpacesAndTabs)
{
    EXPECT_EQ(CommandPaletteRanking::trimmedQuery(QStringLiteral(" \t Sync \t")), QStringLiteral("Sync"));
    EXPECT_EQ(CommandPaletteRanking::needle(QStringLiteral("  Sync ")), QStringLiteral("sync"));
    EXPECT_EQ(CommandPaletteRanking::needle(QStringLiteral("   ")), QString());
    EXPECT_EQ(CommandPaletteRanking::trimmedQuery(QStringLiteral("\nx\n")), QStringLiteral("\nx\n"));
}

class CommandPaletteRecentsTest : public CommandsFixture
{
};

TEST_F(CommandPaletteRecentsTest, KeepsFiveDistinctMostRecentFirst)
{
    UserDefaults defaults = accountSuite();
    for (const char *id : {"a", "b", "c", "d", "e"})
        CommandPaletteRecents::recordUse(QString::fromUtf8(id), defaults);
    EXPECT_EQ(CommandPaletteRecents::read(defaults), (QStringList{"e", "d", "c", "b", "a"}));

    CommandPaletteRecents::recordUse(QStringLiteral("f"), defaults);
    EXPECT_EQ(CommandPaletteRecents::read(defaults), (QStringList{"f", "e", "d", "c", "b"})) << "the oldest drops out";

    CommandPaletteRecents::recordUse(QStringLiteral("c"), defaults);
    EXPECT_EQ(CommandPaletteRecents::read(defaults), (QStringList{"c", "f", "e", "d", "b"})) << "moved, not repeated";

    CommandPaletteRecents::recordUse(QStringLiteral("handoff-search"), defaults);
    EXPECT_EQ(CommandPaletteRecents::read(defaults), (QStringList{"c", "f", "e", "d", "b"}));
}

TEST_F(CommandPaletteRecentsTest, AStoredValueOfAnotherShapeReadsAsEmptyAndIsReplaced)
{
    UserDefaults defaults = accountSuite();
    for (const QJsonValue &stored : {QJsonValue(QStringLiteral("sync")), QJsonValue(QJsonArray{QStringLiteral("sync"), 3})}) {
        defaults.set(CommandPaletteRecents::defaultsKey, stored);
        EXPECT_EQ(CommandPaletteRecents::read(defaults), QStringList());
        CommandPaletteRecents::recordUse(QStringLiteral("settings"), defaults);
        EXPECT_EQ(CommandPaletteRecents::read(defaults), QStringList{"settings"});
    }
}

// The catalogue of a real account state, ranked for typed queries.
class CommandPaletteResultsTest : public CommandsFixture
{
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        installRecordingOperations();
        state = makeState();
    }

    QList<PaletteEntry> resultsFor(const QString &query, const QStringList &recents = {})
    {
        AppState *s = state.get();
        return CommandPaletteRanking::results(CommandPaletteCatalog::commands(*s), query, recents,
                                              [s](const QString &q) { return CommandPaletteCatalog::searchHandoff(*s, q); });
    }

    void selectQualifyingMessage()
    {
        Email email;
        email.id = QStringLiteral("m1");
        email.subject = QStringLiteral("Budget review");
        state->mailView().emails.set({email});
        state->mailView().selectedEmailID.set(QStringLiteral("m1"));
        canMakeTask = true;
    }

    std::unique_ptr<AppState> state;
};

TEST_F(CommandPaletteResultsTest, TypedQueriesRankByTierThenRecencyThenCatalogueOrder)
{
    selectQualifyingMessage();
    struct Case
    {
        const char *query;
        QStringList recents;
        QStringList expected;
    };
    const Case cases[] = {
        {"sync", {}, {"sync", "handoff-search"}},
        {"  Sync ", {}, {"sync", "handoff-search"}},
        {"mail", {}, {"mode-mail", "new-mail", "make-task", "search", "handoff-search"}},
        {"mail", {"new-mail"}, {"new-mail", "mode-mail", "make-task", "search", "handoff-search"}},
        // A bonus orders within a tier only: 100 + 5 and 200 + 4 stay where they were.
        {"mail", {"search", "make-task"}, {"mode-mail", "new-mail", "make-task", "search", "handoff-search"}},
        {"xyz", {"sync"}, {"handoff-search"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(idsOf(resultsFor(QString::fromUtf8(c.query), c.recents)), c.expected) << c.query;
}

TEST_F(CommandPaletteResultsTest, EverySpaceAndAddonEntryTiesOnGoAndKeepsCatalogueOrder)
{
    QStringList navigation;
    for (const PaletteEntry &entry : CommandPaletteCatalog::commands(*state)) {
        if (entry.id.startsWith(QLatin1String("mode-")) || entry.id.startsWith(QLatin1String("addon-")))
            navigation.append(entry.id);
    }
    ASSERT_TRUE(navigation.contains(QStringLiteral("mode-mail")));
    EXPECT_EQ(navigation.last(), QStringLiteral("mode-addons"));
    navigation.append(QStringLiteral("handoff-search"));
    EXPECT_EQ(idsOf(resultsFor(QStringLiteral("go"))), navigation);
}

TEST_F(CommandPaletteResultsTest, ABlankQueryPutsExistingRecentsFirstAndAddsNoHandoff)
{
    const QStringList catalogue = idsOf(CommandPaletteCatalog::commands(*state));
    for (const char *query : {"", "   ", " \t "}) {
        const QStringList ids = idsOf(resultsFor(QString::fromUtf8(query), {"sync", "gone-addon", "settings"}));
        QStringList expected{"sync", "settings"};
        for (const QString &id : catalogue) {
            if (id != QLatin1String("sync") && id != QLatin1String("settings"))
                expected.append(id);
        }
        EXPECT_EQ(ids, expected) << "query \"" << query << "\"";
    }
}

TEST_F(CommandPaletteResultsTest, TheHandoffRowCarriesTheQueryAsTypedAndTheSearchShortcut)
{
    const QList<PaletteEntry> rows = resultsFor(QStringLiteral("  Sync "));
    EXPECT_EQ(rows.last().title, QStringLiteral("Search everything for \u201CSync\u201D"));
    EXPECT_EQ(rows.last().subtitle, QStringLiteral("Mail, tasks, calendar, people, notes"));
    EXPECT_EQ(rows.last().shortcut, QStringLiteral("Ctrl+F"));

    ASSERT_EQ(state->keyboardSettings().setBinding({QStringLiteral("f"), KeyBinding::kCommand | KeyBinding::kShift},
                                                   BindableAction::searchEverything),
              std::nullopt);
    const QList<PaletteEntry> rebound = resultsFor(QStringLiteral("search"));
    EXPECT_EQ(find(rebound, QStringLiteral("search"))->shortcut, QStringLiteral("Ctrl+Shift+F"));
    EXPECT_EQ(rebound.last().shortcut, QStringLiteral("Ctrl+Shift+F"));
}

TEST_F(CommandPaletteResultsTest, AddonGatesAndConditionsDecideWhatIsOffered)
{
    QStringList ids = idsOf(CommandPaletteCatalog::commands(*state));
    for (const char *absent : {"notebook-capture", "log-work", "stop-work", "make-task"})
        EXPECT_FALSE(ids.contains(QString::fromUtf8(absent))) << absent;
    EXPECT_TRUE(idsOf(resultsFor(QString(), {"log-work"})).indexOf(QStringLiteral("log-work")) < 0)
        << "a recent entry that is not offered is skipped";

    enableAddons(*state, {QStringLiteral("notepad"), QStringLiteral("work-time")});
    selectQualifyingMessage();
    const QList<PaletteEntry> entries = CommandPaletteCatalog::commands(*state);
    ids = idsOf(entries);
    const qsizetype fixedStart = ids.indexOf(QStringLiteral("new-task"));
    EXPECT_EQ(ids.mid(fixedStart),
              (QStringList{"new-task", "new-mail", "notebook-capture", "search", "log-work", "sync", "assistant",
                           "recap", "settings", "shortcuts", "stop-work", "make-task"}));
    EXPECT_EQ(find(entries, QStringLiteral("make-task"))->subtitle, QStringLiteral("Budget review"));
    EXPECT_EQ(find(entries, QStringLiteral("notebook-capture"))->shortcut, QStringLiteral("Ctrl+Shift+N"));
    EXPECT_EQ(find(entries, QStringLiteral("stop-work"))->shortcut, QStringLiteral("Meta+Ctrl+S"));
    EXPECT_EQ(CommandPaletteRanking::matchScore(*find(entries, QStringLiteral("log-work")), QStringLiteral("re")), 300);
}

TEST_F(CommandPaletteResultsTest, EntriesWhoseOperationIsMissingAreNotOffered)
{
    ShellCommands::pendingOperations() = {};
    enableAddons(*state, {QStringLiteral("notepad"), QStringLiteral("work-time")});
    const QStringList ids = idsOf(CommandPaletteCatalog::commands(*state));
    for (const char *absent : {"sync", "recap", "log-work", "stop-work", "make-task", "search", "notebook-capture",
                               "new-mail"})
        EXPECT_FALSE(ids.contains(QString::fromUtf8(absent))) << absent;
    EXPECT_TRUE(ids.contains(QStringLiteral("new-task")));
    EXPECT_TRUE(ids.contains(QStringLiteral("settings")));
}

TEST_F(CommandPaletteResultsTest, RunningRecordsClosesThenActs)
{
    NavigationState &navigation = state->navigation();
    const auto run = [this](const QString &query, const QString &id) {
        state->navigation().showCommandPalette.set(true);
        const QList<PaletteEntry> rows = resultsFor(query);
        const PaletteEntry *entry = find(rows, id);
        ASSERT_NE(entry, nullptr) << id.toStdString();
        // The palette is already closed and the entry recorded when it acts.
        bool closedFirst = false;
        PaletteEntry observed = *entry;
        observed.perform = [this, &closedFirst, perform = entry->perform, id] {
            const bool recorded = id == CommandPaletteRecents::searchHandoffID
                || CommandPaletteRecents::read(state->accountDefaults()).value(0) == id;
            closedFirst = !state->navigation().showCommandPalette.get() && recorded;
            perform();
        };
        CommandPaletteCatalog::run(*state, observed);
        EXPECT_TRUE(closedFirst) << id.toStdString();
    };

    navigation.showSettings.set(true);
    run(QStringLiteral("new task"), QStringLiteral("new-task"));
    EXPECT_FALSE(navigation.showSettings.get());
    EXPECT_EQ(navigation.mode.get(), AppMode::focus);
    EXPECT_EQ(navigation.quickAddFocusRequest.get(), 1);

    run(QStringLiteral("people"), QStringLiteral("mode-people"));
    EXPECT_EQ(navigation.mode.get(), AppMode::people);

    run(QStringLiteral("sync"), QStringLiteral("sync"));
    run(QStringLiteral("recap"), QStringLiteral("recap"));
    EXPECT_EQ(calls, (QStringList{"syncNow", "recap"}));

    const bool shown = state->assistantPresentation().showAIChat.get();
    run(QStringLiteral("assistant"), QStringLiteral("assistant"));
    EXPECT_EQ(state->assistantPresentation().showAIChat.get(), !shown);
    EXPECT_EQ(state->standardDefaults().boolean(QStringLiteral("showAIChat")), !shown);
    EXPECT_EQ(find(resultsFor(QStringLiteral("assistant")), QStringLiteral("assistant"))->title,
              shown ? QStringLiteral("Show Assistant Sidebar") : QStringLiteral("Hide Assistant Sidebar"));

    run(QStringLiteral("xyz"), QStringLiteral("handoff-search"));
    EXPECT_TRUE(navigation.showGlobalSearch.get());
    EXPECT_EQ(navigation.globalSearchSeed.get(), QStringLiteral("xyz"));
    EXPECT_EQ(CommandPaletteRecents::read(state->accountDefaults()).value(0), QStringLiteral("assistant"))
        << "the hand-off row is never recorded";
}

TEST_F(CommandPaletteResultsTest, NewMailDuringARestoreShowsTheMailSpaceAndWhyNothingOpens)
{
    bool restoring = true;
    state->addonOperations().reactions.isRestoringLocalBackup = [&restoring] { return restoring; };
    const auto runNewMail = [this] {
        const QList<PaletteEntry> rows = resultsFor(QStringLiteral("new mail"));
        CommandPaletteCatalog::run(*state, *find(rows, QStringLiteral("new-mail")));
    };

    runNewMail();
    EXPECT_EQ(state->navigation().mode.get(), AppMode::mail);
    EXPECT_EQ(state->accountConnection().status.get(),
              ConnectionStatus::failed(
                  QStringLiteral("Wait for local backup restoration to finish before editing or sending mail.")));
    EXPECT_EQ(state->mailView().newMessageComposeRequest.get(), std::nullopt);

    restoring = false;
    runNewMail();
    const std::optional<NewMessageComposeRequest> request = state->mailView().newMessageComposeRequest.get();
    ASSERT_TRUE(request.has_value());
    EXPECT_FALSE(request->id.isNull());
    EXPECT_EQ(request->outgoingID, std::nullopt);
}

} // namespace
