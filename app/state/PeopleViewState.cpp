#include "state/PeopleViewState.h"

#include "state/AppState.h"
#include "state/StatePersistence.h"

PeopleViewState::PeopleViewState(AppState &state)
    : m_state(state)
{
    UserDefaults &defaults = m_state.accountDefaults();
    StatePersistence::persist(peoplePresentation, defaults, presentationKey);
    StatePersistence::persist(peopleSummaryCollapsed, defaults, summaryCollapsedKey);
    StatePersistence::persist(peopleSort, defaults, sortKey);
    StatePersistence::persist(hiddenPeopleColumns, defaults, hiddenColumnsKey);

    contractRemindersEnabled.setChangeHandler([this](const bool &previous) {
        m_state.accountDefaults().setBoolean(contractRemindersKey, contractRemindersEnabled.get());
        if (!contractRemindersEnabled.get() || previous)
            return;
        QMetaObject::invokeMethod(
            &m_state,
            [this] {
                if (refreshContractReminders)
                    refreshContractReminders(true);
            },
            Qt::QueuedConnection);
    });

    selectedPersonID.setChangeHandler([this](const std::optional<QString> &) {
        if (selectedPersonID.get() && showPrivateDirectory)
            showPrivateDirectory();
    });
}

void PeopleViewState::restore()
{
    UserDefaults &defaults = m_state.accountDefaults();
    peoplePresentation.restore(StatePersistence::readEnum(defaults, presentationKey, PeoplePresentation::timeline));
    peopleSummaryCollapsed.restore(defaults.boolean(summaryCollapsedKey).value_or(true));
    peopleSort.restore(defaults.string(sortKey).value_or(toRaw(PeopleSort::name)));
    contractRemindersEnabled.restore(defaults.boolean(contractRemindersKey).value_or(false));

    QSet<QString> hidden = StatePersistence::readStringSet(defaults, hiddenColumnsKey);
    // The salary column arrived after the roster: hide it once per account,
    // and never again once the user has shown it.
    if (!defaults.boolean(salaryColumnIntroducedKey).value_or(false)) {
        hidden.insert(toRaw(PeopleColumn::salary));
        defaults.setBoolean(salaryColumnIntroducedKey, true);
        StatePersistence::write(defaults, hiddenColumnsKey, hidden);
    }
    hiddenPeopleColumns.restore(std::move(hidden));
}
