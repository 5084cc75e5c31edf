#pragma once

#include "addons/SeminarTalk.h"
#include "domain/WorkSession.h"
#include "lab/LabLink.h"
#include "state/ObservableProperty.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class AppState;

// What the lab seminars, private lab links and work clock add-ons show. Their
// data lives in the account database; the features' reloads replace these
// values as a whole (observers hear of it only when the value differs).
// The read generations let a reload drop its result when a newer one started.
class AddonFeaturesState
{
public:
    explicit AddonFeaturesState(AppState &state);

    ObservableProperty<QList<SeminarTalk>> seminarTalks;

    ObservableProperty<QList<LabLink>> privateLabLinks;
    ObservableProperty<QSet<QString>> privateLabLinkFavorites;
    ObservableProperty<std::optional<QString>> labLinksError;
    ObservableProperty<bool> labLinksOperationInProgress{false};
    ObservableProperty<quint64> labLinksReadGeneration{0};

    ObservableProperty<QList<WorkSession>> workSessionsToday;
    // Seconds worked this week before today.
    ObservableProperty<double> workWeekBase{0};
    // Day key ("yyyy-MM-dd") of the loaded sessions.
    ObservableProperty<QString> workClockDay;
    ObservableProperty<bool> workClockOperationInProgress{false};
    ObservableProperty<std::optional<QString>> workClockError;
    ObservableProperty<quint64> workClockReadGeneration{0};

private:
    AppState &m_state;
};
