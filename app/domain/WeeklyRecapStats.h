#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The figures of the weekly recap, computed on demand and never stored.
struct WeeklyRecapStats
{
    QDateTime start; // inclusive
    QDateTime end;   // exclusive
    int received = 0;
    int processed = 0;    // of the received, analysed by the mail analysis
    int actionItems = 0;  // of the received, judged to need action
    int spamFiltered = 0; // of the received, judged spam
    int tasksCompleted = 0;
    std::optional<int> previousProcessed; // the week before; absent when not counted
    int notesWritten = 0;                 // non-blank notepad entries of the week
    int openThreads = 0;                  // unresolved entries now; 0 when they cannot be counted
    std::optional<QString> noteDigest;

    bool operator==(const WeeklyRecapStats &) const = default;
};
