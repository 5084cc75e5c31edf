#pragma once

#include "state/ObservableProperty.h"

#include <QString>
#include <QUuid>

#include <optional>

// The Google account connected for the calendar, as far as the rest of the
// application needs it: whether one is saved, and a generation that an
// account switch replaces so that work started for the old session drops
// its results. Main thread only.
class GoogleCalendarConnection
{
public:
    struct SavedAccount
    {
        QString email;

        bool operator==(const SavedAccount &) const = default;
    };

    ObservableProperty<std::optional<SavedAccount>> saved;

    QUuid generation() const { return m_generation; }
    // Results of work started before this call are no longer applied.
    void invalidate() { m_generation = QUuid::createUuid(); }

private:
    QUuid m_generation = QUuid::createUuid();
};
