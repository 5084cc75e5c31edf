#include "workspace/TeamTaskField.h"

#include "addons/AddonText.h"
#include "workspace/TeamTaskPlacement.h"
#include "workspace/TeamTaskStatus.h"

#include <QDate>
#include <QTextBoundaryFinder>

namespace {

constexpr qsizetype kMaxTitleLength = 1000;
constexpr qsizetype kMaxDetailsScalars = 20000;

const RawValue::Entry<TeamTaskField> kTeamTaskFields[] = {
    {TeamTaskField::title, u"title"},
    {TeamTaskField::details, u"details"},
    {TeamTaskField::assigneeMemberID, u"assigneeMemberId"},
    {TeamTaskField::dueDate, u"dueDate"},
    {TeamTaskField::status, u"status"},
    {TeamTaskField::projectID, u"projectId"},
    {TeamTaskField::createdAt, u"createdAt"},
    {TeamTaskField::updatedAt, u"updatedAt"},
    {TeamTaskField::archived, u"archived"},
};

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "yyyy-MM-dd" naming a real day.
bool isStrictDate(const QString &text)
{
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i != 4 && i != 7 && !isAsciiDigit(text.at(i)))
            return false;
    }
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

bool emptyOrIdentifier(const QString &text)
{
    return text.isEmpty() || TeamTaskFields::validIdentifier(text);
}

} // namespace

QString toRaw(TeamTaskField field)
{
    return RawValue::text(kTeamTaskFields, field);
}

template<>
std::optional<TeamTaskField> fromRaw<TeamTaskField>(const QString &raw)
{
    return RawValue::find(kTeamTaskFields, raw);
}

namespace TeamTaskFields {

QList<TeamTaskField> all()
{
    return RawValue::cases(kTeamTaskFields);
}

bool validIdentifier(const QString &text)
{
    return TeamTaskPlacement::validIdentifier(text);
}

bool isMillisecondsText(const QString &value)
{
    if (value.isEmpty() || value.size() > 18)
        return false;
    for (const QChar c : value) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

std::optional<QString> normalizedValue(const QString &value, TeamTaskField field)
{
    const QString trimmed = AddonText::trimmed(value);
    switch (field) {
    case TeamTaskField::title: {
        const qsizetype length = graphemeCount(trimmed);
        if (length < 1 || length > kMaxTitleLength)
            return std::nullopt;
        return trimmed;
    }
    case TeamTaskField::details:
        if (AddonText::scalarCount(trimmed) > kMaxDetailsScalars)
            return std::nullopt;
        return trimmed;
    case TeamTaskField::dueDate:
        if (!trimmed.isEmpty() && !isStrictDate(trimmed))
            return std::nullopt;
        return trimmed;
    case TeamTaskField::status:
        if (!fromRaw<TeamTaskStatus>(trimmed))
            return std::nullopt;
        return trimmed;
    case TeamTaskField::createdAt:
    case TeamTaskField::updatedAt:
        if (!isMillisecondsText(trimmed))
            return std::nullopt;
        return trimmed;
    case TeamTaskField::archived:
        if (trimmed != QLatin1String("0") && trimmed != QLatin1String("1"))
            return std::nullopt;
        return trimmed;
    case TeamTaskField::assigneeMemberID:
    case TeamTaskField::projectID:
        if (!emptyOrIdentifier(trimmed))
            return std::nullopt;
        return trimmed;
    }
    return std::nullopt;
}

bool isValidWireValue(const QString &value, TeamTaskField field)
{
    if (value.contains(QChar(u'\0')))
        return false;
    switch (field) {
    case TeamTaskField::title: {
        const QString trimmed = AddonText::trimmed(value);
        return !trimmed.isEmpty() && AddonText::scalarCount(trimmed) <= kMaxTitleLength;
    }
    case TeamTaskField::details:
        return AddonText::scalarCount(value) <= kMaxDetailsScalars;
    case TeamTaskField::assigneeMemberID:
    case TeamTaskField::projectID:
        return emptyOrIdentifier(value);
    default:
        return normalizedValue(value, field) == value;
    }
}

} // namespace TeamTaskFields
