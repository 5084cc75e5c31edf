#include "lab/TeamLabLink.h"

#include "addons/AddonText.h"
#include "collab/TeamHybridClock.h"
#include "lab/LabLink.h"
#include "workspace/TeamTaskField.h"

namespace {

constexpr qsizetype kMaxTitleScalars = 1000;
constexpr qsizetype kMaxCategoryScalars = 200;
constexpr qsizetype kMaxNoteScalars = 20000;

const RawValue::Entry<TeamLabLinkField> kTeamLabLinkFields[] = {
    {TeamLabLinkField::title, u"title"},         {TeamLabLinkField::url, u"url"},
    {TeamLabLinkField::category, u"category"},   {TeamLabLinkField::note, u"note"},
    {TeamLabLinkField::createdAt, u"createdAt"}, {TeamLabLinkField::updatedAt, u"updatedAt"},
    {TeamLabLinkField::deleted, u"deleted"},
};

const RawValue::Entry<TeamLabLinkMutation::Kind> kTeamLabLinkKinds[] = {
    {TeamLabLinkMutation::Kind::create, u"create"},
    {TeamLabLinkMutation::Kind::set, u"set"},
    {TeamLabLinkMutation::Kind::delete_, u"delete"},
};

} // namespace

QString toRaw(TeamLabLinkField field)
{
    return RawValue::text(kTeamLabLinkFields, field);
}

template<>
std::optional<TeamLabLinkField> fromRaw<TeamLabLinkField>(const QString &raw)
{
    return RawValue::find(kTeamLabLinkFields, raw);
}

QString toRaw(TeamLabLinkMutation::Kind kind)
{
    return RawValue::text(kTeamLabLinkKinds, kind);
}

template<>
std::optional<TeamLabLinkMutation::Kind> fromRaw<TeamLabLinkMutation::Kind>(const QString &raw)
{
    return RawValue::find(kTeamLabLinkKinds, raw);
}

namespace TeamLabLinkFields {

bool validIdentifier(const QString &text)
{
    return isValidTeamLabLinkIdentifier(text);
}

std::optional<QString> normalizedValue(const QString &value, TeamLabLinkField field)
{
    if (value.contains(QChar(u'\0')))
        return std::nullopt;
    const QString trimmed = AddonText::trimmed(value);
    const qsizetype scalars = AddonText::scalarCount(trimmed);
    bool accepted = false;
    switch (field) {
    case TeamLabLinkField::title:
        accepted = scalars >= 1 && scalars <= kMaxTitleScalars;
        break;
    case TeamLabLinkField::url:
        accepted = LabLink::webURL(trimmed).has_value();
        break;
    case TeamLabLinkField::category:
        accepted = scalars <= kMaxCategoryScalars;
        break;
    case TeamLabLinkField::note:
        accepted = scalars <= kMaxNoteScalars;
        break;
    case TeamLabLinkField::deleted:
        accepted = trimmed == QLatin1String("0") || trimmed == QLatin1String("1");
        break;
    case TeamLabLinkField::createdAt:
    case TeamLabLinkField::updatedAt:
        accepted = TeamTaskFields::isMillisecondsText(trimmed);
        break;
    }
    return accepted ? std::optional<QString>(trimmed) : std::nullopt;
}

} // namespace TeamLabLinkFields

bool TeamLabLinkMutation::isValid() const
{
    using namespace TeamLabLinkFields;
    if (!validIdentifier(opID) || !validIdentifier(itemID) || !validIdentifier(authorMemberID))
        return false;
    if (!TeamHybridClock::validated(std::optional<QString>(hlc)))
        return false;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (!normalizedValue(it.value(), it.key()))
            return false;
    }
    switch (kind) {
    case Kind::create: {
        if (fields.contains(TeamLabLinkField::deleted))
            return false;
        const QString created = fields.value(TeamLabLinkField::createdAt);
        const QString updated = fields.value(TeamLabLinkField::updatedAt);
        return TeamTaskFields::isMillisecondsText(created) && TeamTaskFields::isMillisecondsText(updated)
            && updated.toLongLong() >= created.toLongLong();
    }
    case Kind::set:
        return !fields.contains(TeamLabLinkField::createdAt) && !fields.contains(TeamLabLinkField::deleted)
            && fields.contains(TeamLabLinkField::updatedAt) && fields.size() >= 2;
    case Kind::delete_:
        return fields.size() == 2 && fields.value(TeamLabLinkField::deleted) == QLatin1String("1")
            && fields.contains(TeamLabLinkField::updatedAt);
    }
    return false;
}
