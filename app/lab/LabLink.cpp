#include "lab/LabLink.h"

#include "addons/AddonError.h"
#include "addons/AddonRegistry.h"
#include "addons/AddonText.h"
#include "domain/JsonDecoding.h"
#include "domain/Localized.h"

#include <cmath>

namespace {

constexpr qsizetype kLongestTitle = 1000;
constexpr qsizetype kLongestCategory = 200;
constexpr qsizetype kLongestNote = 20000;
constexpr qsizetype kLongestAddress = 8192;
constexpr qsizetype kLongestTeamIdentifier = 256;
// 9999-12-31T23:59:59.999Z, the last instant a four-digit year can write.
constexpr qint64 kLatestMilliseconds = 253402300799999;

const QString kIdKey = QStringLiteral("id");
const QString kTitleKey = QStringLiteral("title");
const QString kUrlKey = QStringLiteral("url");
const QString kCategoryKey = QStringLiteral("category");
const QString kNoteKey = QStringLiteral("note");
const QString kCreatedKey = QStringLiteral("createdAt");
const QString kUpdatedKey = QStringLiteral("updatedAt");

bool containsNul(const QString &text)
{
    return text.contains(QChar(u'\0'));
}

// The stored form of a title, category or note, or none when it is refused.
std::optional<QString> normalizedText(const QString &value, qsizetype longest, bool required)
{
    if (containsNul(value))
        return std::nullopt;
    const QString trimmed = AddonText::trimmed(value);
    if ((required && trimmed.isEmpty()) || AddonText::scalarCount(trimmed) > longest)
        return std::nullopt;
    return trimmed;
}

QDateTime dateFromSeconds(double secondsSince2001)
{
    constexpr double kLimit = 1.0e12;
    if (!std::isfinite(secondsSince2001) || std::fabs(secondsSince2001) > kLimit)
        return QDateTime();
    return Json::fromSecondsSince2001(secondsSince2001);
}

} // namespace

std::optional<QString> LabLink::webURL(const QString &text)
{
    const QString trimmed = AddonText::trimmed(text);
    if (AddonText::scalarCount(trimmed) > kLongestAddress || !AddonText::isWebAddress(trimmed))
        return std::nullopt;
    return trimmed;
}

void LabLink::validate() const
{
    if (!AddonRegistry::validIdentifier(id))
        throw AddonError(AddonError::Kind::invalidIdentifier);
    if (!normalizedText(title, kLongestTitle, true))
        throw LabLinkError(LabLinkError::Kind::invalidTitle);
    if (!webURL(url))
        throw LabLinkError(LabLinkError::Kind::invalidURL);
    if (!normalizedText(category, kLongestCategory, false) || !normalizedText(note, kLongestNote, false))
        throw LabLinkError(LabLinkError::Kind::textTooLong);
    const bool datesValid = createdAt.isValid() && updatedAt.isValid() && createdAt.toMSecsSinceEpoch() > 0
        && updatedAt >= createdAt && updatedAt.toMSecsSinceEpoch() <= kLatestMilliseconds;
    if (!datesValid)
        throw AddonError(AddonError::Kind::invalidDate);
}

QJsonObject LabLink::toJson() const
{
    return QJsonObject{
        {kIdKey, id},
        {kTitleKey, title},
        {kUrlKey, url},
        {kCategoryKey, category},
        {kNoteKey, note},
        {kCreatedKey, Json::secondsSince2001(createdAt)},
        {kUpdatedKey, Json::secondsSince2001(updatedAt)},
    };
}

LabLink LabLink::fromJson(const QJsonObject &object)
{
    LabLink link;
    link.id = Json::requireString(object, kIdKey);
    link.title = Json::requireString(object, kTitleKey);
    link.url = Json::requireString(object, kUrlKey);
    link.category = Json::requireString(object, kCategoryKey);
    link.note = Json::requireString(object, kNoteKey);
    link.createdAt = dateFromSeconds(Json::requireDouble(object, kCreatedKey));
    link.updatedAt = dateFromSeconds(Json::requireDouble(object, kUpdatedKey));
    return link;
}

LabLinkError::LabLinkError(Kind kind) : m_kind(kind), m_what(localizedDescription().toUtf8()) {}

QString LabLinkError::localizedDescription() const
{
    switch (m_kind) {
    case Kind::invalidTitle:
        return localized(QStringLiteral("Enter a link title of at most 1,000 characters."));
    case Kind::invalidURL:
        return localized(QStringLiteral("Enter an http or https web address without embedded sign-in details."));
    case Kind::textTooLong:
        break;
    }
    return localized(QStringLiteral("Keep categories within 200 characters and notes within 20,000 characters."));
}

bool isValidTeamLabLinkIdentifier(const QString &text)
{
    if (text.isEmpty() || text.size() > kLongestTeamIdentifier)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar character) {
        const char16_t c = character.unicode();
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
            || c == u'-';
    });
}
