#include "state/AppState.h"

#include "EventLoop.h"
#include "QtPrinters.h"
#include "StateSuitesTest.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class PeopleViewStateTest : public StateSuitesTest
{
protected:
    static void runQueuedWork()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(PeopleViewStateTest, AFreshAccountHidesTheSalaryColumnOnce)
{
    {
        const auto state = makeState();
        EXPECT_EQ(state->peopleView().hiddenPeopleColumns.get(), QSet<QString>{QStringLiteral("salary")});
        EXPECT_EQ(accountSuite().boolean("salaryColumnIntroduced"), true);
        EXPECT_EQ(accountSuite().stringList("hiddenPeopleColumns"), QStringList{QStringLiteral("salary")});

        // The user shows the salary column again.
        state->peopleView().hiddenPeopleColumns.set({});
    }
    const auto next = makeState();
    EXPECT_TRUE(next->peopleView().hiddenPeopleColumns.get().isEmpty()) << "the user is not overruled later";
    EXPECT_EQ(accountSuite().stringList("hiddenPeopleColumns"), QStringList{});
}

TEST_F(PeopleViewStateTest, HiddenColumnsAreStoredSortedWhateverTheOrderOfClicks)
{
    const auto state = makeState();
    PeopleViewState &people = state->peopleView();
    people.hiddenPeopleColumns.mutate([](QSet<QString> &columns) { columns.insert(QStringLiteral("notes")); });
    people.hiddenPeopleColumns.mutate([](QSet<QString> &columns) { columns.insert(QStringLiteral("addresses")); });
    EXPECT_EQ(accountSuite().stringList("hiddenPeopleColumns"),
              (QStringList{QStringLiteral("addresses"), QStringLiteral("notes"), QStringLiteral("salary")}));
}

TEST_F(PeopleViewStateTest, StoredSettingsOfAnotherTypeOrUnknownTextRestoreAsDefaults)
{
    writeSuiteFile(QStringLiteral("account.json"),
                   R"({"peoplePresentation": "gallery", "peopleSummaryCollapsed": 1, "peopleSort": 3,
                       "contractRemindersEnabled": "yes", "hiddenPeopleColumns": "notes",
                       "salaryColumnIntroduced": true})");
    {
        const auto state = makeState();
        const PeopleViewState &people = state->peopleView();
        EXPECT_EQ(people.peoplePresentation.get(), PeoplePresentation::timeline);
        EXPECT_TRUE(people.peopleSummaryCollapsed.get());
        EXPECT_EQ(people.peopleSort.get(), QStringLiteral("name"));
        EXPECT_FALSE(people.contractRemindersEnabled.get());
        EXPECT_TRUE(people.hiddenPeopleColumns.get().isEmpty());
    }

    writeSuiteFile(QStringLiteral("account.json"),
                   R"({"peoplePresentation": "table", "peopleSummaryCollapsed": false, "peopleSort": "contract",
                       "contractRemindersEnabled": true, "hiddenPeopleColumns": ["mail"],
                       "salaryColumnIntroduced": true})");
    const auto stored = makeState();
    const PeopleViewState &restored = stored->peopleView();
    EXPECT_EQ(restored.peoplePresentation.get(), PeoplePresentation::table);
    EXPECT_FALSE(restored.peopleSummaryCollapsed.get());
    EXPECT_EQ(restored.peopleSort.get(), QStringLiteral("contract"));
    EXPECT_TRUE(restored.contractRemindersEnabled.get());
    EXPECT_EQ(restored.hiddenPeopleColumns.get(), QSet<QString>{QStringLiteral("mail")});
}

TEST_F(PeopleViewStateTest, SelectingAPrivatePersonLeavesTheLabDirectory)
{
    const auto state = makeState();
    PeopleViewState &people = state->peopleView();
    int switches = 0;
    people.showPrivateDirectory = [&switches] { ++switches; };

    people.selectedPersonID.set(QStringLiteral("p1"));
    people.selectedPersonID.set(QStringLiteral("p1"));
    EXPECT_EQ(switches, 2) << "re-selecting runs the handler again";

    people.selectedPersonID.set(std::nullopt);
    EXPECT_EQ(switches, 2) << "clearing the selection changes nothing else";
}

TEST_F(PeopleViewStateTest, SelectingAPrivatePersonClearsTheLabSelection)
{
    const auto state = makeState();
    SharedRecordsState &lab = state->sharedRecords();
    lab.selectedTeamPersonID.set(QStringLiteral("lab-person"));
    ASSERT_EQ(lab.peopleOwnership.get(), PeopleOwnership::labDirectory);

    state->peopleView().selectedPersonID.set(QStringLiteral("p1"));
    EXPECT_EQ(lab.peopleOwnership.get(), PeopleOwnership::privateDirectory);
    EXPECT_EQ(lab.selectedTeamPersonID.get(), std::nullopt);
    EXPECT_EQ(lab.selectedTeamWorkspaceMemberID.get(), std::nullopt);
}

TEST_F(PeopleViewStateTest, OnlyTurningContractRemindersOnRunsOneForcedRefresh)
{
    const auto state = makeState();
    PeopleViewState &people = state->peopleView();
    QList<bool> refreshes;
    people.refreshContractReminders = [&refreshes](bool force) { refreshes.append(force); };

    people.contractRemindersEnabled.set(true);
    EXPECT_TRUE(refreshes.isEmpty()) << "the refresh runs as a task of its own, not inside the setter";
    people.contractRemindersEnabled.set(true);
    runQueuedWork();
    EXPECT_EQ(refreshes, QList<bool>{true});
    EXPECT_EQ(accountSuite().boolean("contractRemindersEnabled"), true);

    people.contractRemindersEnabled.set(false);
    runQueuedWork();
    EXPECT_EQ(refreshes.size(), 1) << "turning reminders off starts nothing";
    EXPECT_EQ(accountSuite().boolean("contractRemindersEnabled"), false);
}

} // namespace
