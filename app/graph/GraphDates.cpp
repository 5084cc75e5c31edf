#include "graph/GraphDates.h"

namespace {

// The value of `count` ASCII digits at `position`, or -1.
int graphDateDigits(QStringView text, qsizetype position, qsizetype count)
{
    if (position + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype index = position; index < position + count; ++index) {
        const char16_t unit = text[index].unicode();
        if (unit < u'0' || unit > u'9')
            return -1;
        value = value * 10 + (unit - u'0');
    }
    return value;
}

bool graphDateHasSeparator(QStringView text, qsizetype position, char16_t separator)
{
    return position < text.size() && text[position].unicode() == separator;
}

// Whether the time part (after "T") names a zone: "Z" at the end, or a sign
// of an offset.
bool graphDateHasZone(QStringView text)
{
    if (text.endsWith(u'Z') || text.contains(u'+'))
        return true;
    const qsizetype timeStart = text.indexOf(u'T');
    return timeStart >= 0 && text.mid(timeStart).contains(u'-');
}

} // namespace

namespace GraphDates {

std::optional<QDateTime> isoFormatterDate(QStringView text)
{
    // yyyy-MM-ddTHH:mm:ss then Z or ±HH:mm
    constexpr qsizetype zoneStart = 19;
    const int year = graphDateDigits(text, 0, 4);
    const int month = graphDateDigits(text, 5, 2);
    const int day = graphDateDigits(text, 8, 2);
    const int hour = graphDateDigits(text, 11, 2);
    const int minute = graphDateDigits(text, 14, 2);
    const int second = graphDateDigits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 ||
        !graphDateHasSeparator(text, 4, u'-') || !graphDateHasSeparator(text, 7, u'-') ||
        !graphDateHasSeparator(text, 10, u'T') || !graphDateHasSeparator(text, 13, u':') ||
        !graphDateHasSeparator(text, 16, u':'))
        return std::nullopt;

    int offsetSeconds = 0;
    const QStringView zone = text.mid(zoneStart);
    if (zone != u"Z") {
        if (zone.size() != 6 || (zone[0] != u'+' && zone[0] != u'-') || zone[3] != u':')
            return std::nullopt;
        const int offsetHours = graphDateDigits(zone, 1, 2);
        const int offsetMinutes = graphDateDigits(zone, 4, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (zone[0] == u'-' ? -1 : 1);
    }

    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The wall-clock reading minus its offset is the UTC reading.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

std::optional<QDateTime> parseGraphDate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QString normalized = *text;
    const qsizetype dot = normalized.indexOf(u'.');
    if (dot >= 0) {
        // The fraction ends where a zone begins; a negative offset counts as
        // one, so that "…30.5-05:00" keeps its zone instead of turning UTC.
        qsizetype zone = -1;
        for (qsizetype index = dot; index < normalized.size() && zone < 0; ++index) {
            const QChar character = normalized[index];
            if (character == u'Z' || character == u'+' || character == u'-')
                zone = index;
        }
        normalized = zone >= 0 ? normalized.left(dot) + normalized.mid(zone) : normalized.left(dot);
    }
    if (!graphDateHasZone(normalized))
        normalized += u'Z';
    return isoFormatterDate(normalized);
}

QString isoRenderFormatterString(const QDateTime &instant)
{
    if (!instant.isValid())
        return QString();
    const QDateTime utc = instant.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    if (date.year() < 1 || date.year() > 9999)
        return QString();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", date.year(), date.month(), date.day(), time.hour(),
                             time.minute(), time.second());
}

} // namespace GraphDates
