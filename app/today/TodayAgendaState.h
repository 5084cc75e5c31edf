#pragma once

#include "domain/AgendaEvent.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The Today page's agenda of one day, loaded source by source ("exchange",
// "google:…", "leave", ...): each source fills in when its load ends, and a
// source that failed is listed instead of showing as a day without events.
struct TodayAgendaState
{
    std::optional<QDateTime> day;
    QHash<QString, QList<AgendaEvent>> sources;
    QSet<QString> expectedSources; // what the current load still waits for
    QHash<QString, QDateTime> loadedAt; // last successful load per source
    QSet<QString> unavailableSources;
    bool isLoading = false;

    bool operator==(const TodayAgendaState &) const = default;
};
