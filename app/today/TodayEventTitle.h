#pragma once

#include <QString>

// A short title the assistant made for one of the day's events, remembered
// with the subject it was made from so a renamed event gets a new one.
struct TodayEventTitle
{
    QString subject;
    QString title;

    bool operator==(const TodayEventTitle &) const = default;
};
