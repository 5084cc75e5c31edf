#include "store/TodayPendingTaskSchedule.h"

#include "domain/JsonDecoding.h"
#include "domain/Localized.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

const QString kTodoKey = QStringLiteral("todoID");
const QString kEventKey = QStringLiteral("eventID");
const QString kTitleKey = QStringLiteral("title");
const QString kStartKey = QStringLiteral("start");
const QString kEndKey = QStringLiteral("end");
const QString kAllDayKey = QStringLiteral("isAllDay");

} // namespace

bool TodayPendingTaskSchedule::encode(QByteArray &json) const
{
    if (!start.isValid() || !end.isValid())
        return false;
    const double startSeconds = Json::secondsSince2001(start);
    const double endSeconds = Json::secondsSince2001(end);
    if (!std::isfinite(startSeconds) || !std::isfinite(endSeconds))
        return false;
    const QJsonObject object{
        {kTodoKey, todoID}, {kEventKey, eventID}, {kTitleKey, title},
        {kStartKey, startSeconds}, {kEndKey, endSeconds}, {kAllDayKey, isAllDay},
    };
    json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return true;
}

TodayPendingTaskSchedule TodayPendingTaskSchedule::decode(const QByteArray &json)
{
    const QJsonObject object = Json::parseObject(json);
    TodayPendingTaskSchedule schedule;
    schedule.todoID = Json::requireString(object, kTodoKey);
    schedule.eventID = Json::requireString(object, kEventKey);
    schedule.title = Json::requireString(object, kTitleKey);
    schedule.start = Json::fromSecondsSince2001(Json::requireDouble(object, kStartKey));
    schedule.end = Json::fromSecondsSince2001(Json::requireDouble(object, kEndKey));
    schedule.isAllDay = Json::requireBool(object, kAllDayKey);
    return schedule;
}

TodayTaskSchedulingError::TodayTaskSchedulingError(Kind kind)
    : m_kind(kind), m_what(localizedDescription().toUtf8())
{
}

QString TodayTaskSchedulingError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::calendarUnavailable:
        return localized(QStringLiteral("The calendar could not refresh. Try again before blocking time."));
    case Kind::slotNoLongerAvailable:
        return localized(QStringLiteral("That time is no longer available. Choose the updated suggestion."));
    case Kind::taskChanged:
        break;
    }
    return localized(QStringLiteral("The task changed while its calendar block was being saved. "
                                    "Open the task to review its calendar link."));
}
