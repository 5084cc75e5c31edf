#pragma once

#include "domain/Person.h"
#include "domain/PersonDetails.h"
#include "domain/PersonSuggestion.h"
#include "people/PeopleRosterOptions.h"
#include "state/ObservableProperty.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppState;

// The private people directory's projection and the roster's view settings.
// The presentation, sort, hidden columns, summary strip and the
// contract-reminder switch are remembered per account.
class PeopleViewState
{
public:
    explicit PeopleViewState(AppState &state);

    // Reads the settings, then hides the salary column once per account.
    void restore();

    ObservableProperty<PeoplePresentation> peoplePresentation{PeoplePresentation::timeline};
    ObservableProperty<bool> peopleSummaryCollapsed{true};
    // A PeopleSort case's text.
    ObservableProperty<QString> peopleSort{toRaw(PeopleSort::name)};
    // PeopleColumn texts.
    ObservableProperty<QSet<QString>> hiddenPeopleColumns;
    // Turning it on checks the contracts at once (also when already checked today).
    ObservableProperty<bool> contractRemindersEnabled{false};

    ObservableProperty<QList<Person>> people;
    ObservableProperty<QHash<QString, Person>> personByAddress;
    ObservableProperty<QList<PersonField>> personFields;
    ObservableProperty<QList<PersonGroup>> personGroups;
    // Group identifier → person identifiers.
    ObservableProperty<QHash<QString, QStringList>> personGroupMembers;
    ObservableProperty<QHash<QString, qint64>> personGroupMailCounts;
    ObservableProperty<QList<PersonSuggestion>> personSuggestions;
    // Calendar event identifier → identifiers of the people tagged on it.
    ObservableProperty<QHash<QString, QStringList>> eventPeopleByEvent;
    // Raised when a person's date is added or removed.
    ObservableProperty<qint64> personDatesVersion{0};
    // Raised when a person is added, updated or deleted or a role period saved.
    ObservableProperty<qint64> personEmploymentVersion{0};
    ObservableProperty<PeopleScope> peopleScope;
    ObservableProperty<QString> peopleSearchQuery;
    // Selecting a private person leaves the lab directory (see
    // showPrivateDirectory); clearing the selection changes nothing else.
    ObservableProperty<std::optional<QString>> selectedPersonID;
    // Request counters: open the add-person sheet, start the CSV export or import.
    ObservableProperty<qint64> peopleAddPersonRequest{0};
    ObservableProperty<qint64> peopleCSVExportRequest{0};
    ObservableProperty<qint64> peopleCSVImportRequest{0};

    // Switches the people space to the private directory and clears the lab
    // directory's person and member selections (each only when needed).
    // Provided by the shared records feature, which owns those fields.
    std::function<void()> showPrivateDirectory;
    // Checks the contracts ending soon and posts their reminders; `force`
    // skips the once-a-day limit. Provided by the people records feature.
    std::function<void(bool force)> refreshContractReminders;

    static inline const QString presentationKey = QStringLiteral("peoplePresentation");
    static inline const QString summaryCollapsedKey = QStringLiteral("peopleSummaryCollapsed");
    static inline const QString sortKey = QStringLiteral("peopleSort");
    static inline const QString hiddenColumnsKey = QStringLiteral("hiddenPeopleColumns");
    static inline const QString salaryColumnIntroducedKey = QStringLiteral("salaryColumnIntroduced");
    static inline const QString contractRemindersKey = QStringLiteral("contractRemindersEnabled");

private:
    AppState &m_state;
};
