#include "addons/SeminarTalk.h"

#include "addons/AddonError.h"
#include "addons/AddonRegistry.h"
#include "addons/AddonText.h"
#include "domain/JsonDecoding.h"
#include "domain/UuidText.h"

#include <QSet>

#include <cmath>

namespace {

constexpr RawValue::Entry<SeminarKind> kKindTexts[] = {
    {SeminarKind::research, u"research"},
    {SeminarKind::journalClub, u"journalClub"},
    {SeminarKind::other, u"other"},
};

constexpr int kShortestDuration = 5;
constexpr int kLongestDuration = 480;
constexpr qsizetype kLongestExtension = 16;

const QString kIdKey = QStringLiteral("id");
const QString kTitleKey = QStringLiteral("title");
const QString kPresenterKey = QStringLiteral("presenter");
const QString kStartsAtKey = QStringLiteral("startsAt");
const QString kDurationKey = QStringLiteral("durationMinutes");
const QString kKindKey = QStringLiteral("kind");
const QString kLocationKey = QStringLiteral("location");
const QString kNotesKey = QStringLiteral("notes");
const QString kSlideLinksKey = QStringLiteral("slideLinks");
const QString kAttachmentsKey = QStringLiteral("attachments");
const QString kFilenameKey = QStringLiteral("filename");
const QString kStoredFilenameKey = QStringLiteral("storedFilename");
const QString kByteCountKey = QStringLiteral("byteCount");

// Talks may lie between the start of year 1 and the start of year 4001.
const QDateTime &earliestStart()
{
    static const QDateTime value(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return value;
}

const QDateTime &latestStart()
{
    static const QDateTime value(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
    return value;
}

// A number far outside the representable range reads as an invalid time, so
// that validation refuses it instead of the conversion overflowing.
QDateTime startFromSeconds(double secondsSince2001)
{
    constexpr double kLimit = 1.0e12; // about 31,700 years either way
    if (!std::isfinite(secondsSince2001) || std::fabs(secondsSince2001) > kLimit)
        return QDateTime();
    return Json::fromSecondsSince2001(secondsSince2001);
}

bool isAsciiAlphanumeric(QChar character)
{
    const char16_t c = character.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

QString toRaw(SeminarKind kind)
{
    return RawValue::text(kKindTexts, kind);
}

template<>
std::optional<SeminarKind> fromRaw<SeminarKind>(const QString &raw)
{
    return RawValue::find(kKindTexts, raw);
}

bool SeminarAttachment::isSafeStoredFilename(const QString &name)
{
    const QStringList pieces = name.split(QLatin1Char('.'));
    if (pieces.size() > 2)
        return false;
    const std::optional<QUuid> uuid = UuidText::read(pieces.first());
    if (!uuid || pieces.first().toLower() != UuidText::write(*uuid).toLower())
        return false;
    if (pieces.size() == 1)
        return true;
    const QString &extension = pieces.at(1);
    return !extension.isEmpty() && extension.size() <= kLongestExtension
        && std::all_of(extension.begin(), extension.end(), isAsciiAlphanumeric);
}

void SeminarAttachment::validate() const
{
    const bool valid = AddonRegistry::validIdentifier(id) && byteCount >= 0 && !AddonText::trimmed(filename).isEmpty()
        && !filename.contains(QLatin1Char('/')) && !filename.contains(QLatin1Char('\\'))
        && !AddonText::containsControlOrFormat(filename) && isSafeStoredFilename(storedFilename);
    if (!valid)
        throw AddonError(AddonError::Kind::invalidAttachment);
}

QJsonObject SeminarAttachment::toJson() const
{
    return QJsonObject{
        {kIdKey, id},
        {kFilenameKey, filename},
        {kStoredFilenameKey, storedFilename},
        {kByteCountKey, byteCount},
    };
}

SeminarAttachment SeminarAttachment::fromJson(const QJsonObject &object)
{
    SeminarAttachment attachment;
    attachment.id = Json::requireString(object, kIdKey);
    attachment.filename = Json::requireString(object, kFilenameKey);
    attachment.storedFilename = Json::requireString(object, kStoredFilenameKey);
    attachment.byteCount = Json::requireInt(object, kByteCountKey);
    return attachment;
}

SeminarTalk SeminarTalk::normalized() const
{
    SeminarTalk copy = *this;
    copy.title = AddonText::trimmed(title);
    copy.presenter = AddonText::trimmed(presenter);
    copy.location = AddonText::trimmed(location);
    for (QString &link : copy.slideLinks)
        link = AddonText::trimmed(link);
    return copy;
}

bool SeminarTalk::isValidSlideLink(const QString &link)
{
    const QString trimmedLink = AddonText::trimmed(link);
    return AddonText::isWebAddress(trimmedLink);
}

void SeminarTalk::validate() const
{
    if (!AddonRegistry::validIdentifier(id))
        throw AddonError(AddonError::Kind::invalidIdentifier);
    if (AddonText::trimmed(title).isEmpty())
        throw AddonError(AddonError::Kind::titleRequired);
    if (AddonText::trimmed(presenter).isEmpty())
        throw AddonError(AddonError::Kind::presenterRequired);
    if (durationMinutes < kShortestDuration || durationMinutes > kLongestDuration)
        throw AddonError(AddonError::Kind::invalidDuration);
    if (!startsAt.isValid() || startsAt < earliestStart() || startsAt > latestStart())
        throw AddonError(AddonError::Kind::invalidDate);
    if (!std::all_of(slideLinks.begin(), slideLinks.end(), isValidSlideLink))
        throw AddonError(AddonError::Kind::invalidSlideLink);
    for (const SeminarAttachment &attachment : attachments)
        attachment.validate();
    QSet<QString> ids;
    QSet<QString> storedNames;
    for (const SeminarAttachment &attachment : attachments) {
        const QString storedName = attachment.storedFilename.toLower();
        if (ids.contains(attachment.id) || storedNames.contains(storedName))
            throw AddonError(AddonError::Kind::duplicateAttachment);
        ids.insert(attachment.id);
        storedNames.insert(storedName);
    }
}

QJsonObject SeminarTalk::toJson() const
{
    QJsonArray links;
    for (const QString &link : slideLinks)
        links.append(link);
    QJsonArray files;
    for (const SeminarAttachment &attachment : attachments)
        files.append(attachment.toJson());
    return QJsonObject{
        {kIdKey, id},
        {kTitleKey, title},
        {kPresenterKey, presenter},
        {kStartsAtKey, Json::secondsSince2001(startsAt)},
        {kDurationKey, durationMinutes},
        {kKindKey, toRaw(kind)},
        {kLocationKey, location},
        {kNotesKey, notes},
        {kSlideLinksKey, links},
        {kAttachmentsKey, files},
    };
}

SeminarTalk SeminarTalk::fromJson(const QJsonObject &object)
{
    SeminarTalk talk;
    talk.id = Json::requireString(object, kIdKey);
    talk.title = Json::requireString(object, kTitleKey);
    talk.presenter = Json::requireString(object, kPresenterKey);
    talk.startsAt = startFromSeconds(Json::requireDouble(object, kStartsAtKey));
    const qint64 duration = Json::requireInt(object, kDurationKey);
    if (duration < std::numeric_limits<int>::min() || duration > std::numeric_limits<int>::max())
        throw DecodingError(kDurationKey, QStringLiteral("out of range"));
    talk.durationMinutes = int(duration);
    talk.kind = Json::requireEnum<SeminarKind>(object, kKindKey, fromRaw<SeminarKind>);
    talk.location = Json::requireString(object, kLocationKey);
    talk.notes = Json::requireString(object, kNotesKey);
    talk.slideLinks = Json::requireStringList(object, kSlideLinksKey);
    for (const QJsonValue &element : Json::requireArray(object, kAttachmentsKey)) {
        if (!element.isObject())
            throw DecodingError(kAttachmentsKey, QStringLiteral("element is not an object"));
        talk.attachments.append(SeminarAttachment::fromJson(element.toObject()));
    }
    return talk;
}
