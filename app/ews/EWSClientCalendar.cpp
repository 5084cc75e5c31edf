#include "ews/EWSClient.h"

#include "domain/EWSError.h"
#include "ews/CalendarEventListParser.h"
#include "ews/EWSDateText.h"
#include "ews/EWSEnvelope.h"
#include "ews/EWSMessageReading.h"
#include "ews/ItemIdResponseParser.h"
#include "ews/MeetingInviteParser.h"
#include "ews/OperationStatusParser.h"

#include <algorithm>

namespace {

// A window still cut at the entry limit is halved at most this often.
constexpr int kCalendarMaxSplitDepth = 40;
// A window this short or shorter is not halved again.
constexpr qint64 kCalendarShortestSplitMSecs = 1000;

const QString kCalendarItemNotFound = QStringLiteral("ErrorItemNotFound");

bool calendarIsResponseCode(const EWSError &error, const QString &code)
{
    return error.kind() == EWSError::Kind::responseError && error.code() == code;
}

bool calendarIsStaleChangeKey(const EWSError &error)
{
    return error.kind() == EWSError::Kind::responseError && EWSClient::staleChangeKeyCodes().contains(error.code());
}

MailItemIdentity calendarRequiredItemId(const QByteArray &answer)
{
    const std::optional<MailItemIdentity> item = ItemIdResponseParser::parseOptionalFirstItemId(answer);
    if (!item)
        throw EWSError::parseFailure(QStringLiteral("The response contained no item id."));
    return *item;
}

QString calendarBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString calendarViewBody(const QDateTime &from, const QDateTime &to, int maxCount)
{
    return QStringLiteral("<m:FindItem Traversal=\"Shallow\">\n"
                          "  <m:ItemShape>\n"
                          "    <t:BaseShape>IdOnly</t:BaseShape>\n"
                          "    <t:AdditionalProperties>\n"
                          "      <t:FieldURI FieldURI=\"item:Subject\"/>\n"
                          "      <t:FieldURI FieldURI=\"calendar:Start\"/>\n"
                          "      <t:FieldURI FieldURI=\"calendar:End\"/>\n"
                          "      <t:FieldURI FieldURI=\"calendar:IsAllDayEvent\"/>\n"
                          "      <t:FieldURI FieldURI=\"calendar:Location\"/>\n"
                          "    </t:AdditionalProperties>\n"
                          "  </m:ItemShape>\n"
                          "  <m:CalendarView MaxEntriesReturned=\"%1\" StartDate=\"%2\" EndDate=\"%3\"/>\n"
                          "  <m:ParentFolderIds>\n"
                          "    <t:DistinguishedFolderId Id=\"calendar\"/>\n"
                          "  </m:ParentFolderIds>\n"
                          "</m:FindItem>")
        .arg(QString::number(maxCount), EWSDateText::utc(from), EWSDateText::utc(to));
}

// One SetItemField of an UpdateItem: the field and its calendar item property.
QString calendarSetField(const QString &fieldURI, const QString &property)
{
    return QStringLiteral("        <t:SetItemField>\n"
                          "          <t:FieldURI FieldURI=\"%1\"/>\n"
                          "          <t:CalendarItem>%2</t:CalendarItem>\n"
                          "        </t:SetItemField>\n")
        .arg(fieldURI, property);
}

// Events that overlap the boundary of two halves come back from both: each
// identifier is kept once, the copy read last winning. Sorted by start, an
// absent start first.
QList<EWSCalendarEvent> calendarUniqueByStart(const QList<EWSCalendarEvent> &received)
{
    QList<EWSCalendarEvent> events;
    QHash<QString, qsizetype> positions;
    for (const EWSCalendarEvent &event : received) {
        const auto found = positions.constFind(event.id);
        if (found != positions.constEnd()) {
            events[*found] = event;
        } else {
            positions.insert(event.id, events.size());
            events.append(event);
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const EWSCalendarEvent &a, const EWSCalendarEvent &b) {
        if (!b.start)
            return false;
        return !a.start || *a.start < *b.start;
    });
    return events;
}

} // namespace

void EWSClient::setCalendarTimeZone(const QTimeZone &zone)
{
    m_calendarTimeZone = zone;
}

QTimeZone EWSClient::calendarTimeZone() const
{
    return m_calendarTimeZone ? *m_calendarTimeZone : QTimeZone::systemTimeZone();
}

QString EWSClient::calendarDateText(const QDateTime &at, bool isAllDay) const
{
    // An all-day event's midnight is the user's midnight, so it travels with
    // the zone's offset; every other time goes in UTC.
    return isAllDay ? EWSDateText::inZone(at, calendarTimeZone()) : EWSDateText::utc(at);
}

QList<EWSCalendarEvent> EWSClient::fetchCalendarEvents(const QDateTime &from, const QDateTime &to, int maxCount)
{
    if (!from.isValid() || !to.isValid() || to <= from)
        return {};
    return calendarUniqueByStart(fetchCalendarEventsWindow(from, to, std::max(maxCount, 1), 0));
}

QList<EWSCalendarEvent> EWSClient::fetchCalendarEventsWindow(const QDateTime &from, const QDateTime &to, int maxCount,
                                                            int depth)
{
    CalendarEventListParser parser;
    const QList<EWSCalendarEvent> events
        = parser.parse(send(QStringLiteral("FindItem"), calendarViewBody(from, to, maxCount)));
    if (parser.includesLastItemInRange())
        return events;

    // The server stopped at the entry limit: the cut answer is dropped and
    // each half is read on its own, earlier half first.
    const qint64 span = from.msecsTo(to);
    if (depth < kCalendarMaxSplitDepth && span > kCalendarShortestSplitMSecs) {
        const QDateTime middle = from.addMSecs(span / 2);
        QList<EWSCalendarEvent> halves = fetchCalendarEventsWindow(from, middle, maxCount, depth + 1);
        halves.append(fetchCalendarEventsWindow(middle, to, maxCount, depth + 1));
        return halves;
    }
    throw EWSError::parseFailure(QStringLiteral("CalendarView remained truncated for a one-second date window."));
}

MailItemIdentity EWSClient::createCalendarEvent(const QString &subject, const QDateTime &start, const QDateTime &end,
                                                bool isAllDay, const QString &location,
                                                const std::optional<QString> &bodyText)
{
    QString item = QStringLiteral("      <t:Subject>%1</t:Subject>\n").arg(EWSEnvelope::escaped(subject));
    if (bodyText)
        item += QStringLiteral("      <t:Body BodyType=\"Text\">%1</t:Body>\n").arg(EWSEnvelope::escaped(*bodyText));
    item += QStringLiteral("      <t:Start>%1</t:Start>\n"
                           "      <t:End>%2</t:End>\n"
                           "      <t:IsAllDayEvent>%3</t:IsAllDayEvent>\n")
                .arg(calendarDateText(start, isAllDay), calendarDateText(end, isAllDay), calendarBool(isAllDay));
    if (!location.isEmpty())
        item += QStringLiteral("      <t:Location>%1</t:Location>\n").arg(EWSEnvelope::escaped(location));

    // No target folder: the event goes to the mailbox's own calendar, and
    // nobody is invited.
    const QString body = QStringLiteral("<m:CreateItem SendMeetingInvitations=\"SendToNone\">\n"
                                        "  <m:Items>\n"
                                        "    <t:CalendarItem>\n")
                         + item
                         + QStringLiteral("    </t:CalendarItem>\n"
                                          "  </m:Items>\n"
                                          "</m:CreateItem>");
    return calendarRequiredItemId(sendOnce(QStringLiteral("CreateItem"), body));
}

MailItemIdentity EWSClient::updateCalendarEvent(const QString &itemId, const QString &changeKey,
                                                const std::optional<QString> &subject,
                                                const std::optional<QString> &location,
                                                const std::optional<CalendarEventTimes> &times,
                                                const std::optional<QString> &bodyText)
{
    QString changes;
    if (subject) {
        changes += calendarSetField(QStringLiteral("item:Subject"),
                                    QStringLiteral("<t:Subject>%1</t:Subject>").arg(EWSEnvelope::escaped(*subject)));
    }
    if (bodyText) {
        changes += calendarSetField(
            QStringLiteral("item:Body"),
            QStringLiteral("<t:Body BodyType=\"Text\">%1</t:Body>").arg(EWSEnvelope::escaped(*bodyText)));
    }
    if (times) {
        changes += calendarSetField(QStringLiteral("calendar:Start"),
                                    QStringLiteral("<t:Start>%1</t:Start>")
                                        .arg(calendarDateText(times->start, times->isAllDay)));
        changes += calendarSetField(
            QStringLiteral("calendar:End"),
            QStringLiteral("<t:End>%1</t:End>").arg(calendarDateText(times->end, times->isAllDay)));
        changes += calendarSetField(
            QStringLiteral("calendar:IsAllDayEvent"),
            QStringLiteral("<t:IsAllDayEvent>%1</t:IsAllDayEvent>").arg(calendarBool(times->isAllDay)));
    }
    if (location && !location->isEmpty()) {
        changes += calendarSetField(QStringLiteral("calendar:Location"),
                                    QStringLiteral("<t:Location>%1</t:Location>").arg(EWSEnvelope::escaped(*location)));
    } else if (location) {
        // An empty location removes the server's one.
        changes += QStringLiteral("        <t:DeleteItemField>\n"
                                  "          <t:FieldURI FieldURI=\"calendar:Location\"/>\n"
                                  "        </t:DeleteItemField>\n");
    }
    if (changes.isEmpty())
        return MailItemIdentity{itemId, changeKey};

    const auto attempt = [&](const QString &key) {
        const QString body
            = QStringLiteral("<m:UpdateItem MessageDisposition=\"SaveOnly\" ConflictResolution=\"AutoResolve\" "
                             "SendMeetingInvitationsOrCancellations=\"SendToNone\">\n"
                             "  <m:ItemChanges>\n"
                             "    <t:ItemChange>\n"
                             "      <t:ItemId Id=\"%1\" ChangeKey=\"%2\"/>\n"
                             "      <t:Updates>\n")
                  .arg(EWSEnvelope::escaped(itemId), EWSEnvelope::escaped(key))
              + changes
              + QStringLiteral("      </t:Updates>\n"
                               "    </t:ItemChange>\n"
                               "  </m:ItemChanges>\n"
                               "</m:UpdateItem>");
        return calendarRequiredItemId(send(QStringLiteral("UpdateItem"), body));
    };

    try {
        return attempt(changeKey.isEmpty() ? latestChangeKey(itemId) : changeKey);
    } catch (const EWSError &error) {
        if (!calendarIsStaleChangeKey(error))
            throw;
    }
    // The server refused the key as stale, so nothing was written: once more
    // with the item's current key, whose outcome is final.
    return attempt(latestChangeKey(itemId));
}

void EWSClient::deleteCalendarEvent(const QString &itemId)
{
    const QString body = QStringLiteral("<m:DeleteItem DeleteType=\"MoveToDeletedItems\" "
                                        "SendMeetingCancellations=\"SendToNone\">\n"
                                        "  <m:ItemIds>\n"
                                        "    <t:ItemId Id=\"%1\"/>\n"
                                        "  </m:ItemIds>\n"
                                        "</m:DeleteItem>")
                             .arg(EWSEnvelope::escaped(itemId));
    try {
        OperationStatusParser::verify(send(QStringLiteral("DeleteItem"), body));
    } catch (const EWSError &error) {
        // Already gone: what the caller wanted.
        if (!calendarIsResponseCode(error, kCalendarItemNotFound))
            throw;
    }
}

EWSMeetingInvite EWSClient::fetchMeetingInvite(const QString &itemId)
{
    const QString body = EWSMessageReading::getItemRequest(
        {itemId}, false,
        {QStringLiteral("calendar:Start"), QStringLiteral("calendar:End"), QStringLiteral("calendar:Location"),
         QStringLiteral("calendar:IsAllDayEvent"), QStringLiteral("meeting:AssociatedCalendarItemId"),
         QStringLiteral("meeting:ResponseType")});
    return MeetingInviteParser::parse(send(QStringLiteral("GetItem"), body));
}

void EWSClient::respondToMeetingRequest(const QString &itemId, MeetingRSVP response)
{
    switch (response) {
    case MeetingRSVP::accept:
        return sendMeetingResponseObject(QStringLiteral("AcceptItem"), itemId);
    case MeetingRSVP::tentative:
        return sendMeetingResponseObject(QStringLiteral("TentativelyAcceptItem"), itemId);
    case MeetingRSVP::decline:
        return sendMeetingResponseObject(QStringLiteral("DeclineItem"), itemId);
    }
    Q_UNREACHABLE();
}

void EWSClient::removeCancelledMeeting(const QString &itemId)
{
    sendMeetingResponseObject(QStringLiteral("RemoveItem"), itemId);
}

QString EWSClient::makeMeetingResponseRequest(const QString &element, const QString &itemId, const QString &changeKey)
{
    // `element` is one of the four response object names above, never
    // outside text.
    const QString changeKeyAttribute = changeKey.isEmpty()
                                           ? QString()
                                           : QStringLiteral(" ChangeKey=\"%1\"").arg(EWSEnvelope::escaped(changeKey));
    return QStringLiteral("<m:CreateItem MessageDisposition=\"SendAndSaveCopy\">\n"
                          "  <m:SavedItemFolderId>\n"
                          "    <t:DistinguishedFolderId Id=\"sentitems\"/>\n"
                          "  </m:SavedItemFolderId>\n"
                          "  <m:Items>\n"
                          "    <t:%1>\n"
                          "      <t:ReferenceItemId Id=\"%2\"%3/>\n"
                          "    </t:%1>\n"
                          "  </m:Items>\n"
                          "</m:CreateItem>")
        .arg(element, EWSEnvelope::escaped(itemId), changeKeyAttribute);
}

void EWSClient::sendMeetingResponseObject(const QString &element, const QString &itemId)
{
    // The meeting message's key is always looked up: callers hold none. A
    // stale key is repaired once; the second attempt's outcome is final.
    for (int attempt = 1;; ++attempt) {
        try {
            const QString changeKey = latestChangeKey(itemId);
            OperationStatusParser::verify(
                send(QStringLiteral("CreateItem"), makeMeetingResponseRequest(element, itemId, changeKey)));
            return;
        } catch (const EWSError &error) {
            if (attempt > 1)
                throw;
            if (calendarIsResponseCode(error, kCalendarItemNotFound))
                return; // the meeting message is gone: nothing left to answer or remove
            if (!calendarIsStaleChangeKey(error))
                throw;
        }
    }
}
