#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <exception>

// A calendar block made for a task on the Today page, kept by the store from
// the moment its calendar event exists until the task row is linked to it, so
// that a block whose link was never written can still be finished.
struct TodayPendingTaskSchedule
{
    QString todoID;
    QString eventID;
    QString title;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;

    bool operator==(const TodayPendingTaskSchedule &) const = default;

    // The stored JSON object: "todoID", "eventID", "title", "start", "end"
    // (seconds since 2001-01-01 00:00:00 UTC), "isAllDay"; compact. False
    // (nothing written) when a date is invalid and so has no number.
    bool encode(QByteArray &json) const;
    // Reads the stored object; every key is required with its JSON type.
    // Throws DecodingError.
    static TodayPendingTaskSchedule decode(const QByteArray &json);
};

// Why a calendar block could not be saved or linked to its task.
class TodayTaskSchedulingError : public std::exception
{
public:
    enum class Kind { calendarUnavailable, slotNoLongerAvailable, taskChanged };

    explicit TodayTaskSchedulingError(Kind kind);

    Kind kind() const { return m_kind; }
    QString localizedDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QByteArray m_what;
};
