#pragma once

#include "domain/AgendaEvent.h"

#include <QDateTime>
#include <QList>

// The last parse of one subscribed feed, kept so that an unchanged feed is
// not fetched and parsed again on every calendar load.
struct CalendarFeedParse
{
    QDateTime fetchedAt;
    QList<AgendaEvent> parsed;
};
