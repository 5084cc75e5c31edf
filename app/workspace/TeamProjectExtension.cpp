#include "workspace/TeamProjectExtension.h"

#include "domain/JsonDecoding.h"
#include "workspace/TeamProjectText.h"

namespace {

constexpr qsizetype kMaxExtensions = 50;
constexpr qsizetype kTeamProjectExtensionMaxIdCharacters = 200;
constexpr qsizetype kMaxNotesCharacters = 2000;
constexpr qsizetype kDayLength = 10;

const RawValue::Entry<TeamProjectExtension::Kind> kTeamProjectExtensionKinds[] = {
    {TeamProjectExtension::Kind::noCost, u"no_cost"},
    {TeamProjectExtension::Kind::additionalFunding, u"additional_funding"},
    {TeamProjectExtension::Kind::other, u"other"},
};

const RawValue::Entry<TeamProjectExtension::Status> kStatuses[] = {
    {TeamProjectExtension::Status::requested, u"requested"},
    {TeamProjectExtension::Status::approved, u"approved"},
    {TeamProjectExtension::Status::declined, u"declined"},
};

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isValid(const TeamProjectExtension &extension)
{
    using namespace TeamProjectText;
    return !isBlank(extension.id) && characterCount(extension.id) <= kTeamProjectExtensionMaxIdCharacters
        && characterCount(extension.notes) <= kMaxNotesCharacters && !hasNul(extension.id)
        && !hasNul(extension.notes) && TeamProjectExtension::day(extension.endDate).has_value();
}

} // namespace

QString toRaw(TeamProjectExtension::Kind kind)
{
    return RawValue::text(kTeamProjectExtensionKinds, kind);
}

template<>
std::optional<TeamProjectExtension::Kind> fromRaw<TeamProjectExtension::Kind>(const QString &raw)
{
    return RawValue::find(kTeamProjectExtensionKinds, raw);
}

QString toRaw(TeamProjectExtension::Status status)
{
    return RawValue::text(kStatuses, status);
}

template<>
std::optional<TeamProjectExtension::Status> fromRaw<TeamProjectExtension::Status>(const QString &raw)
{
    return RawValue::find(kStatuses, raw);
}

TeamProjectExtension TeamProjectExtension::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw DecodingError(QString(), QStringLiteral("an extension is not an object"));
    const QJsonObject object = value.toObject();
    TeamProjectExtension extension;
    extension.id = Json::requireString(object, QStringLiteral("id"));
    extension.endDate = Json::requireString(object, QStringLiteral("endDate"));
    extension.kind = Json::requireEnum<Kind>(object, QStringLiteral("kind"), fromRaw<Kind>);
    extension.status = Json::requireEnum<Status>(object, QStringLiteral("status"), fromRaw<Status>);
    extension.notes = Json::requireString(object, QStringLiteral("notes"));
    return extension;
}

QJsonObject TeamProjectExtension::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("endDate"), endDate},
        {QStringLiteral("kind"), toRaw(kind)},
        {QStringLiteral("status"), toRaw(status)},
        {QStringLiteral("notes"), notes},
    };
}

bool TeamProjectExtension::areValid(const QList<TeamProjectExtension> &extensions)
{
    if (extensions.size() > kMaxExtensions || !TeamProjectText::hasDistinctIds(extensions))
        return false;
    for (const TeamProjectExtension &extension : extensions) {
        if (!isValid(extension))
            return false;
    }
    return true;
}

std::optional<QDate> TeamProjectExtension::day(const QString &text)
{
    if (text.size() != kDayLength || text.at(4) != u'-' || text.at(7) != u'-')
        return std::nullopt;
    for (const qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!isAsciiDigit(text.at(i)))
            return std::nullopt;
    }
    const QDate date(text.first(4).toInt(), text.sliced(5, 2).toInt(), text.sliced(8, 2).toInt());
    // The year 0000 has no Gregorian day; a day that does not exist gives an
    // invalid date; writing back catches anything else.
    if (!date.isValid() || dayText(date) != text)
        return std::nullopt;
    return date;
}

QString TeamProjectExtension::dayText(const QDate &day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

size_t qHash(const TeamProjectExtension &extension, size_t seed)
{
    return qHashMulti(seed, extension.id, extension.endDate, toRaw(extension.kind), toRaw(extension.status),
                      extension.notes);
}
