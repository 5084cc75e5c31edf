#include "workspace/TeamProjectFieldRules.h"

#include "domain/Grant.h"
#include "workspace/FullCaseFolding.h"
#include "workspace/TeamProjectCoding.h"
#include "workspace/TeamProjectPreset.h"
#include "workspace/TeamProjectText.h"
#include "workspace/TeamTaskField.h"

#include <QDate>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <cmath>

namespace {

using F = TeamProjectField;
using TeamProjectText::characterCount;
using TeamProjectText::hasNul;
using TeamProjectText::isBlank;

constexpr qsizetype kMaxGrantNumber = 200;
constexpr qsizetype kMaxTitle = 1000;
constexpr qsizetype kMaxFunderOrProgram = 500;
constexpr qsizetype kMaxAmountOrCostObject = 200;
constexpr qsizetype kMaxOwner = 500;
constexpr qsizetype kMaxSummary = 2000;
constexpr qsizetype kMaxIdentifier = 200;

constexpr qsizetype kMaxWorkPackages = 250;
constexpr qsizetype kMaxWorkPackageName = 1000;
constexpr qsizetype kMaxMilestones = 500;
constexpr qsizetype kMaxMilestoneLabel = 1000;
constexpr qsizetype kMaxPublications = 500;
constexpr qsizetype kMaxPublicationTitle = 2000;
constexpr qsizetype kMaxJournal = 1000;
constexpr qsizetype kMaxDoi = 500;
constexpr qint64 kFirstYear = 1000;
constexpr qint64 kLastYear = 9999;
constexpr qsizetype kMaxDocuments = 250;
constexpr qsizetype kMaxDocumentTitle = 1000;
constexpr qsizetype kMaxUrl = 2048;
constexpr qsizetype kMaxDocumentKind = 100;

// The user-perceived characters of a text.
QStringList graphemes(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.append(text.sliced(start, end - start));
        start = end;
    }
    return result;
}

// A character with a Unicode numeric value ("7", "٧", "½").
bool isNumericCharacter(const QString &character)
{
    const char32_t first = character.toUcs4().value(0);
    return QChar::isDigit(first) || QChar::category(first) == QChar::Number_Letter
        || QChar::category(first) == QChar::Number_Other;
}

bool isAsciiDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A decimal integer as a strict reader takes it: one optional leading "+" or
// "-", then ASCII digits only.
std::optional<int> decimalInteger(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (!isAsciiDigits(text))
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<QString> acceptedUpTo(const QString &trimmed, qsizetype maxCharacters, bool refuseNul)
{
    if (characterCount(trimmed) > maxCharacters || (refuseNul && hasNul(trimmed)))
        return std::nullopt;
    return trimmed;
}

std::optional<QString> normalizedFlag(const QString &trimmed)
{
    if (trimmed == QLatin1String("1") || trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (trimmed == QLatin1String("0") || trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    return std::nullopt;
}

// Decodes a collection text, validates the list and writes it again
// canonically; none when any step fails or the result is too large.
template<typename Item, typename Validator>
std::optional<QString> normalizedCollection(const QString &value, Validator isValid)
{
    try {
        const QList<Item> items = TeamProjectCoding::decode<Item>(value);
        if (!isValid(items))
            return std::nullopt;
        QString canonical = TeamProjectCoding::encode(items);
        if (canonical.toUtf8().size() > teamProjectCollectionByteLimit)
            return std::nullopt;
        return canonical;
    } catch (const DecodingError &) {
        return std::nullopt;
    } catch (const TeamProjectCoding::EncodingError &) {
        return std::nullopt;
    }
}

// Whether the authority of a URL text names a user (even an empty one, as
// in "https://@host"): QUrl drops an empty user info silently.
bool authorityHasUserInfo(const QString &urlString)
{
    const qsizetype schemeEnd = urlString.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        return false;
    const qsizetype start = schemeEnd + 3;
    qsizetype end = urlString.size();
    for (const QChar delimiter : {QChar(u'/'), QChar(u'?'), QChar(u'#')}) {
        const qsizetype found = urlString.indexOf(delimiter, start);
        if (found >= 0 && found < end)
            end = found;
    }
    return urlString.sliced(start, end - start).contains(QLatin1Char('@'));
}

bool isAcceptableLink(const QString &urlString)
{
    const QUrl url(urlString, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (url.host().isEmpty())
        return false;
    return url.userName().isEmpty() && url.password().isEmpty() && !authorityHasUserInfo(urlString);
}

bool isValidWorkPackage(const TeamProjectWorkPackage &package)
{
    return teamValidProjectIdentifier(package.id) && !isBlank(package.name)
        && characterCount(package.name) <= kMaxWorkPackageName && !package.startMonth.isEmpty()
        && !package.endMonth.isEmpty() && teamValidProjectMonth(package.startMonth)
        && teamValidProjectMonth(package.endMonth) && !(package.endMonth < package.startMonth)
        && std::isfinite(package.position);
}

bool isValidMilestone(const TeamProjectMilestone &milestone)
{
    return teamValidProjectIdentifier(milestone.id) && !isBlank(milestone.label)
        && characterCount(milestone.label) <= kMaxMilestoneLabel && teamValidProjectDay(milestone.day);
}

bool isValidPublication(const TeamProjectPublication &publication)
{
    return teamValidProjectIdentifier(publication.id) && !isBlank(publication.title)
        && characterCount(publication.title) <= kMaxPublicationTitle
        && (!publication.journal || characterCount(*publication.journal) <= kMaxJournal)
        && (!publication.doi || characterCount(*publication.doi) <= kMaxDoi)
        && (!publication.year || (*publication.year >= kFirstYear && *publication.year <= kLastYear))
        && std::isfinite(publication.position);
}

bool isValidDocument(const TeamProjectDocument &document)
{
    const QString title = document.title.trimmed();
    return teamValidProjectIdentifier(document.id) && !title.isEmpty() && characterCount(title) <= kMaxDocumentTitle
        && characterCount(document.urlString) <= kMaxUrl && characterCount(document.kind) <= kMaxDocumentKind
        && isAcceptableLink(document.urlString);
}

template<typename Item, typename ItemRule>
bool isValidList(const QList<Item> &items, qsizetype maxItems, ItemRule isValidItem)
{
    return items.size() <= maxItems && TeamProjectText::hasDistinctIds(items)
        && std::all_of(items.cbegin(), items.cend(), isValidItem);
}

} // namespace

std::optional<QString> teamNormalizedProjectFieldValue(const QString &value, TeamProjectField field)
{
    const QString trimmed = value.trimmed();
    switch (field) {
    case F::grantNumber:
        return acceptedUpTo(trimmed, kMaxGrantNumber, false);
    case F::title:
        if (trimmed.isEmpty())
            return std::nullopt;
        return acceptedUpTo(trimmed, kMaxTitle, false);
    case F::funder:
    case F::program:
        return acceptedUpTo(trimmed, kMaxFunderOrProgram, false);
    case F::startMonth:
    case F::endMonth:
        if (!teamValidProjectMonth(trimmed))
            return std::nullopt;
        return trimmed;
    case F::amount:
    case F::costObject:
        return acceptedUpTo(trimmed, kMaxAmountOrCostObject, true);
    case F::preset:
        if (!TeamProjectPreset::validIDs().contains(trimmed))
            return std::nullopt;
        return trimmed;
    case F::owner:
        return acceptedUpTo(trimmed, kMaxOwner, true);
    case F::ownerMemberID:
        if (!trimmed.isEmpty() && !TeamTaskFields::validIdentifier(trimmed))
            return std::nullopt;
        return trimmed;
    case F::summary:
        return acceptedUpTo(trimmed, kMaxSummary, true);
    case F::status: {
        const std::optional<GrantStatus> status = fromRaw<GrantStatus>(trimmed);
        if (!status)
            return std::nullopt;
        return toRaw(*status);
    }
    case F::removed:
        return normalizedFlag(trimmed);
    case F::workPackages:
        return normalizedCollection<TeamProjectWorkPackage>(value, teamValidProjectWorkPackages);
    case F::milestones:
        return normalizedCollection<TeamProjectMilestone>(value, teamValidProjectMilestones);
    case F::publications:
        return normalizedCollection<TeamProjectPublication>(value, teamValidProjectPublications);
    case F::documents:
        return normalizedCollection<TeamProjectDocument>(value, teamValidProjectDocuments);
    case F::reports:
        return normalizedCollection<TeamProjectReport>(value, TeamProjectReport::areValid);
    case F::extensions:
        return normalizedCollection<TeamProjectExtension>(value, TeamProjectExtension::areValid);
    case F::customFields:
        return normalizedCollection<TeamProjectCustomField>(value, TeamProjectCustomField::areValid);
    }
    return std::nullopt;
}

bool teamValidProjectMonth(const QString &text)
{
    if (text.isEmpty())
        return true;
    const QStringList characters = graphemes(text);
    if (characters.size() != 7 || characters.at(4) != QLatin1String("-"))
        return false;
    for (const qsizetype i : {0, 1, 2, 3, 5, 6}) {
        if (!isNumericCharacter(characters.at(i)))
            return false;
    }
    const QString month = characters.at(5) + characters.at(6);
    if (!isAsciiDigits(month))
        return false;
    const int number = month.toInt();
    return number >= 1 && number <= 12;
}

bool teamValidProjectDay(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (pieces.size() != 3)
        return false;
    const qsizetype lengths[] = {4, 2, 2};
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (characterCount(pieces.at(i)) != lengths[i])
            return false;
        const std::optional<int> number = decimalInteger(pieces.at(i));
        if (!number)
            return false;
        numbers[i] = *number;
    }
    // QDate has no year 0 and refuses days that do not exist, so a valid date
    // reads back as the given year, month and day.
    const QDate date(numbers[0], numbers[1], numbers[2]);
    return date.isValid() && date.year() == numbers[0] && date.month() == numbers[1] && date.day() == numbers[2];
}

bool teamValidProjectIdentifier(const QString &text)
{
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && characterCount(trimmed) <= kMaxIdentifier;
}

bool teamValidProjectWorkPackages(const QList<TeamProjectWorkPackage> &packages)
{
    return isValidList(packages, kMaxWorkPackages, isValidWorkPackage);
}

bool teamValidProjectMilestones(const QList<TeamProjectMilestone> &milestones)
{
    return isValidList(milestones, kMaxMilestones, isValidMilestone);
}

bool teamValidProjectPublications(const QList<TeamProjectPublication> &publications)
{
    return isValidList(publications, kMaxPublications, isValidPublication);
}

bool teamValidProjectDocuments(const QList<TeamProjectDocument> &documents)
{
    return isValidList(documents, kMaxDocuments, isValidDocument);
}

QString teamProjectGrantNumberKey(const QString &text)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!piece.isEmpty())
                pieces.append(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return fullCaseFolded(pieces.join(QLatin1Char(' ')));
}
