#include "domain/SearchFilters.h"

#include "domain/Localized.h"
#include "platform/Clock.h"

namespace {

constexpr RawValue::Entry<SearchFilters::ReadFilter> kReadFilters[] = {
    {SearchFilters::ReadFilter::any, u"Any"},
    {SearchFilters::ReadFilter::unread, u"Unread"},
    {SearchFilters::ReadFilter::read, u"Read"},
};

constexpr RawValue::Entry<SearchFilters::AttachmentFilter> kAttachmentFilters[] = {
    {SearchFilters::AttachmentFilter::any, u"Any"},
    {SearchFilters::AttachmentFilter::with, u"With attachments"},
    {SearchFilters::AttachmentFilter::without, u"Without attachments"},
};

constexpr RawValue::Entry<SearchFilters::Direction> kDirections[] = {
    {SearchFilters::Direction::all, u"All"},
    {SearchFilters::Direction::incoming, u"Incoming"},
    {SearchFilters::Direction::outgoing, u"Outgoing"},
};

// One calendar month before `now` in the local calendar; `now` itself when
// that date cannot be formed.
QDateTime oneMonthBefore(const QDateTime &now)
{
    const QDateTime stepped = now.toLocalTime().addMonths(-1);
    return stepped.isValid() ? stepped.toUTC() : now.toUTC();
}

} // namespace

SearchFilters::SearchFilters()
    : SearchFilters(Clock::system()->now())
{
}

SearchFilters::SearchFilters(const QDateTime &now)
    : dateFrom(oneMonthBefore(now))
    , dateTo(now.toUTC())
{
}

SearchFilters::SearchFilters(const Clock &clock)
    : SearchFilters(clock.now())
{
}

bool SearchFilters::hasActiveFilters() const
{
    return !sender.isEmpty() || !recipient.isEmpty() || !subject.isEmpty() || !bodyText.isEmpty()
        || readState != ReadFilter::any || attachments != AttachmentFilter::any || direction != Direction::all
        || dateFromEnabled || dateToEnabled || !anyTextTerms.isEmpty() || !folderName.isEmpty()
        || actionRequired.has_value() || isSpam.has_value() || hasTodo.has_value() || isFlagged.has_value();
}

SearchFilters SearchFilters::clearingFilters(const QDateTime &now) const
{
    SearchFilters cleared(now);
    cleared.sidebar = sidebar;
    cleared.folderKey = folderKey;
    return cleared;
}

SearchFilters SearchFilters::clearingFilters(const Clock &clock) const
{
    return clearingFilters(clock.now());
}

SearchFilters SearchFilters::clearingFilters() const
{
    return clearingFilters(Clock::system()->now());
}

QString toRaw(SearchFilters::ReadFilter filter)
{
    return RawValue::text(kReadFilters, filter);
}

QString toRaw(SearchFilters::AttachmentFilter filter)
{
    return RawValue::text(kAttachmentFilters, filter);
}

QString toRaw(SearchFilters::Direction direction)
{
    return RawValue::text(kDirections, direction);
}

template<>
std::optional<SearchFilters::ReadFilter> fromRaw<SearchFilters::ReadFilter>(const QString &raw)
{
    return RawValue::find(kReadFilters, raw);
}

template<>
std::optional<SearchFilters::AttachmentFilter> fromRaw<SearchFilters::AttachmentFilter>(const QString &raw)
{
    return RawValue::find(kAttachmentFilters, raw);
}

template<>
std::optional<SearchFilters::Direction> fromRaw<SearchFilters::Direction>(const QString &raw)
{
    return RawValue::find(kDirections, raw);
}

QList<SearchFilters::ReadFilter> allReadFilters()
{
    return RawValue::cases(kReadFilters);
}

QList<SearchFilters::AttachmentFilter> allAttachmentFilters()
{
    return RawValue::cases(kAttachmentFilters);
}

QList<SearchFilters::Direction> allDirections()
{
    return RawValue::cases(kDirections);
}

QString label(SearchFilters::ReadFilter filter)
{
    return localized(toRaw(filter));
}

QString label(SearchFilters::AttachmentFilter filter)
{
    return localized(toRaw(filter));
}

QString label(SearchFilters::Direction direction)
{
    return localized(toRaw(direction));
}
