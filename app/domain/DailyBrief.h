#pragma once

#include "domain/DailyBriefItem.h"
#include "domain/Hashing.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstddef>

// The morning brief of one local day.
struct DailyBrief
{
    QString day; // "yyyy-MM-dd"; one brief per day
    QString text;
    // The brief's cut: mail received before it informed the text; what
    // arrives later is counted separately.
    QDateTime generatedAt;
    int readCount = 0;    // messages the brief took in
    int handledCount = 0; // of those, already handled
    int forYouCount = 0;  // of those, likely to need the owner
    QList<DailyBriefItem> items; // rank order
    bool isFallback = false;     // the program's own wording, for want of the model's

    bool operator==(const DailyBrief &) const = default;
};

inline size_t qHash(const DailyBrief &brief, size_t seed = 0) noexcept
{
    return Hashing::combine(seed, brief.day, brief.text, brief.generatedAt, brief.readCount, brief.handledCount,
                            brief.forYouCount, brief.items, brief.isFallback);
}
